// Results files that survive whatever stops the run: the rows kept on
// --resume, and the tool killed (SIGKILL), interrupted (SIGINT, SIGTERM) or
// denied its output, then resumed to the bytes of one uninterrupted run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/an2_files.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "rows/record_rows.h"
#include "rows/resume_rows.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"

namespace zorv_tool_test {
namespace {

namespace fs = std::filesystem;
using zorv_tool::FindKeptRows;
using zorv_tool::KeptRows;

// --- the rows kept -------------------------------------------------------------

const std::string kHeader = zorv_tool::CsvHeader(false) + "\r\n";
const std::string kError = ",,,,,,,,,,error,,why\r\n";  // the cells after the name

struct KeptCase {
  const char* name;
  bool json;
  std::vector<std::string> inputs;
  std::string file;
  std::vector<std::string> kept;  // per input
  bool onlyPrefix;
};

const KeptCase kKept[] = {
    {"CutLastLineAndLastInputDropped",
     false,
     {"a", "b", "c"},
     kHeader + "a,ok\r\nb,ok\r\nc,o",
     {"a,ok\r\n", "", ""},
     true},
    {"InputsNoLongerListedDropped",
     false,
     {"a", "c"},
     kHeader + "a,ok\r\nb,ok\r\nc,ok\r\nd,ok\r\n",
     {"a,ok\r\n", "c,ok\r\n"},
     false},
    {"PagesAndRecordsBelongToTheirFile",
     false,
     {"t.tif", "x.an2", "y"},
     kHeader + "t.tif,ok\r\nt.tif[2],ok\r\nx.an2#1,ok\r\nx.an2#1@3" + kError + "y,ok\r\n",
     {"t.tif,ok\r\nt.tif[2],ok\r\n", "x.an2#1,ok\r\nx.an2#1@3" + kError, ""},
     true},
    {"QuotedNamesWithCommaAndNewline",
     false,
     {"a,b", "new\nline", "z"},
     kHeader + "\"a,b\",ok\r\n\"new\nline\",ok\r\nz,ok\r\n",
     {"\"a,b\",ok\r\n", "\"new\nline\",ok\r\n", ""},
     true},
    {"RowsOfOneInputInTwoPlacesAreNotTrusted",
     false,
     {"a", "b", "c"},
     kHeader + "a,ok\r\nb,ok\r\na,ok\r\nc,ok\r\n",
     {"", "b,ok\r\n", ""},
     false},
    {"JsonLinesWithEscapedNames",
     true,
     {"q\"uote", "b", "c"},
     "{\"file\":\"q\\\"uote\",\"status\":\"ok\"}\n{\"file\":\"b\",\"status\":\"error\"}\n"
     "{\"file\":\"c\",\"st",
     {"{\"file\":\"q\\\"uote\",\"status\":\"ok\"}\n", "", ""},
     true},
};

class KeptRowsTable : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptRowsTable, KeepsWholeRowsOfListedInputs) {
  const KeptCase& c = GetParam();
  const KeptRows k = FindKeptRows(c.file, c.json, false, c.inputs);
  EXPECT_TRUE(k.error.empty()) << k.error;
  std::vector<std::string> got;
  std::size_t errors = 0;
  for (const auto& input : k.inputs) {
    got.push_back(c.file.substr(input.begin, input.end - input.begin));
    errors += input.errors;
  }
  EXPECT_EQ(got, c.kept);
  EXPECT_EQ(errors, std::string(c.name) == "PagesAndRecordsBelongToTheirFile" ? 1u : 0u);
  EXPECT_EQ(k.onlyPrefix, c.onlyPrefix);
  if (k.onlyPrefix) {
    // The file cut there holds exactly the header and the kept rows.
    std::string prefix = c.json ? "" : kHeader;
    for (const auto& rows : c.kept) prefix += rows;
    EXPECT_EQ(c.file.substr(0, k.prefixBytes), prefix);
  }
}

INSTANTIATE_TEST_SUITE_P(Resume, KeptRowsTable, ::testing::ValuesIn(kKept),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptRows, OtherColumnsAreRefusedAndACutHeaderIsNothing) {
  const std::vector<std::string> names = {"a"};
  EXPECT_FALSE(FindKeptRows("file,width\r\na,1\r\n", false, false, names).error.empty());
  // With details the columns differ.
  EXPECT_FALSE(FindKeptRows(kHeader + "a,ok\r\n", false, true, names).error.empty());
  const KeptRows cut = FindKeptRows("file,wi", false, false, names);
  EXPECT_TRUE(cut.error.empty());
  EXPECT_EQ(cut.keptInputs, 0u);
  EXPECT_EQ(cut.prefixBytes, 0u);
}

// --- the tool, stopped -----------------------------------------------------------

std::string Tool() {
  return std::string(ZORV_TOOL_LAUNCHER) + ShellQuote(ZORV_TOOL_EXE);
}

// Starts `exec TOOL args` with its output and errors to files.
pid_t Start(const std::string& args, const std::string& err) {
  const std::string cmd = "exec " + Tool() + " " + args + " 2>" + ShellQuote(err);
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const std::string& path) {
  const Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// 5,000 inputs: small prints, transactions of three records and a missing
// file among them, so that inputs of several rows and error rows are cut too.
struct Batch {
  std::string dir, list;
};
const Batch& FiveThousand() {
  static const Batch batch = [] {
    Batch b{TempFolder("resume5000"), ""};
    b.list = b.dir + "/list.txt";
    const Bytes pgm = EncodePgm(AsymmetricPicture(24, 20), false);
    const Picture rec = AsymmetricPicture(30, 28);
    TransactionBuilder t;
    for (int idc = 1; idc <= 3; ++idc) t.Type4(idc, idc, rec.width, rec.height, 0, rec.gray);
    const Bytes transaction = t.Build();
    std::ostringstream list;
    for (int i = 0; i < 5000; ++i) {
      char name[32];
      const bool an2 = i % 250 == 7;
      std::snprintf(name, sizeof name, "/%04d.%s", i, an2 ? "an2" : "pgm");
      if (i != 4321) WriteFile(b.dir + name, an2 ? transaction : pgm);
      list << b.dir << name << "\n";
    }
    const std::string text = list.str();
    WriteFile(b.list, Bytes(text.begin(), text.end()));
    return b;
  }();
  return batch;
}

TEST(ResumeAfterKill, TenRandomKillsEachResumedGiveTheUninterruptedFile) {
  const Batch& b = FiveThousand();
  const std::string work = TempFolder("resume_kill");
  std::mt19937 random(20270101);
  for (const char* format : {"csv", "json"}) {
    const std::string ref = work + "/ref." + format, out = work + "/out." + format;
    const std::string common =
        "measure -q -f " + std::string(format) + " --from-file " + ShellQuote(b.list) + " -o ";
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(common + ShellQuote(ref), work + "/err")), 1) << Slurp(work + "/err");
    const auto took = std::chrono::steady_clock::now() - t0;
    const std::string whole = Slurp(ref);
    ASSERT_GT(whole.size(), 100000u);
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(std::string(format) + " round " + std::to_string(round));
      fs::remove(out);
      // Killed once in a fresh run and once in its resumption, anywhere.
      for (const char* resume : {"", " --resume"}) {
        const pid_t pid = Start(common + ShellQuote(out) + resume, work + "/err");
        std::this_thread::sleep_for(std::uniform_real_distribution<double>(0, 1)(random) * took);
        kill(pid, SIGKILL);
        Wait(pid);
      }
      EXPECT_EQ(Wait(Start(common + ShellQuote(out) + " --resume", work + "/err")), 1)
          << Slurp(work + "/err");
      ASSERT_EQ(Slurp(out), whole) << "resumed file differs from the uninterrupted one";
    }
  }
}

// SIGINT or SIGTERM: what was begun is written, nothing new begun, and the
// summary says so with 130 or 143; resuming then completes the file.
TEST(ResumeAfterSignal, InterruptedRunWritesWholeRowsAndSaysSo) {
  const std::string dir = TempFolder("resume_signal");
  const Bytes small = EncodePgm(AsymmetricPicture(24, 20), false);
  const Bytes large = EncodePgm(AsymmetricPicture(1500, 1500), false);
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/%02d.pgm", i);
    WriteFile(dir + name, i % 2 ? large : small);
  }
  const std::string ref = dir + "/ref.csv";
  ASSERT_EQ(RunTool("measure -q -f csv -o " + ShellQuote(ref) + " " + ShellQuote(dir)).exitCode, 0);
  const std::string whole = Slurp(ref);
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    const std::string out = dir + "/out.csv", err = dir + "/err";
    fs::remove(out);
    const pid_t pid =
        Start("measure -j 2 -f csv -o " + ShellQuote(out) + " " + ShellQuote(dir), err);
    // Once the first rows are out, the batch is under way.
    while (!fs::exists(out) || fs::file_size(out) < 200)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, sig);
    EXPECT_EQ(Wait(pid), 128 + sig);
    const std::string part = Slurp(out), messages = Slurp(err);
    EXPECT_LT(part.size(), whole.size());
    EXPECT_EQ(whole.compare(0, part.size(), part), 0) << "not a prefix of whole rows";
    EXPECT_EQ(part.substr(part.size() - 2), "\r\n");
    EXPECT_NE(messages.find("zorv: interrupted after "), std::string::npos) << messages;
    EXPECT_EQ(RunTool("measure -q -f csv --resume -o " + ShellQuote(out) + " " + ShellQuote(dir))
                  .exitCode,
              0);
    EXPECT_EQ(Slurp(out), whole);
  }
}

TEST(OutputErrors, FullDiskAndClosedPipeAreErrors) {
  const Batch& b = FiveThousand();
  const std::string inputs = " --from-file " + ShellQuote(b.list);
  const RunResult full = RunTool("measure -q -f csv -o /dev/full" + inputs);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.err.find("zorv: cannot write /dev/full: No space left on device"),
            std::string::npos)
      << full.err;
  // Far more rows than a pipe holds, to a reader that leaves after 10 bytes.
  const std::string work = TempFolder("closed_pipe");
  const std::string script =
      Tool() + " measure -q -f csv" + inputs + " 2>" + work + "/err; echo $? >" + work + "/status";
  ASSERT_EQ(std::system(("sh -c " + ShellQuote(script) + " | head -c 10 >/dev/null").c_str()), 0);
  EXPECT_EQ(Slurp(work + "/status"), "1\n");
  EXPECT_NE(Slurp(work + "/err").find("zorv: cannot write the output: Broken pipe"),
            std::string::npos)
      << Slurp(work + "/err");
}

TEST(ResumeArguments, NeedAFileAndAMachineFormat) {
  EXPECT_EQ(RunTool("measure --resume x.pgm").exitCode, 2);
  EXPECT_EQ(RunTool("measure --resume -o out.txt x.pgm").exitCode, 2);
}

}  // namespace
}  // namespace zorv_tool_test
