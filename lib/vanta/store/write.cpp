#include "vanta/store/write.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/step_cache.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/internal/window.hpp"

namespace vanta {
namespace {

// write3()'s saved state: VANTA_LOG_WRITE is read on the first call only.
struct WriteState {
  bool FIRSTIME = true;
  bool LOGFLAG = true;
};

WriteState& write_state() {
  static WriteState state;
  return state;
}

constexpr std::array<std::string_view, 11> TYPNAMES = {"UNKNOWN", "DGRAPH3", "CUSTOM3", "DCTNRY3",
                                                       "GRDDED3", "BNDARY3", "IDDATA3", "PROFIL3",
                                                       "GRNEST3", "SMATRX3", "UNKNOWN"};

std::string_view type_name(int ftype) {
  if (ftype < -3 || ftype > 6) ftype = -3;
  return TYPNAMES[static_cast<std::size_t>(ftype + 3)];
}

constexpr std::size_t WORD = 4;

const unsigned char* word_at(const void* buffer, long long word) {
  return static_cast<const unsigned char*>(buffer) + static_cast<std::size_t>(word) * WORD;
}

std::string date_time(int jdate, int jtime) { return fmt_i(jdate, 9, 7) + ":" + fmt_i(jtime, 6, 6); }

// write3()'s warning.
Block fail(int jdate, int jtime, std::string message) { return warning("WRITE3", jdate, jtime, std::move(message)); }

// The window of one record of a variable with these dimensions: start 1
// everywhere but the record, counts first index fastest; `values` of them.
struct RecordWindow {
  std::vector<int> start, count;
  long long values = 1;

  RecordWindow(const layout::Axes& axes, const layout::FileType& type, const layout::Shape& shape,
               int irec) {
    const std::vector<long long> counts = layout::record_counts(axes, type, shape);
    start.assign(counts.size(), 1);
    count.assign(counts.size(), 1);
    for (std::size_t i = 0; i + 1 < counts.size(); ++i) {
      count[i] = static_cast<int>(counts[i]);
      values *= counts[i];
    }
    start.back() = irec;
  }
  int rank() const { return static_cast<int>(count.size()); }
};

// One record of a file of the layout's type: its auxiliary lists from the
// front of the buffer (kinds that keep no lists skip them), then the values
// that follow them through wrvars().
Outcome write_record(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const layout::FileType& type = *layout::file_type(s.FTYPE);
  const layout::Shape shape{s.NCOLS, s.NROWS, s.NLAYS, s.NTHIK};
  StorageFile& file = slot_file(fid);
  for (std::size_t a = 0; a < type.aux.size(); ++a) {
    const RecordWindow list(type.aux[a].axes, type, shape, irec);
    Outcome listed = file.write_list(a, list.start.data(), list.count.data(), list.rank(),
                                     word_at(buffer, layout::list_start(type, a, shape)), type.writer);
    if (!listed.ok()) return listed;
  }
  const RecordWindow data(type.data, type, shape, irec);
  return file.write_values(vid, flag, irec, data.start.data(), data.count.data(), static_cast<int>(data.values),
                           word_at(buffer, layout::values_start(type, shape)));
}

const lifecycle::Registration registration{{lifecycle::Layer::Store, [] { write_state() = WriteState{}; }}};
}  // namespace

namespace {

// A write request that passed write3()'s checks.
struct Request {
  std::string file, var;  // the names, trailing blanks removed
  int fid = 0;
  int vid = -1;  // -1: every variable
  bool all = false;
  int irec = 0;
  int flag[2] = {0, 0};
};

// What the checks of a request came to: it goes on to the writer, or it
// ends with this outcome (a failure, or a dictionary's entry written).
struct Checked {
  bool go = false;
  Outcome outcome{};
};

Checked ends(Outcome outcome) { return {false, std::move(outcome)}; }

// The checks of a write3() request, whole records (`by` "VARIABLE") or
// windows ("WINDOW"), up to the record and flag pair; a dictionary's entry
// is written at once.  Nothing has been written to the file when the
// request fails.
Checked check_request(Request& r, std::string_view fname, std::string_view vname, int jdate, int jtime,
                      std::string_view by) {
  r.file = trim(fname);
  r.var = trim(vname);
  r.fid = name2fid(fname);
  if (r.fid < 1) return ends(fail(jdate, jtime, "Invalid file.  FNAME=\"" + r.file));

  WriteState& ws = write_state();
  Outcome outcome;
  if (ws.FIRSTIME) {
    int status = 0;
    ws.LOGFLAG = envyn("VANTA_LOG_WRITE", "Log write operations or not", true, status);
    ws.FIRSTIME = false;
    if (status > 0) outcome.fail(message({"Bad environment vble \"VANTA_LOG_WRITE\""}));
  }
  if (r.var.size() > static_cast<std::size_t>(NAMLEN3))
    outcome.fail(warning("WRITE3", jdate, jtime, "File \"" + r.file + "\" Variable \"" + r.var + "\""))
        .add(message({"Max vble name length 16; actual:" + fmt_i(static_cast<long long>(r.var.size()), 10)}));
  FileSlot& slot = open_file_table().slot(r.fid);
  if (slot.RDONLY3) outcome.fail(message({"File:  " + r.file + " IS READ-ONLY."}));
  if (!outcome.ok())
    return ends(
        outcome.add(fail(jdate, jtime, "Invalid arguments: file=\"" + r.file + "\" or variable=\"" + r.var + "\"")));

  StorageFile& storage = slot_file(r.fid);
  if (slot.VOLATILE3) {
    Outcome synced = storage.sync();
    if (!synced.ok()) return ends(synced.add(fail(jdate, jtime, "Error with disk synch for file:  " + r.file)));
  }
  const bool windows = by != "VARIABLE";
  if (storage.stores_entries() && !windows) return ends(storage.write_entry(vname));

  r.all = same_text(r.var, ALLVAR3);
  const int ftype = slot.FTYPE;
  const layout::FileType* type = layout::file_type(ftype);
  const bool by_variable = ftype == CUSTOM3 || ftype == GRDDED3 || ftype == BNDARY3 || ftype == SMATRX3;
  const bool by_window = type && type->interpolated;
  if ((windows && !by_window) || (!windows && !r.all && !by_variable))
    return ends(fail(jdate, jtime,
                     "File " + r.file + " of type " + std::string(type_name(ftype)) + " WRITE BY " + std::string(by) +
                         " not supported."));
  if (!r.all) {
    std::vector<std::string> names;
    names.reserve(slot.vars.size());
    for (const VariableSlot& v : slot.vars) names.push_back(v.VNAME);
    r.vid = index1(r.var, slot.NVARS, names);
    if (r.vid == 0) return ends(fail(jdate, jtime, "Variable " + r.var + " not in file:  " + r.file));
  }

  r.irec = jstep3(jdate, jtime, slot.SDATE, slot.STIME, step_size(slot.TSTEP));
  if (r.irec < 0)
    return ends(Outcome::failure({message({"Requested date & time:" + fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6),
                                           "File starting date & time:" + fmt_i(slot.SDATE, 9) + ":" +
                                               fmt_i(slot.STIME, 6, 6) + "  time step:" + fmt_i(slot.TSTEP, 10, 6)}),
                                  fail(jdate, jtime, "Time step error writing file:  " + r.file)}));
  // A negative time step keeps only two records, used in turn.
  if (slot.TSTEP < 0) r.irec = ((r.irec - 1) % 2) + 1;
  r.flag[0] = slot.TSTEP == 0 ? 0 : jdate;
  r.flag[1] = slot.TSTEP == 0 ? 0 : jtime;

  // Every type with a writer; event files have none.
  if (!type || !type->writer) return ends(fail(jdate, jtime, "File:  " + r.file + " of unknown type:" + fmt_i(ftype, 5)));
  return {true, {}};
}

// After the writer: the record count and the log line, or the warning.
Outcome written(const Request& r, Outcome outcome, int jdate, int jtime) {
  FileSlot& slot = open_file_table().slot(r.fid);
  // Steps of the record that reads keep are read again from the file.
  const std::uint64_t file_serial = slot_file(r.fid).serial();
  for (int v = r.all ? 1 : r.vid; v <= (r.all ? slot.NVARS : r.vid); ++v)
    step_cache().drop_step(StepKey{file_serial, v, r.irec});
  if (!outcome.ok()) {
    std::string text = "Error writing \"" + r.var + "\" to \"" + r.file + "\"";
    if (slot.TSTEP != 0) text += " for" + date_time(jdate, jtime);
    return outcome.add(fail(jdate, jtime, std::move(text)));
  }
  slot.MXREC = std::max(slot.MXREC, std::abs(r.irec));
  if (write_state().LOGFLAG) {
    const std::string when = slot.TSTEP != 0 ? date_time(jdate, jtime) : std::string();
    if (r.all)
      outcome.add(message({slot.TSTEP != 0 ? "Timestep written to " + r.file + " for date and time " + when
                                           : "Record written to " + r.file}));
    else
      outcome.add(message(
          {slot.TSTEP != 0 ? r.var + " written to " + r.file + " for " + when : r.var + " written to " + r.file}));
  }
  return outcome;
}

// write3() inside the library.
Outcome write_step(std::string_view fname, std::string_view vname, int jdate, int jtime, const void* buffer) {
  Request r;
  Checked checked = check_request(r, fname, vname, jdate, jtime, "VARIABLE");
  if (!checked.go) return std::move(checked.outcome);
  return written(r, write_record(r.fid, r.vid, r.flag, r.irec, buffer), jdate, jtime);
}

// write3_window() inside the library.
Outcome write_window_step(std::string_view fname, std::string_view vname, int jdate, int jtime, const Window& w,
                          const void* buffer) {
  Request r;
  Checked checked = check_request(r, fname, vname, jdate, jtime, "WINDOW");
  if (!checked.go) return std::move(checked.outcome);
  const FileSlot& slot = open_file_table().slot(r.fid);
  StorageFile& file = slot_file(r.fid);
  Outcome outcome;
  if (!file.agreed(window_fits(slot, w, outcome))) return outcome.fail(fail(jdate, jtime, "Bad window dimension(s)"));
  int start[4], count[4];
  long long values = 0;
  const int rank = window_hyperslab(slot, w, r.irec, start, count, values);
  long long offset = 0;  // in words
  for (int v = r.all ? 1 : r.vid; outcome.ok() && v <= (r.all ? slot.NVARS : r.vid); ++v) {
    outcome.add(file.write_window(v, r.flag, r.irec, start, count, rank, word_at(buffer, offset)));
    offset += (slot.var(v).VTYPE == M3DBLE ? 2 : 1) * values;
  }
  return written(r, std::move(outcome), jdate, jtime);
}

}  // namespace

bool write3(std::string_view fname, std::string_view vname, int jdate, int jtime, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_step(fname, vname, jdate, jtime, buffer));
}

bool write3_window(std::string_view fname, std::string_view vname, int jdate, int jtime, int col0, int col1,
                   int row0, int row1, int lay0, int lay1, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_window_step(fname, vname, jdate, jtime, Window{col0, col1, row0, row1, lay0, lay1}, buffer));
}

bool wrvars(int fid, int vid, const int flag[2], int irec, const int* start, const int* count, int size,
            const void* buffer) {
  const ApiGuard api_guard;
  return report(slot_file(fid).write_values(vid, flag, irec, start, count, size, buffer));
}

bool wrtflag(int fid, int vid, const int flag[2], int irec) {
  const ApiGuard api_guard;
  const FileSlot& slot = open_file_table().slot(fid);
  if (vid < 1 && slot.NVARS > 0) return report(message({"Invalid call to WRTFLAG() for file " + slot.LNAME3}));
  return report(slot_file(fid).write_flags(vid, flag, irec));
}

bool wrgrdded(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

bool wrbndary(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

bool wrcustom(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

bool wriddata(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

bool wrprofil(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

// Nest data variables are (TSTEP, SITE-NO, LEVEL) in the file: one value
// per cell and nest, no layer index.
bool wrgrnest(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

// A request for one named variable writes that variable only, with the
// matrix's index lists in front of its values as for all variables.
bool wrsmatrx(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_record(fid, vid, flag, irec, buffer));
}

}  // namespace vanta
