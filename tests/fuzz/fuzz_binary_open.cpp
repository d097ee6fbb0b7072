// open3 (read-only) on a mutated native binary file.
#include "harness.hpp"
#include "open_file.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch("file.bin");
  fuzz::open_mutated("BIN:", path, data, size);
  return 0;
}
