// Opening files by logical name: statuses, the already-open table, kinds of
// path, slots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/open_files.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/store/write.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta::test {
namespace {

class OpenTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  std::string path = dir.file("conc.nc");
  ScopedEnv conc{"CONC_FILE", path};

  void SetUp() override { init3(); }
  void TearDown() override { close_table_files(); }

  std::vector<std::string> lines() const { return lib.log_lines(); }
  bool logged(const std::string& line) const {
    const auto l = lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // The OPEN3 warning paragraph with its text.
  bool warned(const std::string& text) const {
    const auto l = lines();
    for (std::size_t i = 1; i < l.size(); ++i)
      if (l[i - 1] == "     >>--->> WARNING in subroutine OPEN3" && l[i] == "     " + text) return true;
    return false;
  }
  static bool slot_free(int fid) { return !open_file_table().slot(fid).in_use(); }
};

// A name that is not open, by status and by whether its file exists.
TEST_F(OpenTest, StatusTableForANameNotOpen) {
  struct Case {
    int status;
    bool exists;
    bool result;
    std::optional<std::string> warning;  // nullopt: nothing at all is logged
  };
  const std::vector<Case> cases = {
      {FSREAD3, true, true, ""},
      {FSREAD3, false, false, "File not available."},
      {FSRDWR3, true, true, ""},
      {FSRDWR3, false, false, "File not available."},
      {FSNEW3, true, false, std::nullopt},
      {FSUNKN3, true, true, ""},
      {0, true, false, "File opening error:  illegal FSTATUS argument."},
      {6, false, false, "File opening error:  illegal FSTATUS argument."},
  };
  ckdesc3("CONC_FILE");  // its first call notes its switch in the log
  for (const Case& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status) + (c.exists ? " existing" : " missing"));
    std::filesystem::remove(path);
    if (c.exists) make_file(path, Layout{});
    describe(Layout{});
    const std::size_t before = lines().size();
    EXPECT_EQ(open3("CONC_FILE", c.status, "OPENTEST"), c.result);
    if (!c.warning) {
      EXPECT_EQ(lines().size(), before);
    } else if (!c.warning->empty()) {
      EXPECT_TRUE(warned(*c.warning));
    }
    if (c.result) {
      EXPECT_EQ(open_file_table().slot(1).LNAME3, pad("CONC_FILE", 16));
      EXPECT_EQ(open_file_table().slot(1).RDONLY3, c.status == FSREAD3);
      EXPECT_TRUE(close3("CONC_FILE"));
    } else {
      EXPECT_TRUE(slot_free(1));
    }
  }
}

TEST_F(OpenTest, MissingFileLogsNameAndPath) {
  EXPECT_FALSE(open3("CONC_FILE", FSREAD3, "OPENTEST"));
  EXPECT_TRUE(logged("     CONC_FILE:" + path));
}

TEST_F(OpenTest, IllegalStatusReportsLegalValues) {
  make_file(path, Layout{});
  EXPECT_FALSE(open3("CONC_FILE", 6, "OPENTEST"));
  const auto l = lines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], "     Legal values: 1-READONLY, 2-READ/WRITE, 3-NEW, 4-UNKNOWN");
  EXPECT_EQ(l.back(), "     Value supplied by caller:        6");
}

// An unset logical name is its own path, relative to the working directory.
TEST_F(OpenTest, UnsetNameIsLookedForInTheWorkingDirectory) {
  ScopedEnv unset("NO_SUCH_NAME", std::nullopt);
  EXPECT_FALSE(open3("NO_SUCH_NAME", FSREAD3, "OPENTEST"));
  EXPECT_TRUE(logged("     NO_SUCH_NAME:NO_SUCH_NAME"));
  EXPECT_TRUE(warned("File not available."));

  make_file(dir.file("NO_SUCH_NAME"), Layout{});
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const bool opened = open3("NO_SUCH_NAME", FSREAD3, "OPENTEST");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(opened);
}

// Requests for a name that is already open, read-only or read/write.
TEST_F(OpenTest, AlreadyOpenTable) {
  make_file(path, Layout{});
  describe(Layout{});
  ASSERT_TRUE(open3("CONC_FILE", FSREAD3, "OPENTEST"));
  const int ncid = open_file_table().slot(1).NCID3;

  std::size_t before = lines().size();
  EXPECT_TRUE(open3("CONC_FILE", FSREAD3, "OPENTEST"));
  EXPECT_EQ(lines().size(), before);  // no second report
  EXPECT_TRUE(open3("CONC_FILE", 0, "OPENTEST"));
  EXPECT_TRUE(open3("CONC_FILE", 6, "OPENTEST"));

  EXPECT_FALSE(open3("CONC_FILE", FSRDWR3, "OPENTEST"));
  EXPECT_TRUE(warned("File CONC_FILE already opened READONLY; cannot subsequently open it for READ/WRITE."));
  EXPECT_FALSE(open3("CONC_FILE", FSUNKN3, "OPENTEST"));
  EXPECT_TRUE(warned("File CONC_FILE already opened READONLY; Cannot subsequently open it \"UNKNOWN\"."));
  EXPECT_FALSE(open3("CONC_FILE", FSNEW3, "OPENTEST"));
  EXPECT_TRUE(warned("File CONC_FILE already opened; cannot subsequently create it \"NEW\"."));
  // NAME keeps the width the caller gave it
  EXPECT_FALSE(open3("CONC_FILE       ", FSNEW3, "OPENTEST"));
  EXPECT_TRUE(warned("File CONC_FILE        already opened; cannot subsequently create it \"NEW\"."));

  // none of these disturbed the open file
  EXPECT_EQ(open_file_table().slot(1).NCID3, ncid);
  EXPECT_EQ(library_state().NSLOTS3, 1);
  EXPECT_TRUE(slot_free(2));
}

TEST_F(OpenTest, StatusUnknownOnAnOpenReadWriteFileComparesTheDescription) {
  make_file(path, Layout{});
  describe(Layout{});
  ASSERT_TRUE(open3("CONC_FILE", FSRDWR3, "OPENTEST"));
  EXPECT_TRUE(open3("CONC_FILE", FSUNKN3, "OPENTEST"));
  FDESC3.NLAYS = 7;
  EXPECT_FALSE(open3("CONC_FILE", FSUNKN3, "OPENTEST"));
  EXPECT_FALSE(slot_free(1));
}

TEST_F(OpenTest, StatusUnknownOnADisagreeingFileFreesTheSlotAndClosesIt) {
  make_file(path, Layout{});
  Layout other;
  other.nlays = 2;
  describe(other);
  const int fds = open_descriptors();
  EXPECT_FALSE(open3("CONC_FILE", FSUNKN3, "OPENTEST"));
  EXPECT_TRUE(slot_free(1));
  EXPECT_EQ(open_descriptors(), fds);
  EXPECT_EQ(name2fid("CONC_FILE"), 0);
}

// Status 5 on an open file closes it, removes it and creates it anew.
TEST_F(OpenTest, CreateOverAnOpenFile) {
  describe(Layout{});
  ASSERT_TRUE(open3("CONC_FILE", FSCREA3, "OPENTEST"));
  {
    NcFile f(path);
    EXPECT_EQ(f.text("UPNAM"), pad("OPENTEST", 16));
  }
  ASSERT_TRUE(open3("CONC_FILE", FSCREA3, "RECREATE"));
  const auto l = lines();
  const auto warning = std::find(l.begin(), l.end(),
                                 "     File CONC_FILE already opened. Closing, deleting, and re-opening it");
  ASSERT_NE(warning, l.end());
  EXPECT_NE(std::find(warning, l.end(), "     Closing file CONC_FILE"), l.end());
  EXPECT_EQ(name2fid("CONC_FILE"), 1);
  NcFile f(path);
  EXPECT_EQ(f.text("UPNAM"), pad("RECREATE", 16));
}

TEST_F(OpenTest, CreateRemovesAnExistingFile) {
  Layout old;
  old.nlays = 1;
  old.vglvls = {1.0f, 0.0f};
  make_file(path, old);
  describe(Layout{});
  ASSERT_TRUE(open3("CONC_FILE", FSCREA3, "OPENTEST"));
  ASSERT_TRUE(close3("CONC_FILE"));
  NcFile f(path);
  int dim = -1;
  std::size_t nlays = 0;
  nc_inq_dimid(f.id, "LAY", &dim);
  nc_inq_dimlen(f.id, dim, &nlays);
  EXPECT_EQ(nlays, 3u);
}

// A path that cannot be removed (a directory) stops a status-5 open.
TEST_F(OpenTest, CreateStopsWhenTheOldFileCannotBeRemoved) {
  const std::string subdir = dir.file("subdir");
  std::filesystem::create_directory(subdir);
  ScopedEnv env("CONC_FILE", subdir);
  describe(Layout{});
  EXPECT_FALSE(open3("CONC_FILE", FSCREA3, "OPENTEST"));
  EXPECT_TRUE(warned("Error number       -1  removing CONC_FILE from pathname:"));
  EXPECT_EQ(lines().back(), "     " + subdir);
  EXPECT_TRUE(slot_free(1));
}

// The volatile marker is cut from the path and marks the slot; with both
// markers the path ends before the first one.
TEST_F(OpenTest, VolatileMarker) {
  make_file(path, Layout{});
  for (const std::string& value : {path + " -v", path + " -V", path + " -v -V", path + " -V -v"}) {
    SCOPED_TRACE(value);
    ScopedEnv env("CONC_FILE", value);
    ASSERT_TRUE(open3("CONC_FILE", FSREAD3, "OPENTEST"));
    EXPECT_TRUE(open_file_table().slot(1).VOLATILE3);
    ASSERT_TRUE(close3("CONC_FILE"));
  }
  ASSERT_TRUE(open3("CONC_FILE", FSREAD3, "OPENTEST"));
  EXPECT_FALSE(open_file_table().slot(1).VOLATILE3);
}

// Kinds of path chosen by their prefix.
TEST_F(OpenTest, PathKinds) {
  {
    ScopedEnv env("CONC_FILE", "VIRTUAL somewhere");
    EXPECT_FALSE(open3("CONC_FILE", FSREAD3, "OPENTEST"));
    EXPECT_TRUE(warned("VIRTUAL files not implemented in this VANTA version"));
  }
  {
    ScopedEnv env("CONC_FILE", "LIST:A,B");
    EXPECT_FALSE(open3("CONC_FILE", FSRDWR3, "OPENTEST"));
    EXPECT_TRUE(logged("     CONC_FILE:LIST:A,B"));
    EXPECT_TRUE(warned("LIST-File not readonly."));
  }
  {
    // the binary prefix is not part of the path looked for
    ScopedEnv env("CONC_FILE", "BIN:" + dir.file("missing.bin"));
    EXPECT_FALSE(open3("CONC_FILE", FSRDWR3, "OPENTEST"));
    EXPECT_TRUE(logged("     CONC_FILE:" + dir.file("missing.bin")));
  }
  EXPECT_TRUE(slot_free(1));
}

// A path value beginning with BUFFERED, in any case, makes an in-memory
// file whatever the status; write3 then goes to the in-memory store.
TEST_F(OpenTest, BufferedInAnyCase) {
  const std::vector<std::pair<const char*, int>> cases = {{"BUFFERED", FSREAD3}, {"buffered", FSUNKN3},
                                                           {"BuFfErEd", FSCREA3}};
  for (const auto& [value, status] : cases) {
    SCOPED_TRACE(value);
    ScopedEnv env("CONC_FILE", value);
    describe(Layout{});
    ASSERT_TRUE(open3("CONC_FILE", status, "OPENTEST"));
    const FileSlot& s = open_file_table().slot(1);
    EXPECT_EQ(s.NCID3, BUFFILE3);
    EXPECT_FALSE(std::filesystem::exists(value));
    const std::vector<float> values(5 * 4 * 3 * 2, 1.5f);
    EXPECT_EQ(write3("CONC_FILE", "ALL", 2011001, 10000, values.data()), status != FSREAD3);
    EXPECT_EQ(s.MXREC, status == FSREAD3 ? 0 : 2);
    ASSERT_TRUE(close3("CONC_FILE"));
  }
  // a description the in-memory store refuses fails the open and frees the slot
  ScopedEnv env("CONC_FILE", "BUFFERED");
  Layout l;
  l.vars = {{"MASS", M3DBLE, "kg"}};
  describe(l);
  EXPECT_FALSE(open3("CONC_FILE", FSUNKN3, "OPENTEST"));
  EXPECT_FALSE(warned("File not available."));
  EXPECT_TRUE(slot_free(1));
}

TEST_F(OpenTest, OverlongNameIsRefused) {
  EXPECT_FALSE(open3("A_NAME_OF_17_CHAR", FSREAD3, "OPENTEST"));
  EXPECT_TRUE(slot_free(1));
}

// 200 files fill the table; the 201st finds no slot.  Closing one frees
// its slot for the next open, and the high-water mark stays.
TEST_F(OpenTest, TableOf200Files) {
  make_file(path, Layout{});
  std::vector<std::unique_ptr<ScopedEnv>> names;
  for (int i = 1; i <= 201; ++i) names.push_back(std::make_unique<ScopedEnv>("F" + std::to_string(i), path));
  for (int i = 1; i <= 200; ++i) ASSERT_TRUE(open3("F" + std::to_string(i), FSREAD3, "OPENTEST")) << i;
  EXPECT_EQ(library_state().NSLOTS3, 200);
  EXPECT_FALSE(open3("F201", FSREAD3, "OPENTEST"));
  EXPECT_TRUE(warned("Could not open F201Maximum number of files already have been opened."));

  ASSERT_TRUE(close3("F3"));
  ASSERT_TRUE(open3("F201", FSREAD3, "OPENTEST"));
  EXPECT_EQ(name2fid("F201"), 3);
  EXPECT_EQ(library_state().NSLOTS3, 200);
}

}  // namespace
}  // namespace vanta::test
