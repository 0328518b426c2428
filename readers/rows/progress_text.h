// The text of a batch's progress line, the same for the tool and every front
// end: a bar, done/total, the rate and the time left.
#ifndef ZORV_READERS_ROWS_PROGRESS_TEXT_H
#define ZORV_READERS_ROWS_PROGRESS_TEXT_H

#include <cstddef>
#include <string>

namespace zorv_tool {

// The line after `done` of `total` images in `seconds`.
std::string ProgressText(std::size_t done, std::size_t total, double seconds);

}  // namespace zorv_tool

#endif  // ZORV_READERS_ROWS_PROGRESS_TEXT_H
