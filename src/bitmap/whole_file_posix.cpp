// WholeFile on POSIX: the new file is written under a hidden name in the
// folder of the old one and renamed over it once flushed and closed.
//
// Writers are kept apart by flock: the file replaced is locked while its
// successor is written, and the successor is locked too until the call ends,
// so a second writer of the name sees a held lock and writes nothing. A
// writer that locked a file which meanwhile was replaced came second as well.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "bitmap/whole_file.h"

namespace zorv {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path

// The name behind any chain of symbolic links at the end of `name`, so that a
// link keeps pointing at the file written, as with an open that follows it.
// A missing name is its own answer: it is created.
bool FinalName(const char* name, char* out, std::size_t cap) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length >= cap) {
    errno = length == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  std::memcpy(out, name, length + 1);
  char link[4096 + 64];
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (hops == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    const ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return true;  // the open reports why
    link[n] = '\0';
    // A relative link is relative to the folder holding it.
    const char* slash = std::strrchr(out, '/');
    const std::size_t keep = link[0] == '/' || slash == nullptr ? 0 : slash - out + 1;
    if (keep + static_cast<std::size_t>(n) >= cap) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(out + keep, link, static_cast<std::size_t>(n) + 1);
  }
}

// 64 bits that differ between processes, threads and attempts; a clash only
// costs another attempt, as the file is created exclusively.
std::uint64_t NameBits(int attempt) {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::uint64_t v =
      static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
  v ^= static_cast<std::uint64_t>(getpid()) << 40;
  v ^= reinterpret_cast<std::uintptr_t>(&ts);  // a stack of its own per thread
  v += static_cast<std::uint64_t>(attempt) * 0x9e3779b97f4a7c15u;
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9u;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebu;
  return v ^ (v >> 31);
}

// The errors of a file system that has no hard links (vfat, some FUSE file
// systems), where a new name is renamed into place instead.
bool NoHardLinks(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
         error == EMLINK;
}

bool Locked(int fd) {
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

}  // namespace

void WholeFile::Open(const char* fileName) noexcept {
  if (!FinalName(fileName, targetName_, kNameBytes)) return;
  // Opened for writing, as before, so that a file this process may not write
  // is not replaced either. Non-blocking, so a FIFO never waits.
  target_ = open(targetName_, O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (target_ >= 0) {
    if (fstat(target_, &st) != 0) return Discard();
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
      errno = EINVAL;
      return Discard();
    }
    const int flags = fcntl(target_, F_GETFL);
    if (flags == -1 || fcntl(target_, F_SETFL, flags & ~O_NONBLOCK) == -1) return Discard();
    // Only a lock held elsewhere stops the write; where the file system
    // offers no locks at all, no writer can be detected.
    if (!Locked(target_) && errno == EWOULDBLOCK) return Discard();
    if (!S_ISREG(st.st_mode)) {
      // A device: written in place; it cannot be truncated (EINVAL).
      if (ftruncate(target_, 0) != 0 && errno != EINVAL) return Discard();
      inPlace_ = opened_ = true;
      return;
    }
    struct stat now {};
    if (stat(targetName_, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      errno = EWOULDBLOCK;  // replaced by the writer before this one
      return Discard();
    }
    replaces_ = true;
  } else if (errno != ENOENT) {
    return;
  }

  // The new file: beside the old one, so that the rename stays within one
  // file system; hidden, and named after it, so that a crash's leftover is
  // recognised.
  const char* slash = std::strrchr(targetName_, '/');
  const std::size_t folder = slash == nullptr ? 0 : slash - targetName_ + 1;
  const char* base = targetName_ + folder;
  const std::size_t baseLength = std::strlen(base) < 200 ? std::strlen(base) : 200;
  if (folder + 1 + baseLength + 1 + 16 + 4 >= kNameBytes) {
    errno = ENAMETOOLONG;
    return Discard();
  }
  // A new name takes 0666 less the umask, as any new file; a replaced one
  // keeps its owner and permissions.
  const mode_t mode = replaces_ ? 0600 : 0666;
  for (int attempt = 0; attempt < 100 && temp_ < 0; ++attempt) {
    char* p = tempName_;
    std::memcpy(p, targetName_, folder);
    p += folder;
    *p++ = '.';
    std::memcpy(p, base, baseLength);
    p += baseLength;
    *p++ = '.';
    const std::uint64_t bits = NameBits(attempt);
    for (int i = 15; i >= 0; --i) *p++ = "0123456789abcdef"[(bits >> (4 * i)) & 15];
    std::memcpy(p, ".tmp", 5);
    temp_ = open(tempName_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (temp_ < 0 && errno != EEXIST) return Discard();
  }
  if (temp_ < 0) return Discard();
  tempMade_ = true;
  if (replaces_) {
    struct stat made {};
    if (fstat(temp_, &made) != 0) return Discard();
    if (made.st_uid != st.st_uid || made.st_gid != st.st_gid) {
      // Only root may give a file away, others a group of their own: tried,
      // but the permissions below are what must hold.
      const int owned = fchown(temp_, st.st_uid, st.st_gid);
      static_cast<void>(owned);
    }
    if (fchmod(temp_, st.st_mode & 07777) != 0) {
      // File systems without permissions refuse; what counts is the result.
      if (fstat(temp_, &made) != 0 || (made.st_mode & 07777) != (st.st_mode & 07777))
        return Discard();
    }
  }
  Locked(temp_);
  // A second handle on the same open file holds its lock once the writing
  // handle is closed, until the new file is in place.
  tempLock_ = dup(temp_);
  if (tempLock_ < 0) return Discard();
  opened_ = true;
}

WholeFile::~WholeFile() {
  if (target_ >= 0 || temp_ >= 0 || tempLock_ >= 0 || tempMade_) {
    if (!failed_) {
      failed_ = true;
      error_ = ECANCELED;
    }
    Discard();
  }
}

void WholeFile::Fail() noexcept {
  if (!failed_) {
    failed_ = true;
    error_ = errno;
  }
}

void WholeFile::Write(const std::uint8_t* p, std::size_t n) noexcept {
  if (!opened_ || (failed_ && !inPlace_)) return;
  const int fd = inPlace_ ? target_ : temp_;
  constexpr std::size_t kChunk = std::size_t{1} << 30;  // below SSIZE_MAX everywhere
  // write(2) may take less than it is given.
  while (n > 0) {
    const ssize_t done = write(fd, p, n < kChunk ? n : kChunk);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = ENOSPC;
      return Fail();
    }
    p += done;
    n -= static_cast<std::size_t>(done);
  }
}

bool WholeFile::Commit() noexcept {
  if (!opened_) return false;
  if (inPlace_) {
    if (close(target_) != 0) Fail();
    target_ = -1;
  } else {
    // On disk before the rename, so that a crash leaves the old file or the
    // whole new one. EINVAL: a file system that cannot sync.
    if (!failed_ && fsync(temp_) != 0 && errno != EINVAL) Fail();
    if (close(temp_) != 0) Fail();
    temp_ = -1;
    if (!failed_) {
      if (replaces_) {
        if (rename(tempName_, targetName_) == 0)
          tempMade_ = false;
        else
          Fail();
      } else if (link(tempName_, targetName_) == 0) {
        // A new name is linked, not renamed: a writer that created it
        // meanwhile came first (EEXIST) and keeps it.
        unlink(tempName_);
        tempMade_ = false;
      } else if (!NoHardLinks(errno) || rename(tempName_, targetName_) != 0) {
        Fail();
      } else {
        tempMade_ = false;
      }
    }
  }
  const bool ok = !failed_;
  Discard();
  return ok;
}

void WholeFile::Discard() noexcept {
  const int cause = failed_ ? error_ : errno;
  if (temp_ >= 0) close(temp_);
  if (tempMade_) unlink(tempName_);
  if (tempLock_ >= 0) close(tempLock_);
  if (target_ >= 0) close(target_);
  temp_ = tempLock_ = target_ = -1;
  tempMade_ = opened_ = false;
  errno = cause;
}

}  // namespace zorv
