/*
 * Opens an existing file into a reserved slot. For mode 1, on kinds that name a file, a write lock
 * is taken first; then the file is opened; then the recorded header is checked for kinds that keep
 * one. opnfil3 gathers everything into a fresh Outcome and reports it. open_file instead adds to
 * the caller's Outcome, so open paths carry its blocks together with their own. When the file ends
 * up not opened, the lock is released again.
 */
#include "vanta/store/header.hpp"

#include <string>

#include "vanta/core/internal/paths.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/internal/open_checks.hpp"
#include "vanta/store/internal/open_file.hpp"

namespace vanta {

bool opnfil3(std::string_view path, int fid, int mode, std::string_view pgname) {
  const ApiGuard api_guard;
  Outcome outcome;
  open_file(path, fid, mode, pgname, outcome);
  return report(outcome);
}

bool open_file(std::string_view path, int fid, int mode, std::string_view pgname, Outcome& outcome) {
  StorageFile& file = slot_file(fid);
  // A second writer is refused before the file is opened; readers take no lock.
  if (mode == 1 && file.names_a_file()) {
    const Outcome locked = file.lock_for_writing(file_name(path));
    outcome.add(locked);
    // Returning here skips the open, and the unlock below is never reached.
    if (!locked.ok()) return false;
  }
  // Blocks gathered so far are written before an open that writes its own lines, so the log keeps
  // the order of events.
  if (file.writes_own_lines()) outcome.write_pending();
  const Outcome read = file.open(OpenRequest{file_name(path), mode, pgname, &open_file});
  outcome.add(read);
  bool opened = read.ok();
  if (opened && file.header_checked()) {
    const Outcome checked = check_recorded_header(fid, outcome);
    outcome.add(checked);
    if (!checked.ok()) {
      if (file.writes_own_lines()) outcome.write_pending();
      outcome.note(file.abandon());
      opened = false;
    }
  }
  // A file that is not opened is not held either.
  if (!opened) file.unlock();
  return opened;
}

}  // namespace vanta
