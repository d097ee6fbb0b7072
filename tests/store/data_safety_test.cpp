// Nothing lost and nothing reported as success that failed, at the edges of
// the store: paths with blanks, attributes of unexpected kinds, sizes
// beyond 32 bits, long file lists, slots reused, buffered files of negative
// time step, half-created files, file-list members of every kind, spans of
// many decades.  Each case goes through the entry routines, and files are
// made and read back with the netCDF C API.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "foundation/child.hpp"
#include "store/open_files.hpp"
#include "store/store_files.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/vanta.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::Layout;
using test::ScopedEnv;
using test::TempDir;

bool logged_containing(const FreshLibrary& lib, std::string_view text) {
  for (const std::string& line : lib.log_lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A gridded hourly file of one real variable "A" made through the store.
void describe_hourly(int ncols = 3, int nrows = 2, int nlays = 1) {
  test::describe_grid(GRDDED3, ncols, nrows, nlays);
  FDESC3.NVARS = 1;
  test::describe_variable(0, "A", "ppb", "a value", M3REAL);
}

class DataSafety : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};

  void TearDown() override { shut3(); }

  // Rewrites one global attribute of a finished file through the C API.
  template <class Put>
  void rewrite(const std::string& path, Put&& put) {
    int ncid = -1;
    ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR);
    ASSERT_EQ(nc_redef(ncid), NC_NOERR);
    ASSERT_EQ(put(ncid), NC_NOERR);
    ASSERT_EQ(nc_close(ncid), NC_NOERR);
  }
};

// A blank inside a path is part of the file's name: the existence test, the
// removal and the creation all use the whole name, for every kind.
TEST_F(DataSafety, PathsWithBlanksNameOneFileThroughout) {
  const std::string unrelated = dir.file("model");
  test::write_file(unrelated, "someone else's file");
  struct Case {
    const char* what;
    std::string value;  // the logical name's value
    std::string file;   // the file that must be made
  } cases[] = {
      {"netCDF, created anew", dir.file("model run.nc"), dir.file("model run.nc")},
      {"netCDF, volatile", dir.file("model run2.nc") + " -v", dir.file("model run2.nc")},
      {"native binary", "BIN:" + dir.file("model out.bin"), dir.file("model out.bin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier file at the same name is replaced; the unrelated one stays.
    test::write_file(c.file, "old");
    const ScopedEnv value("MODELRUN", c.value);
    describe_hourly();
    ASSERT_TRUE(open3("MODELRUN", FSCREA3, "TESTPROG"));
    const std::vector<float> values(6, 1.5f);
    ASSERT_TRUE(write3("MODELRUN", "A", 2019185, 0, values.data()));
    ASSERT_TRUE(close3("MODELRUN"));
    EXPECT_EQ(test::read_file(unrelated), "someone else's file");
    EXPECT_GT(std::filesystem::file_size(c.file), 3u);
    // ... and it is the file that opens again.
    ASSERT_TRUE(open3("MODELRUN", FSREAD3, "TESTPROG"));
    std::vector<float> back(6);
    ASSERT_TRUE(interp3("MODELRUN", "A", "TEST", 2019185, 0, 6, back.data()));
    EXPECT_EQ(back, values);
    ASSERT_TRUE(close3("MODELRUN"));
  }
}

// Creating over a name that is not a regular file (a device, a pipe, a
// directory) removes nothing: the open fails and the thing stays.
TEST_F(DataSafety, CreationNeverRemovesWhatIsNotAFile) {
  const std::string pipe = dir.file("a pipe"), folder = dir.file("folder");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::filesystem::create_directory(folder);
  for (const std::string& value : {pipe, folder, "BIN:" + pipe}) {
    SCOPED_TRACE(value);
    const ScopedEnv name("NOTAFILE", value);
    describe_hourly();
    EXPECT_FALSE(open3("NOTAFILE", FSCREA3, "TESTPROG"));
    EXPECT_EQ(name2fid("NOTAFILE"), 0);
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(logged_containing(lib, "Not a regular file, left in place: " + pipe));
}

// Numeric attributes of an unexpected length or type are refused before
// they are read, with a line naming the attribute, the file and what was
// found; nothing of the description is overwritten.
TEST_F(DataSafety, AttributesOfUnexpectedKindAreRefused) {
  const std::string path = dir.file("odd.nc");
  const std::vector<int> forty(40, 7);
  const std::vector<int> huge(200000, 7);
  struct Case {
    const char* what;
    std::function<int(int)> damage;
    bool header_read;  // refused when the file is opened; else by desc3
    const char* line;
  } cases[] = {
      {"CDATE of 40 values", [&](int nc) { return nc_put_att_int(nc, NC_GLOBAL, "CDATE", NC_INT, 40, forty.data()); },
       false, "Attribute CDATE in file \"ODDFILE\" holds 40 values of type int; expected 1 integer value"},
      {"WTIME as text", [](int nc) { return nc_put_att_text(nc, NC_GLOBAL, "WTIME", 3, "noon"); }, false,
       "Attribute WTIME in file \"ODDFILE\" holds 3 values of type text; expected 1 integer value"},
      {"VGTYP of 200000 values",
       [&](int nc) { return nc_put_att_int(nc, NC_GLOBAL, "VGTYP", NC_INT, huge.size(), huge.data()); }, true,
       "Attribute VGTYP in file \"ODDFILE\" holds 200000 values of type int; expected 1 integer value"},
      {"NCOLS of two values", [](int nc) {
         const int two[2] = {3, 3};
         return nc_put_att_int(nc, NC_GLOBAL, "NCOLS", NC_INT, 2, two);
       },
       true, "Attribute NCOLS in file \"ODDFILE\" holds 2 values of type int; expected 1 integer value"},
      {"VGTOP empty", [](int nc) { return nc_put_att_float(nc, NC_GLOBAL, "VGTOP", NC_FLOAT, 0, nullptr); }, true,
       "Attribute VGTOP in file \"ODDFILE\" holds 0 values of type float; expected 1 real value"},
  };
  const ScopedEnv value("ODDFILE", path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    describe_hourly();
    ASSERT_TRUE(open3("ODDFILE", FSCREA3, "TESTPROG"));
    ASSERT_TRUE(close3("ODDFILE"));
    rewrite(path, c.damage);
    FDESC3 = FileDescription{};
    const bool opened = open3("ODDFILE", FSREAD3, "TESTPROG");
    EXPECT_EQ(opened, !c.header_read);
    if (opened) {
      EXPECT_FALSE(desc3("ODDFILE"));
      // The rest of the description is the file's.
      EXPECT_EQ(FDESC3.NCOLS, 3);
      EXPECT_EQ(FDESC3.TSTEP, 10000);
      EXPECT_EQ(FDESC3.SDATE, 2019185);
      ASSERT_TRUE(close3("ODDFILE"));
    } else {
      EXPECT_EQ(name2fid("ODDFILE"), 0);
    }
    EXPECT_TRUE(test::has_line(lib.log_lines(), "     " + std::string(c.line))) << lib.log_text();
  }
}

// A header whose steps the store cannot hold (65537 x 65536 cells: more
// than 2^32 values a layer) is refused when the file is opened, and no read
// can follow.
TEST_F(DataSafety, StepsBeyondThirtyTwoBitsAreRefusedAtOpen) {
  const std::string path = dir.file("big.nc");
  const ScopedEnv value("BIGFILE", path);
  describe_hourly();
  ASSERT_TRUE(open3("BIGFILE", FSCREA3, "TESTPROG"));
  ASSERT_TRUE(close3("BIGFILE"));
  rewrite(path, [](int nc) {
    const int cols = 65537, rows = 65536;
    const int status = nc_put_att_int(nc, NC_GLOBAL, "NCOLS", NC_INT, 1, &cols);
    return status != NC_NOERR ? status : nc_put_att_int(nc, NC_GLOBAL, "NROWS", NC_INT, 1, &rows);
  });
  EXPECT_LT(std::filesystem::file_size(path), 20000u);
  EXPECT_FALSE(open3("BIGFILE", FSREAD3, "TESTPROG"));
  EXPECT_TRUE(logged_containing(
      lib, "Time step too large for file \"BIGFILE\": NCOLS 65537, NROWS 65536, NLAYS 1, NTHIK 1 give more than "
           "2147483647 values of one variable"));
  float cell = 0;
  EXPECT_FALSE(interpx("BIGFILE", "A", "TEST", 1, 1, 1, 1, 1, 1, 2019185, 0, &cell));
  EXPECT_EQ(name2fid("BIGFILE"), 0);

  // A description of that size is refused before any file is made.
  describe_hourly(65537, 65536);
  const ScopedEnv other("BIGNEW", dir.file("bignew.nc"));
  EXPECT_FALSE(open3("BIGNEW", FSCREA3, "TESTPROG"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("bignew.nc")));
}

// Every member of a long list is opened; a list too long to hold is
// refused, naming the list.
TEST_F(DataSafety, LongFileListsAreReadWholeOrRefused) {
  std::vector<std::string> names;
  for (int i = 1; i <= 40; ++i) {
    char name[17];
    std::snprintf(name, sizeof name, "DAYFILE%05d", i);  // 12 characters
    names.emplace_back(name);
  }
  std::vector<std::unique_ptr<ScopedEnv>> members;
  std::string list = "LIST:";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = dir.file(names[i] + ".nc");
    Layout l;
    l.sdate = 2019001 + static_cast<int>(i);
    l.records = 24;
    test::make_file(path, l);
    members.push_back(std::make_unique<ScopedEnv>(names[i], path));
    list += (i ? "," : "") + names[i];
  }
  ASSERT_GT(list.size(), 512u);
  const ScopedEnv seq("MONTH", list);
  ASSERT_TRUE(open3("MONTH", FSREAD3, "TESTPROG")) << lib.log_text();
  // The sequence runs to the end of its 40th member.
  ASSERT_TRUE(desc3("MONTH"));
  EXPECT_EQ(FDESC3.MXREC, 40 * 24);

  const ScopedEnv too_long("TOOLONG", "LIST:" + std::string(9000, 'A'));
  EXPECT_FALSE(open3("TOOLONG", FSREAD3, "TESTPROG"));
  EXPECT_TRUE(logged_containing(
      lib, "The list in environment variable \"TOOLONG\" is longer than 8192 characters: 9005"));
}

// A slot takes nothing from the file that used it before: a dictionary
// reopened where a gridded file was keeps its own record count.
TEST_F(DataSafety, AReusedSlotKeepsNothingOfItsEarlierFile) {
  const ScopedEnv grid("GRIDFILE", dir.file("grid.nc"));
  const ScopedEnv dict("DICTFILE", dir.file("dict.nc"));
  FDESC3 = FileDescription{};
  FDESC3.FTYPE = DCTNRY3;
  ASSERT_TRUE(open3("DICTFILE", FSCREA3, "TESTPROG"));
  describe_hourly();
  ASSERT_TRUE(write3("DICTFILE", "FIRST", 0, 0, nullptr));
  ASSERT_TRUE(close3("DICTFILE"));

  describe_hourly(4, 5, 2);
  ASSERT_TRUE(open3("GRIDFILE", FSCREA3, "TESTPROG"));
  const std::vector<float> values(40, 1.0f);
  for (int h = 0; h < 30; ++h) ASSERT_TRUE(write3("GRIDFILE", "A", 2019185 + h / 24, (h % 24) * 10000, values.data()));
  ASSERT_EQ(name2fid("GRIDFILE"), 1);
  ASSERT_TRUE(close3("GRIDFILE"));

  const std::size_t from = lib.log_lines().size();
  ASSERT_TRUE(open3("DICTFILE", FSRDWR3, "TESTPROG"));
  ASSERT_EQ(name2fid("DICTFILE"), 1);
  const auto lines = lib.log_lines();
  const std::vector<std::string> report(lines.begin() + static_cast<long>(from), lines.end());
  EXPECT_TRUE(test::has_line(report, "     Dimensions: 0 rows, 0 cols, 0 lays, 26 vbles"));
  EXPECT_TRUE(test::has_line(report, "     Grid name \"\""));
  describe_hourly();
  EXPECT_TRUE(write3("DICTFILE", "SECOND", 0, 0, nullptr)) << lib.log_text();
  ASSERT_TRUE(close3("DICTFILE"));

  // Two entries in the file, read back through the C API.
  int ncid = -1, dimid = -1;
  std::size_t entries = 0;
  ASSERT_EQ(nc_open(dir.file("dict.nc").c_str(), NC_NOWRITE, &ncid), NC_NOERR);
  EXPECT_EQ(nc_inq_unlimdim(ncid, &dimid), NC_NOERR);
  EXPECT_EQ(nc_inq_dimlen(ncid, dimid, &entries), NC_NOERR);
  nc_close(ncid);
  EXPECT_EQ(entries, 2u);
}

// What the storage held for a file (its held steps, a binary file's stream
// and layout) goes with it: a file of another shape or kind opened next in
// the same slot is read afresh, whatever was read from the slot before.
TEST_F(DataSafety, HeldStepsGoWithTheirFile) {
  const struct {
    const char* what;
    const char* first;  // path prefixes of the two files
    const char* second;
  } cases[] = {
      {"netCDF after netCDF", "", ""},
      {"netCDF after binary", "BIN:", ""},
      {"binary after netCDF", "", "BIN:"},
      {"binary after binary", "BIN:", "BIN:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnv first("FIRST", c.first + dir.file("first.dat"));
    const ScopedEnv second("SECOND", c.second + dir.file("second.dat"));
    // FIRST: 3 x 2 cells, one layer, 1 + hour; SECOND: 4 x 5 x 2, 100 + hour.
    for (const auto& [name, shape, base] : {std::tuple{"FIRST", std::array{3, 2, 1}, 1.0f},
                                            std::tuple{"SECOND", std::array{4, 5, 2}, 100.0f}}) {
      describe_hourly(shape[0], shape[1], shape[2]);
      ASSERT_TRUE(open3(name, FSCREA3, "TESTPROG")) << lib.log_text();
      for (int h = 0; h < 2; ++h) {
        const std::vector<float> values(static_cast<std::size_t>(shape[0] * shape[1] * shape[2]), base + h);
        ASSERT_TRUE(write3(name, "A", 2019185, h * 10000, values.data()));
      }
      ASSERT_TRUE(close3(name));
    }

    ASSERT_TRUE(open3("FIRST", FSREAD3, "TESTPROG"));
    ASSERT_EQ(name2fid("FIRST"), 1);
    std::vector<float> small(6);
    ASSERT_TRUE(interp3("FIRST", "A", "TEST", 2019185, 3000, 6, small.data()));
    EXPECT_EQ(small, std::vector<float>(6, 1.5f));
    ASSERT_TRUE(close3("FIRST"));

    ASSERT_TRUE(open3("SECOND", FSREAD3, "TESTPROG"));
    ASSERT_EQ(name2fid("SECOND"), 1);
    std::vector<float> large(40);
    ASSERT_TRUE(interp3("SECOND", "A", "TEST", 2019185, 3000, 40, large.data())) << lib.log_text();
    EXPECT_EQ(large, std::vector<float>(40, 100.5f));
    float cell = 0;
    ASSERT_TRUE(interpx("SECOND", "A", "TEST", 4, 4, 5, 5, 2, 2, 2019185, 3000, &cell));
    EXPECT_EQ(cell, 100.5f);
    ASSERT_TRUE(close3("SECOND"));
    std::filesystem::remove(dir.file("first.dat"));
    std::filesystem::remove(dir.file("second.dat"));
  }
}

// A buffered file of negative time step serves the steps it holds, as they
// stand, like such a file on disk.
TEST_F(DataSafety, BufferedFileOfNegativeStepServesTheStepsItHolds) {
  describe_hourly();
  FDESC3.TSTEP = -10000;
  const ScopedEnv value("MEMFILE", "BUFFERED");
  ASSERT_TRUE(open3("MEMFILE", FSUNKN3, "TESTPROG"));
  for (int h = 0; h < 3; ++h) {
    const std::vector<float> values(6, static_cast<float>(h + 1));
    ASSERT_TRUE(write3("MEMFILE", "A", 2019185, h * 10000, values.data()));
  }
  std::vector<float> back(6);
  for (int h : {2, 1}) {
    ASSERT_TRUE(interp3("MEMFILE", "A", "TEST", 2019185, h * 10000, 6, back.data())) << h;
    EXPECT_EQ(back, std::vector<float>(6, static_cast<float>(h + 1)));
  }
  EXPECT_FALSE(interp3("MEMFILE", "A", "TEST", 2019185, 0, 6, back.data()));
  EXPECT_FALSE(interp3("MEMFILE", "A", "TEST", 2019185, 13000, 6, back.data()));
  EXPECT_TRUE(logged_containing(lib, "(a file with a negative time step serves only the steps it holds)"));
}

// A native binary file whose creation fails is removed, and its slot freed.
TEST_F(DataSafety, AFailedBinaryCreationLeavesNoFile) {
  const std::string path = dir.file("cut.bin");
  const test::ChildRun run = test::run_in_child([&] {
    const test::FreshLibrary child(dir, "child.log");
    // Writes beyond 4 KB fail, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
    const ScopedEnv value("CUTFILE", "BIN:" + path);
    describe_hourly();
    if (open3("CUTFILE", FSCREA3, "TESTPROG")) std::_Exit(1);
    if (name2fid("CUTFILE") != 0) std::_Exit(2);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(test::read_file(dir.file("child.log")).find("CRTBIN3:  fwrite( HEADER ) failure"), std::string::npos);
}

// A full disk once the file is made: the data of the steps or entries
// written then cannot all reach the file.  For every kind that writes a
// file, whichever of write, sync, close or shutdown comes after reports the
// failure; a close never reports success for a file that lost data.
TEST_F(DataSafety, AFullDiskFailsTheSyncAndCloseOfEveryKind) {
  enum class End { Close, Sync, Shutdown };
  const struct Case {
    const char* what;
    std::string value;
    bool dictionary;
    End end;
    const char* line;  // the log's line for the failed end
  } cases[] = {
      {"netCDF, closed", dir.file("full.nc"), false, End::Close, "Error closing netCDF file \"FULLFILE\""},
      {"netCDF, synchronised", dir.file("full.nc"), false, End::Sync, "Error flushing netCDF file \"FULLFILE\""},
      {"netCDF, shut down", dir.file("full.nc"), false, End::Shutdown, "Error closing netCDF file"},
      {"native binary, closed", "BIN:" + dir.file("full.bin"), false, End::Close,
       "Error closing BINFIL3 file \"FULLFILE\""},
      {"native binary, synchronised", "BIN:" + dir.file("full.bin"), false, End::Sync,
       "Error flushing BINIO3 file \"FULLFILE\""},
      {"native binary, shut down", "BIN:" + dir.file("full.bin"), false, End::Shutdown, "Error closing BINFIL3 file"},
      {"dictionary, closed", dir.file("full.dict"), true, End::Close, "Error closing netCDF file \"FULLFILE\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = dir.file("full.log");
    std::filesystem::remove(log);
    const test::ChildRun run = test::run_in_child([&] {
      const test::FreshLibrary child(dir, "full.log");
      const ScopedEnv value("FULLFILE", c.value);
      if (c.dictionary)
        test::describe_grid(DCTNRY3, 3, 2, 1);
      else
        describe_hourly(100, 100, 2);
      if (!open3("FULLFILE", FSCREA3, "TESTPROG")) std::_Exit(10);
      // From here on no file grows past 64 KiB (or the size it has), as on
      // a full disk; the log stays below that, the data written goes beyond.
      std::signal(SIGXFSZ, SIG_IGN);
      const auto size = std::max<rlim_t>(std::filesystem::file_size(c.value.substr(c.value.find('/'))), 64 << 10);
      const rlimit limit{size, size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
      const std::vector<float> values(2 * 100 * 100, 1.0f);
      bool written = true;
      if (c.dictionary) {
        test::describe_grid(GRDDED3, 3, 2, 1);
        for (const char* entry : {"FIRST", "SECOND", "THIRD"})
          written = write3("FULLFILE", entry, 0, 0, nullptr) && written;
      } else {
        for (int h = 0; h < 3; ++h)
          written = write3("FULLFILE", "A", FDESC3.SDATE, h * 10000, values.data()) && written;
      }
      (void)written;  // a write may or may not fail: its data may still be held in memory
      bool ended = true;
      switch (c.end) {
        case End::Close: ended = close3("FULLFILE"); break;
        case End::Sync: ended = syncfid(name2fid("FULLFILE")); break;
        case End::Shutdown: ended = shut3(); break;
      }
      std::_Exit(ended ? 1 : 0);
    });
    EXPECT_EQ(run.status, 0) << test::read_file(log);
    EXPECT_NE(test::read_file(log).find(c.line), std::string::npos) << test::read_file(log);
  }
}

// A file-list member may be a native binary file.
TEST_F(DataSafety, FileListMembersMayBeNativeBinaryFiles) {
  const ScopedEnv day1("DAY1", "BIN:" + dir.file("day 1.bin"));
  const ScopedEnv day2("DAY2", dir.file("day2.nc"));
  for (const char* name : {"DAY1", "DAY2"}) {
    describe_hourly();
    FDESC3.SDATE = std::string_view(name) == "DAY1" ? 2019185 : 2019186;
    ASSERT_TRUE(open3(name, FSCREA3, "TESTPROG"));
    for (int h = 0; h < 24; ++h) {
      const std::vector<float> values(6, static_cast<float>(FDESC3.SDATE % 1000 * 100 + h));
      ASSERT_TRUE(write3(name, "A", FDESC3.SDATE, h * 10000, values.data()));
    }
    ASSERT_TRUE(close3(name));
  }
  const ScopedEnv seq("TWODAYS", "LIST:DAY1,DAY2");
  ASSERT_TRUE(open3("TWODAYS", FSREAD3, "TESTPROG")) << lib.log_text();
  std::vector<float> back(6);
  ASSERT_TRUE(interp3("TWODAYS", "A", "TEST", 2019185, 233000, 6, back.data()));
  EXPECT_FLOAT_EQ(back[0], 0.5f * (18523 + 18600));

  // Kinds that are no file on disk are refused, naming the reason.
  const ScopedEnv odd("INMEMORY", "BUFFERED");
  const ScopedEnv bad("BADLIST", "LIST:DAY1,INMEMORY");
  EXPECT_FALSE(open3("BADLIST", FSREAD3, "TESTPROG"));
  EXPECT_TRUE(logged_containing(lib, "A file-list member must be a netCDF or native binary file."));
}

// A request far beyond a file's start is refused, never answered with
// another step: 136 years of hourly steps do not fit in 32-bit seconds.
TEST_F(DataSafety, RequestsManyDecadesAwayAreNotAnsweredWithAnotherStep) {
  const ScopedEnv value("HOURLY", dir.file("hourly.nc"));
  describe_hourly();
  ASSERT_TRUE(open3("HOURLY", FSCREA3, "TESTPROG"));
  for (int h = 0; h < 26; ++h) {
    const std::vector<float> values(6, static_cast<float>(h));
    ASSERT_TRUE(write3("HOURLY", "A", 2019185 + h / 24, (h % 24) * 10000, values.data()));
  }
  std::vector<float> back(6, -1.0f);
  EXPECT_FALSE(interp3("HOURLY", "A", "TEST", 2155185, 0, 6, back.data()));
  EXPECT_EQ(back, std::vector<float>(6, -1.0f));
  EXPECT_TRUE(logged_containing(lib, "Time step not yet written in file HOURLY"));
}

// Control bytes in a message come out escaped, and the line is whole.
TEST_F(DataSafety, MessagesWithControlBytesAreWholeLines) {
  m3msg2(std::string("bad text \"a\0b\x01", 14) + "\" here");
  m3warn("TEST", 0, 0, "end\x7f" "\n");
  const auto lines = lib.log_lines();
  EXPECT_TRUE(test::has_line(lines, "     bad text \"a\\x00b\\x01\" here"));
  EXPECT_TRUE(test::has_line(lines, "     end\\x7F\\x0A"));
  EXPECT_EQ(vanta::quoted(std::string("x\0y", 3)), "\"x\\x00y\"");
}

}  // namespace
}  // namespace vanta
