// The step store's tables, and the buffered storage kind.
#pragma once

#include <array>
#include <cstddef>
#include <variant>
#include <vector>

#include "vanta/core/parms.hpp"
#include "vanta/storage/internal/kind.hpp"

namespace vanta {

// One (file, variable) entry of the step store: empty, or one block.
struct VariableBlock {
  std::variant<std::monostate, std::vector<int>, std::vector<float>, std::vector<double>> values;
  std::size_t slot_size = 0;  // values per slot
  int nslots = 0;             // 1 for a time-independent file, else 2

  bool empty() const { return std::holds_alternative<std::monostate>(values); }
};

// The process-wide step store, indexed by open-file-table slot (0..200) and
// variable position (0..2048).  A file's list of entries grows only as far
// as the highest variable that was given a block.
struct BufferTable {
  std::array<std::vector<VariableBlock>, MAXFILES3 + 1> files;
};

BufferTable& buffer_table();

// In-memory files (NCID3 == BUFFILE3): the step store is the file.
const StorageKind& buffered_kind();

}  // namespace vanta
