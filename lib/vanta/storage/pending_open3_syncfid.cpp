// TEMPORARY stand-ins for opening by logical name and disk synchronisation,
// which are being written on other branches.  The readers (interp3 and
// friends) need both to link; here every call fails with a log line.  This
// file goes away as soon as the real routines are on main.
#include <string_view>

#include "vanta/foundation/log.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"

namespace vanta {

bool open3(std::string_view, int, std::string_view) {
  m3mesgc("OPEN3:  opening files is not available in this build");
  return false;
}

bool syncfid(int) {
  m3mesgc("SYNCFID:  disk synchronisation is not available in this build");
  return false;
}

}  // namespace vanta
