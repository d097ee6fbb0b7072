// The description report written when a file is opened, and desc3().
#pragma once

#include <string_view>

namespace vanta {

// Writes the report of the file in slot `fid` to the log: name and open
// status, path, type, execution id, grid, dimensions, access and time
// structure.  `path` is the resolved path (trailing blanks ignored).
void opnlog3(int fid, std::string_view path, int fstatus);

// Fills FDESC3 (and, for type-7 files, FATTS3) with the description of the
// open file `fname`: the table's fields, and for netCDF files the header's
// stamps, program name and descriptions.  False when the name is not open
// or any header item could not be read (each is logged).
bool desc3(std::string_view fname);

}  // namespace vanta
