#include "vanta/store/header.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/ncio.hpp"
#include "vanta/store/table.hpp"

namespace vanta {
namespace {

// One auxiliary variable of a file type: its name, its position in AUXID3
// (1-based role) and the message logged when it is missing.
struct AuxVariable {
  const char* name;
  int role;
  const char* message;
};

const std::array<AuxVariable, 2> IDDATA_AUX = {{
    {"ID-COUNT", 1, "Error reading ID for variable ID-COUNT"},
    {"ID", 2, "Error reading netcdf ID for variable ID"},
}};
const std::array<AuxVariable, 6> PROFIL_AUX = {{
    {"ID-COUNT", 1, "Error reading netcdf ID for variable ID-COUNT"},
    {"ID", 2, "Error reading netcdf ID for variable ID"},
    {"LEVEL-COUNT", 3, "Error reading ID for variable LEVEL-COUNT"},
    {"X", 6, "Error reading ID for variable X"},
    {"Y", 7, "Error reading ID for variable Y"},
    {"Z", 8, "Error reading ID for variable Z"},
}};
const std::array<AuxVariable, 9> GRNEST_AUX = {{
    {"ID-COUNT", 1, "Error reading ID for variable ID-COUNT"},
    {"ID", 2, "Error reading netcdf ID for variable \"ID\""},
    {"WIN-COLS", 4, "Error reading ID for variable WIN-COLS"},
    {"WIN-ROWS", 5, "Error reading ID for variable WIN-ROWST"},
    {"WIN-LEVS", 3, "Error reading ID for variable WIN-LEVS"},
    {"X", 6, "Error reading ID for variable X"},
    {"Y", 7, "Error reading ID for variable Y"},
    {"DX", 9, "Error reading ID for variable DX"},
    {"DY", 10, "Error reading ID for variable DY"},
}};
const std::array<AuxVariable, 2> SMATRX_AUX = {{
    {"COL-COUNT", 2, "Error reading ID for variable COL-COUNT"},
    {"COEFF-INDEX", 3, "Error reading ID for variable COEFF-INDEX"},
}};
const std::array<AuxVariable, 5> KFEVNT_AUX = {{
    {"KFCOUNT", 1, "Error reading ID for variable KFCOUNT"},
    {"KFEVENT", 2, "Error reading ID for variable KFEVENT"},
    {"KFSDATE", 3, "Error reading ID for variable KFSDATE"},
    {"KFSTIME", 6, "Error reading ID for variable KFSTIME"},
    {"KFLNGTH", 7, "Error reading ID for variable KFLNGTH"},
}};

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

  // A numeric global attribute, all of its values.  The length is asked
  // first so that an attribute longer than expected cannot overrun the
  // destination.
  template <class T>
  int numbers(const char* name, std::vector<T>& values) const {
    std::size_t length = 0;
    int status = nc::call("nc_inq_attlen", [&] { return nc_inq_attlen(ncid_, NC_GLOBAL, name, &length); });
    if (status != NC_NOERR) return status;
    if (length == 0) return NC_EINVAL;
    values.assign(length, T{});
    if constexpr (std::is_same_v<T, int>)
      return nc::call("nc_get_att_int", [&] { return nc_get_att_int(ncid_, NC_GLOBAL, name, values.data()); });
    else if constexpr (std::is_same_v<T, float>)
      return nc::call("nc_get_att_float", [&] { return nc_get_att_float(ncid_, NC_GLOBAL, name, values.data()); });
    else
      return nc::call("nc_get_att_double",
                      [&] { return nc_get_att_double(ncid_, NC_GLOBAL, name, values.data()); });
  }

  template <class T>
  bool scalar(const char* name, T& field, std::string_view message) const {
    std::vector<T> values;
    if (!ok(numbers(name, values), message)) return false;
    field = values.front();
    return true;
  }

  template <class T>
  bool scalar(const char* name, T& field) const {
    return scalar(name, field, std::string("Error reading file attribute ") + name);
  }

  bool varid(const char* name, int& id, std::string_view message) const {
    return ok(nc::call("nc_inq_varid", [&] { return nc_inq_varid(ncid_, name, &id); }), message);
  }

  // Steps 6 to 10: grid, projection, vertical structure, grid name, flag
  // variable, record count, per-type layer size and auxiliary variables.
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
    if (!ok(numbers("VGLVLS", levels), "Error reading file attribute VGLVLS")) return false;
    slot_.VGLVLS.fill(0.0f);
    std::copy_n(levels.begin(), std::min(levels.size(), slot_.VGLVLS.size()), slot_.VGLVLS.begin());

    if (!ok(nc::get_att_text(ncid_, NC_GLOBAL, "GDNAM", slot_.GDNAM, NAMLEN3), "Error reading file attribute GDNAM"))
      return false;
    if (!varid("TFLAG", slot_.TFLAGID3, "Error reading file attribute TFLAG")) return false;

    int dimid = 0;
    if (!ok(nc::call("nc_inq_dimid", [&] { return nc_inq_dimid(ncid_, "TSTEP", &dimid); }),
            "Error reading time-dimension ID"))
      return false;
    std::size_t records = 0;
    if (!ok(nc::call("nc_inq_dimlen", [&] { return nc_inq_dimlen(ncid_, dimid, &records); }),
            "Error reading maximum timestep number"))
      return false;
    slot_.MXREC = static_cast<int>(records);
    return layout();
  }

  bool variables() {
    const int nvars = std::clamp(slot_.NVARS, 0, MXVARS3);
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
  template <std::size_t N>
  bool auxiliaries(const std::array<AuxVariable, N>& aux) {
    for (const AuxVariable& a : aux)
      if (!varid(a.name, slot_.AUXID3[static_cast<std::size_t>(a.role - 1)], a.message)) return false;
    return true;
  }

  bool layout() {
    const long long cols = slot_.NCOLS, rows = slot_.NROWS, thik = slot_.NTHIK;
    switch (slot_.FTYPE) {
      case GRDDED3:
      case TSRIES3:
      case PTRFLY3:
        slot_.HSIZE3 = static_cast<int>(cols * rows);
        return true;
      case BNDARY3:
        slot_.HSIZE3 = static_cast<int>(2 * std::abs(thik) * (cols + rows + 2 * thik));
        return true;
      case CUSTOM3:
        slot_.HSIZE3 = slot_.NCOLS;
        return true;
      case IDDATA3:
        slot_.HSIZE3 = slot_.NROWS;
        return auxiliaries(IDDATA_AUX);
      case PROFIL3:
        slot_.HSIZE3 = static_cast<int>(cols * rows);
        return auxiliaries(PROFIL_AUX);
      case GRNEST3:
        slot_.HSIZE3 = static_cast<int>(cols * rows);
        return auxiliaries(GRNEST_AUX);
      case SMATRX3:
        slot_.HSIZE3 = slot_.NCOLS;
        return auxiliaries(SMATRX_AUX);
      case KFEVNT3:
        slot_.HSIZE3 = slot_.NROWS;
        return auxiliaries(KFEVNT_AUX);
      default:
        m3msg2("File opening error:  ILLEGAL FILE TYPE for file " + slot_.LNAME3);
        m3msg2("Unknown file type " + fmt_i(slot_.FTYPE, 5));
        return false;
    }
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

// A failed open leaves no file behind in the slot: the netCDF file is
// closed and the slot no longer names a netCDF id.
bool abandon(int fid, FileSlot& slot) {
  if (slot.NCID3 >= 0) {
    const int ncid = slot.NCID3;
    const int status = nc::call("nc_close", [&] { return nc_close(ncid); });
    if (status != NC_NOERR) m3abort(slot.LNAME3, fid, status, "Error NCCLOS-ing file");
  }
  slot.NCID3 = NOVALUE3;
  return false;
}

}  // namespace

bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname) {
  FileSlot& slot = open_file_table().slot(fid);
  if (slot.NCID3 == BUFFILE3) {
    m3msg2("Error opening \"BUFFERED\" file " + slot.LNAME3);
    m3msg2("File has not yet been created.");
    return false;
  }
  if (slot.NCID3 == BINFILE3) return opnbin3(path, fid, mode) != 0;

  // Files opened for writing are shared, so that netCDF does not buffer
  // their headers while another process may read them.
  int ncmode = NC_NOWRITE;
  if (slot.VOLATILE3)
    ncmode = mode + NC_SHARE;
  else if (mode == 1)
    ncmode = NC_WRITE | NC_SHARE;

  const std::string file(trim(path));
  int ncid = -1;
  const int status = nc::call("nc_open", [&] { return nc_open(file.c_str(), ncmode, &ncid); });
  if (status != NC_NOERR) {
    m3abort(slot.LNAME3, fid, status, "Error opening file at path-name:");
    m3msg2(file);
    slot.NCID3 = NOVALUE3;
    return false;
  }
  slot.NCID3 = ncid;

  HeaderReader reader(fid, slot);
  if (!reader.scalar("FTYPE", slot.FTYPE, "Error reading netCDF file attribute FTYPE.") ||
      !reader.scalar("NVARS", slot.NVARS, "Error reading netCDF file attribute NVARS"))
    return abandon(fid, slot);
  if (slot.NVARS > MXVARS3) {
    m3msg2("Max value of attribute NVARS exceeded for this build");
    return abandon(fid, slot);
  }

  if (slot.FTYPE == DCTNRY3) {
    if (!reader.varid("FLAG", slot.TFLAGID3, "Error reading file attribute FLAG")) return abandon(fid, slot);
  } else if (!reader.description()) {
    return abandon(fid, slot);
  }
  if (!reader.variables()) return abandon(fid, slot);

  if (mode == 1) stamp(reader, ncid, pgname);

  if (slot.VOLATILE3 && !syncfid(fid)) {
    m3msg2("Error with disk synchronization");
    return abandon(fid, slot);
  }
  if (!ckfile3(fid)) return abandon(fid, slot);
  return true;
}

}  // namespace vanta
