// firegrid: grids one day of satellite fire detections.
//
// Reads a six-line dialogue on standard input (key date, grid size, grid
// spacing, projection, output logical name, detection file path; columns 1
// to 20 of each line are a label), then the detection file: a header line
// and records of column, row and value.  Every cell gets the number of
// accepted detections and the mean of their values (-9.0 where there are
// none).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "firegrid.hpp"

#include "common/program.hpp"
#include "vanta/vanta.hpp"

namespace firegrid {
namespace {

using vanta::fmt_f;
using vanta::fmt_i;
using vanta::ListLine;
using vanta::pad;

constexpr std::size_t LABEL_WIDTH = 20;
constexpr std::size_t VALUE_WIDTH = 150;

[[noreturn]] void fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "firegrid: %s\n", message.c_str());
  quit(2);
}

void say(const std::string& line) { vanta::unit_write_line(vanta::STDOUT_UNIT, line); }
void say(const ListLine& line) { say(line.str()); }

// The value text of a dialogue line: columns 21 to 170, blank-padded.
std::string read_dialogue_line(int number) {
  std::string line;
  const int status = vanta::unit_read_line(vanta::STDIN_UNIT, line);
  if (status < 0) fail("standard input ended before dialogue line " + std::to_string(number));
  if (status > 0) fail("could not read dialogue line " + std::to_string(number));
  return pad(line.size() > LABEL_WIDTH ? std::string_view(line).substr(LABEL_WIDTH) : std::string_view(), VALUE_WIDTH);
}

std::string kind_name(const vanta::ListTarget& target) {
  return std::holds_alternative<int*>(target) ? "an integer" : "a real number";
}

// Reads the numbers of one dialogue line's value text.
void read_values(int number, const std::string& text, std::initializer_list<vanta::ListTarget> targets) {
  const vanta::ListResult r = vanta::read_list(text, targets);
  if (r.ok()) return;
  const auto& target = *(targets.begin() + r.values_read);
  if (r.conversion_error())
    fail("dialogue line " + std::to_string(number) + ": cannot read " + vanta::quoted(r.bad_text) + " as " +
         kind_name(target));
  fail("dialogue line " + std::to_string(number) + ": " + std::to_string(targets.size()) +
       " values expected, found " + std::to_string(r.values_read) + " in " +
       vanta::quoted(vanta::trim(text)));
}

std::string field(const char* label, std::size_t width) { return pad(label, width); }

}  // namespace

// Day of year with the divisible-by-4 leap rule of the fire product's dates.
int juldate(int yyyymmdd) {
  std::array<int, 12> nday = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = yyyymmdd / 10000;
  const int month = (yyyymmdd % 10000) / 100;
  const int day = yyyymmdd - year * 10000 - month * 100;
  nday[1] = (year % 4 == 0) ? 29 : 28;
  int doy = day;
  for (int m = 1; m < month && m <= 12; ++m) doy += nday[static_cast<std::size_t>(m - 1)];
  return year * 1000 + doy;
}

Settings read_dialogue() {
  Settings s;
  std::string text = read_dialogue_line(1);
  say(" " + text);
  int year = 0, month = 0, day = 0;
  read_values(1, text, {&year, &month, &day});
  // The date travels as one 32-bit YYYYMMDD number.
  const long long yyyymmdd = year * 10000LL + month * 100LL + day;
  if (yyyymmdd < INT32_MIN || yyyymmdd > INT32_MAX)
    fail("dialogue line 1: key date " + std::to_string(year) + " " + std::to_string(month) + " " +
         std::to_string(day) + " is out of range");
  s.key_date = juldate(static_cast<int>(yyyymmdd));
  say(field("Key date:", 19) + fmt_i(year, 10) + fmt_i(month, 10) + fmt_i(day, 10) + fmt_i(s.key_date, 10));

  text = read_dialogue_line(2);
  read_values(2, text, {&s.ncols, &s.nrows, &s.third_size});
  say(field("Grid size", 19) + fmt_i(s.ncols, 10) + fmt_i(s.nrows, 10) + fmt_i(s.third_size, 10));

  text = read_dialogue_line(3);
  read_values(3, text, {&s.cell_km, &s.xorig_km, &s.yorig_km});
  say(field("Grid spacing", 19) + fmt_f(s.cell_km, 10, 0) + fmt_f(s.xorig_km, 10, 0) + fmt_f(s.yorig_km, 10, 0));

  text = read_dialogue_line(4);
  read_values(4, text, {&s.central_lon, &s.centre_lat, &s.parallel1, &s.parallel2});
  say(field("Projection:", 14) + fmt_f(s.central_lon, 10, 0) + fmt_f(s.centre_lat, 10, 0) +
      fmt_f(s.parallel1, 10, 0) + fmt_f(s.parallel2, 10, 0));

  s.outfile = read_dialogue_line(5);
  say(" Opened netCDF/VANTA output file: " + s.outfile);

  s.input_path = read_dialogue_line(6);
  return s;
}

int open_detection_file(const Settings& s) {
  // Leading and trailing blanks are no part of a path typed in the dialogue.
  std::string_view path = vanta::trim(s.input_path);
  while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  if (path.empty()) fail("dialogue line 6: no input file path given");
  const int unit = vanta::junit();
  const int status = vanta::unit_open(unit, path, {vanta::UnitStatus::Old, vanta::UnitAction::Read, true});
  if (status != 0)
    fail("cannot open input HMS data file " + vanta::quoted(path) + ": " + std::strerror(status));
  say(" Opened input HMS data file: " + s.input_path);
  return unit;
}

Grids allocate_grids(const Settings& s) {
  const std::size_t ncols = s.ncols < 1 ? 0 : static_cast<std::size_t>(s.ncols);
  const std::size_t nrows = s.nrows < 1 ? 0 : static_cast<std::size_t>(s.nrows);
  // The largest grid a gridded file can hold in one variable record.
  constexpr std::size_t MAX_CELLS = (std::size_t{1} << 31) / sizeof(float) - 1;
  if (nrows != 0 && ncols > MAX_CELLS / nrows)
    fail("grid of " + std::to_string(s.ncols) + " x " + std::to_string(s.nrows) +
         " cells is too large to allocate");
  Grids g;
  g.ncols = ncols;
  g.nrows = nrows;
  try {
    g.count.assign(ncols * nrows, 0.0f);
    g.conc.assign(ncols * nrows, 0.0f);
  } catch (const std::bad_alloc&) {
    fail("cannot allocate grids of " + std::to_string(s.ncols) + " x " + std::to_string(s.nrows) + " cells");
  }
  return g;
}

Tally read_detections(int unit, Settings& s, Grids& g) {
  std::string header;
  const int status = vanta::unit_read_line(unit, header);
  if (status < 0) fail("input HMS data file has no header line");
  if (status > 0) fail("cannot read the header line of the input HMS data file");

  Tally t;
  ListLine echo;  // one line's room for every record
  for (;;) {
    int col = 0, row = 0;
    float value = 0;
    const vanta::ListResult r = vanta::read_list(unit, {&col, &row, &value});
    if (r.status < 0) {  // end of file; a partial last record is dropped
      t.incomplete = r.values_read > 0;
      break;
    }
    if (r.conversion_error())
      fail("input HMS data file line " + std::to_string(r.line) + ": cannot read " + vanta::quoted(r.bad_text) + " as " +
           (r.values_read < 2 ? "an integer" : "a real number"));
    if (!r.ok()) fail("input HMS data file line " + std::to_string(r.line) + ": read error");
    ++t.read;
    say(echo.clear() << col << row << value);

    if (std::fabs(s.parallel1) > 90.0f) {
      const float sign = s.centre_lat < 0.0f ? -1.0f : 1.0f;
      s.parallel1 = 60.0f * sign;
      s.parallel2 = 30.0f * sign;
    }
    // Every cell of the grid can receive detections, the last column and
    // row included.
    if (col < 1 || col > s.ncols || row < 1 || row > s.nrows) {
      ++t.outside;
      continue;
    }
    if (!(value > 0.0f)) {
      ++t.not_positive;
      continue;
    }
    ++t.accepted;
    const std::size_t cell = static_cast<std::size_t>(row - 1) * g.ncols + static_cast<std::size_t>(col - 1);
    say(echo.clear() << "!!!!" << col << row << g.count[cell] << g.conc[cell] << value);
    g.count[cell] += 1.0f;
    g.conc[cell] += value;
  }
  return t;
}

void log_summary(const Tally& t) {
  std::string text = std::to_string(t.read) + " detection records read, " + std::to_string(t.accepted) +
                     " accepted, " + std::to_string(t.outside) + " outside the grid, " +
                     std::to_string(t.not_positive) + " not positive";
  if (t.incomplete) text += "; an incomplete last record dropped";
  vanta::m3mesg(text);
}

void check_standard_output() {
  // The echo is part of the run's output: lines that could not be written
  // are a failure, reported before the log's next lines.
  if (!vanta::program::standard_output_written("firegrid")) quit(2);
}

void average(Grids& g) {
  for (std::size_t i = 0; i < g.conc.size(); ++i) g.conc[i] = g.count[i] > 0.0f ? g.conc[i] / g.count[i] : -9.0f;
}

}  // namespace firegrid
