// A scratch buffer for the text routines: on the stack when it is small.
#pragma once

#include <cstddef>
#include <string>

namespace vanta {

// Calls f(buffer) with a buffer of `size` characters and returns its result.
template <class F>
auto with_scratch(std::size_t size, F&& f) {
  if (size <= 512) {
    char small[512];
    return f(small);
  }
  std::string big(size, '\0');
  return f(big.data());
}

}  // namespace vanta
