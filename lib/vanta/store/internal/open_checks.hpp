// The description checks of the open path, each returning what it comes
// to: ckdesc3, ckfile3 and chkfil3 report these at their public names, and
// open3 and opnfil3 carry them among their own blocks.
#pragma once

#include <string_view>

#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// ckdesc3(): the caller's FDESC3 before a file is created under `fname`.
// The first call reads the header-check switch, whose environment reader
// writes its own line (after the empty line that opens the checks): call
// it where nothing is waiting to be written.
Outcome check_description(std::string_view fname);

// ckfile3(): the header recorded in slot `fid`.  The first call reads the
// header-check switch; `pending` (the caller's blocks so far) is written
// before the environment reader writes its line.
Outcome check_recorded_header(int fid, Outcome& pending);

// chkfil3(): FDESC3 against the header of the file open in slot `fid`,
// one block for each mismatch.
Outcome compare_with_file(int fid);

}  // namespace vanta
