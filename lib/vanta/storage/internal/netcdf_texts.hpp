// netCDF's part in the log: its error option at start-up, its version in
// the banner and its error texts in m3abort().
#pragma once

namespace vanta {

// Installs netCDF as the log's data library (at program start already; a
// call makes sure the installing object is linked into the program).
void install_netcdf_texts();

}  // namespace vanta
