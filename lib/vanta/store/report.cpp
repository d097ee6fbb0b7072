#include "vanta/store/report.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/fdesc.hpp"
#include "vanta/store/ncio.hpp"
#include "vanta/store/table.hpp"

namespace vanta {
namespace {

constexpr std::array<std::string_view, 7> SNAME = {
    "????????????????", "OLD:READ-ONLY", "OLD:READ-WRITE", "NEW(READ-WRITE )",
    "UNKNOWN(R-W)",     "NEW(CREAT/TRUNC)", "????????????????"};

constexpr std::array<std::string_view, 12> TYPNAME = {"UNKNOWN", "KFEVNT3", "DGRAPH3", "CUSTOM3",
                                                      "DCTNRY3", "GRDDED3", "BNDARY3", "IDDATA3",
                                                      "PROFIL3", "GRNEST3", "SMATRX3", "UNKNOWN"};


// One report line: the indent, then the text without trailing blanks.
void report(std::string_view text) { log_line("     " + std::string(trim(text))); }

std::string mode_text(int fstatus) { return pad(SNAME[static_cast<std::size_t>(std::clamp(fstatus, 0, 6))], 16); }

std::string type_name(int ftype) {
  return pad(TYPNAME[static_cast<std::size_t>(std::clamp(ftype, -4, 7) + 4)], 8);
}

std::string access_text(const FileSlot& s) {
  const char* text = s.VOLATILE3 ? (s.RDONLY3 ? "VOLATILE READONLY" : "VOLATILE READWRITE")
                                 : (s.RDONLY3 ? "READONLY" : "READWRITE");
  return pad(text, 20);
}

std::string start_line(const FileSlot& s) {
  return "Starting date and time" + right(s.SDATE, 9) + ":" + right_zero(s.STIME, 6, 6) + " (" +
         std::string(trim(dt2str(s.SDATE, s.STIME))) + ")";
}

}  // namespace

void opnlog3(int fid, std::string_view path, int fstatus) {
  const FileSlot& s = open_file_table().slot(fid);
  const LibraryState& st = library_state();

  std::string exec_id = pad(st.EXECID3, DESCLEN3);
  bool have_exec_id = true;
  if (s.NCID3 >= 0) {
    const int status = nc::get_att_text(s.NCID3, NC_GLOBAL, "EXEC_ID", exec_id, DESCLEN3);
    if (status != NC_NOERR) {
      exec_id = std::string(QMARK3);
      have_exec_id = false;
      log_line("");
      log_line("");
      log_line("     >>> WARNING in subroutine OPNLOG3 <<<");
      log_line("     Warning netCDF file header attribute EXEC_ID.");
      log_line(trim("     Not available for file:  " + pad(s.LNAME3, NAMLEN3)));
      log_line("     netCDF error number" + right(status, 5));
      log_line("");
      log_line("");
    } else if (exec_id.empty() || exec_id[0] == '\0') {
      exec_id = std::string(QMARK3);
    }
  }

  log_line("      ");
  report(quoted(trim(s.LNAME3)) + " opened as " + mode_text(fstatus));
  report("File name " + quoted(trim(path)));
  report("File type " + type_name(s.FTYPE));
  if (have_exec_id) report("Execution ID " + quoted(trim(exec_id)));
  report("Grid name " + quoted(trim(s.GDNAM)));

  std::string dims = "Dimensions: " + std::to_string(s.NROWS) + " rows, " + std::to_string(s.NCOLS) + " cols, " +
                     std::to_string(s.NLAYS) + " lays, " + std::to_string(s.NVARS) + " vbles";
  if (s.FTYPE == BNDARY3) dims += ", " + std::to_string(s.NTHIK) + " cells thick";
  if (s.FTYPE == KFEVNT3)
    dims += ", " + std::to_string(s.NTHIK) + " max recs/cell, " + std::to_string(s.MXREC) + " total recs";
  report(dims);

  switch (s.NCID3) {
    case BUFFILE3: report("BUFFERED \"file\" opened as " + access_text(s)); break;
    case VIRFILE3: report("VIRTUAL \"file\" opened as " + access_text(s)); break;
    case LSTFILE3: report("LIST-FILE SEQUENCE opened as " + access_text(s)); break;
    case BINFILE3: report("Native-binary file opened as " + access_text(s)); break;
    default: report("NetCDF ID: " + right(s.NCID3, 9) + "  opened as " + access_text(s)); break;
  }

  if (s.FTYPE == KFEVNT3) {
    report(start_line(s));
    report("Maximum current record number" + right_zero(s.MXREC, 11, 6));
  } else if (s.TSTEP == 0) {
    report("Time-independent data.");
  } else {
    report(start_line(s));
    report(pad("Timestep", 29) + right_zero(s.TSTEP, 11, 6) + " (" + std::string(trim(hhmmss(std::abs(s.TSTEP)))) +
           " hh:mm:ss)");
    report("Maximum current record number" + right(s.MXREC, 10));
  }
}

namespace {

// The header attributes desc3() reads from a netCDF file; each failed read
// is reported and counted.
struct HeaderReader {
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
    const int status =
        nc::call("nc_get_att_int", [&] { return nc_get_att_int(ncid, NC_GLOBAL, attribute, &field); });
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

void HeaderReader::extra_attributes(int v, const VariableSlot& var) {
  const std::string vname = pad(var.VNAME, NAMLEN3);
  const std::string where = " for variable " + quoted(vname) + " in file " + quoted(name);
  ExtraAttributes::Variable& extra = FATTS3.vars[static_cast<std::size_t>(v - 1)];
  int count = 0;
  int status = nc::call("nc_get_att_int", [&] { return nc_get_att_int(ncid, var.VARID3, "natts", &count); });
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
    status = nc::call("nc_get_att_float",
                      [&] { return nc_get_att_float(ncid, var.VARID3, attname, &extra.values[a]); });
    if (status != NC_NOERR) {
      failed(status, "Error reading attribute " + quoted(attname) + where);
      ++errors;
    }
  }
}

}  // namespace

bool desc3(std::string_view fname) {
  const int fid = name2fid(fname);
  if (fid <= 0) {
    m3warn("DESC3", 0, 0, "Invalid file name argument " + quoted(fname));
    return false;
  }
  const FileSlot& s = open_file_table().slot(fid);
  FileDescription& d = FDESC3;
  const LibraryState& st = library_state();

  d.FTYPE = s.FTYPE;
  d.NVARS = s.NVARS;
  const int nvars = std::clamp(s.NVARS, 0, static_cast<int>(s.vars.size()));
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    d.VNAME[i] = pad(s.var(v).VNAME, NAMLEN3);
    d.UNITS[i] = pad(s.var(v).UNITS, NAMLEN3);
    d.VTYPE[i] = s.var(v).VTYPE;
  }
  if (s.FTYPE != DCTNRY3) {
    d.SDATE = s.SDATE;
    d.STIME = s.STIME;
    d.TSTEP = s.TSTEP;
    d.MXREC = s.MXREC;
    d.NCOLS = s.NCOLS;
    d.NROWS = s.NROWS;
    d.NLAYS = s.NLAYS;
    d.NTHIK = s.NTHIK;
    d.GDTYP = s.GDTYP;
    d.P_ALP = s.P_ALP;
    d.P_BET = s.P_BET;
    d.P_GAM = s.P_GAM;
    d.XCENT = s.XCENT;
    d.YCENT = s.YCENT;
    d.XORIG = s.XORIG;
    d.YORIG = s.YORIG;
    d.XCELL = s.XCELL;
    d.YCELL = s.YCELL;
    d.GDNAM = pad(s.GDNAM, NAMLEN3);
    d.VGTYP = s.VGTYP;
    d.VGTOP = s.VGTOP;
    const int n = std::clamp(s.NLAYS + 1, 0, MAXLAYS3 + 1);
    std::copy_n(s.VGLVLS.begin(), n, d.VGLVLS.begin());
  }

  if (s.NCID3 == BUFFILE3) {
    d.EXEC_ID = pad(st.EXECID3, DESCLEN3);
    d.CDATE = d.WDATE = st.RUNDATE3;
    d.CTIME = d.WTIME = st.RUNTIME3;
    d.UPNAM = std::string(QMARK3);
    d.FDESC.fill(std::string(DESCLEN3, ' '));
    d.UPDSC.fill(std::string(DESCLEN3, ' '));
    return true;
  }
  if (s.VOLATILE3 && !syncfid(fid)) {
    m3warn("DESC3", 0, 0, "Error with disk synch for file " + pad(s.LNAME3, NAMLEN3));
    return false;
  }
  if (s.NCID3 == BINFILE3) {
    if (dscbin3(fid) != 0) return true;
    m3warn("DESC3", 0, 0, "Error reading header for BINFIL3 file " + std::string(fname));
    return false;
  }
  if (s.NCID3 < 0) return true;  // virtual and list files: the table's fields only

  HeaderReader r{s.NCID3, std::string(fname)};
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
  for (int v = 1; v <= nvars; ++v) {
    const int st_vd = nc::get_att_text(s.NCID3, s.var(v).VARID3, "var_desc", d.VDESC[static_cast<std::size_t>(v - 1)],
                                       DESCLEN3);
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

}  // namespace vanta
