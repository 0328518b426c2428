// Calls of every pixel-reading export, gathered into one comparable record.
#ifndef ZORV_TESTS_RELIABILITY_EXPORT_CALLS_H
#define ZORV_TESTS_RELIABILITY_EXPORT_CALLS_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_image.h"
#include "zorv.h"

namespace zorv_test {

constexpr int kUntouched = 0x5eed;

// Thresholds that reach every path of the row scan: nothing dark (full scans
// of every row), the image's own level, and everything dark.
inline std::vector<int> ProbeThresholds(int otsu) {
  return {0, otsu, 128, 255};
}

// PreZorv, Zorv4, then Zorv1..Zorv3 with their outputs at each probe threshold.
inline std::vector<int> AllResults(const std::uint8_t* data, int w, int h) {
  std::vector<int> r;
  const int otsu = PreZorv(data, w, h);
  r.push_back(otsu);
  r.push_back(Zorv4(data, w, h));
  for (const int t : ProbeThresholds(otsu)) {
    int x = kUntouched, y = kUntouched, mean = kUntouched, var = kUntouched;
    r.push_back(Zorv1(data, w, h, t));
    r.push_back(Zorv2(data, &x, &y, w, h, t));
    r.push_back(x);
    r.push_back(y);
    r.push_back(Zorv3(data, &mean, &var, w, h, t));
    r.push_back(mean);
    r.push_back(var);
  }
  return r;
}

// Empty when every threshold measure returned 0 and left its outputs alone.
inline std::string RejectedMeasures(const std::uint8_t* data, int w, int h, int t) {
  std::string faults;
  int a = kUntouched, b = kUntouched;
  if (Zorv1(data, w, h, t) != 0) faults += "Zorv1 ";
  if (Zorv2(data, &a, &b, w, h, t) != 0 || a != kUntouched || b != kUntouched) faults += "Zorv2 ";
  if (Zorv3(data, &a, &b, w, h, t) != 0 || a != kUntouched || b != kUntouched) faults += "Zorv3 ";
  return faults;
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_RELIABILITY_EXPORT_CALLS_H
