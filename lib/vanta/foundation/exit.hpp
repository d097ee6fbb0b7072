// Where the library ends the process, and how a host takes that over.
//
// A few conditions leave the library unable to go on: m3exit(), a fatal
// m3err(), the end of input at a prompt, a log that cannot be opened, no
// free unit, a clock that cannot be read, an illegal packed angle in the
// transformation engine.  Each of them ends the run through one routine,
// which calls the installed exit handler.  Without a handler the process
// ends with the status, as a batch program expects.  An interpreter, a
// model with its own shutdown or a test installs a handler that unwinds
// instead: it may throw an exception of its own, which reaches the caller
// of the library routine, or return, and then the library throws
// ExitRequested.  The library never goes on past the condition either way,
// and after m3exit() it is left as at the end of a run: a later call starts
// a new run (init3(), open3(), messages), and the log goes on in the same
// file.
#pragma once

#include <exception>

namespace vanta {

// Called where the library would end the process, with the exit status.
using ExitHandler = void (*)(int status, void* context);

// Installs `handler` with its `context`; nullptr restores the default,
// which ends the process with the status (what happens without a handler).
void set_exit_handler(ExitHandler handler, void* context = nullptr);

// Thrown by the library when an installed handler returns instead of ending
// the process: the library never goes on past a fatal condition.
class ExitRequested : public std::exception {
 public:
  // The request to end the run with exit status `status`.
  explicit ExitRequested(int status);
  // The exit status the run was to end with.
  int status() const noexcept;
  // "vanta: the run ends with exit status " and the status.
  const char* what() const noexcept override;

 private:
  int status_;
  char what_[64];
};

}  // namespace vanta
