// Reading ANSI/NIST-ITL transactions: the record structure first (lengths,
// the content field, the fields of the finger image records), then each
// image through the decoder of its compression.
#include "an2/an2_transaction.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace zorv_tool {
namespace {

constexpr std::uint8_t kFs = 0x1C;  // record separator (end of record)
constexpr std::uint8_t kGs = 0x1D;  // field separator
constexpr std::uint8_t kRs = 0x1E;  // subfield separator
constexpr std::uint8_t kUs = 0x1F;  // information item separator

// Fixed header of the binary image records 3 to 6: LEN(4) IDC IMP FGP(6) ISR
// HLL(2) VLL(2) GCA.
constexpr std::size_t kType4Header = 18;

// The number is the record's one-based position in the file, where the Type-1 header is record 1.
std::string RecordName(int number, int type) {
  return "record " + std::to_string(number) + " (Type-" + std::to_string(type) + ")";
}

DecodeStatus Fail(int number, int type, const std::string& why) {
  return DecodeStatus::Fail("ANSI/NIST-ITL " + RecordName(number, type) + ": " + why);
}

// Digits only, at most 9 of them (so that the value fits an int).
bool ParseNumber(const std::uint8_t* p, std::size_t n, long& out) {
  // Refuses empty text, signs, spaces and a tenth digit, so the sum below cannot overflow even a
  // 32-bit long.
  if (n == 0 || n > 9) return false;
  long v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
  }
  // Written only on success: a refused text leaves the caller's value as it was.
  out = v;
  return true;
}

bool ParseNumber(const std::string& s, long& out) {
  return ParseNumber(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), out);
}

// Reads "T.NNN:" at p (at most `n` bytes); returns the tag's length or 0.
std::size_t ParseTag(const std::uint8_t* p, std::size_t n, long& type, long& field) {
  // At most three digits are taken for the type, so a fourth leaves the scan on a digit instead of
  // the dot and the tag is refused.
  std::size_t dot = 0;
  while (dot < n && dot < 3 && p[dot] >= '0' && p[dot] <= '9') ++dot;
  if (dot == 0 || dot >= n || p[dot] != '.') return 0;
  std::size_t colon = dot + 1;
  while (colon < n && colon - dot - 1 < 9 && p[colon] >= '0' && p[colon] <= '9') ++colon;
  // Needs at least one field digit and the colon within n. "14.013:" gives type 14, field 13 and
  // length 7, the offset at which the value starts.
  if (colon == dot + 1 || colon >= n || p[colon] != ':') return 0;
  if (!ParseNumber(p, dot, type) || !ParseNumber(p + dot + 1, colon - dot - 1, field)) return 0;
  return colon + 1;
}

// A tagged record's fields by number; the image data field (999) is binary
// and runs to the end of the record.
struct TaggedRecord {
  std::map<long, std::string> text;
  // Points into the caller's buffer and owns nothing, so the buffer must outlive the record. Null
  // means that field 999 was absent; a field 999 without bytes leaves it set, with dataSize 0.
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
};

// The length of the tagged record at `p` from its first field "T.001:LEN".
DecodeStatus TaggedLength(const std::uint8_t* p, std::size_t left, int number, int type,
                          std::size_t& length) {
  long t = 0, f = 0;
  // The longest tag ParseTag accepts is 14 bytes (three digits, dot, nine digits, colon), so a
  // window of 16 cuts none short.
  const std::size_t tag = ParseTag(p, std::min<std::size_t>(left, 16), t, f);
  if (tag == 0 || f != 1) return Fail(number, type, "does not start with its length field");
  if (t != type) return Fail(number, type, "is a Type-" + std::to_string(t) + " record");
  // The scan stops after ten characters, which keeps it short on a file without separators. Ten
  // digits still fail, since ParseNumber takes nine.
  std::size_t end = tag;
  while (end < left && end - tag < 10 && p[end] != kGs && p[end] != kFs) ++end;
  long len = 0;
  if (end >= left || !ParseNumber(p + tag, end - tag, len))
    return Fail(number, type, "bad length field");
  // The length counts the whole record from its first tag byte, and end is the index of the
  // separator after the digits. For "1.001:7" end is 7, so a length of 7 would leave that
  // separator out and is refused; 8 is the least that passes here.
  if (static_cast<std::size_t>(len) <= end)
    return Fail(number, type, "length " + std::to_string(len) + " is shorter than its own field");
  if (static_cast<std::size_t>(len) > left)
    return Fail(number, type,
                "length " + std::to_string(len) + " runs past the end of the file (" +
                    std::to_string(left) + " bytes left)");
  // ParseTagged relies on this check: it drops the last byte of the record without looking at it.
  // The index is valid because len is now known to be between 1 and left.
  if (p[len - 1] != kFs) return Fail(number, type, "does not end with a record separator");
  length = static_cast<std::size_t>(len);
  return DecodeStatus::Ok();
}

DecodeStatus ParseTagged(const std::uint8_t* p, std::size_t length, int number, int type,
                         TaggedRecord& out) {
  std::size_t pos = 0;
  // length must come from TaggedLength, which guarantees at least one byte, so the subtraction
  // cannot wrap.
  const std::size_t end = length - 1;  // the closing FS
  while (pos < end) {
    long t = 0, f = 0;
    const std::size_t tag = ParseTag(p + pos, end - pos, t, f);
    if (tag == 0) return Fail(number, type, "malformed field tag at byte " + std::to_string(pos));
    if (t != type)
      return Fail(number, type,
                  "field " + std::to_string(t) + "." + std::to_string(f) +
                      " belongs to another record type");
    if (out.text.count(f) || (f == 999 && out.data))
      return Fail(number, type, "field " + std::to_string(f) + " appears twice");
    pos += tag;
    // Image bytes may hold any value, separators included, so they are not scanned. The data takes
    // everything up to the closing separator, and no field can follow it.
    if (f == 999) {
      out.data = p + pos;
      out.dataSize = end - pos;
      break;
    }
    std::size_t stop = pos;
    while (stop < end && p[stop] != kGs) ++stop;
    out.text[f] = std::string(reinterpret_cast<const char*>(p + pos), stop - pos);
    // A separator in the middle of a text field means that the declared length spans more than one
    // record, so the record is refused rather than read with its neighbour's bytes.
    if (std::memchr(p + pos, kFs, stop - pos))
      return Fail(number, type, "a record separator inside field " + std::to_string(f));
    // Steps over the field separator if there is one. The last field stops at end instead, and pos
    // = end closes the loop.
    pos = stop + (stop < end ? 1 : 0);
  }
  return DecodeStatus::Ok();
}

// n separators give n + 1 parts, empty ones included, so an empty string gives one empty part.
// Callers can therefore take element 0 without a check.
std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t next = s.find(separator, start);
    parts.push_back(s.substr(start, next == std::string::npos ? std::string::npos : next - start));
    if (next == std::string::npos) return parts;
    start = next + 1;
  }
}

struct ListedRecord {
  int type = 0;
  long idc = 0;
};

// 1.003 CNT: "1" US count, then one "type" US "IDC" subfield per record.
DecodeStatus ParseContent(const TaggedRecord& header, std::vector<ListedRecord>& out) {
  const auto cnt = header.text.find(3);
  if (cnt == header.text.end()) return Fail(1, 1, "no content field (1.003)");
  const std::vector<std::string> subfields = Split(cnt->second, static_cast<char>(kRs));
  // The first subfield holds the count and each later one a record. With RS and US written as |
  // and , the text "1,2|2,00|4,01" counts 2 and lists a Type-2 record with IDC 0 and a Type-4
  // record with IDC 1.
  const std::vector<std::string> first = Split(subfields[0], static_cast<char>(kUs));
  long count = 0;
  if (first.size() != 2 || first[0] != "1" || !ParseNumber(first[1], count))
    return Fail(1, 1, "malformed content field (1.003)");
  if (static_cast<std::size_t>(count) != subfields.size() - 1)
    return Fail(1, 1,
                "the content field counts " + std::to_string(count) + " records but lists " +
                    std::to_string(subfields.size() - 1));
  for (std::size_t i = 1; i < subfields.size(); ++i) {
    const std::vector<std::string> items = Split(subfields[i], static_cast<char>(kUs));
    long type = 0, idc = 0;
    // Type 1 is refused here because the header is the record being read. The order of the entries
    // matters: ParseTransaction walks the file by it and takes each record's type from it.
    if (items.size() != 2 || !ParseNumber(items[0], type) || !ParseNumber(items[1], idc) ||
        type < 2 || type > 99)
      return Fail(1, 1, "malformed content field entry " + std::to_string(i));
    out.push_back(ListedRecord{static_cast<int>(type), idc});
  }
  return DecodeStatus::Ok();
}

// Decides how ParseTransaction finds a record's length: four binary bytes for these types, a
// tagged text field for the others.
bool BinaryRecord(int type) {
  return type >= 3 && type <= 8;
}

// Compression codes of the binary records (GCA) and the tagged ones (CGA).
bool CompressionFromCode(int code, An2Compression& out) {
  // The code is the index into this table, so the order of the entries is significant and the
  // range check below must match their number.
  static const An2Compression kCodes[] = {
      An2Compression::kNone,         An2Compression::kWsq,      An2Compression::kJpeg,
      An2Compression::kJpegLossless, An2Compression::kJpeg2000, An2Compression::kJpeg2000Lossless,
      An2Compression::kPng};
  if (code < 0 || code > 6) return false;
  out = kCodes[code];
  return true;
}

bool CompressionFromName(std::string name, An2Compression& out) {
  // toupper is undefined for negative values, hence the cast through unsigned char. Only case is
  // evened out: a name with a space around it matches nothing.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, An2Compression> kNames[] = {
      {"NONE", An2Compression::kNone},
      {"WSQ20", An2Compression::kWsq},
      {"WSQ", An2Compression::kWsq},
      {"JPEGB", An2Compression::kJpeg},
      {"JPEGL", An2Compression::kJpegLossless},
      {"JP2", An2Compression::kJpeg2000},
      {"JP2L", An2Compression::kJpeg2000Lossless},
      {"PNG", An2Compression::kPng}};
  for (const auto& [n, c] : kNames)
    if (name == n) {
      out = c;
      return true;
    }
  return false;
}

// The caller has already checked that length bytes are available at p, so only the fixed header
// needs a check here. The bit depth is not set and keeps the default of An2Image.
DecodeStatus ParseType4(const std::uint8_t* p, std::size_t length, int number, An2Image& image) {
  if (length < kType4Header)
    return Fail(number, 4, "length " + std::to_string(length) + " is shorter than its header");
  image.idc = p[4];
  image.fingerPosition = p[6];  // the first of six; unused ones are 255
  // Both sizes are two bytes, high byte first: 0x02 0x58 is 2 * 256 + 88 = 600 pixels.
  image.width = (p[13] << 8) | p[14];
  image.height = (p[15] << 8) | p[16];
  if (!CompressionFromCode(p[17], image.compression))
    return Fail(number, 4, "unknown compression code " + std::to_string(p[17]));
  // The image is not copied: data points into the transaction's bytes, and what is left after the
  // header is its size, possibly 0.
  image.data = p + kType4Header;
  image.size = length - kType4Header;
  return DecodeStatus::Ok();
}

DecodeStatus ParseType14(const TaggedRecord& r, int number, An2Image& image) {
  // Reads one required numeric field and tells a missing one from a malformed one in the error.
  // Adding 1000 and dropping the first digit pads the field number: 6 becomes 1006, then "006".
  auto number_of = [&](long field, const char* what, long& out) -> DecodeStatus {
    const auto it = r.text.find(field);
    if (it == r.text.end())
      return Fail(
          number, 14,
          std::string("no ") + what + " field (14." + std::to_string(1000 + field).substr(1) + ")");
    if (!ParseNumber(it->second, out))
      return Fail(number, 14, std::string("malformed ") + what + " field");
    return DecodeStatus::Ok();
  };
  // The depth is optional and stays at 8 without field 12, but a field 12 that is present and
  // malformed fails the record.
  long idc = 0, width = 0, height = 0, bits = 8;
  for (const auto& [field, what, value] :
       {std::make_tuple(2L, "IDC", &idc), std::make_tuple(6L, "HLL", &width),
        std::make_tuple(7L, "VLL", &height)}) {
    const DecodeStatus s = number_of(field, what, *value);
    if (!s.ok) return s;
  }
  if (r.text.count(12)) {
    const DecodeStatus s = number_of(12, "BPX", bits);
    if (!s.ok) return s;
  }
  const auto cga = r.text.find(11);
  if (cga == r.text.end()) return Fail(number, 14, "no compression field (14.011)");
  if (!CompressionFromName(cga->second, image.compression))
    return Fail(number, 14, "unknown compression '" + cga->second + "'");
  // FGP: the first finger position listed.
  const auto fgp = r.text.find(13);
  // The finger position is informative only: if it is missing or not a number the image is still
  // read, with -1 as its position.
  long position = -1;
  if (fgp != r.text.end()) {
    const std::string first =
        Split(Split(fgp->second, static_cast<char>(kRs))[0], static_cast<char>(kUs))[0];
    if (!ParseNumber(first, position)) position = -1;
  }
  if (!r.data) return Fail(number, 14, "no image data field (14.999)");
  image.idc = static_cast<int>(idc);
  image.width = width;
  image.height = height;
  image.bitsPerPixel = static_cast<int>(bits);
  image.fingerPosition = static_cast<int>(position);
  image.data = r.data;
  image.size = r.dataSize;
  return DecodeStatus::Ok();
}

}  // namespace

// A cheap test on the opening bytes: tag 1.001, at least one digit, then a field separator.
// Whether the length fits the file is left to TaggedLength.
bool LooksLikeTransaction(const std::uint8_t* bytes, std::size_t size) {
  long type = 0, field = 0;
  const std::size_t tag = ParseTag(bytes, std::min<std::size_t>(size, 16), type, field);
  if (tag == 0 || type != 1 || field != 1) return false;
  std::size_t end = tag;
  while (end < size && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  return end > tag && end < size && bytes[end] == kGs;
}

// The images in out point into bytes, which must stay alive as long as they are used. On failure
// out may already hold the records read before the bad one, so its contents count only when the
// status is ok.
DecodeStatus ParseTransaction(const std::uint8_t* bytes, std::size_t size, An2Transaction& out) {
  out = An2Transaction{};
  if (!LooksLikeTransaction(bytes, size))
    return DecodeStatus::Fail("not an ANSI/NIST-ITL transaction");
  std::size_t length = 0;
  DecodeStatus s = TaggedLength(bytes, size, 1, 1, length);
  if (!s.ok) return s;
  TaggedRecord header;
  s = ParseTagged(bytes, length, 1, 1, header);
  if (!s.ok) return s;
  std::vector<ListedRecord> listed;
  s = ParseContent(header, listed);
  if (!s.ok) return s;

  std::size_t pos = length;
  std::set<std::string> names;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // The list leaves out the header, so its entry 0 is record 2 of the file.
    const int number = static_cast<int>(i) + 2;
    const int type = listed[i].type;
    // Cannot wrap: each record's length was checked against the bytes left before pos moved past
    // it, so pos never exceeds size.
    const std::size_t left = size - pos;
    if (left == 0)
      return Fail(number, type,
                  "missing: the file ends after " + std::to_string(i + 1) + " of the " +
                      std::to_string(listed.size() + 1) + " records its content field lists");
    const std::uint8_t* p = bytes + pos;
    An2Image image;
    image.recordType = type;
    image.recordNumber = number;
    if (BinaryRecord(type)) {
      if (left < 4) return Fail(number, type, "truncated length");
      // Four bytes, high byte first: 00 00 01 12 is 274. The first byte is widened before the
      // shift because 0x80 or more, shifted by 24, would not fit an int.
      const std::uint64_t len = (std::uint64_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
      // The length counts its own four bytes and the IDC byte after them, so 5 is the least
      // possible. This also makes pos advance with each binary record.
      if (len < 5) return Fail(number, type, "length " + std::to_string(len) + " is too short");
      if (len > left)
        return Fail(number, type,
                    "length " + std::to_string(len) + " runs past the end of the file (" +
                        std::to_string(left) + " bytes left)");
      length = static_cast<std::size_t>(len);
      // Other binary types are only stepped over by their length and counted, without a look at
      // their contents.
      if (type == 4) {
        s = ParseType4(p, length, number, image);
        if (!s.ok) return s;
      }
    } else {
      s = TaggedLength(p, left, number, type, length);
      if (!s.ok) return s;
      if (type == 14) {
        TaggedRecord record;
        s = ParseTagged(p, length, number, type, record);
        if (!s.ok) return s;
        s = ParseType14(record, number, image);
        if (!s.ok) return s;
      }
    }
    if (type == 4 || type == 14) {
      // Names are built from the IDC, which several records may share. The first keeps "#1"; a
      // later one in record 3 becomes "#1@3", unique because record numbers do not repeat.
      image.name = "#" + std::to_string(image.idc);
      if (!names.insert(image.name).second) image.name += "@" + std::to_string(number);
      out.images.push_back(image);
    } else {
      ++out.otherRecords;
    }
    pos += length;
  }
  // The content field must account for the whole file, so trailing bytes or unlisted records fail
  // the transaction.
  if (pos != size)
    return DecodeStatus::Fail("ANSI/NIST-ITL: " + std::to_string(size - pos) +
                              " bytes after the last record the content field lists");
  return DecodeStatus::Ok();
}

DecodeStatus DecodeTransactionImage(const An2Image& image, const ReadLimits& limits, Picture& out) {
  const std::string where = RecordName(image.recordNumber, image.recordType) + ": ";
  // The declared size is checked before anything is allocated or decoded from it.
  DecodeStatus s = CheckPictureSize(image.width, image.height, limits);
  if (!s.ok) return DecodeStatus::Fail(where + s.error);
  switch (image.compression) {
    case An2Compression::kNone: {
      if (image.bitsPerPixel != 8 && image.bitsPerPixel != 16)
        return DecodeStatus::Fail(where + std::to_string(image.bitsPerPixel) +
                                  " bits per pixel (8 or 16 are read)");
      const std::size_t bytesPerPixel = image.bitsPerPixel / 8;
      const std::uint64_t need =
          static_cast<std::uint64_t>(image.width * image.height) * bytesPerPixel;
      // Pixels must cover the declared size: 500 x 500 at 16 bits needs 500000 bytes. Surplus
      // bytes are accepted and ignored.
      if (image.size < need)
        return DecodeStatus::Fail(where + "truncated: " + std::to_string(image.size) +
                                  " bytes of pixels for " + std::to_string(need));
      out = MakePicture(static_cast<int>(image.width), static_cast<int>(image.height), 0);
      // An 8-bit sample is copied as it is. A 16-bit one is put together high byte first, so 0x12
      // 0x34 is 4660, and scaled down from a maximum of 65535.
      for (std::size_t i = 0; i < out.gray.size(); ++i)
        out.gray[i] =
            bytesPerPixel == 1
                ? image.data[i]
                : ScaleSample((std::uint32_t{image.data[2 * i]} << 8) | image.data[2 * i + 1],
                              65535);
      return DecodeStatus::Ok();
    }
    case An2Compression::kWsq:
      s = DecodeWsq(image.data, image.size, limits, out);
      break;
    case An2Compression::kJpeg:
    case An2Compression::kJpegLossless:
      s = DecodeJpeg(image.data, image.size, limits, out);
      break;
    case An2Compression::kJpeg2000:
    case An2Compression::kJpeg2000Lossless:
      s = DecodeJpeg2000(image.data, image.size, limits, out);
      break;
    case An2Compression::kPng:
      s = DecodePng(image.data, image.size, limits, out);
      break;
  }
  if (!s.ok) return DecodeStatus::Fail(where + s.error);
  // A compressed image carries its own size, which must agree with the record. Uncompressed pixels
  // have returned above, as their picture is made from the declared size.
  if (out.width != image.width || out.height != image.height)
    return DecodeStatus::Fail(where + "the record declares " + std::to_string(image.width) + "x" +
                              std::to_string(image.height) + ", its image is " +
                              std::to_string(out.width) + "x" + std::to_string(out.height));
  return DecodeStatus::Ok();
}

std::string NoFingerImageReason(std::size_t otherRecords) {
  return "no finger image in the transaction (" +
         (otherRecords == 0   ? std::string("only its Type-1 record")
          : otherRecords == 1 ? std::string("1 record of another type")
                              : std::to_string(otherRecords) + " records of other types") +
         ")";
}

// A transaction that cannot be parsed, or has no finger image, returns an error without calling
// sink. Otherwise sink is called once per image, in file order, with that image's own status.
DecodeStatus DecodeTransaction(const std::uint8_t* bytes, std::size_t size,
                               const ReadLimits& limits, const TransactionSink& sink,
                               std::size_t& otherRecords) {
  An2Transaction transaction;
  const DecodeStatus parsed = ParseTransaction(bytes, size, transaction);
  // Set before any return, so the caller has a defined count on failure too, and before the first
  // call of sink.
  otherRecords = parsed.ok ? transaction.otherRecords : 0;
  if (!parsed.ok) return parsed;
  if (transaction.images.empty())
    return DecodeStatus::Fail(NoFingerImageReason(transaction.otherRecords));
  for (const An2Image& image : transaction.images) {
    Picture picture;
    const DecodeStatus s = DecodeTransactionImage(image, limits, picture);
    // A decoder may have filled part of the picture before it failed; sink gets an empty one
    // instead.
    if (!s.ok) picture = Picture();
    sink(image, s, picture);
  }
  // Ok means that the transaction was read, even if each image in it failed: those failures reach
  // the caller only through sink.
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
