// The output file of a firegrid run: one daily time step of the mean
// detection value ("CONC") and the detection count ("NUMBER").
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/output.hpp"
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

// The output of the run, while it is being written.
vanta::program::Output& output() {
  static vanta::program::Output file("firegrid");
  return file;
}

// A run that ends before its output is complete (through the exit routine
// or a failure) leaves no partial file: the earlier output stays as it was.
void discard_output_at_exit() { output().discard(); }

[[noreturn]] void abort_run(const std::string& message) {
  vanta::m3exit(PROGNAME, 0, 0, message.substr(0, 80), 2);
}

}  // namespace

void check_output(const Settings& s) {
  const std::string name = outfile_name(s);
  const std::string file = vanta::file_of(name);
  if (file.empty()) return;  // in memory: nothing on disk to lose
  std::string_view detections = vanta::trim(s.input_path);
  while (!detections.empty() && detections.front() == ' ') detections.remove_prefix(1);
  std::string log(512, ' ');
  vanta::nameval("LOGFILE", log);
  std::string scenario(512, ' ');
  vanta::nameval("SCENFILE", scenario);
  const std::vector<vanta::program::Input> inputs = {
      {std::string(detections), "the input HMS data file"},
      {"/dev/stdin", "standard input (the dialogue)"},
      {std::string(vanta::trim(scenario)), "the scenario file (SCENFILE)"},
      {std::string(vanta::trim(log)), "the log file (LOGFILE)"},
  };
  if (!vanta::program::output_is_no_input("firegrid", "output file", file, inputs) ||
      !vanta::program::output_is_no_input("firegrid", "output file", vanta::program::partial_name(file), inputs) ||
      !output().partial_is_free(file))
    quit(2);
}

void write_output(const Settings& s, const Grids& g) {
  describe_output(s);
  vanta::unit_write_line(vanta::STDOUT_UNIT, (vanta::ListLine() << 1 << s.key_date << 0).str());

  // The file is created under its partial name, and put at its own only
  // once it is complete and closed.
  const std::string name = outfile_name(s);
  const std::string file = vanta::file_of(name);
  if (!file.empty()) {
    if (!output().partial_is_free(file)) quit(2);
    std::atexit(discard_output_at_exit);
    // Were the name left as it is, the creation would remove the earlier file.
    if (!vanta::setenvvar(name, vanta::path_value_for(name, vanta::program::partial_name(file)))) {
      std::fflush(stdout);
      std::fprintf(stderr, "firegrid: cannot point the logical name %s at the output's partial file\n",
                   vanta::quoted(name).c_str());
      quit(2);
    }
  }
  {
    const vanta::program::EndingSignalsHeld held;
    if (!vanta::open3(s.outfile, vanta::FSCREA3, PROGNAME))
      abort_run("Could not open file " + vanta::quoted(outfile_name(s)) + " for output");
    // The library's own lock on the file (where it takes one) is shared with
    // this one, so that no other writer can come in between its close and
    // the rename.
    if (!file.empty() && !output().hold(file)) quit(2);
  }
  const int sdate = vanta::FDESC3.SDATE, stime = vanta::FDESC3.STIME;
  vanta::unit_write_line(vanta::STDOUT_UNIT, (vanta::ListLine() << "KB" << sdate << stime).str());

  const std::string write_error = "Error writing FIREDETECT" + std::string("from file ") + outfile_name(s);
  if (!vanta::write3(s.outfile, "CONC", sdate, stime, g.conc.data())) abort_run(write_error);
  if (!vanta::write3(s.outfile, "NUMBER", sdate, stime, g.count.data())) abort_run(write_error);
  // The run ends without the exit routine: close the file so that it is
  // complete on disk.
  if (!vanta::close3(s.outfile)) abort_run("Could not close file " + vanta::quoted(outfile_name(s)));
  if (!file.empty() && !output().commit()) quit(2);
}

}  // namespace firegrid
