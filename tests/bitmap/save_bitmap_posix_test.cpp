// Exclusive writing on Linux: a file locked elsewhere is left untouched, new
// files take the usual mode, and no descriptor outlives a call.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap_files.h"
#include "support/test_image.h"
#include "zorv.h"

namespace {

using zorv_test::Bytes;
using zorv_test::MakeWriter;
using zorv_test::ReadBytes;
using zorv_test::Save;
using zorv_test::TempDir;
using zorv_test::WriteBytes;
using zorv_test::Writer;

struct timespec MTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

TEST(SaveBitmapLocking, FileLockedElsewhereIsLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.File("held.bmp");
  const Bytes before(5000, 0x33);
  WriteBytes(path, before);
  // An old modification time, so that any write would show.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);

  const int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  const Writer w = MakeWriter(5, 3, 1, 1);
  EXPECT_EQ(SaveBitmap(w.image.data(), path.c_str(), 1, 5, 3), 0);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(MTime(path).tv_sec, 1000000000);
  EXPECT_EQ(MTime(path).tv_nsec, 0);

  // Once the holder lets go, the next call writes.
  close(holder);
  Save(w, path);
  EXPECT_EQ(ReadBytes(path), w.expected);
}

TEST(SaveBitmapLocking, LockHeldByAnotherProcess) {
  TempDir dir;
  const std::string path = dir.File("held.bmp");
  const Bytes before(100, 0x44);
  WriteBytes(path, before);
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(release[1]);  // so that the parent's close ends the read below
    const int fd = open(path.c_str(), O_RDONLY);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
    char c = locked ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(release[0], &c, 1) < 0) _exit(2);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const Writer w = MakeWriter(4, 2, 0, 2);
  Save(w, path);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(MTime(path).tv_sec, 1000000000);
  EXPECT_EQ(MTime(path).tv_nsec, 0);
  close(release[1]);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0]}) close(fd);
  Save(w, path);
  EXPECT_EQ(ReadBytes(path), w.expected);
}

TEST(SaveBitmapLocking, NewFileTakesMode0666LessUmask) {
  TempDir dir;
  const std::string path = dir.File("mode.bmp");
  const mode_t previous = umask(027);
  const Writer w = MakeWriter(1, 1, 0, 3);
  Save(w, path);
  umask(previous);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The old file is replaced by a new one: its permissions and the links that
// point at it stay, and nothing else is left in the folder.
TEST(SaveBitmapReplace, KeepsPermissionsOfTheFileReplaced) {
  TempDir dir;
  const std::string path = dir.File("kept.bmp");
  WriteBytes(path, Bytes(5000, 0x33));
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  const mode_t previous = umask(077);
  const Writer w = MakeWriter(5, 3, 1, 6);
  Save(w, path);
  umask(previous);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadBytes(path), w.expected);
}

TEST(SaveBitmapReplace, SymbolicLinksStillPointAtTheFile) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
  const std::string file = dir.File("real/print.bmp");
  WriteBytes(file, Bytes(100, 0x44));
  // A chain: absolute link to a relative one, and a dangling one.
  ASSERT_EQ(symlink("real/print.bmp", dir.File("rel.bmp").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("rel.bmp").c_str(), dir.File("abs.bmp").c_str()), 0);
  ASSERT_EQ(symlink("real/later.bmp", dir.File("dangling.bmp").c_str()), 0);
  const Writer w = MakeWriter(4, 2, 0, 7);
  Save(w, dir.File("abs.bmp"));
  Save(w, dir.File("dangling.bmp"));
  struct stat st {};
  ASSERT_EQ(lstat(dir.File("abs.bmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(file), w.expected);
  EXPECT_EQ(ReadBytes(dir.File("real/later.bmp")), w.expected);
  std::vector<std::string> names;
  for (const auto& e : zorv_test::fs::directory_iterator(dir.File("real")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"later.bmp", "print.bmp"}));
}

TEST(SaveBitmapReplace, LinkLoopWritesNothing) {
  TempDir dir;
  ASSERT_EQ(symlink("b.bmp", dir.File("a.bmp").c_str()), 0);
  ASSERT_EQ(symlink("a.bmp", dir.File("b.bmp").c_str()), 0);
  const Writer w = MakeWriter(4, 2, 0, 8);
  errno = 0;
  Save(w, dir.File("a.bmp"));
  EXPECT_EQ(errno, ELOOP);
  int entries = 0;
  for (const auto& e : zorv_test::fs::directory_iterator(dir.path())) {
    static_cast<void>(e);
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST(SaveBitmapDescriptors, NoneLeftOpenOnAnyPath) {
  TempDir dir;
  const std::string path = dir.File("fd.bmp"), held = dir.File("held.bmp");
  const Writer w = MakeWriter(5, 3, 1, 4);
  Save(w, held);
  const int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const std::string missing = dir.File("none/x.bmp");

  const int before = OpenDescriptors();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 50; ++i) {
    SaveBitmap(w.image.data(), path.c_str(), i % 2, 5, 3);    // written
    SaveBitmap(w.image.data(), held.c_str(), 0, 5, 3);        // lock held elsewhere
    SaveBitmap(w.image.data(), missing.c_str(), 0, 5, 3);     // open fails
    SaveBitmap(w.image.data(), dir.path().c_str(), 0, 5, 3);  // a folder
    SaveBitmap(w.image.data(), path.c_str(), 0, -5, 3);       // rejected
  }
  EXPECT_EQ(OpenDescriptors(), before);
  close(holder);
}

// Special files: a call returns at once, whatever is (or is not) at the other
// end. Each case runs in a child with an alarm, so a call that blocks fails
// the row instead of stalling the suite.
struct SpecialFileCase {
  const char* name;
  // Prepares `path` and returns the descriptor of the other end (or -1).
  int (*prepare)(const std::string& path);
};

int FifoWithoutReader(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0 ? -1 : -2;
}
int FifoWithIdleReader(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) return -2;
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // never reads
}
int DevNull(const std::string&) {
  return -1;
}

const SpecialFileCase kSpecialFiles[] = {
    {"FifoWithoutReader", FifoWithoutReader},
    {"FifoWithAReaderThatDoesNotRead", FifoWithIdleReader},
    {"DevNull", DevNull},
};

class SaveBitmapSpecialFile : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SaveBitmapSpecialFile, ReturnsWithoutBlocking) {
  TempDir dir;
  const std::string path =
      GetParam().prepare == DevNull ? std::string("/dev/null") : dir.File("special.bmp");
  const int other = GetParam().prepare(path);
  ASSERT_NE(other, -2) << "cannot prepare " << path;
  // Large enough to fill a pipe's buffer many times over.
  const Writer w = MakeWriter(1024, 1024, 0, 5);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    SaveBitmap(w.image.data(), path.c_str(), 0, 1024, 1024);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SaveBitmap blocked";
  if (other >= 0) {
    char byte;
    EXPECT_LE(read(other, &byte, 1), 0) << "bytes were written to the FIFO";
    close(other);
  }
  if (path == "/dev/null") {
    // Regular files next to it still work as before.
    const std::string file = dir.File("plain.bmp");
    Save(w, file);
    EXPECT_EQ(ReadBytes(file), w.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(SaveBitmap, SaveBitmapSpecialFile, ::testing::ValuesIn(kSpecialFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif  // _WIN32
