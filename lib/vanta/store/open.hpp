// Opening files by logical name.
#pragma once

#include <string_view>

namespace vanta {

// Makes the file named by the logical name `fname` available with open
// status `fstatus` (FSREAD3 .. FSCREA3); for new files the caller fills
// FDESC3 first.  `pgname` becomes the file's UPNAM when it is created.
bool open3(std::string_view fname, int fstatus, std::string_view pgname);

}  // namespace vanta
