// The check that a requested step of a variable is in its file, shared by
// rdtflag() and the readers.
#pragma once

#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// What rdtflag() does, its lines in the outcome instead of the log: `fid`
// becomes the slot that holds JDATE:JTIME (a file list's member; 0 when no
// member does) and `step` its record.  A failure whose time-step flag
// differs, cannot be read or cannot be synced from the disk first; the
// warnings of a missing step only when `verbose`.
Outcome check_step_flag(int& fid, int vid, int jdate, int jtime, int& step, bool verbose);

}  // namespace vanta
