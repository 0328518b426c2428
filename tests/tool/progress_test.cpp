// The progress line: its text, and the tool drawing it on a pseudo-terminal
// no more than ten times a second, with the rate and the time left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/progress_line.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "synth/synth.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

struct TextCase {
  std::size_t done, total;
  double seconds;
  const char* expected;
};

const TextCase kTexts[] = {
    {0, 200, 0.0, "[                              ] 0/200  -- images/s  --:-- left"},
    {50, 200, 2.0, "[#######                       ] 50/200  25 images/s  0:06 left"},
    {3, 1000, 1.0, "[                              ] 3/1000  3.0 images/s  5:32 left"},
    {100, 360100, 1.0, "[                              ] 100/360100  100 images/s  1:00:00 left"},
    {200, 200, 4.0, "[##############################] 200/200  50 images/s  0:00 left"},
};

TEST(ProgressText, BarCountRateAndTimeLeft) {
  for (const TextCase& c : kTexts)
    EXPECT_EQ(zorv_tool::ProgressText(c.done, c.total, c.seconds), c.expected);
}

struct TerminalRun {
  std::string err;  // what the tool wrote to the terminal
  double seconds = 0;
  int status = -1;
};

// Runs the tool with stderr on a new pseudo-terminal and stdout into a file.
TerminalRun RunOnTerminal(const std::string& args, const std::string& out) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const std::string slave = ptsname(master);
  const std::string cmd = ZORV_TOOL_LAUNCHER + ShellQuote(ZORV_TOOL_EXE) + " " + args + " >" +
                          ShellQuote(out) + " </dev/null";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(127);
    dup2(fd, STDERR_FILENO);
    close(fd);
    close(master);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the last writer has closed the terminal
    run.err.append(buffer, static_cast<std::size_t>(n));
  }
  waitpid(child, &run.status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(master);
  return run;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ProgressLine, RedrawsAtMostTenTimesASecondOnATerminal) {
  const std::string dir = TempFolder("progress");
  ASSERT_EQ(RunTool("synth --size 64x64 --seed 2 -o " + ShellQuote(dir + "/p.pgm")).exitCode, 0);
  // The same small file 20,000 times: each entry is an input of its own.
  constexpr int kInputs = 20000;
  {
    std::ofstream list(dir + "/list.txt");
    for (int i = 0; i < kInputs; ++i) list << dir << "/p.pgm\n";
  }
  const TerminalRun run = RunOnTerminal(
      "measure -j 1 --format csv --from-file " + ShellQuote(dir + "/list.txt"), dir + "/out.csv");
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;

  // Every drawing starts with "\r["; erasing writes blanks, never a bar.
  const std::size_t drawings = Count(run.err, "\r[");
  EXPECT_GE(drawings, 2u) << run.err;  // the first and the last
  EXPECT_LE(drawings, 10 * run.seconds + 2) << run.seconds << " s";
  // Drawn every image, as before, the line took about 2 MB for 20,000.
  EXPECT_LT(run.err.size(), 200 * (10 * run.seconds + 2) + 200);
  const std::string last = run.err.substr(run.err.rfind("\r["));
  EXPECT_NE(last.find("] 20000/20000  "), std::string::npos) << last;
  EXPECT_NE(last.find(" images/s  0:00 left"), std::string::npos) << last;
  // Every drawing in between has a rate and the time left.
  EXPECT_EQ(Count(run.err, " images/s  "), drawings);
  EXPECT_EQ(Count(run.err, " left"), drawings);
  // The closing summary follows the cleared line.
  EXPECT_NE(run.err.find("zorv: 20000 images measured"), std::string::npos) << run.err;
  EXPECT_EQ(Count(run.err, "\n"), Count(run.err, "zorv: "));

  // stderr not a terminal: neither the line nor the summary.
  const RunResult plain =
      RunTool("measure -j 1 --format csv --from-file " + ShellQuote(dir + "/list.txt"));
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.err, "");
  std::filesystem::remove_all(dir);
}

// SIGTERM on a terminal: the line is erased before the summary, which says
// the run was interrupted; the rows written are whole.
TEST(ProgressLine, InterruptionClearsTheLineAndSaysSo) {
  const std::string dir = TempFolder("progress_stop");
  ASSERT_EQ(RunTool("synth --size 400x400 --seed 2 -o " + ShellQuote(dir + "/p.pgm")).exitCode, 0);
  {
    std::ofstream list(dir + "/list.txt");
    for (int i = 0; i < 20000; ++i) list << dir << "/p.pgm\n";
  }
  // The shell sends the signal once the first rows are out, then reports.
  const std::string out = ShellQuote(dir + "/out.csv");
  const TerminalRun run =
      RunOnTerminal("measure -j 1 --format csv -o " + out + " --from-file " +
                        ShellQuote(dir + "/list.txt") + " & p=$!; while [ $(wc -c <" + out +
                        " 2>/dev/null || echo 0) -lt 300 ]; do sleep 0.05;"
                        " done; kill -TERM $p; wait $p; echo \"status $?\" >&2; true",
                    dir + "/ignored");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
  EXPECT_NE(run.err.find("status 143"), std::string::npos) << run.err;
  const std::size_t summary = run.err.find("zorv: interrupted after ");
  ASSERT_NE(summary, std::string::npos) << run.err;
  // The last drawing is erased (a carriage return, blanks, a carriage
  // return) before the summary.
  const std::string tail = run.err.substr(run.err.rfind("\r[", summary));
  const std::size_t erase = tail.find("\r", 1);
  ASSERT_NE(erase, std::string::npos) << tail;
  EXPECT_EQ(tail.find_first_not_of(' ', erase + 1), tail.find('\r', erase + 1)) << tail;
  EXPECT_EQ(tail.substr(tail.find('\r', erase + 1) + 1, 6), "zorv: ") << tail;
  const std::string rows = [&] {
    const Bytes b = ReadFile(dir + "/out.csv");
    return std::string(b.begin(), b.end());
  }();
  EXPECT_EQ(rows.substr(rows.size() - 2), "\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorv_tool_test
