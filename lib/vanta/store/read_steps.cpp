// Steps of a variable read as the file holds them, without interpolation:
// straight into the caller's buffer, in the variable's own type.
#include <cstddef>
#include <string>
#include <vector>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/internal/read_extents.hpp"
#include "vanta/store/internal/step_flags.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"

namespace vanta {

namespace {

// Checks the names, finds or opens the file, finds the variable, checks every requested step's
// flag, then reads runs of consecutive records straight into `buffer`.
Outcome read_steps(std::string_view fname, std::string_view vname, std::string_view caller, int jdate, int jtime,
                   int nsteps, void* buffer) {
  Outcome noted;
  // Every warning is raised under the caller's name with "/READ3" appended.
  const auto fail = [&](int date, int time, const std::string& text) {
    return noted.fail(warning(std::string(trim(caller)) + "/READ3", date, time, text));
  };
  const std::string file(trim(fname)), variable(trim(vname));
  // Names are measured after trimming trailing blanks; longer than NAMLEN3 is refused before any
  // lookup.
  if (file.size() > static_cast<std::size_t>(NAMLEN3) || variable.size() > static_cast<std::size_t>(NAMLEN3))
    return fail(jdate, jtime, "Invalid variable or file name arguments");
  // Nothing is noted yet: the routines that find and open the file log
  // their own lines.
  int fid = name2fid(file);
  // name2fid gives 0 for a name not open, so the file is opened read-only and looked up again. A
  // negative result (bad name) is not retried.
  if (fid == 0 && open3(file, FSREAD3, caller)) fid = name2fid(file);
  if (fid <= 0) return fail(jdate, jtime, "Could not open " + file);
  const FileSlot& s = open_file_table().slot(fid);
  const auto extents = read_extents(s);
  // read_extents gives nothing for file types whose steps cannot be read as whole records this
  // way.
  if (!extents) return fail(jdate, jtime, "Can not read steps of file \"" + file + "\" of its type");
  const int vid = find_vid(fid, variable);
  if (vid == 0) return fail(jdate, jtime, "Variable \"" + variable + "\" not in file " + file);
  // A time-independent file holds one record, so exactly one step may be asked of it.
  if (nsteps < 1 || (s.TSTEP == 0 && nsteps != 1))
    return fail(jdate, jtime, "Bad number of steps" + fmt_i(nsteps, 10) + " for file " + file);

  // The record of every step, each checked against its time-step flag.
  std::vector<int> records;
  // `holder` is a fresh copy of fid for each step, so a slot change made by check_step_flag never
  // carries over to the next step or the reads. Steps advance by the absolute time step, so
  // two-record files still move forward in time.
  int date = jdate, time = jtime;
  for (int k = 0; k < nsteps; ++k) {
    int holder = fid, step = 0;
    noted.add(check_step_flag(holder, vid, date, time, step, true));
    if (!noted.ok()) return fail(date, time, "Time step not available for \"" + variable + "\" from " + file);
    records.push_back(slot_file(fid).record_of(step, date, time));
    nextime(date, time, s.TSTEP < 0 ? -s.TSTEP : s.TSTEP);
  }

  // Runs of consecutive records, one read each.
  const int size = s.NLAYS * s.HSIZE3;
  // Bytes one step takes in the buffer: 8 per value for M3DBLE, otherwise sizeof(float).
  const std::size_t step_bytes =
      static_cast<std::size_t>(size) * (s.var(vid).VTYPE == M3DBLE ? sizeof(double) : sizeof(float));
  auto* out = static_cast<char*>(buffer);
  // The record axis is the last of the file's dimensions; every other axis is read whole.
  const int k_time = extents->ndims - 1;
  for (std::size_t first = 0; first < records.size();) {
    std::size_t last = first;
    while (last + 1 < records.size() && records[last + 1] == records[last] + 1) ++last;
    int start[4] = {1, 1, 1, 1};
    int count[4] = {extents->dims[0], extents->dims[1], extents->dims[2], extents->dims[3]};
    start[k_time] = records[first];
    count[k_time] = static_cast<int>(last - first + 1);
    // Each run lands at its steps' position in request order, not at its record position.
    noted.add(read_step_values(fid, vid, start, count, size, out + first * step_bytes));
    if (!noted.ok()) return fail(jdate, jtime, "Error reading " + variable + " from " + file);
    first = last + 1;
  }
  return noted;
}

}  // namespace

// The library is initialized here if needed, before the file lookup, which would otherwise refuse
// the call.
bool read3(std::string_view fname, std::string_view vname, std::string_view caller, int jdate, int jtime,
           int nsteps, void* buffer) {
  const ApiGuard api_guard;
  if (!library_state().INITDONE3) init3();
  return report(read_steps(fname, vname, caller, jdate, jtime, nsteps, buffer));
}

}  // namespace vanta
