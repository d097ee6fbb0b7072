#include "vanta/store/header.hpp"

#include <string>

#include "vanta/core/internal/paths.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/checks.hpp"

namespace vanta {

bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname) {
  StorageFile& file = slot_file(fid);
  if (!file.open(OpenRequest{file_name(path), mode, pgname, &opnfil3})) return false;
  if (file.header_checked() && !ckfile3(fid)) {
    file.abandon();
    return false;
  }
  return true;
}

}  // namespace vanta
