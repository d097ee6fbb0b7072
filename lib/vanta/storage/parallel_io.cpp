// Files shared by the processes of a parallel run: writing and reading
// values and flags, every call collective, and the fill values of what no
// process wrote.
#include <mpi.h>
#include <pnetcdf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/communicator.hpp"
#include "vanta/storage/internal/parallel.hpp"
#include "vanta/storage/internal/words.hpp"

namespace vanta {
namespace {

// Part holds its starts and counts as long long vectors, and their data() is passed straight to
// PnetCDF as MPI_Offset pointers, so the two types must be the same.
static_assert(std::is_same_v<MPI_Offset, long long>);

using Part = ParallelFile::Part;

// This process's part: the hyperslab given first index fastest and
// 1-based.
Part own_part(const int* start, const int* count, int rank) {
  const Hyperslab<long long> h = outermost_first<long long>(start, count, rank);
  const auto n = static_cast<std::size_t>(rank);
  // Only the first `rank` entries of the converted starts and counts make up the part, one per
  // dimension of the variable.
  return Part{{h.start.begin(), h.start.begin() + n}, {h.count.begin(), h.count.begin() + n}};
}

// Rank 0 writes the hyperslab; the others take part with nothing.
Part root_part(const int* start, const int* count, int rank) {
  Part p = own_part(start, count, rank);
  // Processes other than rank 0 keep the starts but get zero counts, so they still join the
  // collective call while writing nothing.
  if (parallel_rank() != 0) p.count.assign(p.count.size(), 0);
  return p;
}

// Values of type T from the caller's words, copied first when they do not
// sit at an address suited to T (doubles behind an odd number of words).
template <class T, class Put>
int put_typed(const Part& p, const unsigned char* data, Put&& put) {
  // The number of values is the product of the counts. When it is zero, the pointer is passed as
  // it is, because nothing is read through it.
  std::size_t values = 1;
  for (long long c : p.count) values *= static_cast<std::size_t>(c);
  // For example, three doubles at an address that is 4 past a multiple of 8 fail this test, and
  // their 24 bytes are copied into a vector aligned for double.
  if (reinterpret_cast<std::uintptr_t>(data) % alignof(T) == 0 || values == 0)
    return put(reinterpret_cast<const T*>(data));
  std::vector<T> aligned(values);
  std::memcpy(aligned.data(), data, values * sizeof(T));
  return put(aligned.data());
}

int put_values(int ncid, int varid, int vtype, const Part& p, const unsigned char* data) {
  const MPI_Offset* s = p.start.data();
  const MPI_Offset* c = p.count.data();
  // Any type other than M3DBLE or M3REAL, M3INT included, is written as int.
  switch (vtype) {
    case M3DBLE:
      return put_typed<double>(p, data, [&](const double* v) { return ncmpi_put_vara_double_all(ncid, varid, s, c, v); });
    case M3REAL:
      return put_typed<float>(p, data, [&](const float* v) { return ncmpi_put_vara_float_all(ncid, varid, s, c, v); });
    default:
      return put_typed<int>(p, data, [&](const int* v) { return ncmpi_put_vara_int_all(ncid, varid, s, c, v); });
  }
}

// Whether the parts of all processes together cover one record of the
// variable wholly: their sizes add up to the record's and no two overlap.
bool parts_cover_record(int ncid, int varid, const Part& mine) {
  // Each process contributes 2n values, its starts and then its counts. With n = 3 and 4
  // processes, `all` holds 24 values, with process p's block at p*6.
  const std::size_t n = mine.count.size();
  std::vector<long long> own(mine.start);
  own.insert(own.end(), mine.count.begin(), mine.count.end());
  const int processes = parallel_size();
  std::vector<long long> all(static_cast<std::size_t>(processes) * 2 * n);
  MPI_Allgather(own.data(), static_cast<int>(2 * n), MPI_LONG_LONG, all.data(), static_cast<int>(2 * n),
                MPI_LONG_LONG, parallel_comm());

  std::vector<int> dims(n);
  ncmpi_inq_vardimid(ncid, varid, dims.data());
  // Dimension 0 is the record dimension and is left out. For dimensions (record, 10, 20), one
  // record holds 200 values.
  long long record = 1;
  for (std::size_t d = 1; d < n; ++d) {
    MPI_Offset length = 0;
    ncmpi_inq_dimlen(ncid, dims[d], &length);
    record *= length;
  }
  struct Box {
    const long long* start;
    const long long* count;
  };
  std::vector<Box> boxes;
  long long covered = 0;
  for (int p = 0; p < processes; ++p) {
    const long long* part = all.data() + static_cast<std::size_t>(p) * 2 * n;
    long long size = 1;
    for (std::size_t d = 0; d < n; ++d) size *= part[n + d];
    // Empty parts, such as those of non-root processes from root_part, are left out of both the
    // sum and the overlap test.
    if (size == 0) continue;
    boxes.push_back({part, part + n});
    covered += size;
  }
  // A total that differs from the record's size means the parts cannot cover it exactly. For
  // example, parts of 100 and 100 against a record of 200 go on to the overlap test.
  if (covered != record) return false;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      bool apart = false;
      // Two boxes are apart when they are separated along some non-record dimension. Dimension 0
      // is not compared, since all parts lie in the same record.
      for (std::size_t d = 1; d < n && !apart; ++d)
        apart = boxes[i].start[d] + boxes[i].count[d] <= boxes[j].start[d] ||
                boxes[j].start[d] + boxes[j].count[d] <= boxes[i].start[d];
      if (!apart) return false;
    }
  return true;
}

}  // namespace

bool ParallelFile::tracked(int varid, int record) const {
  // Records that existed when the file was opened are never tracked, so only records added since
  // then may need fill values.
  if (record <= records_at_open_) return false;
  for (int v : record_variables_)
    if (v == varid) return true;
  return false;
}

int ParallelFile::put(int varid, int vtype, int record, const Part& part, const void* values) {
  if (tracked(varid, record)) {
    // The first write of each tracked (variable, record) pair decides the fill. parts_cover_record
    // calls MPI_Allgather, so every process must reach this line for the same write. Later writes
    // of that pair skip the check.
    if (!settled_.count({varid, record})) {
      // A record the parts leave partly unwritten holds fill values there.
      if (!parts_cover_record(ncid_, varid, part)) {
        // ncmpi_fill_var_rec takes a 0-based record, while `record` is 1-based.
        const int status = ncmpi_fill_var_rec(ncid_, varid, record - 1);
        if (status != NC_NOERR) return status;
      }
      settled_.insert({varid, record});
    }
    records_ = std::max(records_, record);
  }
  return put_values(ncid_, varid, vtype, part, static_cast<const unsigned char*>(values));
}

// Fills every tracked record that was added since opening and that no put has settled.
// insert().second is true only the first time a pair is seen. For example, with 2 records at open,
// records_ at 5 and only record 5 written, records 3 and 4 get fill values. It returns the first
// failing status.
int ParallelFile::settle() {
  for (int varid : record_variables_)
    for (int record = records_at_open_ + 1; record <= records_; ++record)
      if (settled_.insert({varid, record}).second) {
        const int status = ncmpi_fill_var_rec(ncid_, varid, record - 1);
        if (status != NC_NOERR) return status;
      }
  return NC_NOERR;
}

Outcome ParallelFile::write_values(int vid, const int flag[2], int irec, const int* start, const int* count,
                                  int size, const void* buffer) {
  // Only rank 0 supplies values. `irec` becomes the record that `put` tracks.
  const Part part = root_part(start, count, data_rank(slot().FTYPE));
  return write_layout_record(*this, ncid_, vid, flag, irec, start, count, size, buffer,
                             [&](const VariableSlot& var, const unsigned char* words) {
                               return put(var.VARID3, var.VTYPE, irec, part, words);
                             });
}

Outcome ParallelFile::write_window(int vid, const int flag[2], int irec, const int* start, const int* count,
                                   int rank, const void* buffer) {
  const VariableSlot& var = slot().var(vid);
  const int status = put(var.VARID3, var.VTYPE, irec, own_part(start, count, rank), buffer);
  // The outcome is agreed across processes. Only the process whose put failed builds the detailed
  // failure, the others return a plain one, and flags are written only when every process
  // succeeded.
  if (all_agree(status == NC_NOERR)) return write_flags(vid, flag, irec);
  if (status != NC_NOERR) return variable_write_failed(fid(), vid, status, ncid_, start, count, rank);
  return Outcome::failure();
}

Outcome ParallelFile::write_flags(int vid, const int flag[2], int irec) {
  const FileSlot& slot = this->slot();
  // The flags are given 1-based with the first index fastest: the two flag words of variable `vid`
  // (or of 1 when vid < 1) at record `irec`.
  const int start[3] = {1, vid < 1 ? 1 : vid, irec};
  const int count[3] = {2, 1, 1};
  const int status = put(slot.TFLAGID3, M3INT, irec, root_part(start, count, 3), flag);
  if (all_agree(status == NC_NOERR)) return {};
  if (status != NC_NOERR) return flag_write_failed(fid(), vid, status, ncid_, start, count);
  return Outcome::failure();
}

Outcome ParallelFile::write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                                 const char* routine) {
  const FileSlot& slot = this->slot();
  const layout::FileType* type = layout::file_type(slot.FTYPE);
  if (!type || aux >= type->aux.size()) return Outcome::failure();
  const layout::Auxiliary& a = type->aux[aux];
  // A list of Double is written as M3DBLE, Real as M3REAL, and anything else as M3INT.
  const int vtype = a.type == layout::ValueType::Double ? M3DBLE : a.type == layout::ValueType::Real ? M3REAL : M3INT;
  // The record is the last index, start[rank-1], in the fastest-first order.
  const int status = put(slot.AUXID3[static_cast<std::size_t>(a.role - 1)], vtype, start[rank - 1],
                         root_part(start, count, rank), words);
  if (all_agree(status == NC_NOERR)) return {};
  if (status != NC_NOERR) return list_write_failed(fid(), aux, status, routine);
  return Outcome::failure();
}

Outcome ParallelFile::read_flags(int vid, int record, int flag[2], const FlagRequest& request) {
  const FileSlot& s = slot();
  const std::string lname = pad(s.LNAME3, NAMLEN3);
  // These offsets are already 0-based and outermost first, so no conversion is needed. Every
  // process reads the same two flag words of variable `vid` at `record`.
  const MPI_Offset start[3] = {record - 1, vid - 1, 0};
  const MPI_Offset count[3] = {1, 1, 2};
  const int status = ncmpi_get_vara_int_all(ncid_, s.TFLAGID3, start, count, flag);
  if (status == NC_NOERR) return {};
  return flag_read_failed(status, lname, request);
}

Outcome ParallelFile::read_values(int vid, const int* start, const int* count, int rank, int, void* buffer) {
  const FileSlot& s = slot();
  const VariableSlot& v = s.var(vid);
  // Each process reads its own part into its own buffer. Any type other than M3INT or M3DBLE is
  // read as float.
  const Part p = own_part(start, count, rank);
  const MPI_Offset* st = p.start.data();
  const MPI_Offset* ct = p.count.data();
  int status;
  switch (v.VTYPE) {
    case M3INT: status = ncmpi_get_vara_int_all(ncid_, v.VARID3, st, ct, static_cast<int*>(buffer)); break;
    case M3DBLE: status = ncmpi_get_vara_double_all(ncid_, v.VARID3, st, ct, static_cast<double*>(buffer)); break;
    default: status = ncmpi_get_vara_float_all(ncid_, v.VARID3, st, ct, static_cast<float*>(buffer)); break;
  }
  if (status == NC_NOERR) return {};
  return values_read_failed(status, v, s);
}

}  // namespace vanta
