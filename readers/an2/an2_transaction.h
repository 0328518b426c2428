// ANSI/NIST-ITL transactions (.an2, .eft, .int) in the traditional encoding:
// a Type-1 record whose content field (1.003) lists the records that follow;
// tagged records of `R.FFF:value` fields (subfields separated by RS, items by
// US, fields by GS, the record closed by FS) and binary records with a 4-byte
// length. The finger images are the Type-4 (binary) and Type-14 (tagged)
// records; every other record is skipped and counted.
#ifndef ZORV_READERS_AN2_AN2_TRANSACTION_H
#define ZORV_READERS_AN2_AN2_TRANSACTION_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/readers.h"

namespace zorv_tool {

enum class An2Compression { kNone, kWsq, kJpeg, kJpegLossless, kJpeg2000, kJpeg2000Lossless, kPng };

// One finger image record; `data` points into the transaction's bytes.
struct An2Image {
  int recordType = 0;    // 4 or 14
  int recordNumber = 0;  // position in the file; the Type-1 record is 1
  int idc = 0;           // image designation character
  int fingerPosition = -1;
  std::string name;  // "#IDC", or "#IDC@N" when an earlier image has the same IDC
  An2Compression compression = An2Compression::kNone;
  std::int64_t width = 0;  // from the record (HLL, VLL)
  std::int64_t height = 0;
  int bitsPerPixel = 8;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

struct An2Transaction {
  std::vector<An2Image> images;  // in file order
  std::size_t otherRecords = 0;  // records of other types, skipped
};

// True when the bytes start like a Type-1 record ("1.001:" and a length).
bool LooksLikeTransaction(const std::uint8_t* bytes, std::size_t size);

// Reads the record structure only: every length and count is checked against
// the file, and the content field against the records found. Nothing of
// picture size is allocated.
DecodeStatus ParseTransaction(const std::uint8_t* bytes, std::size_t size, An2Transaction& out);

// Decodes one finger image; the decoded size must be the record's.
DecodeStatus DecodeTransactionImage(const An2Image& image, const ReadLimits& limits, Picture& out);

// Why a transaction without finger image records gives no picture.
std::string NoFingerImageReason(std::size_t otherRecords);

// Hands each finger image to `sink` in file order, decoded (status ok) or
// with the reason it could not be (picture empty); one image that cannot be
// decoded does not stop the others. Fails, before any image, when the
// record structure is refused or there is no finger image, so that every
// file gives a row. `otherRecords` gets the count of records of other types.
using TransactionSink =
    std::function<void(const An2Image& image, const DecodeStatus& status, Picture& picture)>;
DecodeStatus DecodeTransaction(const std::uint8_t* bytes, std::size_t size,
                               const ReadLimits& limits, const TransactionSink& sink,
                               std::size_t& otherRecords);

}  // namespace zorv_tool

#endif  // ZORV_READERS_AN2_AN2_TRANSACTION_H
