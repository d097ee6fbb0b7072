// What a routine comes to travels as an outcome (failed or not, and blocks)
// to the public routine that reports it: nothing is written on the way,
// everything once and in order at the boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/log.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::TempDir;
using Lines = std::vector<std::string>;

// An inner routine's failure, and what its caller knows on top of it.
Outcome inner() { return routine_warning("INNER", {"the inner fault  ", "a detail"}); }

Outcome outer(bool fail) {
  if (!fail) return {};
  Outcome failure = inner();
  failure.add({.form = BlockForm::Warning, .routine = "OUTER", .texts = {"what the caller was doing"}, .jdate = 2019185});
  return failure;
}

TEST(Outcome, IsWrittenOnceInOrderAtTheBoundary) {
  TempDir dir;
  FreshLibrary lib(dir);
  EXPECT_TRUE(report(outer(false)));
  EXPECT_TRUE(lib.log_lines().empty());

  const Outcome failure = outer(true);
  EXPECT_TRUE(lib.log_lines().empty());  // nothing on the way up
  EXPECT_FALSE(report(failure));
  EXPECT_EQ(lib.log_lines(), (Lines{"", "", "     >>> WARNING in subroutine INNER <<<", "     the inner fault  ",
                                    "     a detail", "", "", "     ", "     >>--->> WARNING in subroutine OUTER",
                                    "     what the caller was doing", "     M3WARN:  DTBUF 0:00:00   July 4, 2019"}));
}

// A message block is what m3msg2() writes for each of its texts.
TEST(Outcome, MessageBlockIsTheMessageRoutinesLines) {
  TempDir dir;
  FreshLibrary lib(dir);
  m3msg2("Error flushing list file \"SEQ\"   ");
  m3msg2("netCDF error number      -68");
  const Lines direct = lib.log_lines();
  EXPECT_FALSE(report(message({"Error flushing list file \"SEQ\"   ", "netCDF error number      -68"})));
  const Lines both = lib.log_lines();
  ASSERT_EQ(both.size(), 2 * direct.size());
  EXPECT_EQ(Lines(both.begin() + static_cast<long>(direct.size()), both.end()), direct);
}

// Failing and logging are apart: a success may log a warning, a failure may
// log nothing, and a caller that adds an inner outcome takes on its failure
// as well as its blocks.
TEST(Outcome, SaysFailedOrNotApartFromWhatItLogs) {
  TempDir dir;
  FreshLibrary lib(dir);
  EXPECT_FALSE(report(Outcome::failure()));
  EXPECT_TRUE(lib.log_lines().empty());

  Outcome warned;
  warned.add(warning("DESC3", 0, 0, "a warning only"));
  EXPECT_TRUE(warned.ok());
  EXPECT_TRUE(report(warned));
  EXPECT_EQ(lib.log_lines(), (Lines{"     ", "     >>--->> WARNING in subroutine DESC3", "     a warning only", "     "}));

  Outcome caller;
  caller.add(lines({"", "as given  "}));
  EXPECT_TRUE(caller.ok());
  caller.add(Outcome::failure());
  EXPECT_FALSE(caller.ok());
  caller.add(warned);
  EXPECT_FALSE(caller.ok());
  ASSERT_EQ(caller.blocks().size(), 2u);
  EXPECT_EQ(compose(caller.blocks()[0]), (Lines{"", "as given  "}));
}

}  // namespace
}  // namespace vanta
