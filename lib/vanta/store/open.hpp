// Opening files by logical name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vanta {

// Makes the file named by the logical name `fname` available with open
// status `fstatus` (FSREAD3 .. FSCREA3); for new files the caller fills
// FDESC3 first.  `pgname` becomes the file's UPNAM when it is created.
bool open3(std::string_view fname, int fstatus, std::string_view pgname);

// The file that open3() would open or create for the logical name `fname`,
// found without opening anything: the path value without its kind prefix
// and volatile marker.  Empty for a kind that is not one file on disk (an
// in-memory or virtual file, a file list).
std::string file_of(std::string_view fname);

// Every file open3() would read for `fname`: the file of file_of(), or
// for a file list the file of each member (none for in-memory members).
std::vector<std::string> files_of(std::string_view fname);

// The path value that makes `fname` name `file` instead, the kind prefix
// and volatile marker of its present value kept: a program points a
// logical name at another file of the same kind this way.  Empty where
// file_of() is.
std::string path_value_for(std::string_view fname, std::string_view file);

}  // namespace vanta
