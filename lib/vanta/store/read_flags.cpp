// Checking the time-step flag of the record that holds a requested step,
// and reading a variable's records: the two routines the readers with
// interpolation stand on.
#include <string>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/read.hpp"

namespace vanta {
namespace {

std::string date_time(int jdate, int jtime) { return fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6); }

}  // namespace

bool rdtflag(int& fid, int vid, int jdate, int jtime, int& step, bool verbose) {
  const ApiGuard api_guard;
  fid = slot_file(fid).resolve(vid, jdate, jtime);
  if (fid == 0) return false;
  const FileSlot* s = &open_file_table().slot(fid);
  const std::string lname = pad(s->LNAME3, NAMLEN3);
  step = jstep3(jdate, jtime, s->SDATE, s->STIME, step_size(s->TSTEP));
  if (step < 0) {
    if (verbose) {
      m3msg2("Requested date & time:    " + date_time(jdate, jtime));
      m3msg2("File starting date & time:" + date_time(s->SDATE, s->STIME));
      m3msg2("File time step:           " + fmt_i(s->TSTEP, 6, 6));
      m3warn("RDTFLAG", jdate, jtime, "Time step error for file:  " + lname);
    }
    return false;
  }
  if (s->TSTEP < 0) step = (step - 1) % 2 + 1;
  const int expected[2] = {s->TSTEP == 0 ? 0 : jdate, s->TSTEP == 0 ? 0 : jtime};

  if (s->VOLATILE3 && !syncfid(fid)) {
    m3warn("RDTFLAG", jdate, jtime, "Error with disk synchronization for file:  " + lname);
    return false;
  }

  int flag[2] = {0, 0};
  if (!slot_file(fid).read_flags(vid, step, flag, FlagRequest{jdate, jtime, verbose})) return false;
  if (flag[0] != expected[0] || flag[1] != expected[1]) {
    m3warn("RDTFLAG", jdate, jtime,
           "Time step not available in file " + lname + " for variable " + pad(s->var(vid).VNAME, NAMLEN3));
    return false;
  }
  return true;
}

bool rdvars(int fid, int vid, const int* start, const int* count, int size, void* buffer) {
  const ApiGuard api_guard;
  return read_step_values(fid, vid, start, count, size, buffer);
}

}  // namespace vanta
