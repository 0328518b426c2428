/*
 * Builds the progress line from the counts and elapsed time alone, keeping no state; the time left
 * assumes that the average rate so far holds.
 */
#include "rows/progress_text.h"

#include <cstdio>

namespace zorv_tool {
namespace {

// Rounds to whole seconds before splitting, so 59.6 gives 1:00 and not 0:60; 3725 gives 1:02:05.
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
  // Rounds down: 5 of 20 fills 7 of 30 places. An empty batch shows a full bar. done must not
  // exceed total, as the subtractions below are unsigned.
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

}  // namespace zorv_tool
