/*
 * Hands out one process-wide mutex, created on first call and never destroyed.
 */
#include "vanta/foundation/internal/api_lock.hpp"

namespace vanta {

std::mutex& library_lock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

}  // namespace vanta
