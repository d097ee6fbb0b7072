// One writer at a time: every open for writing of a file on disk holds the
// file's write lock until the file is closed, and a second writer, in
// another process, is refused at open without touching the first's data.
// Readers are never blocked.  Other processes are util-linux's flock(1) or
// a forked copy of this test that writes through the library itself.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/lock_holder.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/foundation/exit.hpp"
#include "vanta/vanta.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::free_for_others;
using test::OtherHolder;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;

// A file of each kind that writes one on disk.
struct Kind {
  const char* what;
  const char* prefix;  // of the logical name's value
  const char* file;
  bool dictionary;
};
const Kind kinds[] = {
    {"netCDF", "", "out.nc", false},
    {"native binary", "BIN:", "out.bin", false},
    {"dictionary", "", "out.dict", true},
};

void describe(const Kind& k) {
  if (k.dictionary) {
    test::describe_grid(DCTNRY3, 3, 2, 1);
    return;
  }
  test::describe_grid(GRDDED3, 3, 2, 1);
  FDESC3.NVARS = 1;
  test::describe_variable(0, "A", "ppb", "a value", M3REAL);
}

// Writes step `h` (or dictionary entry number `h`) with values `h + 1`.
bool write_step(const Kind& k, int h) {
  if (k.dictionary) {
    describe(Kind{"entry", "", "", false});
    return write3("OUTFILE", ("ENTRY" + std::to_string(h)).c_str(), 0, 0, nullptr);
  }
  const std::vector<float> values(6, static_cast<float>(h + 1));
  return write3("OUTFILE", "A", FDESC3.SDATE, h * 10000, values.data());
}

// True when step `h` reads back as write_step() wrote it; a dictionary
// holds at least `h + 1` entries, counted with the netCDF C API.
bool step_reads_back(const Kind& k, const std::string& path, int h) {
  if (k.dictionary) {
    int ncid = -1, dimid = -1;
    std::size_t entries = 0;
    if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) return false;
    const bool counted = nc_inq_unlimdim(ncid, &dimid) == NC_NOERR && nc_inq_dimlen(ncid, dimid, &entries) == NC_NOERR;
    nc_close(ncid);
    return counted && entries > static_cast<std::size_t>(h);
  }
  std::vector<float> back(6);
  return interp3("OUTFILE", "A", "TEST", 2011001, h * 10000, 6, back.data()) &&
         back == std::vector<float>(6, static_cast<float>(h + 1));
}

class WriteLock : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};

  void TearDown() override { shut3(); }

  std::string value_of(const Kind& k) const { return k.prefix + dir.file(k.file); }

  // Makes the file of kind `k` with its first step, and closes it.
  void make(const Kind& k) {
    const ScopedEnv value("OUTFILE", value_of(k));
    describe(k);
    FDESC3.SDATE = 2011001;
    ASSERT_TRUE(open3("OUTFILE", FSCREA3, "TESTPROG")) << lib.log_text();
    ASSERT_TRUE(write_step(k, 0)) << lib.log_text();
    ASSERT_TRUE(close3("OUTFILE")) << lib.log_text();
  }
};

// Another process holds the file: every status that writes is refused at
// open with a warning naming the file and the holder, the file keeps every
// byte, and a reader opens it as usual.
TEST_F(WriteLock, AFileAnotherProcessHoldsIsRefusedToWritersAndOpenToReaders) {
  const struct Status {
    const char* what;
    int fstatus;
  } statuses[] = {{"read/write", FSRDWR3}, {"unknown", FSUNKN3}, {"create", FSCREA3}};
  for (const Kind& k : kinds) {
    make(k);
    const std::string path = dir.file(k.file), before = read_file(path);
    const OtherHolder holder(path);
    ASSERT_FALSE(free_for_others(path));
    const ScopedEnv value("OUTFILE", value_of(k));
    for (const Status& s : statuses) {
      SCOPED_TRACE(std::string(k.what) + ", " + s.what);
      describe(k);
      const std::size_t logged = lib.log_text().size();
      EXPECT_FALSE(open3("OUTFILE", s.fstatus, "TESTPROG"));
      EXPECT_EQ(name2fid("OUTFILE"), 0);
      const std::string added = lib.log_text().substr(logged);
      EXPECT_NE(added.find("File OUTFILE is being written by another process (locked by process " +
                           std::to_string(holder.pid()) + "): " + path),
                std::string::npos)
          << added;
      EXPECT_EQ(read_file(path), before);
    }
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG")) << lib.log_text();
    EXPECT_TRUE(step_reads_back(k, dir.file(k.file), 0));
    EXPECT_TRUE(close3("OUTFILE"));
  }
}

// Two processes writing one file through the library: while the first
// holds it, the second's writes are refused (creations too) and its reads
// are served; once the first has closed, the file holds the first's data
// and the second may write it.
TEST_F(WriteLock, TwoWritersOfOneFileTheSecondRefused) {
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    const std::string path = dir.file(k.file);
    std::filesystem::remove(path);
    std::filesystem::remove(dir.file("first.log"));
    const ScopedEnv value("OUTFILE", value_of(k));
    int ready[2], go_on[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go_on), 0);
    std::fflush(nullptr);
    const pid_t first = ::fork();
    if (first == 0) {
      ::close(ready[0]);
      ::close(go_on[1]);
      const FreshLibrary child(dir, "first.log");
      describe(k);
      FDESC3.SDATE = 2011001;
      if (!open3("OUTFILE", FSUNKN3, "FIRST") || !write_step(k, 0)) std::_Exit(1);
      char byte = 'r';
      if (::write(ready[1], &byte, 1) != 1 || ::read(go_on[0], &byte, 1) != 1) std::_Exit(2);
      if (!write_step(k, 1) || !close3("OUTFILE")) std::_Exit(3);
      std::_Exit(0);
    }
    ASSERT_GT(first, 0);
    ::close(ready[1]);
    ::close(go_on[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << read_file(dir.file("first.log"));
    for (const int fstatus : {FSRDWR3, FSUNKN3, FSCREA3}) {
      describe(k);
      EXPECT_FALSE(open3("OUTFILE", fstatus, "SECOND")) << fstatus;
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(open3("OUTFILE", FSREAD3, "SECOND")) << lib.log_text();
    EXPECT_TRUE(step_reads_back(k, dir.file(k.file), 0));
    EXPECT_TRUE(close3("OUTFILE"));
    ASSERT_EQ(::write(go_on[1], &byte, 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(dir.file("first.log"));
    ::close(ready[0]);
    ::close(go_on[1]);

    ASSERT_TRUE(open3("OUTFILE", FSRDWR3, "SECOND")) << lib.log_text();
    EXPECT_TRUE(step_reads_back(k, dir.file(k.file), 0));
    EXPECT_TRUE(step_reads_back(k, dir.file(k.file), 1));
    EXPECT_TRUE(close3("OUTFILE"));
  }
}

[[noreturn]] void throw_exit(int status, void*) { throw ExitRequested(status); }

// The lock goes with the file: at its close, at the store's shutdown, and
// at m3exit() under a host's exit handler that keeps the process going.
TEST_F(WriteLock, ReleasedAtCloseShutdownAndExit) {
  enum class End { Close, Shutdown, Exit };
  for (const Kind& k : kinds) {
    for (const End end : {End::Close, End::Shutdown, End::Exit}) {
      SCOPED_TRACE(std::string(k.what) + ", end " + std::to_string(static_cast<int>(end)));
      make(k);
      const std::string path = dir.file(k.file);
      const ScopedEnv value("OUTFILE", value_of(k));
      ASSERT_TRUE(open3("OUTFILE", FSRDWR3, "TESTPROG")) << lib.log_text();
      EXPECT_FALSE(free_for_others(path));
      switch (end) {
        case End::Close: EXPECT_TRUE(close3("OUTFILE")); break;
        case End::Shutdown: EXPECT_TRUE(shut3()); break;
        case End::Exit:
          set_exit_handler(throw_exit);
          EXPECT_THROW(m3exit("TESTPROG", 0, 0, "ending", 0), ExitRequested);
          set_exit_handler(nullptr);
          break;
      }
      EXPECT_TRUE(free_for_others(path));
    }
  }
}

// A reader takes no lock: another process may begin writing a file this one
// has open for reading.
TEST_F(WriteLock, AReaderLeavesTheFileFreeForAWriter) {
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    make(k);
    const ScopedEnv value("OUTFILE", value_of(k));
    ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG")) << lib.log_text();
    EXPECT_TRUE(free_for_others(dir.file(k.file)));
    EXPECT_TRUE(close3("OUTFILE"));
  }
}

}  // namespace
}  // namespace vanta
