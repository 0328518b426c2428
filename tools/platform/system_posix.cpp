#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/system.h"

namespace zorv_tool {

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
