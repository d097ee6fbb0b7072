#include "vanta/storage/internal/netcdf_texts.hpp"

#include <netcdf.h>

#include <string>

#include "vanta/foundation/internal/data_library.hpp"

namespace vanta {
namespace {

// Print netCDF's own error messages, never abort: the library decides
// after each failed call.
void start() { ncopts = NC_VERBOSE; }

std::string version() { return nc_inq_libvers(); }

std::string error_text(int status) { return nc_strerror(status); }

// In place before main() in every program that links a storage kind.
const bool installed = (install_netcdf_texts(), true);

}  // namespace

void install_netcdf_texts() { install_data_library({start, version, error_text}); }

}  // namespace vanta
