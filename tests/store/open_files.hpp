// Test files in the store's netCDF layout, written with the netCDF C API
// directly (so that opening and writing can be tested without the store's
// own creator), and small readers for checking what the store wrote.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/descriptions.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/core/internal/table.hpp"

namespace vanta::test {

// Wraps a netCDF call in a gtest ASSERT_EQ, so a failure returns from the enclosing function and
// the message shows the call's own text. It can therefore be used only inside functions that
// return void, such as make_file.
#define NC_OK(call) ASSERT_EQ((call), NC_NOERR) << #call

struct Var {
  std::string name;
  int type = M3REAL;
  std::string units = "ppmV";
};

// Header contents of a test file; every field has a sound default (a
// gridded hourly file of 5 columns, 4 rows, 3 layers and two variables).
struct Layout {
  int ftype = GRDDED3;
  int sdate = 2011001, stime = 0, tstep = 10000;
  int ncols = 5, nrows = 4, nlays = 3, nthik = 1;
  int gdtyp = 2;
  double p_alp = 33, p_bet = 45, p_gam = -97, xcent = -97, ycent = 40;
  double xorig = -2556000, yorig = -1728000, xcell = 12000, ycell = 12000;
  int vgtyp = 7;
  float vgtop = 5000;
  std::vector<float> vglvls = {1.0f, 0.99f, 0.97f, 0.9f};
  std::string gdnam = "TESTGRID";
  std::vector<Var> vars = {{"O3", M3REAL, "ppmV"}, {"NO2", M3REAL, "ppbV"}};
  // Any negative value writes the real count of vars; zero or more is written as NVARS as given,
  // so the header can disagree with the variable list.
  int nvars_attribute = -1;          // NVARS to record when not the list size
  std::set<std::string> omit;        // global attributes or variables to leave out
  // These are filled only when TFLAG is not omitted and the file is not an event file. Each record
  // is all zeros.
  int records = 0;                   // records of TFLAG to fill (unlimited TSTEP)
  int cmode = 0;                     // format flags of the file, beside NC_CLOBBER
};

// Writes the global attributes first, then the dimensions and variables, then ends define mode. It
// fills TFLAG records last, because data can be written only after nc_enddef.
inline void make_file(const std::string& path, const Layout& l) {
  int ncid = -1;
  NC_OK(nc_create(path.c_str(), NC_CLOBBER | l.cmode, &ncid));
  // The omit set is checked for attributes and variables alike, but never for dimensions, so a
  // variable left out still has its dimensions defined.
  const auto keep = [&](const char* name) { return l.omit.count(name) == 0; };
  const auto put_int = [&](const char* name, int value) {
    if (keep(name)) { NC_OK(nc_put_att_int(ncid, NC_GLOBAL, name, NC_INT, 1, &value)); }
  };
  const auto put_double = [&](const char* name, double value) {
    if (keep(name)) { NC_OK(nc_put_att_double(ncid, NC_GLOBAL, name, NC_DOUBLE, 1, &value)); }
  };
  const auto put_text = [&](int varid, const char* name, const std::string& text) {
    if (keep(name)) { NC_OK(nc_put_att_text(ncid, varid, name, text.size(), text.data())); }
  };
  const int nvars = static_cast<int>(l.vars.size());
  put_text(NC_GLOBAL, "EXEC_ID", pad("TEST", 80));
  put_int("FTYPE", l.ftype);
  put_int("SDATE", l.sdate);
  put_int("STIME", l.stime);
  put_int("TSTEP", l.tstep);
  put_int("NTHIK", l.nthik);
  put_int("NCOLS", l.ncols);
  put_int("NROWS", l.nrows);
  put_int("NLAYS", l.nlays);
  put_int("NVARS", l.nvars_attribute >= 0 ? l.nvars_attribute : nvars);
  put_int("GDTYP", l.gdtyp);
  put_double("P_ALP", l.p_alp);
  put_double("P_BET", l.p_bet);
  put_double("P_GAM", l.p_gam);
  put_double("XCENT", l.xcent);
  put_double("YCENT", l.ycent);
  put_double("XORIG", l.xorig);
  put_double("YORIG", l.yorig);
  put_double("XCELL", l.xcell);
  put_double("YCELL", l.ycell);
  put_int("VGTYP", l.vgtyp);
  if (keep("VGTOP")) {
    NC_OK(nc_put_att_float(ncid, NC_GLOBAL, "VGTOP", NC_FLOAT, 1, &l.vgtop));
  }
  if (keep("VGLVLS")) {
    NC_OK(nc_put_att_float(ncid, NC_GLOBAL, "VGLVLS", NC_FLOAT, l.vglvls.size(), l.vglvls.data()));
  }
  put_text(NC_GLOBAL, "GDNAM", pad(l.gdnam, 16));
  put_text(NC_GLOBAL, "UPNAM", pad("MAKER", 16));
  std::string list;
  for (const Var& v : l.vars) list += pad(v.name, 16);
  // With an empty variable list, VAR-LIST is left out altogether, not written as empty text.
  if (nvars > 0) put_text(NC_GLOBAL, "VAR-LIST", list);
  put_text(NC_GLOBAL, "FILEDESC", pad("test file", 4800));
  put_text(NC_GLOBAL, "HISTORY", pad("made by the test", 4800));

  // Uses EXPECT rather than NC_OK because this lambda returns a value, and an ASSERT cannot be
  // used there.
  const auto dim = [&](const char* name, std::size_t size) {
    int id = -1;
    EXPECT_EQ(nc_def_dim(ncid, name, size, &id), NC_NOERR) << name;
    return id;
  };
  const bool event = l.ftype == KFEVNT3;
  // A positive time step, or an event file, gives an unlimited TSTEP. A step of 0 fixes it at 1
  // record and a negative step at 2. For example, the default 10000 is unlimited.
  const int tstep = dim("TSTEP", (l.tstep > 0 || event) ? NC_UNLIMITED : (l.tstep == 0 ? 1 : 2));
  // Event files get 5 date-time entries per record; all other types get 2.
  const int datetime = dim("DATE-TIME", event ? 5 : 2);
  const int lay = dim("LAY", static_cast<std::size_t>(l.nlays));
  // VAR is never shorter than 1, so TFLAG keeps a valid shape for a file with no variables.
  const int var = dim("VAR", static_cast<std::size_t>(std::max(nvars, 1)));
  const auto nc_var = [&](const char* name, nc_type type, std::vector<int> dims) {
    int id = -1;
    if (keep(name)) {
      EXPECT_EQ(nc_def_var(ncid, name, type, static_cast<int>(dims.size()), dims.data(), &id), NC_NOERR) << name;
    }
    return id;
  };
  std::vector<int> data_dims;
  const auto cols = static_cast<std::size_t>(l.ncols), rows = static_cast<std::size_t>(l.nrows);
  // Each file type chooses the dimensions its data variables get. Some types also define their own
  // index variables here.
  switch (l.ftype) {
    case GRDDED3:
    case TSRIES3:
    case PTRFLY3: {
      const int row = dim("ROW", rows), col = dim("COL", cols);
      data_dims = {tstep, lay, row, col};
      break;
    }
    case BNDARY3: {
      // The perimeter is 2*NTHIK*(NCOLS+NROWS+2*NTHIK). With the defaults of 1, 5 and 4, that is
      // 2*1*(5+4+2) = 22.
      const int perim = dim("PERIM", 2 * static_cast<std::size_t>(l.nthik) * (cols + rows + 2 * l.nthik));
      data_dims = {tstep, lay, perim};
      break;
    }
    case CUSTOM3:
      data_dims = {tstep, lay, dim("COL", cols)};
      break;
    case IDDATA3: {
      const int site = dim("SITE-NO", rows);
      data_dims = {tstep, lay, site};
      break;
    }
    case PROFIL3:
    case GRNEST3: {
      const int site = dim("SITE-NO", rows), level = dim("LEVEL", cols);
      // PROFIL3 data carries a layer dimension; GRNEST3 data does not.
      data_dims = l.ftype == PROFIL3 ? std::vector<int>{tstep, lay, site, level} : std::vector<int>{tstep, site, level};
      break;
    }
    case SMATRX3: {
      const int row = dim("ROW-NO", rows), coef = dim("SP-COEF-NO", cols);
      // SMATRX3 data has no layer dimension, and ROW-NO is used only by COL-COUNT.
      data_dims = {tstep, coef};
      nc_var("COL-COUNT", NC_INT, {tstep, row});
      nc_var("COEFF-INDEX", NC_INT, {tstep, coef});
      break;
    }
    case KFEVNT3: {
      // The length of CELL-EVENT is taken from NTHIK.
      const int cell = dim("CELL-EVENT", static_cast<std::size_t>(l.nthik));
      const int row = dim("ROW", rows), col = dim("COL", cols);
      data_dims = {tstep, lay};
      nc_var("KFCOUNT", NC_INT, {row, col});
      for (const char* name : {"KFEVENT", "KFSDATE", "KFSTIME", "KFLNGTH"}) nc_var(name, NC_INT, {row, col, cell});
      break;
    }
    default:
      data_dims = {tstep, lay};
  }
  // The id stays -1 unless the switch defined SITE-NO. It is used only for the three types that
  // did.
  const int site = [&] { int id = -1; nc_inq_dimid(ncid, "SITE-NO", &id); return id; }();
  if (l.ftype == IDDATA3 || l.ftype == PROFIL3 || l.ftype == GRNEST3) {
    nc_var("ID-COUNT", NC_INT, {tstep});
    nc_var("ID", NC_INT, {tstep, site});
  }
  if (l.ftype == PROFIL3) {
    nc_var("LEVEL-COUNT", NC_INT, {tstep, site});
    for (const char* name : {"X", "Y", "Z"}) nc_var(name, NC_FLOAT, {tstep, site});
  }
  if (l.ftype == GRNEST3) {
    for (const char* name : {"WIN-COLS", "WIN-ROWS", "WIN-LEVS"}) nc_var(name, NC_INT, {tstep, site});
    for (const char* name : {"X", "Y", "DX", "DY"}) nc_var(name, NC_DOUBLE, {tstep, site});
  }
  // TFLAG is per record for event files and per record and variable for all others. It is -1 when
  // omitted, which also skips the record fill below.
  const int tflag = event ? nc_var("TFLAG", NC_INT, {tstep, datetime}) : nc_var("TFLAG", NC_INT, {tstep, var, datetime});
  for (const Var& v : l.vars) {
    const int id = nc_var(v.name.c_str(), v.type, data_dims);
    // Units are put only on variables that were actually defined, not on omitted ones.
    if (id >= 0) put_text(id, "units", pad(v.units, 16));
  }
  NC_OK(nc_enddef(ncid));
  // Each record writes a block of 1 × max(nvars,1) × 2 ints, which is 4 zeros for the two default
  // variables. Writing record r on an unlimited TSTEP extends it to r+1 records.
  for (int r = 0; r < l.records && tflag >= 0 && !event; ++r) {
    const std::vector<int> flags(2 * static_cast<std::size_t>(std::max(nvars, 1)), 0);
    const std::size_t start[3] = {static_cast<std::size_t>(r), 0, 0};
    const std::size_t count[3] = {1, static_cast<std::size_t>(std::max(nvars, 1)), 2};
    NC_OK(nc_put_vara_int(ncid, tflag, start, count, flags.data()));
  }
  NC_OK(nc_close(ncid));
}

// The description record for a layout, as a caller would fill it.
inline void describe(const Layout& l) {
  // Resets the global description before filling it, so nothing from an earlier test carries over.
  FileDescription& d = FDESC3;
  d = FileDescription{};
  d.FTYPE = l.ftype;
  d.SDATE = l.sdate;
  d.STIME = l.stime;
  d.TSTEP = l.tstep;
  d.NCOLS = l.ncols;
  d.NROWS = l.nrows;
  d.NLAYS = l.nlays;
  d.NTHIK = l.nthik;
  d.GDTYP = l.gdtyp;
  d.P_ALP = l.p_alp;
  d.P_BET = l.p_bet;
  d.P_GAM = l.p_gam;
  d.XCENT = l.xcent;
  d.YCENT = l.ycent;
  d.XORIG = l.xorig;
  d.YORIG = l.yorig;
  d.XCELL = l.xcell;
  d.YCELL = l.ycell;
  d.VGTYP = l.vgtyp;
  d.VGTOP = l.vgtop;
  // Copies the levels into the front of the fixed array. Later entries keep the values of the
  // reset.
  std::copy(l.vglvls.begin(), l.vglvls.end(), d.VGLVLS.begin());
  d.GDNAM = pad(l.gdnam, 16);
  // This is always the list size, unlike the NVARS override in make_file. A test can therefore
  // make the file header and the description disagree.
  d.NVARS = static_cast<int>(l.vars.size());
  for (std::size_t v = 0; v < l.vars.size(); ++v) {
    const Var& var = l.vars[v];
    // Each variable gets its index, units and a description built from its name.
    describe_variable(static_cast<int>(v), var.name, var.units, var.name + " test variable", var.type);
  }
  for (auto& line : d.FDESC) line = pad("", 80);
  for (auto& line : d.UPDSC) line = pad("", 80);
}

// Number of file descriptors this process has open: how a test sees that a
// failed open left no netCDF file behind.
inline int open_descriptors() {
  // The count includes the directory's own descriptor and its dot entries, so it is meaningful
  // only as a before/after comparison. It returns 0 when the directory cannot be opened.
  int n = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++n;
    ::closedir(dir);
  }
  return n;
}

// Closes whatever netCDF files the table still holds, before a test's
// library state is thrown away.
inline void close_table_files() {
  OpenFileTable& t = open_file_table();
  // Visits every fid from 1 to MAXFILES3. It closes the netCDF ids of used slots and marks every
  // slot's name as QMARK3, whether it was in use or not.
  for (int fid = 1; fid <= MAXFILES3; ++fid) {
    FileSlot& s = t.slot(fid);
    if (s.in_use() && s.NCID3 >= 0) nc_close(s.NCID3);
    s.LNAME3 = std::string(QMARK3);
  }
}

// Readers of what a file holds, through the netCDF C API.
struct NcFile {
  int id = -1;
  // Opens the file read-only and records a test failure if it cannot.
  explicit NcFile(const std::string& path) { EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR) << path; }
  ~NcFile() {
    // Closes only an id that the constructor set to a valid value.
    if (id >= 0) nc_close(id);
  }
  int varid(const char* name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id, name, &v), NC_NOERR) << name;
    return v;
  }
  // Returns the current length of TSTEP. For an unlimited dimension, that is the number of records
  // written so far.
  std::size_t records() const {
    int dim = -1;
    std::size_t n = 0;
    nc_inq_dimid(id, "TSTEP", &dim);
    nc_inq_dimlen(id, dim, &n);
    return n;
  }
  // Returns the raw bytes of the attribute, padding included. A missing attribute returns the
  // marker text instead.
  std::string text(const char* name) const {
    std::size_t n = 0;
    if (nc_inq_attlen(id, NC_GLOBAL, name, &n) != NC_NOERR) return "<absent>";
    std::string s(n, '\0');
    nc_get_att_text(id, NC_GLOBAL, name, s.data());
    return s;
  }
  // The values of one record of a variable (all of its other indices).
  template <class T>
  std::vector<T> record(const char* name, int rec) const {
    // rec counts from 1, and the first dimension is taken as the record. Every other dimension is
    // read whole. For the default O3 (LAY, ROW, COL), that gives 3*4*5 = 60 values.
    const int v = varid(name);
    int ndims = 0;
    nc_inq_varndims(id, v, &ndims);
    std::vector<int> dims(static_cast<std::size_t>(ndims));
    nc_inq_vardimid(id, v, dims.data());
    std::vector<std::size_t> start(dims.size(), 0), count(dims.size(), 1);
    start[0] = static_cast<std::size_t>(rec - 1);
    std::size_t n = 1;
    for (std::size_t i = 1; i < dims.size(); ++i) {
      nc_inq_dimlen(id, dims[i], &count[i]);
      n *= count[i];
    }
    std::vector<T> out(n);
    int status = NC_NOERR;
    // The read call is chosen by the element type at compile time. Only int, float and double have
    // a matching call.
    if constexpr (std::is_same_v<T, int>) status = nc_get_vara_int(id, v, start.data(), count.data(), out.data());
    if constexpr (std::is_same_v<T, float>) status = nc_get_vara_float(id, v, start.data(), count.data(), out.data());
    if constexpr (std::is_same_v<T, double>) status = nc_get_vara_double(id, v, start.data(), count.data(), out.data());
    EXPECT_EQ(status, NC_NOERR) << name << " record " << rec;
    return out;
  }
};

}  // namespace vanta::test
