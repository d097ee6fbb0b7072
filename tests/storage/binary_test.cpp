// Native binary files: the byte layout checked on the files' own bytes,
// round trips through create/write/close/open/read, windows, and refusal of
// truncated or inconsistent files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/descriptions.hpp"
#include "support/bytes.hpp"
#include "foundation/child.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/storage/internal/binary.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/store/read.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::le32;
using test::set_le32;
using test::value_at;
using test::read_file;
using test::TempDir;

// A description of a file with one variable per entry of `types`, named V1,
// V2, ...
void describe(int ftype, int ncols, int nrows, int nlays, int nthik, const std::vector<int>& types) {
  // The fields set below overwrite what describe_grid left in the description it returns. Every
  // text is padded to its fixed width, 16 or 80, because the header test finds each one at a fixed
  // offset with exactly that length.
  FileDescription& d = test::describe_grid(ftype, ncols, nrows, nlays, nthik);
  // Values that need every bit of a double to come back.
  d.XCENT = 0.1;
  // These values land in the 28-byte number slots of the header: XORIG reads back there as
  // -1.0080000000000000000e+06 and YORIG as -1.2345678901234566984e+300, and the round-trip test
  // expects the exact doubles back.
  d.XORIG = -1008000.0;
  d.YORIG = -1.2345678901234567e+300;
  d.XCELL = 1.0 / 3.0;
  d.GDNAM = pad("TEST_GRID", 16);
  d.UPNAM = pad("BINTEST", 16);
  d.EXEC_ID = pad("binary layer test run", 80);
  d.FDESC[0] = pad("first line of the file description", 80);
  d.FDESC[1] = pad("second line", 80);
  d.UPDSC[0] = pad("update line", 80);
  // NVARS follows the list, so an empty list makes a file with no variables, whose records hold
  // just one flag pair. Names count from 1: index 0 becomes V1.
  d.NVARS = static_cast<int>(types.size());
  for (std::size_t v = 0; v < types.size(); ++v) {
    d.VTYPE[v] = types[v];
    d.VNAME[v] = pad("V" + std::to_string(v + 1), 16);
    d.UNITS[v] = pad("unit" + std::to_string(v + 1), 16);
    d.VDESC[v] = pad("variable number " + std::to_string(v + 1), 80);
  }
}

// What open3 does before handing a slot to the binary layer.
void reserve(int fid, std::string_view name, bool volatile_file = false) {
  // Binary routines later take this same slot by FID. Only the logical name, BINFILE3 in NCID3 and
  // the volatile flag are set here; the tests read HSIZE3, MXREC and the dimensions from the slot
  // only after crtbin3 or opnbin3 has run.
  FileSlot& slot = open_file_table().slot(fid);
  slot.LNAME3 = pad(name, 16);
  slot.NCID3 = BINFILE3;
  slot.VOLATILE3 = volatile_file;
}

class BinaryLayer : public ::testing::Test {
 protected:
  // Each test starts with init3(), and the header stamps checked later are compared with RUNDATE3
  // and RUNTIME3 in library_state().
  void SetUp() override { init3(); }

  // Log lines carry a five-space indent, so a message matches only a whole line equal to the
  // indent plus the text; a substring never matches.
  bool logged(const std::string& text) const {
    for (const std::string& line : lib.log_lines())
      if (line == "     " + text) return true;
    return false;
  }
  // `texts` as consecutive log lines.
  bool logged_in_order(const std::vector<std::string>& texts) const {
    // A window of texts.size() lines slides over the log, and every position must match exactly,
    // so another line between two expected messages fails the check. An empty list matches at
    // position 0.
    const std::vector<std::string> lines = lib.log_lines();
    for (std::size_t i = 0; i + texts.size() <= lines.size(); ++i) {
      bool all = true;
      for (std::size_t k = 0; k < texts.size() && all; ++k) all = lines[i + k] == "     " + texts[k];
      if (all) return true;
    }
    return false;
  }

  // The worked example: 3 x 2 cells, 2 layers, two real variables.
  void create_worked_example(int records) {
    describe(GRDDED3, 3, 2, 2, 0, {M3REAL, M3REAL});
    reserve(1, "WORKED");
    // A failing ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(crtbin3(path, 1), 1);
    for (int r = 1; r <= records; ++r) {
      std::vector<float> values(24);
      // Record r holds 24 floats, 1000 x r + i. With VID -1, wrbvars takes all variables from one
      // buffer, 12 values each, so variable 2 gets i = 12..23.
      for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1000.0f * static_cast<float>(r) + static_cast<float>(i);
      // Record r is stamped at time 10000 x (r - 1): 0, 10000 and 20000 for three records.
      const int flag[2] = {2019185, 10000 * (r - 1)};
      ASSERT_EQ(wrbvars(1, -1, r, values.data()), 1);
      ASSERT_EQ(wrbflag(1, -1, r, flag), 1);
    }
    ASSERT_EQ(closebin3(1), 1);
  }

  TempDir dir;
  FreshLibrary lib{dir};
  // dir is declared before lib and path, and members are built in declaration order, so the
  // directory exists when lib and path are made from it.
  std::string path = dir.file("grid.bin");
};

TEST_F(BinaryLayer, WorkedExampleOffsetsOnTheFilesBytes) {
  create_worked_example(3);
  // HSIZE3 holds the cells per layer, S: 3 x 2 = 6.
  EXPECT_EQ(open_file_table().slot(1).HSIZE3, 6);
  const std::string bytes = read_file(path);
  // H = 19884 + 2 x 112, R = 16 + 2 x (2 x 6 x 4): three records end at 20444.
  ASSERT_EQ(bytes.size(), 20108u + 3u * 112u);
  // The first four bytes hold the record count, little-endian: 3.
  EXPECT_EQ(le32(bytes, 0), 3);
  // Record 3 starts at 20332 with the flag pairs of both variables.
  EXPECT_EQ(le32(bytes, 20332), 2019185);
  // The second int of each pair is the time, 10000 x (3 - 1).
  EXPECT_EQ(le32(bytes, 20336), 20000);
  EXPECT_EQ(le32(bytes, 20340), 2019185);
  EXPECT_EQ(le32(bytes, 20344), 20000);
  // Variable 2 of record 3 starts at 20332 + 16 + 48: values 12..23 of the buffer.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(value_at<float>(bytes, 20332 + 16 + 48 + 4 * static_cast<std::size_t>(i)), 3000.0f + 12.0f + i);
  // Variable 1 follows the 16 flag bytes directly, so the record's first buffer value, 3000, is
  // there.
  EXPECT_EQ(value_at<float>(bytes, 20332 + 16), 3000.0f);
}

TEST_F(BinaryLayer, HeaderFieldsAtTheirOffsets) {
  describe(GRDDED3, 3, 2, 2, 0, {M3REAL, M3INT});
  reserve(1, "HEADER");
  ASSERT_EQ(crtbin3(path, 1), 1);
  ASSERT_EQ(closebin3(1), 1);
  const std::string b = read_file(path);
  // With no record written, the file is only the header: 19884 fixed bytes plus 16 + 16 + 80 = 112
  // per variable, 20108 for two.
  ASSERT_EQ(b.size(), 20108u);
  const LibraryState& st = library_state();

  // The record count at 0 is 0. The 16-byte version text follows at 4, then a 4-byte marker at 20.
  EXPECT_EQ(le32(b, 0), 0);
  EXPECT_EQ(b.substr(4, 16), "$Id: @(#) vanta ");
  EXPECT_EQ(b.substr(20, 4), std::string("\x00\x01\x02\x03", 4));
  // Value widths sit at 24, 28 and 32. The damaged-file case that sets offset 28 to 8 reports
  // "widths 4 8 8", which fixes that order as integer, real and double.
  EXPECT_EQ(le32(b, 24), 4);
  EXPECT_EQ(le32(b, 28), 4);
  EXPECT_EQ(le32(b, 32), 8);
  // The run stamps appear twice, at 36/40 and again at 44/48.
  EXPECT_EQ(le32(b, 36), st.RUNDATE3);
  EXPECT_EQ(le32(b, 40), st.RUNTIME3);
  EXPECT_EQ(le32(b, 44), st.RUNDATE3);
  EXPECT_EQ(le32(b, 48), st.RUNTIME3);
  // Eleven integers start at 52: FTYPE at 52, NCOLS at 64, NROWS at 68, NLAYS at 72 and NVARS at
  // 80 (the damaged-file cases change these offsets), and the last at 92.
  const int ints[] = {GRDDED3, 2, 7, 3, 2, 2, 0, 2, 2019185, 0, 10000};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(le32(b, 52 + 4 * static_cast<std::size_t>(k)), ints[k]) << "field " << k;

  // (348 - 96) / 28 = 9 doubles are stored as "%27.19e" text, each ending in a NUL. Slot 3 shows
  // 0.1 printed as its exact binary value, 1.0000000000000000555e-01.
  EXPECT_EQ(b.substr(96, 28), std::string("  3.3000000000000000000e+01\0", 28));
  EXPECT_EQ(b.substr(96 + 2 * 28, 28), std::string(" -9.7000000000000000000e+01\0", 28));
  EXPECT_EQ(b.substr(96 + 3 * 28, 28), std::string("  1.0000000000000000555e-01\0", 28));
  EXPECT_EQ(b.substr(96 + 5 * 28, 28), std::string(" -1.0080000000000000000e+06\0", 28));
  EXPECT_EQ(b.substr(96 + 6 * 28, 28), std::string("-1.2345678901234566984e+300\0", 28));
  // Reals are stored as "%15.9e" text in 16-byte slots from 348: VGTOP first, then the levels. The
  // second level shows the float's own value, 9.950000048e-01.
  EXPECT_EQ(b.substr(348, 16), std::string("5.000000000e+03\0", 16));
  EXPECT_EQ(b.substr(364, 16), std::string("1.000000000e+00\0", 16));
  EXPECT_EQ(b.substr(380, 16), std::string("9.950000048e-01\0", 16));
  // 412 is the fifth slot, level index 3. With NLAYS 2 only levels 0..2 are written. (1980 - 348)
  // / 16 = 102 slots leave room for VGTOP and 101 levels.
  EXPECT_EQ(b.substr(412, 16), std::string(16, '\0'));  // NLAYS + 2: unused
  // Variable types start at 1980, one int each. The grid name starts at 1980 + 4 x 2048 = 10172,
  // so the type table has room for 2048 entries, the MXVARS3 implied by the 2049-variable case.
  EXPECT_EQ(le32(b, 1980), M3REAL);
  EXPECT_EQ(le32(b, 1984), M3INT);
  EXPECT_EQ(le32(b, 1988), 0);
  // The grid and update names sit at 10172 and 10188, the execution id at 10204, and the 80-byte
  // description lines from 10284. Update lines start at 15084 = 10284 + 60 x 80, and 60 more end
  // at 19884, the end of the fixed header.
  EXPECT_EQ(b.substr(10172, 16), "TEST_GRID       ");
  EXPECT_EQ(b.substr(10188, 16), "BINTEST         ");
  EXPECT_EQ(b.substr(10204, 80), pad("binary layer test run", 80));
  EXPECT_EQ(b.substr(10284, 80), pad("first line of the file description", 80));
  EXPECT_EQ(b.substr(10364, 80), pad("second line", 80));
  EXPECT_EQ(b.substr(15084, 80), pad("update line", 80));
  // The variable header stores all names, then all units, then all descriptions. Each block is
  // sized by NVARS rather than grouped per variable.
  EXPECT_EQ(b.substr(19884, 32), "V1              V2              ");
  EXPECT_EQ(b.substr(19916, 32), "unit1           unit2           ");
  EXPECT_EQ(b.substr(19948, 160), pad("variable number 1", 80) + pad("variable number 2", 80));
}

TEST_F(BinaryLayer, VersionTextAndStampsComeFromInitbin3) {
  // This version text has 19 characters, but the file keeps only 15 of them, with a blank in the
  // 16th byte. The given date and time replace the run stamps in both pairs.
  initbin3("ABCDEFGHIJKLMNOPQRS", 2020001, 123456);
  describe(GRDDED3, 1, 1, 1, 0, {M3REAL});
  reserve(1, "STAMPS");
  ASSERT_EQ(crtbin3(path, 1), 1);
  ASSERT_EQ(closebin3(1), 1);
  const std::string b = read_file(path);
  EXPECT_EQ(b.substr(4, 16), "ABCDEFGHIJKLMNO ");
  EXPECT_EQ(le32(b, 36), 2020001);
  EXPECT_EQ(le32(b, 40), 123456);
  EXPECT_EQ(le32(b, 44), 2020001);
  EXPECT_EQ(le32(b, 48), 123456);
}

// A negative real's "%15.9e" text takes all 16 bytes of its slot; it must
// not run into the next slot and must read back.
TEST_F(BinaryLayer, NegativeRealTextFillsItsSlotWithoutSpilling) {
  describe(GRDDED3, 1, 1, 1, 0, {M3REAL});
  // BADVALUE3 and -1 give 16-character texts with a leading minus. They fill their slots with no
  // terminating NUL, unlike the 15-character 5.000000000e-01 beside them.
  FDESC3.VGTOP = BADVALUE3;
  FDESC3.VGLVLS[0] = -1.0f;
  FDESC3.VGLVLS[1] = 0.5f;
  reserve(1, "NEGATIVE");
  ASSERT_EQ(crtbin3(path, 1), 1);
  ASSERT_EQ(closebin3(1), 1);
  const std::string b = read_file(path);
  EXPECT_EQ(b.substr(348, 16), "-9.998999757e+36");
  EXPECT_EQ(b.substr(364, 16), "-1.000000000e+00");
  EXPECT_EQ(b.substr(380, 16), std::string("5.000000000e-01\0", 16));

  // Slot 1 is closed, so the file is reopened in slot 2. Both the table entry and dscbin3's copy
  // must parse the unterminated texts.
  reserve(2, "NEGATIVE");
  ASSERT_EQ(opnbin3(path, 2, 0), 1);
  EXPECT_EQ(open_file_table().slot(2).VGTOP, BADVALUE3);
  // FDESC3 is cleared first, so only dscbin3 can have put the values back, not describe().
  FDESC3 = FileDescription{};
  ASSERT_EQ(dscbin3(2), 1);
  EXPECT_EQ(FDESC3.VGTOP, BADVALUE3);
  EXPECT_EQ(FDESC3.VGLVLS[0], -1.0f);
  EXPECT_EQ(FDESC3.VGLVLS[1], 0.5f);
}

TEST_F(BinaryLayer, EveryDataTypeRoundTripsWithTheDescription) {
  describe(GRDDED3, 3, 2, 2, 0, {M3INT, M3REAL, M3DBLE});
  reserve(1, "TYPES", true);
  ASSERT_EQ(crtbin3(path, 1), 1);
  std::vector<int> ints(12);
  std::vector<float> reals(12);
  std::vector<double> doubles(12);
  // Distinct negative ints, non-round reals and repeating doubles make any width or offset mix-up
  // show.
  for (int i = 0; i < 12; ++i) {
    ints[static_cast<std::size_t>(i)] = -100000 * i - 7;
    reals[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i) - 3.0f;
    doubles[static_cast<std::size_t>(i)] = 1.0 / (i + 3.0);
  }
  const int flag[2] = {2019185, 0};
  ASSERT_EQ(wrbvars(1, 1, 1, ints.data()), 1);
  ASSERT_EQ(wrbvars(1, 2, 1, reals.data()), 1);
  ASSERT_EQ(wrbvars(1, 3, 1, doubles.data()), 1);
  // With three variables, each record starts with three flag pairs, 24 bytes, before 48 + 48 + 96
  // value bytes.
  for (int v = 1; v <= 3; ++v) ASSERT_EQ(wrbflag(1, v, 1, flag), 1);
  ASSERT_EQ(flushbin3(1), 1);
  ASSERT_EQ(closebin3(1), 1);
  // Slot 1 is released and the file is reopened in slot 4, so the table entry below comes only
  // from the file's header.
  release_slot(1);

  reserve(4, "TYPES");
  ASSERT_EQ(opnbin3(path, 4, 0), 1);
  const FileSlot& s = open_file_table().slot(4);
  EXPECT_EQ(s.FTYPE, GRDDED3);
  EXPECT_EQ(s.NCOLS, 3);
  EXPECT_EQ(s.NROWS, 2);
  EXPECT_EQ(s.NLAYS, 2);
  EXPECT_EQ(s.NVARS, 3);
  // MXREC 1 is the record count stored in the file.
  EXPECT_EQ(s.MXREC, 1);
  EXPECT_EQ(s.HSIZE3, 6);
  EXPECT_EQ(s.SDATE, 2019185);
  EXPECT_EQ(s.TSTEP, 10000);
  EXPECT_EQ(s.GDTYP, 2);
  EXPECT_EQ(s.GDNAM, "TEST_GRID       ");
  // "%27.19e" keeps enough digits for every double to come back exactly.
  EXPECT_EQ(s.XCENT, 0.1);
  EXPECT_EQ(s.XCELL, 1.0 / 3.0);
  EXPECT_EQ(s.YORIG, -1.2345678901234567e+300);
  EXPECT_EQ(s.P_GAM, -97.0);
  EXPECT_EQ(s.var(2).VNAME, "V2              ");
  EXPECT_EQ(s.var(3).UNITS, "unit3           ");
  EXPECT_EQ(s.var(1).VTYPE, M3INT);
  EXPECT_EQ(s.var(3).VTYPE, M3DBLE);

  FDESC3 = FileDescription{};
  ASSERT_EQ(dscbin3(4), 1);
  const FileDescription& d = FDESC3;
  EXPECT_EQ(d.UPNAM, "BINTEST         ");
  EXPECT_EQ(d.EXEC_ID, pad("binary layer test run", 80));
  EXPECT_EQ(d.FDESC[1], pad("second line", 80));
  EXPECT_EQ(d.FDESC[2], std::string(80, '\0'));  // unset lines come back as they were
  EXPECT_EQ(d.UPDSC[0], pad("update line", 80));
  EXPECT_EQ(d.CDATE, library_state().RUNDATE3);
  EXPECT_EQ(d.WTIME, library_state().RUNTIME3);
  EXPECT_EQ(d.VGTYP, 7);
  EXPECT_EQ(d.VGTOP, 5000.0f);
  // 1 - 0.005 x 2 = 0.99 is the third level; the header test showed 0.995 for the second.
  EXPECT_EQ(d.VGLVLS[2], 1.0f - 0.005f * 2.0f);
  EXPECT_EQ(d.MXREC, 1);
  EXPECT_EQ(d.VNAME[0], "V1              ");
  EXPECT_EQ(d.UNITS[1], "unit2           ");
  EXPECT_EQ(d.VDESC[2], pad("variable number 3", 80));

  std::vector<int> ints_back(12);
  std::vector<float> reals_back(12);
  std::vector<double> doubles_back(12);
  // The arguments are fid, vid, layer, record and buffer. Layer 0 reads every layer, so each call
  // returns all 12 values of one variable.
  ASSERT_EQ(rdbvars(4, 1, 0, 1, ints_back.data()), 1);
  ASSERT_EQ(rdbvars(4, 2, 0, 1, reals_back.data()), 1);
  ASSERT_EQ(rdbvars(4, 3, 0, 1, doubles_back.data()), 1);
  EXPECT_EQ(ints_back, ints);
  EXPECT_EQ(reals_back, reals);
  EXPECT_EQ(doubles_back, doubles);

  // One layer of one variable, and layer 2 of every variable in turn.
  std::vector<double> layer(6);
  // Layer 2 of a 3 x 2 grid is values 6..11 of the variable.
  ASSERT_EQ(rdbvars(4, 3, 2, 1, layer.data()), 1);
  EXPECT_EQ(layer, std::vector<double>(doubles.begin() + 6, doubles.end()));
  std::vector<unsigned char> layers(6 * 4 + 6 * 4 + 6 * 8);
  // With VID -1 and one layer, the buffer holds that layer of each variable back to back, each at
  // its own width: 24 int bytes, 24 real bytes, then 48 double bytes.
  ASSERT_EQ(rdbvars(4, -1, 2, 1, layers.data()), 1);
  EXPECT_EQ(0, std::memcmp(layers.data(), ints.data() + 6, 24));
  EXPECT_EQ(0, std::memcmp(layers.data() + 24, reals.data() + 6, 24));
  EXPECT_EQ(0, std::memcmp(layers.data() + 48, doubles.data() + 6, 48));

  // The whole record after the flags.
  std::vector<unsigned char> all(12 * 4 + 12 * 4 + 12 * 8);
  // VID -1 with layer 0 returns the 192 value bytes without the flags; the reals start after the
  // 48 int bytes.
  ASSERT_EQ(rdbvars(4, -1, 0, 1, all.data()), 1);
  EXPECT_EQ(0, std::memcmp(all.data() + 48, reals.data(), 48));

  int flags[6] = {};
  // With VID -1, rdbflag returns one pair per variable: 6 ints for 3 variables.
  ASSERT_EQ(rdbflag(4, -1, 1, flags), 1);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(flags[2 * v], 2019185);
    EXPECT_EQ(flags[2 * v + 1], 0);
  }
  ASSERT_EQ(closebin3(4), 1);
}

// Per-layer size S and record size R by file type, two real variables;
// checked on the table entry and on the file's length and last bytes.
TEST_F(BinaryLayer, LayoutOfEverySupportedFileType) {
  struct Case {
    int ftype, ncols, nrows, nlays, nthik;
    int size;          // S
    long long record;  // R
  };
  // CUSTOM3 stores NCOLS values per layer, 4 here. A ring one cell thick around 3 x 2 cells holds
  // 5 x 4 - 6 = 14 cells, and the inner ring of thickness 1 is all 6 cells. IDDATA3 and SMATRX3
  // records add 5 and 8 ints; PROFIL3 adds 5 ints and 6 doubles.
  const Case cases[] = {
      {CUSTOM3, 4, 1, 2, -2, 4, 16 + 2 * 2 * 4 * 4},
      {GRDDED3, 3, 2, 2, 0, 6, 112},
      {BNDARY3, 3, 2, 1, 1, 14, 16 + 2 * 14 * 4},
      {BNDARY3, 3, 2, 1, -1, 6, 16 + 2 * 6 * 4},   // negative thickness: inner ring
      {IDDATA3, 1, 4, 1, 0, 4, 16 + 5 * 4 + 2 * 4 * 4},
      {PROFIL3, 3, 2, 1, 0, 6, 16 + 5 * 4 + 6 * 8 + 2 * 6 * 4},
      {SMATRX3, 5, 3, 1, 0, 5, 16 + 8 * 4 + 2 * 5 * 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("FTYPE " + std::to_string(c.ftype) + " NTHIK " + std::to_string(c.nthik));
    const std::string file = dir.file("type" + std::to_string(++n) + ".bin");
    describe(c.ftype, c.ncols, c.nrows, c.nlays, c.nthik, {M3REAL, M3REAL});
    reserve(1, "LAYOUT");
    ASSERT_EQ(crtbin3(file, 1), 1);
    EXPECT_EQ(open_file_table().slot(1).HSIZE3, c.size);
    // Two variables of NLAYS x S floats each: 2 x 2 x 6 = 24 for the grid case.
    const std::size_t values = 2 * static_cast<std::size_t>(c.nlays * c.size);
    std::vector<float> data(values);
    for (std::size_t i = 0; i < values; ++i) data[i] = static_cast<float>(i) + 0.5f;
    const int flag[2] = {2019185, 10000};
    // Only record 2 is written, so the length below also shows that the file spans record 1
    // unwritten.
    ASSERT_EQ(wrbvars(1, -1, 2, data.data()), 1);
    ASSERT_EQ(wrbflag(1, -1, 2, flag), 1);
    ASSERT_EQ(closebin3(1), 1);

    const std::string b = read_file(file);
    // For the grid case: 20108 + 2 x 112 = 20332.
    ASSERT_EQ(static_cast<long long>(b.size()), 20108 + 2 * c.record);
    // The values of the last record end the file, so any extra per-record data comes before them.
    EXPECT_EQ(0, std::memcmp(b.data() + b.size() - values * 4, data.data(), values * 4));

    reserve(2, "LAYOUT");
    ASSERT_EQ(opnbin3(file, 2, 0), 1);
    EXPECT_EQ(open_file_table().slot(2).FTYPE, c.ftype);
    EXPECT_EQ(open_file_table().slot(2).NTHIK, c.nthik);
    EXPECT_EQ(open_file_table().slot(2).MXREC, 2);
    std::vector<float> back(values);
    ASSERT_EQ(rdbvars(2, -1, 0, 2, back.data()), 1);
    EXPECT_EQ(back, data);
    ASSERT_EQ(closebin3(2), 1);
  }
}

// A file without variables still keeps one flag pair per record.
TEST_F(BinaryLayer, FileWithoutVariablesKeepsOnePairPerRecord) {
  // An empty type list gives NVARS 0: no variable header, and records of one 8-byte flag pair.
  describe(GRDDED3, 3, 2, 1, 0, {});
  reserve(1, "NOVARS");
  ASSERT_EQ(crtbin3(path, 1), 1);
  for (int r = 1; r <= 2; ++r) {
    const int flag[2] = {2019185, 10000 * r};
    ASSERT_EQ(wrbflag(1, -1, r, flag), 1);
  }
  ASSERT_EQ(closebin3(1), 1);
  const std::string b = read_file(path);
  ASSERT_EQ(b.size(), 19884u + 2u * 8u);
  // Record 2 starts at 19884 + 8; its time, 10000 x 2, is the second int.
  EXPECT_EQ(le32(b, 19884 + 8 + 4), 20000);

  reserve(2, "NOVARS");
  ASSERT_EQ(opnbin3(path, 2, 0), 1);
  int pair[2] = {};
  ASSERT_EQ(rdbflag(2, -1, 2, pair), 1);
  EXPECT_EQ(pair[1], 20000);
  ASSERT_EQ(closebin3(2), 1);
}

TEST_F(BinaryLayer, RecordCountOnlyGrows) {
  create_worked_example(3);
  reserve(2, "WORKED");
  // Mode 1 allows writes here; the read-only case opens with 0 and its writes fail.
  ASSERT_EQ(opnbin3(path, 2, 1), 1);
  const int flag[2] = {2019185, 40000};
  // Writing variable 1's flag pair at record 5 raises the stored count from 3 to 5. Record 4 and
  // the rest of record 5 stay unwritten.
  ASSERT_EQ(wrbflag(2, 1, 5, flag), 1);
  ASSERT_EQ(flushbin3(2), 1);
  EXPECT_EQ(le32(read_file(path), 0), 5);
  // A later write to record 2 leaves the count at 5, so the count is kept as a maximum.
  ASSERT_EQ(wrbflag(2, -1, 2, flag), 1);
  ASSERT_EQ(flushbin3(2), 1);
  EXPECT_EQ(le32(read_file(path), 0), 5);
  EXPECT_EQ(open_file_table().slot(2).MXREC, 5);

  int pair[2] = {};
  ASSERT_EQ(rdbflag(2, 1, 5, pair), 1);
  EXPECT_EQ(pair[0], 2019185);
  EXPECT_EQ(pair[1], 40000);
  ASSERT_EQ(closebin3(2), 1);

  // Record 5 holds only its first flag pair, and that is enough to reopen.
  reserve(3, "WORKED");
  // The file reaches 20108 + 4 x 112 + 8 = 20564, the end of record 5's first flag pair, and that
  // length is what opnbin3 requires for 5 records.
  ASSERT_EQ(opnbin3(path, 3, 0), 1);
  EXPECT_EQ(open_file_table().slot(3).MXREC, 5);
  // Beyond the file's end a read fails instead of returning anything.
  std::vector<float> values(12);
  // Variable 2 of record 5 would start at 20556 + 16 + 48, past the file's end.
  EXPECT_EQ(rdbvars(3, 2, 0, 5, values.data()), 0);
  EXPECT_TRUE(logged_in_order({"RDBVARS:  fread( TIMESTEP ) failure", "Unexpected end of file"}));
  // Record 6 lies past both the count and the file; the read is attempted and its failure is
  // logged.
  EXPECT_EQ(rdbflag(3, 1, 6, pair), 0);
  EXPECT_TRUE(logged("RDBFLAG:  fread( TIMESTEP HEADER ) failure"));
}

TEST_F(BinaryLayer, ReadOnlyFileRefusesWrites) {
  create_worked_example(1);
  reserve(2, "WORKED");
  ASSERT_EQ(opnbin3(path, 2, 0), 1);
  std::vector<float> values(12, 1.0f);
  const int flag[2] = {2019185, 10000};
  EXPECT_EQ(wrbvars(2, 1, 2, values.data()), 0);
  EXPECT_TRUE(logged("WRBVARS:  fwrite( TIMESTEP ) failure"));
  EXPECT_EQ(wrbflag(2, 1, 2, flag), 0);
  EXPECT_TRUE(logged("WRBFLAG:  fwrite( TIMESTEP HEADER ) failure"));
  ASSERT_EQ(closebin3(2), 1);
  // The failed writes added nothing: the file is still the header plus one 112-byte record.
  EXPECT_EQ(read_file(path).size(), 20108u + 112u);
}

TEST_F(BinaryLayer, WindowOfEveryVariable) {
  // A real and a double variable side by side show that the window buffer packs each variable at
  // its own width.
  describe(GRDDED3, 3, 2, 2, 0, {M3REAL, M3DBLE});
  reserve(1, "WINDOW");
  ASSERT_EQ(crtbin3(path, 1), 1);
  // value = 1000 x variable + 100 x layer + 10 x row + column
  std::vector<float> reals;
  std::vector<double> doubles;
  for (int l = 1; l <= 2; ++l)
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 3; ++c) {
        reals.push_back(static_cast<float>(1000 + 100 * l + 10 * r + c));
        doubles.push_back(2000 + 100 * l + 10 * r + c);
      }
  // Record 1 gets values but no flags. The slot opened by crtbin3 stays open for the reads.
  ASSERT_EQ(wrbvars(1, 1, 1, reals.data()), 1);
  ASSERT_EQ(wrbvars(1, 2, 1, doubles.data()), 1);

  unsigned char out[4 * 4 + 4 * 8];
  // The bad-window message below gives the argument order: fid, vid, layers, rows, columns,
  // record, buffer. This call takes layer 1, rows 1..2 and columns 2..3 of both variables, with
  // columns varying fastest.
  ASSERT_EQ(xtrbin3(1, -1, 1, 1, 1, 2, 2, 3, 1, out), 1);
  float r[4];
  double d[4];
  std::memcpy(r, out, sizeof r);
  std::memcpy(d, out + sizeof r, sizeof d);
  EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{1112, 1113, 1122, 1123}));
  EXPECT_EQ(std::vector<double>(d, d + 4), (std::vector<double>{2112, 2113, 2122, 2123}));

  double two_layers[4];
  // This reads variable 2, layers 1..2 of row 2, columns 1..2, with the layer varying slowest.
  ASSERT_EQ(xtrbin3(1, 2, 1, 2, 2, 2, 1, 2, 1, two_layers), 1);
  EXPECT_EQ(std::vector<double>(two_layers, two_layers + 4), (std::vector<double>{2121, 2122, 2221, 2222}));

  // Layer 3 exceeds NLAYS 2, so the call fails and logs the whole window.
  EXPECT_EQ(xtrbin3(1, 1, 1, 3, 1, 1, 1, 1, 1, out), 0);
  EXPECT_TRUE(logged("XTRBIN3:  bad window:  layers 1..3, rows 1..1, columns 1..1"));
  ASSERT_EQ(closebin3(1), 1);
}

TEST_F(BinaryLayer, PatchWritesOnlyItsWindowInEveryLayer) {
  // An int variable beside the patched real one shows that the patch touches no other variable.
  describe(GRDDED3, 3, 2, 2, 0, {M3INT, M3REAL});
  reserve(1, "PATCH");
  ASSERT_EQ(crtbin3(path, 1), 1);
  std::vector<float> reals(12, 0.0f);
  std::vector<int> ints(12, -1);
  ASSERT_EQ(wrbvars(1, 1, 1, ints.data()), 1);
  ASSERT_EQ(wrbvars(1, 2, 1, reals.data()), 1);
  const float patch[4] = {1, 2, 3, 4};  // layer 1: (2,2), (3,2); layer 2: (2,2), (3,2)
  // Its error message gives the argument order: vid, column, row, columns, rows, record. This call
  // writes 2 columns from column 2 of row 2 in every layer, 4 values, at indices (2 - 1) x 3 + 1 =
  // 4 and 5 in layer 1 and at 10 and 11 in layer 2.
  ASSERT_EQ(wrbpatch(1, 2, 2, 2, 2, 1, 1, patch), 1);
  std::vector<float> back(12);
  ASSERT_EQ(rdbvars(1, 2, 0, 1, back.data()), 1);
  EXPECT_EQ(back, (std::vector<float>{0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 3, 4}));
  std::vector<int> ints_back(12);
  ASSERT_EQ(rdbvars(1, 1, 0, 1, ints_back.data()), 1);
  EXPECT_EQ(ints_back, ints);

  // A patch with VID -1 is refused.
  EXPECT_EQ(wrbpatch(1, -1, 1, 1, 1, 1, 1, patch), 0);
  EXPECT_TRUE(logged("WRBPATCH:  ALLVARS write is not supported"));
  // Column 3 plus 2 columns runs past the grid's 3 columns.
  EXPECT_EQ(wrbpatch(1, 2, 3, 1, 2, 1, 1, patch), 0);
  EXPECT_TRUE(logged("WRBPATCH:  bad window:  2 columns, 1 rows at column 3, row 1"));
  ASSERT_EQ(closebin3(1), 1);
}

// The time-interpolating reader on a binary file: flags and values come
// through rdbflag() and rdbvars().
TEST_F(BinaryLayer, InterpolatingReaderReadsABinaryFile) {
  describe(GRDDED3, 3, 2, 2, 0, {M3INT, M3REAL});
  reserve(1, "BINCONC");
  ASSERT_EQ(crtbin3(path, 1), 1);
  for (int r = 1; r <= 2; ++r) {
    std::vector<int> ints(12, r);
    std::vector<float> reals(12);
    // Record r holds ints equal to r and reals 10 x r + i, at times 0 and 10000.
    for (std::size_t i = 0; i < reals.size(); ++i) reals[i] = 10.0f * static_cast<float>(r) + static_cast<float>(i);
    const int flag[2] = {2019185, 10000 * (r - 1)};
    ASSERT_EQ(wrbvars(1, 1, r, ints.data()), 1);
    ASSERT_EQ(wrbvars(1, 2, r, reals.data()), 1);
    ASSERT_EQ(wrbflag(1, -1, r, flag), 1);
  }
  ASSERT_EQ(closebin3(1), 1);
  release_slot(1);

  reserve(1, "BINCONC");
  ASSERT_EQ(opnbin3(path, 1, 0), 1);
  library_state().NSLOTS3 = 1;
  std::vector<float> values(12);
  // 3000 is read as halfway between the two records, so each value is the mean of 10 + i and 20 +
  // i, which is 15 + i.
  ASSERT_TRUE(interp3("BINCONC", "V2", "BINTEST", 2019185, 3000, 12, values.data()));
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], 15.0f + static_cast<float>(i));
  float window[2];
  // At time 10000 record 2 is read as is, giving 20 + i. Columns 2..3 of row 2 in layer 2 are
  // indices 6 + 3 + 1 = 10 and 11.
  ASSERT_TRUE(interpx("BINCONC", "V2", "BINTEST", 2, 3, 2, 2, 2, 2, 2019185, 10000, window));
  EXPECT_EQ(window[0], 20.0f + 10.0f);
  EXPECT_EQ(window[1], 20.0f + 11.0f);
  // 13000 lies after the last record, so the reader fails.
  EXPECT_FALSE(interp3("BINCONC", "V2", "BINTEST", 2019185, 13000, 12, values.data()));
}

// A file written by a process that never ran initbin3() carries zero
// stamps and marker; it still opens, with a warning.
TEST_F(BinaryLayer, FileWithoutByteOrderMarkerOpensWithWarning) {
  // The writer: a process of its own that has not started a run.
  const test::ChildRun writer = test::run_in_child([&] {
    const test::FreshLibrary untouched(dir, "writer.log");
    describe(GRDDED3, 3, 2, 2, 0, {M3REAL, M3REAL});
    reserve(1, "NOMARK");
    // std::_Exit ends the child at once, without destructors or exit handlers, and its status
    // tells the parent that creating or closing failed.
    if (crtbin3(path, 1) != 1 || closebin3(1) != 1) std::_Exit(1);
  });
  ASSERT_EQ(writer.status, 0);
  const std::string b = read_file(path);
  // The version text and the marker are all zero, and so is the date stamp.
  EXPECT_EQ(b.substr(4, 20), std::string(20, '\0'));
  EXPECT_EQ(le32(b, 36), 0);

  reserve(2, "NOMARK");
  ASSERT_EQ(opnbin3(path, 2, 0), 1);
  // The warning is framed by empty log lines, and the open still succeeds, with the header read.
  EXPECT_TRUE(logged_in_order({"", ">>--->> WARNING in subroutine OPNBIN3", "Byte-order mismatch", ""}));
  EXPECT_EQ(open_file_table().slot(2).NVARS, 2);
  ASSERT_EQ(closebin3(2), 1);
}

// Damaged copies of a good three-record file: each is refused with a clear
// message, and no state is left behind.
TEST_F(BinaryLayer, DamagedFilesAreRefused) {
  // Each case damages its own copy of the three-record example and writes it to a separate file.
  create_worked_example(3);
  const std::string good = read_file(path);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<std::string> messages;
  };
  // Lengths are checked in stages: 19884 for the fixed header, 20108 with the variable header,
  // then room up to the last record's first flag pair. That is 20108 + 2 x 112 + 8 = 20340 for 3
  // records and 20108 + 999999 x 112 + 8 = 112020004 for a million. Offset 1984 is the second
  // variable's type, reported as "Variable 1" because that message counts from 0.
  const Case cases[] = {
      {"cut inside the fixed header", [](std::string& b) { b.resize(100); },
       {"OPNBIN3:  truncated file:  100 bytes; the fixed header needs 19884"}},
      {"cut inside the variable header", [](std::string& b) { b.resize(19934); },
       {"OPNBIN3:  truncated file:  19934 bytes; the header needs 20108"}},
      {"last counted record missing", [](std::string& b) { b.resize(20108 + 2 * 112); },
       {"OPNBIN3:  truncated file:  20332 bytes; 3 records need 20340"}},
      {"record count beyond the file", [](std::string& b) { set_le32(b, 0, 1000000); },
       {"OPNBIN3:  truncated file:  20444 bytes; 1000000 records need 112020004"}},
      {"negative record count", [](std::string& b) { set_le32(b, 0, -2); },
       {"SET_FSTATE:  invalid record count -2", "OPNBIN3:  invalid file description"}},
      {"too many variables", [](std::string& b) { set_le32(b, 80, 3000); },
       {"CRTBIN3:  max NVARS exceeded for this build"}},
      {"negative NVARS", [](std::string& b) { set_le32(b, 80, -1); },
       {"SET_FSTATE:  invalid NVARS -1", "OPNBIN3:  invalid file description"}},
      {"too many layers", [](std::string& b) { set_le32(b, 72, 101); },
       {"SET_FSTATE:  invalid dimensions NCOLS 3 NROWS 2 NLAYS 101", "OPNBIN3:  invalid file description"}},
      {"layer size beyond any file", [](std::string& b) {
         // Two maximal ints as NCOLS and NROWS give a layer size far beyond 32 bits, and the open
         // is refused with a layer-size message.
         set_le32(b, 64, 2147483647);
         set_le32(b, 68, 2147483647);
       },
       {"SET_FSTATE:  invalid layer size for NCOLS 2147483647 NROWS 2147483647 NTHIK 0",
        "OPNBIN3:  invalid file description"}},
      {"unsupported file type", [](std::string& b) { set_le32(b, 52, GRNEST3); },
       {"CRTBIN3():  unsupported FTYPE 5", "OPNBIN3:  invalid file description"}},
      {"unsupported data type", [](std::string& b) { set_le32(b, 1984, 7); },
       {"Variable 1:  invalid type 7", "OPNBIN3:  invalid file description"}},
      {"real width of 8 bytes", [](std::string& b) { set_le32(b, 28, 8); },
       {"SET_FSTATE:  unsupported value widths 4 8 8", "OPNBIN3:  invalid file description"}},
      {"number text overwritten", [](std::string& b) { b.replace(124, 4, "abc", 4); },
       {"OPNBIN3:  invalid number text in HEADER at byte 124"}},
      {"level text missing", [](std::string& b) { b.replace(396, 16, std::string(16, '\0')); },
       {"OPNBIN3:  invalid number text in HEADER at byte 396"}},
      {"written with the other byte order",
       [](std::string& b) {
         // Each 4-byte word in the first 96 bytes is reversed, except the version text at 4..19.
         // NVARS 2 then reads as 2 x 2^24 = 33554432, past the variable limit, after the marker
         // warning.
         for (std::size_t at = 0; at < 96; at += 4)
           if (at < 4 || at >= 20) std::swap(b[at], b[at + 3]), std::swap(b[at + 1], b[at + 2]);
       },
       {"Byte-order mismatch", "", "CRTBIN3:  max NVARS exceeded for this build"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    const std::string file = dir.file("damaged" + std::to_string(++n) + ".bin");
    test::write_file(file, bytes);
    reserve(2, "DAMAGED");
    // A failed open must leave slot 2 unopened, as the rdbflag call shows, so the same slot can be
    // reserved for the next case.
    EXPECT_EQ(opnbin3(file, 2, 0), 0);
    EXPECT_TRUE(logged_in_order(c.messages));
    int pair[2];
    EXPECT_EQ(rdbflag(2, 1, 1, pair), 0);
  }
  // Each rdbflag call above fails on the unopened slot with this message.
  EXPECT_TRUE(logged("RDBFLAG:  file not yet open"));
}

TEST_F(BinaryLayer, DescriptionsWithoutBinaryLayoutAreNotCreated) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string message;
  };
  const Case cases[] = {
      {"GRNEST3", [] { FDESC3.FTYPE = GRNEST3; }, "CRTBIN3():  unsupported FTYPE 5"},
      {"type 7", [] { FDESC3.FTYPE = TSRIES3; }, "CRTBIN3():  unsupported FTYPE 7"},
      {"data type 3", [] { FDESC3.VTYPE[0] = 3; }, "Variable 0:  invalid type 3"},
      {"101 layers", [] { FDESC3.NLAYS = 101; }, "SET_FSTATE:  invalid dimensions NCOLS 3 NROWS 2 NLAYS 101"},
      {"2049 variables", [] { FDESC3.NVARS = MXVARS3 + 1; }, "SET_FSTATE:  invalid NVARS 2049"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    describe(GRDDED3, 3, 2, 2, 0, {M3REAL, M3REAL});
    c.change();
    reserve(1, "REFUSED");
    // Each refusal logs its own reason, then a general line. No file is created at path, and slot
    // 1 stays unopened, so flushbin3 fails.
    EXPECT_EQ(crtbin3(path, 1), 0);
    EXPECT_TRUE(logged_in_order({c.message, "CRTBIN3:  invalid file description"}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(flushbin3(1), 0);
  }
}

TEST_F(BinaryLayer, PathsWithoutAFileAreRefused) {
  describe(GRDDED3, 3, 2, 2, 0, {M3REAL});
  reserve(1, "NODIR");
  // The directory doesn't exist, so fopen fails and the system's message follows on the next log
  // line.
  EXPECT_EQ(crtbin3(dir.file("no/such/dir/x.bin"), 1), 0);
  EXPECT_TRUE(logged_in_order({"CRTBIN3:  fopen() failure", "No such file or directory"}));
  reserve(2, "MISSING");
  EXPECT_EQ(opnbin3(dir.file("absent.bin"), 2, 0), 0);
  EXPECT_TRUE(logged_in_order({"OPNBIN3:  fopen() failure", "No such file or directory"}));
  // A path that names a directory is refused as not a regular file.
  EXPECT_EQ(opnbin3(dir.path().string(), 2, 0), 0);
  EXPECT_TRUE(logged("OPNBIN3:  not a regular file"));
}

TEST_F(BinaryLayer, RoutinesOnASlotWithoutFileReportIt) {
  int flags[2] = {0, 0};
  float buffer[8] = {};
  // Every routine that takes a FID is called on slot 7, which is never reserved or opened, and on
  // MAXFILES3 + 1, just past the valid range.
  const std::pair<const char*, std::function<int(int)>> calls[] = {
      {"RDBFLAG", [&](int fid) { return rdbflag(fid, 1, 1, flags); }},
      {"WRBFLAG", [&](int fid) { return wrbflag(fid, 1, 1, flags); }},
      {"RDBVARS", [&](int fid) { return rdbvars(fid, 1, 1, 1, buffer); }},
      {"WRBVARS", [&](int fid) { return wrbvars(fid, 1, 1, buffer); }},
      {"XTRBIN3", [&](int fid) { return xtrbin3(fid, 1, 1, 1, 1, 1, 1, 1, 1, buffer); }},
      {"WRBPATCH", [&](int fid) { return wrbpatch(fid, 1, 1, 1, 1, 1, 1, buffer); }},
      {"DSCBIN3", [](int fid) { return dscbin3(fid); }},
      {"FLUSHBIN3", [](int fid) { return flushbin3(fid); }},
      {"CLOSEBIN3", [](int fid) { return closebin3(fid); }},
  };
  for (const auto& [routine, call] : calls) {
    SCOPED_TRACE(routine);
    EXPECT_EQ(call(7), 0);
    EXPECT_TRUE(logged(std::string(routine) + ":  file not yet open"));
    EXPECT_EQ(call(MAXFILES3 + 1), 0);
    EXPECT_TRUE(logged(std::string(routine) + ":  bad FID"));
  }
}

TEST_F(BinaryLayer, RequestsOutsideTheFileAreRefused) {
  create_worked_example(1);
  reserve(2, "WORKED");
  // One record of two variables with 2 layers, reopened for update in a second slot.
  ASSERT_EQ(opnbin3(path, 2, 1), 1);
  int flags[2] = {2019185, 0};
  std::vector<float> values(24);
  // VID 3 exceeds NVARS 2, record numbers start at 1, and LAYER 3 exceeds NLAYS 2.
  EXPECT_EQ(rdbflag(2, 3, 1, flags), 0);
  EXPECT_TRUE(logged("RDBFLAG:  bad VID 3"));
  EXPECT_EQ(wrbflag(2, 1, 0, flags), 0);
  EXPECT_TRUE(logged("WRBFLAG:  bad record number 0"));
  EXPECT_EQ(rdbvars(2, 1, 3, 1, values.data()), 0);
  EXPECT_TRUE(logged("RDBVARS:  bad LAYER 3"));
  EXPECT_EQ(wrbvars(2, 3, 1, values.data()), 0);
  EXPECT_TRUE(logged("WRBVARS:  bad VID 3"));
  ASSERT_EQ(closebin3(2), 1);
  // A second close fails, because the first one left the slot not open.
  EXPECT_EQ(closebin3(2), 0);
  EXPECT_TRUE(logged("CLOSEBIN3:  file not yet open"));
}

}  // namespace
}  // namespace vanta
