// The dictionary kind: netCDF files that hold named descriptions.
#pragma once

#include "vanta/storage/internal/kind.hpp"

namespace vanta {

// The entry-name cache no longer belongs to slot `fid` (its file is closed).
void dict_forget(int fid);

// Dictionary files (a netCDF id in NCID3, FTYPE DCTNRY3).
const StorageKind& dictionary_kind();

}  // namespace vanta
