// vanta pairs: a trackprobe table turned into model-versus-observation
// statistics, or into the list of its pairs.
#include "pairs.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "cli.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::cli {

namespace {

// Printed only when wants_help accepts the arguments. The rules it states are the ones the code
// below keeps: for example, parse_options refuses --by with --points, and a species beyond the
// last OBS column gets no series in series_of.
const char* const PAIRS_USAGE =
    "usage: vanta pairs TABLE [--species NAME=K ...] [--by species|hour|day|layer]\n"
    "                   [--format text|csv|json] [--obs-missing V] [--points]\n"
    "\n"
    "Reads a table written by trackprobe and compares its observed values with\n"
    "the model.  Each observation gives, for every species, a block of 25\n"
    "lines: the 5 x 5 cells around the observation's cell, columns outer, rows\n"
    "inner.  The model value of the observation is its own cell, the centre of\n"
    "the block (the block's 13th line).\n"
    "\n"
    "  --species NAME=K  pair OBS column K (1 = the first) with species NAME;\n"
    "                    repeatable.  Default: the species in the order they\n"
    "                    first appear in the table, paired with OBS columns 1,\n"
    "                    2, ... (species beyond the last OBS column are left out).\n"
    "  --by KEY          statistics per species (the default), or per species\n"
    "                    and: hour, the date and hour at which trackprobe sampled\n"
    "                    the model (the observation's UTC time rounded to the\n"
    "                    hour, on its UTC date: JDAY, the day after when the\n"
    "                    local time Time is negative, the day before when it is\n"
    "                    24 or more; written as date YYYYDDD and time HHMMSS);\n"
    "                    day, that date; layer, the OBSLAY column.\n"
    "  --format F        text (the default: a summary, then aligned columns;\n"
    "                    control characters in names shown as \\xHH), csv (a\n"
    "                    header line and the rows, quoted as RFC 4180 says) or\n"
    "                    json (the summary and the rows as objects; n/a is null;\n"
    "                    name bytes that are not UTF-8 as \\u00XX).\n"
    "  --obs-missing V   observed values equal to V at the table's four decimals\n"
    "                    are missing.\n"
    "  --points          instead of statistics, one row per observation and\n"
    "                    paired species: where and when (line of the block's\n"
    "                    first line, JDAY, UTC, local time, sampling date and\n"
    "                    time, LAT, LONG, Height, own cell, layer), the observed\n"
    "                    and modelled values and the range of the block's model\n"
    "                    values (block_min, block_max); missing values are n/a.\n"
    "                    Not with --by.\n"
    "\n"
    "Missing values: a model value of -0.9999E+37 (the model's missing value;\n"
    "anything at or below -9E36), NaN or Infinity is missing: such a line is\n"
    "left out of its block's range, and an observation whose own cell holds it\n"
    "has no pair (counted in model_missing).  An observed value written as\n"
    "asterisks (too wide for its field), NaN, Infinity or equal to --obs-missing\n"
    "is missing too (counted in obs_missing).\n"
    "\n"
    "Statistics, per group of n pairs (O observed, M modelled, Obar the mean of\n"
    "O), in the columns:\n"
    "  pairs          n\n"
    "  model_missing  observations left out for a missing model value\n"
    "  obs_missing    observations left out for a missing observed value\n"
    "  mean_obs       mean of O\n"
    "  mean_model     mean of M\n"
    "  mb             mean bias, sum(M - O) / n\n"
    "  nmb_pct        normalised mean bias, sum(M - O) / sum(O) * 100\n"
    "  nme_pct        normalised mean error, sum|M - O| / sum(O) * 100\n"
    "  rmse           root-mean-square error, sqrt(sum (M - O)^2 / n)\n"
    "  r              Pearson correlation of O and M\n"
    "  ioa            index of agreement d,\n"
    "                 1 - sum (M - O)^2 / sum (|M - Obar| + |O - Obar|)^2\n"
    "  in_block_pct   share of pairs whose O lies within the min-max range of\n"
    "                 the model values of its 5 x 5 block, in %\n"
    "A statistic that the pairs leave undefined is n/a: all of them when n is\n"
    "0; nmb_pct and nme_pct when sum(O) is 0; r when O or M does not vary (or\n"
    "n is 1); ioa when every M and O equals Obar.\n"
    "\n"
    "A file that is not such a table (the two header lines, the 12 + NOBS\n"
    "cells of each line, the blocks of 25 lines of one observation and\n"
    "species through consecutive cells, a table ending inside a block) is\n"
    "refused with the line number and the reason.  Exit status 0 on success,\n"
    "2 with one \"vanta: ...\" line on standard error on bad use.\n";

using pairs::Block;
using pairs::Cell;
using pairs::Format;
using pairs::Sheet;
using pairs::TableInfo;

// Selects what key() returns for a block, which becomes the second half of each group's id. With
// species, every block of a series shares key 0, so there is one group per series.
enum class By { species, hour, day, layer };

// Filled once by parse_options. Pairing keeps a reference to it, so an Options must outlive the
// Pairing built from it.
struct Options {
  std::string table;
  // Kept in the order given. This order becomes the order of series_ and so of the statistics
  // rows.
  std::vector<std::pair<std::string, int>> species;  // NAME, K
  By by = By::species;
  // Set even for an explicit --by species, so that "--by species --points" is refused although it
  // names the default.
  bool by_given = false;
  Format format = Format::text;
  // Empty means no observed value is treated as the sentinel. Only non-finite values count as
  // missing then.
  std::optional<double> obs_missing;
  bool points = false;
};

// Gives the text of the summary's "by" entry.
const char* by_name(By by) {
  switch (by) {
    case By::hour: return "hour";
    case By::day: return "day";
    case By::layer: return "layer";
    default: return "species";
  }
}

// Searches the choices in order and builds the "a|b|c" list as it goes, so a value with no match
// throws after naming them all. For example, --format xml gives "expected text|csv|json".
template <class T>
T choose(std::string_view value, std::string_view option, std::initializer_list<std::pair<const char*, T>> choices) {
  std::string names;
  for (const auto& [name, v] : choices) {
    if (value == name) return v;
    names += (names.empty() ? "" : "|") + std::string(name);
  }
  throw UsageError("pairs: " + std::string(option) + ": expected " + names + ", found " + quoted(value));
}

// Takes an option as "--opt=value" or "--opt value". Any argument that does not start with "--" is
// taken as TABLE, and at most one such argument is allowed.
Options parse_options(std::span<const std::string_view> args) {
  Options o;
  bool format_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name(args[i]);
    if (name.rfind("--", 0) != 0) {
      if (!o.table.empty()) throw UsageError("pairs: more than one TABLE: " + quoted(args[i]));
      o.table = name;
      continue;
    }
    if (name == "--points") {
      o.points = true;
      continue;
    }
    // Splits at the first '='. "--species=NO2=3" gives the name --species and the value "NO2=3",
    // which the --species branch then splits again.
    std::optional<std::string> value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name != "--species" && name != "--by" && name != "--format" && name != "--obs-missing")
      throw UsageError("pairs: unknown argument " + quoted(args[i]) + " (try vanta pairs --help)");
    // The next argument is used as the value even when it starts with "--".
    if (!value) {
      if (i + 1 == args.size()) throw UsageError("pairs: " + name + " needs a value");
      value = std::string(args[++i]);
    }
    if (name == "--species") {
      // Splits at the last '=', so a species name may itself contain '=': "A=B=2" gives species
      // "A=B" and K 2. A leading '=' would leave an empty name and is refused.
      const auto eq = value->rfind('=');
      if (eq == std::string::npos || eq == 0) throw UsageError("pairs: --species: expected NAME=K: " + quoted(*value));
      const std::string species = value->substr(0, eq);
      const int k = parse_int(std::string_view(*value).substr(eq + 1), "pairs: --species " + species);
      if (k < 1) throw UsageError("pairs: --species " + species + ": OBS columns count from 1");
      // The same species twice is refused, but two species may share one OBS column.
      for (const auto& [known, col] : o.species)
        if (known == species) throw UsageError("pairs: --species " + species + " given twice");
      o.species.emplace_back(species, k);
    } else if (name == "--by") {
      if (o.by_given) throw UsageError("pairs: --by given twice");
      o.by_given = true;
      o.by = choose<By>(*value, name, {{"species", By::species}, {"hour", By::hour}, {"day", By::day},
                                       {"layer", By::layer}});
    } else if (name == "--format") {
      if (format_given) throw UsageError("pairs: --format given twice");
      format_given = true;
      o.format = choose<Format>(*value, name, {{"text", Format::text}, {"csv", Format::csv}, {"json", Format::json}});
    } else {
      if (o.obs_missing) throw UsageError("pairs: --obs-missing given twice");
      o.obs_missing = parse_double(*value, "pairs: --obs-missing");
    }
  }
  if (o.table.empty()) throw UsageError("pairs: missing TABLE (try vanta pairs --help)");
  // Points mode writes one row per observation and has no groups, so a grouping key makes no sense
  // there.
  if (o.points && o.by_given) throw UsageError("pairs: --by and --points do not go together");
  return o;
}

// One OBS column paired with one species.
struct Series {
  std::string species;
  int column;  // 1-based
};

// The pairs and counts of one group.
struct Group {
  std::vector<pairs::Pair> pairs;
  long model_missing = 0, obs_missing = 0;
};

// Used in this order: header once, block for each block as it is read, check after the whole
// table, then statistics or points. groups_ is an ordered map keyed by (series index, key), so
// statistics rows come out sorted by series, then by date, hour or layer.
class Pairing {
 public:
  // Series given with --species come first, in their given order. Without them, series_of adds
  // series as species appear in the table.
  explicit Pairing(const Options& o) : o_(o) {
    for (const auto& [name, k] : o.species) series_.push_back({name, k});
    // The order of these 18 names must match the order in which add_point appends cells.
    points_.columns = {"species", "obs",  "line",   "jday",     "utc",   "local_time", "date",      "time",
                       "lat",     "lon",  "height", "col",      "row",   "layer",      "observed",  "model",
                       "block_min", "block_max"};
  }

  // Runs before any block is read, so a K beyond the table's OBS columns stops the run before any
  // work is done.
  void header(const TableInfo& info) {
    for (const Series& s : series_)
      if (s.column > info.nobs)
        throw UsageError("pairs: --species " + s.species + "=" + std::to_string(s.column) + ": the table has " +
                         pairs::obs_columns(info.nobs));
  }

  // In points mode every block gives a row, missing values included. Otherwise both missing
  // counters can rise for one block. A pair is kept only when both values are present, and the
  // in-block test includes both ends of the range.
  void block(const TableInfo& info, const Block& b) {
    for (int s : series_of(info, b.species)) {
      const int k = series_[static_cast<std::size_t>(s)].column;
      const double obs = b.obs[static_cast<std::size_t>(k - 1)];
      const bool obs_missing = observed_missing(obs);
      if (o_.points) {
        add_point(s, b, obs_missing ? std::nan("") : obs);
        continue;
      }
      Group& g = groups_[{s, key(b)}];
      if (b.model_missing) ++g.model_missing;
      if (obs_missing) ++g.obs_missing;
      if (!b.model_missing && !obs_missing) g.pairs.push_back({obs, b.model, b.block_min <= obs && obs <= b.block_max});
    }
  }

  // Series named with --species whose species the table lacks.
  void check(const TableInfo& info) const {
    for (const Series& s : series_) {
      bool found = false;
      for (const std::string& name : info.species) found = found || name == s.species;
      if (!found) {
        std::string present;
        for (const std::string& name : info.species) present += (present.empty() ? "" : ", ") + name;
        throw UsageError("pairs: --species " + s.species + ": no such species in the table (species: " +
                         (present.empty() ? "none" : present) + ")");
      }
    }
  }

  // Builds the header and the rows in the same order. In hour mode the key splits back into date
  // and time: a key of 2019185130000 gives date 2019185 and time 130000.
  Sheet statistics() const {
    Sheet sheet;
    sheet.columns = {"species", "obs"};
    switch (o_.by) {
      case By::hour: sheet.columns.insert(sheet.columns.end(), {"date", "time"}); break;
      case By::day: sheet.columns.push_back("date"); break;
      case By::layer: sheet.columns.push_back("layer"); break;
      case By::species: break;
    }
    for (const char* c : {"pairs", "model_missing", "obs_missing", "mean_obs", "mean_model", "mb", "nmb_pct",
                          "nme_pct", "rmse", "r", "ioa", "in_block_pct"})
      sheet.columns.push_back(c);
    for (const auto& [id, g] : groups_) {
      const Series& s = series_[static_cast<std::size_t>(id.first)];
      std::vector<Cell> row;
      row.emplace_back(s.species);
      row.emplace_back(static_cast<long long>(s.column));
      switch (o_.by) {
        case By::hour:
          row.push_back(id.second / 1000000);
          row.push_back(id.second % 1000000);
          break;
        case By::day: row.push_back(id.second); break;
        case By::layer:
          // Layers written as asterisks (100 or more) group as n/a.
          row.push_back(id.second > 0 ? Cell(id.second) : Cell(std::nan("")));
          break;
        case By::species: break;
      }
      // The statistics come from the kept pairs alone; the missing counts sit beside them.
      const pairs::Stats st = pairs::evaluate(g.pairs);
      for (long count : {st.n, g.model_missing, g.obs_missing}) row.emplace_back(static_cast<long long>(count));
      for (double v : {st.mean_obs, st.mean_model, st.mb, st.nmb, st.nme, st.rmse, st.r, st.ioa, st.in_block})
        row.emplace_back(v);
      sheet.rows.push_back(std::move(row));
    }
    return sheet;
  }

  const Sheet& points() const { return points_; }

 private:
  // The series of a species, worked out when the species first appears.
  const std::vector<int>& series_of(const TableInfo& info, int species) {
    while (static_cast<int>(by_species_.size()) <= species) {
      const std::size_t i = by_species_.size();
      const std::string& name = info.species[i];
      auto& list = by_species_.emplace_back();
      if (o_.species.empty()) {
        if (static_cast<int>(i) < info.nobs) {
          series_.push_back({name, static_cast<int>(i) + 1});
          list.push_back(static_cast<int>(series_.size()) - 1);
        }
      } else {
        for (std::size_t s = 0; s < series_.size(); ++s)
          if (series_[s].species == name) list.push_back(static_cast<int>(s));
      }
    }
    return by_species_[static_cast<std::size_t>(species)];
  }

  // A value missing by --obs-missing is matched at the table's four decimals through llround(value
  // * 1e4). With -999, an observed -999.00004 rounds to -9990000 and so counts as missing.
  bool observed_missing(double obs) const {
    if (!std::isfinite(obs)) return true;
    // The table shows four decimals, and no more than 7 digits before the
    // point: a wider value cannot appear as a number.
    return o_.obs_missing && std::fabs(*o_.obs_missing) < 1e7 && std::fabs(obs) < 1e7 &&
           std::llround(obs * 1e4) == std::llround(*o_.obs_missing * 1e4);
  }

  // In hour mode the key packs date and time as date * 1000000 + time. The time is at most six
  // digits, so distinct hours never collide.
  long long key(const Block& b) const {
    int date = 0, time = 0;
    switch (o_.by) {
      case By::hour:
        pairs::sampling_time(b, date, time);
        return static_cast<long long>(date) * 1000000 + time;
      case By::day:
        pairs::sampling_time(b, date, time);
        return date;
      case By::layer: return b.layer;
      case By::species: return 0;
    }
    return 0;
  }

  // Appends cells in the order of points_.columns. A column, row or layer of zero or less becomes
  // n/a, as does a missing model value. A missing observation arrives here as NaN already.
  void add_point(int s, const Block& b, double obs) {
    int date = 0, time = 0;
    pairs::sampling_time(b, date, time);
    const Series& series = series_[static_cast<std::size_t>(s)];
    const auto index = [](int v) { return v > 0 ? Cell(static_cast<long long>(v)) : Cell(std::nan("")); };
    std::vector<Cell>& row = points_.rows.emplace_back();
    row.emplace_back(series.species);
    for (long long v : {static_cast<long long>(series.column), static_cast<long long>(b.line),
                        static_cast<long long>(b.jday), static_cast<long long>(b.utc)})
      row.emplace_back(v);
    row.emplace_back(b.local_time);
    row.emplace_back(static_cast<long long>(date));
    row.emplace_back(static_cast<long long>(time));
    for (double v : {b.lat, b.lon, b.height}) row.emplace_back(v);
    for (int v : {b.col, b.row, b.layer}) row.push_back(index(v));
    for (double v : {obs, b.model_missing ? std::nan("") : b.model, b.block_min, b.block_max}) row.emplace_back(v);
  }

  // A reference, not a copy.
  const Options& o_;
  std::vector<Series> series_;
  // Indexed by the table's species index; holds the indices into series_ of that species' series.
  std::vector<std::vector<int>> by_species_;
  std::map<std::pair<int, long long>, Group> groups_;
  Sheet points_;
};

}  // namespace

// Hands pairs::run the stream that results must go to, separate from the log.
int run_pairs(std::span<const std::string_view> args) { return pairs::run(args, out()); }

// The table is handled as it is read. The header callback checks the OBS columns, and each block
// goes to pairing with info, which is passed to read_table by reference.
int pairs::run(std::span<const std::string_view> args, std::FILE* out) {
  if (wants_help(args)) {
    std::fputs(PAIRS_USAGE, out);
    return 0;
  }
  const Options o = parse_options(args);
  Pairing pairing(o);
  TableInfo info;
  pairs::read_table(
      o.table, info, [&](const TableInfo& i) { pairing.header(i); },
      [&](const Block& b) { pairing.block(info, b); });
  // Runs after reading, since only then is the table's species list complete.
  pairing.check(info);

  // The entries common to both outputs. The sentinel entry is added only when --obs-missing was
  // given, and "by" only in statistics mode.
  std::vector<std::pair<std::string, Cell>> summary = {
      {"table", o.table},
      {"lines", static_cast<long long>(info.lines)},
      {"obs_columns", static_cast<long long>(info.nobs)},
      {"blocks", static_cast<long long>(info.blocks)},
      {"model_missing_lines", static_cast<long long>(info.missing_lines)},
  };
  if (o.obs_missing) summary.emplace_back("obs_missing_value", *o.obs_missing);
  if (o.points) {
    pairs::write_sheet(out, o.format, pairing.points(), summary, "points");
  } else {
    summary.emplace_back("by", std::string(by_name(o.by)));
    pairs::write_sheet(out, o.format, pairing.statistics(), summary, "groups");
  }
  return 0;
}

}  // namespace vanta::cli
