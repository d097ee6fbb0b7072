// The one rule for turning a path value (the value of a logical name, a
// 512-character field) into the name of a file, and the file operations
// every storage kind uses with it.
#pragma once

#include <string>
#include <string_view>

#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// The file a path value names: the value without its trailing blanks.
// Nothing else is removed: a blank inside a path is part of the name.  The
// volatile marker is taken off first, by cut_volatile_marker().
std::string file_name(std::string_view path_value);

// A path value holding " -v" or " -V" names a volatile file: the path (a
// 512-character field) ends before the first marker, so that no marker is
// left in it; a bare "-v" is part of the path ("run-v2/day1.nc").
bool cut_volatile_marker(std::string& path);

// True when a file (or directory) of exactly that name exists.
bool path_exists(std::string_view file);

// Removes exactly that file: 0 when it was removed, otherwise -1 after a
// warning from "RMFILE" with the system's text for the failure.  Anything
// but a regular file or a link (a device such as /dev/full, a pipe, a
// directory) is refused and left in place.
int remove_file(std::string_view file);
// The same, its warning added to `outcome` instead of written.
int remove_file(std::string_view file, Outcome& outcome);

}  // namespace vanta
