// Reading the steps that interpolation needs, by window or whole.
#include "vanta/storage/internal/step_reads.hpp"

#include <algorithm>
#include <string>

#include "vanta/core/fdesc.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/steps.hpp"

namespace vanta {
namespace {

// Start and count of `box` of `records` steps from `record` on, in the
// read's indices.
void hyperslab(const StepShape& shape, const StepBox& box, int record, int records, int start[4], int count[4]) {
  if (shape.ndims == 4) {
    for (int k = 0; k < 3; ++k) {
      start[k] = box.lo[k];
      count[k] = static_cast<int>(box.extent(k));
    }
  } else {  // no rows: columns (or ring positions), layers
    start[0] = box.lo[0];
    count[0] = static_cast<int>(box.extent(0));
    start[1] = box.lo[2];
    count[1] = static_cast<int>(box.extent(2));
  }
  start[shape.ndims - 1] = record;
  count[shape.ndims - 1] = records;
}

// The box a read takes for a request of `want`: the window itself, its
// layers whole, or the whole step, by what the kind can read and by what
// the requests on the step so far make cheaper.
StepBox box_to_read(const StepKey& key, const StepShape& shape, const StepBox& want, WindowReach reach,
                    std::size_t value_bytes) {
  const StepBox whole = shape.whole();
  if (reach == WindowReach::whole_steps) return whole;
  StepBox box = want;
  if (reach == WindowReach::whole_layers) {
    box.lo[0] = box.lo[1] = 1;
    box.hi[0] = whole.hi[0];
    box.hi[1] = whole.hi[1];
  }
  const long long step = whole.values();
  StepCache& cache = step_cache();
  // A window that is much of the step costs as much as the step.
  if (box.values() * 4 >= step) return whole;
  // A step too large for the cache to keep a few of is read by windows.
  if (static_cast<std::size_t>(step) * value_bytes > cache.bound() / 4) return box;
  if ((cache.window_values(key) + box.values()) * WHOLE_STEP_SHARE > step) return whole;
  return box;
}

template <class T>
std::shared_ptr<StepPiece> read_piece(int fid, int vid, int record, const StepShape& shape, const StepBox& box,
                                      WindowReach reach, Outcome& noted) {
  auto piece = std::make_shared<StepPiece>();
  piece->box = box;
  std::vector<T> values(static_cast<std::size_t>(box.values()));
  int start[4], count[4];
  const StepBox whole = shape.whole();
  const bool all_layers = box.lo[2] == 1 && box.hi[2] == whole.hi[2];
  if (reach == WindowReach::whole_layers && !all_layers) {
    // One layer at a time.
    const long long plane = box.extent(0) * box.extent(1);
    for (int l = box.lo[2]; l <= box.hi[2]; ++l) {
      StepBox layer = box;
      layer.lo[2] = layer.hi[2] = l;
      hyperslab(shape, layer, record, 1, start, count);
      Outcome read =
          read_step_values(fid, vid, start, count, static_cast<int>(plane), values.data() + (l - box.lo[2]) * plane);
      if (!read.ok()) {
        noted.add(read);
        return nullptr;
      }
    }
  } else {
    hyperslab(shape, box, record, 1, start, count);
    Outcome read = read_step_values(fid, vid, start, count, static_cast<int>(box.values()), values.data());
    if (!read.ok()) {
      noted.add(read);
      return nullptr;
    }
  }
  piece->values = std::move(values);
  return piece;
}

template <class T>
void blend_pieces(const StepPiece* earlier, const StepPiece* later, T p, T q, const StepBox& box, T* out) {
  const long long run = box.extent(0);
  auto data = [](const StepPiece* piece) {
    return piece ? std::get<std::vector<T>>(piece->values).data() : nullptr;
  };
  const T* a = data(earlier);
  const T* b = data(later);
  for (int l = box.lo[2]; l <= box.hi[2]; ++l)
    for (int r = box.lo[1]; r <= box.hi[1]; ++r) {
      const T* from_a = a ? a + earlier->box.offset(box.lo[0], r, l) : nullptr;
      const T* from_b = b ? b + later->box.offset(box.lo[0], r, l) : nullptr;
      if (from_a && from_b)
        blend_values(from_a, from_b, p, q, run, out);
      else
        std::copy_n(from_a ? from_a : from_b, run, out);
      out += run;
    }
}

}  // namespace

StepBox StepShape::whole() const {
  StepBox box;
  box.hi[0] = dims[0];
  box.hi[1] = ndims == 4 ? dims[1] : 1;
  box.hi[2] = ndims == 4 ? dims[2] : dims[1];
  return box;
}

std::shared_ptr<const StepPiece> held_step(int fid, int vid, int vtype, int record, const StepShape& shape,
                                           const StepBox& want, Outcome& noted) {
  StorageFile& file = slot_file(fid);
  const StepKey key{file.serial(), vid, record};
  StepCache& cache = step_cache();
  if (auto piece = cache.find(key, want)) return piece;
  const WindowReach reach = file.window_reach();
  const std::size_t value_bytes = vtype == M3DBLE ? sizeof(double) : sizeof(float);
  const StepBox box = box_to_read(key, shape, want, reach, value_bytes);
  std::shared_ptr<StepPiece> piece = vtype == M3DBLE ? read_piece<double>(fid, vid, record, shape, box, reach, noted)
                                                     : read_piece<float>(fid, vid, record, shape, box, reach, noted);
  if (!piece) {
    noted.add(step_read_failure());
    return nullptr;
  }
  const bool whole = box.values() == shape.whole().values();
  cache.keep(key, piece, whole);
  return piece;
}

void blend_steps(const StepPiece* earlier, const StepPiece* later, float p, float q, const StepBox& box, float* out) {
  blend_pieces(earlier, later, p, q, box, out);
}

void blend_steps(const StepPiece* earlier, const StepPiece* later, double p, double q, const StepBox& box,
                 double* out) {
  blend_pieces(earlier, later, p, q, box, out);
}

}  // namespace vanta
