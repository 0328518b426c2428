// What the tool asks of the operating system, one implementation per system
// (system_posix.cpp, system_windows.cpp). Every name is UTF-8; on Windows it
// goes to the wide API and may be longer than 260 characters.
#ifndef ZORV_TOOLS_PLATFORM_SYSTEM_H
#define ZORV_TOOLS_PLATFORM_SYSTEM_H

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace zorv_tool {

// The command line as UTF-8 words (on Windows from the UTF-16 command line,
// whatever the code page), the program's name first.
std::vector<std::string> CommandLineWords(int argc, char** argv);

// Once at start: standard output in binary (CSV rows end in CRLF already),
// and on Windows text for a console written through WriteConsoleW, so that
// any name shows; to a file or pipe the bytes go as UTF-8.
void SetUpStandardStreams();

// Whether standard error (the progress bar) or standard output is a
// terminal or console.
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// fopen for a UTF-8 name.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Ctrl-C (and on POSIX SIGINT and SIGTERM, unless the parent ignores them,
// as nohup does): after WatchForInterrupt the first one only sets
// InterruptFlag(), so that the rows done can be kept; a second one ends the
// process at once. On POSIX a closed pipe becomes a write error instead of
// ending the process. The caller may set the flag itself to stop the same way.
void WatchForInterrupt();
std::atomic<bool>& InterruptFlag();
// The exit status after an interruption: 128 + the signal, so 130 for Ctrl-C
// and 143 for SIGTERM.
int InterruptExitStatus();

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_PLATFORM_SYSTEM_H
