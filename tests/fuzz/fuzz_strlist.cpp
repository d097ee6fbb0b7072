// strlist on a mutated list: the first byte gives the most entries taken
// (0 to 31), the second their width (1 to 32).
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.hpp"
#include "vanta/vanta.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int nmax = data[0] % 32;
  const int width = data[1] % 32 + 1;
  setenv("FUZZ_LIST", fuzz::env_text(data + 2, size - 2).c_str(), 1);
  fuzz::reset();
  std::vector<std::string> list(static_cast<std::size_t>(nmax));
  int count = 0;
  (void)vanta::strlist("FUZZ_LIST", "a list", nmax, count, list, width);
  if (count < 0 || count > nmax) __builtin_trap();
  return 0;
}
