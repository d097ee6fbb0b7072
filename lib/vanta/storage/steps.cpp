// The step store: the blocks of held steps of each open file, and the
// routines that fill them, copy them out and interpolate between them.
#include "vanta/storage/buffers.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/storage/internal/steps.hpp"

namespace vanta {

namespace {

// ---------------------------------------------------------------------------
// Entries and blocks

bool entry_in_range(int fid, int vid) { return fid >= 0 && fid <= MAXFILES3 && vid >= 0 && vid <= MXVARS3; }

// The entry's block, or nullptr when the entry is empty or does not exist.
VariableBlock* find_block(int fid, int vid) { return entry_in_range(fid, vid) ? steps_of(fid).find(vid) : nullptr; }

// The entry itself (perhaps empty), growing the file's list up to it;
// nullptr for indices outside the table.
VariableBlock* entry(int fid, int vid) { return entry_in_range(fid, vid) ? &steps_of(fid).entry(vid) : nullptr; }

int slots_for(int tstep) { return tstep != 0 ? 2 : 1; }

template <class T>
bool allocate(VariableBlock& block, long long slot_size, int nslots) {
  if (slot_size < 0) return false;
  try {
    block.values = std::vector<T>(static_cast<std::size_t>(slot_size) * static_cast<std::size_t>(nslots));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  block.slot_size = static_cast<std::size_t>(slot_size);
  block.nslots = nslots;
  return true;
}

// A block whose values have the width of data type `vtype`.
bool allocate_for_type(VariableBlock& block, int vtype, long long slot_size, int nslots) {
  if (vtype == M3INT) return allocate<int>(block, slot_size, nslots);
  if (vtype == M3DBLE) return allocate<double>(block, slot_size, nslots);
  return allocate<float>(block, slot_size, nslots);
}

Block allocation_failed(const char* routine) {
  return message({"Error allocating internal buffer for " + std::string(routine)});
}

// A slot, layer or window outside the block, or a routine of another value
// kind than the block's.
Block misfit(const char* routine) {
  return message({"Internal buffer does not fit request for " + std::string(routine)});
}

// The store's public routines write their lines as the message routine of
// C callers does, which opens the log under its own name.
bool report_lines(const Outcome& outcome) {
  outcome.write("M3MSG2/M3MESG");
  return outcome.ok();
}

// ---------------------------------------------------------------------------
// Extents: the values a request takes from one slot, as contiguous runs

struct Extent {
  bool valid = false;
  long long offset = 0;  // slot offset of the first run
  long long run = 0;     // values per run
  long long nrows = 1, nlays = 1;
  long long row_stride = 0, layer_stride = 0;
  long long end = 0;  // one past the highest slot offset touched

  long long values() const { return run * nrows * nlays; }

  // f(slot offset, output offset, count) for every run, in output order.
  template <class F>
  void each(F&& f) const {
    long long out = 0;
    for (long long l = 0; l < nlays; ++l)
      for (long long r = 0; r < nrows; ++r) {
        f(offset + l * layer_stride + r * row_stride, out, run);
        out += run;
      }
  }
};

Extent contiguous(long long offset, long long count) {
  Extent e;
  e.valid = offset >= 0 && count >= 0;
  e.offset = offset;
  e.run = count;
  e.end = offset + count;
  return e;
}

// Window lo..hi (column, row, layer; 1-based, inclusive) of a slot laid out
// as dims = (columns, rows, layers), columns fastest.
Extent window(const long long dims[3], const long long lo[3], const long long hi[3]) {
  Extent e;
  for (int k = 0; k < 3; ++k)
    if (!(1 <= lo[k] && lo[k] <= hi[k] && hi[k] <= dims[k])) return e;
  e.valid = true;
  e.offset = ((lo[2] - 1) * dims[1] + (lo[1] - 1)) * dims[0] + (lo[0] - 1);
  e.run = hi[0] - lo[0] + 1;
  e.nrows = hi[1] - lo[1] + 1;
  e.nlays = hi[2] - lo[2] + 1;
  e.row_stride = dims[0];
  e.layer_stride = dims[0] * dims[1];
  e.end = ((hi[2] - 1) * dims[1] + (hi[1] - 1)) * dims[0] + hi[0];
  return e;
}

Extent window_of(const int dims[3], const int lo[3], const int hi[3]) {
  const long long d[3] = {dims[0], dims[1], dims[2]};
  const long long l[3] = {lo[0], lo[1], lo[2]};
  const long long h[3] = {hi[0], hi[1], hi[2]};
  return window(d, l, h);
}

// Start of slot `slot` when the block holds values of kind T and the
// extent lies inside one slot; nullptr otherwise.
template <class T>
T* slot_data(VariableBlock& block, int slot, const Extent& e) {
  auto* values = std::get_if<std::vector<T>>(&block.values);
  if (!values || !e.valid || slot < 0 || slot >= block.nslots) return nullptr;
  if (e.end > static_cast<long long>(block.slot_size)) return nullptr;
  return values->data() + static_cast<std::size_t>(slot) * block.slot_size;
}

template <class T>
void copy_out(const T* slot, const Extent& e, T* out) {
  e.each([&](long long from, long long to, long long n) { std::copy_n(slot + from, n, out + to); });
}

template <class T>
void blend_out(const T* earlier, const T* later, T p, T q, const Extent& e, T* out) {
  e.each([&](long long from, long long to, long long n) {
    const T* a = earlier + from;
    const T* b = later + from;
    blend_values(a, b, p, q, n, out + to);
  });
}

// The variable's block into `block`; a failure with `text` when it has none.
Outcome held_block(int fid, int vid, const char* text, VariableBlock*& block) {
  block = find_block(fid, vid);
  if (!block) return message({text});
  return {};
}

// The variable's block, allocated for values of kind T at first use, into
// `block`; a failure for `routine` when it cannot be had.
template <class T>
Outcome allocated_block(int fid, int vid, long long size, int tstep, const char* routine, VariableBlock*& block) {
  block = entry(fid, vid);
  if (!block || (block->empty() && !allocate<T>(*block, size, slots_for(tstep)))) return allocation_failed(routine);
  return {};
}

// Copies extent `e` of slot `slot` into `buffer`; a failure for `routine`
// when the extent does not fit.
template <class T>
Outcome copy_slot_out(VariableBlock& block, int slot, const Extent& e, T* buffer, const char* routine) {
  const T* src = slot_data<T>(block, slot, e);
  if (!src) return misfit(routine);
  copy_out(src, e, buffer);
  return {};
}

// ---------------------------------------------------------------------------
// The store's routines, once per value kind

template <class T>
Outcome put(int fid, int vid, int size, int slot, int tstep, const T* buffer, const char* routine) {
  VariableBlock* block = nullptr;
  Outcome found = allocated_block<T>(fid, vid, size, tstep, routine, block);
  if (!found.ok()) return found;
  const Extent e = contiguous(0, size);
  T* dst = slot_data<T>(*block, slot, e);
  if (!dst) return misfit(routine);
  std::copy_n(buffer, size, dst);
  return {};
}

template <class T>
Outcome get(int fid, int vid, int layer, int nlays, int size, int slot, T* buffer, const char* routine) {
  VariableBlock* block = nullptr;
  Outcome found = held_block(fid, vid, "BUFFERED file not yet allocated", block);
  if (!found.ok()) return found;
  const Extent e = layer < 1 ? contiguous(0, static_cast<long long>(nlays) * size)
                             : contiguous(static_cast<long long>(layer - 1) * size, size);
  return copy_slot_out(*block, slot, e, buffer, routine);
}

template <class T>
Outcome extract(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
                int ncols, int slot, T* buffer, const char* routine) {
  VariableBlock* block = nullptr;
  Outcome found = held_block(fid, vid, "BUFFERED file not yet allocated.", block);
  if (!found.ok()) return found;
  const int dims[3] = {ncols, nrows, nlays};
  const int lo[3] = {col0, row0, lay0};
  const int hi[3] = {col1, row1, lay1};
  return copy_slot_out(*block, slot, window_of(dims, lo, hi), buffer, routine);
}

template <class T>
Outcome difference(int fid, int vid, int size, int slot, T rscale, T* buffer, const char* routine) {
  VariableBlock* block = nullptr;
  Outcome found = held_block(fid, vid, "Error referencing internal buffer for DDTVAR3()", block);
  if (!found.ok()) return found;
  const Extent e = contiguous(0, size);
  const T* earlier = slot_data<T>(*block, slot, e);
  const T* later = slot_data<T>(*block, 1 - slot, e);
  if (!earlier || !later) return misfit(routine);
  for (long long i = 0; i < size; ++i) buffer[i] = (later[i] - earlier[i]) * rscale;
  return {};
}

// Interpolation between the earlier step (slot `slot`) and the later one
// (the other slot).  A zero weight gives an exact copy of the other step,
// so values that are not finite numbers pass through unchanged.
template <class T>
Outcome interpolate(int fid, int vid, int slot, int tstep, T p, T q, const Extent& e, T* buffer,
                    const char* empty_message, const char* routine) {
  VariableBlock* block = nullptr;
  Outcome found = held_block(fid, vid, empty_message, block);
  if (!found.ok()) return found;
  const int copy_slot = tstep == 0 ? 0 : q == T(0) ? slot : p == T(0) ? 1 - slot : -1;
  if (copy_slot >= 0) return copy_slot_out(*block, copy_slot, e, buffer, routine);
  const T* earlier = slot_data<T>(*block, slot, e);
  const T* later = slot_data<T>(*block, 1 - slot, e);
  if (!earlier || !later) return misfit(routine);
  blend_out(earlier, later, p, q, e, buffer);
  return {};
}

// Position (0-based) of the time dimension in a read's start and count, by
// the layout of the table slot's file type.
int time_index(int fid) {
  if (fid < 1 || fid > MAXFILES3) return 2;
  const layout::FileType* type = layout::file_type(open_file_table().slot(fid).FTYPE);
  return type ? static_cast<int>(type->data.size()) : 2;
}

// Slot `slot` onwards, for `steps` consecutive steps of `size` values each.
template <class T>
T* read_target(VariableBlock& block, int slot, long long size, long long steps) {
  auto* values = std::get_if<std::vector<T>>(&block.values);
  if (!values || slot < 0 || slot >= block.nslots || size < 0 || steps < 1) return nullptr;
  const auto slot_size = static_cast<long long>(block.slot_size);
  // consecutive records land in consecutive slots only when a step fills one
  if (size > slot_size || (steps > 1 && size != slot_size)) return nullptr;
  if (slot * slot_size + steps * size > static_cast<long long>(values->size())) return nullptr;
  return values->data() + static_cast<std::size_t>(slot) * block.slot_size;
}

template <class T>
Outcome fetch(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep,
              const char* allocation_routine, const char* routine) {
  VariableBlock* block = nullptr;
  Outcome found = allocated_block<T>(fid, vid, size, tstep, allocation_routine, block);
  if (!found.ok() || !read) return found;
  T* dst = start && count ? read_target<T>(*block, slot, size, count[time_index(fid)]) : nullptr;
  if (!dst) return misfit(routine);
  Outcome values = read_step_values(fid, vid, start, count, size, dst);
  if (!values.ok()) values.add(step_read_failure());
  return values;
}

}  // namespace

// ---------------------------------------------------------------------------
// The buffer store

bool bufcre3(int fid, int nvars, int nlays, int size, const int* vtypes, int tstep) {
  const ApiGuard api_guard;
  if (nvars <= 0) return true;
  if (!entry_in_range(fid, nvars)) return report_lines(allocation_failed("BUFCRE3()"));
  if (find_block(fid, 1)) return true;  // already created: leave the blocks alone
  const long long slot_size = static_cast<long long>(nlays) * size;
  for (int v = 1; v <= nvars; ++v) {
    VariableBlock* block = entry(fid, v);
    if (block->empty() && !allocate_for_type(*block, vtypes[v - 1], slot_size, slots_for(tstep)))
      return report_lines(allocation_failed("BUFCRE3()"));
  }
  return true;
}

bool bufput3(int fid, int vid, int size, int slot, int tstep, const float* buffer) {
  const ApiGuard api_guard;
  return report_lines(put(fid, vid, size, slot, tstep, buffer, "BUFPUT3()"));
}
bool bufput3i(int fid, int vid, int size, int slot, int tstep, const int* buffer) {
  const ApiGuard api_guard;
  return report_lines(put(fid, vid, size, slot, tstep, buffer, "BUFPUT3I()"));
}
bool bufput3d(int fid, int vid, int size, int slot, int tstep, const double* buffer) {
  const ApiGuard api_guard;
  return report_lines(put(fid, vid, size, slot, tstep, buffer, "BUFPUT3D()"));
}

bool bufget3(int fid, int vid, int layer, int nlays, int size, int slot, float* buffer) {
  const ApiGuard api_guard;
  return report_lines(get(fid, vid, layer, nlays, size, slot, buffer, "BUFGET3()"));
}
bool bufget3i(int fid, int vid, int layer, int nlays, int size, int slot, int* buffer) {
  const ApiGuard api_guard;
  return report_lines(get(fid, vid, layer, nlays, size, slot, buffer, "BUFGET3I()"));
}
bool bufget3d(int fid, int vid, int layer, int nlays, int size, int slot, double* buffer) {
  const ApiGuard api_guard;
  return report_lines(get(fid, vid, layer, nlays, size, slot, buffer, "BUFGET3D()"));
}

bool bufxtr3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
             int ncols, int slot, float* buffer) {
  const ApiGuard api_guard;
  return report_lines(extract(fid, vid, lay0, lay1, row0, row1, col0, col1, nlays, nrows, ncols, slot, buffer, "BUFXTR3()"));
}
bool bufxtr3i(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, int* buffer) {
  const ApiGuard api_guard;
  return report_lines(extract(fid, vid, lay0, lay1, row0, row1, col0, col1, nlays, nrows, ncols, slot, buffer, "BUFXTR3I()"));
}
bool bufxtr3d(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, double* buffer) {
  const ApiGuard api_guard;
  return report_lines(extract(fid, vid, lay0, lay1, row0, row1, col0, col1, nlays, nrows, ncols, slot, buffer, "BUFXTR3D()"));
}

bool bufddt3(int fid, int vid, int size, int slot, int, float rscale, float* buffer) {
  const ApiGuard api_guard;
  return report_lines(difference(fid, vid, size, slot, rscale, buffer, "BUFDDT3()"));
}
bool bufddt3d(int fid, int vid, int size, int slot, int, double rscale, double* buffer) {
  const ApiGuard api_guard;
  return report_lines(difference(fid, vid, size, slot, rscale, buffer, "BUFDDT3D()"));
}

bool bufint3(int fid, int vid, int size, int slot, int tstep, float p, float q, float* buffer) {
  const ApiGuard api_guard;
  return report_lines(interpolate(fid, vid, slot, tstep, p, q, contiguous(0, size), buffer,
                     "Error referencing internal buffer for INTERP3()", "BUFINT3()"));
}
bool bufint3d(int fid, int vid, int size, int slot, int tstep, double p, double q, double* buffer) {
  const ApiGuard api_guard;
  return report_lines(interpolate(fid, vid, slot, tstep, p, q, contiguous(0, size), buffer,
                     "Error referencing internal buffer for INTERP3()", "BUFINT3D()"));
}

bool bufintx(int fid, int vid, int, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
             float p, float q, float* buffer) {
  const ApiGuard api_guard;
  return report_lines(interpolate(fid, vid, slot, tstep, p, q, window_of(dims, lo, hi), buffer,
                     "Error referencing internal buffer for INTERPX()", "BUFINTX()"));
}
bool bufintxd(int fid, int vid, int, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
              double p, double q, double* buffer) {
  const ApiGuard api_guard;
  return report_lines(interpolate(fid, vid, slot, tstep, p, q, window_of(dims, lo, hi), buffer,
                     "Error referencing internal buffer for INTERP3()", "BUFINTXD()"));
}

bool bufvgt3(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep) {
  const ApiGuard api_guard;
  return report_lines(fetch<float>(fid, vid, read, start, count, size, slot, tstep, "BUFVGTP3()", "BUFVGT3()"));
}
bool bufvgt3d(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep) {
  const ApiGuard api_guard;
  return report_lines(fetch<double>(fid, vid, read, start, count, size, slot, tstep, "BUFVGT3D()", "BUFVGT3D()"));
}

Outcome read_held_steps(int fid, int vid, int vtype, const int* start, const int* count, int size, int slot,
                        int tstep) {
  if (vtype == M3DBLE) return fetch<double>(fid, vid, true, start, count, size, slot, tstep, "BUFVGT3D()", "BUFVGT3D()");
  return fetch<float>(fid, vid, true, start, count, size, slot, tstep, "BUFVGTP3()", "BUFVGT3()");
}

Outcome interpolate_held_steps(int fid, int vid, int vtype, int size, int slot, int tstep, double p, double q,
                               const int* dims, const int* lo, const int* hi, void* buffer) {
  const bool whole = dims == nullptr;
  const Extent e = whole ? contiguous(0, size) : window_of(dims, lo, hi);
  if (vtype == M3DBLE)
    return interpolate(fid, vid, slot, tstep, p, q, e, static_cast<double*>(buffer),
                       "Error referencing internal buffer for INTERP3()", whole ? "BUFINT3D()" : "BUFINTXD()");
  return interpolate(fid, vid, slot, tstep, static_cast<float>(p), static_cast<float>(q), e,
                     static_cast<float*>(buffer),
                     whole ? "Error referencing internal buffer for INTERP3()"
                           : "Error referencing internal buffer for INTERPX()",
                     whole ? "BUFINT3()" : "BUFINTX()");
}

void bufdel3(int fid) {
  const ApiGuard api_guard;
  if (fid < 0 || fid > MAXFILES3) return;
  steps_of(fid).clear();
}

}  // namespace vanta
