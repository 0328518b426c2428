// A write that fails part-way never leaves a file that is not a whole BMP:
// a new name stays absent, a file there before keeps its bytes, and no
// hidden file is left beside it. The failures are injected into write,
// fsync, close, link and rename (linked with --wrap), and met for real on a
// small tmpfs that fills.
#include <errno.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "bitmap_files.h"
#include "zorv.h"

namespace {

enum class Op { kNone, kWrite, kFsync, kClose, kLink, kRename };

// The one failure armed at a time: the nth call of `op` fails with `error`;
// `partial` makes that call write half of what it is given instead.
struct Injection {
  Op op = Op::kNone;
  int nth = 0;
  int error = 0;
  bool partial = false;
  std::size_t trickle = 0;  // > 0: every write takes at most this many bytes
  int calls = 0;
};
Injection g_injection;

bool Hit(Op op) {
  if (g_injection.op != op) return false;
  return ++g_injection.calls == g_injection.nth;
}

}  // namespace

extern "C" {
ssize_t __real_write(int fd, const void* p, size_t n);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_link(const char* from, const char* to);
int __real_rename(const char* from, const char* to);

ssize_t __wrap_write(int fd, const void* p, size_t n) {
  if (g_injection.trickle > 0) n = std::min(n, g_injection.trickle);
  if (Hit(Op::kWrite)) {
    if (g_injection.partial && n > 1) {
      // Half now; the rest, asked for next, fails.
      ++g_injection.nth;
      return __real_write(fd, p, n / 2);
    }
    errno = g_injection.error;
    return g_injection.error == 0 ? 0 : -1;
  }
  return __real_write(fd, p, n);
}
int __wrap_fsync(int fd) {
  if (Hit(Op::kFsync)) {
    errno = g_injection.error;
    return -1;
  }
  return __real_fsync(fd);
}
int __wrap_close(int fd) {
  if (Hit(Op::kClose)) {
    __real_close(fd);  // closed all the same, as Linux does on EIO
    errno = g_injection.error;
    return -1;
  }
  return __real_close(fd);
}
int __wrap_link(const char* from, const char* to) {
  if (Hit(Op::kLink)) {
    errno = g_injection.error;
    return -1;
  }
  return __real_link(from, to);
}
int __wrap_rename(const char* from, const char* to) {
  if (Hit(Op::kRename)) {
    errno = g_injection.error;
    return -1;
  }
  return __real_rename(from, to);
}
}  // extern "C"

namespace {

using zorv_test::Bytes;
using zorv_test::MakeWriter;
using zorv_test::ReadBytes;
using zorv_test::TempDir;
using zorv_test::WriteBytes;
using zorv_test::Writer;

std::set<std::string> Names(const zorv_test::fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : zorv_test::fs::directory_iterator(dir))
    out.insert(e.path().filename().string());
  return out;
}

// Saves with the injection armed; returns errno as the call left it.
int SaveInjected(const Writer& w, const std::string& path, Injection injection) {
  g_injection = injection;
  errno = 0;
  SaveBitmap(w.image.data(), path.c_str(), w.flip, w.image.width, w.image.height);
  const int error = errno;
  g_injection = Injection{};
  return error;
}

struct FailureCase {
  const char* name;
  Injection injection;
  int flip;
  // The error the call leaves in errno; the injected one unless stated.
  int expectedErrno;
};

// 97 rows: with a non-zero flip the headers are write 1 and the rows 2..98.
const FailureCase kFailures[] = {
    {"HeadersFail", {Op::kWrite, 1, ENOSPC}, 0, ENOSPC},
    {"PixelsFail", {Op::kWrite, 2, EIO}, 0, EIO},
    {"MiddleRowFails", {Op::kWrite, 50, ENOSPC}, 1, ENOSPC},
    {"LastRowFails", {Op::kWrite, 98, EDQUOT}, 1, EDQUOT},
    {"PixelsHalfWrittenThenFull", {Op::kWrite, 2, ENOSPC, true}, 0, ENOSPC},
    {"WriteTakesNothing", {Op::kWrite, 3, 0}, 1, ENOSPC},
    {"FlushFails", {Op::kFsync, 1, EIO}, 0, EIO},
    {"CloseFails", {Op::kClose, 1, EIO}, 1, EIO},
};

class SaveBitmapFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SaveBitmapFailure, NewNameStaysAbsent) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("new.bmp");
  const Writer w = MakeWriter(301, 97, c.flip, 7);
  EXPECT_EQ(SaveInjected(w, path, c.injection), c.expectedErrno);
  EXPECT_TRUE(Names(dir.path()).empty()) << "a file remains";
  // Nothing is held or left over: the next call writes.
  zorv_test::Save(w, path);
  EXPECT_EQ(ReadBytes(path), w.expected);
}

TEST_P(SaveBitmapFailure, FileThereBeforeKeepsItsBytes) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("old.bmp");
  const Writer old = MakeWriter(5, 3, 0, 3);
  zorv_test::Save(old, path);
  const Writer w = MakeWriter(301, 97, c.flip, 8);
  EXPECT_EQ(SaveInjected(w, path, c.injection), c.expectedErrno);
  EXPECT_EQ(ReadBytes(path), old.expected);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"old.bmp"});
}

INSTANTIATE_TEST_SUITE_P(Injected, SaveBitmapFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The last step fails: the new file is never seen under the name.
TEST(SaveBitmapFailure, NewNameCannotBeLinked) {
  TempDir dir;
  const std::string path = dir.File("new.bmp");
  const Writer w = MakeWriter(64, 20, 0, 9);
  EXPECT_EQ(SaveInjected(w, path, {Op::kLink, 1, EIO}), EIO);
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(SaveBitmapFailure, OldFileCannotBeReplaced) {
  TempDir dir;
  const std::string path = dir.File("old.bmp");
  const Bytes before(5000, 0x33);
  WriteBytes(path, before);
  const Writer w = MakeWriter(64, 20, 1, 10);
  EXPECT_EQ(SaveInjected(w, path, {Op::kRename, 1, EACCES}), EACCES);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"old.bmp"});
}

// A file system without hard links (EPERM, as vfat) still gets the file.
TEST(SaveBitmapFailure, NoHardLinksFallsBackToRename) {
  TempDir dir;
  const std::string path = dir.File("new.bmp");
  const Writer w = MakeWriter(64, 20, 1, 11);
  SaveInjected(w, path, {Op::kLink, 1, EPERM});
  EXPECT_EQ(ReadBytes(path), w.expected);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"new.bmp"});
}

// Writes that take a little at a time are continued, not mistaken for a
// failure.
TEST(SaveBitmapFailure, ShortWritesAreContinued) {
  TempDir dir;
  const std::string path = dir.File("trickle.bmp");
  for (const int flip : {0, 1}) {
    const Writer w = MakeWriter(301, 97, flip, 12);
    Injection trickle;
    trickle.trickle = 100;
    SaveInjected(w, path, trickle);
    EXPECT_EQ(ReadBytes(path), w.expected) << "flip " << flip;
  }
}

// A real full disk: a tmpfs of 16 KiB, mounted in a mount namespace of a
// child, so that nothing outlives the test.
TEST(SaveBitmapFullDisk, SmallTmpfsThatFills) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  TempDir dir;
  const std::string mountPoint = dir.File("small");
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0)
      _exit(77);
    const std::string kept = mountPoint + "/kept.bmp", fresh = mountPoint + "/fresh.bmp";
    const Writer small = MakeWriter(5, 3, 1, 13), large = MakeWriter(400, 400, 0, 14);
    zorv_test::Save(small, kept);
    EXPECT_EQ(ReadBytes(kept), small.expected);
    // 161,078 bytes do not fit: the old file stays, the new name is absent.
    errno = 0;
    zorv_test::Save(large, kept);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadBytes(kept), small.expected);
    errno = 0;
    zorv_test::Save(large, fresh);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(Names(mountPoint), std::set<std::string>{"kept.bmp"});
    // The space of the failed writes is given back.
    zorv_test::Save(small, fresh);
    EXPECT_EQ(ReadBytes(fresh), small.expected);
    umount(mountPoint.c_str());
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "no tmpfs could be mounted here (no mount namespace?)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

}  // namespace
