// Defining a new file's header in the store's layout, whatever library
// writes the file.  The netCDF creator and the parallel creator define the
// same attributes, dimensions and variables in the same order through this
// interface, so that the headers they write agree byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vanta/core/internal/layout.hpp"
#include "vanta/foundation/internal/failure.hpp"

namespace vanta {

// The calls of one library on one file in define mode.  Each returns that
// library's status (0 for success; the classic-format libraries share their
// error numbers).
class HeaderDefiner {
 public:
  static constexpr int GLOBAL = -1;             // the file's own attributes
  static constexpr long long UNLIMITED = -1;    // the size of the record dimension
  static constexpr int SIZE_REFUSED = -63;      // the status of a dimension size below 1 (NC_EDIMSIZE)

  virtual ~HeaderDefiner() = default;

  virtual int put_text(int varid, const char* name, std::string_view text) = 0;
  virtual int put_ints(int varid, const char* name, const int* values, std::size_t n) = 0;
  virtual int put_floats(int varid, const char* name, const float* values, std::size_t n) = 0;
  virtual int put_doubles(int varid, const char* name, const double* values, std::size_t n) = 0;
  // `size` UNLIMITED defines the record dimension.
  virtual int def_dim(const char* name, long long size, int& dimid) = 0;
  // `type`: M3INT, M3REAL or M3DBLE, which are the libraries' type codes.
  virtual int def_var(const char* name, int type, const std::vector<int>& dims, int& varid) = 0;
  virtual int enddef() = 0;
  // Integers into a fixed-size variable, hyperslab outermost first and
  // 0-based (the event counts of a new file).
  virtual int put_values(int varid, const std::size_t* start, const std::size_t* count, const int* values) = 0;
  virtual int sync() = 0;
  // A failed call told as m3abort() tells it for the file being defined
  // (the creation then abandons the file).
  virtual Outcome failure(int status, std::string_view message) const = 0;
};

// Settles the layer size (HSIZE3) of FDESC3's file type `type` in slot
// `fid` before anything is made on disk; a failure with the lines that
// refuse a step too large for the store (`path`: the file not created).
Outcome settle_layer_size(int fid, const layout::FileType& type, const std::string& path);

// Defines the global attributes that every file of the store begins with
// (VANTA_VERSION ... WTIME), for slot `fid`, from FDESC3; sets the slot's
// FTYPE.  A failure carries its lines.
Outcome define_leading_attributes(int fid, HeaderDefiner& definer);

// Defines the rest of the layout of FDESC3's file type `type` (nullptr: a
// type without one, refused) for slot `fid`, filling the slot's columns;
// leaves define mode, clears an event file's counts and synchronises a
// volatile file.  A failure carries its lines: the caller abandons the
// file.
Outcome define_gridded_layout(int fid, const layout::FileType* type, std::string_view pgname, HeaderDefiner& definer);

// The run's choice between the classic format and its 64-bit-offset
// variant, read from VANTA_OFFSET_64 at the first creation of the run (a
// bad setting is noted in `outcome`).
bool creates_64bit_offsets(Outcome& outcome);

}  // namespace vanta
