#include "vanta/store/read.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/step_reads.hpp"
#include "vanta/storage/internal/steps.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/internal/read_extents.hpp"
#include "vanta/store/internal/step_flags.hpp"
#include "vanta/store/internal/window.hpp"
#include "vanta/store/open.hpp"

namespace vanta {
namespace {

const char* type_name(int ftype) {
  switch (ftype) {
    case KFEVNT3: return "KFEVNT3";
    case DGRAPH3: return "DGRAPH3";
    case DCTNRY3: return "DCTNRY3";
    case IDDATA3: return "IDDATA3";
    case PROFIL3: return "PROFIL3";
    case GRNEST3: return "GRNEST3";
    default: return "UNKNOWN";
  }
}


// One interp3()/interpx() request.  The texts of its messages are built
// only when a message is written: a request served from the held steps
// makes no string at all.
class Interpolation {
 public:
  Interpolation(std::string_view fname, std::string_view vname, std::string_view caller, const char* suffix,
                int jdate, int jtime)
      : fname_(fname), vname_(vname), caller_name_(caller), suffix_(suffix), jdate_(jdate), jtime_(jtime) {}

  // What the request comes to: the values in `buffer`, or a failure with
  // its lines.
  Outcome run(const std::optional<Window>& window, int bsize, void* buffer) {
    if (!serve(window, bsize, buffer)) noted_.fail();
    return std::move(noted_);
  }

 private:
  bool serve(const std::optional<Window>& window, int bsize, void* buffer) {
    if (!library_state().INITDONE3) init3();
    if (!check_names(fname_, vname_)) return false;
    if (!find_file()) return false;
    FileSlot& s = open_file_table().slot(fid_);
    const auto extents = read_extents(s);
    if (!extents)
      return fail("Can not interpolate:  file \"" + std::string(trim(fil16())) + "\" of type " + type_name(s.FTYPE));
    extents_ = *extents;
    if (!window && !check_size(s, bsize)) return false;
    if (window && !check_window(s, *window)) return false;
    if (!find_variable(s)) return false;
    if (!choose_steps()) return false;
    const StorageFile& file = slot_file(fid_);
    if (file.reads_together()) {
      if (read_count_ > 0 && !read_steps()) return false;
    } else if (!file.steps_in_memory()) {
      return interpolate_held(window, buffer);
    }
    return interpolate(window, buffer);
  }

  bool fail(const std::string& text) { return fail_at(jdate_, jtime_, text); }
  bool fail_at(int jdate, int jtime, const std::string& text) {
    noted_.fail(warning(caller(), jdate, jtime, text));
    return false;
  }

  // Whether the flag of the step at JDATE:JTIME is the step's; the check's
  // lines are noted either way.
  bool step_flag(int jdate, int jtime, int& step) {
    int fid = fid_;
    const Outcome checked = check_step_flag(fid, vid_, jdate, jtime, step, true);
    noted_.note(checked);
    return checked.ok();
  }

  std::string caller() const { return pad(std::string(trim(caller_name_)) + suffix_, 24); }
  std::string fil16() const { return pad(fname_, NAMLEN3); }
  std::string var16() const { return pad(vname_, NAMLEN3); }
  std::string file_name() const { return std::string(fname_); }

  bool check_names(std::string_view fname, std::string_view vname) {
    const std::size_t lf = trimmed_length(fname), lv = trimmed_length(vname);
    if (lf > static_cast<std::size_t>(NAMLEN3))
      noted_.add(message({"Max file name length 16; actual:" + fmt_i(static_cast<long long>(lf), 10)}));
    if (lv > static_cast<std::size_t>(NAMLEN3))
      noted_.add(message({"Max vble name length 16; actual:" + fmt_i(static_cast<long long>(lv), 10)}));
    if (lf <= static_cast<std::size_t>(NAMLEN3) && lv <= static_cast<std::size_t>(NAMLEN3)) return true;
    noted_.add(message({"File \"" + fil16() + "\" Variable \"" + var16() + "\""}));
    return fail("Invalid variable or file name arguments");
  }

  // The names were checked to be at most 16 characters long before their
  // trailing blanks, so the names as given are their 16-character forms.
  // Nothing is noted yet: the routines that find and open the file log
  // their own lines.
  bool find_file() {
    fid_ = name2fid(fname_);
    if (fid_ > 0) return true;
    const std::string fil16 = this->fil16();
    if (!open3(fil16, FSREAD3, caller())) return fail("Could not open " + file_name());
    OpenFileTable& t = open_file_table();
    for (int fid = 1; fid <= MAXFILES3; ++fid) {
      if (same_text(t.slot(fid).LNAME3, fil16)) {
        fid_ = fid;
        return true;
      }
    }
    return fail("Error accessing " + file_name());
  }

  bool check_size(const FileSlot& s, int bsize) {
    const int actual = s.NLAYS * s.HSIZE3;
    if (bsize == actual) return true;
    return fail("Size error for " + std::string(trim(var16())) + " from " + std::string(trim(fil16())) +
                "--REQ:" + fmt_i(bsize, 7) + " ACT:" + fmt_i(actual, 7));
  }

  // The window of an interpx() request; a bad one on any process of a
  // shared file stops every process before the collective read.
  bool check_window(const FileSlot& s, const Window& w) {
    return slot_file(fid_).agreed(window_fits(s, w, noted_)) || fail("Bad window dimension(s)");
  }

  bool find_variable(const FileSlot& s) {
    vid_ = find_vid(fid_, vname_);
    if (vid_ == 0) return fail("Variable \"" + std::string(trim(var16())) + "\" not in file " + file_name());
    vtype_ = s.var(vid_).VTYPE;
    if (vtype_ != M3REAL && vtype_ != M3DBLE)
      return fail("Variable \"" + std::string(trim(var16())) + "\" not of type REAL/DOUBLE in file " + file_name());
    return true;
  }

  std::string not_available() const {
    const FileSlot& s = open_file_table().slot(fid_);
    return fmt_i(jdate_, 7, 7) + ":" + fmt_i(jtime_, 6, 6) + " n/a for " + std::string(trim(var16())) + " from " +
           std::string(trim(fil16())) + " (" + fmt_i(s.SDATE, 7, 7) + ":" + fmt_i(s.STIME, 6, 6) + " by" +
           fmt_i(s.TSTEP, 8) + ")";
  }

  std::string step_missing() const {
    return "Time step not available for \"" + std::string(trim(var16())) + "\" from " + file_name();
  }

  // Decides which steps are held after this request, what must be read, and
  // the weights of the earlier (p_) and later (q_) step.
  bool choose_steps() {
    FileSlot& s = open_file_table().slot(fid_);
    VariableSlot& v = s.var(vid_);
    if (s.TSTEP == 0) return choose_time_independent(v);
    if (slot_file(fid_).steps_in_memory()) return choose_buffered(s, v);
    if (s.TSTEP < 0) return choose_alternating(v);
    return choose_stepped(s, v);
  }

  bool choose_time_independent(VariableSlot& v) {
    if (slot_file(fid_).steps_in_memory()) {
      if (v.DATEA3 != 0) return not_yet_written();
    } else if (v.DATEA3 != 0) {
      int step = 0;
      if (!step_flag(0, 0, step))
        return fail_at(0, 0, "Record not available for \"" + std::string(trim(var16())) + "\" from file " + file_name());
      request_read(record_of(1, 0, 0), 1, 0);
    }
    v.DATEA3 = v.TIMEA3 = v.DATEB3 = v.TIMEB3 = v.HALF3 = 0;
    p_ = 1;
    q_ = 0;
    return true;
  }

  bool not_yet_written() {
    return fail("Variable \"" + std::string(trim(var16())) + "\" not yet written to BUFFERED file \"" +
                std::string(trim(fil16())) + "\".");
  }

  // A buffered file of negative time step keeps its last two steps: as
  // for such a file on disk, only a step it holds is served, as it stands.
  bool choose_buffered_alternating(const VariableSlot& v) {
    const auto holds = [&](int date, int time) {
      return date != NOVALUE3 && secsdiff(date, time, jdate_, jtime_) == 0;
    };
    if (holds(v.DATEA3, v.TIMEA3)) {
      p_ = 1;
      q_ = 0;
      return true;
    }
    if (holds(v.DATEB3, v.TIMEB3)) {
      p_ = 0;
      q_ = 1;
      return true;
    }
    if (v.DATEA3 == NOVALUE3) return not_yet_written();
    return fail(step_missing() + " (a file with a negative time step serves only the steps it holds)");
  }

  bool choose_buffered(const FileSlot& s, const VariableSlot& v) {
    if (s.TSTEP < 0) return choose_buffered_alternating(v);
    const int period = time2sec(s.TSTEP);
    if (v.DATEA3 >= 0) {
      const int d = secsdiff(v.DATEA3, v.TIMEA3, jdate_, jtime_);
      if (d < 0) return fail(not_available());
      if (d > 0) {
        if (v.DATEB3 == NOVALUE3) return fail(not_available());
        const int d2 = secsdiff(jdate_, jtime_, v.DATEB3, v.TIMEB3);
        if (d2 < 0 || d2 > period) return fail(not_available());
      }
      q_ = static_cast<double>(d) / period;
      p_ = 1.0 - q_;
      return true;
    }
    if (v.DATEB3 != NOVALUE3 && secsdiff(v.DATEB3, v.TIMEB3, jdate_, jtime_) == 0) {
      p_ = 0;
      q_ = 1;
      return true;
    }
    return not_yet_written();
  }

  // A file that keeps its last two steps in two records used in turn: only
  // a step the file holds can be served, as it stands.
  bool choose_alternating(VariableSlot& v) {
    if (v.DATEA3 > 0 && v.DATEB3 == NOVALUE3 && secsdiff(v.DATEA3, v.TIMEA3, jdate_, jtime_) == 0) {
      p_ = 1;
      q_ = 0;
      return true;
    }
    int step = 0;
    if (!step_flag(jdate_, jtime_, step))
      return fail(step_missing() + " (a file with a negative time step serves only the steps it holds)");
    v.HALF3 = 0;
    v.DATEA3 = jdate_;
    v.TIMEA3 = jtime_;
    v.DATEB3 = v.TIMEB3 = NOVALUE3;
    request_read(record_of(step, jdate_, jtime_), 1, 0);
    p_ = 1;
    q_ = 0;
    return true;
  }

  bool choose_stepped(const FileSlot& s, VariableSlot& v) {
    const int period = time2sec(s.TSTEP);
    int d = 0;
    bool held = false;
    if (v.DATEA3 > 0) {
      d = secsdiff(v.DATEA3, v.TIMEA3, jdate_, jtime_);
      const bool pair = v.DATEB3 != NOVALUE3;
      if ((d >= 0 && d <= period && pair) || d == 0) {
        held = true;
      } else if (d > period && d <= 2 * period && pair) {
        int ndate = v.DATEB3, ntime = v.TIMEB3;
        nextime(ndate, ntime, s.TSTEP);
        int step = 0;
        if (!step_flag(ndate, ntime, step)) return fail_at(ndate, ntime, step_missing());
        const int slot = v.HALF3;
        v.HALF3 = 1 - v.HALF3;
        v.DATEA3 = v.DATEB3;
        v.TIMEA3 = v.TIMEB3;
        v.DATEB3 = ndate;
        v.TIMEB3 = ntime;
        d -= period;
        request_read(record_of(step, ndate, ntime), 1, slot);
        held = true;
      }
    }
    if (!held) {
      int date1 = 0, time1 = 0;
      if (!currstep(jdate_, jtime_, s.SDATE, s.STIME, s.TSTEP, date1, time1)) return fail(not_available());
      int date2 = date1, time2 = time1;
      nextime(date2, time2, s.TSTEP);
      int rec1 = 0, rec2 = 0;
      if (!step_flag(date1, time1, rec1)) return fail_at(date1, time1, step_missing());
      d = secsdiff(date1, time1, jdate_, jtime_);
      if (step_flag(date2, time2, rec2)) {
        v.HALF3 = 0;
        v.DATEA3 = date1;
        v.TIMEA3 = time1;
        v.DATEB3 = date2;
        v.TIMEB3 = time2;
        request_read(record_of(rec1, date1, time1), 2, 0);
      } else if (d == 0) {
        v.HALF3 = 0;
        v.DATEA3 = date1;
        v.TIMEA3 = time1;
        v.DATEB3 = v.TIMEB3 = NOVALUE3;
        request_read(record_of(rec1, date1, time1), 1, 0);
      } else {
        return fail_at(date2, time2, step_missing());
      }
    }
    q_ = static_cast<double>(d) / period;
    p_ = 1.0 - q_;
    return true;
  }

  // The record a read starts at: the one rdtflag() checked, or for a
  // file-list sequence the sequence's own record of the step, since the
  // sequence's block is filled from whichever members hold its steps.
  int record_of(int checked, int jdate, int jtime) const {
    return slot_file(fid_).record_of(checked, jdate, jtime);
  }

  // The records the variable's slots stand for from now on: `count` steps
  // from `record` on, into `slot` onwards.
  void request_read(int record, int count, int slot) {
    int* records = slot_file(fid_).steps().records(vid_);
    for (int i = 0; i < count && slot + i < 2; ++i) records[slot + i] = record + i;
    read_record_ = record;
    read_count_ = count;
    read_slot_ = slot;
  }

  // A file whose processes read together: the steps the request needs into
  // the variable's block, one read of one or two records.
  bool read_steps() {
    const FileSlot& s = open_file_table().slot(fid_);
    int start[4] = {1, 1, 1, 1};
    int count[4] = {extents_.dims[0], extents_.dims[1], extents_.dims[2], extents_.dims[3]};
    const int k = extents_.ndims - 1;  // the time dimension comes last
    start[k] = read_record_;
    count[k] = read_count_;
    const int size = s.NLAYS * s.HSIZE3;
    noted_.add(read_held_steps(fid_, vid_, vtype_, start, count, size, read_slot_, s.TSTEP));
    return noted_.ok() || read_failed();
  }

  // A step could not be read: the held steps are discarded.
  bool read_failed() {
    const VariableSlot& v = open_file_table().slot(fid_).var(vid_);
    noted_.add(message({"Timesteps:  LAST" + fmt_i(v.DATEA3, 9, 7) + ":" + fmt_i(v.TIMEA3, 6, 6) + "; NEXT" +
                        fmt_i(v.DATEB3, 9, 7) + ":" + fmt_i(v.TIMEB3, 6, 6)}));
    discard_held_steps();
    return fail("Error reading " + std::string(trim(var16())) + " from " + std::string(trim(fil16())));
  }

  // The held steps may already name a pair whose values never arrived: a
  // file read from disk reads afresh next time.
  void discard_held_steps() {
    if (!slot_file(fid_).steps_in_memory()) open_file_table().slot(fid_).var(vid_).DATEA3 = -1;
  }

  // The request's box of the step: the window, or every value.
  StepBox request_box(const std::optional<Window>& window) const {
    if (!window) return extents_.whole();
    const Window& w = *window;
    StepBox box;
    box.lo[0] = w.col0;
    box.hi[0] = w.col1;
    box.lo[2] = w.lay0;
    box.hi[2] = w.lay1;
    // One row for a custom file and the positions of a boundary ring.
    const bool rows = open_file_table().slot(fid_).FTYPE == GRDDED3;
    box.lo[1] = rows ? w.row0 : 1;
    box.hi[1] = rows ? w.row1 : 1;
    return box;
  }

  // A file on disk: the held steps come from the step cache, read again
  // from the file when it no longer holds them.  Only the steps whose
  // weight is not zero are taken, as the block routines copy the other.
  bool interpolate_held(const std::optional<Window>& window, void* buffer) {
    const FileSlot& s = open_file_table().slot(fid_);
    const int half = s.var(vid_).HALF3;
    const bool real = vtype_ != M3DBLE;
    const bool p_zero = real ? static_cast<float>(p_) == 0.0f : p_ == 0.0;
    const bool q_zero = real ? static_cast<float>(q_) == 0.0f : q_ == 0.0;
    int earlier_slot = half, later_slot = 1 - half;
    if (s.TSTEP == 0) {
      earlier_slot = 0;
      later_slot = -1;
    } else if (q_zero) {
      later_slot = -1;
    } else if (p_zero) {
      earlier_slot = -1;
    }
    const StepBox box = request_box(window);
    const int* records = slot_file(fid_).steps().records(vid_);
    std::shared_ptr<const StepPiece> pieces[2];
    for (const int slot : {earlier_slot, later_slot}) {
      if (slot < 0) continue;
      if (records[slot] < 1) {
        discard_held_steps();
        return fail("Could not interpolate \"" + std::string(trim(var16())) + "\" from file \"" +
                    std::string(trim(fil16())) + "\"");
      }
      pieces[slot] = held_step(fid_, vid_, vtype_, records[slot], extents_, box, noted_);
      if (!pieces[slot]) return read_failed();
    }
    const StepPiece* earlier = earlier_slot >= 0 ? pieces[earlier_slot].get() : nullptr;
    const StepPiece* later = later_slot >= 0 ? pieces[later_slot].get() : nullptr;
    if (real)
      blend_steps(earlier, later, static_cast<float>(p_), static_cast<float>(q_), box, static_cast<float*>(buffer));
    else
      blend_steps(earlier, later, p_, q_, box, static_cast<double*>(buffer));
    return true;
  }

  bool interpolate(const std::optional<Window>& window, void* buffer) {
    const FileSlot& s = open_file_table().slot(fid_);
    const int size = s.NLAYS * s.HSIZE3;
    const int half = s.var(vid_).HALF3;
    Outcome blended;
    if (!window) {
      blended = interpolate_held_steps(fid_, vid_, vtype_, size, half, s.TSTEP, p_, q_, nullptr, nullptr, nullptr,
                                       buffer);
    } else {
      const Window& w = *window;
      int dims[3] = {s.NCOLS, s.NROWS, s.NLAYS};
      int lo[3] = {w.col0, w.row0, w.lay0};
      int hi[3] = {w.col1, w.row1, w.lay1};
      if (s.FTYPE != GRDDED3) {
        // One row: the columns of a custom file, or the positions of the ring.
        dims[0] = extents_.dims[0];
        dims[1] = 1;
        lo[1] = hi[1] = 1;
      }
      blended = interpolate_held_steps(fid_, vid_, vtype_, size, half, s.TSTEP, p_, q_, dims, lo, hi, buffer);
    }
    noted_.add(blended);
    if (blended.ok()) return true;
    discard_held_steps();
    return fail("Could not interpolate \"" + std::string(trim(var16())) + "\" from file \"" +
                std::string(trim(fil16())) + "\"");
  }

  std::string_view fname_, vname_, caller_name_;
  const char* suffix_;
  int jdate_, jtime_;
  int fid_ = 0, vid_ = 0, vtype_ = 0;
  StepShape extents_;
  double p_ = 1, q_ = 0;
  int read_record_ = 0, read_count_ = 0, read_slot_ = 0;
  Outcome noted_;  // the request's lines, in order
};

}  // namespace

bool interp3(std::string_view fname, std::string_view vname, std::string_view caller, int jdate, int jtime,
             int bsize, void* buffer) {
  const ApiGuard api_guard;
  Interpolation request(fname, vname, caller, ":INTERP3", jdate, jtime);
  return report(request.run(std::nullopt, bsize, buffer));
}

bool interpx(std::string_view fname, std::string_view vname, std::string_view caller, int col0, int col1,
             int row0, int row1, int lay0, int lay1, int jdate, int jtime, void* buffer) {
  const ApiGuard api_guard;
  Interpolation request(fname, vname, caller, ":INTERPX", jdate, jtime);
  return report(request.run(Window{col0, col1, row0, row1, lay0, lay1}, 0, buffer));
}

}  // namespace vanta
