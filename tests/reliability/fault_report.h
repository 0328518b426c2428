// Names the case that was running when a test process faults: a sweep over
// thousands of sizes is otherwise hard to narrow down from a bare SIGSEGV.
#ifndef ZORV_TESTS_RELIABILITY_FAULT_REPORT_H
#define ZORV_TESTS_RELIABILITY_FAULT_REPORT_H

#ifdef _WIN32
#include "reliability/fault_report_win32.h"
#else

#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zorv_test {

struct FaultReport {
  char current[160] = "";
  struct sigaction previous[2] = {};

  static FaultReport& Get() {
    static FaultReport report;
    return report;
  }

  // Prints the case and the address, then hands the fault on to the handler
  // that was there before (a sanitizer's or the default one).
  static void OnFault(int sig, siginfo_t* info, void*) {
    FaultReport& r = Get();
    char line[256];
    const int n = std::snprintf(line, sizeof line, "\nfault (signal %d) at %p while: %s\n", sig,
                                info ? info->si_addr : nullptr, r.current);
    if (n > 0) {
      const ssize_t ignored = write(2, line, static_cast<std::size_t>(n));
      (void)ignored;
    }
    sigaction(SIGSEGV, &r.previous[0], nullptr);
    sigaction(SIGBUS, &r.previous[1], nullptr);
  }

  static void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa = {};
    sa.sa_sigaction = &OnFault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &Get().previous[0]);
    sigaction(SIGBUS, &sa, &Get().previous[1]);
  }

  static void Set(const char* format, ...) __attribute__((format(printf, 1, 2))) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(Get().current, sizeof Get().current, format, args);
    va_end(args);
  }
};

}  // namespace zorv_test

#endif  // _WIN32

#endif  // ZORV_TESTS_RELIABILITY_FAULT_REPORT_H
