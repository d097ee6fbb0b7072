// Defining a new file's header in the store's layout from the description
// record, through the library that writes the file (definer.hpp).
#include <algorithm>
#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/definer.hpp"

namespace vanta {
namespace {

// The type code of a layout's value type.
int type_code(layout::ValueType type) {
  switch (type) {
    case layout::ValueType::Int: return M3INT;
    case layout::ValueType::Real: return M3REAL;
    case layout::ValueType::Double: return M3DBLE;
  }
  // A value outside the three enumerators gives type code 0.
  return 0;
}

// The file format is chosen once per run from VANTA_OFFSET_64.
struct CreateState {
  // FIRSTIME turns false once creates_64bit_offsets() has read the variable; OFFSET64 then holds
  // its answer for the rest of the run.
  bool FIRSTIME = true;
  bool OFFSET64 = false;
};

CreateState& create_state() {
  static CreateState state;
  return state;
}

// A reset of the Storage layer puts the state back to its first-time values, so the environment
// variable is read again afterwards.
const lifecycle::Registration registration{{lifecycle::Layer::Storage, [] { create_state() = CreateState{}; }}};

// Bounds the zero buffer: with 20000 columns, each row is cleared by writes of 8192, 8192 and 3616
// columns.
constexpr std::size_t KFCOUNT_PIECE = 8192;  // columns of KFCOUNT cleared per write

// One creation: the slot, the description and the file being defined, and
// what the creation has come to so far.
struct Creator {
  int fid;
  FileSlot& slot;
  const FileDescription& desc;
  HeaderDefiner& def;
  // Collects every failure and warning of the steps; the step methods return false so the caller
  // stops at the first one.
  Outcome outcome{};

  // The description is always the library's FDESC3 record, and the slot is slot `id` of the
  // open-file table.
  Creator(int id, HeaderDefiner& d) : fid(id), slot(open_file_table().slot(id)), desc(FDESC3), def(d) {}

  // A failed call, told the usual way; the caller then abandons the file.
  bool fail(int status, const std::string& message) {
    outcome.add(def.failure(status, message));
    return false;
  }

  // The warning block of the three failures that abandon the file at once.
  bool warn_block(const std::vector<std::string>& texts, int number) {
    std::vector<std::string> lines;
    // The number goes only at the end of the last text, formatted by fmt_i with width 5, and every
    // line is trimmed.
    for (std::size_t i = 0; i < texts.size(); ++i)
      lines.emplace_back(trim(i + 1 == texts.size() ? texts[i] + fmt_i(number, 5) : texts[i]));
    outcome.fail(routine_warning("CRTFIL3", std::move(lines)));
    return false;
  }

  // The file's logical name padded to NAMLEN3, as the warning texts print it.
  std::string lname16() const { return pad(slot.LNAME3, NAMLEN3); }

  int put_int(const char* name, int value) const { return def.put_ints(HeaderDefiner::GLOBAL, name, &value, 1); }
  int put_double(const char* name, double value) const {
    return def.put_doubles(HeaderDefiner::GLOBAL, name, &value, 1);
  }
  // A size of 0 would make the library define a second unlimited dimension
  // (or turn LAY, ROW ... into the record dimension): sizes below 1 are
  // refused.
  int def_dim(const char* name, long long size, int& dimid, bool unlimited = false) const {
    // The unlimited dimension ignores `size`; any other size of 0 or less returns SIZE_REFUSED
    // without calling the library.
    if (!unlimited && size < 1) return HeaderDefiner::SIZE_REFUSED;
    return def.def_dim(name, unlimited ? HeaderDefiner::UNLIMITED : size, dimid);
  }
  int def_var(std::string_view name, int type, const std::vector<int>& dims, int& varid) const {
    // Variable names are kept padded in the slot; the library gets them trimmed.
    const std::string n(trim(name));
    return def.def_var(n.c_str(), type, dims, varid);
  }

  bool global_attribute(const char* name, int status) {
    // Status 0 passes; any other status is recorded with the attribute's name and stops the step.
    if (status == 0) return true;
    return fail(status, std::string("Error creating netCDF file attribute ") + name);
  }

  bool leading_attributes();
  bool grid_attributes(std::string_view pgname);
  bool dimensions();
  bool flag_variable();
  bool type_layout(const layout::FileType& type);
  bool data_variables();
  bool extra_attributes();
  bool clear_kfcount();

  // dimension ids
  int tstep_dim = -1, datetime_dim = -1, lay_dim = -1, var_dim = -1;
  // Filled by type_layout() and read by data_variables(), so type_layout() has to run first.
  std::vector<int> data_dims;  // the data variables' dimensions after TSTEP
};

bool Creator::leading_attributes() {
  const LibraryState& st = library_state();
  const int G = HeaderDefiner::GLOBAL;
  if (!global_attribute("VANTA_VERSION", def.put_text(G, "VANTA_VERSION", trim(st.VERSION3)))) return false;
  if (!global_attribute("EXEC_ID", def.put_text(G, "EXEC_ID", pad(st.EXECID3, DESCLEN3)))) return false;
  // The slot's FTYPE is set before its attribute is written, so it holds even if that write fails.
  slot.FTYPE = desc.FTYPE;
  if (!global_attribute("FTYPE", put_int("FTYPE", desc.FTYPE))) return false;
  if (!global_attribute("CDATE", put_int("CDATE", st.RUNDATE3))) return false;
  if (!global_attribute("CTIME", put_int("CTIME", st.RUNTIME3))) return false;
  if (!global_attribute("WDATE", put_int("WDATE", st.RUNDATE3))) return false;
  // WDATE and WTIME start equal to CDATE and CTIME, the run's date and time.
  return global_attribute("WTIME", put_int("WTIME", st.RUNTIME3));
}

bool Creator::grid_attributes(std::string_view pgname) {
  const LibraryState& st = library_state();
  const int G = HeaderDefiner::GLOBAL;
  slot.SDATE = desc.SDATE;
  slot.STIME = desc.STIME;
  // SDATE and STIME are passed through nextime() with a step of 0 before they are written, so the
  // slot and the file get the same values.
  nextime(slot.SDATE, slot.STIME, 0);
  if (!global_attribute("SDATE", put_int("SDATE", slot.SDATE))) return false;
  if (!global_attribute("STIME", put_int("STIME", slot.STIME))) return false;
  slot.TSTEP = desc.TSTEP;
  if (!global_attribute("TSTEP", put_int("TSTEP", desc.TSTEP))) return false;
  // No record has been written yet.
  slot.MXREC = 0;

  // Each row copies one description field into its slot column and then writes it as a global
  // attribute, so on a failed write the slot already holds that value and the later rows are
  // neither copied nor written.
  const struct {
    const char* name;
    int FileSlot::*column;
    int FileDescription::*field;
  } ints[] = {
      {"NTHIK", &FileSlot::NTHIK, &FileDescription::NTHIK}, {"NCOLS", &FileSlot::NCOLS, &FileDescription::NCOLS},
      {"NROWS", &FileSlot::NROWS, &FileDescription::NROWS}, {"NLAYS", &FileSlot::NLAYS, &FileDescription::NLAYS},
      {"NVARS", &FileSlot::NVARS, &FileDescription::NVARS}, {"GDTYP", &FileSlot::GDTYP, &FileDescription::GDTYP},
  };
  for (const auto& item : ints) {
    slot.*item.column = desc.*item.field;
    if (!global_attribute(item.name, put_int(item.name, desc.*item.field))) return false;
  }
  const struct {
    const char* name;
    double FileSlot::*column;
    double FileDescription::*field;
  } doubles[] = {
      {"P_ALP", &FileSlot::P_ALP, &FileDescription::P_ALP}, {"P_BET", &FileSlot::P_BET, &FileDescription::P_BET},
      {"P_GAM", &FileSlot::P_GAM, &FileDescription::P_GAM}, {"XCENT", &FileSlot::XCENT, &FileDescription::XCENT},
      {"YCENT", &FileSlot::YCENT, &FileDescription::YCENT}, {"XORIG", &FileSlot::XORIG, &FileDescription::XORIG},
      {"YORIG", &FileSlot::YORIG, &FileDescription::YORIG}, {"XCELL", &FileSlot::XCELL, &FileDescription::XCELL},
      {"YCELL", &FileSlot::YCELL, &FileDescription::YCELL},
  };
  for (const auto& item : doubles) {
    slot.*item.column = desc.*item.field;
    if (!global_attribute(item.name, put_double(item.name, desc.*item.field))) return false;
  }
  if (!global_attribute("VGTYP", put_int("VGTYP", desc.VGTYP))) return false;
  slot.VGTYP = desc.VGTYP;
  if (!global_attribute("VGTOP", def.put_floats(G, "VGTOP", &desc.VGTOP, 1))) return false;
  slot.VGTOP = desc.VGTOP;
  // At most 100 boundaries are written, even for 100 layers or more.
  const int n = layout::layer_boundaries(desc.NLAYS, MAXLAYS3);
  // layer_boundaries() caps the count at MAXLAYS3, and the slot's VGLVLS gets that same count
  // copied.
  if (!global_attribute("VGLVLS", def.put_floats(G, "VGLVLS", desc.VGLVLS.data(), static_cast<std::size_t>(n))))
    return false;
  std::copy_n(desc.VGLVLS.begin(), n, slot.VGLVLS.begin());
  slot.GDNAM = pad(desc.GDNAM, NAMLEN3);
  if (!global_attribute("GDNAM", def.put_text(G, "GDNAM", slot.GDNAM))) return false;
  if (!global_attribute("UPNAM", def.put_text(G, "UPNAM", pgname))) return false;
  // VAR-LIST is one string of every name padded to NAMLEN3, so three variables give 3 x NAMLEN3
  // characters; with no variables it is not written.
  if (desc.NVARS >= 1) {
    std::string list;
    for (int v = 0; v < desc.NVARS; ++v) list += pad(desc.VNAME[static_cast<std::size_t>(v)], NAMLEN3);
    const int status = def.put_text(G, "VAR-LIST", list);
    if (status != 0) return fail(status, "Error creating attribute VAR-LIST ");
  }
  // FILEDESC and HISTORY likewise join their lines, each padded to DESCLEN3.
  std::string lines;
  for (const std::string& line : desc.FDESC) lines += pad(line, DESCLEN3);
  if (!global_attribute("FILEDESC", def.put_text(G, "FILEDESC", lines))) return false;
  lines.clear();
  for (const std::string& line : st.SCENLINES3) lines += pad(line, DESCLEN3);
  return global_attribute("HISTORY", def.put_text(G, "HISTORY", lines));
}

bool Creator::dimensions() {
  const bool events = desc.FTYPE == KFEVNT3;
  // The record dimension is unlimited for event files and for a positive TSTEP; otherwise its size
  // is 1 for TSTEP 0 and 2 for a negative TSTEP of a non-event file.
  const bool unlimited = events || desc.TSTEP > 0;
  // Each row holds a reference to an id member, so the loop fills tstep_dim, datetime_dim, lay_dim
  // and var_dim in place, in this order.
  const struct {
    const char* name;
    long long size;
    int& id;
    bool unlimited;
  } dims[] = {
      {layout::RECORD_DIMENSION, desc.TSTEP == 0 ? 1 : 2, tstep_dim, unlimited},
      {layout::FLAG_DIMENSION, layout::flag_values(desc.FTYPE), datetime_dim, false},
      {layout::LAYER_DIMENSION, desc.NLAYS, lay_dim, false},
      {layout::VARIABLE_DIMENSION, std::max(desc.NVARS, 1), var_dim, false},
  };
  // The VAR dimension is given at least 1 because def_dim() refuses 0 for a file with no
  // variables; the first refused dimension stops the creation.
  for (const auto& d : dims) {
    const int status = def_dim(d.name, d.size, d.id, d.unlimited);
    if (status != 0) return fail(status, std::string("Error creating netCDF dimension ") + d.name);
  }
  return true;
}

bool Creator::flag_variable() {
  const bool events = desc.FTYPE == KFEVNT3;
  std::vector<int> dims = {tstep_dim, var_dim, datetime_dim};
  // Event files keep one flag row per record rather than one per variable.
  if (events) dims = {tstep_dim, datetime_dim};
  int status = def_var("TFLAG", M3INT, dims, slot.TFLAGID3);
  if (status != 0) return fail(status, "Error creating netCDF variable TFLAG");
  // The event units are cut to NAMLEN3 characters.
  const std::string units = events ? std::string("<YYYYDDD,HHMMSS,C,R,H*MMSS>").substr(0, NAMLEN3)
                                   : std::string("<YYYYDDD,HHMMSS>");
  status = def.put_text(slot.TFLAGID3, "units", units);
  if (status != 0) return fail(status, "Error creating FLAG attribute \"units\"");
  status = def.put_text(slot.TFLAGID3, "long_name", pad("TFLAG", NAMLEN3));
  if (status != 0) return fail(status, "Error creating FLAG attribute \"long_name\" ");
  const char* desc_text = events ? "Event-valid flags:  start YYYYDDD,HHMMSS; COL,ROW; duration H*MMSS>"
                                 : "Timestep-valid flags:  (1) YYYYDDD or (2) HHMMSS";
  status = def.put_text(slot.TFLAGID3, "var_desc", pad(desc_text, DESCLEN3));
  if (status != 0) return fail(status, "Error creating FLAG attribute VAR_DESC ");
  return true;
}

bool Creator::type_layout(const layout::FileType& type) {
  const layout::Shape shape{desc.NCOLS, desc.NROWS, desc.NLAYS, desc.NTHIK};
  std::vector<int> ids(type.dims.size(), -1);
  // The type's own dimensions are sized from the description's columns, rows, layers and
  // thickness, in the type's order, so ids[i] belongs to type.dims[i].
  for (std::size_t i = 0; i < type.dims.size(); ++i) {
    const int status = def_dim(type.dims[i].name, shape.size(type.dims[i].size), ids[i]);
    if (status != 0) return fail(status, std::string("Error creating netCDF dimension ") + type.dims[i].name);
  }
  // Maps each axis to a dimension id: the record axis to TSTEP, the layer axis to LAY, and any
  // other to the type's own dimension numbered by `own`.
  auto dim_ids = [&](const layout::Axes& axes) {
    std::vector<int> dims;
    for (const layout::Axis& a : axes)
      dims.push_back(a.kind == layout::Axis::Record  ? tstep_dim
                     : a.kind == layout::Axis::Layer ? lay_dim
                                                     : ids[static_cast<std::size_t>(a.own)]);
    return dims;
  };
  for (const layout::Auxiliary& a : type.aux) {
    // Roles are numbered from 1, so role 1 fills AUXID3[0], the id that clear_kfcount() writes for
    // event files.
    int& id = slot.AUXID3[static_cast<std::size_t>(a.role - 1)];
    const int status = def_var(a.name, type_code(a.type), dim_ids(a.axes), id);
    if (status != 0) {
      if (std::string_view(a.name) == "KFEVENT") return fail(status, "Error creating netcdf variable KFEVENT");
      return fail(status, std::string("Error creating netCDF variable ") + a.name);
    }
  }
  data_dims = dim_ids(type.data);
  return true;
}

bool Creator::data_variables() {
  const int nvars = std::max(desc.NVARS, 0);
  // The slot's variable list is replaced, every entry reset, before any variable is defined.
  slot.vars.assign(static_cast<std::size_t>(nvars), VariableSlot{});
  // Every data variable has TSTEP as its outermost dimension, followed by the type's data axes.
  std::vector<int> dims = {tstep_dim};
  dims.insert(dims.end(), data_dims.begin(), data_dims.end());
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    const std::string vname = pad(desc.VNAME[i], NAMLEN3);
    const int vtype = desc.VTYPE[i];
    // Only M3INT, M3REAL and M3DBLE are accepted; any other type ends the creation with a warning
    // block ending in the type code, leaving the variables before it defined.
    if (vtype != M3INT && vtype != M3REAL && vtype != M3DBLE) {
      return warn_block({"Error creating netCDF variable " + vname + "for file " + lname16(), "Illegal data type"},
                        vtype);
    }
    VariableSlot& var = slot.var(v);
    var.VNAME = vname;
    var.UNITS = pad(desc.UNITS[i], NAMLEN3);
    var.VTYPE = vtype;
    int status = def_var(vname, vtype, dims, var.VARID3);
    if (status != 0) return fail(status, "Error creating netCDF variable " + std::string(trim(vname)));
    status = def.put_text(var.VARID3, "long_name", vname);
    if (status != 0)
      return fail(status, "Error creating  attribute LONG_NAME for variable " + std::string(trim(vname)));
    status = def.put_text(var.VARID3, "units", var.UNITS);
    // A failed UNITS attribute is reported as a warning block carrying the netCDF status, unlike
    // the other per-variable failures.
    if (status != 0) {
      return warn_block({"Error creating " + vname + " attribute UNITS for file " + lname16(), "netCDF error number"},
                        status);
    }
    status = def.put_text(var.VARID3, "var_desc", pad(desc.VDESC[i], DESCLEN3));
    if (status != 0)
      return fail(status, "Error creating  attribute VAR_DESC for variable " + std::string(trim(vname)));
  }
  return true;
}

bool Creator::extra_attributes() {
  for (int v = 1; v <= desc.NVARS; ++v) {
    const VariableSlot& var = slot.var(v);
    const std::string vname(trim(var.VNAME));
    const ExtraAttributes::Variable& extra = FATTS3.vars[static_cast<std::size_t>(v - 1)];
    // The count written as natts is clamped to 0 .. MAXATTS3, and only that many names and values
    // follow, each written as one float.
    const int count = std::clamp(extra.count, 0, MAXATTS3);
    int status = def.put_ints(var.VARID3, "natts", &count, 1);
    if (status != 0) return fail(status, "Error creating  attribute \"natts\" for variable " + vname);
    for (int a = 0; a < count; ++a) {
      const std::string name(trim(extra.names[static_cast<std::size_t>(a)]));
      status = def.put_floats(var.VARID3, name.c_str(), &extra.values[static_cast<std::size_t>(a)], 1);
      if (status != 0) return fail(status, "Error creating  attribute " + name + " for variable " + vname);
    }
  }
  return true;
}

bool Creator::clear_kfcount() {
  const std::size_t ncols = static_cast<std::size_t>(std::max(desc.NCOLS, 0));
  // One zeroed buffer of at most KFCOUNT_PIECE ints serves every write; with no columns or no rows
  // nothing is written.
  const std::vector<int> zeros(std::min(ncols, KFCOUNT_PIECE), 0);
  // KFCOUNT is the first auxiliary variable's id; this runs only after enddef(), when values can
  // be written.
  const int kfcount = slot.AUXID3[0];
  for (std::size_t row = 0; row < static_cast<std::size_t>(std::max(desc.NROWS, 0)); ++row) {
    for (std::size_t col = 0; col < ncols; col += KFCOUNT_PIECE) {
      const std::size_t start[2] = {row, col};
      const std::size_t count[2] = {1, std::min(KFCOUNT_PIECE, ncols - col)};
      const int status = def.put_values(kfcount, start, count, zeros.data());
      if (status != 0) return fail(status, "Error initializing KFCOUNT");
    }
  }
  return true;
}

}  // namespace

// Only a layer size that is too large refuses the file, with the size message and the path; HSIZE3
// is set only for types whose layer_at_creation is set.
Outcome settle_layer_size(int fid, const layout::FileType& type, const std::string& path) {
  const FileDescription& desc = FDESC3;
  FileSlot& slot = open_file_table().slot(fid);
  const layout::Shape shape{desc.NCOLS, desc.NROWS, desc.NLAYS, desc.NTHIK};
  long long hsize = 0;
  const layout::SizeFault fault = layout::layer_size(desc.FTYPE, shape, hsize);
  if (fault == layout::SizeFault::TooLarge)
    return Outcome::failure({message({layout::size_message(fault, desc.FTYPE, shape, slot.LNAME3), path})});
  if (type.layer_at_creation) slot.HSIZE3 = static_cast<int>(hsize);
  return {};
}

Outcome define_leading_attributes(int fid, HeaderDefiner& definer) {
  Creator c(fid, definer);
  // The step's boolean is dropped; any failure is already in the outcome.
  c.leading_attributes();
  return c.outcome;
}

Outcome define_gridded_layout(int fid, const layout::FileType* type, std::string_view pgname,
                              HeaderDefiner& definer) {
  Creator c(fid, definer);
  const FileDescription& desc = c.desc;
  // Used when no file type was found for FTYPE: a warning block ending in the FTYPE code.
  const auto illegal_type = [&] {
    return c.warn_block({"File creation error for file " + c.lname16(), "ILLEGAL FILE TYPE."}, desc.FTYPE);
  };
  // The steps run in this order and stop at the first failure; extra attributes are written only
  // for TSRIES3 files.
  if (!c.grid_attributes(pgname) || !c.dimensions() || !c.flag_variable() ||
      !(type ? c.type_layout(*type) : illegal_type()) || !c.data_variables() ||
      !(desc.FTYPE != TSRIES3 || c.extra_attributes()))
    return c.outcome;
  // The header is closed with enddef(); KFCOUNT is zeroed only for event files and only when
  // enddef() succeeded.
  if (const int s = definer.enddef(); s != 0) c.fail(s, "Error putting netCDF file into data mode.");
  else if (desc.FTYPE == KFEVNT3) c.clear_kfcount();
  // Files marked VOLATILE3 are synced to disk once the header is complete, unless a step failed.
  if (c.outcome.ok() && c.slot.VOLATILE3) {
    if (const int s = definer.sync(); s != 0) c.fail(s, "Error with disk synchronization");
  }
  return c.outcome;
}

bool creates_64bit_offsets(Outcome& outcome) {
  CreateState& cs = create_state();
  if (cs.FIRSTIME) {
    int status = 0;
    // A status above 0 means a bad value: a note is added and the default FALSE is used; this can
    // happen only on the first call.
    cs.OFFSET64 = envyn("VANTA_OFFSET_64", "Use NF_64BIT_OFFSET or not", false, status);
    if (status > 0) outcome.add(message({"Bad value for environment variable VANTA_OFFSET_64; using default FALSE"}));
    cs.FIRSTIME = false;
  }
  return cs.OFFSET64;
}

}  // namespace vanta
