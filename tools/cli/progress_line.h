// The batch's progress line on stderr (a terminal): a bar with done/total,
// the rate and the time left, redrawn at most ten times a second.
#ifndef ZORV_TOOLS_CLI_PROGRESS_LINE_H
#define ZORV_TOOLS_CLI_PROGRESS_LINE_H

#include <chrono>
#include <cstddef>
#include <string>

#include "rows/progress_text.h"

namespace zorv_tool {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // `sharesTerminal`: standard output goes to the same terminal, so the line
  // is taken away before rows are written.
  Progress(bool enabled, std::size_t total, bool sharesTerminal);
  // Redraws when a tenth of a second has passed since the last drawing, and
  // for the last image.
  void Show(std::size_t done);
  // Before writing rows: takes the line away when rows would land on it.
  void BeforeOutput();
  void Clear();

 private:
  void Erase();

  bool enabled_;
  std::size_t total_;
  bool sharesTerminal_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
  bool drawn_ = false;       // something has been drawn yet
  std::size_t visible_ = 0;  // characters of the line on the screen
};

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_PROGRESS_LINE_H
