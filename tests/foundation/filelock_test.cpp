// Write locks, checked against another process: util-linux's flock(1),
// which takes and tests the same kind of lock on its own.
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "foundation/lock_holder.hpp"
#include "support/support.hpp"
#include "vanta/foundation/filelock.hpp"

namespace vanta {
namespace {

using test::free_for_others;
using test::OtherHolder;
using test::TempDir;
using test::write_file;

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

// A handle that holds the last lock on one file takes another: the first
// file's release used to wait on the guard the acquisition held.
TEST(FileLock, AHandleHoldingALastLockTakesAnotherFile) {
  TempDir dir;
  const std::string first = dir.file("first"), second = dir.file("second");
  write_file(first, "");
  write_file(second, "");
  FileLock lock;
  LockRefusal refusal;
  ASSERT_TRUE(FileLock::acquire(first, lock, refusal));
  ASSERT_TRUE(FileLock::acquire(second, lock, refusal));
  EXPECT_TRUE(free_for_others(first));
  EXPECT_FALSE(free_for_others(second));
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
