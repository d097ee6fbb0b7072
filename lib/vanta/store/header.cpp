#include "vanta/store/header.hpp"

#include <string>

#include "vanta/core/internal/paths.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/checks.hpp"

namespace vanta {

bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname) {
  const StorageKind& kind = kind_of(fid);
  if (!kind.open(fid, OpenRequest{file_name(path), mode, pgname, &opnfil3})) return false;
  if (kind.header_checked() && !ckfile3(fid)) {
    kind_of(fid).abandon(fid);
    return false;
  }
  return true;
}

}  // namespace vanta
