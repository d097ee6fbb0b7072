// Native binary files: the layer's set-up, creating, opening and describing
// a file.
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
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/binary.hpp"
#include "vanta/storage/internal/binary_io.hpp"

namespace vanta {

// Record offsets are products of a record number and R, which can exceed 32 bits. fseeko() and the
// overflow checks in opnbin3() and record_start() work in off_t.
static_assert(sizeof(off_t) == 8, "binary files need 64-bit file offsets");

// One set of stamps per process, made on first use. initbin3() fills it, fixed_header() copies it
// into each new header, and opnbin3() compares a file's byte-order marker with it.
BinaryStamps& binary_stamps() {
  static BinaryStamps stamps;
  return stamps;
}

// Null when the slot holds no file, or a file of another kind, because dynamic_cast of a pointer
// yields null on a mismatch.
BinaryFile* binary_file(int fid) { return dynamic_cast<BinaryFile*>(open_file_table().slot(fid).file.get()); }

// When the slot holds no binary file, whatever the slot held is replaced by a new BINFILE3 file
// from make_file(). The cast is then sound because the slot was just given that kind.
BinaryFile& binary_file_made(int fid) {
  if (BinaryFile* file = binary_file(fid)) return *file;
  FileSlot& slot = open_file_table().slot(fid);
  slot.file = make_file(fid, BINFILE3);
  return static_cast<BinaryFile&>(*slot.file);
}

using namespace bin;


// Dropping each binary file's state before the new stamps are set means no file stays attached
// under the old version text.
int initbin3(std::string_view version, int rundate, int runtime) {
  const ApiGuard api_guard;
  BinaryStamps& b = binary_stamps();
  for (FileSlot& slot : open_file_table().slots)
    if (auto* file = dynamic_cast<BinaryFile*>(slot.file.get())) file->state.reset();
  // A 20-character version keeps its first 15 characters plus one padding character, so the
  // 16-byte field always ends in padding.
  b.vanta_version = pad(version.substr(0, std::min<std::size_t>(version.size(), 15)), 16);
  b.run_date = rundate;
  b.run_time = runtime;
  // New headers carry this marker. opnbin3() only warns when a file's marker differs.
  b.byte_order = BIN_BYTE_ORDER;
  return 1;
}

// fid0 is zero-based, and the slot filled is fid0 + 1. crtbin3() calls this with record count 0
// and mode 1, and opnbin3() calls it with the header's values and mode 2.
int set_fstate(int fid0, int ncols, int nrows, int nlays, int nthik, int nvars, int nrecs, int ftype, int gdtyp,
               std::span<const int> vtypes, int mode, int int_width, int real_width, int dble_width) {
  const ApiGuard api_guard;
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
  // Only the widths fixed_header() writes are accepted. opnbin3() passes the header's widths, so a
  // file with other widths is refused.
  if (int_width != 4 || real_width != 4 || dble_width != 8) {
    say(strprintf("SET_FSTATE:  unsupported value widths %d %d %d", int_width, real_width, dble_width));
    return 0;
  }
  if (nrecs < 0) {
    say(strprintf("SET_FSTATE:  invalid record count %d", nrecs));
    return 0;
  }

  // Makes the state when absent. crtbin3() and opnbin3() have already allocated a fresh one.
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

  // Each variable has one 8-byte (date, time) pair, with at least one pair when there are no
  // variables. With nvars 3 the block is 24 bytes. IDDATA3 with nrows 10 adds 44 bytes. PROFIL3
  // with nrows 10 adds 21 * 4 + 30 * 8 = 324. SMATRX3 adds nrows + ncols integers.
  long long offset = 8LL * std::max(nvars, 1);
  if (ftype == IDDATA3) offset += (nrows + 1LL) * int_width;
  if (ftype == PROFIL3) offset += (2LL * nrows + 1) * int_width + 3LL * nrows * dble_width;
  if (ftype == SMATRX3) offset += (static_cast<long long>(nrows) + ncols) * int_width;

  // Types outside binary_type()'s list have no binary layout. They are refused here, after the
  // counts above are already stored.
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
  // data_start is where the first variable's values begin within a record, past the time flags and
  // the type-specific block.
  s.data_start = offset;

  // A bad type is reported for each variable, but every variable is still laid out. The call then
  // returns 0.
  int ok = 1;
  s.layer_bytes.assign(static_cast<std::size_t>(nvars), 0);
  s.var_offset.assign(static_cast<std::size_t>(nvars), 0);
  // Variables follow one another, each taking nlays layers of size * width bytes. Take GRDDED3
  // with HSIZE3 12, two M3REAL variables and 2 layers. Each variable's layer_bytes is 48. The
  // first variable starts at 16, the second at 16 + 96 = 112, and R is 208.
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
  // H, where record 1 begins: the fixed header plus BINVAR_SIZE bytes per variable.
  s.hdr_size = BINHDR_SIZE + BINVAR_SIZE * nvars;
  return ok;
}

int crtbin3(std::string_view path, int fid) {
  const ApiGuard api_guard;
  if (fid < 1 || fid > MAXFILES3) {
    say("CRTBIN3:  bad FID");
    return 0;
  }
  std::unique_ptr<BIN_STATE>& state = binary_file_made(fid).state;
  // Any earlier state of the slot is dropped first, so nothing from a previous file carries over.
  if (!allocate_state("CRTBIN3", state)) return 0;

  const FileDescription& d = FDESC3;
  // Slot fid is index fid - 1 for set_fstate(). The widths 4, 4, 8 match what fixed_header()
  // writes.
  if (!set_fstate(fid - 1, d.NCOLS, d.NROWS, d.NLAYS, d.NTHIK, d.NVARS, 0, d.FTYPE, d.GDTYP, d.VTYPE, 1, 4, 4, 8)) {
    say("CRTBIN3:  invalid file description");
    state.reset();
    return 0;
  }

  const Bytes header = fixed_header(d);
  // Cleared so that fail_sys() reports only an error raised by this open.
  errno = 0;
  const std::string file = file_name(path);
  // Checked before opening. If a file appears in between, "w+x" makes fopen() fail instead of
  // truncating it.
  const bool made_here = !path_exists(file);
  // A file made here is made exclusively: one another creator made since the
  // check is never truncated.
  Stream stream(std::fopen(file.c_str(), made_here ? "w+x" : "w+"));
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
  // The fixed header is written first, then names, units and descriptions. opnbin3() and dscbin3()
  // read them back in this same order.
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
  // For a volatile slot, the header reaches the disk before the call returns.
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
  // The stream moves into the state only at the end, so every failure path above still owns it and
  // abandon() closes it.
  state->stream = std::move(stream);
  state->writable = true;
  return 1;
}

int opnbin3(std::string_view path, int fid, int read_write) {
  const ApiGuard api_guard;
  if (fid < 1 || fid > MAXFILES3) {
    say("OPNBIN3:  bad FID");
    return 0;
  }
  std::unique_ptr<BIN_STATE>& state = binary_file_made(fid).state;
  if (!allocate_state("OPNBIN3", state)) return 0;

  errno = 0;
  // Entry 1 of fmodes is used when read_write is nonzero, entry 0 otherwise.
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
  // -2 means not a regular file, and -1 means fstat() failed, which has a system error to report.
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
  // The file is still opened after the warning. Values are used as they lie.
  if (get_int(p + binhdr::ORDER_MARK) != binary_stamps().byte_order)
    m3warnc("OPNBIN3", 0, 0, "Byte-order mismatch");

  // NVARS is checked before it sizes anything. A negative count gives an empty list here and is
  // refused by set_fstate().
  const int nvars = get_int(p + binhdr::NVARS);
  if (nvars > MXVARS3) return refuse("CRTBIN3:  max NVARS exceeded for this build");
  std::vector<int> vtypes(static_cast<std::size_t>(std::max(nvars, 0)));
  for (int v = 0; v < nvars; ++v) vtypes[static_cast<std::size_t>(v)] = get_int(p + binhdr::VTYPES + 4 * v);
  const int nrecs = get_int(p + binhdr::MXREC);
  // Mode 2 marks an opened file. Dimensions, types, widths and record count all come from the
  // header and are checked there.
  if (!set_fstate(fid - 1, get_int(p + binhdr::NCOLS), get_int(p + binhdr::NROWS), get_int(p + binhdr::NLAYS),
                  get_int(p + binhdr::NTHIK), nvars, nrecs, get_int(p + binhdr::FTYPE), get_int(p + binhdr::GDTYP),
                  vtypes, 2, get_int(p + binhdr::IWIDTH), get_int(p + binhdr::RWIDTH),
                  get_int(p + binhdr::DWIDTH)))
    return refuse("OPNBIN3:  invalid file description");
  const BIN_STATE& s = *state;
  // H depends on NVARS, so this check can only follow set_fstate().
  if (length < s.hdr_size)
    return refuse(strprintf("OPNBIN3:  truncated file:  %lld bytes; the header needs %lld",
                            static_cast<long long>(length), static_cast<long long>(s.hdr_size)));
  // The last record counted must at least hold its first time-flag pair.
  if (nrecs > 0) {
    // Example: with H 5000, R 208 and 3 records, at least 5000 + 416 + 8 = 5424 bytes are needed.
    // On overflow the report shows LLONG_MAX.
    off_t needed = 0;
    const bool overflow = __builtin_mul_overflow(static_cast<off_t>(nrecs - 1), s.rec_size, &needed) ||
                          __builtin_add_overflow(needed, s.hdr_size + 8, &needed);
    if (overflow || length < needed)
      return refuse(strprintf("OPNBIN3:  truncated file:  %lld bytes; %d records need %lld",
                              static_cast<long long>(length), nrecs,
                              overflow ? LLONG_MAX : static_cast<long long>(needed)));
  }

  FileSlot& slot = open_file_table().slot(fid);
  // Numbers and texts go into locals first. The slot's description fields below are set only once
  // every parse and read has succeeded.
  std::array<double, NDOUBLES> numbers{};
  for (int k = 0; k < NDOUBLES; ++k) {
    const int at = binhdr::DOUBLES + k * binhdr::DOUBLE_SLOT;
    if (!get_number(p + at, binhdr::DOUBLE_SLOT, numbers[static_cast<std::size_t>(k)]))
      return refuse(strprintf("OPNBIN3:  invalid number text in HEADER at byte %d", at));
  }
  double vgtop = 0;
  if (!get_number(p + binhdr::VGTOP, binhdr::REAL_SLOT, vgtop))
    return refuse(strprintf("OPNBIN3:  invalid number text in HEADER at byte %d", binhdr::VGTOP));
  // NLAYS + 1 level values. set_fstate() bounded NLAYS by MAXLAYS3, so the array is large enough.
  std::array<float, MAXLAYS3 + 1> levels{};
  for (int k = 0; k <= s.nlays; ++k) {
    const int at = binhdr::LEVELS + k * binhdr::REAL_SLOT;
    double level = 0;
    if (!get_number(p + at, binhdr::REAL_SLOT, level))
      return refuse(strprintf("OPNBIN3:  invalid number text in HEADER at byte %d", at));
    levels[static_cast<std::size_t>(k)] = static_cast<float>(level);
  }

  // Only the fixed header has been read, so the stream already sits at the names, with the units
  // right after. The descriptions are left for dscbin3().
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
  // A read-only open keeps writable false.
  state->stream = std::move(stream);
  state->writable = read_write != 0;
  return 1;
}

// Reads what FDESC3 needs beyond the table: the record count on disk, names of the program and
// run, the description lines, the stamps, the vertical grid, and every variable's name, units and
// description.
int dscbin3(int fid) {
  const ApiGuard api_guard;
  BIN_STATE* s = open_state("DSCBIN3", fid);
  if (!s) return 0;
  // Record reads and writes move the stream, so the header is read again from byte 0.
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

  // Taken from disk again, so FDESC3, the slot and the state all agree with the file. Its count
  // can differ from the one read when the file was opened.
  const int nrecs = get_int(p + binhdr::MXREC);
  if (nrecs < 0) {
    say(strprintf("DSCBIN3:  invalid record count %d", nrecs));
    return 0;
  }
  // The number texts are parsed before any FDESC3 field is written. A bad text therefore leaves
  // FDESC3 as it was.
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

  s->nrecs = nrecs;
  slot.MXREC = nrecs;
  d.MXREC = nrecs;
  d.UPNAM = get_text(p + binhdr::UPNAM, NAMLEN3);
  d.EXEC_ID = get_text(p + binhdr::EXEC_ID, DESCLEN3);
  // MAXDESC3 lines of DESCLEN3 bytes each, for the file's description and for the update's.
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

  // Each block binds an FDESC3 list to its field width and failure text. The three blocks are read
  // in file order, straight after the fixed header.
  struct Block {
    std::vector<std::string>& fields;
    std::size_t width;
    const char* failure;
  };
  const Block blocks[] = {{d.VNAME, NAMLEN3, "DSCBIN3:  fread( HEADER VNAME ) failure"},
                          {d.UNITS, NAMLEN3, "DSCBIN3:  fread( HEADER UNITS ) failure"},
                          {d.VDESC, DESCLEN3, "DSCBIN3:  fread( HEADER VDESC ) failure"}};
  for (const Block& block : blocks) {
    Bytes bytes(static_cast<std::size_t>(s->nvars) * block.width);
    if (!read_bytes(s->stream.get(), bytes.data(), static_cast<off_t>(bytes.size()))) {
      fail_read(block.failure, s->stream.get());
      return 0;
    }
    // Entries 0..NVARS-1 of each list are written in place, so each list must already hold NVARS
    // entries.
    for (int v = 0; v < s->nvars; ++v)
      block.fields[static_cast<std::size_t>(v)] =
          get_text(bytes.data() + static_cast<std::size_t>(v) * block.width, block.width);
  }
  return 1;
}

namespace {

// Every file closed and the stamps zero at process start; a run's start
// gives new headers the run's version text, date and time.
const lifecycle::Registration registration{{lifecycle::Layer::Storage, [] { binary_stamps() = BinaryStamps{}; },
                                            [] {
                                              // At a run's start the library's version, run date
                                              // and time become the stamps. initbin3() also drops
                                              // every binary state then.
                                              const LibraryState& st = library_state();
                                              initbin3(st.VERSION3, st.RUNDATE3, st.RUNTIME3);
                                            }}};

}  // namespace


}  // namespace vanta
