// Writing time steps: round trips for every writable type, read back with
// the netCDF C API, and the request checks of write3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/open_files.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/store/close.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/store/open.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/store/write.hpp"

namespace vanta::test {
namespace {

// A caller's buffer: 4-byte words, doubles taking two.
struct Words {
  // Each put_ copies the value's bytes with memcpy, so ints and floats land bit for bit in one
  // 4-byte word, and at() throws std::out_of_range when an offset runs past the buffer instead of
  // writing beyond it.
  std::vector<std::uint32_t> w;
  void put_int(std::size_t at, int v) { std::memcpy(&w.at(at), &v, 4); }
  void put_float(std::size_t at, float v) { std::memcpy(&w.at(at), &v, 4); }
  // The at(at + 1) check makes sure the second word exists before the 8 bytes are copied through
  // unchecked indexing; memcpy needs no alignment, so a double may start on any word, odd or even.
  void put_double(std::size_t at, double v) {
    (void)w.at(at + 1);
    std::memcpy(&w[at], &v, 8);
  }
};

// Each test gets its own temporary directory, a fresh library logging into it, and the logical
// name OUT_FILE pointing at out.nc there. Members are set up in declaration order, so path must
// follow dir and name must follow path.
class WriteTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  std::string path = dir.file("out.nc");
  ScopedEnv name{"OUT_FILE", path};

  void SetUp() override { init3(); }
  // Injected netCDF failures are cleared before the files are closed, so a failure armed but not
  // used by a test cannot strike the close or the next test.
  void TearDown() override {
    nc::clear_failures();
    close_table_files();
  }

  // Makes the file and opens it for writing.
  void open_for_writing(const Layout& l) {
    // The file is made outside the store from the layout, so opening it FSRDWR3 exercises writing
    // into an existing file.
    make_file(path, l);
    ASSERT_TRUE(open3("OUT_FILE", FSRDWR3, "WRITETEST"));
  }

  std::vector<std::string> lines() const { return lib.log_lines(); }
  // Matches a whole log line exactly, including the five leading blanks the library puts in front
  // of message text.
  bool logged(const std::string& line) const {
    const auto l = lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // A warning counts only when the WRITE3 header line is followed directly by the text, indented
  // five blanks; starting at i = 1 keeps both lines of each pair inside the log.
  bool warned(const std::string& text) const {
    const auto l = lines();
    for (std::size_t i = 1; i < l.size(); ++i)
      if (l[i - 1] == "     >>--->> WARNING in subroutine WRITE3" && l[i] == "     " + text) return true;
    return false;
  }
};

// The auxiliary lists a type puts in front of the values: name, netCDF type
// and word offset, for a file of NROWS n.
struct AuxList {
  const char* name;
  int type;
  // Offsets and counts are in 4-byte words, so a double list takes 2 * count words from this word
  // on.
  std::size_t word;
  std::size_t count;
};

// The layout of the caller's buffer for one file type: the auxiliary lists first, then each
// variable's block in turn.
struct TypeCase {
  int ftype;
  std::vector<AuxList> aux;
  std::size_t values_at;    // word at which the values begin
  std::size_t per_variable; // values of one variable in one record
};

// The offsets follow from the list sizes. For PROFIL3 with n = 2, one count word and five lists of
// 2 take 1 + 5 * 2 = 11 words, so values begin at word 11. For GRNEST3, X starts at 1 + 4n because
// each double takes two words, and Y starts 2n words later.
TypeCase type_case(int ftype, const Layout& l) {
  const std::size_t n = static_cast<std::size_t>(l.nrows), c = static_cast<std::size_t>(l.ncols),
                    lays = static_cast<std::size_t>(l.nlays), t = static_cast<std::size_t>(l.nthik);
  switch (ftype) {
    case BNDARY3:
      // The boundary ring's values per layer: with t = 1, c = 5 and n = 4, that is 2 * 1 * (5 + 4
      // + 2) = 22 values per layer.
      return {ftype, {}, 0, 2 * t * (c + n + 2 * t) * lays};
    case CUSTOM3:
      return {ftype, {}, 0, c * lays};
    case IDDATA3:
      // One site-count word comes first, then n ids, so each layer's values begin at word 1 + n.
      return {ftype, {{"ID-COUNT", NC_INT, 0, 1}, {"ID", NC_INT, 1, n}}, 1 + n, n * lays};
    case PROFIL3:
      return {ftype,
              {{"ID-COUNT", NC_INT, 0, 1},
               {"ID", NC_INT, 1, n},
               {"LEVEL-COUNT", NC_INT, 1 + n, n},
               {"X", NC_FLOAT, 1 + 2 * n, n},
               {"Y", NC_FLOAT, 1 + 3 * n, n},
               {"Z", NC_FLOAT, 1 + 4 * n, n}},
              1 + 5 * n,
              c * n * lays};
    case GRNEST3:
      return {ftype,
              {{"ID-COUNT", NC_INT, 0, 1},
               {"ID", NC_INT, 1, n},
               {"WIN-COLS", NC_INT, 1 + n, n},
               {"WIN-ROWS", NC_INT, 1 + 2 * n, n},
               {"WIN-LEVS", NC_INT, 1 + 3 * n, n},
               {"X", NC_DOUBLE, 1 + 4 * n, n},
               {"Y", NC_DOUBLE, 1 + 6 * n, n},
               {"DX", NC_DOUBLE, 1 + 8 * n, n},
               {"DY", NC_DOUBLE, 1 + 10 * n, n}},
              1 + 12 * n,
              c * n};  // nest variables have no layers
    case SMATRX3:
      // n column counts come first, then c coefficient indices, and each variable holds c
      // coefficients.
      return {ftype, {{"COL-COUNT", NC_INT, 0, n}, {"COEFF-INDEX", NC_INT, n, c}}, n + c, c};
    default:
      // Gridded and time-series files hold one full grid of values per variable.
      return {ftype, {}, 0, c * n * lays};
  }
}

// Distinct values for list entry i of record r and value i of variable v.
int aux_int(int r, std::size_t i) { return 1000 * r + static_cast<int>(i); }
// Entry i of record r is 10 * r + 0.5 * i: record 2, entry 3 gives 21.5. It is stored as a float
// or a double according to the list's type.
double aux_real(int r, std::size_t i) { return 10.0 * r + 0.5 * static_cast<double>(i); }
// Value i of variable v in record r: r = 2, v = 1, i = 3 gives 20000 + 1000 + 3 = 21003, so a
// misplaced value shows which record, variable and index it came from.
float value(int r, int v, std::size_t i) { return 10000.0f * r + 1000.0f * v + static_cast<float>(i); }

// Builds one record for nvars real variables; all words start at zero, and every variable is
// filled with floats.
Words buffer_for(const TypeCase& tc, int nvars, int r) {
  Words b;
  b.w.assign(tc.values_at + tc.per_variable * static_cast<std::size_t>(nvars), 0);
  for (const AuxList& a : tc.aux)
    for (std::size_t i = 0; i < a.count; ++i) {
      if (a.type == NC_INT) b.put_int(a.word + i, aux_int(r, i));
      if (a.type == NC_FLOAT) b.put_float(a.word + i, static_cast<float>(aux_real(r, i)));
      // A double list advances two words per entry, matching the offsets type_case gives.
      if (a.type == NC_DOUBLE) b.put_double(a.word + 2 * i, aux_real(r, i));
    }
  for (int v = 1; v <= nvars; ++v)
    for (std::size_t i = 0; i < tc.per_variable; ++i)
      b.put_float(tc.values_at + tc.per_variable * static_cast<std::size_t>(v - 1) + i, value(r, v, i));
  return b;
}

// Every writable type, in a file made elsewhere and opened read/write and
// in a file the store creates: three hourly records of all variables, read
// back with the netCDF C API after the file is closed.
TEST_F(WriteTest, RoundTripOfEveryType) {
  // Each type is written twice: into a file made by make_file and opened FSRDWR3, and into one the
  // store creates with FSNEW3 after the old file is removed.
  for (const bool created : {false, true}) {
    for (const int ftype : {GRDDED3, TSRIES3, BNDARY3, CUSTOM3, IDDATA3, PROFIL3, GRNEST3, SMATRX3}) {
      SCOPED_TRACE("type " + std::to_string(ftype) + (created ? " created" : " opened"));
      Layout l;
      l.ftype = ftype;
      // nthik is set to 1 so a boundary file has a ring of nonzero width; the other types leave
      // the default layout.
      l.nthik = 1;
      const TypeCase tc = type_case(ftype, l);
      if (created) {
        std::filesystem::remove(path);
        describe(l);
        ASSERT_TRUE(open3("OUT_FILE", FSNEW3, "WRITETEST"));
      } else {
        open_for_writing(l);
      }
      // Records are written hourly from 0:00, so record r holds time (r - 1) * 10000.
      for (int r = 1; r <= 3; ++r) {
        const Words b = buffer_for(tc, 2, r);
        ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, (r - 1) * 10000, b.w.data()));
      }
      // The file is the only one open, so it sits in slot 1.
      EXPECT_EQ(open_file_table().slot(1).MXREC, 3);
      ASSERT_TRUE(close3("OUT_FILE"));

      NcFile f(path);
      EXPECT_EQ(f.records(), 3u);
      for (int r = 1; r <= 3; ++r) {
        // Each of the two variables carries its own date and time pair in TFLAG, so a record holds
        // four ints.
        EXPECT_EQ(f.record<int>("TFLAG", r), (std::vector<int>{2011001, (r - 1) * 10000, 2011001, (r - 1) * 10000}));
        for (const AuxList& a : tc.aux) {
          SCOPED_TRACE(a.name);
          // Every list is read back as doubles, so int and float lists are both compared as floats
          // against the values buffer_for wrote.
          const auto got = f.record<double>(a.name, r);
          ASSERT_EQ(got.size(), a.count);
          for (std::size_t i = 0; i < a.count; ++i)
            EXPECT_FLOAT_EQ(static_cast<float>(got[i]), a.type == NC_INT ? static_cast<float>(aux_int(r, i))
                                                                         : static_cast<float>(aux_real(r, i)));
        }
        for (int v = 1; v <= 2; ++v) {
          const auto got = f.record<float>(v == 1 ? "O3" : "NO2", r);
          ASSERT_EQ(got.size(), tc.per_variable);
          for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], value(r, v, i)) << "variable " << v << " at " << i;
        }
      }
    }
  }
}

// Reopening: opened for writing restamps the program name, read-only does
// not; the records written are found again.
TEST_F(WriteTest, ReopenedFileKeepsItsRecords) {
  open_for_writing(Layout{});
  const Words b = buffer_for(type_case(GRDDED3, Layout{}), 2, 1);
  ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, 0, b.w.data()));
  ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, 10000, b.w.data()));
  ASSERT_TRUE(close3("OUT_FILE"));
  ASSERT_TRUE(open3("OUT_FILE", FSREAD3, "READER"));
  // The read-only open finds both records written earlier.
  EXPECT_EQ(open_file_table().slot(1).MXREC, 2);
  ASSERT_TRUE(close3("OUT_FILE"));
  NcFile f(path);
  // UPNAM, blank-padded to 16 characters, still names the writer, because the read-only open by
  // READER did not restamp it.
  EXPECT_EQ(f.text("UPNAM"), pad("WRITETEST", 16));
}

// One named variable: only its values and its flags are written.
TEST_F(WriteTest, OneVariable) {
  for (const int ftype : {GRDDED3, SMATRX3}) {
    SCOPED_TRACE("type " + std::to_string(ftype));
    Layout l;
    l.ftype = ftype;
    const TypeCase tc = type_case(ftype, l);
    open_for_writing(l);
    // the named variable's values follow the lists, as the first variable's would
    const Words b = buffer_for(tc, 1, 2);
    // Time 10000 with the file's hourly step lands in record 2.
    ASSERT_TRUE(write3("OUT_FILE", "NO2", 2011001, 10000, b.w.data()));
    EXPECT_TRUE(logged("     NO2 written to OUT_FILE for   2011001:010000"));
    ASSERT_TRUE(close3("OUT_FILE"));
    NcFile f(path);
    // Only NO2's date and time pair is set; O3's pair keeps the netCDF fill value.
    EXPECT_EQ(f.record<int>("TFLAG", 2), (std::vector<int>{NC_FILL_INT, NC_FILL_INT, 2011001, 10000}));
    const auto no2 = f.record<float>("NO2", 2);
    for (std::size_t i = 0; i < no2.size(); ++i) ASSERT_EQ(no2[i], value(2, 1, i));
    // O3 was never written in this record, so it reads back as the fill value.
    EXPECT_EQ(f.record<float>("O3", 2)[0], NC_FILL_FLOAT);
  }
}

// "ALL" takes each variable's values in turn, doubles as two words each.
TEST_F(WriteTest, AllVariablesOfMixedTypes) {
  Layout l;
  l.vars = {{"O3", M3REAL, "ppmV"}, {"MASS", M3DBLE, "kg"}, {"COUNT", M3INT, "1"}};
  open_for_writing(l);
  const std::size_t n = 5 * 4 * 3;
  Words b;
  // Layout: n floats for O3 from word 0, then 2n words of doubles for MASS from word n, then n
  // ints for COUNT from word 3n, which is 4n words in all.
  b.w.assign(n + 2 * n + n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    b.put_float(i, 0.5f * static_cast<float>(i));
    // 1.0e10 + i differs from i to i only in double precision, so a float conversion on the way
    // would fail the check.
    b.put_double(n + 2 * i, 1.0e10 + static_cast<double>(i));
    b.put_int(3 * n + i, -static_cast<int>(i));
  }
  ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, 0, b.w.data()));
  ASSERT_TRUE(close3("OUT_FILE"));
  NcFile f(path);
  const auto o3 = f.record<float>("O3", 1);
  const auto mass = f.record<double>("MASS", 1);
  const auto count = f.record<int>("COUNT", 1);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(o3[i], 0.5f * static_cast<float>(i));
    ASSERT_EQ(mass[i], 1.0e10 + static_cast<double>(i));
    ASSERT_EQ(count[i], -static_cast<int>(i));
  }
}

TEST_F(WriteTest, RecordsFromTheTimeStep) {
  open_for_writing(Layout{});
  const Words b = buffer_for(type_case(GRDDED3, Layout{}), 2, 1);
  // 2:00 after a 0:00 start with an hourly step is record 3. MXREC becomes 3 even though records 1
  // and 2 were never written.
  ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, 20000, b.w.data()));
  EXPECT_EQ(open_file_table().slot(1).MXREC, 3);
  EXPECT_TRUE(logged("     Timestep written to OUT_FILE for date and time   2011001:020000"));

  // 1:30 falls between steps, so the write is refused and the request, the file's start and its
  // step are logged.
  EXPECT_FALSE(write3("OUT_FILE", "ALL", 2011001, 13000, b.w.data()));
  EXPECT_TRUE(logged("     Requested date & time:  2011001:013000"));
  EXPECT_TRUE(logged("     File starting date & time:  2011001:000000  time step:    010000"));
  EXPECT_TRUE(warned("Time step error writing file:  OUT_FILE"));
  // A time before the file's start is also refused, and the refused writes leave MXREC at 3.
  EXPECT_FALSE(write3("OUT_FILE", "ALL", 2010365, 230000, b.w.data()));  // before the start
  EXPECT_EQ(open_file_table().slot(1).MXREC, 3);
}

// A negative time step keeps two records, used in turn.
TEST_F(WriteTest, NegativeTimeStepAlternatesTwoRecords) {
  Layout l;
  l.tstep = -10000;
  open_for_writing(l);
  const TypeCase tc = type_case(GRDDED3, l);
  for (int step = 1; step <= 4; ++step) {
    const Words b = buffer_for(tc, 2, step);
    ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, (step - 1) * 10000, b.w.data()));
    // With a negative step both records exist from creation, so MXREC stays at 2.
    EXPECT_EQ(open_file_table().slot(1).MXREC, 2);  // both records exist from creation
  }
  ASSERT_TRUE(close3("OUT_FILE"));
  NcFile f(path);
  EXPECT_EQ(f.records(), 2u);
  // Steps alternate between the records: step k goes to record (k - 1) % 2 + 1, so steps 3 and 4
  // overwrite steps 1 and 2.
  EXPECT_EQ(f.record<int>("TFLAG", 1)[1], 20000);  // step 3
  EXPECT_EQ(f.record<int>("TFLAG", 2)[1], 30000);  // step 4
  EXPECT_EQ(f.record<float>("O3", 1)[0], value(3, 1, 0));
  EXPECT_EQ(f.record<float>("O3", 2)[0], value(4, 1, 0));
}

// A time-independent file always writes record 1, flagged (0, 0).
TEST_F(WriteTest, TimeIndependentFile) {
  Layout l;
  l.tstep = 0;
  open_for_writing(l);
  const Words b = buffer_for(type_case(GRDDED3, l), 2, 1);
  // Any date and time are accepted; both writes go to record 1, and TFLAG reads back as zeros.
  ASSERT_TRUE(write3("OUT_FILE", "ALL", 2015200, 123456, b.w.data()));
  ASSERT_TRUE(write3("OUT_FILE", "O3", 1999001, 0, b.w.data()));
  EXPECT_TRUE(logged("     Record written to OUT_FILE"));
  EXPECT_TRUE(logged("     O3 written to OUT_FILE"));
  EXPECT_EQ(open_file_table().slot(1).MXREC, 1);
  ASSERT_TRUE(close3("OUT_FILE"));
  NcFile f(path);
  EXPECT_EQ(f.records(), 1u);
  EXPECT_EQ(f.record<int>("TFLAG", 1), (std::vector<int>{0, 0, 0, 0}));
}

// A native binary file takes the same writes through its own layer.
TEST_F(WriteTest, NativeBinaryFile) {
  const std::string bin = dir.file("out.bin");
  // The BIN: prefix on the logical name's value sends the file through the native binary layer
  // instead of netCDF.
  ScopedEnv env("OUT_FILE", "BIN:" + bin);
  describe(Layout{});
  ASSERT_TRUE(open3("OUT_FILE", FSNEW3, "WRITETEST"));
  EXPECT_EQ(open_file_table().slot(1).NCID3, BINFILE3);
  const TypeCase tc = type_case(GRDDED3, Layout{});
  for (int r = 1; r <= 2; ++r) {
    const Words b = buffer_for(tc, 2, r);
    ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, (r - 1) * 10000, b.w.data()));
  }
  const Words b = buffer_for(tc, 1, 3);
  // A single-variable buffer for NO2 at 2:00 fills record 3 as variable 1's block from record 3.
  ASSERT_TRUE(write3("OUT_FILE", "NO2", 2011001, 20000, b.w.data()));
  ASSERT_TRUE(close3("OUT_FILE"));
  ASSERT_TRUE(open3("OUT_FILE", FSREAD3, "WRITETEST"));
  EXPECT_EQ(open_file_table().slot(1).MXREC, 3);
  std::vector<float> got(tc.per_variable);
  // Record 3's NO2 read back holds value(3, 1, i); the next read gets record 2's O3, which is
  // variable 1 of the r = 2 buffer.
  ASSERT_EQ(rdbvars(1, 2, 0, 3, got.data()), 1);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], value(3, 1, i));
  ASSERT_EQ(rdbvars(1, 1, 0, 2, got.data()), 1);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], value(2, 1, i));
  int flags[2] = {0, 0};
  // NO2's flags for record 3 carry the date and time given to the last write.
  ASSERT_EQ(rdbflag(1, 2, 3, flags), 1);
  EXPECT_EQ(flags[0], 2011001);
  EXPECT_EQ(flags[1], 20000);
}

// A file without variables still gets its flags for the step.
TEST_F(WriteTest, FileWithoutVariablesIsFlagged) {
  Layout l;
  l.vars.clear();
  open_for_writing(l);
  // With no variables no buffer is read, so nullptr is passed; record 2 still gets a single date
  // and time pair.
  ASSERT_TRUE(write3("OUT_FILE", "ALL", 2011001, 10000, nullptr));
  ASSERT_TRUE(close3("OUT_FILE"));
  NcFile f(path);
  EXPECT_EQ(f.record<int>("TFLAG", 2), (std::vector<int>{2011001, 10000}));
}

// A volatile file is synchronised before it is written.
TEST_F(WriteTest, VolatileFileIsSynchronisedFirst) {
  make_file(path, Layout{});
  // The " -v" suffix on the name's value opens the file as volatile.
  ScopedEnv env("OUT_FILE", path + " -v");
  ASSERT_TRUE(open3("OUT_FILE", FSRDWR3, "WRITETEST"));
  const Words b = buffer_for(type_case(GRDDED3, Layout{}), 2, 1);
  // The next nc_sync fails, and the unchanged data-write counter shows the write stops before any
  // data is put.
  nc::fail_next("nc_sync", NC_EIO);
  const long writes = nc::counters().data_writes;
  EXPECT_FALSE(write3("OUT_FILE", "ALL", 2011001, 0, b.w.data()));
  EXPECT_TRUE(warned("Error with disk synch for file:  OUT_FILE"));
  EXPECT_EQ(nc::counters().data_writes, writes);
  // The injected failure is used up, so the same write then succeeds.
  EXPECT_TRUE(write3("OUT_FILE", "ALL", 2011001, 0, b.w.data()));
}

// VANTA_LOG_WRITE, read on the first write of the run.
TEST_F(WriteTest, LogSwitch) {
  struct Case {
    std::optional<std::string> value;
    bool first_write;
    int logged_writes;
  };
  // Unset logs both writes, N and .FALSE. log none, and an unknown value makes the first write
  // fail while the second is logged.
  for (const Case& c : {Case{std::nullopt, true, 2}, Case{"N", true, 0}, Case{".FALSE.", true, 0},
                        Case{"maybe", false, 1}}) {
    SCOPED_TRACE(c.value.value_or("unset"));
    // The library is reset so the switch is read again on this case's first write, and each case
    // logs to its own file.
    reset_library();
    ScopedEnv logfile("LOGFILE", lib.log_path() + (c.value ? *c.value : "unset"));
    ScopedEnv sw("VANTA_LOG_WRITE", c.value);
    init3();
    open_for_writing(Layout{});
    const Words b = buffer_for(type_case(GRDDED3, Layout{}), 2, 1);
    EXPECT_EQ(write3("OUT_FILE", "ALL", 2011001, 0, b.w.data()), c.first_write);
    EXPECT_TRUE(write3("OUT_FILE", "ALL", 2011001, 10000, b.w.data()));
    const auto text = read_file(lib.log_path() + (c.value ? *c.value : "unset"));
    int writes = 0;
    // Only lines starting with the timestep message count, so warnings in the same log do not add
    // to the count.
    for (const auto& line : split_lines(text)) writes += line.starts_with("     Timestep written to OUT_FILE");
    EXPECT_EQ(writes, c.logged_writes);
    if (!c.first_write) {
      EXPECT_NE(text.find("     Bad environment vble \"VANTA_LOG_WRITE\"\n"), std::string::npos);
      EXPECT_NE(text.find("     Invalid arguments: file=\"OUT_FILE\" or variable=\"ALL\"\n"), std::string::npos);
    }
    close_table_files();
  }
}

// Requests refused before anything is written.
TEST_F(WriteTest, RefusedRequests) {
  Layout ids;
  ids.ftype = IDDATA3;
  make_file(dir.file("ids.nc"), ids);
  ScopedEnv ids_name("IDS_FILE", dir.file("ids.nc"));
  Layout series;
  series.ftype = TSRIES3;
  make_file(dir.file("series.nc"), series);
  ScopedEnv series_name("SERIES", dir.file("series.nc"));
  Layout events;
  events.ftype = KFEVNT3;
  make_file(dir.file("events.nc"), events);
  ScopedEnv events_name("EVENTS", dir.file("events.nc"));
  make_file(path, Layout{});
  ScopedEnv reader_name("READER", path);
  ASSERT_TRUE(open3("IDS_FILE", FSRDWR3, "WRITETEST"));
  ASSERT_TRUE(open3("SERIES", FSRDWR3, "WRITETEST"));
  ASSERT_TRUE(open3("EVENTS", FSRDWR3, "WRITETEST"));
  ASSERT_TRUE(open3("READER", FSREAD3, "WRITETEST"));

  // 10000 floats is more than any of these files would read for one record.
  const std::vector<float> buffer(10000, 1.0f);
  const auto refused = [&](const char* file, const char* vname, const std::string& text) {
    SCOPED_TRACE(std::string(file) + " " + vname);
    EXPECT_FALSE(write3(file, vname, 2011001, 0, buffer.data()));
    EXPECT_TRUE(warned(text));
  };
  refused("NOT_OPEN", "ALL", "Invalid file.  FNAME=\"NOT_OPEN");
  refused("IDS_FILE", "O3", "File IDS_FILE of type IDDATA3 WRITE BY VARIABLE not supported.");
  refused("SERIES", "O3", "File SERIES of type UNKNOWN WRITE BY VARIABLE not supported.");
  refused("EVENTS", "ALL", "File:  EVENTS of unknown type:   -3");
  // The 18-character name exceeds the 16-character limit and is refused, with both lengths logged.
  refused("SERIES", "ALL_OF_THE_GASES_X", "Invalid arguments: file=\"SERIES\" or variable=\"ALL_OF_THE_GASES_X\"");
  EXPECT_TRUE(logged("     Max vble name length 16; actual:        18"));
  // A file opened FSREAD3 refuses writes; reopened FSRDWR3, it refuses only the unknown variable.
  refused("READER", "ALL", "Invalid arguments: file=\"READER\" or variable=\"ALL\"");
  EXPECT_TRUE(logged("     File:  READER IS READ-ONLY."));
  ASSERT_TRUE(close3("READER"));
  ASSERT_TRUE(open3("READER", FSRDWR3, "WRITETEST"));
  refused("READER", "SO2", "Variable SO2 not in file:  READER");
  // None of the refused writes reached the file, so no record was added.
  EXPECT_EQ(open_file_table().slot(name2fid("READER")).MXREC, 0);
}

// A netCDF failure while writing is reported with the variable and the
// file; the write fails.
TEST_F(WriteTest, FailedPutIsReported) {
  open_for_writing(Layout{});
  const Words b = buffer_for(type_case(GRDDED3, Layout{}), 2, 1);
  // Only the next float put fails, which is O3's values; the warnings name both WRVARS and WRITE3.
  nc::fail_next("nc_put_vara_float", NC_EIO);
  EXPECT_FALSE(write3("OUT_FILE", "O3", 2011001, 0, b.w.data()));
  EXPECT_TRUE(logged("     >>> WARNING in subroutine WRVARS <<<"));
  EXPECT_TRUE(logged("     Error writing variable O3              to file OUT_FILE"));
  EXPECT_TRUE(warned("Error writing \"O3\" to \"OUT_FILE\" for  2011001:000000"));

  // The next int put is made to fail; the test expects it to be the ID-COUNT list written for the
  // id file opened below.
  nc::fail_next("nc_put_vara_int", NC_EIO);  // the ID-COUNT list of an id file
  close_table_files();
  Layout ids;
  ids.ftype = IDDATA3;
  make_file(path, ids);
  ASSERT_TRUE(open3("OUT_FILE", FSRDWR3, "WRITETEST"));
  EXPECT_FALSE(write3("OUT_FILE", "ALL", 2011001, 0, b.w.data()));
  EXPECT_TRUE(logged("     Error writing site count to file OUT_FILE"));
}

}  // namespace
}  // namespace vanta::test
