// Reading an existing file's header into its slot.
#pragma once

#include <string_view>

namespace vanta {

// Opens the file at `path` for the reserved slot `fid`: mode 0 read-only,
// 1 read/write.
bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname);

}  // namespace vanta
