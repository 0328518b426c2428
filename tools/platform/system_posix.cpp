#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/system.h"

namespace zorv_tool {

namespace fs = std::filesystem;

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void SetUpStandardStreams() {}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  std::error_code ec;
  info.link = fs::is_symlink(fs::symlink_status(path, ec));
  const fs::file_status target = fs::status(path, ec);  // follows links
  info.error = ec;
  switch (target.type()) {
    case fs::file_type::regular:
      info.kind = PathKind::kFile;
      break;
    case fs::file_type::directory:
      info.kind = PathKind::kFolder;
      break;
    case fs::file_type::fifo:
      info.kind = PathKind::kFifo;
      break;
    case fs::file_type::socket:
      info.kind = PathKind::kSocket;
      break;
    case fs::file_type::block:
      info.kind = PathKind::kBlockDevice;
      break;
    case fs::file_type::character:
      info.kind = PathKind::kCharDevice;
      break;
    case fs::file_type::none:
    case fs::file_type::not_found:
      info.kind = PathKind::kMissing;
      break;
    default:
      info.kind = PathKind::kOther;
      break;
  }
  return info;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& paths, std::string& error) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    paths.push_back(it->path().string());
  if (ec) error = ec.message();
  return !ec;
}

bool FolderIdentity(const std::string& folder, std::uint64_t& device, std::uint64_t& file) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  device = static_cast<std::uint64_t>(st.st_dev);
  file = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

namespace {

std::atomic<bool> interrupted{false};
volatile sig_atomic_t signalSeen = 0;

extern "C" void OnInterrupt(int sig) {
  signalSeen = sig;
  interrupted.store(true);
}

}  // namespace

void WatchForInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second signal ends the process
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
      sigaction(sig, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

std::atomic<bool>& InterruptFlag() {
  return interrupted;
}

int InterruptExitStatus() {
  return 128 + (signalSeen == SIGTERM ? SIGTERM : SIGINT);
}

}  // namespace zorv_tool
