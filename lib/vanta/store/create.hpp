// Creating a gridded file from the description record.
#pragma once

#include <string_view>

namespace vanta {

// Creates the file at `path` for the reserved slot `fid` from FDESC3 (and,
// for type-7 files, the extra attributes of FATTS3); `pgname` becomes the
// file's UPNAM at the length passed.  netCDF files get the full header and
// are left in data mode; native binary (NCID3 == BINFILE3) and dictionary
// files are handed to their own creators.  On a failure after the netCDF
// file was made, the file is abandoned and removed and the slot freed
// (NCID3 back to 0, name back to QMARK3), so nothing half-defined remains.
bool crtfil3(std::string_view path, int fid, std::string_view pgname);

namespace detail {
// Forgets the creation mode chosen from VANTA_OFFSET_64 (process start).
void reset_create_state();
}  // namespace detail

}  // namespace vanta
