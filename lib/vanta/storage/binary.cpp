/*
 * Stores files in a native binary layout. The layout is a fixed header of little-endian 4-byte
 * integers and text numbers, then blocks of variable names, units and descriptions, then records
 * of equal size. Each file id's slot in the open-file table holds a BinaryFile whose BIN_STATE
 * keeps the stream and the layout set_fstate derives: header size, record size, and per-variable
 * offsets and layer sizes. crtbin3 writes a header from FDESC3, and opnbin3 checks a file's header
 * against its length and loads it into the slot. Every record routine then seeks to hdr_size +
 * (record - 1) · rec_size plus an offset, and reports failures through m3mesgc while returning 0.
 * The BinaryFile methods at the end adapt these routines to the StorageFile interface.
 */
#include "vanta/storage/binary.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/paths.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/binary.hpp"

namespace vanta {

// Record positions are off_t values handed to fseeko, so 64 bits are needed for large files.
static_assert(sizeof(off_t) == 8, "binary files need 64-bit file offsets");

// Process-wide stamps (version text, run date and time, byte-order mark) written into every new
// header and compared when a file is opened.
BinaryStamps& binary_stamps() {
  static BinaryStamps stamps;
  return stamps;
}

// Null when the slot holds no file or a file of another kind.
BinaryFile* binary_file(int fid) { return dynamic_cast<BinaryFile*>(open_file_table().slot(fid).file.get()); }

// Replaces whatever the slot held with a new binary file when it holds no binary file already.
BinaryFile& binary_file_made(int fid) {
  if (BinaryFile* file = binary_file(fid)) return *file;
  FileSlot& slot = open_file_table().slot(fid);
  slot.file = make_file(fid, BINFILE3);
  return static_cast<BinaryFile&>(*slot.file);
}

namespace {

using Bytes = std::vector<unsigned char>;

// Nine double slots, in this order, in both the header and the table slot.
constexpr int NDOUBLES = 9;  // P_ALP, P_BET, P_GAM, XCENT, YCENT, XORIG, YORIG, XCELL, YCELL

// ---- reports -------------------------------------------------------------

void say(const std::string& message) { m3mesgc(message.c_str()); }

// A failed system call: the message, then the system's text for it.
void fail_sys(const std::string& message) {
  // errno is read before say() runs, since writing the message may change it.
  const int err = errno;
  say(message);
  if (err != 0) say(std::strerror(err));
}

// A failed read: a short read at the end of the file has no system error.
void fail_read(const std::string& message, std::FILE* stream) {
  // A read cut short by the end of the file sets no errno, so the EOF flag is checked first to say
  // so.
  const int err = errno;
  say(message);
  if (stream && std::feof(stream))
    say("Unexpected end of file");
  else if (err != 0)
    say(std::strerror(err));
}

// Gives routine names with two blanks before the text, as in "CRTBIN3:  bad FID".
std::string tagged(const char* routine, const char* text) { return std::string(routine) + ":  " + text; }

// ---- stream operations (errno cleared first so that reports are honest) ----

bool seek_to(std::FILE* stream, off_t pos) {
  // Clearing errno lets a later fail_sys print only this call's error.
  errno = 0;
  return fseeko(stream, pos, SEEK_SET) == 0;
}

bool read_bytes(std::FILE* stream, void* buffer, off_t n) {
  errno = 0;
  // A count of zero or less succeeds without touching the stream.
  if (n <= 0) return true;
  return std::fread(buffer, 1, static_cast<std::size_t>(n), stream) == static_cast<std::size_t>(n);
}

bool write_bytes(std::FILE* stream, const void* buffer, off_t n) {
  errno = 0;
  if (n <= 0) return true;
  return std::fwrite(buffer, 1, static_cast<std::size_t>(n), stream) == static_cast<std::size_t>(n);
}

// Pushes the stream's data to the disk.
bool sync_stream(std::FILE* stream) {
  errno = 0;
  // Flushes the C buffer and then fsyncs the descriptor, and a failure of either makes this false.
  if (std::fflush(stream) != 0) return false;
  return ::fsync(fileno(stream)) == 0;
}

// ---- header encoding -------------------------------------------------------

void put_int(unsigned char* at, int value) {
  // Writes the least significant byte first whatever the host's order: 258 becomes bytes 2, 1, 0,
  // 0.
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Inverse of put_int. A high bit set in the last byte comes back as a negative int.
int get_int(const unsigned char* at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<int>(u);
}

// A fixed-width text field: cut, or blank-padded when the value is shorter.
void put_text(unsigned char* at, const std::string& value, std::size_t width) {
  // No terminator is written: "ABC" in width 5 becomes "ABC" and two blanks.
  const std::size_t n = std::min(value.size(), width);
  std::memcpy(at, value.data(), n);
  std::memset(at + n, ' ', width - n);
}

// Keeps the field's blank padding and any zero bytes as they are.
std::string get_text(const unsigned char* at, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(at), width);
}

// A number as text in a slot, ended by a zero byte.  "%27.19e" always fits
// its 28-byte slot.  "%15.9e" of a negative real takes all 16 bytes of its
// slot: the zero byte is then left out rather than spilled into the next.
void put_number(unsigned char* at, const char* format, double value, std::size_t slot) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, value);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), slot);
  std::memcpy(at, text, n);
  if (n < slot) at[n] = 0;
}

// Reads a number text of at most `slot` bytes; false unless the slot holds a
// number and nothing else up to its zero byte.
bool get_number(const unsigned char* at, std::size_t slot, double& value) {
  // The copy stays zero-terminated even for a slot filled to its last byte with no zero byte.
  // Bytes after a zero byte inside the slot are ignored.
  char text[64] = {};
  std::memcpy(text, at, std::min(slot, sizeof text - 1));
  char* end = nullptr;
  value = std::strtod(text, &end);
  if (end == text) return false;
  for (; *end != '\0'; ++end)
    if (*end != ' ') return false;
  return true;
}

std::array<double, NDOUBLES> doubles_of(const FileDescription& d) {
  return {d.P_ALP, d.P_BET, d.P_GAM, d.XCENT, d.YCENT, d.XORIG, d.YORIG, d.XCELL, d.YCELL};
}

void set_doubles(FileSlot& s, const std::array<double, NDOUBLES>& v) {
  s.P_ALP = v[0];
  s.P_BET = v[1];
  s.P_GAM = v[2];
  s.XCENT = v[3];
  s.YCENT = v[4];
  s.XORIG = v[5];
  s.YORIG = v[6];
  s.XCELL = v[7];
  s.YCELL = v[8];
}

// The fixed header of a new file from the description record.
Bytes fixed_header(const FileDescription& d) {
  // Starts from a zero-filled buffer with MXREC 0, and stamps both the creation and write times
  // with the run's date and time. Its NLAYS + 1 levels and NVARS types stay within the layout
  // because crtbin3 has set_fstate check them first.
  const BinaryStamps& b = binary_stamps();
  Bytes h(static_cast<std::size_t>(BINHDR_SIZE), 0);
  unsigned char* p = h.data();
  put_int(p + binhdr::MXREC, 0);
  std::memcpy(p + binhdr::VERSION, b.vanta_version.data(), std::min<std::size_t>(b.vanta_version.size(), 16));
  put_int(p + binhdr::ORDER_MARK, b.byte_order);
  put_int(p + binhdr::IWIDTH, 4);
  put_int(p + binhdr::RWIDTH, 4);
  put_int(p + binhdr::DWIDTH, 8);
  put_int(p + binhdr::CDATE, b.run_date);
  put_int(p + binhdr::CTIME, b.run_time);
  put_int(p + binhdr::WDATE, b.run_date);
  put_int(p + binhdr::WTIME, b.run_time);
  const std::pair<int, int> ints[] = {{binhdr::FTYPE, d.FTYPE}, {binhdr::GDTYP, d.GDTYP}, {binhdr::VGTYP, d.VGTYP},
                                      {binhdr::NCOLS, d.NCOLS}, {binhdr::NROWS, d.NROWS}, {binhdr::NLAYS, d.NLAYS},
                                      {binhdr::NTHIK, d.NTHIK}, {binhdr::NVARS, d.NVARS}, {binhdr::SDATE, d.SDATE},
                                      {binhdr::STIME, d.STIME}, {binhdr::TSTEP, d.TSTEP}};
  for (const auto& [at, value] : ints) put_int(p + at, value);
  const std::array<double, NDOUBLES> doubles = doubles_of(d);
  for (int k = 0; k < NDOUBLES; ++k)
    put_number(p + binhdr::DOUBLES + k * binhdr::DOUBLE_SLOT, "%27.19e", doubles[static_cast<std::size_t>(k)],
               binhdr::DOUBLE_SLOT);
  put_number(p + binhdr::VGTOP, "%15.9e", d.VGTOP, binhdr::REAL_SLOT);
  for (int k = 0; k <= d.NLAYS; ++k)
    put_number(p + binhdr::LEVELS + k * binhdr::REAL_SLOT, "%15.9e", d.VGLVLS[static_cast<std::size_t>(k)],
               binhdr::REAL_SLOT);
  for (int v = 0; v < d.NVARS; ++v) put_int(p + binhdr::VTYPES + 4 * v, d.VTYPE[static_cast<std::size_t>(v)]);
  put_text(p + binhdr::GDNAM, d.GDNAM, NAMLEN3);
  put_text(p + binhdr::UPNAM, d.UPNAM, NAMLEN3);
  put_text(p + binhdr::EXEC_ID, d.EXEC_ID, DESCLEN3);
  for (int i = 0; i < MAXDESC3; ++i) {
    put_text(p + binhdr::FDESC + i * DESCLEN3, d.FDESC[static_cast<std::size_t>(i)], DESCLEN3);
    put_text(p + binhdr::UPDSC + i * DESCLEN3, d.UPDSC[static_cast<std::size_t>(i)], DESCLEN3);
  }
  return h;
}

// One block of the variable header: a field of `width` bytes per variable.
Bytes variable_block(const std::vector<std::string>& fields, int nvars, std::size_t width) {
  // fields must hold at least nvars entries.
  Bytes block(static_cast<std::size_t>(nvars) * width);
  for (int v = 0; v < nvars; ++v)
    put_text(block.data() + static_cast<std::size_t>(v) * width, fields[static_cast<std::size_t>(v)], width);
  return block;
}

// ---- states --------------------------------------------------------------

// The state of slot `fid` with its open stream, or null after the routine's
// report.
BIN_STATE* open_state(const char* routine, int fid) {
  // A slot with no binary state and a state with no stream are refused with different messages.
  if (fid < 1 || fid > MAXFILES3) {
    say(tagged(routine, "bad FID"));
    return nullptr;
  }
  BinaryFile* file = binary_file(fid);
  BIN_STATE* state = file ? file->state.get() : nullptr;
  if (!state) {
    say(tagged(routine, "file not yet open"));
    return nullptr;
  }
  if (!state->stream) {
    say(tagged(routine, "bad FID"));
    return nullptr;
  }
  return state;
}

// Byte offset of record `record` (1-based); false, after a report, for a
// record number that no file can hold.  Every offset inside the record then
// fits in off_t as well.
bool record_start(const char* routine, const BIN_STATE& s, int record, off_t& pos) {
  // For hdr_size 1000, rec_size 400 and record 3, pos is 1800. Checking the record's end too keeps
  // every offset added later within off_t.
  off_t skip = 0;
  off_t end = 0;
  if (record < 1 || __builtin_mul_overflow(static_cast<off_t>(record - 1), s.rec_size, &skip) ||
      __builtin_add_overflow(skip, s.hdr_size, &pos) || __builtin_add_overflow(pos, s.rec_size, &end)) {
    say(std::string(routine) + strprintf(":  bad record number %d", record));
    return false;
  }
  return true;
}

// vid < 1 stands for every variable; above `limit` there is no variable.
bool check_vid(const char* routine, int vid, int limit) {
  // Only the upper bound is checked, because any vid below 1 selects every variable.
  if (vid > limit) {
    say(std::string(routine) + strprintf(":  bad VID %d", vid));
    return false;
  }
  return true;
}

bool check_layer(const char* routine, const BIN_STATE& s, int layer) {
  // A layer below 1 selects every layer.
  if (layer > s.nlays) {
    say(std::string(routine) + strprintf(":  bad LAYER %d", layer));
    return false;
  }
  return true;
}

// xtrbin3() and wrbpatch() index a layer as NCOLS x NROWS values.
bool check_gridded(const char* routine, const BIN_STATE& s) {
  // The product is taken in long long, so large dimensions do not overflow before the comparison.
  if (static_cast<long long>(s.ncols) * s.nrows != s.hsize) {
    say(tagged(routine, "file does not have a gridded layout"));
    return false;
  }
  return true;
}

// Types whose records are moved as one block from the first variable on.
bool whole_record_type(int ftype) { return ftype >= IDDATA3 && ftype <= SMATRX3; }

// The file types with a native binary layout.
bool binary_type(int ftype) {
  // Only these six types get a layout: set_fstate refuses any other type.
  switch (ftype) {
    case CUSTOM3:
    case SMATRX3:
    case GRDDED3:
    case PROFIL3:
    case BNDARY3:
    case IDDATA3:
      return true;
    default:
      return false;
  }
}

// Closes a stream after a failure inside crtbin3()/opnbin3() and drops the
// state.
void abandon(const char* routine, std::unique_ptr<BIN_STATE>& state, Stream& stream) {
  // The stream is released before fclose, so its owner does not close it a second time.
  errno = 0;
  if (stream && std::fclose(stream.release()) != 0) fail_sys(tagged(routine, "fclose() failure"));
  state.reset();
}

// The old state is dropped before the new one is made. A failed allocation leaves the slot with no
// state, reported under the routine's name.
bool allocate_state(const char* routine, std::unique_ptr<BIN_STATE>& state) {
  state.reset();
  try {
    state = std::make_unique<BIN_STATE>();
  } catch (const std::bad_alloc&) {
    say(tagged(routine, "malloc( BIN_STATE ) failure"));
    return false;
  }
  return true;
}

// Length of the open file; -1 when it cannot be had, -2 when the path is
// not a regular file (a directory or a device has no header to read).
off_t file_length(std::FILE* stream) {
  // Returns -1 when fstat fails, and -2 when the path is not a regular file.
  struct stat info {};
  errno = 0;
  if (::fstat(fileno(stream), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) return -2;
  return info.st_size;
}

}  // namespace

// ---- the routines ----------------------------------------------------------

int initbin3(std::string_view version, int rundate, int runtime) {
  // Drops the state of every binary file in the table before taking new stamps. The version is cut
  // to 15 characters and padded to 16, and the call always returns 1.
  BinaryStamps& b = binary_stamps();
  for (FileSlot& slot : open_file_table().slots)
    if (auto* file = dynamic_cast<BinaryFile*>(slot.file.get())) file->state.reset();
  b.vanta_version = pad(version.substr(0, std::min<std::size_t>(version.size(), 15)), 16);
  b.run_date = rundate;
  b.run_time = runtime;
  b.byte_order = BIN_BYTE_ORDER;
  return 1;
}

int set_fstate(int fid0, int ncols, int nrows, int nlays, int nthik, int nvars, int nrecs, int ftype, int gdtyp,
               std::span<const int> vtypes, int mode, int int_width, int real_width, int dble_width) {
  // fid0 is zero-based, and the slot used is fid0 + 1. The checks from here to the record count
  // run before any state or slot field changes.
  if (fid0 < 0 || fid0 >= MAXFILES3) {
    say("SET_FSTATE:  bad FID");
    return 0;
  }
  // Everything below sizes buffers and offsets: values outside the layout's
  // room are refused before they are used.
  if (nvars < 0 || nvars > MXVARS3 || vtypes.size() < static_cast<std::size_t>(nvars)) {
    say(strprintf("SET_FSTATE:  invalid NVARS %d", nvars));
    return 0;
  }
  if (ncols < 0 || nrows < 0 || nlays < 0 || nlays > MAXLAYS3) {
    say(strprintf("SET_FSTATE:  invalid dimensions NCOLS %d NROWS %d NLAYS %d", ncols, nrows, nlays));
    return 0;
  }
  if (int_width != 4 || real_width != 4 || dble_width != 8) {
    say(strprintf("SET_FSTATE:  unsupported value widths %d %d %d", int_width, real_width, dble_width));
    return 0;
  }
  if (nrecs < 0) {
    say(strprintf("SET_FSTATE:  invalid record count %d", nrecs));
    return 0;
  }

  // Makes the binary file if the slot has none, and reuses an existing state object.
  std::unique_ptr<BIN_STATE>& owned = binary_file_made(fid0 + 1).state;
  if (!owned) owned = std::make_unique<BIN_STATE>();
  BIN_STATE& s = *owned;
  s.ncols = ncols;
  s.nrows = nrows;
  s.nlays = nlays;
  s.nthik = nthik;
  s.nvars = nvars;
  s.nrecs = nrecs;
  s.ftype = ftype;
  s.mode = mode;
  s.int_width = int_width;
  s.real_width = real_width;
  s.dble_width = dble_width;
  s.vtypes.assign(vtypes.begin(), vtypes.begin() + nvars);

  FileSlot& slot = open_file_table().slot(fid0 + 1);
  slot.NCOLS = ncols;
  slot.NROWS = nrows;
  slot.NLAYS = nlays;
  slot.NTHIK = nthik;
  slot.NVARS = nvars;
  slot.MXREC = nrecs;
  slot.FTYPE = ftype;
  slot.GDTYP = gdtyp;
  slot.vars.assign(static_cast<std::size_t>(nvars), VariableSlot{});
  for (int v = 0; v < nvars; ++v) slot.vars[static_cast<std::size_t>(v)].VTYPE = s.vtypes[static_cast<std::size_t>(v)];

  // Each record starts with one 8-byte time-flag pair per variable, and at least one pair. Some
  // types add room after them: IDDATA3 nrows + 1 ints, PROFIL3 2·nrows + 1 ints and 3·nrows
  // doubles, SMATRX3 nrows + ncols ints. For example, GRDDED3 with 3 variables gets 24 bytes, and
  // IDDATA3 with 2 variables and nrows 10 gets 16 + 44 = 60.
  long long offset = 8LL * std::max(nvars, 1);
  if (ftype == IDDATA3) offset += (nrows + 1LL) * int_width;
  if (ftype == PROFIL3) offset += (2LL * nrows + 1) * int_width + 3LL * nrows * dble_width;
  if (ftype == SMATRX3) offset += (static_cast<long long>(nrows) + ncols) * int_width;

  if (!binary_type(ftype)) {
    m3mesgc(strprintf("CRTBIN3():  unsupported FTYPE %d", ftype).c_str());
    return 0;
  }
  long long size = 0;
  const layout::Shape shape{ncols, nrows, nlays, nthik};
  // A layer (or a variable's step) beyond the store's sizes, or negative.
  if (layout::layer_size(ftype, shape, size) != layout::SizeFault::None) {
    say(strprintf("SET_FSTATE:  invalid layer size for NCOLS %d NROWS %d NTHIK %d", ncols, nrows, nthik));
    return 0;
  }
  s.hsize = static_cast<int>(size);
  slot.HSIZE3 = s.hsize;
  // Where the variables' data begins inside a record, which is where the whole-record transfers in
  // rdbvars and wrbvars start.
  s.data_start = offset;

  int ok = 1;
  s.layer_bytes.assign(static_cast<std::size_t>(nvars), 0);
  s.var_offset.assign(static_cast<std::size_t>(nvars), 0);
  // Each variable's nlays layers are stored one after another. With two M3REAL variables and a
  // layer of S values, variable 1 starts at data_start + 3·S·4 when nlays is 3. An invalid type
  // gets width 0 and fails the call, but the loop still fills every offset.
  for (int v = 0; v < nvars; ++v) {
    const int type = s.vtypes[static_cast<std::size_t>(v)];
    int width = 0;
    if (type == M3INT) width = int_width;
    if (type == M3REAL) width = real_width;
    if (type == M3DBLE) width = dble_width;
    if (width == 0) {
      m3mesgc(strprintf("Variable %d:  invalid type %d", v, type).c_str());
      ok = 0;
    }
    s.layer_bytes[static_cast<std::size_t>(v)] = size * width;
    s.var_offset[static_cast<std::size_t>(v)] = offset;
    offset += nlays * size * width;  // at most 2^31 * 100 * 8 per variable: no overflow
  }
  s.rec_size = offset;
  // The fixed header plus one BINVAR_SIZE entry per variable.
  s.hdr_size = BINHDR_SIZE + BINVAR_SIZE * nvars;
  return ok;
}

// Allocates the state, derives the layout from FDESC3 with no records, builds the header, and
// opens the file with "w+", which truncates an existing file. It then writes the header, VNAME,
// UNITS and VDESC blocks in that order, syncs when the slot is volatile, and fills the table slot.
int crtbin3(std::string_view path, int fid) {
  if (fid < 1 || fid > MAXFILES3) {
    say("CRTBIN3:  bad FID");
    return 0;
  }
  std::unique_ptr<BIN_STATE>& state = binary_file_made(fid).state;
  if (!allocate_state("CRTBIN3", state)) return 0;

  const FileDescription& d = FDESC3;
  if (!set_fstate(fid - 1, d.NCOLS, d.NROWS, d.NLAYS, d.NTHIK, d.NVARS, 0, d.FTYPE, d.GDTYP, d.VTYPE, 1, 4, 4, 8)) {
    say("CRTBIN3:  invalid file description");
    state.reset();
    return 0;
  }

  const Bytes header = fixed_header(d);
  errno = 0;
  const std::string file = file_name(path);
  // Checked before fopen, which would create the file and make it look already present.
  const bool made_here = !path_exists(file);
  Stream stream(std::fopen(file.c_str(), "w+"));
  if (!stream) {
    fail_sys("CRTBIN3:  fopen() failure");
    state.reset();
    return 0;
  }
  // A file this routine made and could not complete is removed again
  // (never one that was there before, such as a device).
  auto fail = [&](const char* message) {
    fail_sys(message);
    abandon("CRTBIN3", state, stream);
    if (made_here) std::remove(file.c_str());
    return 0;
  };
  if (!write_bytes(stream.get(), header.data(), BINHDR_SIZE)) return fail("CRTBIN3:  fwrite( HEADER ) failure");
  const Bytes names = variable_block(d.VNAME, d.NVARS, NAMLEN3);
  if (!write_bytes(stream.get(), names.data(), static_cast<off_t>(names.size())))
    return fail("CRTBIN3:  fwrite( HEADER VNAME ) failure");
  const Bytes units = variable_block(d.UNITS, d.NVARS, NAMLEN3);
  if (!write_bytes(stream.get(), units.data(), static_cast<off_t>(units.size())))
    return fail("CRTBIN3:  fwrite( HEADER UNITS ) failure");
  const Bytes descriptions = variable_block(d.VDESC, d.NVARS, DESCLEN3);
  if (!write_bytes(stream.get(), descriptions.data(), static_cast<off_t>(descriptions.size())))
    return fail("CRTBIN3:  fwrite( HEADER VDESC ) failure");

  FileSlot& slot = open_file_table().slot(fid);
  if (slot.VOLATILE3 && !sync_stream(stream.get())) return fail("CRTBIN3:  fsync( HEADER VDESC ) failure");

  set_doubles(slot, doubles_of(d));
  slot.SDATE = d.SDATE;
  slot.STIME = d.STIME;
  slot.TSTEP = d.TSTEP;
  // The rest of the description the table keeps, so that the table entry
  // describes the new file as fully as one opened from disk.
  slot.GDNAM = pad(d.GDNAM, NAMLEN3);
  slot.VGTYP = d.VGTYP;
  slot.VGTOP = d.VGTOP;
  slot.VGLVLS = d.VGLVLS;
  for (int v = 0; v < d.NVARS; ++v) {
    slot.var(v + 1).VNAME = pad(d.VNAME[static_cast<std::size_t>(v)], NAMLEN3);
    slot.var(v + 1).UNITS = pad(d.UNITS[static_cast<std::size_t>(v)], NAMLEN3);
  }
  // The stream is stored last, so open_state treats the file as open only after every step has
  // succeeded.
  state->stream = std::move(stream);
  return 1;
}

int opnbin3(std::string_view path, int fid, int read_write) {
  if (fid < 1 || fid > MAXFILES3) {
    say("OPNBIN3:  bad FID");
    return 0;
  }
  std::unique_ptr<BIN_STATE>& state = binary_file_made(fid).state;
  if (!allocate_state("OPNBIN3", state)) return 0;

  errno = 0;
  // A nonzero read_write selects the second of the fmodes.
  Stream stream(std::fopen(file_name(path).c_str(), fmodes[read_write ? 1 : 0]));
  if (!stream) {
    fail_sys("OPNBIN3:  fopen() failure");
    state.reset();
    return 0;
  }
  auto refuse = [&](const std::string& message) {
    say(message);
    abandon("OPNBIN3", state, stream);
    return 0;
  };
  const off_t length = file_length(stream.get());
  if (length == -2) return refuse("OPNBIN3:  not a regular file");
  if (length < 0) {
    fail_sys("OPNBIN3:  fstat() failure");
    abandon("OPNBIN3", state, stream);
    return 0;
  }
  // Sizes are checked against the file's length before anything is read,
  // so that a truncated file is refused rather than read past its end.
  if (length < BINHDR_SIZE)
    return refuse(strprintf("OPNBIN3:  truncated file:  %lld bytes; the fixed header needs %lld",
                            static_cast<long long>(length), static_cast<long long>(BINHDR_SIZE)));
  Bytes header(static_cast<std::size_t>(BINHDR_SIZE));
  if (!read_bytes(stream.get(), header.data(), BINHDR_SIZE)) {
    fail_read("OPNBIN3:  fread( HEADER ) failure", stream.get());
    abandon("OPNBIN3", state, stream);
    return 0;
  }
  const unsigned char* p = header.data();
  // A different byte-order mark only draws a warning, and the header is still decoded the same
  // way.
  if (get_int(p + binhdr::ORDER_MARK) != binary_stamps().byte_order)
    m3warnc("OPNBIN3", 0, 0, "Byte-order mismatch");

  const int nvars = get_int(p + binhdr::NVARS);
  // Refusing here keeps the type loop below within MXVARS3 entries. A negative count leaves vtypes
  // empty and is refused by set_fstate.
  if (nvars > MXVARS3) return refuse("CRTBIN3:  max NVARS exceeded for this build");
  std::vector<int> vtypes(static_cast<std::size_t>(std::max(nvars, 0)));
  for (int v = 0; v < nvars; ++v) vtypes[static_cast<std::size_t>(v)] = get_int(p + binhdr::VTYPES + 4 * v);
  const int nrecs = get_int(p + binhdr::MXREC);
  // set_fstate refuses bad dimensions, a negative record count, and value widths other than 4, 4
  // and 8.
  if (!set_fstate(fid - 1, get_int(p + binhdr::NCOLS), get_int(p + binhdr::NROWS), get_int(p + binhdr::NLAYS),
                  get_int(p + binhdr::NTHIK), nvars, nrecs, get_int(p + binhdr::FTYPE), get_int(p + binhdr::GDTYP),
                  vtypes, 2, get_int(p + binhdr::IWIDTH), get_int(p + binhdr::RWIDTH),
                  get_int(p + binhdr::DWIDTH)))
    return refuse("OPNBIN3:  invalid file description");
  const BIN_STATE& s = *state;
  if (length < s.hdr_size)
    return refuse(strprintf("OPNBIN3:  truncated file:  %lld bytes; the header needs %lld",
                            static_cast<long long>(length), static_cast<long long>(s.hdr_size)));
  // The last record counted must at least hold its first time-flag pair.
  if (nrecs > 0) {
    // The last record need only hold its first flag pair. For 5 records of 400 bytes after a
    // 1000-byte header, this needs 1000 + 1600 + 8 = 2608 bytes.
    off_t needed = 0;
    const bool overflow = __builtin_mul_overflow(static_cast<off_t>(nrecs - 1), s.rec_size, &needed) ||
                          __builtin_add_overflow(needed, s.hdr_size + 8, &needed);
    if (overflow || length < needed)
      return refuse(strprintf("OPNBIN3:  truncated file:  %lld bytes; %d records need %lld",
                              static_cast<long long>(length), nrecs,
                              overflow ? LLONG_MAX : static_cast<long long>(needed)));
  }

  FileSlot& slot = open_file_table().slot(fid);
  // Every number text is parsed before the slot's description fields are set, so a bad field
  // leaves them as they were.
  std::array<double, NDOUBLES> numbers{};
  for (int k = 0; k < NDOUBLES; ++k) {
    const int at = binhdr::DOUBLES + k * binhdr::DOUBLE_SLOT;
    if (!get_number(p + at, binhdr::DOUBLE_SLOT, numbers[static_cast<std::size_t>(k)]))
      return refuse(strprintf("OPNBIN3:  invalid number text in HEADER at byte %d", at));
  }
  double vgtop = 0;
  if (!get_number(p + binhdr::VGTOP, binhdr::REAL_SLOT, vgtop))
    return refuse(strprintf("OPNBIN3:  invalid number text in HEADER at byte %d", binhdr::VGTOP));
  std::array<float, MAXLAYS3 + 1> levels{};
  for (int k = 0; k <= s.nlays; ++k) {
    const int at = binhdr::LEVELS + k * binhdr::REAL_SLOT;
    double level = 0;
    if (!get_number(p + at, binhdr::REAL_SLOT, level))
      return refuse(strprintf("OPNBIN3:  invalid number text in HEADER at byte %d", at));
    levels[static_cast<std::size_t>(k)] = static_cast<float>(level);
  }

  // The stream now sits just after the fixed header, so VNAME and then UNITS follow. VDESC is left
  // for dscbin3.
  Bytes names(static_cast<std::size_t>(nvars) * NAMLEN3);
  Bytes units(names.size());
  if (!read_bytes(stream.get(), names.data(), static_cast<off_t>(names.size()))) {
    fail_read("CRTBIN3:  fread( HEADER VNAME ) failure", stream.get());
    abandon("OPNBIN3", state, stream);
    return 0;
  }
  if (!read_bytes(stream.get(), units.data(), static_cast<off_t>(units.size()))) {
    fail_read("OPNBIN3:  fread( HEADER UNITS ) failure", stream.get());
    abandon("OPNBIN3", state, stream);
    return 0;
  }

  set_doubles(slot, numbers);
  slot.SDATE = get_int(p + binhdr::SDATE);
  slot.STIME = get_int(p + binhdr::STIME);
  slot.TSTEP = get_int(p + binhdr::TSTEP);
  slot.GDNAM = get_text(p + binhdr::GDNAM, NAMLEN3);
  slot.VGTYP = get_int(p + binhdr::VGTYP);
  slot.VGTOP = static_cast<float>(vgtop);
  slot.VGLVLS = levels;
  for (int v = 0; v < nvars; ++v) {
    slot.var(v + 1).VNAME = get_text(names.data() + static_cast<std::size_t>(v) * NAMLEN3, NAMLEN3);
    slot.var(v + 1).UNITS = get_text(units.data() + static_cast<std::size_t>(v) * NAMLEN3, NAMLEN3);
  }
  state->stream = std::move(stream);
  return 1;
}

// Rereads the header from offset 0 into FDESC3, taking NLAYS and NVARS from the state set at open
// rather than from this header. The record count is read again because wrbflag may have raised it
// since.
int dscbin3(int fid) {
  BIN_STATE* s = open_state("DSCBIN3", fid);
  if (!s) return 0;
  if (!seek_to(s->stream.get(), 0)) {
    fail_sys("DSCBIN3:  fseeko( HEADER ) failure");
    return 0;
  }
  Bytes header(static_cast<std::size_t>(BINHDR_SIZE));
  if (!read_bytes(s->stream.get(), header.data(), BINHDR_SIZE)) {
    fail_read("DSCBIN3:  fread( HEADER ) failure", s->stream.get());
    return 0;
  }
  s->mode = 2;
  const unsigned char* p = header.data();
  FileDescription& d = FDESC3;
  FileSlot& slot = open_file_table().slot(fid);

  const int nrecs = get_int(p + binhdr::MXREC);
  if (nrecs < 0) {
    say(strprintf("DSCBIN3:  invalid record count %d", nrecs));
    return 0;
  }
  double vgtop = 0;
  if (!get_number(p + binhdr::VGTOP, binhdr::REAL_SLOT, vgtop)) {
    say(strprintf("DSCBIN3:  invalid number text in HEADER at byte %d", binhdr::VGTOP));
    return 0;
  }
  std::array<double, MAXLAYS3 + 1> levels{};
  for (int k = 0; k <= s->nlays; ++k) {
    const int at = binhdr::LEVELS + k * binhdr::REAL_SLOT;
    if (!get_number(p + at, binhdr::REAL_SLOT, levels[static_cast<std::size_t>(k)])) {
      say(strprintf("DSCBIN3:  invalid number text in HEADER at byte %d", at));
      return 0;
    }
  }

  // The description fields change only after the record count and every number text have passed
  // their checks.
  s->nrecs = nrecs;
  slot.MXREC = nrecs;
  d.MXREC = nrecs;
  d.UPNAM = get_text(p + binhdr::UPNAM, NAMLEN3);
  d.EXEC_ID = get_text(p + binhdr::EXEC_ID, DESCLEN3);
  for (int i = 0; i < MAXDESC3; ++i) {
    d.FDESC[static_cast<std::size_t>(i)] = get_text(p + binhdr::FDESC + i * DESCLEN3, DESCLEN3);
    d.UPDSC[static_cast<std::size_t>(i)] = get_text(p + binhdr::UPDSC + i * DESCLEN3, DESCLEN3);
  }
  d.CDATE = get_int(p + binhdr::CDATE);
  d.CTIME = get_int(p + binhdr::CTIME);
  d.WDATE = get_int(p + binhdr::WDATE);
  d.WTIME = get_int(p + binhdr::WTIME);
  d.VGTYP = get_int(p + binhdr::VGTYP);
  d.VGTOP = static_cast<float>(vgtop);
  for (int k = 0; k <= s->nlays; ++k)
    d.VGLVLS[static_cast<std::size_t>(k)] = static_cast<float>(levels[static_cast<std::size_t>(k)]);

  struct Block {
    std::vector<std::string>& fields;
    std::size_t width;
    const char* failure;
  };
  // The three variable blocks directly follow the fixed header, read here in file order.
  const Block blocks[] = {{d.VNAME, NAMLEN3, "DSCBIN3:  fread( HEADER VNAME ) failure"},
                          {d.UNITS, NAMLEN3, "DSCBIN3:  fread( HEADER UNITS ) failure"},
                          {d.VDESC, DESCLEN3, "DSCBIN3:  fread( HEADER VDESC ) failure"}};
  for (const Block& block : blocks) {
    Bytes bytes(static_cast<std::size_t>(s->nvars) * block.width);
    if (!read_bytes(s->stream.get(), bytes.data(), static_cast<off_t>(bytes.size()))) {
      fail_read(block.failure, s->stream.get());
      return 0;
    }
    for (int v = 0; v < s->nvars; ++v)
      block.fields[static_cast<std::size_t>(v)] =
          get_text(bytes.data() + static_cast<std::size_t>(v) * block.width, block.width);
  }
  return 1;
}

// Reads the flag pair of variable vid, or every pair when vid is below 1, into flags, which must
// hold two ints per pair. With no variables there is still one pair. For vid 3 of record 2, the
// pair lies 16 bytes into that record.
int rdbflag(int fid, int vid, int record, int* flags) {
  BIN_STATE* s = open_state("RDBFLAG", fid);
  if (!s) return 0;
  const int npairs = std::max(s->nvars, 1);
  off_t pos = 0;
  if (!check_vid("RDBFLAG", vid, npairs) || !record_start("RDBFLAG", *s, record, pos)) return 0;
  const int n = vid >= 1 ? 1 : npairs;
  if (vid >= 1) pos += 8 * static_cast<off_t>(vid - 1);
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("RDBFLAG:  fseeko( TIMESTEP HEADER ) failure");
    return 0;
  }
  Bytes bytes(8 * static_cast<std::size_t>(n));
  if (!read_bytes(s->stream.get(), bytes.data(), static_cast<off_t>(bytes.size()))) {
    fail_read("RDBFLAG:  fread( TIMESTEP HEADER ) failure", s->stream.get());
    return 0;
  }
  s->mode = 2;
  for (int i = 0; i < 2 * n; ++i) flags[i] = get_int(bytes.data() + 4 * i);
  return 1;
}

// Writes the same pair, flags[0] and flags[1], into each selected slot: one slot for vid 1 or
// more, or every pair otherwise.
int wrbflag(int fid, int vid, int record, const int* flags) {
  BIN_STATE* s = open_state("WRBFLAG", fid);
  if (!s) return 0;
  const int npairs = std::max(s->nvars, 1);
  off_t pos = 0;
  if (!check_vid("WRBFLAG", vid, npairs) || !record_start("WRBFLAG", *s, record, pos)) return 0;
  const int n = vid >= 1 ? 1 : npairs;
  if (vid >= 1) pos += 8 * static_cast<off_t>(vid - 1);
  Bytes bytes(8 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    put_int(bytes.data() + 8 * i, flags[0]);
    put_int(bytes.data() + 8 * i + 4, flags[1]);
  }
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("RDBFLAG:  fseeko( TIMESTEP HEADER ) failure");
    return 0;
  }
  if (!write_bytes(s->stream.get(), bytes.data(), static_cast<off_t>(bytes.size()))) {
    fail_sys("WRBFLAG:  fwrite( TIMESTEP HEADER ) failure");
    return 0;
  }
  s->mode = 2;
  // A record beyond the count raises MXREC in the file header as well as in the state, and the
  // table slot keeps the larger of its own count and this record.
  if (record > s->nrecs) {
    unsigned char count[4];
    put_int(count, record);
    if (!seek_to(s->stream.get(), binhdr::MXREC)) {
      fail_sys("WRBFLAG:  fseeko( MXREC ) failure");
      return 0;
    }
    if (!write_bytes(s->stream.get(), count, 4)) {
      fail_sys("RDBFLAG:  fwrite( MXREC ) failure");
      return 0;
    }
    s->nrecs = record;
    FileSlot& slot = open_file_table().slot(fid);
    slot.MXREC = std::max(slot.MXREC, record);
  }
  return 1;
}

int rdbvars(int fid, int vid, int layer, int record, void* buffer) {
  BIN_STATE* s = open_state("RDBVARS", fid);
  if (!s) return 0;
  off_t pos = 0;
  if (!record_start("RDBVARS", *s, record, pos) || !check_vid("RDBVARS", vid, s->nvars) ||
      !check_layer("RDBVARS", *s, layer))
    return 0;
  auto* out = static_cast<unsigned char*>(buffer);

  // One layer of each variable is gathered, the variables one after the other in the buffer. Types
  // from IDDATA3 to SMATRX3 skip this and read the whole data part below, even when a layer is
  // named.
  if (vid < 1 && layer >= 1 && !whole_record_type(s->ftype)) {
    // One layer of every variable, one after the other.
    for (int v = 0; v < s->nvars; ++v) {
      const off_t per_layer = s->layer_bytes[static_cast<std::size_t>(v)];
      if (!seek_to(s->stream.get(), pos + s->var_offset[static_cast<std::size_t>(v)] + (layer - 1) * per_layer)) {
        fail_sys("RDBVARS:  fseeko( V-TIMESTEP ) failure");
        return 0;
      }
      if (!read_bytes(s->stream.get(), out, per_layer)) {
        fail_read("RDBVARS:  fread( V-TIMESTEP ) failure", s->stream.get());
        return 0;
      }
      out += per_layer;
    }
    s->mode = 2;
    return 1;
  }

  // A named variable is that variable alone, whatever the file type, so
  // that the transfer never runs past a buffer sized for one variable.
  off_t bytes = 0;
  // Every variable, every layer: the whole data part from data_start to the end of the record.
  if (vid < 1) {
    pos += s->data_start;
    bytes = s->rec_size - s->data_start;
  } else {
    const off_t per_layer = s->layer_bytes[static_cast<std::size_t>(vid - 1)];
    pos += s->var_offset[static_cast<std::size_t>(vid - 1)];
    if (layer >= 1) {
      pos += (layer - 1) * per_layer;
      bytes = per_layer;
    } else {
      // A variable with no layer named comes with all its layers.
      bytes = s->nlays * per_layer;
    }
  }
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("RDBVARS:  fseeko( TIMESTEP ) failure");
    return 0;
  }
  if (!read_bytes(s->stream.get(), out, bytes)) {
    fail_read("RDBVARS:  fread( TIMESTEP ) failure", s->stream.get());
    return 0;
  }
  s->mode = 2;
  return 1;
}

// vid below 1 writes the whole data part of the record, and a named variable writes all its
// layers. The buffer must hold that many bytes.
int wrbvars(int fid, int vid, int record, const void* buffer) {
  BIN_STATE* s = open_state("WRBVARS", fid);
  if (!s) return 0;
  off_t pos = 0;
  if (!record_start("WRBVARS", *s, record, pos)) return 0;
  off_t bytes = 0;
  // Only the named-variable branch checks the id, since any vid below 1 means the whole record.
  if (vid < 1) {
    pos += s->data_start;
    bytes = s->rec_size - s->data_start;
  } else {
    if (!check_vid("WRBVARS", vid, s->nvars)) return 0;
    pos += s->var_offset[static_cast<std::size_t>(vid - 1)];
    bytes = s->nlays * s->layer_bytes[static_cast<std::size_t>(vid - 1)];
  }
  if (!seek_to(s->stream.get(), pos)) {
    fail_sys("WRBVARS:  fseeko( TIMESTEP ) failure");
    return 0;
  }
  if (!write_bytes(s->stream.get(), buffer, bytes)) {
    fail_sys("WRBVARS:  fwrite( TIMESTEP ) failure");
    return 0;
  }
  s->mode = 2;
  return 1;
}

// Copies a window of layers, rows and columns of one or every variable into buffer, ordered
// variable, layer, row, then columns. The file must have a gridded layout.
int xtrbin3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int record,
            void* buffer) {
  BIN_STATE* s = open_state("XTRBIN3", fid);
  if (!s) return 0;
  off_t pos = 0;
  if (!check_gridded("XTRBIN3", *s) || !check_vid("XTRBIN3", vid, s->nvars) ||
      !record_start("XTRBIN3", *s, record, pos))
    return 0;
  if (lay0 < 1 || lay1 < lay0 || lay1 > s->nlays || row0 < 1 || row1 < row0 || row1 > s->nrows || col0 < 1 ||
      col1 < col0 || col1 > s->ncols) {
    say(strprintf("XTRBIN3:  bad window:  layers %d..%d, rows %d..%d, columns %d..%d", lay0, lay1, row0, row1, col0,
                  col1));
    return 0;
  }
  Bytes& inbuf = binary_file(fid)->inbuf;
  auto* out = static_cast<unsigned char*>(buffer);
  const int first = vid >= 1 ? vid : 1;
  const int last = vid >= 1 ? vid : s->nvars;
  for (int v = first; v <= last; ++v) {
    const std::size_t iv = static_cast<std::size_t>(v - 1);
    const off_t per_layer = s->layer_bytes[iv];
    const off_t needed = (lay1 - lay0 + 1) * per_layer;
    // The per-file buffer only grows and is reused by later calls. A failed allocation leaves it
    // unchanged.
    if (static_cast<std::size_t>(needed) > inbuf.size()) {
      try {
        Bytes larger(static_cast<std::size_t>(needed));
        inbuf.swap(larger);
      } catch (const std::bad_alloc&) {
        say("XTRBIN3:  malloc() failure");
        return 0;
      }
    }
    if (!seek_to(s->stream.get(), pos + s->var_offset[iv] + (lay0 - 1) * per_layer)) {
      fail_sys("XTRBIN3:  fseeko( TIMESTEP ) failure");
      return 0;
    }
    if (!read_bytes(s->stream.get(), inbuf.data(), needed)) {
      fail_read("XTRBIN3:  fread( TIMESTEP ) failure", s->stream.get());
      return 0;
    }
    const std::size_t width = static_cast<std::size_t>(tsizes[static_cast<std::size_t>(s->vtypes[iv])]);
    const std::size_t run = static_cast<std::size_t>(col1 - col0 + 1) * width;
    for (int l = 0; l <= lay1 - lay0; ++l)
      for (int r = row0; r <= row1; ++r) {
        // The offset of the window's first column in row r of window layer l. With nrows 5, ncols
        // 10 and col0 3, l 0 and r 2 give (0·5 + 1)·10 + 2 = 12.
        const std::size_t cell = (static_cast<std::size_t>(l) * static_cast<std::size_t>(s->nrows) +
                                  static_cast<std::size_t>(r - 1)) *
                                     static_cast<std::size_t>(s->ncols) +
                                 static_cast<std::size_t>(col0 - 1);
        std::memcpy(out, inbuf.data() + cell * width, run);
        out += run;
      }
  }
  s->mode = 2;
  return 1;
}

int wrbpatch(int fid, int vid, int col0, int row0, int patch_cols, int patch_rows, int record, const void* data) {
  BIN_STATE* s = open_state("WRBPATCH", fid);
  if (!s) return 0;
  if (vid < 1) {
    say("WRBPATCH:  ALLVARS write is not supported");
    return 0;
  }
  off_t pos = 0;
  if (!check_vid("WRBPATCH", vid, s->nvars) || !check_gridded("WRBPATCH", *s) ||
      !record_start("WRBPATCH", *s, record, pos))
    return 0;
  // Written as col0 - 1 > ncols - patch_cols so that no sum can overflow: the patch must end at or
  // before the last column and row.
  if (patch_cols < 1 || patch_rows < 1 || col0 < 1 || row0 < 1 || col0 - 1 > s->ncols - patch_cols ||
      row0 - 1 > s->nrows - patch_rows) {
    say(strprintf("WRBPATCH:  bad window:  %d columns, %d rows at column %d, row %d", patch_cols, patch_rows, col0,
                  row0));
    return 0;
  }
  const std::size_t iv = static_cast<std::size_t>(vid - 1);
  const off_t width = tsizes[static_cast<std::size_t>(s->vtypes[iv])];
  const off_t run = patch_cols * width;
  const auto* in = static_cast<const unsigned char*>(data);
  // The same patch position is written in every layer, one seek and write per row, with data read
  // in layer, row, column order.
  for (int l = 0; l < s->nlays; ++l)
    for (int r = row0; r < row0 + patch_rows; ++r) {
      const off_t cell = static_cast<off_t>(r - 1) * s->ncols + (col0 - 1);
      if (!seek_to(s->stream.get(), pos + s->var_offset[iv] + l * s->layer_bytes[iv] + cell * width)) {
        fail_sys("WRBPATCH:  single-vble fseeko() failure");
        return 0;
      }
      if (!write_bytes(s->stream.get(), in, run)) {
        fail_sys("WRBPATCH:  single-vble fwrite() failure");
        return 0;
      }
      in += run;
    }
  s->mode = 2;
  return 1;
}

int flushbin3(int fid) {
  BIN_STATE* s = open_state("FLUSHBIN3", fid);
  if (!s) return 0;
  if (!sync_stream(s->stream.get())) {
    fail_sys("FLUSHBIN3:  fsync() failure");
    return 0;
  }
  return 1;
}

int closebin3(int fid) {
  BIN_STATE* s = open_state("CLOSEBIN3", fid);
  if (!s) return 0;
  errno = 0;
  // errno is saved because dropping the state may change it before the report is written.
  const int rc = std::fclose(s->stream.release());
  const int err = errno;
  // The state is dropped even when fclose fails, so the file counts as closed either way.
  binary_file(fid)->state.reset();
  if (rc != 0) {
    errno = err;
    fail_sys("CLOSEBIN3:  fclose() failure");
    return 0;
  }
  return 1;
}

namespace {

// Every file closed and the stamps zero at process start; a run's start
// gives new headers the run's version text, date and time.
const lifecycle::Registration registration{{lifecycle::Layer::Storage, [] { binary_stamps() = BinaryStamps{}; },
                                            [] {
                                              // At process start the stamps are zeroed, and at
                                              // each run's start initbin3 takes the library's
                                              // version, run date and run time.
                                              const LibraryState& st = library_state();
                                              initbin3(st.VERSION3, st.RUNDATE3, st.RUNTIME3);
                                            }}};

}  // namespace

}  // namespace vanta

namespace vanta {
namespace {

// Each value is right-justified in 9 columns.
std::string int_list(const int* values, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += right(values[i], 9);
  return text;
}

}  // namespace

std::unique_ptr<StorageFile> make_binary_file(int fid) { return std::make_unique<BinaryFile>(fid); }

bool BinaryFile::open(const OpenRequest& request) { return opnbin3(request.path, fid(), request.mode) != 0; }

bool BinaryFile::create(const std::string& path, std::string_view) { return crtbin3(path, fid()) != 0; }

// Closes only a file whose state still exists.
void BinaryFile::abandon() {
  if (state) closebin3(fid());
}

bool BinaryFile::describe(std::string_view fname) {
  if (dscbin3(fid()) != 0) return true;
  m3warn("DESC3", 0, 0, "Error reading header for BINFIL3 file " + std::string(fname));
  return false;
}

std::string BinaryFile::access_line(const std::string& access) const {
  return "Native-binary file opened as " + access;
}

bool BinaryFile::read_flags(int vid, int record, int flag[2], const FlagRequest& request) {
  if (rdbflag(fid(), vid, record, flag)) return true;
  if (request.verbose)
    m3warn("RDTFLAG", request.jdate, request.jtime,
           "Error reading time-flags for BINIO3 file " + pad(slot().LNAME3, NAMLEN3));
  return false;
}

// Whole layers of one variable, record by record.
bool BinaryFile::read_values(int vid, const int* start, const int* count, int rank, int size, void* buffer) {
  const FileSlot& s = slot();
  const VariableSlot& v = s.var(vid);
  const int k = rank - 1;  // time; layers come just before it
  // The time index is last and the layer index just before it. The full layer range becomes -1, so
  // all layers come in one read per record. Otherwise only the starting layer is read, whatever
  // its count.
  const int layer = (start[k - 1] == 1 && count[k - 1] == s.NLAYS) ? -1 : start[k - 1];
  const int words = v.VTYPE == M3DBLE ? 2 : 1;
  auto* position = static_cast<char*>(buffer);
  bool ok = true;
  for (int r = start[k]; r < start[k] + count[k]; ++r) {
    if (!rdbvars(fid(), vid, layer, r, position)) ok = false;
    // Advances by size values of 4 bytes, or 8 for M3DBLE, per record. A failed record still
    // advances, and the loop goes on.
    position += static_cast<std::size_t>(size) * static_cast<std::size_t>(words) * 4;
  }
  if (!ok) m3msg2("Error reading variable " + pad(v.VNAME, NAMLEN3) + "from file " + pad(s.LNAME3, NAMLEN3));
  return ok;
}

bool BinaryFile::write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int,
                              const void* buffer) {
  const int fid = this->fid();
  const FileSlot& slot = this->slot();
  // The flags are written only after the data has been, so a record's flags never announce data
  // that failed to be written.
  if (wrbvars(fid, vid, irec, buffer) && wrbflag(fid, vid, irec, flag)) {
    // As for netCDF files, a complete step of a volatile file goes to the
    // disk at once, record count included, for readers in other processes.
    if (vid < 1 && slot.VOLATILE3 && !sync(true)) {
      m3msg2("Error with disk synchronization for file:  " + slot.LNAME3);
      return false;
    }
    return true;
  }
  const layout::FileType* type = layout::file_type(slot.FTYPE);
  // Takes the rank from the file type's data dimensions plus the time dimension, or 4 when the
  // type is unknown.
  const int rank = type ? static_cast<int>(type->data.size()) + 1 : 4;
  if (vid < 1)
    write_block(routine_warning("WRVARS", trimmed({"Error writing ALL-VARIABLES to BINIO file " + slot.LNAME3,
                                                   "VANTA file ID " + right(fid, 9),
                                                   "dims array  " + int_list(start, rank),
                                                   "delts array " + int_list(count, rank)})));
  else
    write_block(routine_warning(
        "WRVARS", trimmed({"Error writing variable " + slot.var(vid).VNAME + "to BINIO file " + slot.LNAME3,
                           "variable  ID  " + right(vid, 9), "VANTA file ID " + right(fid, 9),
                           "dims array  " + int_list(start, rank), "delts array " + int_list(count, rank)})));
  return false;
}

bool BinaryFile::write_flags(int vid, const int flag[2], int irec) {
  if (wrbflag(fid(), vid, irec, flag)) return true;
  m3msg2(flag_write_failure(fid(), vid));
  return false;
}

bool BinaryFile::sync(bool report) {
  // Flushes and fsyncs through flushbin3, reporting a failure only when report is set.
  if (flushbin3(fid()) != 0) return true;
  if (report) m3msg2("Error flushing BINIO3 file " + quoted(trim(slot().LNAME3)));
  return false;
}

CloseResult BinaryFile::close() { return CloseResult{closebin3(fid()) != 0, "BINFIL3", false, 0}; }

}  // namespace vanta
