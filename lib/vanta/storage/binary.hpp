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

#include <span>
#include <string_view>

namespace vanta {

// Sets the version text (its first 15 characters, blank-padded to 16), run
// date and time and byte-order marker written into new headers, and closes
// and forgets every file state.
int initbin3(std::string_view version, int rundate, int runtime);

// Fills the state of slot fid0 + 1 (creating it if needed) and the slot's
// dimensions, type, record count, data types and HSIZE3; computes S, R, H and
// the variables' offsets.  Widths must be 4, 4 and 8.
int set_fstate(int fid0, int ncols, int nrows, int nlays, int nthik, int nvars, int nrecs, int ftype, int gdtyp,
               std::span<const int> vtypes, int mode, int int_width, int real_width, int dble_width);

// Creates the file named by `path` (trailing blanks removed) from FDESC3
// for the reserved slot fid.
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
int wrbflag(int fid, int vid, int record, const int* flags);  // writes time flags (see rdbflag())

// Values of record `record`.  vid >= 1: that variable, all layers (layer < 1)
// or one layer (wrbvars(): all layers); vid < 1 and layer >= 1: that layer of
// every variable in turn; vid < 1 and layer < 1, or vid < 1 on a file of type
// IDDATA3..SMATRX3: everything from the first variable's values to the end
// of the record.
int rdbvars(int fid, int vid, int layer, int record, void* buffer);
int wrbvars(int fid, int vid, int record, const void* buffer);  // writes values (see rdbvars())

// Window of a gridded record: layers lay0..lay1, rows row0..row1, columns
// col0..col1 of one variable (or of each in turn, vid < 1), packed columns
// fastest, then rows, layers and variables.
int xtrbin3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int record,
            void* buffer);
// Writes a patch_cols x patch_rows window at (col0, row0) into every layer of
// one variable of record `record`.
int wrbpatch(int fid, int vid, int col0, int row0, int patch_cols, int patch_rows, int record, const void* data);

// Writes out what the file of slot `fid` holds back.
int flushbin3(int fid);
// Closes the file of slot `fid` and forgets its state.
int closebin3(int fid);

}  // namespace vanta
