// Callers' buffers as the writers see them: 4-byte words in which an M3DBLE
// value takes two, and hyperslabs given first index fastest and 1-based,
// which the netCDF libraries take outermost first and 0-based.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "vanta/core/parms.hpp"

namespace vanta {

// Buffer words per value.
inline int typsize(int vtype) { return vtype == M3DBLE ? 2 : 1; }

inline constexpr std::size_t WORD = 4;

inline const unsigned char* word_at(const void* buffer, long long word) {
  return static_cast<const unsigned char*>(buffer) + static_cast<std::size_t>(word) * WORD;
}

// A hyperslab outermost first and 0-based, in the index type of a library.
template <class Index>
struct Hyperslab {
  std::array<Index, 5> start{};
  std::array<Index, 5> count{};
  std::size_t values = 1;
};

template <class Index>
Hyperslab<Index> outermost_first(const int* start, const int* count, int rank) {
  Hyperslab<Index> h;
  for (int i = 0; i < rank; ++i) {
    const auto c = static_cast<std::size_t>(rank - 1 - i);
    h.start[c] = static_cast<Index>(std::max(start[i] - 1, 0));
    h.count[c] = static_cast<Index>(std::max(count[i], 0));
    h.values *= static_cast<std::size_t>(h.count[c]);
  }
  return h;
}

}  // namespace vanta
