/*
 * Turns a Measurement into the flat, fixed-size zorv_io_record and back. ToRecord zeroes the
 * record and fills in just the groups of values that the measurement has, each group marked by a
 * has_ or measured flag; the texts go through CopyText, which cuts what does not fit. FromRecord
 * reads the same flags, refuses unknown status values, and puts the caller's name in front of the
 * record's part, since the record itself does not hold the name. A field added to one direction
 * needs its counterpart in the other.
 */
#include "api/record_conversion.h"
#include "measure/library_internals.h"

#include <algorithm>
#include <cstring>

namespace zorv_tool {
namespace {

// A record may come from another host, so a text that fills its field without a NUL must end at
// the field's size.
std::size_t BoundedLength(const char* text, std::size_t size) {
  const void* end = std::memchr(text, '\0', size);
  return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size;
}

}  // namespace

void CopyText(const std::string& text, char* out, std::size_t size) {
  if (size == 0) return;
  if (text.size() < size) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return;
  }
  // For size 8 and "abcdefghij", keep is 4 and the result is "abcd..." plus the NUL. For size 2,
  // keep is 0 and one dot fits.
  std::size_t keep = size >= 4 ? size - 4 : 0;  // room for "..." and the NUL
  // Back to the start of a UTF-8 sequence, so that no half character is left.
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::memcpy(out, text.data(), keep);
  const std::size_t dots = std::min<std::size_t>(3, size - 1 - keep);
  std::memcpy(out + keep, "...", dots);
  out[keep + dots] = '\0';
}

void ToRecord(const Measurement& m, zorv_io_record& r) {
  // Groups skipped below, and the bytes behind short texts, then read as zero instead of leftover
  // memory.
  std::memset(&r, 0, sizeof r);
  const bool measured = m.status != Status::kError;
  r.status = m.status == Status::kOk            ? ZORV_IO_STATUS_OK
             : m.status == Status::kNoDarkPixel ? ZORV_IO_STATUS_NO_DARK_PIXEL
                                                : ZORV_IO_STATUS_ERROR;
  // An error can still have a size, when the picture's dimensions were known before it was
  // refused.
  r.has_size = measured || m.width > 0;
  r.width = m.width;
  r.height = m.height;
  r.measured = measured;
  if (measured) {
    r.threshold = m.threshold;
    r.coverage = m.coverage;
    r.has_offset = m.hasOffset;
    r.offset_x = m.offsetX;
    r.offset_y = m.offsetY;
    r.has_stats = m.hasStats;
    r.mean = m.mean;
    r.variance = m.variance;
    r.ring_score = m.ringScore;
    r.has_details = m.hasDetails;
  }
  if (measured && m.hasDetails) {
    const zorv::RingAnalysis& a = m.rings;
    r.low_max = a.lowMax;
    r.low_radius = a.lowRadius;
    r.trough = a.trough;
    r.trough_radius = a.troughRadius;
    r.peak_sum = a.peakSum;
    r.peak_radius = a.peakRadius;
    r.inner_radius = a.innerRadius;
    r.outer_radius = a.outerRadius;
    r.ring_status = a.status == zorv::RingStatus::kScored  ? ZORV_IO_RING_SCORED
                    : a.status == zorv::RingStatus::kNoDip ? ZORV_IO_RING_NO_DIP
                                                           : ZORV_IO_RING_NO_PEAK;
    r.saturated_samples = m.saturatedSamples;
    r.low_saturated = LowRingSaturated(m) ? 1 : 0;
    r.crop_width = CropSide(m.width);
    r.crop_height = CropSide(m.height);
  }
  r.finger_position = m.fingerPosition >= 0 ? m.fingerPosition : -1;
  CopyText(m.file, r.part, sizeof r.part);
  CopyText(m.reason, r.reason, sizeof r.reason);
}

bool FromRecord(const zorv_io_record& r, const std::string& name, Measurement& m) {
  m = Measurement();
  switch (r.status) {
    case ZORV_IO_STATUS_OK:
      m.status = Status::kOk;
      break;
    case ZORV_IO_STATUS_NO_DARK_PIXEL:
      m.status = Status::kNoDarkPixel;
      break;
    case ZORV_IO_STATUS_ERROR:
      m.status = Status::kError;
      break;
    default:
      return false;
  }
  // Checked only with details, because ToRecord leaves ring_status zero without them.
  if (r.has_details && r.ring_status != ZORV_IO_RING_SCORED &&
      r.ring_status != ZORV_IO_RING_NO_DIP && r.ring_status != ZORV_IO_RING_NO_PEAK)
    return false;
  // Name "x.an2" and part "#1" give "x.an2#1".
  m.file = name + std::string(r.part, BoundedLength(r.part, sizeof r.part));
  m.reason.assign(r.reason, BoundedLength(r.reason, sizeof r.reason));
  m.fingerPosition = r.finger_position;
  if (r.has_size) {
    m.width = r.width;
    m.height = r.height;
  }
  m.threshold = r.threshold;
  m.coverage = r.coverage;
  m.hasOffset = r.has_offset != 0;
  m.offsetX = r.offset_x;
  m.offsetY = r.offset_y;
  m.hasStats = r.has_stats != 0;
  m.mean = r.mean;
  m.variance = r.variance;
  m.ringScore = r.ring_score;
  m.hasDetails = r.has_details != 0;
  if (m.hasDetails) {
    zorv::RingAnalysis& a = m.rings;
    a.lowMax = r.low_max;
    a.lowRadius = r.low_radius;
    a.trough = r.trough;
    a.troughRadius = r.trough_radius;
    a.peakSum = r.peak_sum;
    a.peakRadius = r.peak_radius;
    a.innerRadius = r.inner_radius;
    a.outerRadius = r.outer_radius;
    a.status = r.ring_status == ZORV_IO_RING_SCORED   ? zorv::RingStatus::kScored
               : r.ring_status == ZORV_IO_RING_NO_DIP ? zorv::RingStatus::kNoDip
                                                      : zorv::RingStatus::kNoPeak;
    // The record has one ring score for both fields: result takes it as it is, score is 0 unless
    // the rings were scored.
    a.result = r.ring_score;
    a.score = a.status == zorv::RingStatus::kScored ? r.ring_score : 0;
    // low_saturated and the crop follow from low_max and the size.
    m.saturatedSamples = r.saturated_samples;
  }
  return true;
}

}  // namespace zorv_tool
