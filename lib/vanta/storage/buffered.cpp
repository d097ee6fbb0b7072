// Buffered files: files that live in memory only, their steps held in the
// file's step store as they are written.
#include <algorithm>
#include <climits>
#include <string>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {
namespace {

std::string date_time(int jdate, int jtime) { return fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6); }

void copy_description(FileSlot& file, const FileDescription& d, int hsize) {
  file.FTYPE = d.FTYPE;
  file.NVARS = d.NVARS;
  file.SDATE = d.SDATE;
  file.STIME = d.STIME;
  file.TSTEP = d.TSTEP;
  file.MXREC = 0;
  file.GDNAM = pad(d.GDNAM, NAMLEN3);
  file.NCOLS = d.NCOLS;
  file.NROWS = d.NROWS;
  file.NLAYS = d.NLAYS;
  file.NTHIK = d.NTHIK;
  file.GDTYP = d.GDTYP;
  file.P_ALP = d.P_ALP;
  file.P_BET = d.P_BET;
  file.P_GAM = d.P_GAM;
  file.XCENT = d.XCENT;
  file.YCENT = d.YCENT;
  file.XORIG = d.XORIG;
  file.YORIG = d.YORIG;
  file.XCELL = d.XCELL;
  file.YCELL = d.YCELL;
  file.VGTYP = d.VGTYP;
  file.VGTOP = d.VGTOP;
  const int levels = layout::layer_boundaries(d.NLAYS, MAXLAYS3);
  std::copy_n(d.VGLVLS.begin(), levels, file.VGLVLS.begin());
  file.HSIZE3 = hsize;
}

// The step J = jdate:jtime and its neighbours one time step either side;
// `slot` is the slot of the step's record.
struct StepToWrite {
  int jdate = 0, jtime = 0;
  int prev_date = 0, prev_time = 0;
  int next_date = 0, next_time = 0;
  int slot = 0;
};

StepToWrite step_to_write(int tstep, int jdate, int jtime, int step) {
  StepToWrite s;
  s.jdate = jdate;
  s.jtime = jtime;
  if (tstep == 0) return s;
  const int delta = step_size(tstep);
  s.prev_date = s.next_date = jdate;
  s.prev_time = s.next_time = jtime;
  nextime(s.prev_date, s.prev_time, -delta);
  nextime(s.next_date, s.next_time, delta);
  s.slot = (step + 1) % 2;
  return s;
}

bool same_step(int adate, int atime, int bdate, int btime) { return adate == bdate && atime == btime; }

// Moves the variable's held steps to take in the step being written; false
// (nothing changed) when the step is neither held nor next to the held ones.
bool hold_step(VariableSlot& v, int tstep, const StepToWrite& s) {
  if (tstep == 0) {
    v.DATEA3 = v.TIMEA3 = v.DATEB3 = v.TIMEB3 = 0;
    return true;
  }
  if (v.DATEA3 == NOVALUE3) {  // nothing held yet
    v.DATEA3 = s.jdate;
    v.TIMEA3 = s.jtime;
    v.HALF3 = s.slot;
  } else if (same_step(v.DATEB3, v.TIMEB3, s.prev_date, s.prev_time)) {  // after the later step
    v.DATEA3 = v.DATEB3;
    v.TIMEA3 = v.TIMEB3;
    v.DATEB3 = s.jdate;
    v.TIMEB3 = s.jtime;
    v.HALF3 = 1 - s.slot;
  } else if (same_step(v.DATEA3, v.TIMEA3, s.next_date, s.next_time)) {  // before the earlier step
    v.DATEB3 = v.DATEA3;
    v.TIMEB3 = v.TIMEA3;
    v.DATEA3 = s.jdate;
    v.TIMEA3 = s.jtime;
    v.HALF3 = s.slot;
  } else if (v.DATEB3 == NOVALUE3 && same_step(v.DATEA3, v.TIMEA3, s.prev_date, s.prev_time)) {
    v.DATEB3 = s.jdate;  // second step after a lone first one
    v.TIMEB3 = s.jtime;
  } else if (!same_step(v.DATEA3, v.TIMEA3, s.jdate, s.jtime) &&
             !same_step(v.DATEB3, v.TIMEB3, s.jdate, s.jtime)) {
    return false;
  }
  return true;
}

Outcome hold_step_or_warn(const FileSlot& file, VariableSlot& v, const StepToWrite& s) {
  if (hold_step(v, file.TSTEP, s)) return {};
  return Outcome::failure({message({"Date/time being written to BUFFERED file " + pad(file.LNAME3, NAMLEN3) + ":" +
                                        date_time(s.jdate, s.jtime),
                                    "Last date/time  written:" + date_time(v.DATEA3, v.TIMEA3)}),
                           warning("WRITE3/WRBUF3", s.jdate, s.jtime, "Out-of-order write to BUFFERED file ")});
}

bool put_by_type(int fid, int vid, int vtype, int size, int slot, int tstep, const void* buffer) {
  if (vtype == M3INT) return bufput3i(fid, vid, size, slot, tstep, static_cast<const int*>(buffer));
  if (vtype == M3DBLE) return bufput3d(fid, vid, size, slot, tstep, static_cast<const double*>(buffer));
  return bufput3(fid, vid, size, slot, tstep, static_cast<const float*>(buffer));
}

// A buffered file made from FDESC3 in the reserved slot `fid`.
Outcome create_buffered(int fid) {
  if (fid < 1 || fid > MAXFILES3) return warning("OPEN3/CRTBUF3", 0, 0, "Bad file index for BUFFERED file:" + fmt_i(fid, 9));
  FileSlot& file = open_file_table().slot(fid);
  const FileDescription& d = FDESC3;
  const layout::FileType* type = layout::file_type(d.FTYPE);
  const layout::Shape shape{d.NCOLS, d.NROWS, d.NLAYS, d.NTHIK};
  long long size = 0;
  const layout::SizeFault fault = layout::layer_size(d.FTYPE, shape, size);
  if (!type || !type->bufferable || fault == layout::SizeFault::Negative)
    return routine_warning("CRTBUF3", {"BUFFERED-file creation error for file " + pad(file.LNAME3, NAMLEN3),
                                       "ILLEGAL FILE TYPE." + fmt_i(d.FTYPE, 5)});
  // the variable list has room for MXVARS3 entries; a description that asks
  // for more (or fewer than none) cannot be taken in
  if (d.NVARS < 0 || d.NVARS > MXVARS3)
    return warning("OPEN3/CRTBUF3", 0, 0,
                   "Bad number of variables for BUFFERED file " + pad(file.LNAME3, NAMLEN3) + ":" + fmt_i(d.NVARS, 9));
  // a step too large for the store's sizes is refused before anything is
  // allocated
  if (fault == layout::SizeFault::TooLarge)
    return warning("OPEN3/CRTBUF3", 0, 0, layout::size_message(fault, d.FTYPE, shape, file.LNAME3));
  const int hsize = static_cast<int>(size);
  take_kind(fid, BUFFILE3);
  copy_description(file, d, hsize);

  file.vars.assign(static_cast<std::size_t>(d.NVARS), VariableSlot{});
  for (int v = 1; v <= d.NVARS; ++v) {
    VariableSlot& var = file.var(v);
    var.VNAME = pad(d.VNAME[static_cast<std::size_t>(v - 1)], NAMLEN3);
    var.UNITS = pad(d.UNITS[static_cast<std::size_t>(v - 1)], NAMLEN3);
    var.VTYPE = d.VTYPE[static_cast<std::size_t>(v - 1)];
    var.VARID3 = 0;
    var.DATEA3 = var.TIMEA3 = var.DATEB3 = var.TIMEB3 = NOVALUE3;
    var.HALF3 = 0;
    if (var.VTYPE == M3DBLE)
      return warning("OPEN3/CRTBUF3", 0, 0, "DOUBLE PRECISION BUFFERRED not supported for " + var.VNAME);
  }
  return bufcre3(fid, d.NVARS, d.NLAYS, hsize, d.VTYPE.data(), d.TSTEP) ? Outcome() : Outcome::failure();
}

// Record `step` (the step jdate:jtime) of variable `vid` (vid < 1: every
// variable) of the buffered file in slot `fid`.
Outcome write_buffered(int fid, int vid, int jdate, int jtime, int step, const void* buffer) {
  if (fid < 1 || fid > MAXFILES3)
    return warning("WRITE3/WRBUF3", jdate, jtime, "Bad file index for BUFFERED file:" + fmt_i(fid, 9));
  FileSlot& file = open_file_table().slot(fid);
  const long long whole = static_cast<long long>(file.NLAYS) * file.HSIZE3;
  const int size = whole < 0 || whole > INT_MAX ? -1 : static_cast<int>(whole);
  const StepToWrite s = step_to_write(file.TSTEP, jdate, jtime, step);
  const int nvars = std::min(file.NVARS, static_cast<int>(file.vars.size()));

  if (vid >= 1) {
    if (vid > nvars)
      return warning("WRITE3/WRBUF3", jdate, jtime,
                     "Bad variable index for BUFFERED file " + pad(file.LNAME3, NAMLEN3) + ":" + fmt_i(vid, 9));
    VariableSlot& var = file.var(vid);
    Outcome held = hold_step_or_warn(file, var, s);
    if (!held.ok()) return held;
    return put_by_type(fid, vid, var.VTYPE, size, s.slot, file.TSTEP, buffer) ? Outcome() : Outcome::failure();
  }

  // all variables, one after the other in the caller's buffer
  const auto* values = static_cast<const float*>(buffer);
  for (int v = 1; v <= nvars; ++v) {
    VariableSlot& var = file.var(v);
    if (var.VTYPE != M3REAL) return warning("WRITE3/WRBUF3", jdate, jtime, "ALLVAR3 non-REAL types not supported");
    Outcome held = hold_step_or_warn(file, var, s);
    if (!held.ok()) return held;
    const long long offset = static_cast<long long>(v - 1) * std::max(size, 0);
    if (!bufput3(fid, v, size, s.slot, file.TSTEP, values + offset))
      return warning("WRITE3/WRBUF3", jdate, jtime, "Failure writing " + var.VNAME + " to " + pad(file.LNAME3, NAMLEN3));
  }
  file.MXREC = std::max(file.MXREC, step);
  return {};
}

// A buffered file: its steps are its step store's blocks.
class BufferedFile final : public StorageFile {
 public:
  using StorageFile::StorageFile;
  bool created_on_open() const override { return true; }
  bool steps_in_memory() const override { return true; }

  Outcome open(const OpenRequest&) override {
    return Outcome::failure(
        {message({"Error opening \"BUFFERED\" file " + slot().LNAME3}), message({"File has not yet been created."})});
  }
  Outcome create(const std::string&, std::string_view) override { return create_buffered(fid()); }

  // The file has no header: it was made by this run, from its description.
  Outcome describe(std::string_view) override {
    FileDescription& d = FDESC3;
    const LibraryState& st = library_state();
    d.EXEC_ID = pad(st.EXECID3, DESCLEN3);
    d.CDATE = d.WDATE = st.RUNDATE3;
    d.CTIME = d.WTIME = st.RUNTIME3;
    d.UPNAM = std::string(QMARK3);
    d.FDESC.fill(std::string(DESCLEN3, ' '));
    d.UPDSC.fill(std::string(DESCLEN3, ' '));
    return {};
  }
  std::string access_line(const std::string& access) const override {
    return "BUFFERED \"file\" opened as " + access;
  }
  // Steps are never read: they are held as written.
  Outcome read_flags(int, int, int*, const FlagRequest&) override { return Outcome::failure(); }
  Outcome read_values(int, const int*, const int*, int, int, void*) override { return Outcome::failure(); }
  Outcome write_values(int vid, const int flag[2], int irec, const int*, const int*, int,
                       const void* buffer) override {
    return write_buffered(fid(), vid, flag[0], flag[1], irec, buffer);
  }
  Outcome sync() override { return {}; }
  CloseResult close() override { return {}; }
};

}  // namespace

bool crtbuf3(int fid) {
  const ApiGuard api_guard;
  return report(create_buffered(fid));
}

bool wrbuf3(int fid, int vid, int jdate, int jtime, int step, const void* buffer) {
  const ApiGuard api_guard;
  return report(write_buffered(fid, vid, jdate, jtime, step, buffer));
}

std::unique_ptr<StorageFile> make_buffered_file(int fid) { return std::make_unique<BufferedFile>(fid); }

}  // namespace vanta
