// Calls one measure a given number of times on one PGM image, for counting
// executed instructions under qemu-aarch64 (bench/arm/count_instructions.sh):
// the count of N + K calls less that of N calls, over K, is the cost of one
// call without the program's start and the image's reading.
//
//   call_driver IMAGE.pgm MEASURE CALLS
//
// MEASURE: prezorv, zorv1, zorv2, zorv3, zorv4 (the exports), spectrum-scalar
// and spectrum-neon (the fast spectrum for the rings by that path), literal
// (MagnitudeSpectrum).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "frequency/fast/zorv4_path.h"
#include "frequency/frequency.h"
#include "zorv.h"

namespace {

// A binary PGM (P5, maxval 255) as the library's buffer: rows of RowStride
// bytes, the picture's bottom row stored first.
bool ReadPgm(const char* path, std::vector<unsigned char>& buffer, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  if (!in || magic != "P5" || maxValue != 255 || width < 1 || height < 1) return false;
  const int stride = (width + 3) / 4 * 4;
  buffer.assign(static_cast<std::size_t>(stride) * height, 0);
  for (int row = 0; row < height; ++row)
    in.read(reinterpret_cast<char*>(buffer.data()) +
                static_cast<std::ptrdiff_t>(height - 1 - row) * stride,
            width);
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: call_driver IMAGE.pgm MEASURE CALLS\n";
    return 2;
  }
  std::vector<unsigned char> image;
  int width = 0, height = 0;
  if (!ReadPgm(argv[1], image, width, height)) {
    std::cerr << "call_driver: cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::string measure = argv[2];
  const int calls = std::atoi(argv[3]);
  std::vector<unsigned char> spectrum(image.size());
  const unsigned char* data = image.data();
  long check = 0;
  for (int i = 0; i < calls; ++i) {
    int a = 0, b = 0, w = width, h = height;
    if (measure == "prezorv") {
      check += PreZorv(data, width, height);
    } else if (measure == "zorv1") {
      check += Zorv1(data, width, height, 128);
    } else if (measure == "zorv2") {
      check += Zorv2(data, &a, &b, width, height, 128) + a + b;
    } else if (measure == "zorv3") {
      check += Zorv3(data, &a, &b, width, height, 128) + a + b;
    } else if (measure == "zorv4") {
      check += Zorv4(data, width, height);
    } else if (measure == "spectrum-scalar" || measure == "spectrum-neon") {
      zorv::FastMagnitudeSpectrum(
          data, spectrum.data(), w, h,
          measure == "spectrum-neon" ? zorv::SimdPath::kNeon : zorv::SimdPath::kScalar,
          zorv::SpectrumExtent::kRingsWindow);
      check += spectrum[0];
    } else if (measure == "literal") {
      zorv::MagnitudeSpectrum(data, spectrum.data(), w, h);
      check += spectrum[0];
    } else {
      std::cerr << "call_driver: unknown measure " << measure << "\n";
      return 2;
    }
  }
  std::printf("%ld\n", check);
  return 0;
}
