// The description report written when a file is opened, and desc3().
#pragma once

#include <string_view>

namespace vanta {

void opnlog3(int fid, std::string_view path, int fstatus);

// Fills FDESC3 with the description of the open file `fname`.
bool desc3(std::string_view fname);

}  // namespace vanta
