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

bool crtbuf3(int fid);
bool wrbuf3(int fid, int vid, int jdate, int jtime, int step, const void* buffer);

bool bufcre3(int fid, int nvars, int nlays, int size, const int* vtypes, int tstep);
bool bufput3(int fid, int vid, int size, int slot, int tstep, const float* buffer);
bool bufput3i(int fid, int vid, int size, int slot, int tstep, const int* buffer);
bool bufput3d(int fid, int vid, int size, int slot, int tstep, const double* buffer);
bool bufget3(int fid, int vid, int layer, int nlays, int size, int slot, float* buffer);
bool bufget3i(int fid, int vid, int layer, int nlays, int size, int slot, int* buffer);
bool bufget3d(int fid, int vid, int layer, int nlays, int size, int slot, double* buffer);
bool bufxtr3(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
             int ncols, int slot, float* buffer);
bool bufxtr3i(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, int* buffer);
bool bufxtr3d(int fid, int vid, int lay0, int lay1, int row0, int row1, int col0, int col1, int nlays, int nrows,
              int ncols, int slot, double* buffer);
bool bufddt3(int fid, int vid, int size, int slot, int ignored, float rscale, float* buffer);
bool bufddt3d(int fid, int vid, int size, int slot, int ignored, double rscale, double* buffer);
bool bufint3(int fid, int vid, int size, int slot, int tstep, float p, float q, float* buffer);
bool bufint3d(int fid, int vid, int size, int slot, int tstep, double p, double q, double* buffer);
// dims: the file's (columns, rows, layers); lo, hi: the window's lower and
// upper (column, row, layer) corners, 1-based and inclusive.
bool bufintx(int fid, int vid, int size, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
             float p, float q, float* buffer);
bool bufintxd(int fid, int vid, int size, int slot, int tstep, const int dims[3], const int lo[3],
              const int hi[3], double p, double q, double* buffer);
bool bufvgt3(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep);
bool bufvgt3d(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep);
void bufdel3(int fid);

}  // namespace vanta
