// The name lookups of the open-file table: name2fid() and find_vid() keep
// an index so that repeated lookups do not scan, and must answer exactly
// as the scan does (first matching slot or variable, trailing blanks
// ignored) through opens, closes, reopens, direct changes and shut3().
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "store_files.hpp"
#include "support/support.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta::test {
namespace {

// The answer of a plain scan of the table.
int scanned_fid(std::string_view name) {
  for (int fid = 1; fid <= library_state().NSLOTS3 && fid <= MAXFILES3; ++fid)
    if (same_text(open_file_table().slot(fid).LNAME3, name)) return fid;
  return 0;
}

class NameIndexTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  std::vector<std::unique_ptr<ScopedEnv>> names;

  void SetUp() override {
    init3();
    for (const char* n : {"FILE_A", "FILE_B", "FILE_C", "FILE_D"})
      names.push_back(std::make_unique<ScopedEnv>(n, dir.file(std::string(n) + ".nc")));
  }
  void TearDown() override { shut3(); }

  // Creates (or re-creates) `lname` with variables V1..Vn.
  static void create(const char* lname, int nvars) {
    describe(GRDDED3, nvars, 1, 2, 3);
    ASSERT_TRUE(open3(lname, FSCREA3, "TABLETEST"));
  }
  // Every name, blank-padded or not, is found where the scan finds it.
  static void expect_as_scanned() {
    for (std::string_view name : {"FILE_A", "FILE_B", "FILE_C", "FILE_D", "FILE_E", "FILE_B      ",
                                  "FILE_B          ", "FILE", "", "????????????????"}) {
      SCOPED_TRACE(std::string(name));
      EXPECT_EQ(name2fid(name), scanned_fid(name));
      EXPECT_EQ(name2fid(name), scanned_fid(name));  // again, from the index
    }
  }
};

TEST_F(NameIndexTest, Name2fidAnswersAsTheScanThroughClosesAndReopens) {
  create("FILE_A", 1);
  create("FILE_B", 1);
  create("FILE_C", 1);
  EXPECT_EQ(name2fid("FILE_B"), 2);
  EXPECT_EQ(name2fid("FILE_B    "), 2);
  expect_as_scanned();

  // A closed name is gone; its slot goes to the next file opened.
  ASSERT_TRUE(close3("FILE_A"));
  EXPECT_EQ(name2fid("FILE_A"), 0);
  expect_as_scanned();
  create("FILE_D", 1);
  EXPECT_EQ(name2fid("FILE_D"), 1);
  create("FILE_A", 1);
  EXPECT_EQ(name2fid("FILE_A"), 4);
  expect_as_scanned();

  // Closed and reopened, a file gets its slot back.
  ASSERT_TRUE(close3("FILE_B"));
  ASSERT_TRUE(open3("FILE_B", FSREAD3, "TABLETEST"));
  EXPECT_EQ(name2fid("FILE_B"), 2);
  // Re-created over itself (closed and opened anew inside open3).
  create("FILE_C", 1);
  EXPECT_EQ(name2fid("FILE_C"), 3);
  expect_as_scanned();

  // A slot renamed behind the table's back is still answered as scanned.
  open_file_table().slot(3).LNAME3 = pad("FILE_E", NAMLEN3);
  EXPECT_EQ(name2fid("FILE_C"), 0);
  EXPECT_EQ(name2fid("FILE_E"), 3);
  expect_as_scanned();
  open_file_table().slot(3).LNAME3 = pad("FILE_C", NAMLEN3);

  // After shut3() nothing is open, and the lookup starts the library anew.
  ASSERT_TRUE(shut3());
  EXPECT_EQ(name2fid("FILE_B"), 0);
  EXPECT_EQ(name2fid("FILE_B"), 0);
  create("FILE_B", 1);
  EXPECT_EQ(name2fid("FILE_B"), 1);
  expect_as_scanned();
}

// A file-list member takes a free slot under its own name, which may also
// be open on its own in a later slot: the first slot is found from then on.
TEST_F(NameIndexTest, ANameGivenToAnEarlierSlotIsFoundThere) {
  create("FILE_B", 1);
  create("FILE_A", 1);
  EXPECT_EQ(name2fid("FILE_A"), 2);
  ASSERT_TRUE(close3("FILE_B"));
  FileSlot& member = open_file_table().slot(1);
  member.LNAME3 = pad("FILE_A", NAMLEN3);  // as the list opener names its members
  index_slot_name(1);
  EXPECT_EQ(name2fid("FILE_A"), 1);
  EXPECT_EQ(name2fid("FILE_A"), 1);
  expect_as_scanned();
  member.LNAME3 = std::string(QMARK3);
  EXPECT_EQ(name2fid("FILE_A"), 2);
}

TEST_F(NameIndexTest, FindVidFollowsTheFileInTheSlot) {
  create("FILE_A", 4);
  const int fid = name2fid("FILE_A");
  EXPECT_EQ(find_vid(fid, "V3"), 3);
  EXPECT_EQ(find_vid(fid, "V3            "), 3);
  EXPECT_EQ(find_vid(fid, "V3"), 3);
  EXPECT_EQ(find_vid(fid, "V9"), 0);
  EXPECT_EQ(find_vid(fid, "V"), 0);

  // The slot's next file has other variables: the old answers are not kept.
  ASSERT_TRUE(close3("FILE_A"));
  create("FILE_B", 2);
  ASSERT_EQ(name2fid("FILE_B"), fid);
  EXPECT_EQ(find_vid(fid, "V3"), 0);
  EXPECT_EQ(find_vid(fid, "V2"), 2);

  // A variable renamed in place, and a name held twice: the first wins.
  FileSlot& s = open_file_table().slot(fid);
  s.var(2).VNAME = pad("O3", NAMLEN3);
  EXPECT_EQ(find_vid(fid, "V2"), 0);
  EXPECT_EQ(find_vid(fid, "O3"), 2);
  s.var(1).VNAME = pad("O3", NAMLEN3);
  forget_variable_names(fid);
  EXPECT_EQ(find_vid(fid, "O3"), 1);
  // Only the file's NVARS variables count.
  s.NVARS = 0;
  EXPECT_EQ(find_vid(fid, "O3"), 0);
  s.NVARS = 2;
}

}  // namespace
}  // namespace vanta::test
