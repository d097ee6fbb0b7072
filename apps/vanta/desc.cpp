// vanta desc: the description of a file opened read-only: the opening
// report, the variables and the time steps present.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/core/table.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/report.hpp"

namespace vanta::cli {

namespace {

// The logical name the tool binds a path to.
constexpr std::string_view OWN_NAME = "VANTA_DESC";

// NAME is a logical name when a variable of that name is set; otherwise it
// is a path, bound to the tool's own logical name.
std::string logical_name(std::string_view name) {
  const std::string text(name);
  if (name.size() <= static_cast<std::size_t>(NAMLEN3) && std::getenv(text.c_str())) return text;
  std::error_code ec;
  if (!std::filesystem::exists(text, ec))
    throw UsageError("desc: \"" + text + "\" is neither a logical name that is set nor an existing file");
  if (!setenvvar(OWN_NAME, text)) throw UsageError("desc: cannot bind \"" + text + "\" to a logical name");
  return std::string(OWN_NAME);
}


// The log of the run, where the opening report can be read back: the file
// LOGFILE names, or else a scratch file of the tool's own whose lines go on
// to standard error at the end (where the log would otherwise have gone).
class RunLog {
 public:
  RunLog() {
    const char* set = std::getenv("LOGFILE");
    if (set && *set && std::string_view(set) != "/dev/null") {
      path_ = set;
      return;
    }
    echo_ = !(set && *set);
    std::string dir = (std::filesystem::temp_directory_path() / "vanta-desc-XXXXXX").string();
    if (!::mkdtemp(dir.data())) throw UsageError("desc: cannot make a scratch directory for the log");
    scratch_ = dir;
    path_ = dir + "/log";
    if (!setenvvar("LOGFILE", path_)) throw UsageError("desc: cannot direct the log to a scratch file");
  }
  ~RunLog() {
    if (scratch_.empty()) return;
    if (echo_)
      for (const std::string& line : lines()) std::fprintf(stderr, "%s\n", line.c_str());
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const int unit = junit();
    if (unit_open(unit, path_, {UnitStatus::Old, UnitAction::Read, true}) != 0) return out;
    std::string line;
    while (unit_read_line(unit, line) == 0) out.push_back(line);
    unit_close(unit);
    return out;
  }

  // The report the opening just wrote: the log's lines after its last
  // separating line (six blanks).
  std::vector<std::string> opening_report() const {
    const std::vector<std::string> all = lines();
    std::size_t from = all.size();
    while (from > 0 && all[from - 1] != "      ") --from;
    if (from == 0) throw UsageError("desc: the opening report is not in the log " + path_);
    return {all.begin() + static_cast<long>(from), all.end()};
  }

 private:
  std::string path_;
  std::string scratch_;
  bool echo_ = false;
};

// A report line without the log's five-blank indent.
std::string unindented(const std::string& line) {
  const std::string_view text(line);
  return std::string(text.substr(0, 5) == "     " ? text.substr(5) : text);
}

// A text field of the description: up to a NUL (fields not read keep
// their initial zero bytes), without trailing blanks, with control
// characters shown as the log shows them so that a field stays on its line.
std::string field(const std::string& text) { return printable(trim(text.substr(0, text.find('\0')))); }

std::string type_name(int vtype) {
  switch (vtype) {
    case M3INT:
      return "INT";
    case M3REAL:
      return "REAL";
    case M3DBLE:
      return "DOUBLE";
    default:
      return std::to_string(vtype);
  }
}

// Horizontal grid types that the projection set-ups know.
std::string_view grid_type_name(int gdtyp) {
  switch (gdtyp) {
    case 2: return "Lambert conformal conic";
    case 6: return "polar stereographic";
    case 7: return "equatorial Mercator";
    case 8: return "transverse Mercator";
    case 9: return "Albers equal-area conic";
    default: return {};
  }
}

// The shortest text that reads back as the same value.
template <class Number>
std::string number_text(Number value) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

template <class Number>
std::string field_value(std::string_view name, Number value) {
  return std::string(name) + " " + number_text(value);
}

// The grid and the vertical layers, from the description record.
void say_grid_and_layers(const FileDescription& d) {
  const std::string_view type = grid_type_name(d.GDTYP);
  say("Horizontal grid: " + field_value("GDTYP", d.GDTYP) +
      (type.empty() ? std::string() : " (" + std::string(type) + ")"));
  say("Projection: " + field_value("P_ALP", d.P_ALP) + ", " + field_value("P_BET", d.P_BET) + ", " +
      field_value("P_GAM", d.P_GAM) + ", " + field_value("XCENT", d.XCENT) + ", " + field_value("YCENT", d.YCENT));
  say("Origin: " + field_value("XORIG", d.XORIG) + ", " + field_value("YORIG", d.YORIG));
  say("Cell size: " + field_value("XCELL", d.XCELL) + ", " + field_value("YCELL", d.YCELL));
  say("Size: " + field_value("NCOLS", d.NCOLS) + ", " + field_value("NROWS", d.NROWS) + ", " +
      field_value("NTHIK", d.NTHIK));
  say("Vertical grid: " + field_value("VGTYP", d.VGTYP) + ", " + field_value("VGTOP", d.VGTOP));
  const int layers = std::clamp(d.NLAYS, 0, MAXLAYS3);
  say("Layers: " + std::to_string(d.NLAYS) + " (layer, VGLVLS of its bottom and top)");
  for (int k = 0; k < layers; ++k) {
    const auto bottom = static_cast<std::size_t>(k);
    say(std::to_string(k + 1) + " " + number_text(d.VGLVLS[bottom]) + " " + number_text(d.VGLVLS[bottom + 1]));
  }
}

// The steps of the file's records whose time-step flags are set for every
// variable.
std::vector<std::pair<int, int>> steps_present(int fid, const FileDescription& d) {
  std::vector<std::pair<int, int>> steps;
  const int records = d.TSTEP == 0 ? 1 : d.MXREC;
  int date = d.TSTEP == 0 ? 0 : d.SDATE, time = d.TSTEP == 0 ? 0 : d.STIME;
  for (int r = 1; r <= records; ++r) {
    bool present = d.NVARS > 0;
    for (int v = 1; present && v <= d.NVARS; ++v) {
      int slot = fid, step = 0;
      present = rdtflag(slot, v, date, time, step, false);
    }
    if (present) steps.emplace_back(date, time);
    nextime(date, time, std::abs(d.TSTEP));
  }
  return steps;
}

}  // namespace

int run_desc(std::span<const std::string_view> args) {
  if (wants_help(args)) {
    std::fputs(DESC_USAGE, out());
    return 0;
  }
  if (args.size() != 1) throw UsageError("desc: expected one file name (try vanta desc --help)");
  const std::string lname = logical_name(args[0]);
  const RunLog log;
  init3();
  if (!open3(lname, FSREAD3, "vanta"))
    throw UsageError("desc: cannot open \"" + std::string(args[0]) + "\" (see the log)");
  const std::vector<std::string> report = log.opening_report();
  const int fid = name2fid(lname);
  const bool complete = desc3(lname);
  const FileDescription& d = FDESC3;

  for (const std::string& line : report)
    if (!is_blank(line)) say(printable(unindented(line)));
  say_grid_and_layers(d);
  say("Variables: " + std::to_string(d.NVARS));
  for (int v = 0; v < d.NVARS; ++v) {
    const auto k = static_cast<std::size_t>(v);
    say(pad(field(d.VNAME[k]), NAMLEN3) + " " + pad(field(d.UNITS[k]), NAMLEN3) + " " + pad(type_name(d.VTYPE[k]), 6) +
        " " + field(d.VDESC[k]));
  }
  const auto steps = steps_present(fid, d);
  say("Time steps present: " + std::to_string(steps.size()));
  for (const auto& [date, time] : steps) say(strprintf("%d %06d", date, time));
  close3(lname);
  if (!complete)
    throw UsageError("desc: some header items of \"" + std::string(args[0]) + "\" could not be read (see the log)");
  return 0;
}

}  // namespace vanta::cli
