// Checks of file descriptions: the caller's record before creation, a file's
// recorded header after opening, the two against each other, and names.
#pragma once

#include <string_view>

namespace vanta {

bool ckdesc3(std::string_view fname);
bool ckfile3(int fid);
bool chkfil3(int fid);
bool ckname(std::string_view name);

}  // namespace vanta
