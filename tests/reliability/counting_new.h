// Control of the replaced global operator new/new[] of the allocation-failure
// test: counts the allocations inside a window and fails a chosen one.
#ifndef ZORV_TESTS_RELIABILITY_COUNTING_NEW_H
#define ZORV_TESTS_RELIABILITY_COUNTING_NEW_H

namespace zorv_test {

struct AllocWindow {
  long allocations;  // counted inside the window, the failed one included
  long injected;     // how many were made to fail
  long live;         // allocated inside the window and not yet released
};

// Opens the window: from now on the k-th allocation (1-based) throws
// std::bad_alloc; k = 0 fails none.
void BeginCounting(long failAt);
// Closes the window and reports what happened inside it.
AllocWindow EndCounting();

}  // namespace zorv_test

#endif  // ZORV_TESTS_RELIABILITY_COUNTING_NEW_H
