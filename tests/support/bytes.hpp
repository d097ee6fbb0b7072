// Reading and patching the bytes of a file held in a string: little-endian
// 32-bit integers and values of any type at a byte offset.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace vanta::test {

inline int le32(const std::string& bytes, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<int>(u);
}

inline void set_le32(std::string& bytes, std::size_t at, int value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xff);
}

template <typename T>
T value_at(const std::string& bytes, std::size_t at) {
  T v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

}  // namespace vanta::test
