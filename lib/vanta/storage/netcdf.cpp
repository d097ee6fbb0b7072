// netCDF files: reading and writing time steps, synchronising and closing.
#include "vanta/storage/internal/netcdf.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/storage/internal/dict.hpp"
#include "vanta/storage/internal/words.hpp"

namespace vanta {
namespace {

using Slab = Hyperslab<std::size_t>;

// Turns the caller's start and count, first index fastest, into netCDF's outermost-first
// hyperslab; put_typed also relies on the Slab's value count.
Slab to_netcdf(const int* start, const int* count, int rank) { return outermost_first<std::size_t>(start, count, rank); }

// Values of type T from the caller's buffer, copied first when the words do
// not sit at an address suited to T (doubles behind an odd number of words).
template <class T>
int put_typed(int ncid, int varid, const Slab& h, const unsigned char* data) {
  // When the words already sit at a multiple of alignof(T), the buffer goes straight to netCDF.
  // For example, doubles that start 3 words (12 bytes) after an 8-aligned address fail this test
  // and take the copy below.
  if (reinterpret_cast<std::uintptr_t>(data) % alignof(T) == 0)
    return nc::put_vara(ncid, varid, h.start.data(), h.count.data(), reinterpret_cast<const T*>(data));
  // The copy holds exactly h.values elements. An empty slab skips memcpy, so nothing is read from
  // data.
  std::vector<T> aligned(h.values);
  if (h.values > 0) std::memcpy(aligned.data(), data, h.values * sizeof(T));
  return nc::put_vara(ncid, varid, h.start.data(), h.count.data(), aligned.data());
}

int put_values(int ncid, int varid, int vtype, const Slab& h, const unsigned char* data) {
  // M3DBLE and M3REAL select their own element type; any other variable type is written as int.
  switch (vtype) {
    case M3DBLE: return put_typed<double>(ncid, varid, h, data);
    case M3REAL: return put_typed<float>(ncid, varid, h, data);
    default: return put_typed<int>(ncid, varid, h, data);
  }
}

// Each value is right-justified in 9 columns, so {1, 5} gives eight spaces, "1", eight spaces,
// "5".
std::string int_list(const int* values, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += right(values[i], 9);
  return text;
}

// Where a failed write of one variable was aimed, after its error line:
// file, the library's ids, the hyperslab (first index fastest), an empty
// line.
Outcome& put_failure_details(Outcome& outcome, int fid, int ncid, int varid, const int* start, const int* count,
                             int rank) {
  return outcome
      .add(message({"VANTA file ID " + right(fid, 9), "netCDF ID     " + right(ncid, 9),
                    "variable      " + right(varid, 9), "dims array    " + int_list(start, rank),
                    "delts array   " + int_list(count, rank)}))
      .add(lines({""}));
}

// Goes through nc::call like the other library calls here and returns nc_close's status unchanged.
int close_netcdf(int ncid) { return nc::call("nc_close", [&] { return nc_close(ncid); }); }

}  // namespace

// A data variable has one dimension per entry of its file type's data layout, plus one for time. A
// type with three data dimensions gives 4, and an unknown file type also falls back to 4.
int data_rank(int ftype) {
  const layout::FileType* type = layout::file_type(ftype);
  return type ? static_cast<int>(type->data.size()) + 1 : 4;
}

Outcome variable_write_failed(int fid, int vid, int status, int id, const int* start, const int* count, int rank) {
  const FileSlot& slot = open_file_table().slot(fid);
  const VariableSlot& var = slot.var(vid);
  Outcome failed = routine_warning("WRVARS", trimmed({"Error writing variable " + var.VNAME + "to file " + slot.LNAME3,
                                                      "netCDF error number" + right(status, 5)}));
  // The details report the variable's netCDF id (VARID3), not the library's variable number vid.
  return put_failure_details(failed, fid, id, var.VARID3, start, count, rank);
}

Outcome all_write_failed(int fid, int vid, int status, int id, const int* start, const int* count, int rank,
                         long long offset) {
  const FileSlot& slot = open_file_table().slot(fid);
  const VariableSlot& var = slot.var(vid);
  // Unlike the single-variable case, these lines carry the word offset into the caller's buffer,
  // printed one-based: offset 0 shows as 1.
  return Outcome::failure({message({"Error writing variable " + var.VNAME + "to file " + slot.LNAME3,
                                    "netCDF error number" + right(status, 9), "VANTA ID    " + right(fid, 9),
                                    "netCDF ID   " + right(id, 9), "vble        " + right(var.VARID3, 9),
                                    "dims array  " + int_list(start, rank), "delts array " + int_list(count, rank),
                                    "offset      " + right(offset + 1, 9), "WRITE3 request: ALL VARIABLES"}),
                           lines({""})});
}

Outcome flag_write_failed(int fid, int vid, int status, int id, const int* start, const int* count) {
  Outcome failed = message({flag_write_failure(fid, vid), "netCDF error number" + right(status, 9)});
  // A request for all variables (vid < 1) has its flags at variable index 1, so that index is
  // reported. The rank is 3 because the flag variable has three dimensions.
  return put_failure_details(failed, fid, id, vid < 1 ? 1 : vid, start, count, 3);
}

Outcome list_write_failed(int fid, std::size_t aux, int status, const char* routine) {
  const FileSlot& slot = open_file_table().slot(fid);
  // The auxiliary's own write_failure text is followed directly by the file's logical name.
  const layout::Auxiliary& a = layout::file_type(slot.FTYPE)->aux[aux];
  return routine_warning(routine,
                         trimmed({"netCDF error number" + right(status, 5), std::string(a.write_failure) + slot.LNAME3}));
}

Outcome flag_read_failed(int status, const std::string& lname, const FlagRequest& request) {
  // These two netCDF errors mean the start or start plus count lies past the written extent. They
  // are treated as a step not yet written, which fails silently unless the request is verbose.
  if (status == NC_EINVALCOORDS || status == NC_EEDGE) {
    if (!request.verbose) return Outcome::failure();
    return Outcome(warning("RDTFLAG", request.jdate, request.jtime, "Time step not yet written in file " + lname));
  }
  // Any other error always yields the error-number line; the warning is added only when verbose.
  Outcome failed = Outcome::failure({message({"netCDF error number" + fmt_i(status, 5)})});
  if (request.verbose)
    failed.add(warning("RDTFLAG", request.jdate, request.jtime, "Error reading netCDF time step flag for " + lname));
  return failed;
}

Outcome values_read_failed(int status, const VariableSlot& v, const FileSlot& s) {
  return message({"netCDF error number" + fmt_i(status, 6) + "  Error reading variable \"" + pad(v.VNAME, NAMLEN3) +
                  "\" from file \"" + pad(s.LNAME3, NAMLEN3) + "\""});
}

Outcome NetcdfFile::read_flags(int vid, int record, int flag[2], const FlagRequest& request) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  const std::string lname = pad(s.LNAME3, NAMLEN3);
  // Indices here are zero-based and outermost first. For example, record 3 and variable 2 read
  // elements [2][1][0..1], the two ints of that variable's flag.
  const std::size_t start[3] = {static_cast<std::size_t>(record - 1), static_cast<std::size_t>(vid - 1), 0};
  const std::size_t count[3] = {1, 1, 2};
  const int status = nc::get_flags(s.NCID3, s.TFLAGID3, start, count, flag);
  if (status == NC_NOERR) return {};
  return flag_read_failed(status, lname, request);
}

Outcome NetcdfFile::read_values(int vid, const int* start, const int* count, int rank, int, void* buffer) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  const VariableSlot& v = s.var(vid);
  // netCDF orders dimensions outermost first.
  std::size_t nc_start[5], nc_count[5];
  // Reverses the order and shifts to zero-based. With rank 4, start {1,1,1,7} becomes nc_start
  // {6,0,0,0}. The fixed arrays of 5 require rank to be at most 5.
  for (int i = 0; i < rank; ++i) {
    nc_start[rank - 1 - i] = static_cast<std::size_t>(start[i] - 1);
    nc_count[rank - 1 - i] = static_cast<std::size_t>(count[i]);
  }
  std::size_t values = 1;
  for (int i = 0; i < rank; ++i) values *= nc_count[i];
  // read_id receives the byte size of the read, at 8 bytes per double and 4 per other value. For
  // example, 100 doubles give 800.
  const int ncid = read_id(values * (v.VTYPE == M3DBLE ? 8 : 4));
  int status;
  // M3INT reads into ints and M3DBLE into doubles; any other type is read as float.
  switch (v.VTYPE) {
    case M3INT: status = nc::get_vara(ncid, v.VARID3, nc_start, nc_count, static_cast<int*>(buffer)); break;
    case M3DBLE: status = nc::get_vara(ncid, v.VARID3, nc_start, nc_count, static_cast<double*>(buffer)); break;
    default: status = nc::get_vara(ncid, v.VARID3, nc_start, nc_count, static_cast<float*>(buffer)); break;
  }
  if (status == NC_NOERR) return {};
  return values_read_failed(status, v, s);
}

Outcome write_layout_record(StorageFile& file, int id, int vid, const int flag[2], int irec, const int* start,
                            const int* count, int size, const void* buffer,
                            const std::function<int(const VariableSlot&, const unsigned char*)>& put) {
  const int fid = file.fid();
  const FileSlot& slot = file.slot();
  const int rank = data_rank(slot.FTYPE);
  // A positive vid writes just that variable from the start of the buffer, after checking it
  // against NVARS. Otherwise every variable is written from consecutive parts of the buffer.
  if (vid >= 1) {
    if (vid > slot.NVARS) return message({"Invalid variable number" + right(vid, 9) + " for file " + slot.LNAME3});
    const int status = put(slot.var(vid), word_at(buffer, 0));
    // A write counts only when file.agreed accepts it. If agreed refuses even though netCDF
    // succeeded, a bare failure is returned without netCDF lines.
    if (file.agreed(status == NC_NOERR)) return file.write_flags(vid, flag, irec);
    if (status != NC_NOERR) return variable_write_failed(fid, vid, status, id, start, count, rank);
    return Outcome::failure();
  }

  // With no variables, only the flags for vid are written.
  if (slot.NVARS < 1) return file.write_flags(vid, flag, irec);
  long long offset = 0;  // in words
  for (int v = 1; v <= slot.NVARS; ++v) {
    const VariableSlot& var = slot.var(v);
    // Each variable's values start at the running word offset. Its flags are written only after
    // its values succeed, so a failure leaves earlier variables flagged and this one unflagged.
    const int status = put(var, word_at(buffer, offset));
    if (!file.agreed(status == NC_NOERR)) {
      if (status != NC_NOERR) return all_write_failed(fid, v, status, id, start, count, rank, offset);
      return Outcome::failure();
    }
    Outcome flags = file.write_flags(v, flag, irec);
    if (!flags.ok()) return flags.add(message({"Error writing time-flags for file " + slot.LNAME3}));
    // The next variable begins typsize(VTYPE) * size words later. For example, size 100 with
    // typsize 2 moves the offset by 200 words.
    offset += static_cast<long long>(typsize(var.VTYPE)) * size;
  }
  // Only volatile files are synchronised, and only after a full all-variables write. The
  // single-variable path returns from write_flags before reaching this point.
  if (!slot.VOLATILE3) return {};
  Outcome synced = file.sync();
  if (!synced.ok()) synced.add(message({"Error with disk synchronization for file:  " + slot.LNAME3}));
  return synced;
}

Outcome NetcdfFile::write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                                 const void* buffer) {
  const FileSlot& slot = this->slot();
  // The slab is built once and reused for every variable, because each variable of a record shares
  // the same hyperslab shape.
  const Slab h = to_netcdf(start, count, data_rank(slot.FTYPE));
  return write_layout_record(*this, slot.NCID3, vid, flag, irec, start, count, size, buffer,
                             [&](const VariableSlot& var, const unsigned char* words) {
                               return put_values(slot.NCID3, var.VARID3, var.VTYPE, h, words);
                             });
}

// A window is written like a whole record, with the window's hyperslab.
Outcome NetcdfFile::write_window(int vid, const int flag[2], int irec, const int* start, const int* count, int,
                                 const void* buffer) {
  return write_values(vid, flag, irec, start, count, 0, buffer);
}

Outcome NetcdfFile::write_flags(int vid, const int flag[2], int irec) {
  const int fid = this->fid();
  const FileSlot& slot = open_file_table().slot(fid);
  // A request for all variables (vid < 1) stores its flag under variable index 1.
  const int index = vid < 1 ? 1 : vid;
  // Both flag ints of one variable at record irec, given first index fastest as to_netcdf expects.
  const int start[3] = {1, index, irec};
  const int count[3] = {2, 1, 1};
  const Slab h = to_netcdf(start, count, 3);
  // The flag pair is passed as raw words. Being an int array, it already satisfies int alignment
  // and is passed straight through.
  const int status = put_typed<int>(slot.NCID3, slot.TFLAGID3, h, reinterpret_cast<const unsigned char*>(flag));
  if (status == NC_NOERR) return {};
  return flag_write_failed(fid, vid, status, slot.NCID3, start, count);
}

Outcome NetcdfFile::write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                               const char* routine) {
  const int fid = this->fid();
  const FileSlot& slot = open_file_table().slot(fid);
  const layout::FileType* type = layout::file_type(slot.FTYPE);
  // An unknown file type or an out-of-range auxiliary index fails without any message.
  if (!type || aux >= type->aux.size()) return Outcome::failure();
  const layout::Auxiliary& a = type->aux[aux];
  const Slab h = to_netcdf(start, count, rank);
  // Auxiliary roles are counted from 1, while AUXID3 is indexed from 0.
  const int varid = slot.AUXID3[static_cast<std::size_t>(a.role - 1)];
  const auto* data = static_cast<const unsigned char*>(words);
  // The auxiliary's declared value type chooses double or float; anything else is written as int.
  const int status = a.type == layout::ValueType::Double ? put_typed<double>(slot.NCID3, varid, h, data)
                     : a.type == layout::ValueType::Real ? put_typed<float>(slot.NCID3, varid, h, data)
                                          : put_typed<int>(slot.NCID3, varid, h, data);
  if (status == NC_NOERR) return {};
  return list_write_failed(fid, aux, status, routine);
}

Outcome NetcdfFile::sync() {
  const FileSlot& s = slot();
  const int ncid = s.NCID3;
  const int status = nc::call("nc_sync", [&] { return nc_sync(ncid); });
  if (status == NC_NOERR) return {};
  return message({"Error flushing netCDF file " + quoted(trim(s.LNAME3)), "netCDF error number" + right(status, 9)});
}

CloseResult NetcdfFile::close() {
  // close_bulk runs before nc_close, and the CloseResult carries nc_close's status.
  close_bulk();
  const int fid = this->fid();
  const int status = close_netcdf(open_file_table().slot(fid).NCID3);
  return CloseResult{status == NC_NOERR, "netCDF", true, status};
}

}  // namespace vanta
