#include "vanta/foundation/filelock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace vanta {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

}  // namespace

// One locked file: the descriptor whose open file description holds the
// flock, and the file it names.
struct FileLock::State {
  int fd = -1;
  FileKey key{};
  ~State();
};

namespace {

// The files this process holds, so that it never refuses itself.  Entries
// are weak: the last handle's State removes its own entry.
struct HeldFiles {
  std::mutex guard;
  std::map<FileKey, std::weak_ptr<FileLock::State>> files;
};

// Never destroyed: a lock may be let go by an exit handler or a static
// object's destructor after the static objects of this file are gone.
HeldFiles& held_files() {
  static HeldFiles* held = new HeldFiles;
  return *held;
}

// The process holding a flock on the file, from /proc/locks; 0 when the
// system does not say.
int lock_holder(const FileKey& key) {
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (!locks) return 0;
  const unsigned major_number = major(key.first), minor_number = minor(key.first);
  int holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    if (std::strstr(line, "->")) continue;  // a process waiting for a lock
    char kind[16], mode[16], access[16];
    int pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long inode = 0;
    if (std::sscanf(line, "%*d: %15s %15s %15s %d %x:%x:%lu", kind, mode, access, &pid, &maj, &min, &inode) != 7)
      continue;
    if (std::strcmp(kind, "FLOCK") == 0 && maj == major_number && min == minor_number && inode == key.second &&
        pid > 0)
      holder = pid;
  }
  std::fclose(locks);
  return holder;
}

}  // namespace

FileLock::State::~State() {
  // Under the guard, so that no other thread looks for this file between
  // the entry going and the flock going.
  HeldFiles& held = held_files();
  std::lock_guard<std::mutex> hold(held.guard);
  const auto it = held.files.find(key);
  if (it != held.files.end() && it->second.expired()) held.files.erase(it);
  if (fd >= 0) ::close(fd);  // closing the last descriptor of the description lets the flock go
}

std::string lock_refusal_text(const LockRefusal& refusal) {
  if (!refusal.held_elsewhere) return std::strerror(refusal.error);
  if (refusal.holder > 0) return "locked by process " + std::to_string(refusal.holder);
  return "locked by another process";
}

bool FileLock::acquire(const std::string& path, FileLock& lock, LockRefusal& refusal) {
  refusal = LockRefusal{};
  // What `lock` held is let go only when this returns, outside the guard
  // that its release takes.
  const std::shared_ptr<State> previous = std::move(lock.state_);
  HeldFiles& held = held_files();
  // A file replaced at its name between the open and the lock is tried
  // again under its new identity; a name replaced that often is an error.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
      refusal.error = errno;
      return false;
    }
    const FileKey key{named.st_dev, named.st_ino};
    std::lock_guard<std::mutex> hold(held.guard);
    if (const auto it = held.files.find(key); it != held.files.end()) {
      if (auto state = it->second.lock()) {
        lock.state_ = std::move(state);
        return true;
      }
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      refusal.error = errno;
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      struct stat opened {};
      const bool known = ::fstat(fd, &opened) == 0;
      ::close(fd);
      if (error == EWOULDBLOCK) {
        refusal.held_elsewhere = true;
        refusal.holder = known ? lock_holder({opened.st_dev, opened.st_ino}) : 0;
      } else {
        refusal.error = error;
      }
      return false;
    }
    struct stat opened {}, now {};
    if (::fstat(fd, &opened) != 0) {
      refusal.error = errno;
      ::close(fd);
      return false;
    }
    if (::stat(path.c_str(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
      ::close(fd);  // the name now names another file
      continue;
    }
    auto state = std::make_shared<State>();
    state->fd = fd;
    state->key = {opened.st_dev, opened.st_ino};
    held.files[state->key] = state;
    lock.state_ = std::move(state);
    return true;
  }
  refusal.error = EAGAIN;
  return false;
}

}  // namespace vanta
