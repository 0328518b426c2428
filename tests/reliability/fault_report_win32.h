// Windows version of fault_report.h: an unhandled-exception filter names the
// case that was running, then lets the process end as it would have.
#ifndef ZORV_TESTS_RELIABILITY_FAULT_REPORT_WIN32_H
#define ZORV_TESTS_RELIABILITY_FAULT_REPORT_WIN32_H

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace zorv_test {

struct FaultReport {
  char current[160] = "";

  static FaultReport& Get() {
    static FaultReport report;
    return report;
  }

  static LONG WINAPI OnFault(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "\nfault (exception 0x%08lx) at %p while: %s\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress, Get().current);
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
  }

  static void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetUnhandledExceptionFilter(&OnFault);
  }

  static void Set(const char* format, ...) __attribute__((format(printf, 1, 2))) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(Get().current, sizeof Get().current, format, args);
    va_end(args);
  }
};

}  // namespace zorv_test

#endif  // ZORV_TESTS_RELIABILITY_FAULT_REPORT_WIN32_H
