// The pictures of one file in file order, as `zorv measure` gives them rows:
// the pages of a TIFF, the finger images of a transaction, or the one
// picture of any other format; and the memory their decoding takes.
#ifndef ZORV_READERS_FILES_FILE_PICTURES_H
#define ZORV_READERS_FILES_FILE_PICTURES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "files/image_file.h"
#include "formats/readers.h"
#include "image/gray_picture.h"

namespace zorv_tool {

struct FilePicture {
  // "" for a file's first or only picture, "[2]", "[3]", ... for further
  // TIFF pages, "#IDC" or "#IDC@N" for a transaction's finger images.
  std::string part;
  int fingerPosition = -1;  // a transaction record's, else -1
  // Ok, or why this picture could not be decoded (with the size its header
  // declares when known).
  DecodeStatus status;
  Picture picture;  // decoded when status.ok; the sink may take it
};
using FilePictureSink = std::function<void(FilePicture& picture)>;

// Hands each picture of a file's bytes to `sink` in turn. A file refused
// before its first picture returns the reason (and its header's size when
// known) without calling `sink`. A fault after some pictures (a TIFF page
// that cannot be read) is a picture of its own, named by its position
// ("[N]"); the result is then ok. `otherRecords` gets the count of a
// transaction's records of other types. May throw std::bad_alloc.
DecodeStatus DecodeFilePictures(const std::uint8_t* bytes, std::size_t size,
                                const ReadLimits& limits, const FilePictureSink& sink,
                                std::size_t* otherRecords = nullptr);

// The part of the picture that follows `count` pictures of a file when it
// is not named by the file (a fault after them): "" first, then "[N]".
std::string PositionPart(std::size_t count);

// Heap bytes that decoding a width x height picture of a file in `format`
// takes at most beside the file's bytes: the picture and the reader's
// widest scratch.
std::size_t DecodePeakBytes(ImageFormat format, std::int64_t width, std::int64_t height);

// Records of other types than finger images a transaction holds (text,
// minutiae, face, ...), which give no picture; 0 for other files and for a
// transaction whose structure is refused.
std::size_t OtherRecords(const std::uint8_t* bytes, std::size_t size);

}  // namespace zorv_tool

#endif  // ZORV_READERS_FILES_FILE_PICTURES_H
