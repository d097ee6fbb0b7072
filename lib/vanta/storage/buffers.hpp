// In-memory buffered files and the step store: per (file, variable) a block
// of one or two time steps, which also serves interp3()/interpx() as their
// cache of the two steps that bracket a request.
//
// A block holds one slot of NLAYS x (values per layer) values for a
// time-independent file and two slots for a file with time steps, slot 0
// first.  The slot of time-step record r is (r + 1) mod 2, so two
// neighbouring steps always sit in different slots.  Values are 4-byte
// integers or reals, or 8-byte doubles, fixed when the block is allocated.
//
// Every routine checks its request against the block it addresses: a slot,
// layer or window outside the block, or a routine of another value kind,
// is refused with a log line instead of touching memory outside the block.
#pragma once


namespace vanta {

// Creates the buffered file of the reserved slot `fid` from FDESC3.
bool crtbuf3(int fid);
// Writes record `step` (the step jdate:jtime) of variable `vid` (vid < 1:
// every variable) of a buffered file.
bool wrbuf3(int fid, int vid, int jdate, int jtime, int step, const void* buffer);

// Allocates the blocks of the file's `nvars` variables (`nlays` x `size`
// values of the types `vtypes`; two slots when `tstep` is not 0); nothing
// to do when they exist.
bool bufcre3(int fid, int nvars, int nlays, int size, const int* vtypes, int tstep);
// Copies `size` reals into slot `slot`, allocating the block when empty.
bool bufput3(int fid, int vid, int size, int slot, int tstep, const float* buffer);
bool bufput3i(int fid, int vid, int size, int slot, int tstep, const int* buffer);     // bufput3() for integers
bool bufput3d(int fid, int vid, int size, int slot, int tstep, const double* buffer);  // bufput3() for doubles
// Copies slot `slot` (layer < 1) or one layer of it (`size` values per
// layer) into `buffer`.
bool bufget3(int fid, int vid, int layer, int nlays, int size, int slot, float* buffer);
bool bufget3i(int fid, int vid, int layer, int nlays, int size, int slot, int* buffer);     // bufget3() for integers
bool bufget3d(int fid, int vid, int layer, int nlays, int size, int slot, double* buffer);  // bufget3() for doubles
// Copies a window (1-based, inclusive bounds) of slot `slot` into
// `buffer`, packed columns fastest, then rows, then layers.
bool bufxtr3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
             int ncols, int slot, float* buffer);
// bufxtr3() for integers.
bool bufxtr3i(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, int* buffer);
// bufxtr3() for doubles.
bool bufxtr3d(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, double* buffer);
// The time difference of the two held steps, (later - earlier) x rscale,
// where `slot` holds the earlier step.
bool bufddt3(int fid, int vid, int size, int slot, int ignored, float rscale, float* buffer);
// bufddt3() for doubles.
bool bufddt3d(int fid, int vid, int size, int slot, int ignored, double rscale, double* buffer);
// p x earlier + q x later of the two held steps (`slot` holds the earlier;
// q = 0 copies the earlier step, p = 0 the later one).
bool bufint3(int fid, int vid, int size, int slot, int tstep, float p, float q, float* buffer);
// bufint3() for doubles.
bool bufint3d(int fid, int vid, int size, int slot, int tstep, double p, double q, double* buffer);
// bufint3() for a window.  dims: the file's (columns, rows, layers); lo, hi:
// the window's lower and upper (column, row, layer) corners, 1-based and
// inclusive.
bool bufintx(int fid, int vid, int size, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
             float p, float q, float* buffer);
// bufintx() for doubles.
bool bufintxd(int fid, int vid, int size, int slot, int tstep, const int dims[3], const int lo[3],
              const int hi[3], double p, double q, double* buffer);
// Allocates the block of a netCDF file's variable when empty and, when
// `read`, reads the hyperslab start/count into slot `slot` (rdvars()).
bool bufvgt3(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep);
// bufvgt3() for doubles.
bool bufvgt3d(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep);
// Frees every block of the file.
void bufdel3(int fid);

}  // namespace vanta
