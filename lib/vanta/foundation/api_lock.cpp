#include "vanta/foundation/internal/api_lock.hpp"

namespace vanta {

std::recursive_mutex& library_lock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace vanta
