// The stages of a trackprobe run.
#pragma once

#include <string>
#include <vector>

namespace trackprobe {

// Ends the run with `status` after a failure has been reported (quit.cpp).
// Kept apart so that a harness driving the stages in one process can
// replace it.
[[noreturn]] void quit(int status);

// Settings from the environment.
struct Settings {
  std::string gname;        // grid name in the grid description file (20 characters)
  std::string input_name;   // logical name of the observation file (120 characters)
  std::string output_name;  // logical name of the output table (120 characters)
  int nobs = 0;             // observed values per record
  int nlays = 0;            // model layers taken from the meteorology file
  int tzone = 0;            // hours to subtract from UTC for the local standard time
  int aglopt = 0;           // 1: heights above ground; otherwise above sea level
};

struct Observation {
  int jday = 0;  // YYYYDDD, local standard time
  int utc = 0;   // seconds since 00:00 UTC
  float lat = 0, lon = 0, height = 0;
  std::vector<float> obs;
};

// Where and when an observation samples the model.
struct Placement {
  int sdate = 0, stime = 0;  // sampling date and whole hour
  float local_time = 0;      // hours
  int col = 0, row = 0;      // cell holding the observation
  int ncols = 0, nrows = 0;  // the grid's size
  bool inside = false;
  float height_agl = 0;
  int layer = 1;
};

Settings read_settings();
int open_observations(const Settings& s);
int open_table(const Settings& s);
void open_model();
void write_header(int table, const Settings& s);

// Reads the next observation record; false at the end of the file.
bool read_observation(int unit, const Settings& s, Observation& o);

Placement place(const Settings& s, const Observation& o);
void sample(int table, const Settings& s, const Observation& o, const Placement& p);

}  // namespace trackprobe
