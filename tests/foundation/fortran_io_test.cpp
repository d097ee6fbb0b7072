// Free-format reading across lines and the fixed-width number fields, with
// the numbered units underneath them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/format_oracle.hpp"
#include "support/support.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"

namespace vanta {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// ------------------------------------------------------- fixed-width fields

struct FieldRow {
  const char* expected;
  char kind;  // I, F, E, G
  int w, d;
  double value;
};

std::string format_field(const FieldRow& r) {
  switch (r.kind) {
    case 'I': return fmt_i(static_cast<long long>(r.value), r.w, r.d);
    case 'F': return fmt_f(r.value, r.w, r.d);
    case 'E': return fmt_e(r.value, r.w, r.d);
    default: return fmt_g(r.value, r.w, r.d);
  }
}

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(FixedFields, TableOfWidthsPrecisionsAndOverflow) {
  const FieldRow rows[] = {
      {"   42", 'I', 5, 0, 42},
      {"  -42", 'I', 5, 0, -42},
      {"    0", 'I', 5, 0, 0},
      {"  007", 'I', 5, 3, 7},           // Iw.m: at least m digits
      {" -007", 'I', 5, 3, -7},
      {"  -9999", 'I', 7, 0, -9999},
      {"*****", 'I', 5, 0, 123456},      // does not fit
      {"**", 'I', 2, 0, -10},
      {"   34.0500", 'F', 10, 4, 34.05},
      {"   -0.2500", 'F', 10, 4, -0.25},
      {"       12.", 'F', 10, 0, 12},
      {"      -12.", 'F', 10, 0, -12},
      {".25", 'F', 3, 2, 0.25},          // the optional zero goes when room is short
      {"-.25", 'F', 4, 2, -0.25},
      {"****", 'F', 4, 2, 123.45},
      {"**********", 'F', 10, 4, -9.999e36},
      {"  Infinity", 'F', 10, 4, INF},
      {" -Infinity", 'F', 10, 4, -INF},
      {" Inf", 'F', 4, 1, INF},
      {"       NaN", 'F', 10, 4, std::nan("")},
      {"  0.1234E+02", 'E', 12, 4, 12.34},
      {" -0.1000E+04", 'E', 12, 4, -999.99},
      {"  0.0000E+00", 'E', 12, 4, 0},
      {" -0.9999E+37", 'E', 12, 4, -9.999E36},
      {" -0.9999E+37", 'E', 12, 4, static_cast<double>(-9.999E36f)},  // the single-precision missing value
      {" 0.100E-04", 'E', 10, 3, 1.0e-5},
      {"  0.1000E+01", 'E', 12, 4, 0.99995},   // rounding carries into the exponent
      {"  0.1000+101", 'E', 12, 4, 1.0e100},   // three-digit exponents drop the E
      {".1234E+02", 'E', 9, 4, 12.34},
      {"********", 'E', 8, 4, 12.34},
      {"   12.34    ", 'G', 12, 4, 12.34},     // G: F form followed by four blanks
      {"  0.1000    ", 'G', 12, 4, 0.1},
      {"   0.000    ", 'G', 12, 4, 0},
      {"  0.5000E-01", 'G', 12, 4, 0.05},      // below 0.1: E form
      {"  0.1235E+05", 'G', 12, 4, 12346},     // 10^d or more: E form
      {"  0.1000E+05", 'G', 12, 4, 9999.6},    // rounds up to 10^d
      {"   9999.    ", 'G', 12, 4, 9999.4},
      // exact ties go to the even digit, as printf rounds; negative zero keeps its sign in F
      {"    0.0312", 'F', 10, 4, 0.03125},
      {"    0.0938", 'F', 10, 4, 0.09375},
      {"   2.", 'F', 5, 0, 2.5},
      {"   4.", 'F', 5, 0, 3.5},
      {"   -0.0000", 'F', 10, 4, -0.0},
      {"   -0.0000", 'F', 10, 4, -0.00004},
      {"  0.1234E+05", 'E', 12, 4, 12345},
      {"  0.1236E+05", 'E', 12, 4, 12355},
      {"  0.0000E+00", 'E', 12, 4, -0.0},
  };
  for (const FieldRow& r : rows)
    EXPECT_EQ(format_field(r), r.expected) << r.kind << r.w << "." << r.d << " of " << r.value;
}

// Every field against printf's digits over a deterministic sweep of values
// (a longer run of the same sweep is part of scripts/bench).
TEST(FixedFields, SameBytesAsPrintfOverASweep) {
  std::string report;
  EXPECT_EQ(test::oracle::sweep(0, 200000, report), 0) << report;
}

TEST(TextFields, PadTrimCompare) {
  EXPECT_EQ(pad("abc", 5), "abc  ");
  EXPECT_EQ(pad("abcdef", 4), "abcd");
  EXPECT_EQ(trim("  ab  "), "  ab");
  EXPECT_EQ(trimlen("ab  "), 2);
  EXPECT_EQ(trimlen("    "), 1);
  EXPECT_TRUE(same_text("ABC", "ABC     "));
  EXPECT_FALSE(same_text("ABC", " ABC"));
  EXPECT_FALSE(same_text("ABC", "abc"));
  EXPECT_EQ(right(42, 5), "   42");
  EXPECT_EQ(right_zero(-5, 6, 3), "  -005");
  EXPECT_EQ(strprintf("%s|%5.1f", std::string(300, 'x').c_str(), 2.25).size(), 306u);
  std::string field(6, '#');
  assign_field(field, "ab");
  EXPECT_EQ(field, "ab    ");
}

TEST(ListLine, ItemsInShortestForm) {
  ListLine line;
  line << "abc" << 12 << 2.0f << 12.5 << 1e-7;
  EXPECT_EQ(line.str(), " abc 12 2.0 12.5 1e-07");
}

// ------------------------------------------------------- free-format reading

TEST(ReadList, OneLineOfValues) {
  int i = 0;
  double x = 0;
  std::string s;
  ListResult r = read_list("  12 , 2.5D2  word", {&i, &x, &s});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.values_read, 3);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(x, 250.0);
  EXPECT_EQ(s, "word");

  std::string a, b;
  EXPECT_TRUE(read_list("'a b', \"it''s\"", {&a, &b}).ok());
  EXPECT_EQ(a, "a b");
  EXPECT_EQ(b, "it''s");
}

TEST(ReadList, NullValuesRepeatsAndSlash) {
  int v[5] = {-1, -1, -1, -1, -1};
  const ListTarget all[] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
  const std::span<const ListTarget> targets(all);

  EXPECT_TRUE(read_list("1,,3 , ,5", targets).ok());  // two commas: the target keeps its value
  EXPECT_EQ((std::vector<int>(v, v + 5)), (std::vector<int>{1, -1, 3, -1, 5}));

  std::fill(v, v + 5, -1);
  EXPECT_TRUE(read_list("3*7 2*", targets).ok());  // r*v and r* (r nulls)
  EXPECT_EQ((std::vector<int>(v, v + 5)), (std::vector<int>{7, 7, 7, -1, -1}));

  std::fill(v, v + 5, -1);
  EXPECT_TRUE(read_list(",2*,8 9", targets).ok());
  EXPECT_EQ((std::vector<int>(v, v + 5)), (std::vector<int>{-1, -1, -1, 8, 9}));

  std::fill(v, v + 5, -1);
  const ListResult r = read_list("4 5 / 6 7", targets);  // a slash ends the record
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.values_read, 2);
  EXPECT_EQ((std::vector<int>(v, v + 5)), (std::vector<int>{4, 5, -1, -1, -1}));
}

TEST(ReadList, ConversionErrorsNameTheText) {
  struct Row {
    const char* text;
    const char* bad;
  };
  for (const Row& row : {Row{"1 x2", "x2"}, Row{"1 2.5", "2.5"}, Row{"1 99999999999", "99999999999"},
                         Row{"1 '7'", "7"}, Row{"1 +", "+"}}) {
    int a = 0, b = -1;
    const ListResult r = read_list(row.text, {&a, &b});
    EXPECT_GT(r.status, 0) << row.text;
    EXPECT_TRUE(r.conversion_error()) << row.text;
    EXPECT_EQ(r.bad_text, row.bad) << row.text;
    EXPECT_EQ(r.values_read, 1) << row.text;
    EXPECT_EQ(b, -1) << row.text;
  }
  for (const char* text : {"1.5e", "1e39", "--1", "1.2.3", "."}) {
    float f = 0;
    EXPECT_TRUE(read_list(text, {&f}).conversion_error()) << text;
  }
}

TEST(ReadList, EndOfInputBeforeAndInsideARecord) {
  int a = 0, b = 0;
  ListResult r = read_list("   ", {&a, &b});
  EXPECT_EQ(r.status, IOSTAT_END);
  EXPECT_EQ(r.values_read, 0);
  r = read_list("5", {&a, &b});
  EXPECT_EQ(r.status, IOSTAT_END);
  EXPECT_EQ(r.values_read, 1);
  EXPECT_EQ(a, 5);
}

TEST(ReadList, RecordsAcrossLinesOfAUnit) {
  TempDir dir;
  const std::string path = dir.file("values.txt");
  write_file(path, "1 2\n\n  3,\n,5 rest of line\n6 7 8\nbad\n'open text \ncontinued' 8\n9");
  test::reset_library();
  ASSERT_EQ(unit_open(20, path, {UnitStatus::Old, UnitAction::Read, true}), 0);

  int v[5] = {0, 0, 0, -1, 0};
  ListResult r = read_list(20, {&v[0], &v[1], &v[2], &v[3], &v[4]});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ((std::vector<int>(v, v + 5)), (std::vector<int>{1, 2, 3, -1, 5}));
  EXPECT_EQ(r.line, 4);

  // the rest of the last line read is gone: the next record starts on line 5
  int x = 0;
  r = read_list(20, {&x});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(x, 6);

  r = read_list(20, {&x});
  EXPECT_TRUE(r.conversion_error());
  EXPECT_EQ(r.bad_text, "bad");
  EXPECT_EQ(r.line, 6);

  // a quoted text goes on over the line end (fault: taken as the end of
  // the input, with lines still to come)
  std::string text;
  r = read_list(20, {&text, &x});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(text, "open text continued");
  EXPECT_EQ(x, 8);

  r = read_list(20, {&x, &v[0]});  // last line has no line end
  EXPECT_EQ(r.status, IOSTAT_END);
  EXPECT_EQ(r.values_read, 1);
  EXPECT_EQ(x, 9);

  r = read_list(20, {&x});
  EXPECT_EQ(r.status, IOSTAT_END);
  EXPECT_EQ(r.values_read, 0);
  EXPECT_EQ(unit_close(20), 0);
}

// A quote left open is an error of the value it starts, never the end of the
// input (fault: it took every following line and the reader reported the
// end of the file).  Each case is read from a unit, then the next record.
TEST(ReadList, UnclosedQuoteIsAConversionErrorOfItsValue) {
  struct Case {
    const char* what;
    std::string file;
    bool text_target;   // the quoted value goes to a text, else to a number
    std::string bad;    // the text the error shows
    long line;          // where the failed read ended
    int next;           // the first number of the following record; -1: none
  };
  const std::vector<Case> cases = {
      {"number, more lines follow", "1 'abc\n2 3\n", false, "'abc", 1, 2},
      {"number, double quote", "1 \"4\n5\n", false, "\"4", 1, 5},
      {"number, last line", "1 '9", false, "'9", 1, -1},
      {"text, input ends inside it", "1 'never closed\nstill open\n", true, "'never closed", 2, -1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("quotes.txt");
    write_file(path, c.file);
    test::reset_library();
    ASSERT_EQ(unit_open(20, path, {UnitStatus::Old, UnitAction::Read, true}), 0);
    int first = 0, x = 0;
    float number = -1;
    std::string text;
    ListResult r = c.text_target ? read_list(20, {&first, &text}) : read_list(20, {&first, &number});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(r.conversion_error()) << c.what;
    EXPECT_EQ(r.bad_text, c.bad) << c.what;
    EXPECT_EQ(r.values_read, 1) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
    EXPECT_EQ(number, -1.0f) << c.what;
    r = read_list(20, {&x});
    if (c.next < 0) {
      EXPECT_EQ(r.status, IOSTAT_END) << c.what;
    } else {
      EXPECT_TRUE(r.ok()) << c.what;
      EXPECT_EQ(x, c.next) << c.what;
    }
    EXPECT_EQ(unit_close(20), 0);
  }
  std::string open_text;
  const ListResult r = read_list("'never closed", {&open_text});
  EXPECT_TRUE(r.conversion_error());
  EXPECT_EQ(r.bad_text, "'never closed");
}

TEST(ReadList, FirstAndLastLineOfARecord) {
  TempDir dir;
  const std::string path = dir.file("values.txt");
  write_file(path, "1 2 3\n\n4 5\n6\n");
  test::reset_library();
  ASSERT_EQ(unit_open(20, path, {UnitStatus::Old, UnitAction::Read, true}), 0);
  int v[3] = {0, 0, 0};
  ListResult r = read_list(20, {&v[0], &v[1], &v[2]});
  EXPECT_EQ(r.first_line, 1);
  EXPECT_EQ(r.line, 1);
  r = read_list(20, {&v[0], &v[1], &v[2]});  // begins after a blank line, runs on
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.first_line, 3);
  EXPECT_EQ(r.line, 4);
  r = read_list(20, {&v[0]});
  EXPECT_EQ(r.status, IOSTAT_END);
  EXPECT_EQ(r.first_line, 0);
  EXPECT_EQ(unit_close(20), 0);
}

// ---------------------------------------------------------------- units --

TEST(Units, OpenStatusesAndWhatIsLeftAfterClose) {
  TempDir dir;
  test::reset_library();
  const std::string path = dir.file("out.txt");
  EXPECT_NE(unit_open(30, path, {UnitStatus::Old, UnitAction::Read, true}), 0);  // missing
  ASSERT_EQ(unit_open(30, path, {UnitStatus::New, UnitAction::Write, true}), 0);
  EXPECT_FALSE(unit_open(30, path, {UnitStatus::Unknown, UnitAction::Read, true}) == 0);  // unit busy
  EXPECT_TRUE(unit_is_open(30));
  EXPECT_EQ(unit_path(30), path);
  EXPECT_EQ(unit_write_line(30, "first"), 0);
  EXPECT_EQ(unit_close(30), 0);
  EXPECT_FALSE(unit_is_open(30));
  EXPECT_EQ(unit_open(30, path, {UnitStatus::New, UnitAction::Write, true}), EEXIST);

  // A file written through a unit ends after the last line written.
  write_file(path, "a long first line\nsecond\nthird\n");
  ASSERT_EQ(unit_open(30, path, {UnitStatus::Unknown, UnitAction::Write, true}), 0);
  EXPECT_EQ(unit_write_line(30, "new"), 0);
  EXPECT_EQ(unit_close(30), 0);
  EXPECT_EQ(read_file(path), "new\n");

  // Read one line, then write: the written line follows the one read.
  write_file(path, "one\ntwo\nthree\n");
  ASSERT_EQ(unit_open(30, path, {UnitStatus::Unknown, UnitAction::ReadWrite, true}), 0);
  std::string line;
  EXPECT_EQ(unit_read_line(30, line), 0);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(unit_write_line(30, "TWO"), 0);
  EXPECT_EQ(unit_close(30), 0);
  EXPECT_EQ(read_file(path), "one\nTWO\n");

  // Only reading leaves the file as it was.
  ASSERT_EQ(unit_open(30, path, {UnitStatus::Old, UnitAction::ReadWrite, true}), 0);
  EXPECT_EQ(unit_read_line(30, line), 0);
  EXPECT_EQ(unit_close(30), 0);
  EXPECT_EQ(read_file(path), "one\nTWO\n");
}

// A write to a full device fails; what stdio held of it may be dropped,
// so that the close has nothing left to flush.  The close still reports
// that the file did not get its records.
TEST(Units, ACloseAfterAFailedWriteFails) {
  ASSERT_EQ(unit_open(20, "/dev/full", {UnitStatus::Old, UnitAction::Write, true}), 0);
  EXPECT_NE(unit_write_text(20, std::string(1 << 16, 'x')), 0);
  EXPECT_NE(unit_close(20), 0);
  EXPECT_FALSE(unit_is_open(20));
}

}  // namespace
}  // namespace vanta
