#include "vanta/store/create.hpp"

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {

bool crtfil3(std::string_view path, int fid, std::string_view pgname) {
  if (FDESC3.NVARS > MXVARS3) {
    // No netCDF call has failed; the status shown is netCDF's own for this.
    m3abort(open_file_table().slot(fid).LNAME3, fid, nc::TOO_MANY_VARIABLES, "Max NVARS for this build exceeded");
    return false;
  }
  // A creation that fails leaves nothing behind, the slot included.
  if (slot_file(fid).create(file_name(path), pgname)) return true;
  release_slot(fid);
  return false;
}

}  // namespace vanta
