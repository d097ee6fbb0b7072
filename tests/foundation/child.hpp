// Runs a piece of a test in a forked child, for routines that end the
// process (m3exit, a log that cannot be opened, no free unit) or that write
// to standard output and read standard input.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/support.hpp"

namespace vanta::test {

struct ChildRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // everything written to standard output
};

// The child reads `input` as its standard input; it ends with status 0 when
// `body` returns.
inline ChildRun run_in_child(const std::function<void()>& body, std::string_view input = {}) {
  TempDir dir;
  const std::string in_path = dir.file("stdin"), out_path = dir.file("stdout");
  write_file(in_path, input);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(125);
    std::clearerr(stdin);
    body();
    std::fflush(nullptr);
    ::_exit(0);
  }
  ChildRun run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_file(out_path);
  return run;
}

// Holds back this process's standard output for the object's lifetime:
// start-up writes its banner there when the log is a file.  What was held
// back (the test's own failure reports among it) is shown when the test has
// failed.
class SilentStdout {
 public:
  SilentStdout() : path_(dir_.file("stdout")) {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int held = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (held >= 0) {
      ::dup2(held, 1);
      ::close(held);
    }
  }
  ~SilentStdout() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    ::dup2(saved_, 1);
    ::close(saved_);
    if (::testing::Test::HasFailure()) std::fputs(read_file(path_).c_str(), stdout);
  }
  SilentStdout(const SilentStdout&) = delete;
  SilentStdout& operator=(const SilentStdout&) = delete;

 private:
  TempDir dir_;
  std::string path_;
  int saved_ = -1;
};

}  // namespace vanta::test
