#include "vanta/store/create.hpp"

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {

bool crtfil3(std::string_view path, int fid, std::string_view pgname) {
  const ApiGuard api_guard;
  if (FDESC3.NVARS > MXVARS3) {
    // No netCDF call has failed; the status shown is netCDF's own for this.
    m3abort(open_file_table().slot(fid).LNAME3, fid, nc::TOO_MANY_VARIABLES, "Max NVARS for this build exceeded");
    return false;
  }
  // A creation that fails leaves nothing behind, the slot included.  A file
  // already at the name (a device, say) is locked before it is written; a
  // new one at once after it is made, so that a creator that meets it from
  // then on is refused.  The kinds never make a file over one that appeared
  // in between.
  StorageFile& file = slot_file(fid);
  const std::string name = file_name(path);
  const bool locks = file.names_a_file();
  const bool existed = locks && path_exists(name);
  if (!existed || file.lock_for_writing(name)) {
    if (file.create(name, pgname)) {
      if (!locks || existed || file.lock_for_writing(name)) return true;
      file.abandon();
    }
  }
  release_slot(fid);
  return false;
}

}  // namespace vanta
