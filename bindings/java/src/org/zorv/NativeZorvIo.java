package org.zorv;

import com.sun.jna.IntegerType;
import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.NativeLong;
import com.sun.jna.Pointer;
import com.sun.jna.Structure;
import com.sun.jna.ptr.ByReference;
import com.sun.jna.ptr.IntByReference;
import com.sun.jna.ptr.PointerByReference;

/**
 * The readers library (zorv_io.h) with its exact C types; the tests hold the
 * functions, structure sizes and constants to readers/zorv_io_exports.txt.
 * Paths and names are NUL-terminated UTF-8 bytes. "zorv_io" is
 * libzorv_io.so(.3) on Linux and zorv_io.dll on Windows; libzorv is loaded
 * first, which the readers library links to.
 */
public interface NativeZorvIo extends Library {
  int ZORV_IO_OK = 0;
  int ZORV_IO_E_REFUSED = -1;
  int ZORV_IO_E_NO_MEMORY = -2;
  int ZORV_IO_E_ARGUMENT = -3;
  int ZORV_IO_E_SPACE = -4;
  long ZORV_IO_DEFAULT_MAX_PIXELS = 100000000L;
  int ZORV_IO_STATUS_OK = 0;
  int ZORV_IO_STATUS_NO_DARK_PIXEL = 1;
  int ZORV_IO_STATUS_ERROR = 2;
  int ZORV_IO_RING_SCORED = 0;
  int ZORV_IO_RING_NO_DIP = 1;
  int ZORV_IO_RING_NO_PEAK = 2;
  int ZORV_IO_BOTTOM_UP = 0;
  int ZORV_IO_TOP_DOWN = 1;
  int ZORV_IO_REASON_SIZE = 512;
  int ZORV_IO_PART_SIZE = 64;
  int ZORV_IO_FORMAT_CSV = 0;
  int ZORV_IO_FORMAT_JSON = 1;
  int ZORV_IO_WALK_RECURSIVE = 1;
  int ZORV_IO_WALK_FOLLOW_LINKS = 2;

  /** size_t. */
  final class SizeT extends IntegerType {
    private static final long serialVersionUID = 1L;

    public SizeT() {
      this(0);
    }

    public SizeT(long value) {
      super(Native.SIZE_T_SIZE, value, true);
    }
  }

  /** size_t*. */
  final class SizeTByReference extends ByReference {
    public SizeTByReference() {
      super(Native.SIZE_T_SIZE);
    }

    public long getValue() {
      return Native.SIZE_T_SIZE == 8 ? getPointer().getLong(0) : getPointer().getInt(0) & 0xffffffffL;
    }
  }

  /** zorv_io_limits; the callbacks stay null. */
  @Structure.FieldOrder({"max_pixels", "max_file_bytes", "reserve", "release", "context"})
  final class zorv_io_limits extends Structure {
    public long max_pixels;
    public long max_file_bytes;
    public Pointer reserve;
    public Pointer release;
    public Pointer context;
  }

  @Structure.FieldOrder({"begin", "end", "rows", "errors"})
  final class zorv_io_kept extends Structure {
    public long begin;
    public long end;
    public long rows;
    public long errors;
  }

  @Structure.FieldOrder({"order", "threshold", "details"})
  final class zorv_io_options extends Structure {
    public int order;
    public int threshold;
    public int details;
  }

  @Structure.FieldOrder({"status", "has_size", "width", "height", "measured", "threshold",
      "coverage", "has_offset", "offset_x", "offset_y", "has_stats", "mean", "variance",
      "ring_score", "has_details", "low_max", "low_radius", "trough", "trough_radius", "peak_sum",
      "peak_radius", "inner_radius", "outer_radius", "ring_status", "saturated_samples",
      "low_saturated", "crop_width", "crop_height", "details_reserved",
      "finger_position", "part", "reason"})
  final class zorv_io_record extends Structure {
    public int status;
    public int has_size;
    public int width;
    public int height;
    public int measured;
    public int threshold;
    public int coverage;
    public int has_offset;
    public int offset_x;
    public int offset_y;
    public int has_stats;
    public int mean;
    public int variance;
    public int ring_score;
    public int has_details;
    public int low_max;
    public int low_radius;
    public int trough;
    public int trough_radius;
    public int peak_sum;
    public int peak_radius;
    public int inner_radius;
    public int outer_radius;
    public int ring_status;
    public int saturated_samples;
    public int low_saturated;
    public int crop_width;
    public int crop_height;
    public int[] details_reserved = new int[4];
    public int finger_position;
    public byte[] part = new byte[ZORV_IO_PART_SIZE];
    public byte[] reason = new byte[ZORV_IO_REASON_SIZE];
  }

  void zorv_io_limits_init(zorv_io_limits limits);

  long zorv_io_max_file_bytes(long maxPixels);

  int zorv_io_row_stride(int width);

  long zorv_io_peak_bytes(Pointer bytes, SizeT size, long width, long height);

  void zorv_io_options_init(zorv_io_options options);

  int zorv_io_decode(Pointer bytes, SizeT size, zorv_io_limits limits, PointerByReference file);

  int zorv_io_decode_path(byte[] path, zorv_io_limits limits, PointerByReference file);

  void zorv_io_file_free(Pointer file);

  Pointer zorv_io_file_reason(Pointer file);

  SizeT zorv_io_picture_count(Pointer file);

  SizeT zorv_io_file_other_records(Pointer file);

  SizeT zorv_io_other_records(Pointer bytes, SizeT size);

  SizeT zorv_io_path_other_records(byte[] path, zorv_io_limits limits);

  SizeT zorv_io_record_count(Pointer bytes, SizeT size);

  int zorv_io_measure_record(Pointer bytes, SizeT size, SizeT index, zorv_io_limits limits,
      zorv_io_options options, zorv_io_record record);

  int zorv_io_picture_info(Pointer file, SizeT index, IntByReference width, IntByReference height,
      PointerByReference part, IntByReference fingerPosition, PointerByReference reason);

  int zorv_io_picture_pixels(Pointer file, SizeT index, int order, Pointer out, SizeT size);

  int zorv_io_measure_picture(Pointer file, SizeT index, zorv_io_options options,
      zorv_io_record record);

  int zorv_io_measure_buffer(Pointer data, int width, int height, zorv_io_options options,
      zorv_io_record record);

  int zorv_io_measure_bytes(Pointer bytes, SizeT size, zorv_io_limits limits,
      zorv_io_options options, zorv_io_record records, SizeT capacity, SizeTByReference count);

  int zorv_io_measure_path(byte[] path, zorv_io_limits limits, zorv_io_options options,
      zorv_io_record records, SizeT capacity, SizeTByReference count);

  NativeLong zorv_io_format_record(zorv_io_record record, byte[] name, int format, int details,
      byte[] out, SizeT size);

  NativeLong zorv_io_csv_header(int details, byte[] out, SizeT size);

  int zorv_io_resume_rows(byte[] text, SizeT size, int format, int details, byte[] names,
      SizeT count, zorv_io_kept kept, SizeTByReference append);

  NativeLong zorv_io_printable(byte[] text, SizeT sizeIn, int controls, byte[] out, SizeT size);

  NativeLong zorv_io_progress_text(long done, long total, long milliseconds, byte[] out, SizeT size);

  Pointer zorv_io_formats();

  Pointer zorv_io_extensions();

  int zorv_io_list_inputs(byte[] paths, SizeT count, int flags, PointerByReference inputs);

  void zorv_io_inputs_free(Pointer inputs);

  SizeT zorv_io_input_count(Pointer inputs);

  int zorv_io_input_info(Pointer inputs, SizeT index, PointerByReference path,
      PointerByReference reason);

  SizeT zorv_io_skip_count(Pointer inputs);

  int zorv_io_skip_info(Pointer inputs, SizeT index, PointerByReference reason,
      SizeTByReference files);

  Pointer zorv_io_version();

  /** The library, loaded on first use (after libzorv). */
  static NativeZorvIo library() {
    return Holder.LIBRARY;
  }

  final class Holder {
    static final NativeZorvIo LIBRARY = load();

    private static NativeZorvIo load() {
      NativeZorv.library();
      return Native.load("zorv_io", NativeZorvIo.class);
    }

    private Holder() {}
  }
}
