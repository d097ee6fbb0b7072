// Environment readers with their log lines, logical names, files opened by
// logical name, lists, numbers from text and the small text routines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child.hpp"
#include "support/support.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::ScopedEnv;
using test::TempDir;
using Lines = std::vector<std::string>;

// The log lines written after start-up (the banner, its blank lines and
// the execution-id line).
Lines after_startup(const Lines& log) {
  // The test rfind(prefix, 0) == 0 is a prefix check, because a search that starts at position 0
  // can only match there. The first line in either execution-id form ends start-up, and that line
  // and all lines before it are dropped.
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind("     Missing environment variable EXECUTION_ID", 0) == 0 ||
        log[i].rfind("     EXECUTION_ID: ", 0) == 0)
      return Lines(log.begin() + static_cast<long>(i) + 1, log.end());
  // When no execution-id line is found, the whole log is returned unchanged, banner included.
  return log;
}

// Builds the four lines a warning block is expected to take, each indented by five blanks. For
// example, warning("envintc", "x") gives {"     ", "     >>--->> WARNING in subroutine envintc", "
// x", "     "}.
Lines warning(const std::string& caller, const std::string& text) {
  return {"     ", "     >>--->> WARNING in subroutine " + caller, "     " + text, "     "};
}

// ------------------------------------------------------------ readers

struct ReaderRow {
  // An unset variable (nullopt) and one set to the empty string are separate cases. Per the rows
  // below, the readers give status -2 for unset and -1 for empty.
  std::optional<std::string> value;  // of the variable SETTING
  // Calls one reader, which stores its status in the int it is given. The result comes back as
  // text, so every reader's row compares as a string.
  std::function<std::string(int&)> read;
  std::string result;
  // Expected status: -2 unset, -1 empty, 0 read, 1 unreadable value with the default returned.
  int status;
  // Every log line the read should write, compared as a whole list, so an extra or missing line
  // fails the row.
  Lines log;
};

std::string flag(bool b) { return b ? "true" : "false"; }

// The field-level name carries trailing blanks: only "SETTING" is looked up.
constexpr std::string_view NAME = "SETTING         ";

// Each factory binds the default into a closure, so one row names its reader and default in a
// single expression. The description text passed here appears in none of the expected log lines.
auto yn(bool def) {
  return [def](int& s) { return flag(envyn(NAME, "a flag", def, s)); };
}
auto integer(int def) {
  return [def](int& s) { return std::to_string(envint(NAME, "a count", def, s)); };
}
auto real(float def) {
  // "%.9g" prints enough digits to show the float as stored. For example, the text "-0.1" comes
  // back as "-0.100000001", so single-precision rounding shows in the result column.
  return [def](int& s) { return strprintf("%.9g", envreal(NAME, "a real", def, s)); };
}
auto dble(double def) {
  // "%.17g" does the same for double, so 0.1 shows as 0.10000000000000001.
  return [def](int& s) { return strprintf("%.17g", envdble(NAME, "a double", def, s)); };
}
auto text(std::string def, std::size_t width) {
  return [def, width](int& s) {
    // The field starts filled with '#', so any position the reader leaves unwritten shows in the
    // result. The rows expect blank padding to the full width.
    std::string value(width, '#');
    envstr(NAME, "a text", def, value, s);
    return value;
  };
}

// Each row gets its own temporary directory, variable setting and freshly started library, so the
// log holds only what this one read wrote. All three are destroyed at the end of each iteration.
void run_rows(const std::vector<ReaderRow>& rows) {
  for (const ReaderRow& row : rows) {
    TempDir dir;
    ScopedEnv env("SETTING", row.value);
    FreshLibrary lib(dir);
    // -99 is a status no row expects, so a reader that never sets the status fails the comparison.
    int status = -99;
    const std::string result = row.read(status);
    // The quotes keep an empty value ('') apart from "unset" in failure messages.
    const std::string label = row.value ? "'" + *row.value + "'" : "unset";
    EXPECT_EQ(result, row.result) << label;
    EXPECT_EQ(status, row.status) << label;
    EXPECT_EQ(lib.log_lines(), row.log) << label;
  }
}

TEST(EnvReaders, Flags) {
  // Yes, Y, .true. and T give true; .F. and no give false; "1" and "." are refused with status 1.
  // The refused value is echoed cut to 16 characters ("maybe-or-maybe-n"). The spacing of the log
  // text differs between readers and is compared exactly, as with the missing blank after the
  // semicolon here.
  run_rows({
      {std::nullopt, yn(true), "true", -2, {"     Value for SETTING not defined;returning default:   TRUE"}},
      {"", yn(false), "false", -1, {"     Value for SETTING defined but empty; returning default :  FALSE"}},
      {"yes", yn(false), "true", 0, {"     Value for SETTING:  yes returning TRUE"}},
      {"Y", yn(false), "true", 0, {"     Value for SETTING:  Y returning TRUE"}},
      {".true.", yn(false), "true", 0, {"     Value for SETTING:  .true. returning TRUE"}},
      {"T", yn(false), "true", 0, {"     Value for SETTING:  T returning TRUE"}},
      {".F.", yn(true), "false", 0, {"     Value for SETTING:  .F. returning FALSE"}},
      {"no", yn(true), "false", 0, {"     Value for SETTING:  no returning FALSE"}},
      {"1", yn(true), "true", 1,
       warning("envync", "Value for SETTING not T,F,Y, or N : '1', returning defaultval    TRUE")},
      {".", yn(false), "false", 1,
       warning("envync", "Value for SETTING not T,F,Y, or N : '.', returning defaultval    FALSE")},
      {"maybe-or-maybe-not", yn(false), "false", 1,
       warning("envync", "Value for SETTING not T,F,Y, or N : 'maybe-or-maybe-n', returning defaultval    FALSE")},
  });
}

TEST(EnvReaders, Integers) {
  // Leading blanks are skipped, and text after the digits is ignored ("12abc" gives 12). A lone
  // "-" or a value past 32 bits is refused, while -2147483648, the lowest 32-bit value, is read.
  run_rows({
      {std::nullopt, integer(7), "7", -2, {"     Value for SETTING not defined; returning default:  7"}},
      {"", integer(7), "7", -1, {"     Value for SETTING defined but empty; returning default :  7"}},
      {"  42", integer(7), "42", 0, {"     Value for SETTING:  42"}},
      {"12abc", integer(7), "12", 0, {"     Value for SETTING:  12"}},
      {"-5", integer(7), "-5", 0, {"     Value for SETTING:  -5"}},
      {"abc", integer(7), "7", 1, warning("envintc", "Value for SETTING not an integer : 'abc', returning default  7")},
      {"-", integer(7), "7", 1, warning("envintc", "Value for SETTING not an integer : '-', returning default  7")},
      // beyond 32 bits: unreadable
      {"3000000000", integer(7), "7", 1,
       warning("envintc", "Value for SETTING not an integer : '3000000000', returning default  7")},
      {"-2147483648", integer(7), "-2147483648", 0, {"     Value for SETTING:  -2147483648"}},
  });
}

TEST(EnvReaders, Reals) {
  // Values are single precision, so 1.00000001 reads as 1. Reading stops at the first character
  // that cannot go on as a decimal number, so "5e" gives 5 and "0x10" gives 0. 1e39 is past float
  // range and returns the default with status 1.
  run_rows({
      {std::nullopt, real(1.5f), "1.5", -2, {"     Value for SETTING not defined; returning default :  1.5"}},
      {"", real(1.5f), "1.5", -1, {"     Value for SETTING defined but empty; returning default :  1.5"}},
      {"2.5e3", real(1.5f), "2500", 0, {"     Value for SETTING:  2500"}},
      {" -0.1xyz", real(1.5f), "-0.100000001", 0, {"     Value for SETTING:  -0.1"}},
      {"1.00000001", real(1.5f), "1", 0, {"     Value for SETTING:  1"}},  // single precision
      {"x", real(1.5f), "1.5", 1, warning("envrealc", "Value for SETTING not a real : 'x', returning default   1.5")},
      // decimal numbers only (fault: hexadecimal, NaN and infinity were taken)
      {"0x10", real(1.5f), "0", 0, {"     Value for SETTING:  0"}},
      {"nan", real(1.5f), "1.5", 1, warning("envrealc", "Value for SETTING not a real : 'nan', returning default   1.5")},
      {"inf", real(1.5f), "1.5", 1, warning("envrealc", "Value for SETTING not a real : 'inf', returning default   1.5")},
      {"5e", real(1.5f), "5", 0, {"     Value for SETTING:  5"}},
      // beyond single precision: unreadable, not infinity
      {"1e39", real(1.5f), "1.5", 1, warning("envrealc", "Value for SETTING not a real : '1e39', returning default   1.5")},
  });
}

TEST(EnvReaders, Doubles) {
  // Unlike the float reader, 1e39 is read here and only 1e999 overflows. The log prints six
  // significant digits with an uppercase exponent, as in "1.23457E-20".
  run_rows({
      {std::nullopt, dble(1.5), "1.5", -2, {"     Value for SETTING not defined;returning default :  1.5"}},
      {"", dble(1.5), "1.5", -1, {"     Value for SETTING defined but empty; returning default :  1.5"}},
      // two blanks before the name when a value is read
      {"2.5e3", dble(1.5), "2500", 0, {"     Value for  SETTING:  2500"}},
      {"0.1", dble(1.5), "0.10000000000000001", 0, {"     Value for  SETTING:  0.1"}},
      {"1.234567e-20", dble(1.5), strprintf("%.17g", 1.234567e-20), 0, {"     Value for  SETTING:  1.23457E-20"}},
      {"x", dble(1.5), "1.5", 1, warning("envdblec", "Value for SETTING not a double : 'x', returning default:  1.5")},
      {"1e39", dble(1.5), strprintf("%.17g", 1e39), 0, {"     Value for  SETTING:  1E+39"}},
      {"1e999", dble(1.5), "1.5", 1,
       warning("envdblec", "Value for SETTING not a double : '1e999', returning default:  1.5")},
      {"NaN", dble(1.5), "1.5", 1,
       warning("envdblec", "Value for SETTING not a double : 'NaN', returning default:  1.5")},
  });
}

TEST(EnvReaders, Texts) {
  // The value is cut or blank-padded to the width of 8, and leading blanks are kept. The log
  // quotes the value as stored in the field, without the padding.
  run_rows({
      {std::nullopt, text("abc", 8), "abc     ", -2,
       {"     Value for SETTING not defined; returning defaultval ':  'abc'"}},
      {"", text("abc", 8), "abc     ", -1, {"     Value for SETTING defined but empty; returning default:  'abc'"}},
      {"hello", text("abc", 8), "hello   ", 0, {"     Value for SETTING:  'hello'"}},
      {"a much longer value", text("abc", 8), "a much l", 0, {"     Value for SETTING:  'a much l'"}},
      {"  lead", text("abc", 8), "  lead  ", 0, {"     Value for SETTING:  '  lead'"}},
  });
}

// This entry point takes a raw buffer and an explicit length of 5 inside a 6-byte array. The sixth
// byte staying '#' shows nothing is written past that length, not even a terminating zero.
TEST(EnvReaders, StringLevelTextFillsTheWholeField) {
  TempDir dir;
  ScopedEnv env("SETTING", "xy");
  FreshLibrary lib(dir);
  char field[6];
  std::memset(field, '#', sizeof field);
  int status = -99;
  envstrc("SETTING", "a text", "abc", field, &status, 5);
  EXPECT_EQ(std::string(field, 6), "xy   #");
  EXPECT_EQ(status, 0);
}

// ------------------------------------------------------------ logical names

TEST(LogicalNames, Nameval) {
  ScopedEnv set("VANTA_LNAME", "/data/file.nc");
  ScopedEnv empty("VANTA_EMPTY", "");
  ScopedEnv unset("VANTA_UNSET", std::nullopt);
  struct Row {
    std::string name;
    std::size_t width;
    std::string value;
  };
  // The name is cut at its first blank before lookup, and the value is cut or blank-padded to the
  // field. An empty value gives an all-blank field. An unset name, or one with a leading blank,
  // yields the given name text itself in the field.
  const Row rows[] = {
      {"VANTA_LNAME", 16, "/data/file.nc   "},
      {"VANTA_LNAME     ", 16, "/data/file.nc   "},  // up to the first blank
      {"VANTA_LNAME", 6, "/data/"},                // cut to the field
      {"VANTA_EMPTY", 8, "        "},
      {"VANTA_UNSET", 16, "VANTA_UNSET     "},  // the name itself
      {"VANTA_UNSET", 5, "VANTA"},
      {" VANTA_LNAME", 16, " VANTA_LNAME    "},  // a leading blank gives no name
      {"", 4, "    "},
  };
  for (const Row& row : rows) {
    std::string value(row.width, '#');
    nameval(row.name, value);
    EXPECT_EQ(value, row.value) << "'" << row.name << "'";
  }
}

TEST(LogicalNames, Setenvvar) {
  ScopedEnv guard("VANTA_SET", std::nullopt);
  // Trailing blanks are dropped from both name and value. An all-blank value therefore sets the
  // variable to the empty string rather than removing it.
  EXPECT_TRUE(setenvvar("VANTA_SET   ", "some value   "));
  EXPECT_STREQ(std::getenv("VANTA_SET"), "some value");
  EXPECT_TRUE(setenvvar("VANTA_SET", "    "));
  EXPECT_STREQ(std::getenv("VANTA_SET"), "");
}

// ------------------------------------------------------------ getefile

struct GetefileCase {
  test::SilentStdout silent;
  TempDir dir;
  // Both guards are emplaced in the constructor body, after dir is built, since SCENFILE's value
  // is a path inside dir. EXECUTION_ID is unset, so start-up writes the "Missing environment
  // variable" line that after_startup cuts at.
  std::optional<ScopedEnv> execution_id, scenfile;
  GetefileCase() {
    execution_id.emplace("EXECUTION_ID", std::nullopt);
    scenfile.emplace("SCENFILE", dir.file("no-scenario"));
  }
};

TEST(Getefile, ReadOnlyMissingFile) {
  GetefileCase c;
  const std::string path = c.dir.file("missing.txt");
  ScopedEnv name("INFILE", path);
  FreshLibrary lib(c.dir);
  // -1 means no unit was opened. In these tests a second argument of true opens for input and
  // false opens for output.
  EXPECT_EQ(getefile("INFILE", true, true, "CALLER"), -1);
  // The error block sits between blank lines and puts the logical name and the path on separate
  // lines, each indented by one blank.
  EXPECT_EQ(after_startup(lib.log_lines()), (Lines{"", " ERROR: input file not found: INFILE", " " + path, ""}));
}

TEST(Getefile, UnsetNameIsTakenAsThePath) {
  GetefileCase c;
  // The name is unset, so getefile takes the name text itself as the path, as nameval does. The
  // error then shows that text on both lines.
  ScopedEnv name("VANTA_NO_SUCH_NAME", std::nullopt);
  FreshLibrary lib(c.dir);
  EXPECT_EQ(getefile("VANTA_NO_SUCH_NAME", true, true, "CALLER"), -1);
  EXPECT_EQ(after_startup(lib.log_lines()),
            (Lines{"", " ERROR: input file not found: VANTA_NO_SUCH_NAME", " VANTA_NO_SUCH_NAME", ""}));
}

TEST(Getefile, ReadOnlyExistingFile) {
  GetefileCase c;
  const std::string path = c.dir.file("input.txt");
  test::write_file(path, "first line\n");
  ScopedEnv name("INFILE", path);
  FreshLibrary lib(c.dir);
  const int unit = getefile("INFILE", true, true, "CALLER");
  EXPECT_EQ(unit, 98);  // the log is on 99
  EXPECT_EQ(after_startup(lib.log_lines()),
            (Lines{"", "     File \"INFILE\" opened for input on unit:  98", "     " + path, ""}));
  std::string line;
  // Reading through the returned unit gives the file's first line with its line end removed.
  EXPECT_EQ(unit_read_line(unit, line), 0);
  EXPECT_EQ(line, "first line");
  EXPECT_NE(unit_write_line(unit, "x"), 0);  // read only
  unit_close(unit);
}

TEST(Getefile, ExistingOutputFileIsWarnedAboutAndOpened) {
  GetefileCase c;
  const std::string path = c.dir.file("output.txt");
  // The old content is longer than what is written later, so the final check shows the file is cut
  // to the new data.
  test::write_file(path, "an old, longer content\nsecond\n");
  ScopedEnv name("OUTFILE", path);
  FreshLibrary lib(c.dir);
  const int unit = getefile("OUTFILE", false, true, "CALLER");
  EXPECT_EQ(unit, 98);
  // An existing output file gets a warning block and is still opened. The warning and the "opened"
  // block are separated by two blank lines.
  EXPECT_EQ(after_startup(lib.log_lines()),
            (Lines{"", " WARNING: output file already exists: OUTFILE", " " + path, "", "",
                   "     File \"OUTFILE\" opened for output on unit:  98", "     " + path, ""}));
  EXPECT_EQ(unit_write_line(unit, "new"), 0);
  EXPECT_EQ(unit_close(unit), 0);
  EXPECT_EQ(test::read_file(path), "new\n");  // cut after the last line written
}

TEST(Getefile, MissingOutputFileIsCreated) {
  GetefileCase c;
  const std::string path = c.dir.file("new.bin");
  ScopedEnv name("OUTFILE", path);
  FreshLibrary lib(c.dir);
  // The file does not exist beforehand, so no warning block is written, and the open creates it.
  const int unit = getefile("OUTFILE", false, false, "CALLER");
  EXPECT_EQ(unit, 98);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(after_startup(lib.log_lines()),
            (Lines{"", "     File \"OUTFILE\" opened for output on unit:  98", "     " + path, ""}));
  unit_close(unit);
}

TEST(Getefile, OpenFailureBlock) {
  GetefileCase c;
  const std::string path = c.dir.path().string();  // a directory cannot be opened for writing
  ScopedEnv name("OUTFILE", path);
  FreshLibrary lib(c.dir);
  // The directory exists, so the "already exists" warning comes first. The failed open then writes
  // an error block with "NAME:path" and the errno right-aligned in seven columns.
  EXPECT_EQ(getefile("OUTFILE", false, true, "CALLER"), -1);
  EXPECT_EQ(after_startup(lib.log_lines()),
            (Lines{"", " WARNING: output file already exists: OUTFILE", " " + path, "", "",
                   "     ERROR: file not opened successfully", "", " OUTFILE:" + path,
                   " I/O status:  " + strprintf("%7d", EISDIR), ""}));
}

TEST(Getefile, InquiryFailure) {
  GetefileCase c;
  const std::string path = c.dir.file(std::string(300, 'n'));  // a name too long for the system
  ScopedEnv name("LONGNAME", path);
  FreshLibrary lib(c.dir);
  // Checking the path itself fails with ENAMETOOLONG, printed in 11 columns. Unlike the other
  // failures, no blank lines surround these two lines.
  EXPECT_EQ(getefile("LONGNAME", true, true, "CALLER"), -1);
  EXPECT_EQ(after_startup(lib.log_lines()),
            (Lines{"     Error" + strprintf("%11d", ENAMETOOLONG) + "  inquiring about LONGNAME", "     Path-name: " + path}));
}

TEST(Getefile, FailedLogWriteGivesNoUnit) {
  GetefileCase c;
  const std::string path = c.dir.file("input.txt");
  test::write_file(path, "x\n");
  ScopedEnv name("INFILE", path);
  ScopedEnv logfile("LOGFILE", std::nullopt);  // the log is standard output ...
  // The test runs in a child process because it replaces descriptor 1 and resets library state,
  // which must not reach the test runner.
  const auto run = test::run_in_child([] {
    test::reset_library();
    init3();
    const int full = ::open("/dev/full", O_WRONLY);  // ... which can no longer be written
    // Exit code 9 marks a failed setup and 10 a wrong result, so a nonzero run.status tells which
    // step failed.
    if (full < 0 || ::dup2(full, 1) < 0) std::_Exit(9);
    const int unit = getefile("INFILE", true, true, "CALLER");
    // fault: the unit was handed out although its report never reached the log
    std::_Exit(unit == -1 && !unit_is_open(99) ? 0 : 10);
  });
  // Status 0 only when getefile returned -1 and unit 99 was not left open.
  EXPECT_EQ(run.status, 0);
}

// ------------------------------------------------------------ lists

struct ListRow {
  std::optional<std::string> value;
  int nmax;
  bool ok;
  int count;
  Lines entries;  // the first entries expected, trimmed
};

TEST(Strlist, Cases) {
  // 201 letters A to Z, repeating, joined by commas, which is 401 characters. The first 399
  // characters are 200 letters plus their 199 commas.
  std::string many;  // 201 one-letter entries
  for (int i = 0; i < 201; ++i) many += std::string(i ? "," : "") + static_cast<char>('A' + i % 26);
  const std::string two_hundred = many.substr(0, 399);
  // A "LIST:" prefix in either case is stripped, and blanks and tabs around entries are trimmed.
  // An empty entry, or one over 16 characters, makes the call return false while still being
  // counted, and its slot is left untouched. A trailing comma adds no entry. With more entries
  // than nmax the call fails and the count stops at nmax.
  const ListRow rows[] = {
      {"LIST:A, B ,C", 200, true, 3, {"A", "B", "C"}},
      {"list:one,two", 200, true, 2, {"one", "two"}},
      {"\tA,\t B", 200, true, 2, {"A", "B"}},
      {"A,,B", 200, false, 3, {"A", "", "B"}},
      {"A,B,", 200, true, 2, {"A", "B"}},
      {"A,SEVENTEEN_CHARS_X,C", 200, false, 3, {"A", "", "C"}},  // longer than an entry
      {many, 200, false, 200, {"A", "B"}},
      {two_hundred, 200, true, 200, {"A", "B"}},
      {"A,B,C", 2, false, 2, {"A", "B"}},
  };
  for (const ListRow& row : rows) {
    TempDir dir;
    ScopedEnv env("FILELIST", row.value);
    FreshLibrary lib(dir);
    // All 200 slots start as "(unset)", so untouched slots can be seen. An expected entry of ""
    // means the slot must still hold "(unset)", and any other entry is compared blank-padded to
    // 16.
    std::vector<std::string> list(200, "(unset)");
    int count = -1;
    EXPECT_EQ(strlist("FILELIST", "Logical name list", row.nmax, count, list), row.ok) << *row.value;
    EXPECT_EQ(count, row.count) << *row.value;
    for (std::size_t i = 0; i < row.entries.size(); ++i)
      EXPECT_EQ(list[i], row.entries[i].empty() ? "(unset)" : pad(row.entries[i], 16)) << *row.value << " " << i;
  }
}

TEST(Strlist, UnsetVariable) {
  TempDir dir;
  ScopedEnv env("FILELIST", std::nullopt);
  FreshLibrary lib(dir);
  std::vector<std::string> list(4);
  int count = -1;
  EXPECT_FALSE(strlist("FILELIST", "Logical name list", 4, count, list));
  // An unset variable first gets the text reader's "not defined" line with a blank default, then
  // the list routine's own line.
  EXPECT_EQ(lib.log_lines(), (Lines{"     Value for FILELIST not defined; returning defaultval ':  ' '",
                                    "     Could not get environment variable \"FILELIST\""}));
}

// ------------------------------------------------------------ numbers

TEST(Str2dble, Cases) {
  const double bad = static_cast<double>(BADVALUE3);
  // The constant is single precision, so widened to double it carries the float's rounding in its
  // trailing digits.
  EXPECT_EQ(bad, -9.998999757492232E36);
  struct Row {
    const char* text;
    double value;
    bool warned;
  };
  // Leading and trailing blanks and tabs are accepted, and "42." is a valid number. Empty or blank
  // text gives the bad value without a warning. Text that fails to parse, including an inner blank
  // or comma, gives the bad value with a warning.
  const Row rows[] = {
      {"  1.5", 1.5, false},   {"\t2.5e3  ", 2500, false}, {"-7", -7, false},
      {"1.25E-2", 0.0125, false}, {"42.", 42, false},     {"", bad, false},
      {"    ", bad, false},    {"abc", bad, true},        {"1.5x", bad, true},
      {"1 2", bad, true},      {"1,2", bad, true},
  };
  for (const Row& row : rows) {
    TempDir dir;
    FreshLibrary lib(dir);
    EXPECT_EQ(str2dble(row.text), row.value) << row.text;
    const Lines log = lib.log_lines();
    if (!row.warned) {
      EXPECT_TRUE(log.empty()) << row.text;
      continue;
    }
    ASSERT_EQ(log.size(), 4u) << row.text;
    EXPECT_EQ(log[1], "     >>--->> WARNING in subroutine STR2DBLE");
    // trim drops only trailing blanks, so the echoed text keeps its leading blanks and tabs.
    const std::string head = "     Error reading REAL from \"" + std::string(trim(row.text)) + "\"; IOSTAT=";
    EXPECT_EQ(log[2].substr(0, head.size()), head);
    // The IOSTAT number is not checked; only its seven-column width is.
    EXPECT_EQ(log[2].size(), head.size() + 7);
  }
}

// ------------------------------------------------------------ text routines

TEST(TextRoutines, IndexLblankUpcaseAndCopies) {
  // index1 returns the 1-based position of the first match. The comparison ignores trailing blanks
  // but is case-sensitive, and the count argument limits how many entries are searched, so a count
  // of 0 finds nothing.
  const std::vector<std::string> names = {"ABC             ", "DEF", "ABC"};
  EXPECT_EQ(index1("ABC", 3, names), 1);
  EXPECT_EQ(index1("abc", 3, names), 0);
  EXPECT_EQ(index1("DEF     ", 3, names), 2);
  EXPECT_EQ(index1("DEF", 1, names), 0);
  EXPECT_EQ(index1("ABC", 0, names), 0);
  const std::vector<int> keys = {5, 7, 7};
  // With duplicate keys the first one wins: 7 is found at position 2, not 3.
  EXPECT_EQ(indexint1(7, 3, keys), 2);
  EXPECT_EQ(indexint1(9, 3, keys), 0);
  EXPECT_EQ(indexint1(5, 0, keys), 0);

  // Counts leading blanks and tabs; an all-blank string gives its full length.
  EXPECT_EQ(lblank("   x  "), 3);
  EXPECT_EQ(lblank("\t x"), 2);
  EXPECT_EQ(lblank("      "), 6);
  EXPECT_EQ(lblank("x"), 0);

  std::string s = "abc-Xyz 9";
  upcase(s);
  EXPECT_EQ(s, "ABC-XYZ 9");

  char buf[8];
  // The third argument is the input length and the fourth the buffer size. The name stops at the
  // first blank, and "LONGNAME" keeps only 6 of its 8 characters in an 8-byte buffer.
  name2cstr("NAME rest", buf, 9, 8);
  EXPECT_STREQ(buf, "NAME");
  name2cstr("LONGNAME", buf, 8, 8);
  EXPECT_STREQ(buf, "LONGNA");
  // Here trailing blanks are kept. With 10 characters into 8 bytes, 7 characters remain before the
  // terminating zero.
  fstr2cstr("AB  ", buf, 4, 8);
  EXPECT_STREQ(buf, "AB  ");
  fstr2cstr("ABCDEFGHIJ", buf, 10, 8);
  EXPECT_STREQ(buf, "ABCDEFG");
  std::string field;
  cstr2fstr("xy", field, 5);
  EXPECT_EQ(field, "xy   ");
}

TEST(TextRoutines, Rmfile) {
  TempDir dir;
  FreshLibrary lib(dir);
  const std::string path = dir.file("gone.txt");
  test::write_file(path, "x");
  EXPECT_EQ(rmfile(path + " -v"), 0);  // the path ends at the first blank
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(lib.log_lines().empty());
  // Removing the same path again returns -1 and logs a warning carrying the system text for
  // ENOENT.
  EXPECT_EQ(rmfile(path), -1);
  EXPECT_EQ(lib.log_lines(), warning("RMFILE", std::strerror(ENOENT)));
}

}  // namespace
}  // namespace vanta
