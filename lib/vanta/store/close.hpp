// Closing files, synchronising them with the disk, and shutting the store
// down.
#pragma once

#include <string_view>

namespace vanta {

// Closes the file open under `fname` and frees its slot.
bool close3(std::string_view fname);

// Forces what was written to the file of slot `fid` onto the disk.
bool syncfid(int fid);

// Closes every file of the open-file table and returns the library to its
// uninitialised state; true when every file closed without error.
bool shut3();

}  // namespace vanta
