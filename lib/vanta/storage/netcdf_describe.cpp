// netCDF files: what desc3() and the open report read from the header.
#include "vanta/storage/internal/netcdf.hpp"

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

// The header attributes desc3() reads; each failed read is told and
// counted.
struct Description {
  // The netCDF id every read goes through; describe() takes it from the file's slot.
  int ncid;
  std::string name;  // the logical name as the caller passed it
  // Gathers one message per failed read; describe() returns it, marked failed only when errors is
  // above zero.
  Outcome outcome{};
  // Counts the failures that make describe() fail; failed() alone does not count, so the EXEC_ID
  // failure is reported but not counted.
  int errors = 0;

  void failed(int status, const std::string& item) {
    outcome.add(message({"netCDF error number" + right(status, 9), item}));
  }
  // `what` names the attribute in the message and may differ from the attribute read, as
  // lines("FILEDESC", "FDESC", ...) shows.
  void global_failed(int status, const char* what) {
    failed(status, std::string("netCDF file header attribute ") + what + " not available for file " + quoted(name));
    ++errors;
  }
  void text(const char* attribute, const char* what, std::string& field, std::size_t width) {
    const int status = nc::get_att_text(ncid, NC_GLOBAL, attribute, field, width);
    if (status != NC_NOERR) global_failed(status, what);
  }
  void integer(const char* attribute, int& field) {
    const int status = nc::get_att(ncid, NC_GLOBAL, attribute, std::span<int>(&field, 1), name, &outcome);
    if (status != NC_NOERR) global_failed(status, attribute);
  }
  // 60 lines of 80 characters held as one attribute.
  void lines(const char* attribute, const char* what, std::array<std::string, MAXDESC3>& field) {
    std::string all;
    // The whole attribute is read as one string of up to MAXDESC3 * DESCLEN3 characters, then cut
    // into lines.
    const int status = nc::get_att_text(ncid, NC_GLOBAL, attribute, all, MAXDESC3 * DESCLEN3);
    if (status != NC_NOERR) {
      global_failed(status, what);
      return;
    }
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = all.substr(i * DESCLEN3, DESCLEN3);
  }
  void extra_attributes(int v, const VariableSlot& var);
};

// A failed natts read gives up on this variable, while a failed name or value read skips only that
// attribute and moves on to the next.
void Description::extra_attributes(int v, const VariableSlot& var) {
  const std::string vname = pad(var.VNAME, NAMLEN3);
  const std::string where = " for variable " + quoted(vname) + " in file " + quoted(name);
  // v counts from one, as the file's variables do, so its entry is v - 1.
  ExtraAttributes::Variable& extra = FATTS3.vars[static_cast<std::size_t>(v - 1)];
  int count = 0;
  int status = nc::get_att(ncid, var.VARID3, "natts", std::span<int>(&count, 1), name, &outcome);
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
      // The message counts attributes from one: for i = 1 it says 5, while netCDF's zero-based
      // attnum is 4.
      failed(status, "Error reading attribute " + right(4 + i, 9) + " " + where);
      ++errors;
      continue;
    }
    // Attribute i of the loop fills entry i - 1 of the names and values tables.
    const std::size_t a = static_cast<std::size_t>(i - 1);
    extra.names[a] = pad(attname, NAMLEN3);
    // Each extra attribute is read as a single float value.
    status = nc::get_att(ncid, var.VARID3, attname, std::span<float>(&extra.values[a], 1), name, &outcome);
    if (status != NC_NOERR) {
      failed(status, "Error reading attribute " + quoted(attname) + where);
      ++errors;
    }
  }
}

}  // namespace

// Fills the shared FDESC3 from the header of the open file. Every read is tried even after another
// has failed, so one call reports all failures together.
Outcome NetcdfFile::describe(std::string_view fname) {
  const int fid = this->fid();
  const FileSlot& s = open_file_table().slot(fid);
  FileDescription& d = FDESC3;
  Description r{s.NCID3, std::string(fname)};
  // EXEC_ID is read here rather than through r.text, so its failure only adds a message and its
  // field is filled with QMARK3.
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
  // The count is kept within the slot's variable table so s.var(v) stays in range. NVARS 5 with 3
  // entries gives 3, and a negative NVARS gives 0, which skips the loop.
  const int nvars = std::clamp(s.NVARS, 0, static_cast<int>(s.vars.size()));
  for (int v = 1; v <= nvars; ++v) {
    const int st_vd =
        nc::get_att_text(s.NCID3, s.var(v).VARID3, "var_desc", d.VDESC[static_cast<std::size_t>(v - 1)], DESCLEN3);
    if (st_vd != NC_NOERR) {
      r.failed(st_vd, "Error reading netCDF variable attribute \"var_desc\" for file " + quoted(r.name));
      ++r.errors;
    }
  }
  // Only TSRIES3 files have their extra per-variable attributes read.
  if (s.FTYPE == TSRIES3)
    for (int v = 1; v <= nvars; ++v) r.extra_attributes(v, s.var(v));

  if (r.errors > 0) r.outcome.fail(warning("DESC3", 0, 0, "Error(s) in DESC3(" + std::string(fname) + ")"));
  return r.outcome;
}

// On success, an empty text or one starting with NUL is replaced by QMARK3. On a failed read, text
// also becomes QMARK3 and a warning is returned.
Outcome NetcdfFile::exec_id(std::string& text) {
  const FileSlot& s = slot();
  const int status = nc::get_att_text(s.NCID3, NC_GLOBAL, "EXEC_ID", text, DESCLEN3);
  if (status == NC_NOERR) {
    // The empty check comes first, so text[0] is read only when the string holds a character.
    if (text.empty() || text[0] == '\0') text = std::string(QMARK3);
    return {};
  }
  text = std::string(QMARK3);
  return routine_warning("OPNLOG3", trimmed({"Warning netCDF file header attribute EXEC_ID.",
                                            "Not available for file:  " + s.LNAME3,
                                            "netCDF error number" + right(status, 5)}));
}

std::string NetcdfFile::access_line(const std::string& access) const {
  return "NetCDF ID: " + right(slot().NCID3, 9) + "  opened as " + access;
}

// g starts from the slot's VGTYP and VGTOP, then each attribute is read again from the header.
// Each read keeps its own status; VGTOP is read only when with_top is set.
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

}  // namespace vanta
