// Native binary files: the store's files in a plain byte layout that needs
// no netCDF library, reached through the same entry routines as netCDF files
// (slot kind BINFILE3).  Every routine returns 1 on success and 0 on failure
// and reports failures to the log through m3mesgc(), followed by the
// system's error text when a system call failed.
//
// Layout (integers 32-bit little-endian, values in the machine's form):
//   fixed header, BINHDR_SIZE bytes: record count, version text, byte-order
//     marker, value widths, creation and last-write stamps, the description's
//     integers, its nine doubles as "%27.19e" texts, VGTOP and VGLVLS as
//     "%15.9e" texts, the data types, GDNAM, UPNAM, EXEC_ID, FDESC, UPDSC;
//   variable header, 112 bytes per variable: all names, all units, all
//     descriptions;
//   records of R bytes each: the time-flag pairs, a type-specific block
//     (IDDATA3, PROFIL3, SMATRX3), then each variable's layers.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vanta/store/parms.hpp"

namespace vanta {

inline constexpr off_t BINHDR_SIZE = 19884;   // fixed header
inline constexpr off_t BINVAR_SIZE = 112;     // variable header, per variable
inline constexpr int BIN_BYTE_ORDER = 0x3020100;  // stored as the bytes 00 01 02 03

// Byte offsets of the fixed header's fields.
namespace binhdr {
inline constexpr int MXREC = 0, VERSION = 4, ORDER_MARK = 20;
inline constexpr int IWIDTH = 24, RWIDTH = 28, DWIDTH = 32;
inline constexpr int CDATE = 36, CTIME = 40, WDATE = 44, WTIME = 48;
inline constexpr int FTYPE = 52, GDTYP = 56, VGTYP = 60, NCOLS = 64, NROWS = 68, NLAYS = 72;
inline constexpr int NTHIK = 76, NVARS = 80, SDATE = 84, STIME = 88, TSTEP = 92;
inline constexpr int DOUBLES = 96, DOUBLE_SLOT = 28;  // P_ALP .. YCELL
inline constexpr int VGTOP = 348, LEVELS = 364, REAL_SLOT = 16;
inline constexpr int VTYPES = 1980, GDNAM = 10172, UPNAM = 10188, EXEC_ID = 10204;
inline constexpr int FDESC = 10284, UPDSC = 15084;
}  // namespace binhdr

// State of one open binary file.
struct BIN_STATE {
  off_t hdr_size = 0;    // H: fixed and variable header
  off_t rec_size = 0;    // R: one record
  off_t data_start = 0;  // offset in a record of the first variable's values
  std::vector<off_t> layer_bytes;  // per variable: bytes of one layer
  std::vector<off_t> var_offset;   // per variable: offset within a record
  int int_width = 4, real_width = 4, dble_width = 8;
  std::FILE* stream = nullptr;
  int mode = 0;  // 1 after creation, 2 after any read or write
  int ftype = 0, ncols = 0, nrows = 0, nlays = 0, nthik = 0, nvars = 0;
  int nrecs = 0;  // records written, as in the header's first four bytes
  int hsize = 0;  // S: values of one layer of one variable
  std::vector<int> vtypes;
};

// The process-wide state of the binary layer.
struct BinaryFiles {
  // fstate[fid - 1]: the state of the binary file in table slot fid, or none.
  std::array<std::unique_ptr<BIN_STATE>, MAXFILES3> fstate;
  // Stamped into every new header; zero until initbin3() runs.
  std::string vanta_version = std::string(16, '\0');
  int run_date = 0;
  int run_time = 0;
  int byte_order = 0;
  // xtrbin3()'s work buffer: kept between calls, grown for larger windows.
  std::vector<unsigned char> inbuf;
};

BinaryFiles& binary_files();

// Value width in bytes by data type code 1..6.
inline constexpr std::array<int, 7> tsizes = {0, 1, 1, 2, 4, 4, 8};
// Open modes of opnbin3(): read-only, read/write.
inline constexpr std::array<const char*, 2> fmodes = {"r", "r+"};

// Sets the version text (its first 15 characters, blank-padded to 16), run
// date and time and byte-order marker written into new headers, and closes
// and forgets every file state.
int initbin3(std::string_view version, int rundate, int runtime);

// Fills the state of slot fid0 + 1 (creating it if needed) and the slot's
// dimensions, type, record count, data types and HSIZE3; computes S, R, H and
// the variables' offsets.  Widths must be 4, 4 and 8.
int set_fstate(int fid0, int ncols, int nrows, int nlays, int nthik, int nvars, int nrecs, int ftype, int gdtyp,
               std::span<const int> vtypes, int mode, int int_width, int real_width, int dble_width);

// Creates the file at `path` (up to its first blank) from FDESC3 for the
// reserved slot fid.
int crtbin3(std::string_view path, int fid);
// Opens an existing file, read-only or (read_write != 0) for update, and
// fills the slot from its header.  Truncated or inconsistent headers are
// refused.
int opnbin3(std::string_view path, int fid, int read_write);
// Reads the header fields that the table does not keep into FDESC3.
int dscbin3(int fid);

// Time flags of record `record`: vid >= 1 that variable's (date, time);
// vid < 1 all max(NVARS, 1) pairs.  wrbflag() writes one pair (to every
// variable when vid < 1) and raises the record count.
int rdbflag(int fid, int vid, int record, int* flags);
int wrbflag(int fid, int vid, int record, const int* flags);

// Values of record `record`.  vid >= 1: that variable, all layers (layer < 1)
// or one layer (wrbvars(): all layers); vid < 1 and layer >= 1: that layer of
// every variable in turn; vid < 1 and layer < 1, or vid < 1 on a file of type
// IDDATA3..SMATRX3: everything from the first variable's values to the end
// of the record.
int rdbvars(int fid, int vid, int layer, int record, void* buffer);
int wrbvars(int fid, int vid, int record, const void* buffer);

// Window of a gridded record: layers lay0..lay1, rows row0..row1, columns
// col0..col1 of one variable (or of each in turn, vid < 1), packed columns
// fastest, then rows, layers and variables.
int xtrbin3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int record,
            void* buffer);
// Writes a patch_cols x patch_rows window at (col0, row0) into every layer of
// one variable of record `record`.
int wrbpatch(int fid, int vid, int col0, int row0, int patch_cols, int patch_rows, int record, const void* data);

int flushbin3(int fid);
int closebin3(int fid);

namespace detail {
// Closes every open binary file and returns the layer's state to its
// process-start values.  For test programs.
void reset_binary_files();
}  // namespace detail

}  // namespace vanta
