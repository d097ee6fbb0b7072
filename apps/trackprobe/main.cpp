#include <cstdio>
#include <cstring>
#include <string>

#include "common/program.hpp"
#include "trackprobe.hpp"
#include "vanta/foundation/units.hpp"

namespace {

constexpr const char* USAGE =
    "usage: trackprobe\n"
    "\n"
    "Samples a model's 3-D concentrations along a list of observations into a\n"
    "comma-separated table.  Settings come from the environment:\n"
    "  gname        grid name in the grid description file (GRIDDESC)\n"
    "  input_data   logical name of the observation file: a header line, then\n"
    "               records JDAY UTC-seconds LAT LONG HEIGHT OBS1 .. OBSn\n"
    "  output_data  logical name of the output table\n"
    "  numberobs    number of observed values per record (n)\n"
    "  nlayers      number of model layers to search\n"
    "  tzone        hours to subtract from UTC for the local standard time\n"
    "  aglopt       1: heights above ground; otherwise above sea level\n"
    "Model files (logical names): vora_conc (concentrations), metcro_3d\n"
    "(layer-top heights ZF), gridcro_2d (terrain height HT).  The log goes to\n"
    "LOGFILE when set.\n"
    "\n"
    "The grid named by gname must place points as the grid of vora_conc does\n"
    "(projection, origin and cell size; its size may differ): otherwise the run\n"
    "ends with status 2 before the table's first line.  tzone must lie in\n"
    "-24..24 (status 2).\n"
    "\n"
    "The table is written as TABLE.part beside its final name, locked against a\n"
    "second run (which is refused with status 2, naming the process that holds\n"
    "it), and renamed to its name only when it is complete: a run that fails or\n"
    "is killed leaves the earlier table as it was, or none.  A table that names\n"
    "one of the run's input files is refused (status 2) before anything is\n"
    "written.  Observed values are written F12.4, or E12.4 where F12.4 would\n"
    "show fewer than three significant digits.\n"
    "\n"
    "Records are sampled at the UTC date of their local date JDAY.  Records\n"
    "whose UTC lies outside 0..86399, whose JDAY is not a date, or whose\n"
    "position the projection cannot convert are skipped with one warning in the\n"
    "log each (naming the first record's line).  At the end one line on\n"
    "standard error and in the log counts the records read, used and skipped\n"
    "(outside the grid, and for the reasons above when there are any), the\n"
    "records that ran on past their line (numberobs larger than the line holds)\n"
    "and the values written as missing.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace trackprobe;
  if (const int status = vanta::program::handle_arguments(argc, argv, "trackprobe", USAGE); status >= 0)
    return status;
  const Settings settings = read_settings();
  const int observations = open_observations(settings);
  open_model();
  check_grid(settings);
  // The inputs are known and open: the table may be none of them.
  check_table_is_no_input(settings);
  table().open(settings);
  write_header(settings);

  std::string header;
  if (const int status = vanta::unit_read_line(observations, header); status != 0) {
    std::fflush(stdout);
    if (status < 0)
      std::fprintf(stderr, "trackprobe: the observation file has no header line\n");
    else
      std::fprintf(stderr, "trackprobe: cannot read the observation file: %s\n", std::strerror(status));
    quit(2);
  }
  const Tally tally = process(observations, settings);
  table().close();
  const std::string line = summary(tally);
  // Progress lines that could not be written are a failure of the run too.
  if (!vanta::program::standard_output_written("trackprobe")) return 2;
  std::fprintf(stderr, "trackprobe: %s\n", line.c_str());
  return 0;
}
