// TEMPORARY stand-ins for routines that are being written on another branch
// (creation, description checks, the description report, closing).  They do
// just enough for opening and writing to be exercised; this file goes away
// as soon as the real routines are on main.
#include <string>

#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/create.hpp"
#include "vanta/store/fdesc.hpp"
#include "vanta/store/ncio.hpp"
#include "vanta/store/report.hpp"
#include "vanta/store/table.hpp"

namespace vanta {

// Accepts every name without examining it, so a file description is never rejected at this point.
bool ckdesc3(std::string_view) { return true; }

bool ckfile3(int fid) {
  int status = 0;
  // Header checks run only when VANTA_CHECK_HEADERS answers yes; its default is no, and then every
  // file passes.
  if (!envyn("VANTA_CHECK_HEADERS", "Perform file-header checks?", false, status)) return true;
  const FileSlot& s = open_file_table().slot(fid);
  // GDTYP must be below 7, and a gridded file also needs at least one column and one row; for
  // example, a GRDDED3 file with NCOLS 0 fails, while other types are judged on GDTYP alone.
  return s.GDTYP < 7 && (s.FTYPE != GRDDED3 || (s.NCOLS >= 1 && s.NROWS >= 1));
}

bool chkfil3(int fid) {
  const FileSlot& s = open_file_table().slot(fid);
  const FileDescription& d = FDESC3;
  // Only these six fields are compared with FDESC3, so files that differ in start date, grid
  // parameters or variable names still count as matching.
  return s.FTYPE == d.FTYPE && s.NVARS == d.NVARS && s.TSTEP == d.TSTEP && s.NCOLS == d.NCOLS &&
         s.NROWS == d.NROWS && s.NLAYS == d.NLAYS;
}

bool ckname(std::string_view) { return true; }

// Writes no log line.
void opnlog3(int, std::string_view, int) {}

// Always reports failure.
bool desc3(std::string_view) { return false; }

bool close3(std::string_view fname) {
  const int fid = name2fid(fname);
  // A result below 1 means no slot holds this name.
  if (fid < 1) {
    m3msg2("File \"" + std::string(fname) + "\" not currently open");
    return false;
  }
  FileSlot& s = open_file_table().slot(fid);
  // A slot without a netCDF handle is released without any library call.
  if (s.NCID3 >= 0) {
    const int ncid = s.NCID3;
    // If nc_close fails, the function returns before release_slot, so the slot stays claimed.
    if (nc::call("nc_close", [&] { return nc_close(ncid); }) != NC_NOERR) return false;
  }
  release_slot(fid);
  m3msg2("Closing file " + std::string(fname));
  return true;
}

bool syncfid(int fid) {
  const FileSlot& s = open_file_table().slot(fid);
  // A slot without a netCDF handle counts as synced.
  if (s.NCID3 < 0) return true;
  const int ncid = s.NCID3;
  return nc::call("nc_sync", [&] { return nc_sync(ncid); }) == NC_NOERR;
}

// Gridded files only.
bool crtfil3(std::string_view path, int fid, std::string_view pgname) {
  // The description comes from FDESC3, which the caller fills first; anything other than GRDDED3
  // is refused before a file is made.
  const FileDescription& d = FDESC3;
  FileSlot& s = open_file_table().slot(fid);
  if (d.FTYPE != GRDDED3) return false;
  int ncid = -1;
  const std::string file(trim(path));
  // NC_NOCLOBBER makes creation fail when the file already exists, so FSCREA3 removes the old file
  // beforehand.
  if (nc_create(file.c_str(), NC_NOCLOBBER | NC_SHARE, &ncid) != NC_NOERR) return false;
  auto put_int = [&](const char* name, int value) { nc_put_att_int(ncid, NC_GLOBAL, name, NC_INT, 1, &value); };
  auto put_dbl = [&](const char* name, double value) {
    nc_put_att_double(ncid, NC_GLOBAL, name, NC_DOUBLE, 1, &value);
  };
  auto put_text = [&](int varid, const char* name, const std::string& text) {
    nc_put_att_text(ncid, varid, name, text.size(), text.data());
  };
  put_int("FTYPE", d.FTYPE);
  put_int("SDATE", d.SDATE);
  put_int("STIME", d.STIME);
  put_int("TSTEP", d.TSTEP);
  put_int("NTHIK", d.NTHIK);
  put_int("NCOLS", d.NCOLS);
  put_int("NROWS", d.NROWS);
  put_int("NLAYS", d.NLAYS);
  put_int("NVARS", d.NVARS);
  put_int("GDTYP", d.GDTYP);
  put_dbl("P_ALP", d.P_ALP);
  put_dbl("P_BET", d.P_BET);
  put_dbl("P_GAM", d.P_GAM);
  put_dbl("XCENT", d.XCENT);
  put_dbl("YCENT", d.YCENT);
  put_dbl("XORIG", d.XORIG);
  put_dbl("YORIG", d.YORIG);
  put_dbl("XCELL", d.XCELL);
  put_dbl("YCELL", d.YCELL);
  put_int("VGTYP", d.VGTYP);
  nc_put_att_float(ncid, NC_GLOBAL, "VGTOP", NC_FLOAT, 1, &d.VGTOP);
  // VGLVLS gets NLAYS+1 level bounds; NLAYS 3 writes 4 floats.
  nc_put_att_float(ncid, NC_GLOBAL, "VGLVLS", NC_FLOAT, static_cast<std::size_t>(d.NLAYS + 1), d.VGLVLS.data());
  put_text(NC_GLOBAL, "GDNAM", pad(d.GDNAM, NAMLEN3));
  put_text(NC_GLOBAL, "UPNAM", pad(pgname, NAMLEN3));
  std::string list;
  // Each name is padded to NAMLEN3 and the names are joined, so 3 variables give 3*NAMLEN3
  // characters; the attribute is skipped when there are no variables.
  for (int v = 0; v < d.NVARS; ++v) list += pad(d.VNAME[static_cast<std::size_t>(v)], NAMLEN3);
  if (d.NVARS > 0) put_text(NC_GLOBAL, "VAR-LIST", list);
  int dims[5];
  // A positive step gives an unlimited record dimension, a zero step one record, and a negative
  // step the two records used in turn.
  nc_def_dim(ncid, "TSTEP", d.TSTEP > 0 ? NC_UNLIMITED : (d.TSTEP == 0 ? 1 : 2), &dims[0]);
  nc_def_dim(ncid, "DATE-TIME", 2, &dims[1]);
  nc_def_dim(ncid, "LAY", static_cast<std::size_t>(d.NLAYS), &dims[2]);
  int var_dim = 0;
  // VAR has at least length 1, so TFLAG can be defined even with no variables.
  nc_def_dim(ncid, "VAR", static_cast<std::size_t>(std::max(d.NVARS, 1)), &var_dim);
  nc_def_dim(ncid, "ROW", static_cast<std::size_t>(d.NROWS), &dims[3]);
  nc_def_dim(ncid, "COL", static_cast<std::size_t>(d.NCOLS), &dims[4]);
  const int flag_dims[3] = {dims[0], var_dim, dims[1]};
  nc_def_var(ncid, "TFLAG", NC_INT, 3, flag_dims, &s.TFLAGID3);
  const int data_dims[4] = {dims[0], dims[2], dims[3], dims[4]};
  // Variables are counted from 1 through s.var, while the description arrays are indexed from 0.
  s.vars.assign(static_cast<std::size_t>(d.NVARS), VariableSlot{});
  for (int v = 1; v <= d.NVARS; ++v) {
    VariableSlot& var = s.var(v);
    var.VNAME = pad(d.VNAME[static_cast<std::size_t>(v - 1)], NAMLEN3);
    var.UNITS = pad(d.UNITS[static_cast<std::size_t>(v - 1)], NAMLEN3);
    var.VTYPE = d.VTYPE[static_cast<std::size_t>(v - 1)];
    nc_def_var(ncid, std::string(trim(var.VNAME)).c_str(), var.VTYPE, 4, data_dims, &var.VARID3);
    put_text(var.VARID3, "units", var.UNITS);
  }
  if (nc_enddef(ncid) != NC_NOERR) return false;
  // The slot takes the handle and sizes only after definition mode has ended.
  s.NCID3 = ncid;
  s.FTYPE = d.FTYPE;
  s.SDATE = d.SDATE;
  s.STIME = d.STIME;
  s.TSTEP = d.TSTEP;
  // No records have been written yet.
  s.MXREC = 0;
  s.NVARS = d.NVARS;
  s.NCOLS = d.NCOLS;
  s.NROWS = d.NROWS;
  s.NLAYS = d.NLAYS;
  s.NTHIK = d.NTHIK;
  // Cells per layer: 10 columns by 20 rows gives 200; readers multiply this by NLAYS to get a
  // variable's size.
  s.HSIZE3 = d.NCOLS * d.NROWS;
  return true;
}

}  // namespace vanta
