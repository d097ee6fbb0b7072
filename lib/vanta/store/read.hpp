// Reading variables at any date and time, with linear interpolation between
// the two time steps that bracket it.  Buffers hold floats for M3REAL
// variables and doubles for M3DBLE ones.
#pragma once

#include <string_view>

namespace vanta {

bool interp3(std::string_view fname, std::string_view vname, std::string_view caller, int jdate, int jtime,
             int bsize, void* buffer);
bool interpx(std::string_view fname, std::string_view vname, std::string_view caller, int col0, int col1,
             int row0, int row1, int lay0, int lay1, int jdate, int jtime, void* buffer);
bool rdtflag(int& fid, int vid, int jdate, int jtime, int& step, bool verbose);
bool rdvars(int fid, int vid, const int* start, const int* count, int size, void* buffer);

}  // namespace vanta
