// Steps of files on disk for reads with interpolation: each request takes
// the piece of a step it needs from the process's step cache, and what the
// cache does not hold is read from the file, as the window asked for or as
// the whole step.  The choice follows the requests: a step asked for by a
// few windows is read by windows, one asked for by many (or by a window
// that is much of it) is read whole, once.
#pragma once

#include <memory>

#include "vanta/foundation/internal/failure.hpp"
#include "vanta/storage/internal/step_cache.hpp"

namespace vanta {

// How one step of a variable is laid out for reading: the extents of its
// indices, first index fastest, the last one being time (3 or 4 indices).
struct StepShape {
  int ndims = 0;
  int dims[4] = {0, 0, 0, 0};

  // The whole step as a box: columns, rows (1 for files without rows),
  // layers.
  StepBox whole() const;
};

// A step is read whole once the windows asked of it reach this fraction
// (1 / WHOLE_STEP_SHARE) of its values: from the page cache, a window of a
// few rows costs about what 64 times its values cost in a whole-step read
// (measured on the trackprobe benchmark shapes).
inline constexpr long long WHOLE_STEP_SHARE = 64;

// The piece of record `record` of variable `vid` (data type `vtype`) of the
// file in slot `fid` that holds `want`, from the cache or read and kept;
// nullptr when the read failed, its lines then in `noted`.
std::shared_ptr<const StepPiece> held_step(int fid, int vid, int vtype, int record, const StepShape& shape,
                                           const StepBox& want, Outcome& noted);

// `box` of one step (only `earlier` given, or only `later`: a copy) or of
// p x earlier + q x later, into `out`, packed columns fastest, then rows,
// then layers.  The pieces hold `box`.
void blend_steps(const StepPiece* earlier, const StepPiece* later, float p, float q, const StepBox& box, float* out);
void blend_steps(const StepPiece* earlier, const StepPiece* later, double p, double q, const StepBox& box,
                 double* out);

}  // namespace vanta
