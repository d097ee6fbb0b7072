// The library's one lock.
//
// The library keeps process-wide state (the open-file table, FDESC3, the
// log, the numbered units, the engine's current set-ups), so calls from
// several threads are taken one at a time: every public routine that
// touches that state holds this lock while it runs, through an ApiGuard
// at its first line.  The lock is recursive, since public routines call
// each other, and is held across the exit handler, which runs in the
// calling thread.
#pragma once

#include <mutex>

namespace vanta {

// The lock itself; never destroyed, so that routines called from exit
// handlers and static destructors still find it.
std::recursive_mutex& library_lock();

// Holds the library's lock for its lifetime.
class ApiGuard {
 public:
  ApiGuard() : hold_(library_lock()) {}
  ApiGuard(const ApiGuard&) = delete;
  ApiGuard& operator=(const ApiGuard&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> hold_;
};

}  // namespace vanta
