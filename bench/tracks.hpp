// Observation tracks of the read benchmarks, by shape, and the reads they
// need at least.
#pragma once

#include <string>

namespace bench {

// The grid the tracks lie on: the bench grid of bench_data (Lambert, 12 km
// cells centred on 97W 40N).
struct TrackGrid {
  int ncols = 0, nrows = 0;
  int sdate = 0;   // the first day
  int nsteps = 0;  // hourly steps from sdate 00:00
  int ndays = 1;   // days the track spans (multi-day shapes)
};

// Writes the track of shape `shape` with `nobs` records to `path`: flight,
// stations (sites in turn, 24 hours each), stations-by-time (the same
// records sorted by time), dense (a line across the grid over the hours),
// swath (a band across the grid within seven minutes), days (a dense track
// over every day).  False for an unknown shape.
bool write_track(const std::string& shape, const std::string& path, const TrackGrid& g, int nobs);

// The floor of a run over `track`: for every record inside the grid, the
// reads it needs and nothing more, straight through netCDF: the column of
// layer-top heights and the terrain height of its cell and, for every
// species, the 5 x 5 window at its layer, all at its hour.  Files from the
// logical names vora_conc, metcro_3d and gridcro_2d; the grid from GRIDDESC
// and gname.  Prints the values read; false on a failure.
bool read_windows(const std::string& track, int nlays);

// Drops the files' pages from the page cache (after writing back what is
// dirty), so that the next run reads them from the disk.
bool evict(const std::string& path);

}  // namespace bench
