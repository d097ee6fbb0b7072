// TEMPORARY stand-in for opening by logical name, which is being written on
// another branch.  The readers (interp3 and friends) need it to link; here
// every call fails with a log line.  This file goes away as soon as the real
// routine is on main.
#include <string_view>

#include "vanta/foundation/log.hpp"
#include "vanta/store/open.hpp"

namespace vanta {

bool open3(std::string_view, int, std::string_view) {
  m3mesgc("OPEN3:  opening files is not available in this build");
  return false;
}

}  // namespace vanta
