// Reading variables at any date and time, with linear interpolation between
// the two time steps that bracket it (buffers hold floats for M3REAL
// variables and doubles for M3DBLE ones), and reading steps as they are
// stored.
#pragma once

#include <string_view>

namespace vanta {

// Every layer of variable `vname` of the file named `fname` (opened
// read-only on first use) at jdate:jtime into `buffer`, which holds `bsize`
// values.  `caller` names the calling program in warnings.
bool interp3(std::string_view fname, std::string_view vname, std::string_view caller, int jdate, int jtime,
             int bsize, void* buffer);
// The same for a window: columns col0..col1, rows row0..row1, layers
// lay0..lay1 (1-based, inclusive), packed columns fastest, then rows, then
// layers; the caller sizes the buffer.
bool interpx(std::string_view fname, std::string_view vname, std::string_view caller, int col0, int col1,
             int row0, int row1, int lay0, int lay1, int jdate, int jtime, void* buffer);
// The step jdate:jtime of variable `vname` of the file named `fname`
// (opened read-only on first use) and the `nsteps` - 1 steps after it,
// every layer, one step after the other into `buffer`, as the file holds
// them: in the variable's own type (int, float or double) and without
// interpolation.  Each step must be one the file holds, with its time-step
// flag; consecutive records are read in one piece.  `caller` names the
// calling program in warnings.
bool read3(std::string_view fname, std::string_view vname, std::string_view caller, int jdate, int jtime,
           int nsteps, void* buffer);
// True when the record that holds the step jdate:jtime carries that step's
// time-step flag for variable `vid` of slot `fid`; `step` receives the
// record number.
bool rdtflag(int& fid, int vid, int jdate, int jtime, int& step, bool verbose);
// Reads the hyperslab start/count of variable `vid` of slot `fid` (one or
// two consecutive records of `size` values each) into `buffer`.
bool rdvars(int fid, int vid, const int* start, const int* count, int size, void* buffer);

}  // namespace vanta
