#include "vanta/store/create.hpp"

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {

namespace {

// crtfil3() inside the library.  A file made here whose lock another
// process took first is left open for the caller (`lost_lock`), which
// abandons it after writing the warning: the close has lines of its own
// when it fails, and they come after.
Outcome create_file(std::string_view path, int fid, std::string_view pgname, bool& lost_lock) {
  if (FDESC3.NVARS > MXVARS3) {
    // No netCDF call has failed; the status shown is netCDF's own for this.
    return data_library_failure("Max NVARS for this build exceeded", nc::TOO_MANY_VARIABLES,
                                open_file_table().slot(fid).LNAME3);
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
  Outcome outcome;
  if (existed) outcome.add(file.lock_for_writing(name));
  if (outcome.ok()) {
    outcome.add(file.create(name, pgname));
    if (outcome.ok() && locks && !existed) {
      outcome.add(file.lock_for_writing(name));
      if (!outcome.ok()) {
        lost_lock = true;
        return outcome;
      }
    }
  }
  if (!outcome.ok()) release_slot(fid);
  return outcome;
}

}  // namespace

bool crtfil3(std::string_view path, int fid, std::string_view pgname) {
  const ApiGuard api_guard;
  bool lost_lock = false;
  const Outcome outcome = create_file(path, fid, pgname, lost_lock);
  outcome.write();
  if (lost_lock) {
    slot_file(fid).abandon().write();
    release_slot(fid);
  }
  return outcome.ok();
}

}  // namespace vanta
