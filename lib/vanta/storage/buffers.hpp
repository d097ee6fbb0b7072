// In-memory buffered files and the step store: per (file, variable) a block
// of one or two time steps, which also serves interp3()/interpx() as their
// cache of the two steps that bracket a request.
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
bool bufintx(int fid, int vid, int size, int slot, int tstep, const int dims[3], const int lo[3], const int hi[3],
             float p, float q, float* buffer);
bool bufintxd(int fid, int vid, int size, int slot, int tstep, const int dims[3], const int lo[3],
              const int hi[3], double p, double q, double* buffer);
bool bufvgt3(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep);
bool bufvgt3d(int fid, int vid, bool read, const int* start, const int* count, int size, int slot, int tstep);
void bufdel3(int fid);

}  // namespace vanta
