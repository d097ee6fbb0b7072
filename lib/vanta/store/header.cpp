#include "vanta/store/header.hpp"

#include <string>

#include "vanta/core/internal/paths.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/checks.hpp"

namespace vanta {

bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname) {
  const ApiGuard api_guard;
  StorageFile& file = slot_file(fid);
  // A second writer is refused before the file is opened; readers take no lock.
  if (mode == 1 && file.names_a_file() && !report(file.lock_for_writing(file_name(path)))) return false;
  bool opened = file.open(OpenRequest{file_name(path), mode, pgname, &opnfil3});
  if (opened && file.header_checked() && !ckfile3(fid)) {
    file.abandon();
    opened = false;
  }
  // A file that is not opened is not held either.
  if (!opened) file.unlock();
  return opened;
}

}  // namespace vanta
