// The input lists of zorv_io.h over the folder walk (files/input_list.h).
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/input_list.h"
#include "zorv_io.h"

using namespace zorv_tool;

// The result of a list call, owned by the caller until zorv_io_inputs_free. The info functions
// hand out pointers into these strings, so the pointers end with the object.
struct zorv_io_inputs {
  std::vector<InputItem> items;
  std::vector<std::pair<std::string, std::size_t>> skipped;  // in byte order
};

extern "C" {

int ZORV_IO_CALL zorv_io_list_inputs(const char* paths, size_t count, int flags,
                                     zorv_io_inputs** out) {
  if (!out) return ZORV_IO_E_ARGUMENT;
  *out = nullptr;
  // A flag bit outside the two known ones is refused rather than ignored.
  if ((!paths && count > 0) || (flags & ~(ZORV_IO_WALK_RECURSIVE | ZORV_IO_WALK_FOLLOW_LINKS)) != 0)
    return ZORV_IO_E_ARGUMENT;
  try {
    std::vector<std::string> names;
    names.reserve(count);
    // The names lie back to back, each closed by a NUL: for "a.png", NUL, "b.png", NUL and count
    // 2, p steps from 0 to 5 + 1 = 6. With count 0 the loop does not touch p, which may then be
    // null.
    for (const char* p = paths; names.size() < count; p += std::strlen(p) + 1)
      names.emplace_back(p);
    WalkOptions options;
    options.recursive = (flags & ZORV_IO_WALK_RECURSIVE) != 0;
    options.followLinks = (flags & ZORV_IO_WALK_FOLLOW_LINKS) != 0;
    SkipCounts skipped;
    auto list = std::make_unique<zorv_io_inputs>();
    list->items = ExpandInputs(names, options, skipped);
    list->skipped.assign(skipped.byReason.begin(), skipped.byReason.end());
    *out = list.release();
    return ZORV_IO_OK;
  } catch (...) {
    // Whatever was thrown is reported as this code; *out is still null, so there is nothing to
    // free.
    return ZORV_IO_E_NO_MEMORY;
  }
}

void ZORV_IO_CALL zorv_io_inputs_free(zorv_io_inputs* inputs) {
  delete inputs;
}

size_t ZORV_IO_CALL zorv_io_input_count(const zorv_io_inputs* inputs) {
  return inputs ? inputs->items.size() : 0;
}

int ZORV_IO_CALL zorv_io_input_info(const zorv_io_inputs* inputs, size_t index, const char** path,
                                    const char** reason) {
  // An index past the end is an argument error, as is a null list, although zorv_io_input_count
  // gives 0 for null.
  if (!inputs || index >= inputs->items.size()) return ZORV_IO_E_ARGUMENT;
  const InputItem& item = inputs->items[index];
  if (path) *path = item.path.c_str();
  if (reason) *reason = item.error.c_str();
  return ZORV_IO_OK;
}

size_t ZORV_IO_CALL zorv_io_skip_count(const zorv_io_inputs* inputs) {
  return inputs ? inputs->skipped.size() : 0;
}

int ZORV_IO_CALL zorv_io_skip_info(const zorv_io_inputs* inputs, size_t index, const char** reason,
                                   size_t* files) {
  if (!inputs || index >= inputs->skipped.size()) return ZORV_IO_E_ARGUMENT;
  if (reason) *reason = inputs->skipped[index].first.c_str();
  if (files) *files = inputs->skipped[index].second;
  return ZORV_IO_OK;
}

}  // extern "C"
