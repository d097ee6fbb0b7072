// Looking up open files by logical name.
#pragma once

#include <string_view>

namespace vanta {

// Slot of the open file with that logical name: 1..200; 0 when none is
// open; -1 when the name is longer than 16 characters.  Initialises the
// library on first use.
int name2fid(std::string_view fname);

// Does nothing: initial values are set by init3().
void initblk3();

}  // namespace vanta
