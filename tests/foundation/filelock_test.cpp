// Write locks, checked against another process: util-linux's flock(1),
// which takes and tests the same kind of lock on its own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/support.hpp"
#include "vanta/foundation/filelock.hpp"

extern char** environ;

namespace vanta {
namespace {

using test::run_process;
using test::TempDir;
using test::write_file;

// True when another process could take the lock on `path` at once.
bool free_for_others(const std::string& path) {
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
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST(FileLock, HeldFromAcquireToTheLastRelease) {
  TempDir dir;
  const std::string path = dir.file("out.nc");
  write_file(path, "data");
  ASSERT_TRUE(free_for_others(path));

  FileLock first, second;
  LockRefusal refusal;
  ASSERT_TRUE(FileLock::acquire(path, first, refusal));
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(free_for_others(path));
  // The same process is never refused: the second handle shares the lock.
  ASSERT_TRUE(FileLock::acquire(path, second, refusal));
  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_FALSE(free_for_others(path)) << "one handle still holds the file";
  second.release();
  EXPECT_TRUE(free_for_others(path));
}

TEST(FileLock, TheLockFollowsTheFileNotItsName) {
  TempDir dir;
  const std::string path = dir.file("table.tmp"), final_path = dir.file("table.csv");
  write_file(path, "lines");
  FileLock lock;
  LockRefusal refusal;
  ASSERT_TRUE(FileLock::acquire(path, lock, refusal));
  ASSERT_EQ(std::rename(path.c_str(), final_path.c_str()), 0);
  EXPECT_FALSE(free_for_others(final_path));
  // A new file at the old name is another file: not held.
  write_file(path, "new");
  EXPECT_TRUE(free_for_others(path));
  FileLock other;
  ASSERT_TRUE(FileLock::acquire(path, other, refusal));
}

TEST(FileLock, AFileAnotherProcessHoldsIsRefusedNamingTheHolder) {
  TempDir dir;
  const std::string path = dir.file("shared.nc");
  write_file(path, "data");
  LockRefusal refusal;
  {
    OtherHolder holder(path);
    ASSERT_GT(holder.pid(), 0);
    FileLock lock;
    EXPECT_FALSE(FileLock::acquire(path, lock, refusal));
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(refusal.held_elsewhere);
    EXPECT_EQ(refusal.holder, holder.pid());
    EXPECT_EQ(lock_refusal_text(refusal), "locked by process " + std::to_string(holder.pid()));
  }
  FileLock lock;
  EXPECT_TRUE(FileLock::acquire(path, lock, refusal)) << "the holder has gone";
}

TEST(FileLock, AMissingFileIsAnErrorNotARefusal) {
  TempDir dir;
  FileLock lock;
  LockRefusal refusal;
  EXPECT_FALSE(FileLock::acquire(dir.file("none"), lock, refusal));
  EXPECT_FALSE(refusal.held_elsewhere);
  EXPECT_EQ(refusal.error, ENOENT);
  EXPECT_EQ(lock_refusal_text(refusal), "No such file or directory");
}

}  // namespace
}  // namespace vanta
