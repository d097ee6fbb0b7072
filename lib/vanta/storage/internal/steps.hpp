// The steps one open file holds in memory: per variable a block of one or
// two time steps.  For a buffered file the blocks are the file itself; for
// a file on disk they hold the two steps that bracket the last interp3() or
// interpx() request.  The store belongs to the file's object and goes with
// it when the file is closed.
#pragma once

#include <array>
#include <cstddef>
#include <variant>
#include <vector>

#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// One variable's entry: empty, or one block.  A block holds one slot of
// NLAYS x (values per layer) values for a time-independent file and two
// slots for a file with time steps, slot 0 first.
struct VariableBlock {
  std::variant<std::monostate, std::vector<int>, std::vector<float>, std::vector<double>> values;
  std::size_t slot_size = 0;  // values per slot
  int nslots = 0;             // 1 for a time-independent file, else 2

  bool empty() const { return std::holds_alternative<std::monostate>(values); }
};

// p x earlier + q x later over `n` values: the arithmetic of every read
// with interpolation, in the values' own precision.
template <class T>
inline void blend_values(const T* earlier, const T* later, T p, T q, long long n, T* out) {
  for (long long i = 0; i < n; ++i) out[i] = p * earlier[i] + q * later[i];
}

class StepStore {
 public:
  // The block of variable `vid` (0 .. MXVARS3), or nullptr when it has none.
  VariableBlock* find(int vid) {
    const auto v = static_cast<std::size_t>(vid);
    if (vid < 0 || v >= blocks_.size() || blocks_[v].empty()) return nullptr;
    return &blocks_[v];
  }
  // The entry of variable `vid` (perhaps empty), the list grown up to it.
  VariableBlock& entry(int vid) {
    const auto v = static_cast<std::size_t>(vid);
    if (v >= blocks_.size()) blocks_.resize(v + 1);
    return blocks_[v];
  }
  // A file on disk keeps no values in blocks: for variable `vid`, the
  // records that its two slots stand for (0: none), whose values the
  // process's step cache holds or reads again.
  int* records(int vid) {
    const auto v = static_cast<std::size_t>(vid);
    if (v >= records_.size()) records_.resize(v + 1);
    return records_[v].data();
  }
  // Every block freed, memory included.
  void clear() {
    std::vector<VariableBlock>().swap(blocks_);
    std::vector<std::array<int, 2>>().swap(records_);
  }

  // The entries as they stand: they reach only as far as the highest
  // variable that was given a block.
  std::vector<VariableBlock>& blocks() { return blocks_; }

 private:
  std::vector<VariableBlock> blocks_;
  std::vector<std::array<int, 2>> records_;
};

// The step store of the file in slot `fid` (0 .. MAXFILES3).
StepStore& steps_of(int fid);

// For the readers with interpolation, what bufvgt3()/bufvgt3d() do with a
// read (variable type `vtype`), and what bufint3() ... bufintxd() do
// (`dims`, `lo`, `hi` the window, or all three null for the whole step),
// their lines in the outcome instead of the log.
Outcome read_held_steps(int fid, int vid, int vtype, const int* start, const int* count, int size, int slot,
                        int tstep);
Outcome interpolate_held_steps(int fid, int vid, int vtype, int size, int slot, int tstep, double p, double q,
                               const int* dims, const int* lo, const int* hi, void* buffer);

}  // namespace vanta
