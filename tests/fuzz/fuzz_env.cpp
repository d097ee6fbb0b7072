// str2dble and the environment readers on a mutated value.
#include <cstdlib>
#include <string>

#include "harness.hpp"
#include "vanta/vanta.hpp"

// Feeds each input to str2dble as raw text, then sets it as FUZZ_VALUE and reads it back with
// every environment reader and nameval, each given a description and a fallback value.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)vanta::str2dble(text);
  // The third argument 1 replaces the value left by the previous input.
  setenv("FUZZ_VALUE", fuzz::env_text(data, size).c_str(), 1);
  fuzz::reset();
  int status = 0;
  (void)vanta::envyn("FUZZ_VALUE", "a flag", false, status);
  (void)vanta::envint("FUZZ_VALUE", "an integer", 7, status);
  (void)vanta::envreal("FUZZ_VALUE", "a real", 1.5f, status);
  (void)vanta::envdble("FUZZ_VALUE", "a double", 2.5, status);
  // Widths of 1, 16 and 256 give envstr destinations both shorter and longer than the
  // four-character fallback.
  for (std::size_t width : {1u, 16u, 256u}) {
    std::string value(width, ' ');
    vanta::envstr("FUZZ_VALUE", "a text", "none", value, status);
  }
  std::string value(80, ' ');
  vanta::nameval("FUZZ_VALUE", value);
  return 0;
}
