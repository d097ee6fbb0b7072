// The library's one lock.
//
// The library keeps process-wide state (the open-file table, FDESC3, the
// log, the numbered units, the engine's current set-ups), so calls from
// several threads are taken one at a time: every public routine that
// touches that state holds this lock while it runs, through an ApiGuard
// at its first line.  Public routines call each other: only the outermost
// guard of a thread takes the lock, the inner ones count.  The lock is held
// across the exit handler, which runs in the calling thread.
#pragma once

#include <mutex>

namespace vanta {

// The lock itself; never destroyed, so that routines called from exit
// handlers and static destructors still find it.
std::mutex& library_lock();

// How many guards this thread holds.
inline thread_local int api_guard_depth = 0;

// Holds the library's lock for its lifetime (taken by the thread's first
// guard, let go by its last).
class ApiGuard {
 public:
  ApiGuard() {
    if (api_guard_depth++ == 0) library_lock().lock();
  }
  ~ApiGuard() {
    if (--api_guard_depth == 0) library_lock().unlock();
  }
  ApiGuard(const ApiGuard&) = delete;
  ApiGuard& operator=(const ApiGuard&) = delete;
};

}  // namespace vanta
