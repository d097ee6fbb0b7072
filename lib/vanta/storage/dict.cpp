#include "vanta/storage/dict.hpp"

#include "vanta/foundation/log.hpp"

namespace vanta {

// Dictionary files are not available in this build yet.
bool crdict3(int) {
  m3msg2("Dictionary files (type DCTNRY3) are not available in this build");
  return false;
}

bool wrdict3(int, std::string_view) {
  m3msg2("Dictionary files (type DCTNRY3) are not available in this build");
  return false;
}

}  // namespace vanta
