package org.zorv;

import com.sun.jna.Pointer;
import com.sun.jna.ptr.IntByReference;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;
import java.util.OptionalInt;

/**
 * The measures for {@link GrayImage}s: wrong arguments as
 * IllegalArgumentException, file failures as IOException, never a crash.
 * Nothing here holds state, so every call may run on many threads at once.
 */
public final class Zorv {
  private static final int BITMAP_HEADER_BYTES = 1078;

  private Zorv() {}

  /** An offset of the finger's centroid from the image centre, in row indices. */
  public static final class Offset {
    public final int x;
    public final int y;

    Offset(int x, int y) {
      this.x = x;
      this.y = y;
    }
  }

  /** Gray mean and variance of the finger's pixels. */
  public static final class Statistics {
    public final int mean;
    public final int variance;

    Statistics(int mean, int variance) {
      this.mean = mean;
      this.variance = variance;
    }
  }

  /** Otsu threshold (PreZorv): 1..255, or 0 with fewer than two gray values. */
  public static int threshold(GrayImage image) {
    check(image);
    return NativeZorv.library().PreZorv(image.buffer(), image.width(), image.height());
  }

  /** Covered percentage (Zorv1) with PreZorv's threshold. */
  public static int coverage(GrayImage image) {
    return coverage(image, threshold(image));
  }

  public static int coverage(GrayImage image, int threshold) {
    check(image);
    checkThreshold(threshold);
    return NativeZorv.library().Zorv1(image.buffer(), image.width(), image.height(), threshold);
  }

  /** The centroid's offset (Zorv2); empty when no pixel is dark. */
  public static Optional<Offset> centroidOffset(GrayImage image) {
    return centroidOffset(image, threshold(image));
  }

  public static Optional<Offset> centroidOffset(GrayImage image, int threshold) {
    check(image);
    checkThreshold(threshold);
    IntByReference x = new IntByReference();
    IntByReference y = new IntByReference();
    if (NativeZorv.library().Zorv2(image.buffer(), x, y, image.width(), image.height(), threshold) != 1) {
      return Optional.empty();
    }
    return Optional.of(new Offset(x.getValue(), y.getValue()));
  }

  /** Gray mean and variance of the span pixels (Zorv3); empty when no pixel is dark. */
  public static Optional<Statistics> statistics(GrayImage image) {
    return statistics(image, threshold(image));
  }

  public static Optional<Statistics> statistics(GrayImage image, int threshold) {
    check(image);
    checkThreshold(threshold);
    IntByReference mean = new IntByReference();
    IntByReference variance = new IntByReference();
    if (NativeZorv.library().Zorv3(image.buffer(), mean, variance, image.width(), image.height(), threshold) != 1) {
      return Optional.empty();
    }
    return Optional.of(new Statistics(mean.getValue(), variance.getValue()));
  }

  /** Ring-energy score (Zorv4) as the export returns it. */
  public static int ringScore(GrayImage image) {
    check(image);
    return NativeZorv.library().Zorv4(image.buffer(), image.width(), image.height());
  }

  /** Every column of the tool's row for this image, in its row order. */
  public static Measurement measure(GrayImage image) {
    return measure(image, OptionalInt.empty(), false);
  }

  /**
   * As {@link #measure(GrayImage)}; {@code threshold} replaces PreZorv's value
   * as {@code --threshold}, {@code details} adds the ring figures.
   */
  public static Measurement measure(GrayImage image, OptionalInt threshold, boolean details) {
    check(image);
    NativeZorvIo.zorv_io_options options = options(image.order(), threshold, details);
    NativeZorvIo.zorv_io_record record = new NativeZorvIo.zorv_io_record();
    int status = NativeZorvIo.library().zorv_io_measure_buffer(image.buffer(), image.width(),
        image.height(), options, record);
    if (status != NativeZorvIo.ZORV_IO_OK) {
      throw new IllegalStateException(statusException(status, "image").getMessage());
    }
    return new Measurement(record);
  }

  /**
   * The tool's rows for the file at {@code path}: one for each picture, or one
   * error row with its reason for a file that cannot be read.
   */
  public static List<Measurement> measureFile(String path, RowOrder order, OptionalInt threshold,
      boolean details) throws IOException {
    byte[] utf8 = utf8z(checkPath(path));
    GrayImage.checkOrder(order);
    NativeZorvIo.zorv_io_options options = options(order, threshold, details);
    NativeZorvIo.zorv_io_limits limits = defaultLimits();
    int capacity = 4;
    while (true) {
      NativeZorvIo.zorv_io_record[] records =
          (NativeZorvIo.zorv_io_record[]) new NativeZorvIo.zorv_io_record().toArray(capacity);
      NativeZorvIo.SizeTByReference count = new NativeZorvIo.SizeTByReference();
      int status = NativeZorvIo.library().zorv_io_measure_path(utf8, limits, options, records[0],
          new NativeZorvIo.SizeT(capacity), count);
      long n = count.getValue();
      if (status == NativeZorvIo.ZORV_IO_E_SPACE && n > capacity && n <= Integer.MAX_VALUE) {
        capacity = (int) n;
        continue;
      }
      // Out of memory part way: the rows so far end in an error row "out of
      // memory", as the tool shows them.
      boolean partial = status == NativeZorvIo.ZORV_IO_E_NO_MEMORY && n > 0 && n <= capacity;
      if (status != NativeZorvIo.ZORV_IO_OK && !partial) {
        throw statusException(status, path);
      }
      List<Measurement> rows = new ArrayList<>();
      for (int i = 0; i < n; i++) {
        records[i].read();
        rows.add(new Measurement(records[i]));
      }
      return Collections.unmodifiableList(rows);
    }
  }

  public static List<Measurement> measureFile(String path) throws IOException {
    return measureFile(path, RowOrder.BOTTOM_UP, OptionalInt.empty(), false);
  }

  /** Writes the image upright as an 8-bit grayscale BMP (SaveBitmap). */
  public static void saveBitmap(GrayImage image, String path) throws IOException {
    saveBitmap(image, path, false);
  }

  /**
   * Writes the image as an 8-bit grayscale BMP, upright, or upside down with
   * {@code flip}. Throws IOException when the file was not written.
   */
  public static void saveBitmap(GrayImage image, String path, boolean flip) throws IOException {
    check(image);
    checkPath(path);
    long size = BITMAP_HEADER_BYTES + (long) image.stride() * image.height();
    if (size >= 1L << 32) {
      throw new IllegalArgumentException("a BMP of " + size + " bytes exceeds the 4 GiB limit");
    }
    // A BMP stores the bottom row first: a top-down buffer goes last row first.
    boolean lastFirst = (image.order() == RowOrder.TOP_DOWN) != flip;
    NativeZorv.library().SaveBitmap(image.buffer(), path, lastFirst ? 1 : 0, image.width(), image.height());
    // The export reports nothing: the file must hold exactly these rows.
    String failure = writtenBitmapFailure(image, Paths.get(path), size, lastFirst);
    if (failure != null) {
      throw new IOException("SaveBitmap did not write " + path + ": " + failure);
    }
  }

  private static String writtenBitmapFailure(GrayImage image, Path path, long size, boolean lastFirst) {
    try {
      BasicFileAttributes attributes = Files.readAttributes(path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
      if (!attributes.isRegularFile() && !Files.isRegularFile(path)) {
        return "not a regular file";
      }
      if (Files.size(path) != size) {
        return "the file holds " + Files.size(path) + " bytes, not " + size
            + " (written by another writer at the same time?)";
      }
      byte[] written = Files.readAllBytes(path);
      byte[] rows = image.toBuffer();
      int stride = image.stride();
      for (int y = 0; y < image.height(); y++) {
        int stored = lastFirst ? image.height() - 1 - y : y;
        for (int x = 0; x < stride; x++) {
          if (written[BITMAP_HEADER_BYTES + y * stride + x] != rows[stored * stride + x]) {
            return "its pixels differ (written by another writer at the same time?)";
          }
        }
      }
      return null;
    } catch (IOException e) {
      return "no file was written (" + e + ")";
    }
  }

  /** The readers library's version ("3.x.y"). */
  public static String readersVersion() {
    return utf8(NativeZorvIo.library().zorv_io_version());
  }

  /** The formats the readers library reads, those left out with a "-" before. */
  public static String readersFormats() {
    return utf8(NativeZorvIo.library().zorv_io_formats());
  }

  private static void check(GrayImage image) {
    if (image == null) {
      throw new IllegalArgumentException("image is null");
    }
  }

  private static void checkThreshold(int threshold) {
    if (threshold < 0 || threshold > 255) {
      throw new IllegalArgumentException("threshold must be 0..255, not " + threshold);
    }
  }

  static String checkPath(String path) {
    if (path == null || path.isEmpty() || path.indexOf('\0') >= 0) {
      throw new IllegalArgumentException("invalid path " + (path == null ? "null" : "'" + path.replace("\0", "\\0") + "'"));
    }
    return path;
  }

  private static NativeZorvIo.zorv_io_options options(RowOrder order, OptionalInt threshold, boolean details) {
    if (threshold == null) {
      throw new IllegalArgumentException("threshold is null (OptionalInt.empty() for PreZorv's)");
    }
    NativeZorvIo.zorv_io_options options = new NativeZorvIo.zorv_io_options();
    NativeZorvIo.library().zorv_io_options_init(options);
    options.order = order.code;
    if (threshold.isPresent()) {
      checkThreshold(threshold.getAsInt());
      options.threshold = threshold.getAsInt();
    }
    options.details = details ? 1 : 0;
    return options;
  }

  static NativeZorvIo.zorv_io_limits defaultLimits() {
    NativeZorvIo.zorv_io_limits limits = new NativeZorvIo.zorv_io_limits();
    NativeZorvIo.library().zorv_io_limits_init(limits);
    return limits;
  }

  static IOException statusException(int status, String what) {
    switch (status) {
      case NativeZorvIo.ZORV_IO_E_NO_MEMORY:
        throw new OutOfMemoryError("no memory to read " + what);
      case NativeZorvIo.ZORV_IO_E_ARGUMENT:
        throw new IllegalArgumentException("the readers library refused the arguments for " + what);
      default:
        return new IOException("the readers library failed on " + what + " (status " + status + ")");
    }
  }

  interface TextCall {
    long call(byte[] out, NativeZorvIo.SizeT size);
  }

  // A text of the readers library, asked for again when it did not fit.
  static String text(TextCall call) {
    byte[] out = new byte[256];
    while (true) {
      long length = call.call(out, new NativeZorvIo.SizeT(out.length));
      if (length < 0) {
        throw new IllegalStateException("the readers library failed on a text (status " + length + ")");
      }
      if (length < out.length) {
        return new String(out, 0, (int) length, StandardCharsets.UTF_8);
      }
      out = new byte[(int) length + 1];
    }
  }

  static byte[] utf8z(String text) {
    byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
    byte[] out = new byte[bytes.length + 1];
    System.arraycopy(bytes, 0, out, 0, bytes.length);
    return out;
  }

  static String utf8(Pointer text) {
    return text == null ? "" : text.getString(0, "UTF-8");
  }

  static String utf8(byte[] text) {
    int length = 0;
    while (length < text.length && text[length] != 0) {
      length++;
    }
    return new String(text, 0, length, StandardCharsets.UTF_8);
  }
}
