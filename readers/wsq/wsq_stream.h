// WSQ file structure: the marker segments (frame header, transform,
// quantization and Huffman tables, comments, restart interval) and the
// places of the entropy-coded blocks. Parsing checks every length against
// the file and allocates nothing in proportion to the picture.
#ifndef ZORV_READERS_WSQ_WSQ_STREAM_H
#define ZORV_READERS_WSQ_WSQ_STREAM_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/readers.h"

namespace zorv_tool {
namespace wsq {

constexpr std::uint16_t kSoi = 0xffa0;  // start of image
constexpr std::uint16_t kEoi = 0xffa1;  // end of image
constexpr std::uint16_t kSof = 0xffa2;  // start of frame
constexpr std::uint16_t kSob = 0xffa3;  // start of block
constexpr std::uint16_t kDtt = 0xffa4;  // transform (filter) table
constexpr std::uint16_t kDqt = 0xffa5;  // quantization table
constexpr std::uint16_t kDht = 0xffa6;  // Huffman table(s)
constexpr std::uint16_t kDrt = 0xffa7;  // restart interval
constexpr std::uint16_t kCom = 0xffa8;  // comment
// Restart markers inside entropy-coded data: FF B0 .. FF B7.
constexpr std::uint8_t kRstFirst = 0xb0;
constexpr std::uint8_t kRstLast = 0xb7;

constexpr int kSubbands = 64;
constexpr int kHuffmanTables = 8;

struct FrameHeader {
  int black = 0;  // informational
  int white = 255;
  int width = 0;
  int height = 0;
  double shift = 0;  // M: added back after scaling
  double scale = 1;  // R: multiplies the synthesized values
  int encoder = 0;
  int software = 0;
};

// Symmetric analysis filters, each given by its coefficients from the centre
// outwards: (length + 1) / 2 of them for odd lengths, length / 2 for even.
struct FilterTable {
  int lowLength = 0;
  int highLength = 0;
  std::vector<double> low;
  std::vector<double> high;
};

struct QuantTable {
  double binCentre = 0;                       // C
  std::array<double, kSubbands> binWidth{};   // Q; 0 means the subband is not coded
  std::array<double, kSubbands> zeroWidth{};  // Z
};

// A Huffman table as the file defines it: code counts by length, then the
// symbols in code order.
struct HuffmanCodes {
  std::array<std::uint8_t, 16> counts{};  // number of codes of each length 1..16
  std::vector<std::uint8_t> values;
};

struct Block {
  std::size_t huffman = 0;    // index into Stream::huffman
  std::size_t dataBegin = 0;  // first byte of entropy-coded data
  std::size_t dataEnd = 0;    // the byte of the marker that ends the block
};

struct Stream {
  FrameHeader frame;
  FilterTable filters;
  QuantTable quant;
  int restartInterval = 0;
  std::vector<HuffmanCodes> huffman;  // every table as defined, in file order
  std::vector<Block> blocks;
};

// Parses from SOI to EOI; bytes after EOI are ignored. The frame size passes
// CheckPictureSize before the call returns ok.
DecodeStatus ParseStream(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                         Stream& out);

}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_STREAM_H
