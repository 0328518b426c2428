// Turns any exception into an export's "nothing measured" result, so that no
// C++ exception ever crosses the C boundary.
#ifndef ZORV_SURFACE_CALL_GUARD_H
#define ZORV_SURFACE_CALL_GUARD_H

namespace zorv {

template <class Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace zorv

#endif  // ZORV_SURFACE_CALL_GUARD_H
