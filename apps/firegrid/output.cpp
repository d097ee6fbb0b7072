// The output file of a firegrid run: one daily time step of the mean
// detection value ("CONC") and the detection count ("NUMBER").
#include <string>

#include "firegrid.hpp"
#include "vanta/vanta.hpp"

namespace firegrid {
namespace {

const std::string PROGNAME = vanta::pad("FIREGRID", vanta::NAMLEN3);

void describe_output(const Settings& s) {
  vanta::FileDescription& d = vanta::FDESC3;
  d.FTYPE = vanta::GRDDED3;
  d.SDATE = s.key_date;
  d.STIME = 0;
  d.TSTEP = 240000;
  d.MXREC = 1;
  d.NVARS = 2;
  d.NCOLS = s.ncols;
  d.NROWS = s.nrows;
  d.NLAYS = 1;
  d.NTHIK = 1;
  d.GDTYP = 2;  // Lambert conformal conic
  d.P_ALP = s.parallel1;
  d.P_BET = s.parallel2;
  d.P_GAM = s.central_lon;
  d.XCENT = s.central_lon;
  d.YCENT = s.centre_lat;
  // Products formed in single precision, then widened: a cell of 12 km is
  // exactly 12000 m.
  d.XORIG = static_cast<double>(s.xorig_km * 1000.0f);
  d.YORIG = static_cast<double>(s.yorig_km * 1000.0f);
  d.XCELL = static_cast<double>(s.cell_km * 1000.0f);
  d.YCELL = static_cast<double>(s.cell_km * 1000.0f);
  const char* names[2] = {"CONC", "NUMBER"};
  for (int v = 0; v < 2; ++v) {
    d.VNAME[static_cast<std::size_t>(v)] = vanta::pad(names[v], vanta::NAMLEN3);
    d.UNITS[static_cast<std::size_t>(v)] = vanta::pad("unk", vanta::NAMLEN3);
    d.VDESC[static_cast<std::size_t>(v)] = vanta::pad("griddeddata", vanta::DESCLEN3);
    d.VTYPE[static_cast<std::size_t>(v)] = vanta::M3REAL;
  }
}

std::string outfile_name(const Settings& s) {
  return s.outfile.substr(0, static_cast<std::size_t>(vanta::trimlen(s.outfile)));
}

[[noreturn]] void abort_run(const std::string& message) {
  vanta::m3exit(PROGNAME, 0, 0, message.substr(0, 80), 2);
}

}  // namespace

void write_output(const Settings& s, const Grids& g) {
  describe_output(s);
  vanta::unit_write_line(vanta::STDOUT_UNIT, (vanta::ListLine() << 1 << s.key_date << 0).str());

  if (!vanta::open3(s.outfile, vanta::FSCREA3, PROGNAME))
    abort_run("Could not open file " + vanta::quoted(outfile_name(s)) + " for output");
  const int sdate = vanta::FDESC3.SDATE, stime = vanta::FDESC3.STIME;
  vanta::unit_write_line(vanta::STDOUT_UNIT, (vanta::ListLine() << "KB" << sdate << stime).str());

  const std::string write_error = "Error writing FIREDETECT" + std::string("from file ") + outfile_name(s);
  if (!vanta::write3(s.outfile, "CONC", sdate, stime, g.conc.data())) abort_run(write_error);
  if (!vanta::write3(s.outfile, "NUMBER", sdate, stime, g.count.data())) abort_run(write_error);
  // The run ends without the exit routine: close the file so that it is
  // complete on disk.
  if (!vanta::close3(s.outfile)) abort_run("Could not close file " + vanta::quoted(outfile_name(s)));
}

}  // namespace firegrid
