// The batch's progress bar on stderr.
#ifndef ZORV_TOOLS_CLI_PROGRESS_LINE_H
#define ZORV_TOOLS_CLI_PROGRESS_LINE_H

#include <cstddef>

namespace zorv_tool {

class Progress {
 public:
  Progress(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}
  void Show(std::size_t done);
  void Clear();

 private:
  bool enabled_;
  std::size_t total_;
};

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_PROGRESS_LINE_H
