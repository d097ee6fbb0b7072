// The thin layer through which the store calls the netCDF library.  Every
// call goes through nc::call() with the name of the netCDF routine, so that
// a test can make any operation fail with a chosen status, and variable data
// transfers are counted (reads of time steps must not repeat).
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vanta::nc {

struct Counters {
  long data_reads = 0;     // nc_get_vara_* calls on variables
  long records_read = 0;   // time steps those calls covered (the outermost count)
  long flag_reads = 0;     // reads of time-step flags
  long data_writes = 0;    // nc_put_vara_* calls
};

Counters& counters();

// The next `times` calls of the netCDF routine `operation` (for example
// "nc_close" or "nc_get_vara_float") fail with `status` without being made,
// after `after` further calls of it have gone through.
void fail_next(std::string_view operation, int status, int times = 1, int after = 0);
void clear_failures();

namespace detail {
int injected_status(std::string_view operation);
}

template <class Call>
int call(std::string_view operation, Call&& netcdf_call) {
  if (const int status = detail::injected_status(operation)) return status;
  return netcdf_call();
}

// Reads time-step flag pairs (counted apart from variable data).
int get_flags(int ncid, int varid, const std::size_t* start, const std::size_t* count, int* out);

// Counted data transfers.
int get_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, int* out);
int get_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, float* out);
int get_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, double* out);
int put_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, const int* in);
int put_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, const float* in);
int put_vara(int ncid, int varid, const std::size_t* start, const std::size_t* count, const double* in);

// A text attribute read into a field of `width` characters: blank-padded
// when the attribute is shorter, cut when longer.
int get_att_text(int ncid, int varid, const char* name, std::string& field, std::size_t width);

}  // namespace vanta::nc
