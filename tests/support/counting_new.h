// The one replacement of the global operator new and delete, for the whole
// process it is linked into (the shared library's calls included). It keeps
// the bytes held and their peak, for benchmarks that report what one call
// holds, and opens counting windows that fail a chosen allocation, for the
// allocation-failure tests.
#ifndef ZORV_TESTS_SUPPORT_COUNTING_NEW_H
#define ZORV_TESTS_SUPPORT_COUNTING_NEW_H

#include <cstddef>

namespace zorv_test {

struct AllocWindow {
  long allocations;  // counted inside the window, the failed one included
  long injected;     // how many were made to fail
  long live;         // allocated inside the window and not yet released
};

// Opens the window: from now on the k-th allocation (1-based) fails
// (std::bad_alloc, or nullptr for the nothrow forms); k = 0 fails none. One
// window at a time, opened and closed by one thread.
void BeginCounting(long failAt);
// Closes the window and reports what happened inside it.
AllocWindow EndCounting();

// Starts a new peak at the bytes held now.
void ResetPeakBytes();
// Most bytes held since ResetPeakBytes, above what was held then.
std::size_t PeakBytesSinceReset();

}  // namespace zorv_test

#endif  // ZORV_TESTS_SUPPORT_COUNTING_NEW_H
