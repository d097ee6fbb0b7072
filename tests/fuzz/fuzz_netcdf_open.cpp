// open3 (read-only) on a mutated netCDF file.
#include "classic_header.hpp"
#include "harness.hpp"
#include "open_file.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once per process, so every input overwrites the same scratch file.
  static const std::string path = fuzz::scratch("file.nc");
  // Inputs that fail the classic header check are skipped before anything is written.
  if (!fuzz::classic_header_fits(data, size)) return 0;
  fuzz::open_mutated("", path, data, size);
  return 0;
}
