// What the log shows of the library the gridded files are written with
// (netCDF), which the foundation does not reach itself: the start-up
// banner's version line and m3abort()'s text for an error number.  The
// storage layer installs it, from a static object in the source file that
// every use of a storage kind links in, so that it is in place before the
// first init3() of any program that uses the file store.  Without it (a
// program of the foundation alone) the version and error texts are empty.
#pragma once

#include <string>

namespace vanta {

struct DataLibrary {
  void (*start)() = nullptr;                        // init3(): the library's own settings
  std::string (*version)() = nullptr;               // its version text
  std::string (*error_text)(int status) = nullptr;  // its text for an error number
};

// Installs what the log shows of the data library (the last install holds).
void install_data_library(const DataLibrary& library);

// What is installed.
const DataLibrary& data_library();

}  // namespace vanta
