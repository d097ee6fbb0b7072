// Reading a trackprobe table: two header lines, then for every observation
// inside the grid and every species a block of 25 lines, one per cell of the
// 5 x 5 block around the observation's cell.  The file is read in large
// blocks (InputLines) and each field is read in place; a line that does not fit the
// layout ends the read with its number and the reason.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "cli.hpp"
#include "pairs.hpp"

#include "common/sampling.hpp"
#include "textio.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::cli::pairs {

namespace {

// Data columns before the OBS columns, and after them (MODEL, SPECNAME).
constexpr int HEAD_COLUMNS = 10;
enum Column { UTC, JDAY, TIME, LAT, LONG, HEIGHT, COL, ROW, OBSLAY, MODLAY };
constexpr const char* COLUMN_NAMES[HEAD_COLUMNS] = {"UTC", "JDAY", "Time", "LAT",    "LONG",
                                                    "Height", "COL", "ROW", "OBSLAY", "MODLAY"};
constexpr const char* UNIT_NAMES[HEAD_COLUMNS] = {"s", "day", "hour", "deg", "deg", "m", "col", "row", "lay", "lay"};

struct Failure {
  std::string text;
};

std::string_view strip(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A text as messages show it: quoted, cut to its first 100 characters.
std::string excerpt(std::string_view text) {
  return text.size() <= 100 ? quoted(text) : quoted(text.substr(0, 100)) + " ...";
}

bool all_asterisks(std::string_view s) { return !s.empty() && s.find_first_not_of('*') == std::string_view::npos; }

// The comma-separated cells of a line, blanks kept.
std::vector<std::string_view> cells(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// True, with the value, when the number text is below the normal range
// of a double rather than beyond its largest value.
bool underflows(std::string_view text, double& value) {
  const std::string copy(text);
  const double v = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

// A right-aligned number field: leading blanks, then the number and nothing
// else.  nullopt when the field is asterisks; a Failure otherwise.
template <class T>
std::optional<T> number(std::string_view field, const char* column) {
  std::string_view s = field;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (all_asterisks(s)) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if constexpr (std::is_floating_point_v<T>) {
    // A value too small for a normal double is a number all the same
    // (a subnormal, or zero).
    if (ec == std::errc::result_out_of_range && end == s.data() + s.size() && underflows(s, value)) ec = std::errc();
  }
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw Failure{std::string(column) + ": not " + (std::is_integral_v<T> ? "an integer" : "a number") + ": " +
                  excerpt(field)};
  return value;
}

template <class T>
T required(std::string_view field, const char* column) {
  const auto value = number<T>(field, column);
  if (!value) throw Failure{std::string(column) + ": written as asterisks (too wide for its field)"};
  return *value;
}

double real_or_nan(std::string_view field, const char* column) {
  const auto value = number<double>(field, column);
  return value ? *value : std::nan("");
}

class Reader {
 public:
  Reader(TableInfo& info, const std::function<void(const TableInfo&)>& header,
         const std::function<void(const Block&)>& block)
      : info_(info), header_(header), emit_(block) {}

  void line(std::string_view text) {
    ++info_.lines;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (info_.lines == 1) {
      units_ = std::string(text);
    } else if (info_.lines == 2) {
      column_names(text);
    } else {
      data(text);
    }
  }

  void end() {
    if (info_.lines < 2) throw Failure{"the two header lines are missing"};
    if (in_block_ != 0)
      throw Failure{"the table ends inside the block of 25 lines that starts at line " + std::to_string(first_line_) +
                    " (a run that stopped early?)"};
  }

 private:
  void column_names(std::string_view text) {
    const auto names = cells(text);
    const int nobs = static_cast<int>(names.size()) - HEAD_COLUMNS - 2;
    bool ok = nobs >= 0 && strip(names[names.size() - 2]) == "MODEL" && strip(names.back()) == "SPECNAME";
    for (int i = 0; ok && i < HEAD_COLUMNS; ++i) ok = strip(names[static_cast<std::size_t>(i)]) == COLUMN_NAMES[i];
    for (int i = 0; ok && i < nobs; ++i) ok = strip(names[static_cast<std::size_t>(HEAD_COLUMNS + i)]) == "OBS";
    if (!ok)
      throw Failure{"not the column names of a trackprobe table "
                    "(UTC,JDAY,Time,LAT,LONG,Height,COL,ROW,OBSLAY,MODLAY,OBS...,MODEL,SPECNAME): " +
                    excerpt(text)};
    const auto units = cells(units_);
    ok = units.size() == names.size() && strip(units[units.size() - 2]) == "unknown" &&
         strip(units.back()) == "unknown";
    for (int i = 0; ok && i < HEAD_COLUMNS; ++i) ok = strip(units[static_cast<std::size_t>(i)]) == UNIT_NAMES[i];
    for (int i = 0; ok && i < nobs; ++i) ok = strip(units[static_cast<std::size_t>(HEAD_COLUMNS + i)]) == "unknown";
    if (!ok) {
      info_.lines = 1;  // the fault is on the first line
      throw Failure{"not the units line of a trackprobe table with " + obs_columns(nobs) + ": " + excerpt(units_)};
    }
    info_.nobs = nobs;
    obs_.assign(static_cast<std::size_t>(nobs), 0.0);
    fields_.resize(static_cast<std::size_t>(HEAD_COLUMNS + nobs + 2));
    if (header_) header_(info_);
  }

  // Splits a data line into its fields; the last (SPECNAME) is the rest of
  // the line, commas included.
  void split(std::string_view text) {
    const std::size_t n = fields_.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const void* hit = std::memchr(text.data() + start, ',', text.size() - start);
      if (!hit)
        throw Failure{"expected " + std::to_string(n) + " comma-separated cells, found " + std::to_string(i + 1)};
      const std::size_t comma = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      fields_[i] = text.substr(start, comma - start);
      start = comma + 1;
    }
    fields_[n - 1] = text.substr(start);
  }

  std::string_view field(std::size_t i) const { return fields_[i]; }
  std::string_view model_field() const { return fields_[fields_.size() - 2]; }
  std::string_view name_field() const { return fields_.back(); }

  // The parts of a line that every line of a block repeats: everything
  // before COL, everything from OBSLAY to the last OBS cell, and the name.
  std::string_view before_cell() const {
    return {field(UTC).data(), static_cast<std::size_t>(field(COL).data() - field(UTC).data())};
  }
  std::string_view after_cell() const {
    return {field(OBSLAY).data(), static_cast<std::size_t>(model_field().data() - field(OBSLAY).data())};
  }

  void data(std::string_view text) {
    if (text.empty()) throw Failure{"empty line"};
    split(text);
    const double model = required<double>(model_field(), "MODEL");
    const bool missing = !(model > MODEL_MISSING_AT_OR_BELOW) || !std::isfinite(model);
    if (missing) ++info_.missing_lines;
    if (in_block_ == 0) {
      first(text);
    } else {
      if (before_cell() != std::string_view(repeat_).substr(0, before_len_) ||
          after_cell() != std::string_view(repeat_).substr(before_len_, after_len_) ||
          name_field() != std::string_view(repeat_).substr(before_len_ + after_len_))
        throw Failure{"the observation or species differs from the block of 25 lines that starts at line " +
                      std::to_string(first_line_) + " (every observation gives 25 lines per species)"};
      check_cell();
    }
    if (in_block_ == OWN_CELL) {
      current_.model = model;
      current_.model_missing = missing;
    }
    if (!missing) {
      if (!have_range_ || model < current_.block_min) current_.block_min = model;
      if (!have_range_ || model > current_.block_max) current_.block_max = model;
      have_range_ = true;
    } else {
      ++current_.missing_lines;
    }
    if (++in_block_ == BLOCK_LINES) {
      if (!have_range_) current_.block_min = current_.block_max = std::nan("");
      ++info_.blocks;
      current_.obs = obs_;
      emit_(current_);
      in_block_ = 0;
    }
  }

  // The first line of a block: every field read and kept.
  void first(std::string_view) {
    first_line_ = info_.lines;
    current_ = Block{};
    current_.line = first_line_;
    have_range_ = false;
    current_.utc = required<int>(field(UTC), "UTC");
    current_.jday = required<int>(field(JDAY), "JDAY");
    current_.local_time = required<double>(field(TIME), "Time");
    // trackprobe writes no line for a record without a sampling instant.
    int date = 0, time = 0;
    switch (program::sampling_instant(current_.jday, current_.utc, current_.local_time, date, time)) {
      case program::SamplingFault::utc:
        throw Failure{"UTC: " + std::to_string(current_.utc) + " is outside 0.." +
                      std::to_string(program::LAST_UTC_SECOND)};
      case program::SamplingFault::jday:
        throw Failure{"JDAY: " + std::to_string(current_.jday) + " is not a date YYYYDDD"};
      case program::SamplingFault::none:
        break;
    }
    current_.lat = real_or_nan(field(LAT), "LAT");
    current_.lon = real_or_nan(field(LONG), "LONG");
    current_.height = real_or_nan(field(HEIGHT), "Height");
    first_col_ = number<int>(field(COL), "COL");
    first_row_ = number<int>(field(ROW), "ROW");
    current_.col = own_cell(first_col_, "COL");
    current_.row = own_cell(first_row_, "ROW");
    current_.layer = number<int>(field(OBSLAY), "OBSLAY").value_or(0);
    number<int>(field(MODLAY), "MODLAY");
    for (std::size_t k = 0; k < obs_.size(); ++k) obs_[k] = real_or_nan(field(HEAD_COLUMNS + k), "OBS");
    const std::string_view name = trim(name_field());
    if (name.empty()) throw Failure{"SPECNAME: empty"};
    current_.species = species_index(name);
    repeat_.assign(before_cell());
    before_len_ = repeat_.size();
    repeat_.append(after_cell());
    after_len_ = repeat_.size() - before_len_;
    repeat_.append(name_field());
  }

  // Lines 2 to 25 of a block go through its cells columns outer, rows inner.
  void check_cell() const {
    const int dc = in_block_ / 5, dr = in_block_ % 5;
    const auto col = number<int>(field(COL), "COL");
    const auto row = number<int>(field(ROW), "ROW");
    if (!fits(col, first_col_, dc) || !fits(row, first_row_, dr))
      throw Failure{"cell " + show(col) + ", " + show(row) + " where line " + std::to_string(in_block_ + 1) +
                    " of the block of 25 lines that starts at line " + std::to_string(first_line_) +
                    " has column " + expected(first_col_, dc) + ", row " + expected(first_row_, dr) +
                    " (columns outer, rows inner)"};
  }

  // A cell index as written (nullopt: asterisks, an index of 1000 or more)
  // against the block's first index plus the step.
  // The block's own cell, two after its first; 0 when the first is
  // asterisks.  Counted in 64 bits: a field may hold any int.
  static int own_cell(std::optional<int> first, const char* column) {
    if (!first) return 0;
    const long long own = static_cast<long long>(*first) + 2;
    if (own > INT_MAX) throw Failure{std::string(column) + ": " + std::to_string(*first) + " leaves no cell after it"};
    return static_cast<int>(own);
  }
  static bool fits(std::optional<int> value, std::optional<int> first, int step) {
    if (!first) return !value;
    const long long want = static_cast<long long>(*first) + step;
    return value ? *value == want : want >= 1000;
  }
  static std::string show(std::optional<int> v) { return v ? std::to_string(*v) : "***"; }
  static std::string expected(std::optional<int> first, int step) {
    return first ? std::to_string(static_cast<long long>(*first) + step) : "***";
  }

  int species_index(std::string_view name) {
    if (last_species_ >= 0 && info_.species[static_cast<std::size_t>(last_species_)] == name) return last_species_;
    for (std::size_t i = 0; i < info_.species.size(); ++i)
      if (info_.species[i] == name) return last_species_ = static_cast<int>(i);
    info_.species.emplace_back(name);
    return last_species_ = static_cast<int>(info_.species.size() - 1);
  }

  TableInfo& info_;
  const std::function<void(const TableInfo&)>& header_;
  const std::function<void(const Block&)>& emit_;
  std::string units_;
  std::vector<std::string_view> fields_;
  std::vector<double> obs_;
  Block current_;
  int in_block_ = 0;
  long first_line_ = 0;
  std::optional<int> first_col_, first_row_;
  bool have_range_ = false;
  std::string repeat_;
  std::size_t before_len_ = 0, after_len_ = 0;
  int last_species_ = -1;
};

}  // namespace

std::string obs_columns(int n) { return std::to_string(n) + (n == 1 ? " OBS column" : " OBS columns"); }

void read_table(const std::string& path, TableInfo& info, const std::function<void(const TableInfo&)>& header,
                const std::function<void(const Block&)>& block) {
  info = TableInfo{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UsageError("pairs: cannot open " + quoted(path) + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Reader reader(info, header, block);
  InputLines lines("pairs", fd, quoted(path));
  try {
    std::string_view line;
    while (lines.next(line)) reader.line(line);
    reader.end();
  } catch (const Failure& f) {
    throw UsageError("pairs: " + path + " line " + std::to_string(std::max(info.lines, 1L)) + ": " + f.text);
  }
}

void sampling_time(const Block& b, int& date, int& time) {
  // The reader let only blocks through that have an instant.
  program::sampling_instant(b.jday, b.utc, b.local_time, date, time);
  nextime(date, time, 0);
}

}  // namespace vanta::cli::pairs
