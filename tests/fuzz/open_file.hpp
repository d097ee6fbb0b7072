// Opening a mutated file read-only through open3 and reading what its
// description promises, for the netCDF and the native binary targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// `prefix` is the kind prefix of the path ("" or "BIN:").
void open_mutated(const std::string& prefix, const std::string& path, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
