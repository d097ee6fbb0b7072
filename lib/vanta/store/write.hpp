// Writing time steps.  Buffers are sequences of 4-byte words in the file's
// value order (first index fastest); "ALL" writes every variable in turn.
#pragma once

#include <string_view>

namespace vanta {

bool write3(std::string_view fname, std::string_view vname, int jdate, int jtime, const void* buffer);

bool wrvars(int fid, int vid, const int flag[2], int irec, const int* start, const int* count, int size,
            const void* buffer);
bool wrtflag(int fid, int vid, const int flag[2], int irec);

bool wrgrdded(int fid, int vid, const int flag[2], int irec, const void* buffer);
bool wrbndary(int fid, int vid, const int flag[2], int irec, const void* buffer);
bool wrcustom(int fid, int vid, const int flag[2], int irec, const void* buffer);
bool wriddata(int fid, int vid, const int flag[2], int irec, const void* buffer);
bool wrprofil(int fid, int vid, const int flag[2], int irec, const void* buffer);
bool wrgrnest(int fid, int vid, const int flag[2], int irec, const void* buffer);
bool wrsmatrx(int fid, int vid, const int flag[2], int irec, const void* buffer);

}  // namespace vanta
