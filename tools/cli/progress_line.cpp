#include "cli/progress_line.h"

#include <cstdio>

namespace zorv_tool {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Duration(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

std::string ProgressText(std::size_t done, std::size_t total, double seconds) {
  constexpr std::size_t kBar = 30;
  const std::size_t filled = total ? done * kBar / total : kBar;
  std::string line = "[" + std::string(filled, '#') + std::string(kBar - filled, ' ') + "] " +
                     std::to_string(done) + "/" + std::to_string(total);
  // The rate means little before a first image and a moment have passed.
  if (done == 0 || seconds < 0.05) return line + "  -- images/s  --:-- left";
  const double rate = static_cast<double>(done) / seconds;
  char figure[32];
  std::snprintf(figure, sizeof figure, rate < 10 ? "%.1f" : "%.0f", rate);
  return line + "  " + figure + " images/s  " + Duration(static_cast<double>(total - done) / rate) +
         " left";
}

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
