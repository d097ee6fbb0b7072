/*
 * Keeps one process-wide exit handler and its context, set under the API guard; end_run() exits
 * with the status when none is set, otherwise calls the handler and throws ExitRequested if it
 * returns.
 */
#include "vanta/foundation/exit.hpp"

#include <cstdio>
#include <cstdlib>

#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/exit.hpp"

namespace vanta {
namespace {

struct InstalledHandler {
  ExitHandler handler = nullptr;
  void* context = nullptr;
};

InstalledHandler& installed() {
  static InstalledHandler h;
  return h;
}

}  // namespace

void set_exit_handler(ExitHandler handler, void* context) {
  const ApiGuard api_guard;
  // A null handler also clears the context, so restoring the default never leaves an old one
  // behind.
  installed() = {handler, handler ? context : nullptr};
}

ExitRequested::ExitRequested(int status) : status_(status) {
  std::snprintf(what_, sizeof what_, "vanta: the run ends with exit status %d", status);
}

int ExitRequested::status() const noexcept { return status_; }

const char* ExitRequested::what() const noexcept { return what_; }

void end_run(int status) {
  const InstalledHandler h = installed();
  if (!h.handler) std::exit(status);
  h.handler(status, h.context);
  throw ExitRequested(status);
}

}  // namespace vanta
