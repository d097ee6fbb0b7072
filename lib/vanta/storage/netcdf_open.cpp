// netCDF files: opening one and reading its header, creating one.
#include "vanta/storage/internal/netcdf.hpp"
#include "vanta/storage/internal/netcdf_texts.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/dict.hpp"
#include "vanta/storage/internal/dict.hpp"

namespace vanta {
namespace {

// Reads the header of one open netCDF file into its slot.  Every reader
// notes its own failure in the open's outcome and returns false.
class HeaderReader {
 public:
  HeaderReader(FileSlot& slot, Outcome& outcome) : slot_(slot), ncid_(slot.NCID3), outcome_(outcome) {}

  bool ok(int status, std::string_view text) const {
    if (status == NC_NOERR) return true;
    outcome_.add(data_library_failure(std::string(text), status, slot_.LNAME3));
    return false;
  }
  void say(std::string text) const { outcome_.add(message({std::move(text)})); }

  template <class T>
  bool scalar(const char* name, T& field, std::string_view message) const {
    return ok(nc::get_att(ncid_, NC_GLOBAL, name, std::span<T>(&field, 1), slot_.LNAME3, &outcome_), message);
  }

  template <class T>
  bool scalar(const char* name, T& field) const {
    return scalar(name, field, std::string("Error reading file attribute ") + name);
  }

  bool varid(const char* name, int& id, std::string_view message) const {
    return ok(nc::call("nc_inq_varid", [&] { return nc_inq_varid(ncid_, name, &id); }), message);
  }

  // The store hands netCDF the starts and counts of the layout's
  // dimensions: a variable of another rank would make netCDF read indices
  // that were never set, one of other dimensions or lengths would be read
  // transposed or past its values.  Such a file is refused.
  bool shape(std::string_view name, int id, const layout::Dims& needed) const {
    layout::Dims found;
    if (!ok(nc::var_dims(ncid_, id, found), "Error reading dimensions of variable " + std::string(name)))
      return false;
    if (layout::dims_agree(found, needed)) return true;
    say(layout::dims_message(name, slot_.LNAME3, found, needed));
    return false;
  }

  layout::Shape extents() const { return {slot_.NCOLS, slot_.NROWS, slot_.NLAYS, slot_.NTHIK}; }

  // Grid, projection, vertical structure, grid name, flag variable, record
  // count, layer size and auxiliary variables.
  bool description() {
    if (slot_.FTYPE != KFEVNT3 && !scalar("TSTEP", slot_.TSTEP)) return false;
    if (!scalar("SDATE", slot_.SDATE) || !scalar("STIME", slot_.STIME) || !scalar("NTHIK", slot_.NTHIK) ||
        !scalar("NCOLS", slot_.NCOLS) || !scalar("NROWS", slot_.NROWS) || !scalar("NLAYS", slot_.NLAYS) ||
        !scalar("GDTYP", slot_.GDTYP))
      return false;
    if (!scalar("P_ALP", slot_.P_ALP) || !scalar("P_BET", slot_.P_BET) || !scalar("P_GAM", slot_.P_GAM) ||
        !scalar("XCENT", slot_.XCENT) || !scalar("YCENT", slot_.YCENT) || !scalar("XORIG", slot_.XORIG) ||
        !scalar("YORIG", slot_.YORIG) || !scalar("XCELL", slot_.XCELL) || !scalar("YCELL", slot_.YCELL))
      return false;
    // A file without its vertical structure is refused: the slot would
    // otherwise describe a grid with unknown layers.
    if (!scalar("VGTYP", slot_.VGTYP) || !scalar("VGTOP", slot_.VGTOP)) return false;
    std::vector<float> levels;
    if (!ok(nc::get_att_all(ncid_, NC_GLOBAL, "VGLVLS", levels, slot_.LNAME3, &outcome_), "Error reading file attribute VGLVLS"))
      return false;
    slot_.VGLVLS.fill(0.0f);
    std::copy_n(levels.begin(), std::min(levels.size(), slot_.VGLVLS.size()), slot_.VGLVLS.begin());

    if (!ok(nc::get_att_text(ncid_, NC_GLOBAL, "GDNAM", slot_.GDNAM, NAMLEN3), "Error reading file attribute GDNAM"))
      return false;
    if (!varid("TFLAG", slot_.TFLAGID3, "Error reading file attribute TFLAG")) return false;

    int dimid = 0;
    if (!ok(nc::call("nc_inq_dimid", [&] { return nc_inq_dimid(ncid_, layout::RECORD_DIMENSION, &dimid); }),
            "Error reading time-dimension ID"))
      return false;
    std::size_t records = 0;
    if (!ok(nc::call("nc_inq_dimlen", [&] { return nc_inq_dimlen(ncid_, dimid, &records); }),
            "Error reading maximum timestep number"))
      return false;
    slot_.MXREC = static_cast<int>(std::min<std::size_t>(records, INT32_MAX));
    return type_layout() && shape("TFLAG", slot_.TFLAGID3, layout::flag_dims(slot_.FTYPE, slot_.NVARS, slot_.MXREC));
  }

  bool variables() {
    const int nvars = std::clamp(slot_.NVARS, 0, MXVARS3);
    const layout::FileType* layout_type = layout::file_type(slot_.FTYPE);
    slot_.vars.assign(static_cast<std::size_t>(nvars), VariableSlot{});
    if (nvars < 1) return true;
    std::string list;
    if (!ok(nc::get_att_text(ncid_, NC_GLOBAL, "VAR-LIST", list, static_cast<std::size_t>(NAMLEN3 * nvars)),
            "Error reading attribute VAR-LIST"))
      return false;
    for (int v = 1; v <= nvars; ++v) {
      VariableSlot& var = slot_.var(v);
      var.VNAME = list.substr(static_cast<std::size_t>(NAMLEN3 * (v - 1)), NAMLEN3);
      const std::string name(trim(var.VNAME));
      if (!varid(name.c_str(), var.VARID3, "Error reading IDs for  variable " + name)) return false;
      // Dictionaries check their entry variables when an entry is written.
      if (layout_type && !shape(name, var.VARID3, layout::data_dims(*layout_type, extents(), slot_.MXREC)))
        return false;
      nc_type type = NC_NAT;
      if (!ok(nc::call("nc_inq_vartype", [&] { return nc_inq_vartype(ncid_, var.VARID3, &type); }),
              "Error reading type for  variable " + name))
        return false;
      var.VTYPE = static_cast<int>(type);
      if (!ok(nc::get_att_text(ncid_, var.VARID3, "units", var.UNITS, NAMLEN3),
              "Error reading units for  variable " + name))
        return false;
    }
    return true;
  }

 private:
  bool type_layout() {
    const layout::FileType* type = layout::file_type(slot_.FTYPE);
    if (!type) {
      say("File opening error:  ILLEGAL FILE TYPE for file " + slot_.LNAME3);
      say("Unknown file type " + fmt_i(slot_.FTYPE, 5));
      return false;
    }
    const layout::Shape sizes = extents();
    long long hsize = 0;
    // A layer size the store cannot hold, too large or below zero, would
    // make every read and write of the file go wrong: such a file is refused.
    const layout::SizeFault fault = layout::layer_size(slot_.FTYPE, sizes, hsize);
    if (fault == layout::SizeFault::TooLarge || fault == layout::SizeFault::Negative) {
      say(layout::size_message(fault, slot_.FTYPE, sizes, slot_.LNAME3));
      return false;
    }
    // A count below zero whose products still make a layer size.
    if (const layout::NegativeCount count = layout::negative_count(slot_.NVARS, sizes); count.name) {
      say(layout::negative_count_message(count, slot_.LNAME3));
      return false;
    }
    slot_.HSIZE3 = static_cast<int>(hsize);
    for (const layout::Auxiliary& a : type->aux) {
      int& id = slot_.AUXID3[static_cast<std::size_t>(a.role - 1)];
      if (!varid(a.name, id, a.open_failure) || !shape(a.name, id, layout::aux_dims(*type, a, sizes, slot_.MXREC)))
        return false;
    }
    return true;
  }

  FileSlot& slot_;
  int ncid_;
  Outcome& outcome_;
};

// Rewrites UPNAM and HISTORY of a file opened for writing.  A failure is
// noted but does not fail the open; define mode is always left again, so
// that the file stays writable.
void stamp(const HeaderReader& reader, int ncid, std::string_view pgname) {
  if (!reader.ok(nc::call("nc_redef", [&] { return nc_redef(ncid); }), "Error opening history for update"))
    return;
  const std::string upnam = pad(pgname, NAMLEN3);
  reader.ok(nc::call("nc_put_att_text",
                     [&] { return nc_put_att_text(ncid, NC_GLOBAL, "UPNAM", upnam.size(), upnam.data()); }),
            "Error writing file attribute UPNAM");
  std::string history;
  for (const std::string& line : library_state().SCENLINES3) history += pad(line, DESCLEN3);
  reader.ok(nc::call("nc_put_att_text",
                     [&] { return nc_put_att_text(ncid, NC_GLOBAL, "HISTORY", history.size(), history.data()); }),
            "Error writing file attribute HISTORY");
  reader.ok(nc::call("nc_enddef", [&] { return nc_enddef(ncid); }), "Error flushing HISTORY to disk");
}

// netCDF's classic formats read through a buffer whose size is the hint
// given when the file is opened, whatever the size of a read.  A read-only
// file is opened with a buffer of one page, so that a window of a few
// values costs a page from the disk, not a large piece around it; reads of
// whole steps go through a second id with a large buffer (read_id()).
constexpr std::size_t WINDOW_CHUNK = std::size_t{4} << 10;
// 64 KiB for whole steps: on the trackprobe benchmark shapes a seventh of
// the read calls of netCDF's default 8 KiB pieces for 7 to 16 % more bytes,
// in the same time; larger hints read up to several times the bytes around
// each step and were no faster (1 MiB: slower).
constexpr std::size_t STEP_CHUNK = std::size_t{64} << 10;
// Reads of at least this many bytes take the id with the large buffer.
constexpr std::size_t LARGE_READ = std::size_t{256} << 10;

}  // namespace

std::unique_ptr<StorageFile> make_netcdf_file(int fid) {
  // netCDF's texts in the log are linked with the first netCDF file.
  static const bool installed = (install_netcdf_texts(), true);
  (void)installed;
  return std::make_unique<NetcdfFile>(fid);
}

NetcdfFile::NetcdfFile(int fid) : StorageFile(fid) {}

NetcdfFile::~NetcdfFile() { close_bulk(); }

Outcome NetcdfFile::open(const OpenRequest& request) {
  const int fid = this->fid();
  FileSlot& slot = open_file_table().slot(fid);
  // Files opened for writing are shared, so that netCDF does not buffer
  // their headers while another process may read them.
  int ncmode = NC_NOWRITE;
  if (slot.VOLATILE3)
    ncmode = request.mode + NC_SHARE;
  else if (request.mode == 1)
    ncmode = NC_WRITE | NC_SHARE;

  // Files being written keep one id, with the buffer of whole steps.
  read_only_ = ncmode == NC_NOWRITE;
  path_ = request.path;
  std::size_t chunk = read_only_ ? WINDOW_CHUNK : STEP_CHUNK;
  int ncid = -1;
  const int status =
      nc::call("nc_open", [&] { return nc__open(request.path.c_str(), ncmode, &chunk, &ncid); });
  if (status != NC_NOERR) {
    slot.NCID3 = NOVALUE3;
    return Outcome(data_library_failure("Error opening file at path-name:", status, slot.LNAME3))
        .add(message({request.path}));
  }
  // The file is closed again on every way out but success.
  nc::FileOwner owner(ncid, slot.LNAME3, fid);
  slot.NCID3 = ncid;
  Outcome opened;
  const auto refuse = [&]() -> Outcome& {
    owner.dispose(&opened);
    slot.NCID3 = NOVALUE3;
    return opened.fail();
  };

  HeaderReader reader(slot, opened);
  if (!reader.scalar("FTYPE", slot.FTYPE, "Error reading netCDF file attribute FTYPE.") ||
      !reader.scalar("NVARS", slot.NVARS, "Error reading netCDF file attribute NVARS"))
    return refuse();
  if (slot.NVARS > MXVARS3) {
    reader.say("Max value of attribute NVARS exceeded for this build");
    return refuse();
  }
  if (slot.NVARS < 0) {
    reader.say(layout::negative_count_message({"NVARS", slot.NVARS}, slot.LNAME3));
    return refuse();
  }
  if (slot.FTYPE == DCTNRY3) {
    if (!reader.varid("FLAG", slot.TFLAGID3, "Error reading file attribute FLAG")) return refuse();
    // The dictionary's entry count is its own record count.
    int dimid = 0;
    std::size_t records = 0;
    if (nc::call("nc_inq_unlimdim", [&] { return nc_inq_unlimdim(ncid, &dimid); }) == NC_NOERR && dimid >= 0 &&
        nc::call("nc_inq_dimlen", [&] { return nc_inq_dimlen(ncid, dimid, &records); }) == NC_NOERR)
      slot.MXREC = static_cast<int>(std::min<std::size_t>(records, MXVARS3));
  } else if (!reader.description()) {
    return refuse();
  }
  if (!reader.variables()) return refuse();
  if (slot.FTYPE == DCTNRY3 && !opened.add(dictionary_dims_hold(slot)).ok()) return refuse();

  if (request.mode == 1) stamp(reader, ncid, request.pgname);

  if (slot.VOLATILE3) {
    const Outcome synced = sync();
    opened.note(synced);
    if (!synced.ok()) {
      reader.say("Error with disk synchronization");
      return refuse();
    }
  }
  owner.release();
  return opened;
}

// A description of type DCTNRY3 makes a dictionary.
Outcome NetcdfFile::create(const std::string& path, std::string_view pgname) {
  return create_netcdf(fid(), path, pgname, FDESC3.FTYPE == DCTNRY3);
}

bool NetcdfFile::stores_entries() const { return slot().FTYPE == DCTNRY3; }

Outcome NetcdfFile::write_entry(std::string_view name) { return write_dictionary_entry(fid(), name); }

int NetcdfFile::read_id(std::size_t bytes) {
  const FileSlot& s = slot();
  if (!read_only_ || bytes < LARGE_READ) return s.NCID3;
  if (!bulk_tried_) {
    bulk_tried_ = true;
    // The buffer hint means nothing to the HDF5-based formats: one id will do.
    int format = 0, ncid = -1;
    std::size_t chunk = STEP_CHUNK;
    if (nc_inq_format(s.NCID3, &format) == NC_NOERR &&
        (format == NC_FORMAT_CLASSIC || format == NC_FORMAT_64BIT_OFFSET || format == NC_FORMAT_CDF5) &&
        nc__open(path_.c_str(), NC_NOWRITE, &chunk, &ncid) == NC_NOERR)
      bulk_ = std::make_unique<nc::FileOwner>(ncid, s.LNAME3, fid());
  }
  return bulk_ ? bulk_->id() : s.NCID3;
}

void NetcdfFile::close_bulk() {
  bulk_.reset();
  bulk_tried_ = false;
}

Outcome NetcdfFile::abandon() {
  close_bulk();
  const int fid = this->fid();
  FileSlot& slot = open_file_table().slot(fid);
  Outcome closed;
  if (slot.NCID3 >= 0) nc::FileOwner(slot.NCID3, slot.LNAME3, fid).dispose(&closed);
  slot.NCID3 = NOVALUE3;
  return closed;
}

}  // namespace vanta
