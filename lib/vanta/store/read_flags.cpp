// Checking the time-step flag of the record that holds a requested step,
// and reading a variable's records: the two routines the readers with
// interpolation stand on.
#include <string>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/internal/step_flags.hpp"
#include "vanta/store/read.hpp"

namespace vanta {
namespace {

// The date and time as the warnings below print them, joined by a colon.
std::string date_time(int jdate, int jtime) { return fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6); }

}  // namespace

// `fid` is handed to resolve() by reference and may come back naming another slot. Every later
// step reads the slot it names then, and the caller sees that slot too. The result is failed if
// the step cannot be placed, the flag cannot be read, or the flag does not match.
Outcome check_step_flag(int& fid, int vid, int jdate, int jtime, int& step, bool verbose) {
  Outcome noted = slot_file(fid).resolve(vid, jdate, jtime, fid);
  if (!noted.ok()) return noted;
  const FileSlot& s = open_file_table().slot(fid);
  // jstep3 numbers the step from the file's start. A negative result means the date and time is
  // not a step of this file.
  step = jstep3(jdate, jtime, s.SDATE, s.STIME, step_size(s.TSTEP));
  if (step < 0) {
    if (!verbose) return noted.fail();
    const std::string lname = pad(s.LNAME3, NAMLEN3);
    return noted
        .add(message({"Requested date & time:    " + date_time(jdate, jtime)}))
        .add(message({"File starting date & time:" + date_time(s.SDATE, s.STIME)}))
        .add(message({"File time step:           " + fmt_i(s.TSTEP, 6, 6)}))
        .fail(warning("RDTFLAG", jdate, jtime, "Time step error for file:  " + lname));
  }
  // A negative time step keeps two records used in turn: step 3 gives (3 - 1) % 2 + 1 = 1, step 4
  // gives 2.
  if (s.TSTEP < 0) step = (step - 1) % 2 + 1;
  // Time-independent files carry the flag 0:0; all others carry the requested date and time
  // itself.
  const int expected[2] = {s.TSTEP == 0 ? 0 : jdate, s.TSTEP == 0 ? 0 : jtime};

  // Volatile files are synchronized with disk first, so the flag read below is the one on disk.
  if (s.VOLATILE3) {
    noted.add(slot_file(fid).sync());
    if (!noted.ok())
      return noted.add(warning("RDTFLAG", jdate, jtime,
                               "Error with disk synchronization for file:  " + pad(s.LNAME3, NAMLEN3)));
  }

  int flag[2] = {0, 0};
  noted.add(slot_file(fid).read_flags(vid, step, flag, FlagRequest{jdate, jtime, verbose}));
  if (!noted.ok()) return noted;
  // Both halves of the stored flag must equal the expected pair exactly; any other step stored in
  // that record fails.
  if (flag[0] != expected[0] || flag[1] != expected[1])
    return noted.fail(warning("RDTFLAG", jdate, jtime,
                              "Time step not available in file " + pad(s.LNAME3, NAMLEN3) + " for variable " +
                                  pad(s.var(vid).VNAME, NAMLEN3)));
  return noted;
}

// Both public entries hold the API lock and turn the Outcome into a bool through report(), which
// logs what was noted.
bool rdtflag(int& fid, int vid, int jdate, int jtime, int& step, bool verbose) {
  const ApiGuard api_guard;
  return report(check_step_flag(fid, vid, jdate, jtime, step, verbose));
}

bool rdvars(int fid, int vid, const int* start, const int* count, int size, void* buffer) {
  const ApiGuard api_guard;
  return report(read_step_values(fid, vid, start, count, size, buffer));
}

}  // namespace vanta
