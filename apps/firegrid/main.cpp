/*
 * Runs firegrid's stages in order. It handles the arguments, reads the dialogue, opens the
 * detection file and checks the output before any grid is allocated. It then tallies detections
 * into the grids, forms the means, writes the output and logs the summary. A failing stage reports
 * the failure and ends the run itself, so main returns 0 only when every stage has passed.
 */
#include "common/program.hpp"
#include "firegrid.hpp"

namespace {

constexpr const char* USAGE =
    "usage: firegrid < DIALOGUE\n"
    "\n"
    "Grids one day of satellite fire detections into a one-layer gridded file.\n"
    "Reads six dialogue lines on standard input; columns 1-20 of each line are a\n"
    "label, the value starts in column 21:\n"
    "  1  key date: year month day            (e.g. 2011 07 15)\n"
    "  2  grid size: NCOLS NROWS (third value unused)\n"
    "  3  grid spacing: cell size, origin X, origin Y, in km\n"
    "  4  projection: central longitude, centre latitude, standard parallels 1 and 2\n"
    "     (a first parallel beyond +-90 becomes 60/30 on the centre's hemisphere)\n"
    "  5  output file's logical name (an environment variable holding its path)\n"
    "  6  detection file: a header line, then records of column, row, value\n"
    "Writes the mean detection value (CONC, -9.0 where none) and the count\n"
    "(NUMBER) per cell for the key date.  The log goes to LOGFILE when set; it\n"
    "ends with the number of records read, accepted, outside the grid and not\n"
    "positive.\n"
    "\n"
    "The output is written as PATH.part beside its path, locked against a second\n"
    "run (which is refused with status 2, naming the process that holds it), and\n"
    "renamed to its path only when it is complete: a run that fails or is killed\n"
    "leaves the earlier file as it was, or none.  An output that is one of the\n"
    "run's input files (the detection file, the dialogue, SCENFILE, the log) is\n"
    "refused with status 2 before anything is written.\n";

}  // namespace

int main(int argc, char** argv) {
  // -1 means there were no arguments; any other status (help, version or a refused argument) is
  // returned at once.
  if (const int status = vanta::program::handle_arguments(argc, argv, "firegrid", USAGE); status >= 0)
    return status;
  firegrid::Settings settings = firegrid::read_dialogue();
  const int unit = firegrid::open_detection_file(settings);
  // The output can be checked only once the dialogue has named it, but it is checked before any
  // detection is read, so a clash is refused before any work is done.
  firegrid::check_output(settings);
  firegrid::Grids grids = firegrid::allocate_grids(settings);
  const firegrid::Tally tally = firegrid::read_detections(unit, settings, grids);
  firegrid::average(grids);
  // Checked before writing, so a failed echo is reported before the output replaces the earlier
  // file.
  firegrid::check_standard_output();
  firegrid::write_output(settings, grids);
  firegrid::log_summary(tally);
  // Checked again because write_output also writes lines to standard output.
  firegrid::check_standard_output();
  return 0;
}
