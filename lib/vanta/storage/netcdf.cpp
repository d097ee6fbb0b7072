// netCDF files: opening and reading their headers, describing them, reading
// and writing time steps, synchronising and closing.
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

// ---------------------------------------------------------------- headers

// Reads the header of one open netCDF file into its slot.  Every reader
// logs its own failure and returns false.
class HeaderReader {
 public:
  HeaderReader(int fid, FileSlot& slot) : fid_(fid), slot_(slot), ncid_(slot.NCID3) {}

  bool ok(int status, std::string_view message) const {
    if (status == NC_NOERR) return true;
    m3abort(slot_.LNAME3, fid_, status, message);
    return false;
  }

  template <class T>
  bool scalar(const char* name, T& field, std::string_view message) const {
    return ok(nc::get_att(ncid_, NC_GLOBAL, name, std::span<T>(&field, 1), slot_.LNAME3), message);
  }

  template <class T>
  bool scalar(const char* name, T& field) const {
    return scalar(name, field, std::string("Error reading file attribute ") + name);
  }

  bool varid(const char* name, int& id, std::string_view message) const {
    return ok(nc::call("nc_inq_varid", [&] { return nc_inq_varid(ncid_, name, &id); }), message);
  }

  // The store hands netCDF as many starts and counts as the layout gives
  // the variable dimensions: a variable of another rank would make netCDF
  // read indices that were never set.  Such a file is refused.
  bool rank(std::string_view name, int id, std::size_t expected) const {
    int ndims = 0;
    if (!ok(nc::call("nc_inq_varndims", [&] { return nc_inq_varndims(ncid_, id, &ndims); }),
            "Error reading dimensions of variable " + std::string(name)))
      return false;
    if (ndims == static_cast<int>(expected)) return true;
    m3msg2("Variable " + std::string(name) + " of file " + quoted(trim(slot_.LNAME3)) + " has " +
           std::to_string(ndims) + " dimensions; its layout has " + std::to_string(expected));
    return false;
  }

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
    if (!ok(nc::get_att_all(ncid_, NC_GLOBAL, "VGLVLS", levels, slot_.LNAME3), "Error reading file attribute VGLVLS"))
      return false;
    slot_.VGLVLS.fill(0.0f);
    std::copy_n(levels.begin(), std::min(levels.size(), slot_.VGLVLS.size()), slot_.VGLVLS.begin());

    if (!ok(nc::get_att_text(ncid_, NC_GLOBAL, "GDNAM", slot_.GDNAM, NAMLEN3), "Error reading file attribute GDNAM"))
      return false;
    if (!varid("TFLAG", slot_.TFLAGID3, "Error reading file attribute TFLAG") ||
        !rank("TFLAG", slot_.TFLAGID3, slot_.FTYPE == KFEVNT3 ? 2 : 3))
      return false;

    int dimid = 0;
    if (!ok(nc::call("nc_inq_dimid", [&] { return nc_inq_dimid(ncid_, "TSTEP", &dimid); }),
            "Error reading time-dimension ID"))
      return false;
    std::size_t records = 0;
    if (!ok(nc::call("nc_inq_dimlen", [&] { return nc_inq_dimlen(ncid_, dimid, &records); }),
            "Error reading maximum timestep number"))
      return false;
    slot_.MXREC = static_cast<int>(std::min<std::size_t>(records, INT32_MAX));
    return type_layout();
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
      if (layout_type && !rank(name, var.VARID3, layout_type->data.size() + 1)) return false;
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
      m3msg2("File opening error:  ILLEGAL FILE TYPE for file " + slot_.LNAME3);
      m3msg2("Unknown file type " + fmt_i(slot_.FTYPE, 5));
      return false;
    }
    const layout::Shape shape{slot_.NCOLS, slot_.NROWS, slot_.NLAYS, slot_.NTHIK};
    long long hsize = 0;
    // A layer size the store cannot hold, too large or below zero, would
    // make every read and write of the file go wrong: such a file is refused.
    const layout::SizeFault fault = layout::layer_size(slot_.FTYPE, shape, hsize);
    if (fault == layout::SizeFault::TooLarge || fault == layout::SizeFault::Negative) {
      m3msg2(layout::size_message(fault, slot_.FTYPE, shape, slot_.LNAME3));
      return false;
    }
    slot_.HSIZE3 = static_cast<int>(hsize);
    for (const layout::Auxiliary& a : type->aux) {
      int& id = slot_.AUXID3[static_cast<std::size_t>(a.role - 1)];
      if (!varid(a.name, id, a.open_failure) || !rank(a.name, id, a.axes.size())) return false;
    }
    return true;
  }

  int fid_;
  FileSlot& slot_;
  int ncid_;
};

// Rewrites UPNAM and HISTORY of a file opened for writing.  A failure is
// logged but does not fail the open; define mode is always left again, so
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

// ---------------------------------------------------------------- desc3

// The header attributes desc3() reads; each failed read is reported and
// counted.
struct Description {
  int ncid;
  std::string name;  // the logical name as the caller passed it
  int errors = 0;

  void failed(int status, const std::string& item) {
    m3msg2("netCDF error number" + right(status, 9));
    m3msg2(item);
  }
  void global_failed(int status, const char* what) {
    failed(status, std::string("netCDF file header attribute ") + what + " not available for file " + quoted(name));
    ++errors;
  }
  void text(const char* attribute, const char* what, std::string& field, std::size_t width) {
    const int status = nc::get_att_text(ncid, NC_GLOBAL, attribute, field, width);
    if (status != NC_NOERR) global_failed(status, what);
  }
  void integer(const char* attribute, int& field) {
    const int status = nc::get_att(ncid, NC_GLOBAL, attribute, std::span<int>(&field, 1), name);
    if (status != NC_NOERR) global_failed(status, attribute);
  }
  // 60 lines of 80 characters held as one attribute.
  void lines(const char* attribute, const char* what, std::array<std::string, MAXDESC3>& field) {
    std::string all;
    const int status = nc::get_att_text(ncid, NC_GLOBAL, attribute, all, MAXDESC3 * DESCLEN3);
    if (status != NC_NOERR) {
      global_failed(status, what);
      return;
    }
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = all.substr(i * DESCLEN3, DESCLEN3);
  }
  void extra_attributes(int v, const VariableSlot& var);
};

void Description::extra_attributes(int v, const VariableSlot& var) {
  const std::string vname = pad(var.VNAME, NAMLEN3);
  const std::string where = " for variable " + quoted(vname) + " in file " + quoted(name);
  ExtraAttributes::Variable& extra = FATTS3.vars[static_cast<std::size_t>(v - 1)];
  int count = 0;
  int status = nc::get_att(ncid, var.VARID3, "natts", std::span<int>(&count, 1), name);
  if (status != NC_NOERR) {
    failed(status, "Error reading netCDF dimension \"natts\" for file " + quoted(name));
    ++errors;
    return;
  }
  // The tables hold MAXATTS3 attributes; further ones are not kept.
  extra.count = std::clamp(count, 0, MAXATTS3);
  for (int i = 1; i <= extra.count; ++i) {
    // The extra attributes follow long_name, units, var_desc and natts.
    const int attnum = 3 + i;
    char attname[NC_MAX_NAME + 1] = {};
    status = nc::call("nc_inq_attname", [&] { return nc_inq_attname(ncid, var.VARID3, attnum, attname); });
    if (status != NC_NOERR) {
      failed(status, "Error reading attribute " + right(4 + i, 9) + " " + where);
      ++errors;
      continue;
    }
    const std::size_t a = static_cast<std::size_t>(i - 1);
    extra.names[a] = pad(attname, NAMLEN3);
    status = nc::get_att(ncid, var.VARID3, attname, std::span<float>(&extra.values[a], 1), name);
    if (status != NC_NOERR) {
      failed(status, "Error reading attribute " + quoted(attname) + where);
      ++errors;
    }
  }
}

// ---------------------------------------------------------------- writing

// Buffer words per value: M3DBLE values take two 4-byte words.
int typsize(int vtype) { return vtype == M3DBLE ? 2 : 1; }

constexpr std::size_t WORD = 4;

const unsigned char* word_at(const void* buffer, long long word) {
  return static_cast<const unsigned char*>(buffer) + static_cast<std::size_t>(word) * WORD;
}

// A hyperslab given first index fastest and 1-based, turned into netCDF's
// outermost-first, 0-based form.
struct Hyperslab {
  std::array<std::size_t, 5> start{};
  std::array<std::size_t, 5> count{};
  std::size_t values = 1;
};

Hyperslab to_netcdf(const int* start, const int* count, int rank) {
  Hyperslab h;
  for (int i = 0; i < rank; ++i) {
    const auto c = static_cast<std::size_t>(rank - 1 - i);
    h.start[c] = static_cast<std::size_t>(std::max(start[i] - 1, 0));
    h.count[c] = static_cast<std::size_t>(std::max(count[i], 0));
    h.values *= h.count[c];
  }
  return h;
}

// Values of type T from the caller's buffer, copied first when the words do
// not sit at an address suited to T (doubles behind an odd number of words).
template <class T>
int put_typed(int ncid, int varid, const Hyperslab& h, const unsigned char* data) {
  if (reinterpret_cast<std::uintptr_t>(data) % alignof(T) == 0)
    return nc::put_vara(ncid, varid, h.start.data(), h.count.data(), reinterpret_cast<const T*>(data));
  std::vector<T> aligned(h.values);
  if (h.values > 0) std::memcpy(aligned.data(), data, h.values * sizeof(T));
  return nc::put_vara(ncid, varid, h.start.data(), h.count.data(), aligned.data());
}

int put_values(int ncid, int varid, int vtype, const Hyperslab& h, const unsigned char* data) {
  switch (vtype) {
    case M3DBLE: return put_typed<double>(ncid, varid, h, data);
    case M3REAL: return put_typed<float>(ncid, varid, h, data);
    default: return put_typed<int>(ncid, varid, h, data);
  }
}

std::string int_list(const int* values, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += right(values[i], 9);
  return text;
}

// Where a failed netCDF write of one variable was aimed, after its error
// line: file, netCDF ids, the hyperslab (first index fastest), an empty line.
void put_failure_details(int fid, int ncid, int varid, const int* start, const int* count, int rank) {
  m3msg2("VANTA file ID " + right(fid, 9));
  m3msg2("netCDF ID     " + right(ncid, 9));
  m3msg2("variable      " + right(varid, 9));
  m3msg2("dims array    " + int_list(start, rank));
  m3msg2("delts array   " + int_list(count, rank));
  log_line("");
}

// Number of indices of the data variables of a file type (record included).
int data_rank(int ftype) {
  const layout::FileType* type = layout::file_type(ftype);
  return type ? static_cast<int>(type->data.size()) + 1 : 4;
}

// 64 KiB: on the trackprobe benchmark shapes a seventh of the read calls of
// netCDF's default 8 KiB pieces for 7 to 16 % more bytes, in the same time;
// larger hints read up to several times the bytes around each step and
// were no faster (1 MiB: slower).
constexpr std::size_t READ_CHUNK = std::size_t{64} << 10;

int close_netcdf(int ncid) { return nc::call("nc_close", [&] { return nc_close(ncid); }); }

}  // namespace

std::unique_ptr<StorageFile> make_netcdf_file(int fid) {
  // netCDF's texts in the log are linked with the first netCDF file.
  static const bool installed = (install_netcdf_texts(), true);
  (void)installed;
  return std::make_unique<NetcdfFile>(fid);
}

NetcdfFile::NetcdfFile(int fid) : StorageFile(fid) {}

NetcdfFile::~NetcdfFile() = default;

bool NetcdfFile::open(const OpenRequest& request) {
  const int fid = this->fid();
  FileSlot& slot = open_file_table().slot(fid);
  // Files opened for writing are shared, so that netCDF does not buffer
  // their headers while another process may read them.
  int ncmode = NC_NOWRITE;
  if (slot.VOLATILE3)
    ncmode = request.mode + NC_SHARE;
  else if (request.mode == 1)
    ncmode = NC_WRITE | NC_SHARE;

  // Whole time steps are read at a time: the classic format's buffer is
  // sized by this hint, so that a step comes in a few large reads instead
  // of one per disk block.
  std::size_t chunk = READ_CHUNK;
  int ncid = -1;
  const int status =
      nc::call("nc_open", [&] { return nc__open(request.path.c_str(), ncmode, &chunk, &ncid); });
  if (status != NC_NOERR) {
    m3abort(slot.LNAME3, fid, status, "Error opening file at path-name:");
    m3msg2(request.path);
    slot.NCID3 = NOVALUE3;
    return false;
  }
  // The file is closed again on every way out but success.
  nc::FileOwner owner(ncid, slot.LNAME3, fid);
  slot.NCID3 = ncid;
  const auto refuse = [&] {
    owner.dispose();
    slot.NCID3 = NOVALUE3;
    return false;
  };

  HeaderReader reader(fid, slot);
  if (!reader.scalar("FTYPE", slot.FTYPE, "Error reading netCDF file attribute FTYPE.") ||
      !reader.scalar("NVARS", slot.NVARS, "Error reading netCDF file attribute NVARS"))
    return refuse();
  if (slot.NVARS > MXVARS3) {
    m3msg2("Max value of attribute NVARS exceeded for this build");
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

  if (request.mode == 1) stamp(reader, ncid, request.pgname);

  if (slot.VOLATILE3 && !sync(true)) {
    m3msg2("Error with disk synchronization");
    return refuse();
  }
  owner.release();
  return true;
}

// A description of type DCTNRY3 makes a dictionary.
bool NetcdfFile::create(const std::string& path, std::string_view pgname) {
  return create_netcdf(fid(), path, pgname, FDESC3.FTYPE == DCTNRY3);
}

bool NetcdfFile::stores_entries() const { return slot().FTYPE == DCTNRY3; }

bool NetcdfFile::write_entry(std::string_view name) { return wrdict3(fid(), name); }

void NetcdfFile::abandon() {
  const int fid = this->fid();
  FileSlot& slot = open_file_table().slot(fid);
  if (slot.NCID3 >= 0) nc::FileOwner(slot.NCID3, slot.LNAME3, fid).dispose();
  slot.NCID3 = NOVALUE3;
}

bool NetcdfFile::describe(std::string_view fname) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  FileDescription& d = FDESC3;
  Description r{s.NCID3, std::string(fname)};
  const int status = nc::get_att_text(s.NCID3, NC_GLOBAL, "EXEC_ID", d.EXEC_ID, DESCLEN3);
  if (status != NC_NOERR) {
    // A file without an execution id is still fully described.
    r.failed(status, "netCDF file header attribute EXEC_ID not available for file " + quoted(r.name));
    d.EXEC_ID = pad(QMARK3, DESCLEN3);
  }
  r.integer("CDATE", d.CDATE);
  r.integer("CTIME", d.CTIME);
  r.integer("WDATE", d.WDATE);
  r.integer("WTIME", d.WTIME);
  r.text("UPNAM", "UPNAM", d.UPNAM, NAMLEN3);
  r.lines("FILEDESC", "FDESC", d.FDESC);
  r.lines("HISTORY", "UPDSC", d.UPDSC);
  const int nvars = std::clamp(s.NVARS, 0, static_cast<int>(s.vars.size()));
  for (int v = 1; v <= nvars; ++v) {
    const int st_vd =
        nc::get_att_text(s.NCID3, s.var(v).VARID3, "var_desc", d.VDESC[static_cast<std::size_t>(v - 1)], DESCLEN3);
    if (st_vd != NC_NOERR) {
      r.failed(st_vd, "Error reading netCDF variable attribute \"var_desc\" for file " + quoted(r.name));
      ++r.errors;
    }
  }
  if (s.FTYPE == TSRIES3)
    for (int v = 1; v <= nvars; ++v) r.extra_attributes(v, s.var(v));

  if (r.errors > 0) {
    m3warn("DESC3", 0, 0, "Error(s) in DESC3(" + std::string(fname) + ")");
    return false;
  }
  return true;
}

bool NetcdfFile::exec_id(std::string& text) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  const int status = nc::get_att_text(s.NCID3, NC_GLOBAL, "EXEC_ID", text, DESCLEN3);
  if (status == NC_NOERR) {
    if (text.empty() || text[0] == '\0') text = std::string(QMARK3);
    return true;
  }
  text = std::string(QMARK3);
  write_block(routine_warning("OPNLOG3", trimmed({"Warning netCDF file header attribute EXEC_ID.",
                                                 "Not available for file:  " + s.LNAME3,
                                                 "netCDF error number" + right(status, 5)})));
  return false;
}

std::string NetcdfFile::access_line(const std::string& access) const {
  return "NetCDF ID: " + right(slot().NCID3, 9) + "  opened as " + access;
}

VerticalGrid NetcdfFile::vertical_grid(bool with_top) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  VerticalGrid g;
  g.recorded = true;
  g.vgtyp = s.VGTYP;
  g.vgtop = s.VGTOP;
  g.vgtyp_status = nc::get_att(s.NCID3, NC_GLOBAL, "VGTYP", std::span<int>(&g.vgtyp, 1), s.LNAME3);
  if (with_top) g.vgtop_status = nc::get_att(s.NCID3, NC_GLOBAL, "VGTOP", std::span<float>(&g.vgtop, 1), s.LNAME3);
  g.levels_status = nc::get_att_all(s.NCID3, NC_GLOBAL, "VGLVLS", g.levels, s.LNAME3);
  return g;
}

bool NetcdfFile::read_flags(int vid, int record, int flag[2], const FlagRequest& request) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  const std::string lname = pad(s.LNAME3, NAMLEN3);
  const std::size_t start[3] = {static_cast<std::size_t>(record - 1), static_cast<std::size_t>(vid - 1), 0};
  const std::size_t count[3] = {1, 1, 2};
  const int status = nc::get_flags(s.NCID3, s.TFLAGID3, start, count, flag);
  if (status == NC_NOERR) return true;
  if (status == NC_EINVALCOORDS || status == NC_EEDGE) {
    if (request.verbose) m3warn("RDTFLAG", request.jdate, request.jtime, "Time step not yet written in file " + lname);
  } else {
    m3msg2("netCDF error number" + fmt_i(status, 5));
    if (request.verbose)
      m3warn("RDTFLAG", request.jdate, request.jtime, "Error reading netCDF time step flag for " + lname);
  }
  return false;
}

bool NetcdfFile::read_values(int vid, const int* start, const int* count, int rank, int, void* buffer) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  const VariableSlot& v = s.var(vid);
  // netCDF orders dimensions outermost first.
  std::size_t nc_start[5], nc_count[5];
  for (int i = 0; i < rank; ++i) {
    nc_start[rank - 1 - i] = static_cast<std::size_t>(start[i] - 1);
    nc_count[rank - 1 - i] = static_cast<std::size_t>(count[i]);
  }
  int status;
  switch (v.VTYPE) {
    case M3INT: status = nc::get_vara(s.NCID3, v.VARID3, nc_start, nc_count, static_cast<int*>(buffer)); break;
    case M3DBLE: status = nc::get_vara(s.NCID3, v.VARID3, nc_start, nc_count, static_cast<double*>(buffer)); break;
    default: status = nc::get_vara(s.NCID3, v.VARID3, nc_start, nc_count, static_cast<float*>(buffer)); break;
  }
  if (status == NC_NOERR) return true;
  m3msg2("netCDF error number" + fmt_i(status, 6) + "  Error reading variable \"" + pad(v.VNAME, NAMLEN3) +
         "\" from file \"" + pad(s.LNAME3, NAMLEN3) + "\"");
  return false;
}

bool NetcdfFile::write_values(int vid, const int flag[2], int irec, const int* start, const int* count, int size,
                              const void* buffer) {
  const int fid = this->fid();
  FileSlot& slot = open_file_table().slot(fid);
  const int rank = data_rank(slot.FTYPE);
  const Hyperslab h = to_netcdf(start, count, rank);
  if (vid >= 1) {
    if (vid > slot.NVARS) {
      m3msg2("Invalid variable number" + right(vid, 9) + " for file " + slot.LNAME3);
      return false;
    }
    const VariableSlot& var = slot.var(vid);
    const int status = put_values(slot.NCID3, var.VARID3, var.VTYPE, h, word_at(buffer, 0));
    if (status == NC_NOERR) return write_flags(vid, flag, irec);
    write_block(routine_warning("WRVARS", trimmed({"Error writing variable " + var.VNAME + "to file " + slot.LNAME3,
                                                   "netCDF error number" + right(status, 5)})));
    put_failure_details(fid, slot.NCID3, var.VARID3, start, count, rank);
    return false;
  }

  if (slot.NVARS < 1) return write_flags(vid, flag, irec);
  long long offset = 0;  // in words
  for (int v = 1; v <= slot.NVARS; ++v) {
    const VariableSlot& var = slot.var(v);
    const int status = put_values(slot.NCID3, var.VARID3, var.VTYPE, h, word_at(buffer, offset));
    if (status != NC_NOERR) {
      m3msg2("Error writing variable " + var.VNAME + "to file " + slot.LNAME3);
      m3msg2("netCDF error number" + right(status, 9));
      m3msg2("VANTA ID    " + right(fid, 9));
      m3msg2("netCDF ID   " + right(slot.NCID3, 9));
      m3msg2("vble        " + right(var.VARID3, 9));
      m3msg2("dims array  " + int_list(start, rank));
      m3msg2("delts array " + int_list(count, rank));
      m3msg2("offset      " + right(offset + 1, 9));
      m3msg2("WRITE3 request: ALL VARIABLES");
      log_line("");
      return false;
    }
    if (!write_flags(v, flag, irec)) {
      m3msg2("Error writing time-flags for file " + slot.LNAME3);
      return false;
    }
    offset += static_cast<long long>(typsize(var.VTYPE)) * size;
  }
  if (slot.VOLATILE3 && !sync(true)) {
    m3msg2("Error with disk synchronization for file:  " + slot.LNAME3);
    return false;
  }
  return true;
}

bool NetcdfFile::write_flags(int vid, const int flag[2], int irec) {
  const int fid = this->fid();
  const FileSlot& slot = open_file_table().slot(fid);
  const int index = vid < 1 ? 1 : vid;
  const int start[3] = {1, index, irec};
  const int count[3] = {2, 1, 1};
  const Hyperslab h = to_netcdf(start, count, 3);
  const int status = put_typed<int>(slot.NCID3, slot.TFLAGID3, h, reinterpret_cast<const unsigned char*>(flag));
  if (status == NC_NOERR) return true;
  m3msg2(flag_write_failure(fid, vid));
  m3msg2("netCDF error number" + right(status, 9));
  put_failure_details(fid, slot.NCID3, index, start, count, 3);
  return false;
}

bool NetcdfFile::write_list(std::size_t aux, const int* start, const int* count, int rank, const void* words,
                            const char* routine) {
  const int fid = this->fid();
  const FileSlot& slot = open_file_table().slot(fid);
  const layout::FileType* type = layout::file_type(slot.FTYPE);
  if (!type || aux >= type->aux.size()) return false;
  const layout::Auxiliary& a = type->aux[aux];
  const Hyperslab h = to_netcdf(start, count, rank);
  const int varid = slot.AUXID3[static_cast<std::size_t>(a.role - 1)];
  const auto* data = static_cast<const unsigned char*>(words);
  const int status = a.type == NC_DOUBLE  ? put_typed<double>(slot.NCID3, varid, h, data)
                     : a.type == NC_FLOAT ? put_typed<float>(slot.NCID3, varid, h, data)
                                          : put_typed<int>(slot.NCID3, varid, h, data);
  if (status == NC_NOERR) return true;
  write_block(routine_warning(routine, trimmed({"netCDF error number" + right(status, 5),
                                                std::string(a.write_failure) + slot.LNAME3})));
  return false;
}

bool NetcdfFile::sync(bool report) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  const int ncid = s.NCID3;
  const int status = nc::call("nc_sync", [&] { return nc_sync(ncid); });
  if (status == NC_NOERR) return true;
  if (!report) return false;
  m3msg2("Error flushing netCDF file " + quoted(trim(s.LNAME3)));
  m3msg2("netCDF error number" + right(status, 9));
  return false;
}

CloseResult NetcdfFile::close() {
  const int fid = this->fid();
  const int status = close_netcdf(open_file_table().slot(fid).NCID3);
  return CloseResult{status == NC_NOERR, "netCDF", true, status};
}

}  // namespace vanta
