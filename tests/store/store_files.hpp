// Helpers of the store tests: a valid description in FDESC3, a slot taken
// the way open3 takes one, and a file read back through netCDF's own C API.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/core/internal/table.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta::test {

// The log lines that `action` writes.
template <class Action>
std::vector<std::string> log_of(const FreshLibrary& lib, Action&& action) {
  // Counts the lines before the action runs, so only the action's output is returned.
  const std::size_t before = lib.log_lines().size();
  action();
  const std::vector<std::string> all = lib.log_lines();
  // min() keeps the start inside the vector if the log got shorter, giving an empty result instead
  // of an invalid iterator.
  return {all.begin() + static_cast<long>(std::min(before, all.size())), all.end()};
}

// Matches whole lines exactly, so the leading blanks of report lines must be given in full.
inline bool has_line(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// `block` appears as consecutive lines.
inline bool has_block(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  // std::search finds the block only as an unbroken run in this order.
  return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

// A valid description: Lambert grid "TESTGRID", hourly steps from
// 2019185:000000, variables V1, V2 ... of type M3REAL (units "ppmV").
inline void describe(int ftype, int nvars, int nlays, int nrows, int ncols, int nthik = 1) {
  FileDescription& d = describe_grid(ftype, ncols, nrows, nlays, nthik);
  d.NVARS = nvars;
  // Fills all MAXLAYS3 + 1 level slots, starting at 1.0 and dropping 0.005 each; a file keeps only
  // the first NLAYS + 1 of them.
  for (int k = 0; k <= MAXLAYS3; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.005f * static_cast<float>(k);
  d.FDESC[0] = pad("Test file description", DESCLEN3);
  // Blanks the other description lines to their full DESCLEN3 width.
  for (std::size_t i = 1; i < d.FDESC.size(); ++i) d.FDESC[i] = std::string(DESCLEN3, ' ');
  // Variables are named V1, V2 and so on, and only the first MXVARS3 are described when nvars is
  // larger.
  for (int v = 0; v < std::min(nvars, MXVARS3); ++v) {
    describe_variable(v, "V" + std::to_string(v + 1), "ppmV", "variable " + std::to_string(v + 1), M3REAL);
  }
}

// Takes slot `fid` for `lname` as open3 does before it calls the creator or
// opener (the library is initialised first).
inline void take_slot(int fid, std::string_view lname, bool is_volatile = false, bool rdonly = false) {
  // init3 comes first so that the table and state exist before the slot is written.
  init3();
  FileSlot& s = open_file_table().slot(fid);
  s.LNAME3 = pad(lname, NAMLEN3);
  // NCID3 of 0 leaves the slot with no file handle until a creator or opener fills it.
  s.NCID3 = 0;
  s.RDONLY3 = rdonly;
  s.VOLATILE3 = is_volatile;
  LibraryState& st = library_state();
  // Raises NSLOTS3 to fid and never lowers it, so the slot counts as in use.
  st.NSLOTS3 = std::max(st.NSLOTS3, fid);
}

// A netCDF file opened read-only through the C API.
class NcReader {
 public:
  explicit NcReader(const std::string& path) {
    // The status is kept so that the destructor closes only a file that opened.
    status_ = nc_open(path.c_str(), NC_NOWRITE, &ncid_);
    EXPECT_EQ(status_, NC_NOERR) << path << ": " << nc_strerror(status_);
  }
  ~NcReader() {
    if (status_ == NC_NOERR) nc_close(ncid_);
  }
  // Copying is deleted because two copies would close the same id.
  NcReader(const NcReader&) = delete;
  NcReader& operator=(const NcReader&) = delete;

  bool ok() const { return status_ == NC_NOERR; }
  int id() const { return ncid_; }

  int varid(const std::string& name) const {
    // -99 comes back if the lookup fails without writing an id.
    int id = -99;
    nc_inq_varid(ncid_, name.c_str(), &id);
    return id;
  }
  int nvars() const {
    int n = 0;
    nc_inq_nvars(ncid_, &n);
    return n;
  }
  std::string var_name(int id) const {
    char name[NC_MAX_NAME + 1] = {};
    if (nc_inq_varname(ncid_, id, name) != NC_NOERR) return "?";
    return name;
  }
  nc_type var_type(const std::string& name) const {
    nc_type t = NC_NAT;
    // An unknown name passes -99 on, and NC_NAT stays as the result if netCDF does not write a
    // type.
    nc_inq_vartype(ncid_, varid(name), &t);
    return t;
  }
  // Names of a variable's dimensions, outermost first.
  std::vector<std::string> var_dims(const std::string& name) const {
    int ndims = 0;
    const int id = varid(name);
    nc_inq_varndims(ncid_, id, &ndims);
    std::vector<int> ids(static_cast<std::size_t>(ndims));
    nc_inq_vardimid(ncid_, id, ids.data());
    std::vector<std::string> names;
    for (int d : ids) names.push_back(dim_name(d));
    return names;
  }
  std::string dim_name(int dimid) const {
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_dimname(ncid_, dimid, name);
    return name;
  }

  struct Dim {
    std::string name;
    std::size_t size;
    bool unlimited;
    bool operator==(const Dim&) const = default;
  };
  // Walks dimension ids 0 to ndims - 1, the ids netCDF gives the dimensions of a file without
  // groups, and flags the one that is unlimited.
  std::vector<Dim> dims() const {
    int ndims = 0, unlimited = -1;
    nc_inq_ndims(ncid_, &ndims);
    nc_inq_unlimdim(ncid_, &unlimited);
    std::vector<Dim> out;
    for (int d = 0; d < ndims; ++d) {
      std::size_t size = 0;
      nc_inq_dimlen(ncid_, d, &size);
      out.push_back({dim_name(d), size, d == unlimited});
    }
    return out;
  }

  struct Att {
    std::string name;
    nc_type type;
    std::size_t length;
    bool operator==(const Att&) const = default;
  };
  // A variable's (or, with NC_GLOBAL, the file's) attributes in order.
  std::vector<Att> atts(int varid) const {
    int natts = 0;
    // NC_GLOBAL selects the file's attribute count; any other id selects that variable's.
    if (varid == NC_GLOBAL)
      nc_inq_natts(ncid_, &natts);
    else
      nc_inq_varnatts(ncid_, varid, &natts);
    std::vector<Att> out;
    for (int a = 0; a < natts; ++a) {
      char name[NC_MAX_NAME + 1] = {};
      nc_inq_attname(ncid_, varid, a, name);
      nc_type type = NC_NAT;
      std::size_t length = 0;
      nc_inq_att(ncid_, varid, name, &type, &length);
      out.push_back({name, type, length});
    }
    return out;
  }
  std::string text(int varid, const char* name) const {
    std::size_t length = 0;
    // A missing attribute reads as <absent>; otherwise the string has exactly the stored length,
    // with no terminator added.
    if (nc_inq_attlen(ncid_, varid, name, &length) != NC_NOERR) return "<absent>";
    std::string out(length, '\0');
    nc_get_att_text(ncid_, varid, name, out.data());
    return out;
  }
  int integer(const char* name, int varid = NC_GLOBAL) const {
    // -12345 is what comes back if the read does not write a value.
    int value = -12345;
    nc_get_att_int(ncid_, varid, name, &value);
    return value;
  }
  double dbl(const char* name) const {
    double value = -12345;
    nc_get_att_double(ncid_, NC_GLOBAL, name, &value);
    return value;
  }
  std::vector<float> floats(int varid, const char* name) const {
    std::size_t length = 0;
    nc_inq_attlen(ncid_, varid, name, &length);
    std::vector<float> out(length);
    nc_get_att_float(ncid_, varid, name, out.data());
    return out;
  }

 private:
  // Stays -1 until nc_open succeeds.
  int ncid_ = -1;
  int status_ = NC_NOERR;
};

}  // namespace vanta::test
