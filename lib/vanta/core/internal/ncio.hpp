// The thin layer through which the store calls the netCDF library.  Every
// call goes through nc::call() with the name of the netCDF routine, so that
// a test can make any operation fail with a chosen status, and variable data
// transfers are counted (reads of time steps must not repeat).
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vanta/core/internal/layout.hpp"
#include "vanta/foundation/internal/failure.hpp"

namespace vanta::nc {

// netCDF's status for more variables than a file may hold, which the store
// reports itself before any netCDF call.
inline constexpr int TOO_MANY_VARIABLES = NC_EMAXVARS;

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
// when the attribute is shorter, cut when longer.  An attribute that is
// not text is refused (NC_ECHAR) without being read.
int get_att_text(int ncid, int varid, const char* name, std::string& field, std::size_t width);

// Numeric attributes.  The type and the number of values are asked before
// anything is read, so that an attribute of an unexpected kind can never
// overrun the destination: a text attribute, or one whose length is not
// `values.size()`, is refused with NC_EINVAL after a log line naming the
// attribute, the file (`lname`) and what was found.  With `notes` the line
// is added there, for the caller's outcome, instead of being written.
int get_att(int ncid, int varid, const char* name, std::span<int> values, std::string_view lname,
            Outcome* notes = nullptr);
int get_att(int ncid, int varid, const char* name, std::span<float> values, std::string_view lname,
            Outcome* notes = nullptr);
int get_att(int ncid, int varid, const char* name, std::span<double> values, std::string_view lname,
            Outcome* notes = nullptr);

// All values of a numeric attribute, however many (at least one).
int get_att_all(int ncid, int varid, const char* name, std::vector<int>& values, std::string_view lname,
                Outcome* notes = nullptr);
int get_att_all(int ncid, int varid, const char* name, std::vector<float>& values, std::string_view lname,
                Outcome* notes = nullptr);
int get_att_all(int ncid, int varid, const char* name, std::vector<double>& values, std::string_view lname,
                Outcome* notes = nullptr);

// The dimensions of a variable as the file has them, outermost first: their
// names and lengths.
int var_dims(int ncid, int varid, layout::Dims& dims);

// Owns a netCDF id until it is handed over (release()), so that no failure
// path can leave a file open: an owned file is closed when the owner goes.
// A file still being created is abandoned instead (nc_abort, the file
// removed).  A failed close is logged as "Error NCCLOS-ing file" for the
// logical name given.
class FileOwner {
 public:
  FileOwner() = default;
  FileOwner(int ncid, std::string lname, int fid) : ncid_(ncid), lname_(std::move(lname)), fid_(fid) {}
  ~FileOwner() { dispose(); }
  FileOwner(const FileOwner&) = delete;
  FileOwner& operator=(const FileOwner&) = delete;

  int id() const { return ncid_; }
  // The file being created at `path`: abandoned and removed if not released.
  void creating(std::string path) { created_path_ = std::move(path); }
  int release() {
    const int id = ncid_;
    ncid_ = -1;
    return id;
  }
  // Closes (or abandons) the file now; a failed close's lines are written,
  // or added to `notes` when given.
  void dispose(Outcome* notes = nullptr);

 private:
  int ncid_ = -1;
  std::string lname_;
  int fid_ = 0;
  std::string created_path_;
};

}  // namespace vanta::nc
