// Stand-in for the reader of a variable's values from a file, until the
// reading side of the store provides it: every read fails and says so.
// Remove this file when rdvars() is defined with the readers.
#include "vanta/foundation/log.hpp"
#include "vanta/store/read.hpp"

namespace vanta {

bool rdvars(int, int, const int*, const int*, int, void*) {
  m3mesgc("RDVARS:  reading variables is not available in this build");
  return false;
}

}  // namespace vanta
