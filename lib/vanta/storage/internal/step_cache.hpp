// The steps of files on disk that reads with interpolation keep in memory:
// one cache for the whole process, bounded in bytes, of pieces of steps
// keyed by file, variable and record, the least recently used dropped
// first.  A piece is either a whole step of a variable or a window of it
// (columns, rows, layers), as it was read from the file; a request is
// served by any piece that holds its window.
//
// The bound is VANTA_STEP_CACHE (MiB, read once per run; default 512).
// It holds between requests: a request keeps the pieces it uses alive
// until it is done, so a step larger than the bound is still served, then
// dropped.  Buffered files keep their steps in their own blocks and never
// here: those steps are the file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vanta {

// A box of one step: columns, rows and layers, 1-based and inclusive.  A
// step is laid out as (columns, rows, layers), columns fastest; files
// without rows (custom files, boundary rings) have one row.
struct StepBox {
  int lo[3] = {1, 1, 1};
  int hi[3] = {0, 0, 0};

  bool contains(const StepBox& b) const {
    for (int k = 0; k < 3; ++k)
      if (b.lo[k] < lo[k] || b.hi[k] > hi[k]) return false;
    return true;
  }
  long long extent(int k) const { return static_cast<long long>(hi[k]) - lo[k] + 1; }
  long long values() const { return extent(0) * extent(1) * extent(2); }
  // Offset of (column, row, layer) among the box's values.
  long long offset(int c, int r, int l) const {
    return ((static_cast<long long>(l) - lo[2]) * extent(1) + (r - lo[1])) * extent(0) + (c - lo[0]);
  }
};

// The values of one box of one step, in the file's order.
struct StepPiece {
  StepBox box;
  std::variant<std::vector<float>, std::vector<double>> values;

  // The memory the piece takes, as the bound counts it.
  std::size_t bytes() const;
};

struct StepKey {
  std::uint64_t file = 0;  // the file object's serial
  int vid = 0;
  int record = 0;
  bool operator==(const StepKey&) const = default;
};

struct StepKeyHash {
  std::size_t operator()(const StepKey& k) const {
    return std::hash<std::uint64_t>()(k.file * 0x9e3779b97f4a7c15ull ^ (static_cast<std::uint64_t>(k.vid) << 32) ^
                                      static_cast<std::uint32_t>(k.record));
  }
};

class StepCache {
 public:
  // Windows kept per step at most: a step asked for by many windows is
  // read whole before long.
  static constexpr std::size_t MAX_WINDOWS = 32;

  // A piece of the step `key` that holds `box` (the whole step first),
  // made the most recently used; nullptr when none does.
  std::shared_ptr<const StepPiece> find(const StepKey& key, const StepBox& box);
  // Keeps `piece` of step `key` (`whole`: the whole step, which replaces
  // the step's windows), then drops the least recently used pieces until
  // the bound holds.  A piece larger than the bound is not kept.
  void keep(const StepKey& key, std::shared_ptr<const StepPiece> piece, bool whole);
  // Values read as windows from step `key` since it was last held whole.
  long long window_values(const StepKey& key) const;
  // Forgets every piece of the file (closed), or of one step (written).
  void drop_file(std::uint64_t file);
  void drop_step(const StepKey& key);
  void clear();

  std::size_t bytes() const { return bytes_; }
  std::size_t bound();
  // Sets the bound (bytes), dropping what no longer fits.
  void set_bound(std::size_t bytes);

 private:
  struct Node {
    StepKey key;
    std::shared_ptr<const StepPiece> piece;
  };
  using Lru = std::list<Node>;
  struct Entry {
    Lru::iterator whole;
    bool has_whole = false;
    std::vector<Lru::iterator> windows;  // oldest first
    long long window_values = 0;
  };

  void drop(Lru::iterator node);
  void fit();

  Lru lru_;  // most recently used first
  std::unordered_map<StepKey, Entry, StepKeyHash> entries_;
  std::size_t bytes_ = 0;
  std::size_t bound_ = 0;
  bool bound_read_ = false;
};

// The process's cache.
StepCache& step_cache();

}  // namespace vanta
