// vanta pairs: the pieces behind the subcommand.  The table reader turns a
// trackprobe table into observation blocks; the statistics compare observed
// with modelled values; the sheet writes rows as text, CSV or JSON.  Built
// as a library of its own, which the tool and the Python module link.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vanta::cli::pairs {

// ---------------------------------------------------------------- the table

// The lines one observation gives for one species: the 5 x 5 cells around
// the observation's own cell, columns outer, rows inner, so the
// observation's own cell is the 13th.
inline constexpr int BLOCK_LINES = 25;
inline constexpr int OWN_CELL = 12;

// Model values at or below this are the model's missing value (written
// -0.9999E+37).
inline constexpr double MODEL_MISSING_AT_OR_BELOW = -9.0e36;

// A field that the table could not show (a number too wide for its field,
// written as asterisks) reads as NaN; so do NaN and Infinity fields.
struct Block {
  long line = 0;     // line number of the block's first line
  int species = 0;   // index into TableInfo::species
  int utc = 0;       // seconds, as the observation record gave them
  int jday = 0;      // YYYYDDD, as the observation record gave it
  double local_time = 0;  // hours
  double lat = 0, lon = 0, height = 0;
  int col = 0, row = 0;  // the observation's own cell; 0 when written as asterisks
  int layer = 0;         // 0 when written as asterisks
  std::span<const double> obs;  // the NOBS observed values
  double model = 0;      // model value of the observation's own cell
  bool model_missing = false;
  // Range of the block's model values other than missing ones (the own
  // cell's included, so it is empty only when that one is missing too).
  double block_min = 0, block_max = 0;
  int missing_lines = 0;  // lines of the block holding the missing value
};

struct TableInfo {
  int nobs = 0;                      // OBS columns
  std::vector<std::string> species;  // species names in order of first appearance, trailing blanks cut
  long lines = 0;                    // lines read, the two header lines included
  long blocks = 0;
  long missing_lines = 0;            // data lines whose model value is missing
};

// Reads the table at `path`, calling `header` once the header lines are read
// (info.nobs is then known) and `block` for every complete block.  A file
// that cannot be read or is not such a table is a UsageError naming the line
// and the reason.
void read_table(const std::string& path, TableInfo& info, const std::function<void(const TableInfo&)>& header,
                const std::function<void(const Block&)>& block);

// "1 OBS column", "2 OBS columns".
std::string obs_columns(int n);

// The sampling date and hour of a block, as trackprobe sampled the model:
// the observation's UTC time rounded to the hour, on its date as given,
// moved to the next day when the local time is negative, normalised
// (YYYYDDD, HHMMSS).
void sampling_time(const Block& b, int& date, int& time);

// ----------------------------------------------------------- the statistics

struct Pair {
  double obs, model;
  bool in_block;  // block_min <= obs <= block_max
};

// NaN marks a statistic that the pairs leave undefined (see pairs.cpp for
// the definitions and the cases).
struct Stats {
  long n = 0;
  double mean_obs, mean_model, mb, nmb, nme, rmse, r, ioa, in_block;
};

Stats evaluate(std::span<const Pair> pairs);

// ------------------------------------------------------------------- output

// A cell of a result row: text, a whole number, or a real number (NaN
// written as n/a, or null in JSON).
using Cell = std::variant<std::string, long long, double>;

struct Sheet {
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
};

enum class Format { text, csv, json };

// Text: aligned columns, reals with 6 significant digits.  CSV: a header
// line, then the rows, reals in their shortest round-trip form.  JSON: an
// object with the `summary` members (name, value) first and then the rows
// as an array of objects under `rows_name`.
void write_sheet(std::FILE* out, Format format, const Sheet& sheet,
                 const std::vector<std::pair<std::string, Cell>>& summary, std::string_view rows_name);

// ------------------------------------------------------------ the command

// vanta pairs with its arguments (those after the subcommand's name), the
// results written to `out`.  Returns the exit status; bad use throws a
// UsageError with the message.
int run(std::span<const std::string_view> args, std::FILE* out);

}  // namespace vanta::cli::pairs
