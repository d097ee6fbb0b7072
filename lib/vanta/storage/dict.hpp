// Dictionary files: named file descriptions, one per record.
#pragma once

#include <string_view>

namespace vanta {

// Defines the dictionary schema in the netCDF file of slot `fid`, just
// created with its leading attributes.
bool crdict3(int fid);

// Stores the description record FDESC3 under the entry name `fname`.
bool wrdict3(int fid, std::string_view fname);

}  // namespace vanta
