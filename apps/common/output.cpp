/*
 * Writes each output under a ".part" name beside its final file and renames it over that file on
 * commit, so that a failed or killed run leaves the earlier file as it was. create() resolves
 * links, opens the partial file, locks it and records its device and inode. commit() closes the
 * file and renames it; discard() removes the partial file only while it is still the one recorded.
 * While a partial file is held, its path sits in a process-wide buffer that a handler for ending
 * signals unlinks before re-raising the signal. A final name that is a device or pipe is written
 * in place, without a partial file.
 */
#include "common/output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vanta::program {
namespace {

// The partial file a signal that ends the process removes: set while this
// run holds it, cleared before it is renamed (a later run may by then have
// made a new one at that name).
char armed_path[4096];
volatile std::sig_atomic_t armed = 0;

// Restoring the default action and raising the signal again ends the process with that signal's
// own status once the partial file is gone.
extern "C" void remove_partial_and_die(int signal) {
  if (armed) ::unlink(armed_path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The handlers are installed once per process; later calls only replace the recorded path.
void arm(const std::string& path) {
  static bool installed = false;
  if (path.size() >= sizeof armed_path) return;  // left behind, and taken over by the next run
  // armed is cleared before the path is overwritten and set after it, so a handler that runs
  // during the copy never unlinks a half-copied name.
  armed = 0;
  std::memcpy(armed_path, path.c_str(), path.size() + 1);
  armed = 1;
  if (installed) return;
  installed = true;
  // Besides the three that EndingSignalsHeld blocks, a broken pipe or an exceeded file-size limit
  // while writing also removes the partial file.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    struct sigaction action {};
    action.sa_handler = remove_partial_and_die;
    sigemptyset(&action.sa_mask);
    // A signal the process was told to ignore stays ignored.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void disarm() { armed = 0; }

const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Standard output is flushed first so that lines already echoed come before the error line.
void say_error(const char* program, const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

std::string quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Blocking instead of ignoring: a signal that arrives meanwhile stays pending and is delivered
// when the destructor restores the earlier mask, by which time arm() has recorded the file.
EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : ENDING_SIGNALS) sigaddset(&held, s);
  ::sigprocmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

bool output_is_no_input(const char* program, const char* output, const std::string& path,
                        const std::vector<Input>& inputs) {
  // stat follows links, so an output reached through a link to an input still matches on device
  // and inode.
  struct stat out {};
  if (path.empty() || ::stat(path.c_str(), &out) != 0) return true;
  for (const Input& input : inputs) {
    struct stat in {};
    if (input.path.empty() || ::stat(input.path.c_str(), &in) != 0) continue;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      say_error(program, std::string("the ") + output + " " + quote(path) + " is " + input.what);
      return false;
    }
  }
  return true;
}

std::string final_target(const std::string& path) {
  // A link stays a link: the file it leads to is the one replaced.
  struct stat named {};
  // realpath resolves the whole chain, so a link to a link gives the last target; when resolving
  // fails, the path itself is used.
  if (::lstat(path.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) return path;
  char* target = ::realpath(path.c_str(), nullptr);
  if (!target) return path;
  std::string resolved(target);
  std::free(target);
  return resolved;
}

// The name is built from the resolved target, so the partial file sits in the same folder as the
// file it replaces.
std::string partial_name(const std::string& final_path) { return final_target(final_path) + ".part"; }

Output::~Output() {
  if (fd_ >= 0) ::close(fd_);
}

// On success the file's device and inode are recorded, and create() and discard() compare against
// them.
bool Output::lock_partial() {
  LockRefusal refusal;
  if (!FileLock::acquire(partial_, lock_, refusal)) {
    say_error(program_, refusal.held_elsewhere
                            ? quote(final_) + " is being written by another run: " + quote(partial_) + " is " +
                                  lock_refusal_text(refusal)
                            : "cannot lock " + quote(partial_) + ": " + lock_refusal_text(refusal));
    return false;
  }
  struct stat held {};
  if (::stat(partial_.c_str(), &held) != 0) {
    say_error(program_, "cannot lock " + quote(partial_) + ": " + std::strerror(errno));
    lock_.release();
    return false;
  }
  device_ = held.st_dev;
  inode_ = held.st_ino;
  arm(partial_);
  return true;
}

bool Output::create(const std::string& final_path) {
  final_ = final_target(final_path);
  struct stat named {};
  if (::stat(final_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    in_place_ = true;
    fd_ = ::open(final_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) say_error(program_, "cannot open " + quote(final_) + ": " + std::strerror(errno));
    return fd_ >= 0;
  }
  partial_ = partial_name(final_);
  // Ending signals are held from before the file may be created until arm() has recorded it, so no
  // such signal can leave a new partial file unrecorded.
  const EndingSignalsHeld held;
  // Opened without emptying it: another run may be writing it.
  fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    say_error(program_, "cannot create " + quote(partial_) + ": " + std::strerror(errno));
    return false;
  }
  struct stat opened {};
  // The open descriptor must be the file the lock was taken on by name: if another run replaced
  // the name between the open and the lock, the two differ and this run gives up.
  if (!lock_partial() || ::fstat(fd_, &opened) != 0 || opened.st_dev != device_ || opened.st_ino != inode_) {
    if (lock_.held()) say_error(program_, quote(partial_) + " was replaced while it was being opened");
    ::close(fd_);
    fd_ = -1;
    lock_.release();
    disarm();
    return false;
  }
  // The file is emptied only once the lock is held, so a partial file that another run is still
  // writing is never truncated.
  if (opened.st_size > 0 && ::ftruncate(fd_, 0) != 0) {
    say_error(program_, "cannot empty " + quote(partial_) + ": " + std::strerror(errno));
    discard();
    return false;
  }
  return true;
}

bool Output::partial_is_free(const std::string& final_path) {
  final_ = final_target(final_path);
  partial_ = partial_name(final_);
  struct stat named {};
  if (::lstat(partial_.c_str(), &named) != 0) return true;
  LockRefusal refusal;
  FileLock probe;
  if (FileLock::acquire(partial_, probe, refusal)) return true;  // left by a killed run: replaced
  if (!refusal.held_elsewhere) return true;                       // the creation will say what is wrong
  say_error(program_, quote(final_) + " is being written by another run: " + quote(partial_) + " is " +
                          lock_refusal_text(refusal));
  return false;
}

bool Output::hold(const std::string& final_path) {
  final_ = final_target(final_path);
  partial_ = partial_name(final_);
  return lock_partial();
}

bool Output::commit() {
  if (fd_ >= 0) {
    // fd_ is cleared before the close, so the discard() after a failed close does not close it a
    // second time.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      say_error(program_, "cannot write " + quote(in_place_ ? final_ : partial_) + ": " + std::strerror(errno));
      discard();
      return false;
    }
  }
  if (in_place_) return true;
  // Disarmed before the rename: afterwards the partial name may belong to a later run, whose file
  // a late signal must not remove.
  disarm();
  if (::rename(partial_.c_str(), final_.c_str()) != 0) {
    say_error(program_, "cannot rename " + quote(partial_) + " to " + quote(final_) + ": " + std::strerror(errno));
    discard();
    return false;
  }
  // The lock is released only after the rename, so no second writer can take the partial name in
  // between.
  lock_.release();
  return true;
}

void Output::discard() {
  disarm();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Without the lock, this run never recorded a file of its own, so nothing is removed.
  if (!lock_.held()) return;
  // Only the file this run holds: the name may have been taken over.
  struct stat named {};
  if (::lstat(partial_.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == device_ &&
      named.st_ino == inode_)
    ::unlink(partial_.c_str());
  lock_.release();
}

}  // namespace vanta::program
