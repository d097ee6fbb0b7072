/*
 * Creates and fills a netCDF dictionary file, in which each record along FINDX3 describes one
 * file: its name, shape, grid, layer boundaries, description lines and variable list, plus a FLAG
 * value that marks the record as valid. Definer defines the six dimensions, FLAG and the 26 entry
 * variables with their attributes, then stores their ids in the FileSlot. Dictionary keeps the
 * entry names. Its write() checks the file's variable list against VARIABLES and loads the names
 * once from FNAME. It then overwrites the entry of the same name or appends a new one, and
 * EntryWriter puts the FDESC3 fields into that record, FLAG last. dictionary_dims_hold() compares
 * each variable's dimensions with the shapes this layout requires.
 */
#include "vanta/storage/dict.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/dict.hpp"
#include "vanta/storage/internal/netcdf.hpp"

namespace vanta {
namespace {

// Value written to FLAG once every field of an entry has been written; its units attribute
// describes it as "5461 or not".
constexpr int OKFLAG3 = 5461;
// A file of NLAYS layers has NLAYS + 1 boundaries, so the largest layer count needs one level more
// than MAXLAYS3.
constexpr int ZLEVELS = MAXLAYS3 + 1;  // layer boundaries an entry can hold

// The dictionary's variables after "FLAG", in file order.
enum Dim { FINDX, VINDX, ZINDX, NAMEPOS, DESCPOS, DLINENUM };

// One dictionary variable: its netCDF name and type, its dimensions as positions in DIMS, and the
// text of its units and var_desc attributes.
struct EntryVariable {
  const char* name;
  nc_type type;
  std::initializer_list<Dim> dims;
  const char* units;
  const char* desc;
};

// The order here is the file's variable order after FLAG. Definer defines the variables in this
// order, entry_variables_hold() requires it, and the Var enum indexes it.
const std::array<EntryVariable, 26> VARIABLES = {{
    {"FNAME", NC_CHAR, {FINDX, NAMEPOS}, "name text", "File-schema name variable"},
    {"FTYPE", NC_INT, {FINDX}, "-1...5", "file type variable"},
    {"TSTEP", NC_INT, {FINDX}, "hhmmss", "time step variable"},
    {"NVARS", NC_INT, {FINDX}, "count", "variables-count variable"},
    {"NLAYS", NC_INT, {FINDX}, "count", "layers-count variable"},
    {"NROWS", NC_INT, {FINDX}, "count", "rows-count variable"},
    {"NCOLS", NC_INT, {FINDX}, "count", "columns-count variable"},
    {"NTHIK", NC_INT, {FINDX}, "count", "bdy perimeter thickness variable"},
    {"GDTYP", NC_INT, {FINDX}, "token", "horizontal grid type (see FDESC3)"},
    {"VGTYP", NC_INT, {FINDX}, "token", "vertical grid type (see FDESC3)"},
    // One set of layer boundaries per entry, like every other field.
    {"VGLVS", NC_DOUBLE, {FINDX, ZINDX}, "vert.proj", "vertical layer boundaries variable"},
    {"P_ALP", NC_DOUBLE, {FINDX}, "deg", "First map projection parameter angle"},
    {"P_BET", NC_DOUBLE, {FINDX}, "deg", "Second map projection parameter angle"},
    {"P_GAM", NC_DOUBLE, {FINDX}, "deg", "Third map projection parameter angle"},
    {"XCENT", NC_DOUBLE, {FINDX}, "deg.lon", "X-coordinate map coord origin variable"},
    {"YCENT", NC_DOUBLE, {FINDX}, "deg.lat", "Y-coordinate map coord origin variable"},
    {"XORIG", NC_DOUBLE, {FINDX}, "position", "X-coordinate grid origin variable"},
    {"YORIG", NC_DOUBLE, {FINDX}, "position", "Y-coordinate grid origin variable"},
    {"XCELL", NC_DOUBLE, {FINDX}, "size", "X-coordinate cell size variable"},
    {"YCELL", NC_DOUBLE, {FINDX}, "size", "Y-coordinate cell size  variable"},
    {"GDNAM", NC_CHAR, {FINDX, NAMEPOS}, "name text", "grid domain name variable"},
    {"FDESC", NC_CHAR, {FINDX, DLINENUM, DESCPOS}, "desc text", "file description variable"},
    {"VNAME", NC_CHAR, {FINDX, VINDX, NAMEPOS}, "name text", "variable-names-list variable"},
    {"VUNIT", NC_CHAR, {FINDX, VINDX, NAMEPOS}, "name text", "variable-units-list  variable"},
    {"VDESC", NC_CHAR, {FINDX, VINDX, DESCPOS}, "desc text", "variable-descriptions-list  variable"},
    {"VTYPE", NC_INT, {FINDX, VINDX}, "basic datatype",
     "M3INT, M3REAL, or M3DBLE for INTEGER, REAL, or DOUBLE PRECISION types"},
}};

// Positions in VARIABLES, for the writer.
enum Var {
  // Must list the same names in the same order as VARIABLES, or the writer puts values into the
  // wrong variable.
  V_FNAME, V_FTYPE, V_TSTEP, V_NVARS, V_NLAYS, V_NROWS, V_NCOLS, V_NTHIK, V_GDTYP, V_VGTYP, V_VGLVS,
  V_P_ALP, V_P_BET, V_P_GAM, V_XCENT, V_YCENT, V_XORIG, V_YORIG, V_XCELL, V_YCELL, V_GDNAM, V_FDESC,
  V_VNAME, V_VUNIT, V_VDESC, V_VTYPE
};

// The dictionary's dimensions, in the order of Dim; the first is its
// record dimension.
constexpr std::array<std::pair<const char*, std::size_t>, 6> DIMS = {{
    {"FINDX3", NC_UNLIMITED}, {"VINDX", MXVARS3}, {"ZINDX", ZLEVELS},
    {"NAME-POS", NAMLEN3}, {"DESC-POS", DESCLEN3}, {"DLINE-NUM", MAXDESC3},
}};

// Converts an int index or extent to size_t for container indexing and netCDF counts.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// The dimensions a dictionary's layout needs of a variable over `dims`, in
// a dictionary of `records` entries.
layout::Dims needed_dims(std::initializer_list<Dim> dims, long long records) {
  layout::Dims needed;
  // FINDX gets the current record count and the extra true flag; every other dimension gets its
  // fixed length from DIMS.
  for (Dim d : dims)
    needed.push_back(d == FINDX ? layout::Dim{DIMS[d].first, records, true}
                                : layout::Dim{DIMS[d].first, static_cast<long long>(DIMS[d].second)});
  return needed;
}

// A text field cut or blank-padded to `width` characters.
std::string field(std::string_view text, int width) {
  // For example, "ABC" at width 5 becomes "ABC  ", and "ABCDEFG" becomes "ABCDE".
  std::string out(text.substr(0, std::min(text.size(), at(width))));
  out.resize(at(width), ' ');
  return out;
}

// The warning block of the dictionary routines.
Block warning_block(const char* routine, std::initializer_list<std::string> texts) {
  return routine_warning(routine, texts);
}

// The status is formatted by fmt_i() in a five-character field after the fixed text.
std::string status_line(int status) { return "netCDF error number" + fmt_i(status, 5); }

// Defines a new dictionary file and, when that succeeds, records the ids of its variables in the
// file's slot.
class Definer {
 public:
  Definer(int fid, FileSlot& slot) : fid_(fid), slot_(slot), ncid_(slot.NCID3) {}

  Outcome run() {
    static constexpr std::array<const char*, 6> DIM_FAILURES = {
        "Error creating netCDF file dimension FINDX3.", "Error creating netCDF dimension VINDX",
        "Error creating netCDF dimension ZINDX",        "Error creating netCDF dimension NAME-POS.",
        "Error creating netCDF dimension DESC-POS.",    "Error creating netCDF dimension DLINE-NUM."};
    // Dimension ids land in dims_ in Dim order, so dims_[FINDX] and the others can be looked up by
    // Dim when the variables are defined.
    for (std::size_t d = 0; d < DIMS.size(); ++d) {
      const int status = nc::call("nc_def_dim", [&] { return nc_def_dim(ncid_, DIMS[d].first, DIMS[d].second, &dims_[d]); });
      if (status != NC_NOERR) return fail(status, DIM_FAILURES[d]);
    }

    int flag = 0;
    // FLAG lies over the record dimension alone, one int per entry, and is defined before the 26
    // entry variables.
    int status = nc::call("nc_def_var", [&] { return nc_def_var(ncid_, "FLAG", NC_INT, 1, &dims_[FINDX], &flag); });
    if (status != NC_NOERR) return fail(status, "Error creating netCDF variable FLAG");
    if ((status = put_text(flag, "units", "5461 or not")) != NC_NOERR)
      return fail(status, "Error creating FLAG attribute UNITS");
    if ((status = put_text(flag, "var_desc", "Record-valid flags:  OKFLAG3=5461, or not")) != NC_NOERR)
      return fail(status, "Error creating FLAG attribute VAR_DESC");

    // The global NVARS and VAR-LIST cover only the 26 entry variables and leave out FLAG; VAR-LIST
    // is their names, each padded to NAMLEN3, joined end to end.
    const int nvars = static_cast<int>(VARIABLES.size());
    status = nc::call("nc_put_att_int", [&] { return nc_put_att_int(ncid_, NC_GLOBAL, "NVARS", NC_INT, 1, &nvars); });
    if (status != NC_NOERR) return fail(status, "Error creating netCDF attribute NVARS");
    std::string list;
    for (const EntryVariable& v : VARIABLES) list += field(v.name, NAMLEN3);
    if ((status = put_text(NC_GLOBAL, "VAR-LIST", list)) != NC_NOERR)
      return fail(status, "Error creating attribute VAR-LIST");

    // All variables are defined before any attribute is written, and ids[i] follows VARIABLES[i],
    // so the slot's variable list keeps the file order.
    std::array<int, VARIABLES.size()> ids{};
    for (std::size_t i = 0; i < VARIABLES.size(); ++i) {
      const EntryVariable& v = VARIABLES[i];
      std::vector<int> dimids;
      // Turns the variable's Dim list into netCDF dimension ids, so FDESC, for example, lies over
      // FINDX3, DLINE-NUM and DESC-POS.
      for (Dim d : v.dims) dimids.push_back(dims_[d]);
      status = nc::call("nc_def_var", [&] {
        return nc_def_var(ncid_, v.name, v.type, static_cast<int>(dimids.size()), dimids.data(), &ids[i]);
      });
      if (status != NC_NOERR) return fail(status, std::string("Error creating netCDF variable ") + v.name);
    }
    for (std::size_t i = 0; i < VARIABLES.size(); ++i) {
      const EntryVariable& v = VARIABLES[i];
      // Units are padded to NAMLEN3 and descriptions to DESCLEN3, so every attribute of one kind
      // has the same length.
      if ((status = put_text(ids[i], "units", field(v.units, NAMLEN3))) != NC_NOERR)
        return fail(status, std::string("Error creating ") + v.name + " attribute UNITS");
      if ((status = put_text(ids[i], "var_desc", field(v.desc, DESCLEN3))) != NC_NOERR)
        return fail(status, std::string("Error creating ") + v.name + " attribute VAR_DESC");
    }
    // Data can only be written after the file leaves define mode; until then a failure aborts the
    // whole file.
    status = nc::call("nc_enddef", [&] { return nc_enddef(ncid_); });
    if (status != NC_NOERR) return fail(status, "Error returning netCDF file into data mode.");

    // The writer addresses the entry variables through the slot.
    slot_.NVARS = nvars;
    slot_.TFLAGID3 = flag;
    // A newly defined dictionary holds no entries yet.
    slot_.MXREC = 0;
    slot_.vars.assign(VARIABLES.size(), VariableSlot{});
    for (std::size_t i = 0; i < VARIABLES.size(); ++i) {
      slot_.vars[i].VNAME = field(VARIABLES[i].name, NAMLEN3);
      slot_.vars[i].VARID3 = ids[i];
      slot_.vars[i].VTYPE = static_cast<int>(VARIABLES[i].type);
    }
    return {};
  }

 private:
  int put_text(int varid, const char* name, std::string_view text) const {
    // The attribute length is the text's own size, so no terminating null is stored.
    return nc::call("nc_put_att_text", [&] { return nc_put_att_text(ncid_, varid, name, text.size(), text.data()); });
  }

  // A file still being defined is abandoned: netCDF removes it.
  Outcome fail(int status, const std::string& text) const {
    // After the abort the slot's id is set to NOVALUE3, so the slot no longer names a netCDF file.
    nc::call("nc_abort", [&] { return nc_abort(ncid_); });
    slot_.NCID3 = NOVALUE3;
    (void)fid_;
    return warning_block("CRDICT3", {text, "File name " + pad(slot_.LNAME3, NAMLEN3), status_line(status)});
  }

  int fid_;
  FileSlot& slot_;
  int ncid_;
  std::array<int, 6> dims_{};
};

// Writes the FDESC3 description as one record of a dictionary whose variable ids are already in
// the slot; the first failed write ends it.
class EntryWriter {
 public:
  EntryWriter(FileSlot& slot, std::size_t record) : slot_(slot), record_(record) {}

  // Writes the entry; a failure is told by the warning of the first
  // variable that could not be written.
  Outcome write(const std::string& fname) {
    // outcome_ stays default, which is success, unless a write fails and fills it.
    put_all(fname);
    return outcome_;
  }

 private:
  bool put_all(const std::string& fname) {
    const FileDescription& d = FDESC3;
    // The clamped counts limit how many layer boundaries and variable entries are written. For
    // example, NLAYS 3 writes 4 boundaries, which always fit within ZLEVELS.
    const int nlays = std::clamp(d.NLAYS, 0, MAXLAYS3);
    const int nvars = std::clamp(d.NVARS, 0, MXVARS3);
    if (!text(V_FNAME, field(fname, NAMLEN3), {NAMLEN3})) return false;
    // With no trailing extents, each scalar is written as the single value at start {record},
    // count {1}.
    const std::array<std::pair<Var, int>, 9> numbers = {{{V_FTYPE, d.FTYPE}, {V_TSTEP, d.TSTEP}, {V_NVARS, d.NVARS},
                                                          {V_NLAYS, d.NLAYS}, {V_NROWS, d.NROWS}, {V_NCOLS, d.NCOLS},
                                                          {V_NTHIK, d.NTHIK}, {V_GDTYP, d.GDTYP}, {V_VGTYP, d.VGTYP}}};
    for (const auto& [var, value] : numbers)
      if (!ints(var, &value, {})) return false;
    std::vector<double> levels(at(nlays + 1));
    for (int k = 0; k <= nlays; ++k) levels[at(k)] = d.VGLVLS[at(k)];
    if (!doubles(V_VGLVS, levels.data(), {at(nlays + 1)})) return false;
    const std::array<std::pair<Var, double>, 9> grid = {{{V_P_ALP, d.P_ALP}, {V_P_BET, d.P_BET}, {V_P_GAM, d.P_GAM},
                                                         {V_XCENT, d.XCENT}, {V_YCENT, d.YCENT}, {V_XORIG, d.XORIG},
                                                         {V_YORIG, d.YORIG}, {V_XCELL, d.XCELL}, {V_YCELL, d.YCELL}}};
    for (const auto& [var, value] : grid)
      if (!doubles(var, &value, {})) return false;
    if (!text(V_GDNAM, field(d.GDNAM, NAMLEN3), {NAMLEN3})) return false;
    std::string lines;
    for (const std::string& line : d.FDESC) lines += field(line, DESCLEN3);
    // The description lines are padded to DESCLEN3 each and written as MAXDESC3 lines; a failure
    // reports the variable as FILEDESC.
    if (!text(V_FDESC, lines, {at(MAXDESC3), at(DESCLEN3)}, "FILEDESC")) return false;
    // With no variables, the four per-variable fields of the record are left unwritten.
    if (nvars > 0) {
      std::string names, units, descs;
      for (int v = 0; v < nvars; ++v) {
        names += field(d.VNAME[at(v)], NAMLEN3);
        units += field(d.UNITS[at(v)], NAMLEN3);
        descs += field(d.VDESC[at(v)], DESCLEN3);
      }
      if (!text(V_VNAME, names, {at(nvars), at(NAMLEN3)})) return false;
      if (!text(V_VUNIT, units, {at(nvars), at(NAMLEN3)}, "UNITS")) return false;
      if (!text(V_VDESC, descs, {at(nvars), at(DESCLEN3)})) return false;
      if (!ints(V_VTYPE, d.VTYPE.data(), {at(nvars)})) return false;
    }
    // FLAG is written only after every field has succeeded, so an entry whose write stopped
    // partway is not flagged OKFLAG3.
    const std::size_t start[1] = {record_}, count[1] = {1};
    const int ok = OKFLAG3;
    const int status = nc::put_vara(slot_.NCID3, slot_.TFLAGID3, start, count, &ok);
    if (status == NC_NOERR) return true;
    outcome_ = warning_block(
        "WRDICT3", {"Error writing netCDF file record flag in file:  " + std::string(trim(slot_.LNAME3)),
                    status_line(status)});
    return false;
  }

  // The joining text of the failure message: most variables say
  // " in file:  ", a few " in file ".
  static const char* joint(Var var) {
    // The cases that join with " in file " form a fixed set; every other variable's message uses "
    // in file:  ".
    switch (var) {
      case V_GDTYP: case V_VGTYP: case V_VGLVS: case V_P_ALP: case V_P_BET: case V_P_GAM:
      case V_XCENT: case V_XORIG: case V_YCELL: case V_VNAME:
        return " in file ";
      default:
        return " in file:  ";
    }
  }

  bool failed(Var var, int status, const char* shown) {
    // When given, the shown name replaces the variable's own in the message, as for UNITS and
    // FILEDESC.
    const std::string name = shown ? shown : VARIABLES[at(var)].name;
    outcome_ = warning_block("WRDICT3", {"Error writing netCDF dictionary variable " + name + joint(var) +
                                            std::string(trim(slot_.LNAME3)),
                                        status_line(status)});
    return false;
  }

  // Start and count of record `record_` with the given trailing extents.
  void shape(std::initializer_list<std::size_t> extents, std::vector<std::size_t>& start,
             std::vector<std::size_t>& count) const {
    // For example, record 2 with extents {4} gives start {2, 0} and count {1, 4}.
    start.assign(1 + extents.size(), 0);
    count.assign(1 + extents.size(), 1);
    start[0] = record_;
    std::size_t i = 1;
    for (std::size_t e : extents) count[i++] = e;
  }

  bool text(Var var, const std::string& values, std::initializer_list<std::size_t> extents,
            const char* shown = nullptr) {
    std::vector<std::size_t> start, count;
    shape(extents, start, count);
    const int id = slot_.var(var + 1).VARID3;
    const int status = nc::call("nc_put_vara_text", [&] {
      return nc_put_vara_text(slot_.NCID3, id, start.data(), count.data(), values.data());
    });
    // On failure, failed() stores the warning and returns false, so the whole expression is false.
    return status == NC_NOERR || failed(var, status, shown);
  }

  bool ints(Var var, const int* values, std::initializer_list<std::size_t> extents) {
    std::vector<std::size_t> start, count;
    shape(extents, start, count);
    const int status = nc::put_vara(slot_.NCID3, slot_.var(var + 1).VARID3, start.data(), count.data(), values);
    return status == NC_NOERR || failed(var, status, nullptr);
  }

  bool doubles(Var var, const double* values, std::initializer_list<std::size_t> extents) {
    std::vector<std::size_t> start, count;
    shape(extents, start, count);
    const int status = nc::put_vara(slot_.NCID3, slot_.var(var + 1).VARID3, start.data(), count.data(), values);
    return status == NC_NOERR || failed(var, status, nullptr);
  }

  FileSlot& slot_;
  std::size_t record_;
  Outcome outcome_;
};

}  // namespace

// Loads the entry names of the dictionary in `slot`.  The number of entries
// is taken from the file's record dimension, so that a dictionary opened
// again (whose slot keeps no record count) is read whole.
Outcome Dictionary::load(FileSlot& slot) {
  // Only the entry names are loaded, from FNAME. The other fields are read from the file only when
  // needed.
  const std::string lname(trim(slot.LNAME3));
  auto fail = [&](int status) -> Outcome {
    return warning_block("WRDICT3", {status_line(status), "Dictionary file:  " + lname + "; entry requested:",
                                     "Error reading netCDF dictionary variable VDESC."});
  };
  const int ncid = slot.NCID3;
  int dimid = 0;
  std::size_t records = 0;
  // The entry count is the current length of the unlimited dimension.
  int status = nc::call("nc_inq_unlimdim", [&] { return nc_inq_unlimdim(ncid, &dimid); });
  if (status == NC_NOERR) status = nc::call("nc_inq_dimlen", [&] { return nc_inq_dimlen(ncid, dimid, &records); });
  if (status != NC_NOERR) return fail(status);
  // The count is capped at MXVARS3 because names_ has room for that many names, and it never
  // lowers a larger MXREC. For example, 7 records and MXREC 0 give 7.
  slot.MXREC = std::max(slot.MXREC, static_cast<int>(std::min<std::size_t>(records, MXVARS3)));
  const int n = std::min(slot.MXREC, MXVARS3);
  if (n > 0) {
    // One read fetches all n names as n rows of NAMLEN3 characters, which are then cut apart.
    std::string names(at(n) * NAMLEN3, ' ');
    const std::size_t start[2] = {0, 0}, count[2] = {at(n), at(NAMLEN3)};
    const int id = slot.var(V_FNAME + 1).VARID3;
    status = nc::call("nc_get_vara_text", [&] { return nc_get_vara_text(ncid, id, start, count, names.data()); });
    if (status != NC_NOERR) return fail(status);
    for (int k = 0; k < n; ++k) names_[at(k)] = names.substr(at(k) * NAMLEN3, NAMLEN3);
  }
  // Marks the names as read, so write() reads them from the file only once per Dictionary.
  loaded_ = true;
  return {};
}

namespace {

// The writer addresses the entry variables by their place in the file's
// variable list and hands netCDF one start and count per dimension: a
// dictionary whose list or shapes are not the dictionary's cannot be
// written.  False after a warning naming the first variable that differs.
Outcome entry_variables_hold(const FileSlot& slot, std::string_view entry) {
  // Every refusal names the file and the requested entry, followed by the reason.
  const auto refuse = [&](const std::string& what) -> Outcome {
    return warning_block("WRDICT3", {"Dictionary file:  " + std::string(trim(slot.LNAME3)) + "; entry requested:" +
                                         std::string(entry),
                                     what});
  };
  const auto ndims = [&](int id) {
    // A failed inquiry gives -1, which never equals a variable's dimension count, so an unreadable
    // variable is refused.
    int n = -1;
    return nc::call("nc_inq_varndims", [&] { return nc_inq_varndims(slot.NCID3, id, &n); }) == NC_NOERR ? n : -1;
  };
  if (ndims(slot.TFLAGID3) != 1) return refuse("The record flag FLAG is not a list of one value per entry");
  for (std::size_t i = 0; i < VARIABLES.size(); ++i) {
    const EntryVariable& v = VARIABLES[i];
    const std::string place = "Variable " + std::to_string(i + 1) + " of the file is not " + v.name;
    // The check is by position: variable i of the slot must carry the name of VARIABLES[i], or the
    // writer would address the wrong variable.
    if (i >= slot.vars.size() || !same_text(slot.vars[i].VNAME, v.name)) return refuse(place);
    const int expected = static_cast<int>(v.dims.size());
    const int found = ndims(slot.vars[i].VARID3);
    if (found != expected)
      return refuse(std::string("Variable ") + v.name + " has " + std::to_string(found) +
                    " dimensions; a dictionary's has " + std::to_string(expected));
  }
  return {};
}

}  // namespace

// Checks FLAG and each entry variable against the shapes the layout requires. It uses MXREC as the
// record length and fails at the first variable whose dimensions differ or cannot be read.
Outcome dictionary_dims_hold(const FileSlot& slot) {
  Outcome held;
  const auto holds = [&](std::string_view name, int id, std::initializer_list<Dim> dims) {
    layout::Dims found;
    const int status = nc::var_dims(slot.NCID3, id, found);
    if (status != NC_NOERR) {
      held.fail(message({"Error reading dimensions of variable " + std::string(name)}));
      return false;
    }
    const layout::Dims needed = needed_dims(dims, slot.MXREC);
    if (layout::dims_agree(found, needed)) return true;
    held.fail(message({layout::dims_message(name, slot.LNAME3, found, needed)}));
    return false;
  };
  // A dictionary whose FLAG fails the check is not examined any further.
  if (!holds("FLAG", slot.TFLAGID3, {FINDX})) return held;
  // A variable in another place than the dictionary's is refused when an
  // entry is written; the file can still be read and described.
  for (std::size_t i = 0; i < VARIABLES.size() && i < slot.vars.size(); ++i)
    if (same_text(slot.vars[i].VNAME, VARIABLES[i].name) &&
        !holds(VARIABLES[i].name, slot.vars[i].VARID3, VARIABLES[i].dims))
      return held;
  return held;
}

Outcome create_dictionary(int fid) {
  // The slot must already hold the file's netCDF id in define mode, because Definer defines into
  // NCID3.
  FileSlot& slot = open_file_table().slot(fid);
  return Definer(fid, slot).run();
}

bool crdict3(int fid) {
  const ApiGuard api_guard;
  // The guard is held for the whole call, and report() turns the outcome into the returned bool.
  return report(create_dictionary(fid));
}

// Starts with MXVARS3 blank names of NAMLEN3 characters, so any slot can take a name without
// growing.
Dictionary::Dictionary() : names_(MXVARS3, std::string(NAMLEN3, ' ')) {}

Outcome write_dictionary_entry(int fid, std::string_view fname) {
  auto* file = dynamic_cast<NetcdfFile*>(&slot_file(fid));
  // A fresh scratch dictionary is unloaded, so it reads the names from the file on every call and
  // keeps none of them afterwards.
  Dictionary scratch;  // a slot that holds no netCDF file keeps no names
  return (file ? file->dictionary() : scratch).write(open_file_table().slot(fid), fname);
}

bool wrdict3(int fid, std::string_view fname) {
  const ApiGuard api_guard;
  return report(write_dictionary_entry(fid, fname));
}

Outcome Dictionary::write(FileSlot& slot, std::string_view fname) {
  // The layout check comes before loading, so a dictionary with the wrong variable list is neither
  // read nor written.
  Outcome outcome = entry_variables_hold(slot, field(fname, NAMLEN3));
  if (!outcome.ok()) return outcome;
  if (!loaded_) {
    outcome = load(slot);
    if (!outcome.ok()) return outcome;
  }
  const int n = std::min(slot.MXREC, MXVARS3);
  const std::string name = field(fname, NAMLEN3);

  int k = 0;
  // Entries are searched in record order and the first one with the same padded name is used.
  for (int i = 1; i <= n; ++i) {
    if (same_text(names_[at(i - 1)], name)) {
      k = i;
      break;
    }
  }
  if (k > 0) {
    outcome.add(warning("WRDICT3", 0, 0, "File description " + name + " being overwritten"));
  } else {
    // For example, 3 entries with no match give k = 4, which is written at record index 3.
    k = n + 1;
    if (k > MXVARS3)
      return warning_block("WRDICT3", {"Dictionary file:  " + std::string(trim(slot.LNAME3)) +
                                           "; entry requested:" + name,
                                       "Maximum record number exceeded"});
    names_[at(k - 1)] = name;
  }
  outcome.add(EntryWriter(slot, at(k - 1)).write(name));
  // MXREC grows only when the entry was written in full; overwriting an entry leaves it unchanged.
  if (outcome.ok()) slot.MXREC = std::max(slot.MXREC, k);
  return outcome;
}

Dictionary& NetcdfFile::dictionary() {
  // Created on first use, so the dictionary's names are kept for the life of the file.
  if (!dictionary_) dictionary_ = std::make_unique<Dictionary>();
  return *dictionary_;
}

}  // namespace vanta
