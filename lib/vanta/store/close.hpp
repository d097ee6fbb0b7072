// Closing files, synchronising them with the disk, and shutting the store
// down.
#pragma once

#include <string_view>

namespace vanta {

// Closes every file of the open-file table and returns the library to its
// uninitialised state; true when every file closed without error.
bool shut3();

}  // namespace vanta
