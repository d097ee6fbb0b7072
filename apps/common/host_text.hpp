// A text handed to a host through a C entry: into the caller's buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace vanta::program {

// Copies `text` into `buffer` of `length` bytes: at most `length` - 1
// bytes and a NUL; nothing when the buffer is NULL or empty.
inline void text_to_host(const std::string& text, char* buffer, std::size_t length) {
  if (!buffer || length == 0) return;
  const std::size_t n = std::min(length - 1, text.size());
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace vanta::program
