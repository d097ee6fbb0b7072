#include "vanta/store/write.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/ncio.hpp"
#include "vanta/store/table.hpp"

namespace vanta {
namespace {

// write3()'s saved state: VANTA_LOG_WRITE is read on the first call only.
struct WriteState {
  bool FIRSTIME = true;
  bool LOGFLAG = true;
};

WriteState& write_state() {
  static WriteState state;
  return state;
}

constexpr std::array<std::string_view, 11> TYPNAMES = {"UNKNOWN", "DGRAPH3", "CUSTOM3", "DCTNRY3",
                                                       "GRDDED3", "BNDARY3", "IDDATA3", "PROFIL3",
                                                       "GRNEST3", "SMATRX3", "UNKNOWN"};

std::string_view type_name(int ftype) {
  if (ftype < -3 || ftype > 6) ftype = -3;
  return TYPNAMES[static_cast<std::size_t>(ftype + 3)];
}

// Buffer words per value: M3DBLE values take two 4-byte words.
int typsize(int vtype) { return vtype == M3DBLE ? 2 : 1; }

constexpr std::size_t WORD = 4;

const unsigned char* word_at(const void* buffer, long long word) {
  return static_cast<const unsigned char*>(buffer) + static_cast<std::size_t>(word) * WORD;
}

// Number of indices of the data variables of a file type (record included),
// as the file layout defines them.
int data_rank(int ftype) {
  switch (ftype) {
    case SMATRX3:
      return 2;
    case BNDARY3:
    case CUSTOM3:
    case IDDATA3:
    case GRNEST3:
      return 3;
    default:
      return 4;
  }
}

// A hyperslab given first index fastest and 1-based, turned into netCDF's
// outermost-first, 0-based form.
struct Hyperslab {
  std::array<std::size_t, 5> start{};
  std::array<std::size_t, 5> count{};
  std::size_t values = 1;
};

Hyperslab to_netcdf(const int* start, const int* count, int rank) {
  Hyperslab h;
  for (int i = 0; i < rank; ++i) {
    const auto c = static_cast<std::size_t>(rank - 1 - i);
    h.start[c] = static_cast<std::size_t>(std::max(start[i] - 1, 0));
    h.count[c] = static_cast<std::size_t>(std::max(count[i], 0));
    h.values *= h.count[c];
  }
  return h;
}

// Values of type T from the caller's buffer, copied first when the words do
// not sit at an address suited to T (doubles behind an odd number of words).
template <class T>
int put_typed(int ncid, int varid, const Hyperslab& h, const unsigned char* data) {
  if (reinterpret_cast<std::uintptr_t>(data) % alignof(T) == 0)
    return nc::put_vara(ncid, varid, h.start.data(), h.count.data(), reinterpret_cast<const T*>(data));
  std::vector<T> aligned(h.values);
  if (h.values > 0) std::memcpy(aligned.data(), data, h.values * sizeof(T));
  return nc::put_vara(ncid, varid, h.start.data(), h.count.data(), aligned.data());
}

int put_values(int ncid, int varid, int vtype, const Hyperslab& h, const unsigned char* data) {
  switch (vtype) {
    case M3DBLE:
      return put_typed<double>(ncid, varid, h, data);
    case M3REAL:
      return put_typed<float>(ncid, varid, h, data);
    default:
      return put_typed<int>(ncid, varid, h, data);
  }
}

std::string int_list(const int* values, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += right(values[i], 9);
  return text;
}

// The log block some routines write for themselves: two empty lines, the
// heading, the indented texts, two empty lines.
void warning_block(std::string_view routine, std::initializer_list<std::string> texts) {
  log_line("");
  log_line("");
  log_line("     >>> WARNING in subroutine " + std::string(routine) + " <<<");
  for (const std::string& text : texts) log_line("     " + std::string(trim(text)));
  log_line("");
  log_line("");
}

// Where a failed netCDF write of one variable was aimed, after its error
// line: file, netCDF ids, the hyperslab (first index fastest), an empty line.
void put_failure_details(int fid, int ncid, int varid, const int* start, const int* count, int rank) {
  m3msg2("VANTA file ID " + right(fid, 9));
  m3msg2("netCDF ID     " + right(ncid, 9));
  m3msg2("variable      " + right(varid, 9));
  m3msg2("dims array    " + int_list(start, rank));
  m3msg2("delts array   " + int_list(count, rank));
  log_line("");
}

std::string date_time(int jdate, int jtime) { return fmt_i(jdate, 9, 7) + ":" + fmt_i(jtime, 6, 6); }

bool fail(int jdate, int jtime, std::string_view message) {
  m3warn("WRITE3", jdate, jtime, message);
  return false;
}

// One auxiliary list of a per-type writer: `n` values of type T taken from
// the buffer at `word` go to record IREC of the auxiliary variable in role
// `role`; start and count are given first index fastest.
struct ListWriter {
  int fid;
  const char* routine;
  const void* buffer;

  template <class T>
  bool put(int role, std::initializer_list<int> start, std::initializer_list<int> count, long long word,
           std::string_view what) const {
    const FileSlot& slot = open_file_table().slot(fid);
    const Hyperslab h = to_netcdf(start.begin(), count.begin(), static_cast<int>(start.size()));
    const int varid = slot.AUXID3[static_cast<std::size_t>(role - 1)];
    const int status = put_typed<T>(slot.NCID3, varid, h, word_at(buffer, word));
    if (status == NC_NOERR) return true;
    warning_block(routine, {"netCDF error number" + right(status, 5), std::string(what) + slot.LNAME3});
    return false;
  }
};

long long product(long long a, long long b, long long c = 1) { return a * b * c; }

}  // namespace

namespace detail {
void reset_write_state() { write_state() = WriteState{}; }
}  // namespace detail

bool write3(std::string_view fname, std::string_view vname, int jdate, int jtime, const void* buffer) {
  const std::string file(trim(fname));
  const std::string var(trim(vname));
  const int fid = name2fid(fname);
  if (fid < 1) return fail(jdate, jtime, "Invalid file.  FNAME=\"" + file);

  WriteState& ws = write_state();
  bool invalid = false;
  if (ws.FIRSTIME) {
    int status = 0;
    ws.LOGFLAG = envyn("VANTA_LOG_WRITE", "Log write operations or not", true, status);
    ws.FIRSTIME = false;
    if (status > 0) {
      m3msg2("Bad environment vble \"VANTA_LOG_WRITE\"");
      invalid = true;
    }
  }
  if (var.size() > static_cast<std::size_t>(NAMLEN3)) {
    m3warn("WRITE3", jdate, jtime, "File \"" + file + "\" Variable \"" + var + "\"");
    m3msg2("Max vble name length 16; actual:" + fmt_i(static_cast<long long>(var.size()), 10));
    invalid = true;
  }
  FileSlot& slot = open_file_table().slot(fid);
  if (slot.RDONLY3) {
    m3msg2("File:  " + file + " IS READ-ONLY.");
    invalid = true;
  }
  if (invalid) return fail(jdate, jtime, "Invalid arguments: file=\"" + file + "\" or variable=\"" + var + "\"");

  if (slot.VOLATILE3 && !syncfid(fid)) return fail(jdate, jtime, "Error with disk synch for file:  " + file);
  if (slot.FTYPE == DCTNRY3) return wrdict3(fid, vname);

  const bool all = same_text(var, ALLVAR3);
  int vid = -1;
  if (!all) {
    const int ftype = slot.FTYPE;
    if (ftype != CUSTOM3 && ftype != GRDDED3 && ftype != BNDARY3 && ftype != SMATRX3)
      return fail(jdate, jtime,
                  "File " + file + " of type " + std::string(type_name(ftype)) + " WRITE BY VARIABLE not supported.");
    std::vector<std::string> names;
    names.reserve(slot.vars.size());
    for (const VariableSlot& v : slot.vars) names.push_back(v.VNAME);
    vid = index1(var, slot.NVARS, names);
    if (vid == 0) return fail(jdate, jtime, "Variable " + var + " not in file:  " + file);
  }

  int irec = jstep3(jdate, jtime, slot.SDATE, slot.STIME, std::abs(slot.TSTEP));
  if (irec < 0) {
    m3msg2("Requested date & time:" + fmt_i(jdate, 9) + ":" + fmt_i(jtime, 6, 6));
    m3msg2("File starting date & time:" + fmt_i(slot.SDATE, 9) + ":" + fmt_i(slot.STIME, 6, 6) +
           "  time step:" + fmt_i(slot.TSTEP, 10, 6));
    return fail(jdate, jtime, "Time step error writing file:  " + file);
  }
  // A negative time step keeps only two records, used in turn.
  if (slot.TSTEP < 0) irec = ((irec - 1) % 2) + 1;
  const int flag[2] = {slot.TSTEP == 0 ? 0 : jdate, slot.TSTEP == 0 ? 0 : jtime};

  bool written = false;
  if (slot.NCID3 == BUFFILE3) {
    written = wrbuf3(fid, vid, jdate, jtime, irec, buffer);
  } else {
    switch (slot.FTYPE) {
      case GRDDED3:
      case TSRIES3:
      case PTRFLY3:
        written = wrgrdded(fid, vid, flag, irec, buffer);
        break;
      case BNDARY3:
        written = wrbndary(fid, vid, flag, irec, buffer);
        break;
      case IDDATA3:
        written = wriddata(fid, vid, flag, irec, buffer);
        break;
      case PROFIL3:
        written = wrprofil(fid, vid, flag, irec, buffer);
        break;
      case GRNEST3:
        written = wrgrnest(fid, vid, flag, irec, buffer);
        break;
      case SMATRX3:
        written = wrsmatrx(fid, vid, flag, irec, buffer);
        break;
      case CUSTOM3:
        written = wrcustom(fid, vid, flag, irec, buffer);
        break;
      default:
        return fail(jdate, jtime, "File:  " + file + " of unknown type:" + fmt_i(slot.FTYPE, 5));
    }
  }

  if (!written) {
    std::string message = "Error writing \"" + var + "\" to \"" + file + "\"";
    if (slot.TSTEP != 0) message += " for" + date_time(jdate, jtime);
    m3warn("WRITE3", jdate, jtime, message);
    return false;
  }

  slot.MXREC = std::max(slot.MXREC, std::abs(irec));
  if (ws.LOGFLAG) {
    const std::string when = slot.TSTEP != 0 ? date_time(jdate, jtime) : std::string();
    if (all)
      m3msg2(slot.TSTEP != 0 ? "Timestep written to " + file + " for date and time " + when
                             : "Record written to " + file);
    else
      m3msg2(slot.TSTEP != 0 ? var + " written to " + file + " for " + when : var + " written to " + file);
  }
  return true;
}

bool wrvars(int fid, int vid, const int flag[2], int irec, const int* start, const int* count, int size,
            const void* buffer) {
  FileSlot& slot = open_file_table().slot(fid);
  const int rank = data_rank(slot.FTYPE);

  if (slot.NCID3 == BINFILE3) {
    if (wrbvars(fid, vid, irec, buffer) && wrbflag(fid, vid, irec, flag)) {
      // As for netCDF files, a complete step of a volatile file goes to the
      // disk at once, record count included, for readers in other processes.
      if (vid < 1 && slot.VOLATILE3 && !syncfid(fid)) {
        m3msg2("Error with disk synchronization for file:  " + slot.LNAME3);
        return false;
      }
      return true;
    }
    if (vid < 1)
      warning_block("WRVARS", {"Error writing ALL-VARIABLES to BINIO file " + slot.LNAME3,
                               "VANTA file ID " + right(fid, 9), "dims array  " + int_list(start, rank),
                               "delts array " + int_list(count, rank)});
    else
      warning_block("WRVARS", {"Error writing variable " + slot.var(vid).VNAME + "to BINIO file " + slot.LNAME3,
                               "variable  ID  " + right(vid, 9), "VANTA file ID " + right(fid, 9),
                               "dims array  " + int_list(start, rank), "delts array " + int_list(count, rank)});
    return false;
  }

  const Hyperslab h = to_netcdf(start, count, rank);
  if (vid >= 1) {
    if (vid > slot.NVARS) {
      m3msg2("Invalid variable number" + right(vid, 9) + " for file " + slot.LNAME3);
      return false;
    }
    const VariableSlot& var = slot.var(vid);
    const int status = put_values(slot.NCID3, var.VARID3, var.VTYPE, h, word_at(buffer, 0));
    if (status == NC_NOERR) return wrtflag(fid, vid, flag, irec);
    warning_block("WRVARS", {"Error writing variable " + var.VNAME + "to file " + slot.LNAME3,
                             "netCDF error number" + right(status, 5)});
    put_failure_details(fid, slot.NCID3, var.VARID3, start, count, rank);
    return false;
  }

  if (slot.NVARS < 1) return wrtflag(fid, vid, flag, irec);
  long long offset = 0;  // in words
  for (int v = 1; v <= slot.NVARS; ++v) {
    const VariableSlot& var = slot.var(v);
    const int status = put_values(slot.NCID3, var.VARID3, var.VTYPE, h, word_at(buffer, offset));
    if (status != NC_NOERR) {
      m3msg2("Error writing variable " + var.VNAME + "to file " + slot.LNAME3);
      m3msg2("netCDF error number" + right(status, 9));
      m3msg2("VANTA ID    " + right(fid, 9));
      m3msg2("netCDF ID   " + right(slot.NCID3, 9));
      m3msg2("vble        " + right(var.VARID3, 9));
      m3msg2("dims array  " + int_list(start, rank));
      m3msg2("delts array " + int_list(count, rank));
      m3msg2("offset      " + right(offset + 1, 9));
      m3msg2("WRITE3 request: ALL VARIABLES");
      log_line("");
      return false;
    }
    if (!wrtflag(fid, v, flag, irec)) {
      m3msg2("Error writing time-flags for file " + slot.LNAME3);
      return false;
    }
    offset += static_cast<long long>(typsize(var.VTYPE)) * size;
  }
  if (slot.VOLATILE3 && !syncfid(fid)) {
    m3msg2("Error with disk synchronization for file:  " + slot.LNAME3);
    return false;
  }
  return true;
}

bool wrtflag(int fid, int vid, const int flag[2], int irec) {
  const FileSlot& slot = open_file_table().slot(fid);
  if (vid < 1 && slot.NVARS > 0) {
    m3msg2("Invalid call to WRTFLAG() for file " + slot.LNAME3);
    return false;
  }
  const int index = vid < 1 ? 1 : vid;
  const std::string vname = index <= static_cast<int>(slot.vars.size()) ? slot.var(index).VNAME : std::string(QMARK3);
  const std::string failure = "WRTFLAG:  Error writing time-flag for vble " + vname + "from file " + slot.LNAME3;

  if (slot.NCID3 == BINFILE3) {
    if (wrbflag(fid, vid, irec, flag)) return true;
    m3msg2(failure);
    return false;
  }
  if (slot.NCID3 < 0) {
    m3msg2("WRTFLAG:  invalid file type for " + slot.LNAME3);
    return false;
  }
  const int start[3] = {1, index, irec};
  const int count[3] = {2, 1, 1};
  const Hyperslab h = to_netcdf(start, count, 3);
  const int status = put_typed<int>(slot.NCID3, slot.TFLAGID3, h, reinterpret_cast<const unsigned char*>(flag));
  if (status == NC_NOERR) return true;
  m3msg2(failure);
  m3msg2("netCDF error number" + right(status, 9));
  put_failure_details(fid, slot.NCID3, index, start, count, 3);
  return false;
}

bool wrgrdded(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const int start[4] = {1, 1, 1, irec};
  const int count[4] = {s.NCOLS, s.NROWS, s.NLAYS, 1};
  return wrvars(fid, vid, flag, irec, start, count, static_cast<int>(product(s.NCOLS, s.NROWS, s.NLAYS)), buffer);
}

bool wrbndary(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const long long perimeter = 2LL * std::abs(s.NTHIK) * (s.NCOLS + s.NROWS + 2LL * s.NTHIK);
  const int start[3] = {1, 1, irec};
  const int count[3] = {static_cast<int>(perimeter), s.NLAYS, 1};
  return wrvars(fid, vid, flag, irec, start, count, static_cast<int>(perimeter * s.NLAYS), buffer);
}

bool wrcustom(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const int start[3] = {1, 1, irec};
  const int count[3] = {s.NCOLS, s.NLAYS, 1};
  return wrvars(fid, vid, flag, irec, start, count, static_cast<int>(product(s.NCOLS, s.NLAYS)), buffer);
}

// The writers of types with auxiliary lists take the lists from the front
// of the buffer.  A native binary file keeps no such lists: they are
// skipped there and the values follow them in the buffer as usual.
bool wriddata(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const int n = s.NROWS;
  if (s.NCID3 != BINFILE3) {
    const ListWriter list{fid, "WRIDDATA", buffer};
    if (!list.put<int>(1, {irec}, {1}, 0, "Error writing site count to file ") ||
        !list.put<int>(2, {1, irec}, {n, 1}, 1, "Error writing site ID list to file "))
      return false;
  }
  const int start[3] = {1, 1, irec};
  const int count[3] = {n, s.NLAYS, 1};
  return wrvars(fid, vid, flag, irec, start, count, static_cast<int>(product(n, s.NLAYS)),
                word_at(buffer, 1LL + n));
}

bool wrprofil(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const long long n = s.NROWS;
  if (s.NCID3 != BINFILE3) {
    const ListWriter list{fid, "WRPROFIL", buffer};
    const int rows = s.NROWS;
    if (!list.put<int>(1, {irec}, {1}, 0, "Error writing site count to file ") ||
        !list.put<int>(2, {1, irec}, {rows, 1}, 1, "Error writing ID list to file ") ||
        !list.put<int>(3, {1, irec}, {rows, 1}, 1 + n, "Error writing level count list to file ") ||
        !list.put<float>(6, {1, irec}, {rows, 1}, 1 + 2 * n, "Error writing X-coordinate list to file ") ||
        !list.put<float>(7, {1, irec}, {rows, 1}, 1 + 3 * n, "Error writing Y-coordinate list to file ") ||
        !list.put<float>(8, {1, irec}, {rows, 1}, 1 + 4 * n, "Error writing Z-coordinate list to file "))
      return false;
  }
  const int start[4] = {1, 1, 1, irec};
  const int count[4] = {s.NCOLS, s.NROWS, s.NLAYS, 1};
  return wrvars(fid, vid, flag, irec, start, count, static_cast<int>(product(s.NCOLS, s.NROWS, s.NLAYS)),
                word_at(buffer, 1 + 5 * n));
}

// Nest data variables are (TSTEP, SITE-NO, LEVEL) in the file: one value
// per cell and nest, no layer index.
bool wrgrnest(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  const long long n = s.NROWS;
  if (s.NCID3 != BINFILE3) {
    const ListWriter list{fid, "WRGRNEST", buffer};
    const int rows = s.NROWS;
    if (!list.put<int>(1, {irec}, {1}, 0, "Error writing site count to file ") ||
        !list.put<int>(2, {1, irec}, {rows, 1}, 1, "Error writing ID list to file ") ||
        !list.put<int>(4, {1, irec}, {rows, 1}, 1 + n, "Error writing site column count list to file ") ||
        !list.put<int>(5, {1, irec}, {rows, 1}, 1 + 2 * n, "Error writing site row count list to file ") ||
        !list.put<int>(3, {1, irec}, {rows, 1}, 1 + 3 * n, "Error writing level count list to file ") ||
        !list.put<double>(6, {1, irec}, {rows, 1}, 1 + 4 * n, "Error writing X-coordinate list to file ") ||
        !list.put<double>(7, {1, irec}, {rows, 1}, 1 + 6 * n, "Error writing Y-coordinate list to file ") ||
        !list.put<double>(9, {1, irec}, {rows, 1}, 1 + 8 * n, "Error writing cellsize DX list to file ") ||
        !list.put<double>(10, {1, irec}, {rows, 1}, 1 + 10 * n, "Error writing cellsize DY list to file "))
      return false;
  }
  const int start[3] = {1, 1, irec};
  const int count[3] = {s.NCOLS, s.NROWS, 1};
  return wrvars(fid, vid, flag, irec, start, count, static_cast<int>(product(s.NCOLS, s.NROWS)),
                word_at(buffer, 1 + 12 * n));
}

// A request for one named variable writes that variable only, with the
// matrix's index lists in front of its values as for all variables.
bool wrsmatrx(int fid, int vid, const int flag[2], int irec, const void* buffer) {
  const FileSlot& s = open_file_table().slot(fid);
  if (s.NCID3 != BINFILE3) {
    const ListWriter list{fid, "WRSMATRX", buffer};
    if (!list.put<int>(2, {1, irec}, {s.NROWS, 1}, 0, "Error writing max-col-count array to file ") ||
        !list.put<int>(3, {1, irec}, {s.NCOLS, 1}, s.NROWS, "Error writing column-index array to file "))
      return false;
  }
  const int start[2] = {1, irec};
  const int count[2] = {s.NCOLS, 1};
  return wrvars(fid, vid, flag, irec, start, count, s.NCOLS, word_at(buffer, static_cast<long long>(s.NROWS) + s.NCOLS));
}

}  // namespace vanta
