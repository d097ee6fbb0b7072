// Another process's hold on a file, for tests of write locks: util-linux's
// flock(1), which takes and tests the same kind of lock on its own.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/support.hpp"

extern char** environ;

namespace vanta::test {

// True when another process could take the lock on `path` at once.
inline bool free_for_others(const std::string& path) {
  return run_process({"/usr/bin/flock", "--nonblock", "--exclusive", path, "true"}).status == 0;
}

// Another process that holds the lock on a file until it is stopped.
class OtherHolder {
 public:
  explicit OtherHolder(const std::string& path) {
    // --no-fork: the command itself holds the lock, so stopping it frees the file.
    char* argv[] = {const_cast<char*>("flock"), const_cast<char*>("--exclusive"), const_cast<char*>("--no-fork"),
                    const_cast<char*>(path.c_str()), const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
    if (::posix_spawn(&pid_, "/usr/bin/flock", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    // Until the lock shows: flock(1) takes it before it runs the command.
    for (int i = 0; i < 500 && free_for_others(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~OtherHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace vanta::test
