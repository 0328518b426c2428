// The C interface of zorv_io.h over the readers and the measuring of one
// picture. Every function catches what the C++ code may throw: memory that
// could not be obtained is ZORV_IO_E_NO_MEMORY, never an exception.
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/record_conversion.h"
#include "files/file_pictures.h"
#include "files/image_extensions.h"
#include "formats/readers.h"
#include "measure/library_internals.h"
#include "measure/measurement.h"
#include "rows/progress_text.h"
#include "rows/record_rows.h"
#include "rows/resume_rows.h"
#include "rows/text_escape.h"
#include "zorv.h"
#include "zorv_io.h"

namespace zorv_tool {
namespace {

// The dimensions of one granted reserve, kept so that release is called with the same pair.
struct Size {
  std::int64_t width;
  std::int64_t height;
};

// The reservations of a decode that the caller's release callback has not
// had back yet: each granted reserve is given back exactly once.
class Reservations {
 public:
  // Works on a copy of the limits, but the callbacks and their context stay the caller's and must
  // outlive this object.
  explicit Reservations(const zorv_io_limits& limits) : limits_(limits) {}
  Reservations(const Reservations&) = delete;
  Reservations& operator=(const Reservations&) = delete;
  ~Reservations() { Release(); }

  // The returned limits hold a callback that captures this object, so they must not be used after
  // it is gone; that is also why it cannot be copied.
  ReadLimits Limits() {
    ReadLimits out;
    out.maxPixels = limits_.max_pixels;
    out.maxFileBytes = limits_.max_file_bytes;
    // Without a reserve callback nothing is recorded in held_, so release is not called either,
    // even when the caller set it.
    if (limits_.reserve)
      out.beforeAllocating = [this](std::int64_t width, std::int64_t height) {
        held_.reserve(held_.size() + 1);  // may throw, before anything is held
        if (!limits_.reserve(limits_.context, width, height)) return false;
        // The room was made above, so this cannot throw and lose a reservation the caller has
        // already granted.
        held_.push_back({width, height});
        return true;
      };
    return out;
  }
  // Gives back what the pictures decoded so far hold.
  void Release() {
    // The list is cleared afterwards, so a second call, such as the one from the destructor, gives
    // nothing back twice.
    if (limits_.release)
      for (const Size& s : held_) limits_.release(limits_.context, s.width, s.height);
    held_.clear();
  }
  // Hands the reservations over to `to` (whose owner gives them back).
  void MoveTo(std::vector<Size>& to) {
    to.reserve(to.size() + held_.size());  // may throw while they are still here
    to.insert(to.end(), held_.begin(), held_.end());
    // From here the new owner answers for them, and the destructor finds an empty list.
    held_.clear();
  }

 private:
  zorv_io_limits limits_;
  std::vector<Size> held_;
};

// Null is valid and stands for the defaults, see LimitsOrDefault.
bool ValidLimits(const zorv_io_limits* limits) {
  return !limits || limits->max_pixels >= 1;
}

zorv_io_limits LimitsOrDefault(const zorv_io_limits* limits) {
  zorv_io_limits out;
  zorv_io_limits_init(&out);
  return limits ? *limits : out;
}

// Checks the caller's options before they are used. Null options are accepted and leave the
// defaults of MeasureOptions; an unknown order or a threshold outside -1 to 255 gives false, which
// the callers turn into ZORV_IO_E_ARGUMENT.
bool ToOptions(const zorv_io_options* options, MeasureOptions& out) {
  out = MeasureOptions();
  if (!options) return true;
  if (options->order != ZORV_IO_BOTTOM_UP && options->order != ZORV_IO_TOP_DOWN) return false;
  if (options->threshold < -1 || options->threshold > 255) return false;
  out.order = options->order == ZORV_IO_TOP_DOWN ? RowOrder::kTopDown : RowOrder::kBottomUp;
  out.threshold = options->threshold;
  out.details = options->details != 0;
  return true;
}

// Measures a decoded picture, or makes the error record of one that was not.
Measurement MeasureFilePicture(FilePicture& p, const MeasureOptions& options) {
  Measurement m;
  if (p.status.ok) {
    // The picture is copied into a buffer in the wanted row order first, so that its own pixels
    // can be dropped before measuring. This uses up p; zorv_io_measure_picture, which must keep
    // its picture, calls MeasurePicture instead.
    const PixelBuffer buffer = ToBuffer(p.picture, options.order);
    p.picture = Picture();  // the buffer alone while measuring
    m = MeasureBuffer(buffer, options);
  } else {
    // The size is passed on as well, so that the record of a refused picture can still show its
    // dimensions.
    m = ErrorMeasurement(std::string(), p.status.error, p.status.width, p.status.height);
  }
  m.file = std::move(p.part);
  m.fingerPosition = p.fingerPosition;
  return m;
}

// The records of a file's bytes, up to `capacity` (the rest counted only).
int MeasureBytes(const std::uint8_t* bytes, std::size_t size, const zorv_io_limits& limits,
                 const MeasureOptions& options, zorv_io_record* records, std::size_t capacity,
                 std::size_t* count) {
  // Counts the pictures seen, whether or not a record was written. With capacity 2 and five
  // pictures, two records are filled, n ends at 5 and the result is ZORV_IO_E_SPACE, so the caller
  // can come back with room for five.
  std::size_t n = 0;
  const auto put = [&](const Measurement& m) {
    if (n < capacity) ToRecord(m, records[n]);
    ++n;
  };
  int result = ZORV_IO_OK;
  // Declared outside the try block, so it gives back what is still held on the normal way out and
  // after a caught exception alike.
  Reservations reservations(limits);
  try {
    const ReadLimits readLimits = reservations.Limits();
    DecodeStatus status = CheckFileSize(size, readLimits);
    if (status.ok)
      status = DecodeFilePictures(bytes, size, readLimits, [&](FilePicture& p) {
        // Past the capacity a picture is counted but not measured, as there is no record to take
        // the result.
        if (n < capacity) {
          put(MeasureFilePicture(p, options));
        } else {
          ++n;
        }
        // Giving back after each picture keeps the reservations from adding up over a file with
        // many images.
        reservations.Release();
      });
    // A refused file still gives a record, with the reason in it, and the result stays ZORV_IO_OK:
    // a bad file is a row, not a failed call.
    if (!status.ok) put(ErrorMeasurement(std::string(), status.error, status.width, status.height));
  } catch (const std::bad_alloc&) {
    // Short enough to need no allocation.
    put(ErrorMeasurement(PositionPart(n), "out of memory"));
    result = ZORV_IO_E_NO_MEMORY;
  } catch (const std::exception& e) {
    // Here too the result stays ZORV_IO_OK and the message goes into a record. PositionPart(n)
    // gets the number of pictures already counted.
    put(ErrorMeasurement(PositionPart(n), e.what()));
  }
  *count = n;
  // Running out of memory takes precedence over missing room.
  if (result == ZORV_IO_OK && n > capacity) result = ZORV_IO_E_SPACE;
  return result;
}

ImageFormat Sniff(const unsigned char* bytes, std::size_t size) {
  return bytes ? SniffFormat(bytes, size) : ImageFormat::kUnknown;
}

// Copies what fits and returns the full length without the NUL, so a caller sees a cut by
// comparing the result with size. Ten characters into size 8 store 7 and a NUL and return 10. Size
// 0 writes nothing, which allows a first call with a null buffer just to learn the length. Unlike
// CopyText, it cuts at a byte and adds no dots.
long CopyOut(const std::string& text, char* out, std::size_t size) {
  if (size > 0) {
    const std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return text.size() > static_cast<std::size_t>(LONG_MAX) ? ZORV_IO_E_SPACE
                                                          : static_cast<long>(text.size());
}

}  // namespace
}  // namespace zorv_tool

using namespace zorv_tool;

// What a decode leaves behind: either the pictures or, after a refusal, the reason. The limits are
// stored because release is called when the file is freed, so the caller's callback and context
// must stay valid until then.
struct zorv_io_file {
  std::string reason;
  std::size_t otherRecords = 0;
  std::vector<FilePicture> pictures;
  zorv_io_limits limits{};
  std::vector<Size> held;  // reservations of the decoded pictures

  ~zorv_io_file() { Release(); }
  void Release() {
    if (limits.release)
      for (const Size& s : held) limits.release(limits.context, s.width, s.height);
    held.clear();
  }
};

extern "C" {

void ZORV_IO_CALL zorv_io_limits_init(zorv_io_limits* limits) {
  if (!limits) return;
  // Also sets the reserve, release and context members to null, so no callbacks are used unless
  // the caller sets them.
  std::memset(limits, 0, sizeof *limits);
  limits->max_pixels = ZORV_IO_DEFAULT_MAX_PIXELS;
  limits->max_file_bytes = 0;
}

uint64_t ZORV_IO_CALL zorv_io_max_file_bytes(int64_t max_pixels) {
  return DefaultMaxFileBytes(max_pixels);
}

int ZORV_IO_CALL zorv_io_row_stride(int width) {
  // Past INT_MAX - 3 the rounded-up stride overflows an int.
  if (width < 1 || width > INT_MAX - 3) return ZORV_IO_E_ARGUMENT;
  return ZorvRowStride(width);
}

void ZORV_IO_CALL zorv_io_options_init(zorv_io_options* options) {
  if (!options) return;
  options->order = ZORV_IO_BOTTOM_UP;
  options->threshold = -1;
  options->details = 0;
}

// Sets *out in two cases: ZORV_IO_OK, with the pictures, and ZORV_IO_E_REFUSED, with a file that
// holds the reason. Both must be freed with zorv_io_file_free. For argument errors and missing
// memory *out is null. A single picture that could not be decoded does not refuse the file; it is
// stored with its own status.
int ZORV_IO_CALL zorv_io_decode(const unsigned char* bytes, size_t size,
                                const zorv_io_limits* limits, zorv_io_file** out) {
  if (!out) return ZORV_IO_E_ARGUMENT;
  *out = nullptr;
  if ((!bytes && size > 0) || !ValidLimits(limits)) return ZORV_IO_E_ARGUMENT;
  try {
    auto file = std::make_unique<zorv_io_file>();
    file->limits = LimitsOrDefault(limits);
    Reservations reservations(file->limits);
    const ReadLimits readLimits = reservations.Limits();
    DecodeStatus status = CheckFileSize(size, readLimits);
    try {
      if (status.ok)
        status = DecodeFilePictures(
            bytes, size, readLimits,
            [&](FilePicture& p) {
              file->pictures.reserve(file->pictures.size() + 1);
              // The pixels of a decoded picture live as long as the file, so its reservation moves
              // there. A picture that failed holds no pixels worth counting, and its reservation
              // goes back at once.
              if (p.status.ok)
                reservations.MoveTo(file->held);
              else
                reservations.Release();
              file->pictures.push_back(std::move(p));
            },
            &file->otherRecords);
    } catch (const std::exception& e) {
      // Missing memory goes on to the outer handler and becomes ZORV_IO_E_NO_MEMORY; any other
      // standard exception is treated as a refusal with its message as the reason.
      if (dynamic_cast<const std::bad_alloc*>(&e)) throw;
      status = DecodeStatus::Fail(e.what());
    }
    if (!status.ok) {
      // Pictures taken before the failure are dropped, so a refused file has a picture count of 0.
      // They are cleared before Release, so the memory is gone when the caller is told so.
      file->pictures.clear();
      file->Release();
      reservations.Release();
      file->reason = status.error;
      *out = file.release();
      return ZORV_IO_E_REFUSED;
    }
    *out = file.release();
    return ZORV_IO_OK;
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

int ZORV_IO_CALL zorv_io_decode_path(const char* path, const zorv_io_limits* limits,
                                     zorv_io_file** out) {
  if (!out) return ZORV_IO_E_ARGUMENT;
  *out = nullptr;
  if (!path || !ValidLimits(limits)) return ZORV_IO_E_ARGUMENT;
  try {
    const zorv_io_limits l = LimitsOrDefault(limits);
    // Limits for reading the bytes only. The reserve callback is not set here, because
    // zorv_io_decode connects it for the pictures.
    ReadLimits readLimits;
    readLimits.maxPixels = l.max_pixels;
    readLimits.maxFileBytes = l.max_file_bytes;
    std::vector<std::uint8_t> bytes;
    const DecodeStatus read = ReadFileBytes(path, readLimits, bytes);
    if (!read.ok) {
      // The path could not be read, so a file with just the reason is handed out, as
      // zorv_io_decode does for a refusal.
      auto file = std::make_unique<zorv_io_file>();
      file->reason = read.error;
      *out = file.release();
      return ZORV_IO_E_REFUSED;
    }
    return zorv_io_decode(bytes.data(), bytes.size(), &l, out);
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

void ZORV_IO_CALL zorv_io_file_free(zorv_io_file* file) {
  delete file;
}

const char* ZORV_IO_CALL zorv_io_file_reason(const zorv_io_file* file) {
  return file ? file->reason.c_str() : "";
}

size_t ZORV_IO_CALL zorv_io_picture_count(const zorv_io_file* file) {
  return file ? file->pictures.size() : 0;
}

size_t ZORV_IO_CALL zorv_io_file_other_records(const zorv_io_file* file) {
  return file ? file->otherRecords : 0;
}

// Each output pointer may be null when the value is not wanted. The strings belong to the file and
// end with it. For a picture that failed, the size comes from its status instead of the empty
// picture.
int ZORV_IO_CALL zorv_io_picture_info(const zorv_io_file* file, size_t index, int* width,
                                      int* height, const char** part, int* finger_position,
                                      const char** reason) {
  if (!file || index >= file->pictures.size()) return ZORV_IO_E_ARGUMENT;
  const FilePicture& p = file->pictures[index];
  if (width) *width = p.status.ok ? p.picture.width : p.status.width;
  if (height) *height = p.status.ok ? p.picture.height : p.status.height;
  if (part) *part = p.part.c_str();
  if (finger_position) *finger_position = p.fingerPosition;
  if (reason) *reason = p.status.ok ? "" : p.status.error.c_str();
  return ZORV_IO_OK;
}

int ZORV_IO_CALL zorv_io_picture_pixels(const zorv_io_file* file, size_t index, int order,
                                        unsigned char* out, size_t size) {
  if (!file || index >= file->pictures.size() || !out ||
      (order != ZORV_IO_BOTTOM_UP && order != ZORV_IO_TOP_DOWN))
    return ZORV_IO_E_ARGUMENT;
  const FilePicture& p = file->pictures[index];
  if (!p.status.ok) return ZORV_IO_E_REFUSED;
  const Picture& picture = p.picture;
  const std::size_t w = static_cast<std::size_t>(picture.width);
  const std::size_t stride = static_cast<std::size_t>(ZorvRowStride(picture.width));
  // Dividing avoids a product of stride and height that could overflow. With a stride of 8 and a
  // size of 20, two rows fit, so a height of 3 is refused.
  if (size / stride < static_cast<std::size_t>(picture.height)) return ZORV_IO_E_SPACE;
  const RowOrder rowOrder = order == ZORV_IO_TOP_DOWN ? RowOrder::kTopDown : RowOrder::kBottomUp;
  for (int row = 0; row < picture.height; ++row) {
    // The source rows are packed, w bytes apart, while the stored rows are stride bytes apart;
    // StoredRow gives the place of a row in the requested order.
    unsigned char* stored =
        out + static_cast<std::size_t>(StoredRow(row, picture.height, rowOrder)) * stride;
    std::memcpy(stored, picture.gray.data() + static_cast<std::size_t>(row) * w, w);
    // Clears the padding, so that the output does not depend on what the buffer held before.
    std::memset(stored + w, 0, stride - w);
  }
  return ZORV_IO_OK;
}

int ZORV_IO_CALL zorv_io_measure_picture(const zorv_io_file* file, size_t index,
                                         const zorv_io_options* options, zorv_io_record* record) {
  MeasureOptions o;
  if (!file || index >= file->pictures.size() || !record || !ToOptions(options, o))
    return ZORV_IO_E_ARGUMENT;
  try {
    // The file is not changed, so the same picture can be measured again with other options.
    const FilePicture& p = file->pictures[index];
    Measurement m = p.status.ok ? MeasurePicture(p.picture, o)
                                : ErrorMeasurement(std::string(), p.status.error, p.status.width,
                                                   p.status.height);
    m.file = p.part;
    m.fingerPosition = p.fingerPosition;
    ToRecord(m, *record);
    return ZORV_IO_OK;
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

int ZORV_IO_CALL zorv_io_measure_buffer(const unsigned char* data, int width, int height,
                                        const zorv_io_options* options, zorv_io_record* record) {
  MeasureOptions o;
  // The upper limit on the width is that of zorv_io_row_stride, past which the stride overflows.
  if (!data || !record || width < 1 || height < 1 || width > INT_MAX - 3 || !ToOptions(options, o))
    return ZORV_IO_E_ARGUMENT;
  try {
    ToRecord(MeasurePixels(data, width, height, o), *record);
    return ZORV_IO_OK;
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

int ZORV_IO_CALL zorv_io_measure_bytes(const unsigned char* bytes, size_t size,
                                       const zorv_io_limits* limits, const zorv_io_options* options,
                                       zorv_io_record* records, size_t capacity, size_t* count) {
  MeasureOptions o;
  if (!count || (!bytes && size > 0) || (!records && capacity > 0) || !ValidLimits(limits) ||
      !ToOptions(options, o))
    return ZORV_IO_E_ARGUMENT;
  *count = 0;
  // A result of ZORV_IO_OK does not mean that the bytes were decoded: a refusal is reported in a
  // record's status.
  return MeasureBytes(bytes, size, LimitsOrDefault(limits), o, records, capacity, count);
}

int ZORV_IO_CALL zorv_io_measure_path(const char* path, const zorv_io_limits* limits,
                                      const zorv_io_options* options, zorv_io_record* records,
                                      size_t capacity, size_t* count) {
  MeasureOptions o;
  if (!count || !path || (!records && capacity > 0) || !ValidLimits(limits) ||
      !ToOptions(options, o))
    return ZORV_IO_E_ARGUMENT;
  *count = 0;
  const zorv_io_limits l = LimitsOrDefault(limits);
  try {
    ReadLimits readLimits;
    readLimits.maxPixels = l.max_pixels;
    readLimits.maxFileBytes = l.max_file_bytes;
    std::vector<std::uint8_t> bytes;
    const DecodeStatus read = ReadFileBytes(path, readLimits, bytes);
    if (!read.ok) {
      if (capacity > 0) ToRecord(ErrorMeasurement(std::string(), read.error), records[0]);
      *count = 1;
      // An unreadable path counts as one error record, so with a capacity of 0 the caller learns
      // that room for one is needed.
      return capacity > 0 ? ZORV_IO_OK : ZORV_IO_E_SPACE;
    }
    return MeasureBytes(bytes.data(), bytes.size(), l, o, records, capacity, count);
  } catch (...) {
    // Reached when reading the file or setting up throws; MeasureBytes handles exceptions from
    // decoding and measuring itself.
    if (capacity > 0) ToRecord(ErrorMeasurement(std::string(), "out of memory"), records[0]);
    *count = 1;
    return ZORV_IO_E_NO_MEMORY;
  }
}

// Finds in the text of an earlier output the rows that can be kept for the given names. The names
// lie back to back, each closed by a NUL, and kept needs room for count entries, filled in the
// order of the names.
int ZORV_IO_CALL zorv_io_resume_rows(const char* text, size_t size, int format, int details,
                                     const char* names, size_t count, zorv_io_kept* kept,
                                     size_t* append) {
  if ((!text && size > 0) || (!names && count > 0) || (!kept && count > 0) || !append ||
      (format != ZORV_IO_FORMAT_CSV && format != ZORV_IO_FORMAT_JSON))
    return ZORV_IO_E_ARGUMENT;
  try {
    std::vector<std::string> list;
    list.reserve(count);
    for (const char* p = names; list.size() < count; p += list.back().size() + 1)
      list.emplace_back(p);
    const KeptRows found = FindKeptRows(std::string_view(text ? text : "", size),
                                        format == ZORV_IO_FORMAT_JSON, details != 0, list);
    // Returns before kept or append is written, so after a refusal they still hold the caller's
    // old values.
    if (!found.error.empty()) return ZORV_IO_E_REFUSED;
    for (std::size_t i = 0; i < count; ++i) {
      const KeptInput& k = found.inputs[i];
      kept[i] = zorv_io_kept{k.begin, k.end, k.rows, k.errors};
    }
    *append = found.onlyPrefix ? found.prefixBytes : SIZE_MAX;
    return ZORV_IO_OK;
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

// Gives 0 both when there are no pictures to count and when counting throws. The result bounds the
// index of zorv_io_measure_record.
size_t ZORV_IO_CALL zorv_io_record_count(const unsigned char* bytes, size_t size) {
  if (!bytes) return 0;
  try {
    return TransactionPictureCount(bytes, size);
  } catch (...) {
    return 0;
  }
}

int ZORV_IO_CALL zorv_io_measure_record(const unsigned char* bytes, size_t size, size_t index,
                                        const zorv_io_limits* limits,
                                        const zorv_io_options* options, zorv_io_record* record) {
  MeasureOptions o;
  if (!bytes || !record || !ValidLimits(limits) || !ToOptions(options, o))
    return ZORV_IO_E_ARGUMENT;
  try {
    if (index >= TransactionPictureCount(bytes, size)) return ZORV_IO_E_ARGUMENT;
    // Declared before the picture, so it is destroyed after it: the memory is freed first and the
    // reservation given back second.
    Reservations reservations(LimitsOrDefault(limits));
    FilePicture p = DecodeTransactionPicture(bytes, size, reservations.Limits(), index);
    ToRecord(MeasureFilePicture(p, o), *record);
    return ZORV_IO_OK;
  } catch (const std::bad_alloc&) {
    ToRecord(ErrorMeasurement(std::string(), "out of memory"), *record);
    return ZORV_IO_E_NO_MEMORY;
  } catch (const std::exception& e) {
    // Reported in the record with ZORV_IO_OK, in the same way as MeasureBytes does.
    ToRecord(ErrorMeasurement(std::string(), e.what()), *record);
    return ZORV_IO_OK;
  }
}

size_t ZORV_IO_CALL zorv_io_other_records(const unsigned char* bytes, size_t size) {
  if (!bytes) return 0;
  try {
    return OtherRecords(bytes, size);
  } catch (...) {
    return 0;
  }
}

// Reads the file anew; a caller that already has the bytes can use zorv_io_other_records. A result
// of 0 can also mean that the path could not be read.
size_t ZORV_IO_CALL zorv_io_path_other_records(const char* path, const zorv_io_limits* limits) {
  if (!path || !ValidLimits(limits)) return 0;
  try {
    const zorv_io_limits l = LimitsOrDefault(limits);
    ReadLimits readLimits;
    readLimits.maxPixels = l.max_pixels;
    readLimits.maxFileBytes = l.max_file_bytes;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, readLimits, bytes).ok) return 0;
    return OtherRecords(bytes.data(), bytes.size());
  } catch (...) {
    return 0;
  }
}

uint64_t ZORV_IO_CALL zorv_io_peak_bytes(const unsigned char* bytes, size_t size, int64_t width,
                                         int64_t height) {
  if (width < 1 || height < 1) return 0;
  // Such sizes do not fit the int arguments and stride of the measuring, so the answer is a need
  // that no memory budget can meet.
  if (width > INT_MAX - 3 || height > INT_MAX) return UINT64_MAX;
  const std::size_t decode = DecodePeakBytes(Sniff(bytes, size), width, height);
  const std::size_t measure = MeasurePeakBytes(static_cast<int>(width), static_cast<int>(height));
  // Decoding and measuring follow one another, so the larger of the two needs counts, not their
  // sum. If decoding needs 300 bytes and measuring 200, the answer is 300.
  return decode > measure ? decode : measure;
}

long ZORV_IO_CALL zorv_io_format_record(const zorv_io_record* record, const char* name, int format,
                                        int details, char* out, size_t size) {
  if (!record || !name || (!out && size > 0) ||
      (format != ZORV_IO_FORMAT_CSV && format != ZORV_IO_FORMAT_JSON))
    return ZORV_IO_E_ARGUMENT;
  try {
    Measurement m;
    // A record filled in by another host may hold an unknown status, which is refused here before
    // a row is made from it.
    if (!FromRecord(*record, name, m)) return ZORV_IO_E_ARGUMENT;
    return CopyOut(
        format == ZORV_IO_FORMAT_CSV ? CsvRow(m, details != 0) : JsonRow(m, details != 0), out,
        size);
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

long ZORV_IO_CALL zorv_io_csv_header(int details, char* out, size_t size) {
  if (!out && size > 0) return ZORV_IO_E_ARGUMENT;
  try {
    return CopyOut(CsvHeader(details != 0), out, size);
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

long ZORV_IO_CALL zorv_io_printable(const char* text, size_t size_in, int controls, char* out,
                                    size_t size) {
  if ((!text && size_in > 0) || (!out && size > 0)) return ZORV_IO_E_ARGUMENT;
  try {
    return CopyOut(Printable(std::string(text ? text : "", size_in), controls != 0), out, size);
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

long ZORV_IO_CALL zorv_io_progress_text(uint64_t done, uint64_t total, uint64_t milliseconds,
                                        char* out, size_t size) {
  if (!out && size > 0) return ZORV_IO_E_ARGUMENT;
  try {
    // The text is made from seconds: 1500 milliseconds are passed as 1.5.
    return CopyOut(ProgressText(static_cast<std::size_t>(done), static_cast<std::size_t>(total),
                                static_cast<double>(milliseconds) / 1000.0),
                   out, size);
  } catch (...) {
    return ZORV_IO_E_NO_MEMORY;
  }
}

// These names must stay string literals, because zorv_io_formats joins them at compile time. A
// format that is not built in keeps its place in the list but gets a leading minus: without TIFF
// the list starts "pnm,bmp,png,-tiff,wsq".
#define ZORV_IO_TIFF_NAME "tiff"
#ifndef ZORV_TOOL_HAVE_TIFF
#undef ZORV_IO_TIFF_NAME
#define ZORV_IO_TIFF_NAME "-tiff"
#endif
#define ZORV_IO_JPEG_NAME "jpeg"
#ifndef ZORV_TOOL_HAVE_JPEG
#undef ZORV_IO_JPEG_NAME
#define ZORV_IO_JPEG_NAME "-jpeg"
#endif
#define ZORV_IO_JPEG2000_NAME "jpeg2000"
#ifndef ZORV_TOOL_HAVE_OPENJPEG
#undef ZORV_IO_JPEG2000_NAME
#define ZORV_IO_JPEG2000_NAME "-jpeg2000"
#endif

const char* ZORV_IO_CALL zorv_io_formats(void) {
  return "pnm,bmp,png," ZORV_IO_TIFF_NAME ",wsq," ZORV_IO_JPEG_NAME "," ZORV_IO_JPEG2000_NAME
         ",an2";
}

const char* ZORV_IO_CALL zorv_io_extensions(void) {
  return ImageExtensionList();
}

const char* ZORV_IO_CALL zorv_io_version(void) {
  return ZORV_IO_VERSION;
}

}  // extern "C"
