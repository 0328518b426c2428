#include "cli/progress_line.h"

#include <cstdio>

#include "rows/progress_text.h"

namespace zorv_tool {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(bool enabled, std::size_t total, bool sharesTerminal)
    : enabled_(enabled), total_(total), sharesTerminal_(sharesTerminal), start_(Clock::now()) {}

void Progress::Show(std::size_t done) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && done < total_ && now - lastDrawn_ < kRedrawInterval) return;
  const std::string text =
      ProgressText(done, total_, std::chrono::duration<double>(now - start_).count());
  // Pad over a longer line left from the last drawing.
  const std::size_t pad = visible_ > text.size() ? visible_ - text.size() : 0;
  std::fprintf(stderr, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
  std::fflush(stderr);
  visible_ = text.size() + pad;
  lastDrawn_ = now;
  drawn_ = true;
}

void Progress::BeforeOutput() {
  if (sharesTerminal_) Erase();
}

void Progress::Clear() {
  Erase();
}

void Progress::Erase() {
  if (!enabled_ || visible_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(visible_), "");
  std::fflush(stderr);
  visible_ = 0;
}

}  // namespace zorv_tool
