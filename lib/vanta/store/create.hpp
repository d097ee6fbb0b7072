// Creating a gridded file from the description record.
#pragma once

#include <string_view>

namespace vanta {

// Creates the file at `path` for the reserved slot `fid` from FDESC3 (and,
// for type-7 files, the extra attributes of FATTS3); `pgname` becomes the
// file's UPNAM at the length passed.  The slot's NCID3 marks the kind of
// file (a netCDF file unless it marks another kind; a dictionary for a
// DCTNRY3 description).  On a failure nothing half-made remains: the file
// is abandoned and removed and the slot freed.
bool crtfil3(std::string_view path, int fid, std::string_view pgname);

}  // namespace vanta
