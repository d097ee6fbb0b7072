// Creating a gridded file from the description record.
#pragma once

#include <string_view>

namespace vanta {

// Creates the file at `path` for the reserved slot `fid` from FDESC3.
bool crtfil3(std::string_view path, int fid, std::string_view pgname);

}  // namespace vanta
