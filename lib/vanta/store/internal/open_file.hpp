// opnfil3 behind its public name: an existing file opened into a reserved
// slot, and what that came to.
#pragma once

#include <string_view>

#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// Opens the file at `path` for the reserved slot `fid`, whose NCID3 marks
// the kind of file: mode 0 read-only, 1 read/write (the write lock taken
// first).  The recorded header is checked for the kinds that keep one; a
// file that fails is closed again.  What that comes to is added to
// `outcome` (failed when the file is not opened; a success may carry
// lines too: a file written without a lock, a header warning), whose
// blocks so far are written first where the open writes lines of its own
// (the native-binary layer, the first reading of the header-check
// switch).  Whether the file was opened.
bool open_file(std::string_view path, int fid, int mode, std::string_view pgname, Outcome& outcome);

}  // namespace vanta
