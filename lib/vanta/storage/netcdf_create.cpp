// Creating a netCDF file in the store's layout from the description record.
#include <netcdf.h>

#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/storage/internal/dict.hpp"
#include "vanta/storage/internal/definer.hpp"
#include "vanta/storage/internal/netcdf.hpp"

namespace vanta {
namespace {

// These checks let the definer pass GLOBAL as a netCDF variable id, and let def_var cast the
// store's type codes straight to nc_type.
static_assert(HeaderDefiner::GLOBAL == NC_GLOBAL && HeaderDefiner::SIZE_REFUSED == NC_EDIMSIZE);
static_assert(M3INT == NC_INT && M3REAL == NC_FLOAT && M3DBLE == NC_DOUBLE);

// The header of a netCDF file being created, through netCDF's own calls.
class NetcdfDefiner final : public HeaderDefiner {
 public:
  NetcdfDefiner(int fid, int ncid) : fid_(fid), ncid_(ncid) {}

  int put_text(int varid, const char* name, std::string_view text) override {
    return nc::call("nc_put_att_text", [&] { return nc_put_att_text(ncid_, varid, name, text.size(), text.data()); });
  }
  int put_ints(int varid, const char* name, const int* values, std::size_t n) override {
    return nc::call("nc_put_att_int", [&] { return nc_put_att_int(ncid_, varid, name, NC_INT, n, values); });
  }
  int put_floats(int varid, const char* name, const float* values, std::size_t n) override {
    return nc::call("nc_put_att_float", [&] { return nc_put_att_float(ncid_, varid, name, NC_FLOAT, n, values); });
  }
  int put_doubles(int varid, const char* name, const double* values, std::size_t n) override {
    return nc::call("nc_put_att_double",
                    [&] { return nc_put_att_double(ncid_, varid, name, NC_DOUBLE, n, values); });
  }
  int def_dim(const char* name, long long size, int& dimid) override {
    // The store's UNLIMITED marker becomes netCDF's unlimited dimension; any other size is taken
    // as a fixed length.
    const std::size_t n = size == UNLIMITED ? NC_UNLIMITED : static_cast<std::size_t>(size);
    return nc::call("nc_def_dim", [&] { return nc_def_dim(ncid_, name, n, &dimid); });
  }
  int def_var(const char* name, int type, const std::vector<int>& dims, int& varid) override {
    return nc::call("nc_def_var", [&] {
      return nc_def_var(ncid_, name, static_cast<nc_type>(type), static_cast<int>(dims.size()), dims.data(), &varid);
    });
  }
  int enddef() override { return nc::call("nc_enddef", [&] { return nc_enddef(ncid_); }); }
  int put_values(int varid, const std::size_t* start, const std::size_t* count, const int* values) override {
    return nc::put_vara(ncid_, varid, start, count, values);
  }
  int sync() override { return nc::call("nc_sync", [&] { return nc_sync(ncid_); }); }
  Outcome failure(int status, std::string_view message) const override {
    // Failure lines name the file by the slot's logical name.
    return data_library_failure(std::string(message), status, open_file_table().slot(fid_).LNAME3);
  }

 private:
  int fid_;
  int ncid_;
};

}  // namespace

Outcome create_netcdf(int fid, const std::string& path, std::string_view pgname, bool entries) {
  Outcome outcome;
  // NC_NOCLOBBER makes creation fail if the file already exists. The 64-bit offset format is
  // chosen only when creates_64bit_offsets says so, and any lines it adds stay in outcome.
  const int mode = NC_NOCLOBBER | NC_SHARE | (creates_64bit_offsets(outcome) ? NC_64BIT_OFFSET : 0);
  FileSlot& slot = open_file_table().slot(fid);

  // A dictionary file (entries) has no gridded file type. Otherwise the type comes from the
  // description record, and when one is found the layer size is settled before anything is
  // created.
  const layout::FileType* type = entries ? nullptr : layout::file_type(FDESC3.FTYPE);
  if (type && !outcome.add(settle_layer_size(fid, *type, path)).ok()) return outcome;

  int ncid = -1;
  const int status = nc::call("nc_create", [&] { return nc_create(path.c_str(), mode, &ncid); });
  if (status != NC_NOERR)
    return outcome.fail(data_library_failure("Error creating netCDF file", status, slot.LNAME3)).add(message({path}));
  // Until it is complete the file belongs to this routine: any failure
  // below abandons and removes it.
  nc::FileOwner owner(ncid, slot.LNAME3, fid);
  owner.creating(path);
  slot.NCID3 = ncid;
  NetcdfDefiner definer(fid, ncid);

  // Leading attributes come first. The dictionary or the gridded layout is defined only after they
  // succeed.
  if (outcome.add(define_leading_attributes(fid, definer)).ok())
    outcome.add(entries ? create_dictionary(fid) : define_gridded_layout(fid, type, pgname, definer));
  if (!outcome.ok()) {
    // The half-built file is discarded and NCID3 is reset to 0, so the slot holds no netCDF id for
    // it.
    owner.dispose();
    slot.NCID3 = 0;
    return outcome;
  }
  // On success the owner gives up the file, leaving it open under the slot's NCID3.
  owner.release();
  return outcome;
}

}  // namespace vanta
