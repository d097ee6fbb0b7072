// The stages of a firegrid run.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace firegrid {

// Ends the run with `status` after a failure has been reported (quit.cpp).
// Kept apart so that a harness driving the stages in one process can
// replace it.
[[noreturn]] void quit(int status);

struct Settings {
  int key_date = 0;  // YYYYDDD
  int ncols = 0, nrows = 0, third_size = 0;
  float cell_km = 0, xorig_km = 0, yorig_km = 0;
  float central_lon = 0, centre_lat = 0, parallel1 = 0, parallel2 = 0;
  std::string outfile;     // logical name of the output file, 150 characters
  std::string input_path;  // path of the detection file, 150 characters
};

// Detection counts and (after average()) mean values per cell, columns
// varying fastest.
struct Grids {
  std::size_t ncols = 0, nrows = 0;
  std::vector<float> count;
  std::vector<float> conc;
};

// What the detection file held, for the summary at the end of the run.
// Every record read is accepted, outside the grid or not positive.
struct Tally {
  long read = 0, accepted = 0, outside = 0, not_positive = 0;
  bool incomplete = false;  // a record cut short by the end of the file was dropped
};

int juldate(int yyyymmdd);
Settings read_dialogue();
int open_detection_file(const Settings& s);
Grids allocate_grids(const Settings& s);
Tally read_detections(int unit, Settings& s, Grids& g);
void average(Grids& g);

// The end-of-run summary, written to the log.
void log_summary(const Tally& t);

// Ends the run with status 2 when standard output could not be written.
void check_standard_output();

// Refuses an output file that is one of the run's inputs, or that another
// run is writing (status 2), before anything is written.
void check_output(const Settings& s);

// Creates the output file and writes the two grids as one daily step.  The
// file is written under its partial name and renamed to its own when it is
// complete: a run that fails or is killed leaves the earlier file as it
// was, or none.
void write_output(const Settings& s, const Grids& g);

}  // namespace firegrid
