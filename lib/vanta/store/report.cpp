/*
 * Writes the log report of a newly opened file and fills the FDESC3 description on request.
 * opnlog3 reads the execution id first, so any warning about it comes before the report. It then
 * logs name, status, path, type, grid, dimensions, access and time structure, one indented line
 * each. desc3 copies the slot's table fields into FDESC3. It synchronizes volatile files with
 * disk, then leaves the header items to the storage file's describe().
 */
#include "vanta/store/report.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/close.hpp"

namespace vanta {
namespace {

// Indexed by the open status clamped to 0..6, so an out-of-range status prints the question-mark
// entry.
constexpr std::array<std::string_view, 7> SNAME = {
    "????????????????", "OLD:READ-ONLY", "OLD:READ-WRITE", "NEW(READ-WRITE )",
    "UNKNOWN(R-W)",     "NEW(CREAT/TRUNC)", "????????????????"};

// Indexed by the file type plus 4 after clamping to -4..7. Type -3 gives index 1, "KFEVNT3", and
// anything outside the range falls on an "UNKNOWN" end.
constexpr std::array<std::string_view, 12> TYPNAME = {"UNKNOWN", "KFEVNT3", "DGRAPH3", "CUSTOM3",
                                                      "DCTNRY3", "GRDDED3", "BNDARY3", "IDDATA3",
                                                      "PROFIL3", "GRNEST3", "SMATRX3", "UNKNOWN"};


// One report line: the indent, then the text without trailing blanks.
void report(std::string_view text) { log_line("     " + std::string(trim(text))); }

// The status name is padded to 16 columns.
std::string mode_text(int fstatus) { return pad(SNAME[static_cast<std::size_t>(std::clamp(fstatus, 0, 6))], 16); }

std::string type_name(int ftype) {
  return pad(TYPNAME[static_cast<std::size_t>(std::clamp(ftype, -4, 7) + 4)], 8);
}

// Volatile and read-only are independent, giving four texts, each padded to 20 columns.
std::string access_text(const FileSlot& s) {
  const char* text = s.VOLATILE3 ? (s.RDONLY3 ? "VOLATILE READONLY" : "VOLATILE READWRITE")
                                 : (s.RDONLY3 ? "READONLY" : "READWRITE");
  return pad(text, 20);
}

// Gives the start as numbers and also in the readable form of dt2str.
std::string start_line(const FileSlot& s) {
  return "Starting date and time" + right(s.SDATE, 9) + ":" + right_zero(s.STIME, 6, 6) + " (" +
         std::string(trim(dt2str(s.SDATE, s.STIME))) + ")";
}

}  // namespace

void opnlog3(int fid, std::string_view path, int fstatus) {
  const ApiGuard api_guard;
  const FileSlot& s = open_file_table().slot(fid);

  StorageFile& file = slot_file(fid);
  std::string exec_id;
  // The warning of an unreadable id comes before the report.
  const bool have_exec_id = vanta::report(file.exec_id(exec_id));

  // A nearly blank line sets each file's report apart in the log.
  log_line("      ");
  report(quoted(trim(s.LNAME3)) + " opened as " + mode_text(fstatus));
  report("File name " + quoted(trim(path)));
  report("File type " + type_name(s.FTYPE));
  if (have_exec_id) report("Execution ID " + quoted(trim(exec_id)));
  report("Grid name " + quoted(trim(s.GDNAM)));

  std::string dims = "Dimensions: " + std::to_string(s.NROWS) + " rows, " + std::to_string(s.NCOLS) + " cols, " +
                     std::to_string(s.NLAYS) + " lays, " + std::to_string(s.NVARS) + " vbles";
  // NTHIK means boundary thickness here, but for event files it is the maximum records per cell.
  if (s.FTYPE == BNDARY3) dims += ", " + std::to_string(s.NTHIK) + " cells thick";
  if (s.FTYPE == KFEVNT3)
    dims += ", " + std::to_string(s.NTHIK) + " max recs/cell, " + std::to_string(s.MXREC) + " total recs";
  report(dims);

  report(file.access_line(access_text(s)));

  // Event files report their start and record count, time-independent files one line, and stepped
  // files start, step and record count.
  if (s.FTYPE == KFEVNT3) {
    report(start_line(s));
    report("Maximum current record number" + right_zero(s.MXREC, 11, 6));
  } else if (s.TSTEP == 0) {
    report("Time-independent data.");
  } else {
    report(start_line(s));
    // The time step is also shown as hh:mm:ss, from its absolute size.
    report(pad("Timestep", 29) + right_zero(s.TSTEP, 11, 6) + " (" + std::string(trim(hhmmss(step_size(s.TSTEP)))) +
           " hh:mm:ss)");
    report("Maximum current record number" + right(s.MXREC, 10));
  }
}

namespace {

// desc3() inside the library.
Outcome describe_file(std::string_view fname) {
  // Both 0 (not open, or library not initialized) and -1 (name too long) end here.
  const int fid = name2fid(fname);
  if (fid <= 0) return warning("DESC3", 0, 0, "Invalid file name argument " + quoted(fname));
  const FileSlot& s = open_file_table().slot(fid);
  FileDescription& d = FDESC3;

  d.FTYPE = s.FTYPE;
  d.NVARS = s.NVARS;
  // The loop is capped at the table's variable count, so a larger NVARS never indexes past the
  // stored variables.
  const int nvars = std::clamp(s.NVARS, 0, static_cast<int>(s.vars.size()));
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    d.VNAME[i] = pad(s.var(v).VNAME, NAMLEN3);
    d.UNITS[i] = pad(s.var(v).UNITS, NAMLEN3);
    d.VTYPE[i] = s.var(v).VTYPE;
  }
  // Dictionary files give only the type and variables; every other field of FDESC3 keeps what it
  // held before.
  if (s.FTYPE != DCTNRY3) {
    d.SDATE = s.SDATE;
    d.STIME = s.STIME;
    d.TSTEP = s.TSTEP;
    d.MXREC = s.MXREC;
    d.NCOLS = s.NCOLS;
    d.NROWS = s.NROWS;
    d.NLAYS = s.NLAYS;
    d.NTHIK = s.NTHIK;
    d.GDTYP = s.GDTYP;
    d.P_ALP = s.P_ALP;
    d.P_BET = s.P_BET;
    d.P_GAM = s.P_GAM;
    d.XCENT = s.XCENT;
    d.YCENT = s.YCENT;
    d.XORIG = s.XORIG;
    d.YORIG = s.YORIG;
    d.XCELL = s.XCELL;
    d.YCELL = s.YCELL;
    d.GDNAM = pad(s.GDNAM, NAMLEN3);
    d.VGTYP = s.VGTYP;
    d.VGTOP = s.VGTOP;
    // Only the leading level boundaries are copied; the rest of d.VGLVLS keeps its earlier values.
    const int n = layout::layer_boundaries(s.NLAYS, MAXLAYS3 + 1);
    std::copy_n(s.VGLVLS.begin(), n, d.VGLVLS.begin());
  }

  StorageFile& file = slot_file(fid);
  // A failed synchronization ends the call before the header is read.
  if (s.VOLATILE3) {
    Outcome synced = file.sync();
    if (!synced.ok()) return synced.add(warning("DESC3", 0, 0, "Error with disk synch for file " + pad(s.LNAME3, NAMLEN3)));
  }
  return file.describe(fname);
}

}  // namespace

// Holds the API lock, so the FDESC3 fields are filled without another library call in between.
bool desc3(std::string_view fname) {
  const ApiGuard api_guard;
  return report(describe_file(fname));
}

}  // namespace vanta
