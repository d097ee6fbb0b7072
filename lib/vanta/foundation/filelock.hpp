// Exclusive write locks on files.
//
// Whoever writes a file holds an exclusive advisory lock on it (flock(2))
// from opening to closing, so that a second writer is refused instead of
// mixing its data with the first's.  Readers take no lock and are never
// blocked.  A process never refuses itself: a file it already holds is
// shared, and the lock goes when the last handle to it is released.  The
// lock belongs to the file (its device and inode), not to a name: a file
// renamed while it is held stays held.
//
// Advisory locks bind only programs that ask for them; network file systems
// that do not carry locks between machines (some NFS set-ups) let writers
// on different machines through.
#pragma once

#include <memory>
#include <string>

namespace vanta {

// Why a lock was not taken.
struct LockRefusal {
  bool held_elsewhere = false;  // another process holds the file (else a system error)
  int holder = 0;               // that process's id where the system tells it, else 0
  int error = 0;                // errno of a failure to open or lock the file
};

// The refusal as messages show it: "locked by process 1234", "locked by
// another process", or the system's text for the error.
std::string lock_refusal_text(const LockRefusal& refusal);

// A held lock on one file; empty when default-constructed, moved from or
// released.  Copies are further handles to the same lock.
class FileLock {
 public:
  FileLock() = default;

  // Locks the existing file at `path` for writing.  False, with the reason
  // in `refusal`, when another process holds it or it cannot be opened.
  static bool acquire(const std::string& path, FileLock& lock, LockRefusal& refusal);

  // True while this handle holds its file.
  bool held() const { return static_cast<bool>(state_); }

  // Lets go of this handle; the file is unlocked with its last handle.
  void release() { state_.reset(); }

  // One locked file, shared by its handles (defined by the library).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vanta
