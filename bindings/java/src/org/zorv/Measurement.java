package org.zorv;

import java.util.OptionalInt;

/**
 * One row of {@code zorv measure}: the readers library's record, the columns
 * the tool leaves empty as empty OptionalInts. Its CSV and JSON text is the
 * library's.
 */
public final class Measurement {
  /** The tool's status column. */
  public enum Status { OK, NO_DARK_PIXEL, ERROR }

  // Read only after construction; each formatting call gets its own copy
  // of the native bytes.
  private final NativeZorvIo.zorv_io_record record;
  private final byte[] raw;

  Measurement(NativeZorvIo.zorv_io_record record) {
    this.record = record;
    this.raw = record.getPointer().getByteArray(0, record.size());
  }

  public Status status() {
    switch (record.status) {
      case NativeZorvIo.ZORV_IO_STATUS_OK: return Status.OK;
      case NativeZorvIo.ZORV_IO_STATUS_NO_DARK_PIXEL: return Status.NO_DARK_PIXEL;
      default: return Status.ERROR;
    }
  }

  private static OptionalInt when(int flag, int value) {
    return flag != 0 ? OptionalInt.of(value) : OptionalInt.empty();
  }

  public OptionalInt width() { return when(record.has_size, record.width); }
  public OptionalInt height() { return when(record.has_size, record.height); }
  public OptionalInt threshold() { return when(record.measured, record.threshold); }
  public OptionalInt coverage() { return when(record.measured, record.coverage); }
  public OptionalInt offsetX() { return when(record.has_offset, record.offset_x); }
  public OptionalInt offsetY() { return when(record.has_offset, record.offset_y); }
  public OptionalInt mean() { return when(record.has_stats, record.mean); }
  public OptionalInt variance() { return when(record.has_stats, record.variance); }
  public OptionalInt ringScore() { return when(record.measured, record.ring_score); }
  public OptionalInt lowMax() { return when(record.has_details, record.low_max); }
  public OptionalInt lowRadius() { return when(record.has_details, record.low_radius); }
  public OptionalInt trough() { return when(record.has_details, record.trough); }
  public OptionalInt troughRadius() { return when(record.has_details, record.trough_radius); }
  public OptionalInt peakSum() { return when(record.has_details, record.peak_sum); }
  public OptionalInt peakRadius() { return when(record.has_details, record.peak_radius); }
  public OptionalInt innerRadius() { return when(record.has_details, record.inner_radius); }
  public OptionalInt outerRadius() { return when(record.has_details, record.outer_radius); }
  /** Ring samples (radii 1 to 45) whose spectrum byte is 255. */
  public OptionalInt saturatedSamples() { return when(record.has_details, record.saturated_samples); }
  /** 1 when the low ring is at its maximum, 360 x 255. */
  public OptionalInt lowSaturated() { return when(record.has_details, record.low_saturated); }
  /** The crop Zorv4 scores; ring scores compare within one crop size. */
  public OptionalInt cropWidth() { return when(record.has_details, record.crop_width); }
  public OptionalInt cropHeight() { return when(record.has_details, record.crop_height); }
  /** ring_status: 0 scored, 1 no dip, 2 no peak (with details). */
  public OptionalInt ringStatus() { return when(record.has_details, record.ring_status); }
  public OptionalInt fingerPosition() {
    return when(record.finger_position >= 0 ? 1 : 0, record.finger_position);
  }

  /** What tells the picture apart within its file ("" for the first). */
  public String part() { return Zorv.utf8(record.part); }

  /** Why nothing or not everything was measured; "" for status OK. */
  public String reason() { return Zorv.utf8(record.reason); }

  /** The tool's CSV row for this record of the file {@code name}, without a line end. */
  public String toCsv(String name, boolean details) {
    return format(name, NativeZorvIo.ZORV_IO_FORMAT_CSV, details);
  }

  /** The tool's JSON object for this record, without a line end. */
  public String toJson(String name, boolean details) {
    return format(name, NativeZorvIo.ZORV_IO_FORMAT_JSON, details);
  }

  /** The tool's CSV header line, without a line end. */
  public static String csvHeader(boolean details) {
    return Zorv.text((out, size) -> NativeZorvIo.library().zorv_io_csv_header(details ? 1 : 0, out, size).longValue());
  }

  @Override
  public String toString() {
    return toCsv("", true);
  }

  private String format(String name, int format, boolean details) {
    if (name == null || name.indexOf('\0') >= 0) {
      throw new IllegalArgumentException("invalid name");
    }
    byte[] utf8 = Zorv.utf8z(name);
    NativeZorvIo.zorv_io_record copy = new NativeZorvIo.zorv_io_record();
    copy.getPointer().write(0, raw, 0, raw.length);
    copy.read();
    return Zorv.text((out, size) ->
        NativeZorvIo.library().zorv_io_format_record(copy, utf8, format, details ? 1 : 0, out, size).longValue());
  }
}
