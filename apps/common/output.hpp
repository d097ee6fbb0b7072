// The programs' outputs: written beside their final name and renamed over
// it once complete, locked against a second writer meanwhile, and never the
// same file as one of the run's inputs.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

#include "vanta/foundation/filelock.hpp"

namespace vanta::program {

// A file a run reads, with the words messages use for it ("the
// observation file", "the concentration file (vora_conc)").
struct Input {
  std::string path;
  std::string what;
};

// Refuses an output that is one of the inputs (the same device and inode
// after following links), before the output is opened: false after a line
// on standard error, "NAME: the OUTPUT "PATH" is WHAT".  Inputs or an
// output that do not exist yet are no clash.
bool output_is_no_input(const char* program, const char* output, const std::string& path,
                        const std::vector<Input>& inputs);

// The file an output replaces: the path, or where it leads when it is a
// link (the link is kept).
std::string final_target(const std::string& path);

// The name an output is written under until it is complete: its final
// name (where a link leads) with ".part" added, in the same folder.  A second run of the same
// output meets it there (and the first run's lock on it); a killed run
// leaves it behind, and the next run takes it over.
std::string partial_name(const std::string& final_path);

// Holds back the signals that end a run (interrupt, terminate, hang-up)
// from the making of a partial file until the run holds it and a signal
// removes it: one that comes in between is delivered when this ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// One output of a run.  Messages go to standard error, "NAME: ...".
class Output {
 public:
  explicit Output(const char* program) : program_(program) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // Opens the partial file of `final_path` for writing, created or taken
  // over from a killed run, locks it and empties it; false after a message
  // when another process holds it or it cannot be created.  A final name
  // that is not a regular file (a device, a pipe) is opened and written as
  // it is, without a partial file.  The descriptor is the run's to write.
  bool create(const std::string& final_path);

  // For a file that the library creates at the partial name: refuses at
  // the start of the run when another process is writing it (false after
  // a message), and lets a stale one from a killed run be replaced.
  bool partial_is_free(const std::string& final_path);
  // Takes the lock on the partial file the library has just created.
  bool hold(const std::string& final_path);

  // The descriptor of create(); -1 otherwise.
  int fd() const { return fd_; }
  const std::string& partial() const { return partial_; }

  // Closes the descriptor (a failed close is a failure: data may be lost)
  // and renames the partial file over the final name, the lock still held;
  // false after a message.  The output is then complete at its name.
  bool commit();

  // Removes the partial file while this run still holds it: a failed run
  // leaves the earlier output as it was.  Quiet; for exit paths too.
  void discard();

 private:
  bool lock_partial();
  const char* program_;
  std::string final_, partial_;
  int fd_ = -1;
  bool in_place_ = false;  // a device or pipe, written where it is
  FileLock lock_;
  unsigned long long device_ = 0, inode_ = 0;  // the partial file this run holds
};

}  // namespace vanta::program
