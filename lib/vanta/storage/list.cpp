#include "vanta/storage/list.hpp"

#include "vanta/foundation/log.hpp"

namespace vanta {

// File-list sequences are not available in this build yet.
bool opnlist3(int, std::string_view) {
  m3warn("OPEN3", 0, 0, "LIST: file sequences are not available in this build");
  return false;
}

bool list_member(int&, int, int) { return false; }

}  // namespace vanta
