// Opening an existing file into a reserved slot.
#pragma once

#include <string_view>

namespace vanta {

// Opens the file at `path` for the reserved slot `fid`, whose NCID3 marks
// the kind of file: mode 0 read-only, 1 read/write.  The recorded header is
// checked (ckfile3) for the kinds that keep one; a file that fails is
// closed again.
bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname);

}  // namespace vanta
