// How one time step of a variable is laid out for reading, for the readers
// with interpolation (read.cpp) and without (read_steps.cpp).
#pragma once

#include <optional>

#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/storage/internal/step_reads.hpp"

namespace vanta {

// The extents of a step's dimensions, first index fastest, the last one
// being time, for files of the types that can be read with interpolation;
// none for others.
inline std::optional<StepShape> read_extents(const FileSlot& s) {
  const layout::FileType* type = layout::file_type(s.FTYPE);
  if (!type || !type->interpolated) return std::nullopt;
  long long counts[5];
  StepShape e;
  e.ndims = layout::record_counts(type->data, *type, layout::Shape{s.NCOLS, s.NROWS, s.NLAYS, s.NTHIK}, counts);
  for (int i = 0; i < e.ndims && i < 4; ++i) e.dims[i] = static_cast<int>(counts[i]);
  return e;
}

}  // namespace vanta
