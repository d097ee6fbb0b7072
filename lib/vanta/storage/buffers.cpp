/*
 * Keeps the in-memory step store, a process-wide table of per-file lists of variable blocks, each
 * holding one slot, or two when the time step is nonzero, of int, float or double values. The put
 * routines allocate a block at first use and copy a whole slot in; get, extract, difference and
 * interpolate copy or combine extents of one or both slots out, and report misfits through
 * m3mesgc. An Extent describes a request as contiguous runs (a whole slot, a layer, or a
 * column/row/layer window), and slot_data checks it against the block's value kind, slot count and
 * slot size before any copy. crtbuf3 and wrbuf3 fill the open-file table slot from FDESC3, track
 * which two steps each variable holds and in which slot, and store values; BufferedKind routes the
 * file-kind interface to them.
 */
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
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/buffers.hpp"

namespace vanta {

BufferTable& buffer_table() {
  // Built on first call and shared by every routine here; index 0..MAXFILES3 of files is used by
  // fid.
  static BufferTable table;
  return table;
}

namespace {

// Every block of every file freed: the process-start state.
const lifecycle::Registration registration{{lifecycle::Layer::Storage, [] {
                                              // Swapping with an empty vector releases each list's
                                              // storage, not only its elements.
                                              for (auto& file : buffer_table().files)
                                                std::vector<VariableBlock>().swap(file);
                                            }}};

// ---------------------------------------------------------------------------
// Entries and blocks

bool entry_in_range(int fid, int vid) { return fid >= 0 && fid <= MAXFILES3 && vid >= 0 && vid <= MXVARS3; }

// The entry's block, or nullptr when the entry is empty or does not exist.
VariableBlock* find_block(int fid, int vid) {
  if (!entry_in_range(fid, vid)) return nullptr;
  auto& list = buffer_table().files[static_cast<std::size_t>(fid)];
  // Lists grow only as entries are made, so a vid past the end means nothing has been allocated
  // for it.
  if (static_cast<std::size_t>(vid) >= list.size()) return nullptr;
  VariableBlock& block = list[static_cast<std::size_t>(vid)];
  return block.empty() ? nullptr : &block;
}

// The entry itself (perhaps empty), growing the file's list up to it;
// nullptr for indices outside the table.
VariableBlock* entry(int fid, int vid) {
  if (!entry_in_range(fid, vid)) return nullptr;
  auto& list = buffer_table().files[static_cast<std::size_t>(fid)];
  // Growing the list default-constructs every entry up to vid; the new entries stay empty until
  // allocated.
  if (static_cast<std::size_t>(vid) >= list.size()) list.resize(static_cast<std::size_t>(vid) + 1);
  return &list[static_cast<std::size_t>(vid)];
}

// Time-independent files (tstep 0) hold one step; stepped files hold an earlier and a later step.
int slots_for(int tstep) { return tstep != 0 ? 2 : 1; }

template <class T>
bool allocate(VariableBlock& block, long long slot_size, int nslots) {
  if (slot_size < 0) return false;
  try {
    // The vector is built before it is assigned, so a failed allocation leaves the block unchanged
    // and the function returns false.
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
  // Any type other than M3INT and M3DBLE is stored as float.
  if (vtype == M3INT) return allocate<int>(block, slot_size, nslots);
  if (vtype == M3DBLE) return allocate<double>(block, slot_size, nslots);
  return allocate<float>(block, slot_size, nslots);
}

void allocation_failed(const char* routine) {
  m3mesgc(("Error allocating internal buffer for " + std::string(routine)).c_str());
}

// A slot, layer or window outside the block, or a routine of another value
// kind than the block's.
void misfit(const char* routine) {
  m3mesgc(("Internal buffer does not fit request for " + std::string(routine)).c_str());
}

// ---------------------------------------------------------------------------
// Extents: the values a request takes from one slot, as contiguous runs

struct Extent {
  bool valid = false;
  // offset, row_stride and layer_stride count values, not bytes.
  long long offset = 0;  // slot offset of the first run
  long long run = 0;     // values per run
  long long nrows = 1, nlays = 1;
  long long row_stride = 0, layer_stride = 0;
  // end is checked against the slot size so that no run reaches past the slot.
  long long end = 0;  // one past the highest slot offset touched

  long long values() const { return run * nrows * nlays; }

  // f(slot offset, output offset, count) for every run, in output order.
  template <class F>
  void each(F&& f) const {
    // out advances by run per row, so the output is packed with no gaps.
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
  // A negative offset or count makes the extent invalid; offset 2000 with count 1000 covers
  // offsets 2000..2999, so end is 3000.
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
  // With dims (10, 5, 3), lo (3, 2, 2) and hi (4, 3, 2): offset ((1)*5 + 1)*10 + 2 = 62, run 2,
  // nrows 2, nlays 1, and end ((1)*5 + 2)*10 + 4 = 74, one past the last cell 73.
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
  // The bounds are widened to long long so that the offset products cannot overflow int.
  const long long d[3] = {dims[0], dims[1], dims[2]};
  const long long l[3] = {lo[0], lo[1], lo[2]};
  const long long h[3] = {hi[0], hi[1], hi[2]};
  return window(d, l, h);
}

// Start of slot `slot` when the block holds values of kind T and the
// extent lies inside one slot; nullptr otherwise.
template <class T>
T* slot_data(VariableBlock& block, int slot, const Extent& e) {
  // get_if yields null when the block holds another value kind, so an int routine on a float block
  // fails as a misfit.
  auto* values = std::get_if<std::vector<T>>(&block.values);
  if (!values || !e.valid || slot < 0 || slot >= block.nslots) return nullptr;
  if (e.end > static_cast<long long>(block.slot_size)) return nullptr;
  // Slot s starts s * slot_size values into the block's single vector.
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
    T* o = out + to;
    // The result is p times the earlier value plus q times the later one.
    for (long long i = 0; i < n; ++i) o[i] = p * a[i] + q * b[i];
  });
}

// The variable's block, or nullptr once `message` is said.
VariableBlock* held_block(int fid, int vid, const char* message) {
  // find_block treats an allocated-but-empty entry as absent, so reading a never-written variable
  // gives `message`.
  VariableBlock* block = find_block(fid, vid);
  if (!block) m3mesgc(message);
  return block;
}

// The variable's block, allocated for values of kind T at first use; nullptr
// once the failure is reported for `routine`.
template <class T>
VariableBlock* allocated_block(int fid, int vid, long long size, int tstep, const char* routine) {
  VariableBlock* block = entry(fid, vid);
  // An entry that already holds values is reused as it is, even if size or kind differ; slot_data
  // then refuses the mismatched request.
  if (!block || (block->empty() && !allocate<T>(*block, size, slots_for(tstep)))) {
    allocation_failed(routine);
    return nullptr;
  }
  return block;
}

// Copies extent `e` of slot `slot` into `buffer`; false once the misfit is
// reported for `routine`.
template <class T>
bool copy_slot_out(VariableBlock& block, int slot, const Extent& e, T* buffer, const char* routine) {
  const T* src = slot_data<T>(block, slot, e);
  if (!src) {
    misfit(routine);
    return false;
  }
  copy_out(src, e, buffer);
  return true;
}

// ---------------------------------------------------------------------------
// The store's routines, once per value kind

template <class T>
bool put(int fid, int vid, int size, int slot, int tstep, const T* buffer, const char* routine) {
  VariableBlock* block = allocated_block<T>(fid, vid, size, tstep, routine);
  if (!block) return false;
  // A negative size, such as the -1 wrbuf3 passes for an oversized step, makes the extent invalid
  // and the put a misfit.
  const Extent e = contiguous(0, size);
  T* dst = slot_data<T>(*block, slot, e);
  if (!dst) {
    misfit(routine);
    return false;
  }
  std::copy_n(buffer, size, dst);
  return true;
}

template <class T>
bool get(int fid, int vid, int layer, int nlays, int size, int slot, T* buffer, const char* routine) {
  VariableBlock* block = held_block(fid, vid, "BUFFERED file not yet allocated");
  if (!block) return false;
  // Layer < 1 takes all nlays layers; otherwise only that 1-based layer. With size 100 and layer
  // 3, that is offsets 200..299.
  const Extent e = layer < 1 ? contiguous(0, static_cast<long long>(nlays) * size)
                             : contiguous(static_cast<long long>(layer - 1) * size, size);
  return copy_slot_out(*block, slot, e, buffer, routine);
}

template <class T>
bool extract(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
             int ncols, int slot, T* buffer, const char* routine) {
  VariableBlock* block = held_block(fid, vid, "BUFFERED file not yet allocated.");
  if (!block) return false;
  // Dimensions are ordered columns, rows, layers, to match window().
  const int dims[3] = {ncols, nrows, nlays};
  const int lo[3] = {col0, row0, lay0};
  const int hi[3] = {col1, row1, lay1};
  return copy_slot_out(*block, slot, window_of(dims, lo, hi), buffer, routine);
}

template <class T>
bool difference(int fid, int vid, int size, int slot, T rscale, T* buffer, const char* routine) {
  VariableBlock* block = held_block(fid, vid, "Error referencing internal buffer for DDTVAR3()");
  if (!block) return false;
  const Extent e = contiguous(0, size);
  const T* earlier = slot_data<T>(*block, slot, e);
  // `slot` holds the earlier step and the other slot the later one. A one-slot block makes 1 -
  // slot or slot out of range, and the request is refused as a misfit.
  const T* later = slot_data<T>(*block, 1 - slot, e);
  if (!earlier || !later) {
    misfit(routine);
    return false;
  }
  // With rscale 0.5, an earlier value 2 and a later value 6, the result is (6 - 2) * 0.5 = 2.
  for (long long i = 0; i < size; ++i) buffer[i] = (later[i] - earlier[i]) * rscale;
  return true;
}

// Interpolation between the earlier step (slot `slot`) and the later one
// (the other slot).  A zero weight gives an exact copy of the other step,
// so values that are not finite numbers pass through unchanged.
template <class T>
bool interpolate(int fid, int vid, int slot, int tstep, T p, T q, const Extent& e, T* buffer,
                 const char* empty_message, const char* routine) {
  VariableBlock* block = held_block(fid, vid, empty_message);
  if (!block) return false;
  // tstep 0 always copies slot 0, the only slot. q = 0 copies the earlier slot, p = 0 copies the
  // later one, and -1 means blend both.
  const int copy_slot = tstep == 0 ? 0 : q == T(0) ? slot : p == T(0) ? 1 - slot : -1;
  if (copy_slot >= 0) return copy_slot_out(*block, copy_slot, e, buffer, routine);
  const T* earlier = slot_data<T>(*block, slot, e);
  const T* later = slot_data<T>(*block, 1 - slot, e);
  if (!earlier || !later) {
    misfit(routine);
    return false;
  }
  blend_out(earlier, later, p, q, e, buffer);
  return true;
}

// Position (0-based) of the time dimension in a read's start and count, by
// the layout of the table slot's file type.
int time_index(int fid) {
  // 2 is used when fid is outside the table or its file type is unknown; otherwise the type's
  // data-dimension count is used.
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
  // The steps must fit from `slot` to the end of the block. With slot_size 1000, slot 1 and one
  // step, 2000 values are needed; two steps from slot 0 fill both slots.
  if (slot * slot_size + steps * size > static_cast<long long>(values->size())) return nullptr;
  return values->data() + static_cast<std::size_t>(slot) * block.slot_size;
}

template <class T>
bool fetch(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep,
           const char* allocation_routine, const char* routine) {
  // The block is allocated even when read is false, so that call only makes sure the variable has
  // storage.
  VariableBlock* block = allocated_block<T>(fid, vid, size, tstep, allocation_routine);
  if (!block) return false;
  if (!read) return true;
  // The number of steps is the count in the time position; a null start or count is refused as a
  // misfit.
  T* dst = start && count ? read_target<T>(*block, slot, size, count[time_index(fid)]) : nullptr;
  if (!dst) {
    misfit(routine);
    return false;
  }
  if (!read_step_values(fid, vid, start, count, size, dst)) {
    m3mesgc(strprintf("netCDF error %d reading file", 0).c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Buffered files

std::string date_time(int jdate, int jtime) { return fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6); }

void copy_description(FileSlot& file, const FileDescription& d, int hsize) {
  // Setting NCID3 to BUFFILE3 marks the slot as a buffered file.
  file.NCID3 = BUFFILE3;
  file.FTYPE = d.FTYPE;
  file.NVARS = d.NVARS;
  file.SDATE = d.SDATE;
  file.STIME = d.STIME;
  file.TSTEP = d.TSTEP;
  file.MXREC = 0;
  file.GDNAM = pad(d.GDNAM, NAMLEN3);
  file.NCOLS = d.NCOLS;
  file.NROWS = d.NROWS;
  file.NLAYS = d.NLAYS;
  file.NTHIK = d.NTHIK;
  file.GDTYP = d.GDTYP;
  file.P_ALP = d.P_ALP;
  file.P_BET = d.P_BET;
  file.P_GAM = d.P_GAM;
  file.XCENT = d.XCENT;
  file.YCENT = d.YCENT;
  file.XORIG = d.XORIG;
  file.YORIG = d.YORIG;
  file.XCELL = d.XCELL;
  file.YCELL = d.YCELL;
  file.VGTYP = d.VGTYP;
  file.VGTOP = d.VGTOP;
  const int levels = layout::layer_boundaries(d.NLAYS, MAXLAYS3);
  // Only as many level boundaries as layout::layer_boundaries gives for NLAYS are copied.
  std::copy_n(d.VGLVLS.begin(), levels, file.VGLVLS.begin());
  file.HSIZE3 = hsize;
}

// The step J = jdate:jtime and its neighbours one time step either side;
// `slot` is the slot of the step's record.
struct StepToWrite {
  int jdate = 0, jtime = 0;
  int prev_date = 0, prev_time = 0;
  int next_date = 0, next_time = 0;
  int slot = 0;
};

StepToWrite step_to_write(int tstep, int jdate, int jtime, int step) {
  StepToWrite s;
  s.jdate = jdate;
  s.jtime = jtime;
  // Time-independent steps have no neighbours and use slot 0.
  if (tstep == 0) return s;
  const int delta = step_size(tstep);
  s.prev_date = s.next_date = jdate;
  s.prev_time = s.next_time = jtime;
  nextime(s.prev_date, s.prev_time, -delta);
  nextime(s.next_date, s.next_time, delta);
  // Record numbers alternate slots: step 1 goes to slot 0, step 2 to slot 1, and step 3 to slot 0
  // again.
  s.slot = (step + 1) % 2;
  return s;
}

bool same_step(int adate, int atime, int bdate, int btime) { return adate == bdate && atime == btime; }

// Moves the variable's held steps to take in the step being written; false
// (nothing changed) when the step is neither held nor next to the held ones.
bool hold_step(VariableSlot& v, int tstep, const StepToWrite& s) {
  if (tstep == 0) {
    v.DATEA3 = v.TIMEA3 = v.DATEB3 = v.TIMEB3 = 0;
    return true;
  }
  if (v.DATEA3 == NOVALUE3) {  // nothing held yet
    v.DATEA3 = s.jdate;
    v.TIMEA3 = s.jtime;
    v.HALF3 = s.slot;
  } else if (same_step(v.DATEB3, v.TIMEB3, s.prev_date, s.prev_time)) {  // after the later step
    v.DATEA3 = v.DATEB3;
    v.TIMEA3 = v.TIMEB3;
    v.DATEB3 = s.jdate;
    v.TIMEB3 = s.jtime;
    v.HALF3 = 1 - s.slot;
  } else if (same_step(v.DATEA3, v.TIMEA3, s.next_date, s.next_time)) {  // before the earlier step
    v.DATEB3 = v.DATEA3;
    v.TIMEB3 = v.TIMEA3;
    v.DATEA3 = s.jdate;
    v.TIMEA3 = s.jtime;
    v.HALF3 = s.slot;
  } else if (v.DATEB3 == NOVALUE3 && same_step(v.DATEA3, v.TIMEA3, s.prev_date, s.prev_time)) {
    v.DATEB3 = s.jdate;  // second step after a lone first one
    v.TIMEB3 = s.jtime;
  } else if (!same_step(v.DATEA3, v.TIMEA3, s.jdate, s.jtime) &&
             !same_step(v.DATEB3, v.TIMEB3, s.jdate, s.jtime)) {
    return false;
  }
  return true;
}

// An out-of-order step gives two lines naming the attempted and the last step, then a warning;
// nothing is stored.
bool hold_step_or_warn(const FileSlot& file, VariableSlot& v, const StepToWrite& s) {
  if (hold_step(v, file.TSTEP, s)) return true;
  m3msg2("Date/time being written to BUFFERED file " + pad(file.LNAME3, NAMLEN3) + ":" +
         date_time(s.jdate, s.jtime));
  m3msg2("Last date/time  written:" + date_time(v.DATEA3, v.TIMEA3));
  m3warn("WRITE3/WRBUF3", s.jdate, s.jtime, "Out-of-order write to BUFFERED file ");
  return false;
}

bool put_by_type(int fid, int vid, int vtype, int size, int slot, int tstep, const void* buffer) {
  if (vtype == M3INT) return bufput3i(fid, vid, size, slot, tstep, static_cast<const int*>(buffer));
  if (vtype == M3DBLE) return bufput3d(fid, vid, size, slot, tstep, static_cast<const double*>(buffer));
  return bufput3(fid, vid, size, slot, tstep, static_cast<const float*>(buffer));
}

}  // namespace

// ---------------------------------------------------------------------------
// The buffer store

bool bufcre3(int fid, int nvars, int nlays, int size, const int* vtypes, int tstep) {
  // A file with no variables needs no blocks.
  if (nvars <= 0) return true;
  // Checking nvars checks the highest vid the loop will use.
  if (!entry_in_range(fid, nvars)) {
    allocation_failed("BUFCRE3()");
    return false;
  }
  // If variable 1 already holds a block, the file counts as created and none of its blocks are
  // touched.
  if (find_block(fid, 1)) return true;  // already created: leave the blocks alone
  // The slot size is computed in long long, so a large nlays * size does not overflow before
  // allocate() checks it.
  const long long slot_size = static_cast<long long>(nlays) * size;
  for (int v = 1; v <= nvars; ++v) {
    VariableBlock* block = entry(fid, v);
    if (block->empty() && !allocate_for_type(*block, vtypes[v - 1], slot_size, slots_for(tstep))) {
      allocation_failed("BUFCRE3()");
      return false;
    }
  }
  return true;
}

bool bufput3(int fid, int vid, int size, int slot, int tstep, const float* buffer) {
  return put(fid, vid, size, slot, tstep, buffer, "BUFPUT3()");
}
bool bufput3i(int fid, int vid, int size, int slot, int tstep, const int* buffer) {
  return put(fid, vid, size, slot, tstep, buffer, "BUFPUT3I()");
}
bool bufput3d(int fid, int vid, int size, int slot, int tstep, const double* buffer) {
  return put(fid, vid, size, slot, tstep, buffer, "BUFPUT3D()");
}

bool bufget3(int fid, int vid, int layer, int nlays, int size, int slot, float* buffer) {
  return get(fid, vid, layer, nlays, size, slot, buffer, "BUFGET3()");
}
bool bufget3i(int fid, int vid, int layer, int nlays, int size, int slot, int* buffer) {
  return get(fid, vid, layer, nlays, size, slot, buffer, "BUFGET3I()");
}
bool bufget3d(int fid, int vid, int layer, int nlays, int size, int slot, double* buffer) {
  return get(fid, vid, layer, nlays, size, slot, buffer, "BUFGET3D()");
}

bool bufxtr3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
             int ncols, int slot, float* buffer) {
  return extract(fid, vid, lay0, lay1, row0, row1, col0, col1, nlays, nrows, ncols, slot, buffer, "BUFXTR3()");
}
bool bufxtr3i(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, int* buffer) {
  return extract(fid, vid, lay0, lay1, row0, row1, col0, col1, nlays, nrows, ncols, slot, buffer, "BUFXTR3I()");
}
bool bufxtr3d(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, double* buffer) {
  return extract(fid, vid, lay0, lay1, row0, row1, col0, col1, nlays, nrows, ncols, slot, buffer, "BUFXTR3D()");
}

// The unnamed int argument is not used.
bool bufddt3(int fid, int vid, int size, int slot, int, float rscale, float* buffer) {
  return difference(fid, vid, size, slot, rscale, buffer, "BUFDDT3()");
}
bool bufddt3d(int fid, int vid, int size, int slot, int, double rscale, double* buffer) {
  return difference(fid, vid, size, slot, rscale, buffer, "BUFDDT3D()");
}

bool bufint3(int fid, int vid, int size, int slot, int tstep, float p, float q, float* buffer) {
  return interpolate(fid, vid, slot, tstep, p, q, contiguous(0, size), buffer,
                     "Error referencing internal buffer for INTERP3()", "BUFINT3()");
}
bool bufint3d(int fid, int vid, int size, int slot, int tstep, double p, double q, double* buffer) {
  return interpolate(fid, vid, slot, tstep, p, q, contiguous(0, size), buffer,
                     "Error referencing internal buffer for INTERP3()", "BUFINT3D()");
}

// The size argument is not used; the extent comes only from dims, lo and hi.
bool bufintx(int fid, int vid, int, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
             float p, float q, float* buffer) {
  return interpolate(fid, vid, slot, tstep, p, q, window_of(dims, lo, hi), buffer,
                     "Error referencing internal buffer for INTERPX()", "BUFINTX()");
}
bool bufintxd(int fid, int vid, int, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
              double p, double q, double* buffer) {
  return interpolate(fid, vid, slot, tstep, p, q, window_of(dims, lo, hi), buffer,
                     "Error referencing internal buffer for INTERP3()", "BUFINTXD()");
}

bool bufvgt3(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep) {
  return fetch<float>(fid, vid, read, start, count, size, slot, tstep, "BUFVGTP3()", "BUFVGT3()");
}
bool bufvgt3d(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep) {
  return fetch<double>(fid, vid, read, start, count, size, slot, tstep, "BUFVGT3D()", "BUFVGT3D()");
}

// Swapping with an empty list frees every block of the file; fid 0 is accepted, as in the table.
void bufdel3(int fid) {
  if (fid < 0 || fid > MAXFILES3) return;
  std::vector<VariableBlock>().swap(buffer_table().files[static_cast<std::size_t>(fid)]);
}

// ---------------------------------------------------------------------------
// Buffered files

bool crtbuf3(int fid) {
  if (fid < 1 || fid > MAXFILES3) {
    m3warn("OPEN3/CRTBUF3", 0, 0, "Bad file index for BUFFERED file:" + fmt_i(fid, 9));
    return false;
  }
  FileSlot& file = open_file_table().slot(fid);
  const FileDescription& d = FDESC3;
  const layout::FileType* type = layout::file_type(d.FTYPE);
  const layout::Shape shape{d.NCOLS, d.NROWS, d.NLAYS, d.NTHIK};
  long long size = 0;
  const layout::SizeFault fault = layout::layer_size(d.FTYPE, shape, size);
  // The type, the variable count and the size are checked before copy_description, so a refused
  // description leaves the slot as it was.
  if (!type || !type->bufferable || fault == layout::SizeFault::Negative) {
    write_block(routine_warning("CRTBUF3", {"BUFFERED-file creation error for file " + pad(file.LNAME3, NAMLEN3),
                                            "ILLEGAL FILE TYPE." + fmt_i(d.FTYPE, 5)}));
    return false;
  }
  // the variable list has room for MXVARS3 entries; a description that asks
  // for more (or fewer than none) cannot be taken in
  if (d.NVARS < 0 || d.NVARS > MXVARS3) {
    m3warn("OPEN3/CRTBUF3", 0, 0,
           "Bad number of variables for BUFFERED file " + pad(file.LNAME3, NAMLEN3) + ":" + fmt_i(d.NVARS, 9));
    return false;
  }
  // a step too large for the store's sizes is refused before anything is
  // allocated
  if (fault == layout::SizeFault::TooLarge) {
    m3warn("OPEN3/CRTBUF3", 0, 0, layout::size_message(fault, d.FTYPE, shape, file.LNAME3));
    return false;
  }
  // The size is narrowed to int only after a TooLarge size is ruled out.
  const int hsize = static_cast<int>(size);
  copy_description(file, d, hsize);

  file.vars.assign(static_cast<std::size_t>(d.NVARS), VariableSlot{});
  for (int v = 1; v <= d.NVARS; ++v) {
    VariableSlot& var = file.var(v);
    var.VNAME = pad(d.VNAME[static_cast<std::size_t>(v - 1)], NAMLEN3);
    var.UNITS = pad(d.UNITS[static_cast<std::size_t>(v - 1)], NAMLEN3);
    var.VTYPE = d.VTYPE[static_cast<std::size_t>(v - 1)];
    var.VARID3 = 0;
    var.DATEA3 = var.TIMEA3 = var.DATEB3 = var.TIMEB3 = NOVALUE3;
    var.HALF3 = 0;
    // A double-precision variable is refused only after the slot's description and variable list
    // have been filled.
    if (var.VTYPE == M3DBLE) {
      m3warn("OPEN3/CRTBUF3", 0, 0, "DOUBLE PRECISION BUFFERRED not supported for " + var.VNAME);
      return false;
    }
  }
  return bufcre3(fid, d.NVARS, d.NLAYS, hsize, d.VTYPE.data(), d.TSTEP);
}

bool wrbuf3(int fid, int vid, int jdate, int jtime, int step, const void* buffer) {
  if (fid < 1 || fid > MAXFILES3) {
    m3warn("WRITE3/WRBUF3", jdate, jtime, "Bad file index for BUFFERED file:" + fmt_i(fid, 9));
    return false;
  }
  FileSlot& file = open_file_table().slot(fid);
  // One step is NLAYS * HSIZE3 values (3 layers of 1000 give 3000), computed in long long; a
  // result outside int range becomes -1, which the store refuses.
  const long long whole = static_cast<long long>(file.NLAYS) * file.HSIZE3;
  const int size = whole < 0 || whole > INT_MAX ? -1 : static_cast<int>(whole);
  const StepToWrite s = step_to_write(file.TSTEP, jdate, jtime, step);
  // Taking the smaller of NVARS and the list size keeps file.var() within the list.
  const int nvars = std::min(file.NVARS, static_cast<int>(file.vars.size()));

  if (vid >= 1) {
    if (vid > nvars) {
      m3warn("WRITE3/WRBUF3", jdate, jtime,
             "Bad variable index for BUFFERED file " + pad(file.LNAME3, NAMLEN3) + ":" + fmt_i(vid, 9));
      return false;
    }
    VariableSlot& var = file.var(vid);
    if (!hold_step_or_warn(file, var, s)) return false;
    return put_by_type(fid, vid, var.VTYPE, size, s.slot, file.TSTEP, buffer);
  }

  // all variables, one after the other in the caller's buffer
  const auto* values = static_cast<const float*>(buffer);
  for (int v = 1; v <= nvars; ++v) {
    VariableSlot& var = file.var(v);
    if (var.VTYPE != M3REAL) {
      m3warn("WRITE3/WRBUF3", jdate, jtime, "ALLVAR3 non-REAL types not supported");
      return false;
    }
    if (!hold_step_or_warn(file, var, s)) return false;
    // Variables follow one another in the buffer: with size 3000, variable 3 starts at values +
    // 6000.
    const long long offset = static_cast<long long>(v - 1) * std::max(size, 0);
    // A failure part-way through leaves the earlier variables stored and their held steps moved.
    if (!bufput3(fid, v, size, s.slot, file.TSTEP, values + offset)) {
      m3warn("WRITE3/WRBUF3", jdate, jtime,
             "Failure writing " + var.VNAME + " to " + pad(file.LNAME3, NAMLEN3));
      return false;
    }
  }
  // MXREC is raised here, on the all-variable path.
  file.MXREC = std::max(file.MXREC, step);
  return true;
}

namespace {

class BufferedKind final : public StorageKind {
 public:
  int marker() const override { return BUFFILE3; }
  bool created_on_open() const override { return true; }
  bool steps_in_memory() const override { return true; }

  // A buffered file exists only once created, so opening one always fails.
  bool open(int fid, const OpenRequest&) const override {
    m3msg2("Error opening \"BUFFERED\" file " + open_file_table().slot(fid).LNAME3);
    m3msg2("File has not yet been created.");
    return false;
  }
  bool create(int fid, const std::string&, std::string_view) const override { return crtbuf3(fid); }

  // The file has no header: it was made by this run, from its description.
  bool describe(int, std::string_view) const override {
    // FDESC3 gets this run's exec id and run date and time as both creation and write stamps, with
    // blank descriptions.
    FileDescription& d = FDESC3;
    const LibraryState& st = library_state();
    d.EXEC_ID = pad(st.EXECID3, DESCLEN3);
    d.CDATE = d.WDATE = st.RUNDATE3;
    d.CTIME = d.WTIME = st.RUNTIME3;
    d.UPNAM = std::string(QMARK3);
    d.FDESC.fill(std::string(DESCLEN3, ' '));
    d.UPDSC.fill(std::string(DESCLEN3, ' '));
    return true;
  }
  std::string access_line(const FileSlot&, const std::string& access) const override {
    return "BUFFERED \"file\" opened as " + access;
  }
  // Steps are never read: they are held as written.
  bool read_flags(int, int, int, int*, const FlagRequest&) const override { return false; }
  bool read_values(int, int, const int*, const int*, int, int, void*) const override { return false; }
  bool write_values(int fid, int vid, const int flag[2], int irec, const int*, const int*, int,
                    const void* buffer) const override {
    return wrbuf3(fid, vid, flag[0], flag[1], irec, buffer);
  }
  // There is nothing on disk to flush, so sync always succeeds.
  bool sync(int, bool) const override { return true; }
  CloseResult close(int) const override { return {}; }
};

}  // namespace

// One shared instance serves every buffered file.
const StorageKind& buffered_kind() {
  static const BufferedKind kind;
  return kind;
}

}  // namespace vanta
