// A look at a classic netCDF header (formats 1 and 2) before netCDF-C reads
// it.  netCDF-C allocates what the header declares (names, attribute values,
// lists) before it finds that the file is too short for it, so a mutated
// header costs gigabytes of address space; such inputs are skipped, as are
// headers of other formats.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// True when every count and size the header declares fits in the file.
bool classic_header_fits(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
