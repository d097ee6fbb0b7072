// Writing time steps.  Buffers are sequences of 4-byte words in the file's
// value order (first index fastest); "ALL" writes every variable in turn.
#pragma once

#include <string_view>

namespace vanta {

// Writes the step jdate:jtime of variable `vname` (or of every variable:
// "ALL") of the file open under the logical name `fname`, sets the step's
// time-step flags and logs the write.
bool write3(std::string_view fname, std::string_view vname, int jdate, int jtime, const void* buffer);

// Writes the window col0..col1, row0..row1, lay0..lay1 (1-based,
// inclusive) of the step jdate:jtime of variable `vname` (or of every
// variable in turn: "ALL") of a gridded, custom or boundary file from
// `buffer`, packed columns fastest, then rows, then layers, and sets the
// step's time-step flags.  With parallel files every process of the run
// calls it with its own window, and the flags are written once.
bool write3_window(std::string_view fname, std::string_view vname, int jdate, int jtime, int col0, int col1,
                   int row0, int row1, int lay0, int lay1, const void* buffer);

// Writes the hyperslab start/count of variable `vid` of slot `fid` (every
// variable: vid = -1; `size` values each) into record `irec`, then the
// variables' time-step flags `flag`.
bool wrvars(int fid, int vid, const int flag[2], int irec, const int* start, const int* count, int size,
            const void* buffer);
// Writes the time-step flag pair `flag` of variable `vid` (vid < 1: the
// first) into record `irec`.
bool wrtflag(int fid, int vid, const int flag[2], int irec);

// The writers of one record by file type: variable `vid` (-1: all) of slot
// `fid` into record `irec`, with its time-step flags.

bool wrgrdded(int fid, int vid, const int flag[2], int irec, const void* buffer);  // gridded files
bool wrbndary(int fid, int vid, const int flag[2], int irec, const void* buffer);  // boundary files
bool wrcustom(int fid, int vid, const int flag[2], int irec, const void* buffer);  // custom files
bool wriddata(int fid, int vid, const int flag[2], int irec, const void* buffer);  // identified sites
bool wrprofil(int fid, int vid, const int flag[2], int irec, const void* buffer);  // vertical profiles
bool wrgrnest(int fid, int vid, const int flag[2], int irec, const void* buffer);  // nested grids
bool wrsmatrx(int fid, int vid, const int flag[2], int irec, const void* buffer);  // sparse matrices

}  // namespace vanta
