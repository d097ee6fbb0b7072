// Closing one file, synchronising files with the disk, and shutting the
// store down (also through the exit routine).
#include <gtest/gtest.h>
#include <netcdf.h>

#include "store_files.hpp"
#include "support/support.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/create.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/storage/internal/list.hpp"

namespace vanta::test {
namespace {

class CloseTest : public ::testing::Test {
 protected:
  // The directory is declared before `lib`, so the library is built on an existing directory and
  // destroyed before the directory is.
  TempDir dir;
  FreshLibrary lib{dir};

  // A netCDF file created in slot `fid` under `lname` (left open).
  int create(int fid, const std::string& lname) {
    // Judging from the create tests, describe takes file type, variable count, layers, rows and
    // columns: here a gridded file with 2 variables on 1 layer of 2 rows by 3 columns.
    describe(GRDDED3, 2, 1, 2, 3);
    take_slot(fid, lname);
    EXPECT_TRUE(crtfil3(dir.file(lname + ".nc"), fid, "TESTPROG"));
    // The netCDF id is returned so that a test can later check with is_closed whether it is still
    // open.
    return open_file_table().slot(fid).NCID3;
  }
  // A native binary file created in slot `fid` under `lname`.
  void create_binary(int fid, const std::string& lname) {
    describe(GRDDED3, 1, 1, 2, 3);
    take_slot(fid, lname);
    // Marking the slot with BINFILE3 before crtfil3 sends creation to the native binary layer
    // instead of netCDF.
    open_file_table().slot(fid).NCID3 = BINFILE3;
    EXPECT_TRUE(crtfil3(dir.file(lname + ".dat"), fid, "TESTPROG"));
  }
  // A slot of another kind.
  void take_kind(int fid, const std::string& lname, int kind) {
    // No file is created: only the slot's kind and one blank variable entry are set, so for
    // BINFILE3 the binary layer holds nothing for this slot.
    take_slot(fid, lname);
    FileSlot& s = open_file_table().slot(fid);
    s.NCID3 = kind;
    s.NVARS = 1;
    s.vars.assign(1, VariableSlot{});
  }
};

// A released id makes nc_inq_nvars return NC_EBADID; success or any other error counts as still
// open.
bool is_closed(int ncid) {
  int n = 0;
  return nc_inq_nvars(ncid, &n) == NC_EBADID;
}

TEST_F(CloseTest, Close3ClosesTheFileAndReleasesTheSlot) {
  const int ncid = create(1, "OUTFILE");
  FileSlot& s = open_file_table().slot(1);
  // Per-variable read state is set here so the test can see close3 reset it to NOVALUE3.
  s.var(2).DATEA3 = 2019185;
  s.var(2).HALF3 = 1;
  const auto lines = log_of(lib, [] { EXPECT_TRUE(close3("OUTFILE")); });
  EXPECT_EQ(lines, std::vector<std::string>{"     Closing file OUTFILE"});
  EXPECT_TRUE(is_closed(ncid));
  EXPECT_EQ(s.LNAME3, QMARK3);
  EXPECT_EQ(s.var(2).VNAME, QMARK3);
  EXPECT_EQ(s.var(2).DATEA3, NOVALUE3);
  EXPECT_EQ(s.var(2).HALF3, NOVALUE3);
  // Closing clears the slot's contents but leaves the count of slots used at 1.
  EXPECT_EQ(library_state().NSLOTS3, 1);  // high-water mark kept
  NcReader nc(dir.file("OUTFILE.nc"));
  // Reading the file back shows its header survived the close: TFLAG plus the two data variables.
  EXPECT_EQ(nc.nvars(), 3);

  // Closed now: a second close finds nothing.
  const auto again = log_of(lib, [] { EXPECT_FALSE(close3("OUTFILE")); });
  EXPECT_EQ(again, std::vector<std::string>{"     File \"OUTFILE\" not currently open"});
}

TEST_F(CloseTest, Close3FailureKeepsTheSlotForARetry) {
  create(1, "OUTFILE");
  // The next nc_close returns NC_EIO, whose code -68 appears in the logged report.
  nc::fail_next("nc_close", NC_EIO);
  const auto lines = log_of(lib, [] { EXPECT_FALSE(close3("OUTFILE")); });
  EXPECT_EQ(lines, (std::vector<std::string>{"     Error closing netCDF file \"OUTFILE\"", "", "",
                                             "     >>> WARNING in subroutine CLOSE3 <<<",
                                             "     netCDF error number  -68",
                                             "     Error closing netCDF file \"OUTFILE\"", "", ""}));
  // The slot keeps its blank-padded name, so the retry below finds it and succeeds now that the
  // one injected failure is spent.
  EXPECT_EQ(open_file_table().slot(1).LNAME3, pad("OUTFILE", NAMLEN3));
  EXPECT_TRUE(close3("OUTFILE"));
}

TEST_F(CloseTest, Close3OfOtherKinds) {
  take_kind(1, "BUFFILE", BUFFILE3);
  // A buffered slot has no netCDF id or binary file behind it, and its close still frees the slot.
  EXPECT_TRUE(close3("BUFFILE"));
  EXPECT_EQ(open_file_table().slot(1).LNAME3, QMARK3);

  // Native binary files are closed by their own layer.
  create_binary(2, "BINFILE");
  EXPECT_TRUE(close3("BINFILE"));
  EXPECT_EQ(open_file_table().slot(2).LNAME3, QMARK3);

  // A slot the binary layer does not hold cannot be closed: it stays.
  take_kind(3, "BADBIN", BINFILE3);
  const auto lines = log_of(lib, [] { EXPECT_FALSE(close3("BADBIN")); });
  EXPECT_TRUE(has_line(lines, "     Error closing BINFIL3 file \"BADBIN\""));
  EXPECT_EQ(open_file_table().slot(3).LNAME3, pad("BADBIN", NAMLEN3));
  // The BINFILE3 marker is cleared from the slot that close3 had to keep.
  open_file_table().slot(3).NCID3 = 0;
}

TEST_F(CloseTest, SyncfidByKind) {
  create(1, "OUTFILE");
  take_kind(2, "BUFFILE", BUFFILE3);
  take_kind(3, "BADBIN", BINFILE3);  // not held by the binary layer
  take_kind(4, "LISTFILE", LSTFILE3);
  create_binary(5, "BINFILE");
  OpenFileTable& t = open_file_table();
  // Each list member names a slot by fid and carries the serial of that slot's file at the time it
  // joined.
  const auto member = [](int fid) { return ListMember{fid, 0, 0, slot_file(fid).serial()}; };
  std::vector<ListMember>& members = list_file(4).members;
  // Slot 4 is the list file itself; slot 3 is not a member yet.
  members = {member(1), member(2), member(5)};  // netCDF, buffered (nothing to sync), binary

  auto lines = log_of(lib, [] {
    EXPECT_TRUE(syncfid(1));
    EXPECT_TRUE(syncfid(2));
    EXPECT_TRUE(syncfid(4));
    EXPECT_TRUE(syncfid(5));
  });
  // A successful sync of any of these kinds logs nothing.
  EXPECT_TRUE(lines.empty());

  nc::fail_next("nc_sync", NC_EIO);
  lines = log_of(lib, [] { EXPECT_FALSE(syncfid(1)); });
  EXPECT_EQ(lines, (std::vector<std::string>{"     Error flushing netCDF file \"OUTFILE\"",
                                             "     netCDF error number      -68"}));

  nc::fail_next("nc_sync", NC_EIO);
  // Member slot 1 is the only netCDF file in the list, so the injected nc_sync failure reaches it
  // and fails the whole list with only the list's own line.
  lines = log_of(lib, [] { EXPECT_FALSE(syncfid(4)); });
  EXPECT_EQ(lines, std::vector<std::string>{"     Error flushing list file \"LISTFILE\""});

  // Slot 3 is marked BINFILE3 but the binary layer holds nothing for it, so its sync fails.
  lines = log_of(lib, [] { EXPECT_FALSE(syncfid(3)); });
  EXPECT_TRUE(has_line(lines, "     Error flushing BINIO3 file \"BADBIN\""));

  // A failing native binary member fails the list too.
  members[1] = member(3);
  lines = log_of(lib, [] { EXPECT_FALSE(syncfid(4)); });
  EXPECT_TRUE(has_line(lines, "     Error flushing list file \"LISTFILE\""));
  t.slot(3).NCID3 = 0;
  // syncfid leaves files open, so the netCDF id created for slot 1 is closed here by hand.
  nc_close(t.slot(1).NCID3);
}

TEST_F(CloseTest, Shut3BeforeAnyUseDoesNothing) {
  // With no file ever opened, shut3 succeeds and writes nothing to the log.
  EXPECT_TRUE(shut3());
  EXPECT_TRUE(lib.log_lines().empty());
}

TEST_F(CloseTest, Shut3ReleasesEverySlotEvenWhenACloseFails) {
  const int a = create(1, "FILEA");
  const int b = create(2, "FILEB");
  take_kind(3, "BINFILE", BINFILE3);  // not held by the binary layer: its close fails
  OpenFileTable& t = open_file_table();
  // A nonzero list count is forced so the test can see shut3 reset it to zero.
  list_entries_used() = 2;

  // Only the first nc_close fails, and the log below shows that to be FILEA's in slot 1, so
  // FILEB's close still succeeds.
  nc::fail_next("nc_close", NC_EIO);
  const auto lines = log_of(lib, [] { EXPECT_FALSE(shut3()); });
  const std::vector<std::string> expected = {"", "", "     >>> WARNING in subroutine SHUT3 <<<",
                                             "     Error closing netCDF file", "     File name:  FILEA",
                                             "     netCDF error number  -68", "", "",
                                             "", "", "     >>> WARNING in subroutine SHUT3 <<<",
                                             "     Error closing BINFIL3 file", "     File name:  BINFILE"};
  // the binary layer's own line precedes its block
  ASSERT_GE(lines.size(), expected.size());
  // Only the first 8 lines (FILEA's block) and the last 5 (BINFILE's block) are compared, because
  // the binary layer's own line between them is not fixed here.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
            std::vector<std::string>(expected.begin(), expected.begin() + 8));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            std::vector<std::string>(expected.end() - 5, expected.end()));

  // FILEA's id stays open because its close failed, yet its slot below is released anyway; the
  // test closes the id itself.
  EXPECT_FALSE(is_closed(a));  // its close failed
  EXPECT_TRUE(is_closed(b));
  nc_close(a);
  for (int fid = 1; fid <= 3; ++fid) EXPECT_EQ(t.slot(fid).LNAME3, QMARK3) << fid;
  EXPECT_EQ(t.slot(1).var(1).VNAME, QMARK3);
  for (int fid = 1; fid <= 3; ++fid) EXPECT_EQ(t.slot(fid).file, nullptr) << fid;
  EXPECT_EQ(list_entries_used(), 0);
  const LibraryState& st = library_state();
  // Shutdown also clears the slot count and the initialisation flag, so the next call has to
  // initialise again.
  EXPECT_EQ(st.NSLOTS3, NOVALUE3);
  EXPECT_FALSE(st.INITDONE3);
  t.slot(3).NCID3 = 0;

  // The next library call starts over.
  const auto restart = log_of(lib, [] { EXPECT_EQ(name2fid("FILEA"), 0); });
  EXPECT_TRUE(has_line(restart, "     INIT3() called subsequent to SHUT3()"));
}

TEST_F(CloseTest, ExitRoutineShutsTheStoreDown) {
  create(1, "OUTFILE");
  // m3exit runs in a death-test child that must exit with code 0; its log is then read back
  // through `lib`.
  EXPECT_EXIT(m3exit("TESTPROG", 0, 0, "done", 0), ::testing::ExitedWithCode(0), "");
  auto text = lib.log_text();
  EXPECT_NE(text.find("     --->> Normal Completion of program TESTPROG"), std::string::npos);
  EXPECT_EQ(text.find("Could not shut down VANTA files correctly"), std::string::npos);

  nc::fail_next("nc_close", NC_EIO);
  // Even when shutdown fails, the exit status passed in is kept: 0 here, with the failure only
  // reported in the log.
  EXPECT_EXIT(m3exit("TESTPROG", 0, 0, "done", 0), ::testing::ExitedWithCode(0), "");
  text = lib.log_text();
  EXPECT_NE(text.find("     >>> WARNING in subroutine SHUT3 <<<"), std::string::npos);
  EXPECT_NE(text.find("     Could not shut down VANTA files correctly"), std::string::npos);
  nc::clear_failures();
  // In this process the injected failure and the open file are still present, so both are cleared
  // here.
  nc_close(open_file_table().slot(1).NCID3);
}

}  // namespace
}  // namespace vanta::test
