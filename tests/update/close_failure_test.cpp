// A file system that reports a failed write only at close() (network and
// user-space file systems, quotas): the chunk fails like a failed write.
// This program's own close() stands in for such a file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "update/installer_transfer.h"
#include "update_test_support.h"

namespace {

std::atomic<ino_t> g_failing_inode = 0;

}  // namespace

// Replaces the C library's close() for this test program: the descriptor is
// released as always, and for the chosen file the result is EIO.
extern "C" int close(int fd) {
  struct stat status {};
  const bool fail =
      g_failing_inode != 0 && ::fstat(fd, &status) == 0 && status.st_ino == g_failing_inode;
  const long closed = ::syscall(SYS_close, fd);
  if (closed != 0) return -1;
  if (fail) {
    errno = EIO;
    return -1;
  }
  return 0;
}

namespace orvik::update {
namespace {

TEST(ChunkCloseFailure, IsReportedLikeAFailedWriteAndLeavesTheCount) {
  testing::TempDir temp;
  testing::ScopedEnv tmpdir("TMPDIR", temp.path().string());
  UpdateSlot slot;
  testing::RecordingAppHandle app;
  const std::string path = begin(slot, "a.deb", std::nullopt).value();
  ASSERT_EQ(chunk(slot, "QUJD", app).value(), 3u);

  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  g_failing_inode = status.st_ino;
  EXPECT_EQ(chunk(slot, "REVG", app).error(), "Input/output error (os error 5)");
  g_failing_inode = 0;
  {
    std::lock_guard<std::mutex> guard(slot.lock);
    EXPECT_EQ(slot.received, 3u);
  }
  EXPECT_EQ(app.events().size(), 1u);  // no progress for the failed chunk
  EXPECT_EQ(chunk(slot, "Rw==", app).value(), 4u);
}

}  // namespace
}  // namespace orvik::update
