#include "vanta/capi/internal/boundary.hpp"

#include <algorithm>
#include <cstring>

#include "vanta/foundation/log.hpp"

namespace vanta::capi {

void report_exception(const char* entry, const char* what) noexcept {
  try {
    m3warn(entry, 0, 0, std::string("Internal error: ") + (what ? what : "unknown exception"));
  } catch (...) {
    // The log itself failed: the result already says the call failed.
  }
}

void field_out(char* field, std::size_t width, std::string_view text) {
  const std::size_t n = std::min(width, text.size());
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', width - n);
}

}  // namespace vanta::capi
