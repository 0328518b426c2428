package org.zorv;

import com.sun.jna.Memory;
import com.sun.jna.Pointer;
import com.sun.jna.ptr.IntByReference;
import com.sun.jna.ptr.PointerByReference;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;

/**
 * An 8-bit gray picture in the library's pixel buffer layout: height stored
 * rows of {@link #stride()} bytes (the width rounded up to 4), fill bytes 0,
 * in native memory, in the row order chosen when it was made. Immutable, so
 * any number of threads may measure one image.
 */
public final class GrayImage {
  private final Memory buffer;
  private final int width;
  private final int stride;
  private final int height;
  private final RowOrder order;
  private final String part;
  private final int fingerPosition;

  private GrayImage(Memory buffer, int width, int stride, int height, RowOrder order,
      String part, int fingerPosition) {
    this.buffer = buffer;
    this.width = width;
    this.stride = stride;
    this.height = height;
    this.order = order;
    this.part = part;
    this.fingerPosition = fingerPosition;
  }

  public int width() {
    return width;
  }

  public int height() {
    return height;
  }

  public RowOrder order() {
    return order;
  }

  /** Bytes of one stored row: the width rounded up to a multiple of 4. */
  public int stride() {
    return stride;
  }

  /** For a picture read from a file, what tells it apart there ("" for the first). */
  public String part() {
    return part;
  }

  /** The finger position of a transaction's record, else -1. */
  public int fingerPosition() {
    return fingerPosition;
  }

  Pointer buffer() {
    return buffer;
  }

  /**
   * Bytes of one stored row of {@code width} pixels, by the readers library's
   * rule (the width rounded up to a multiple of 4).
   *
   * @throws IllegalArgumentException for a width below 1 or one whose stride exceeds an int
   */
  public static int rowStride(int width) {
    int bytes = NativeZorvIo.library().zorv_io_row_stride(width);
    if (bytes < 0) {
      throw new IllegalArgumentException(
          "width must be positive and its row stride fit an int, not " + width);
    }
    return bytes;
  }

  /** From width × height pixels, the top row first, stored bottom-up. */
  public static GrayImage fromPixels(byte[] pixels, int width, int height) {
    return fromPixels(pixels, width, height, width, RowOrder.BOTTOM_UP);
  }

  public static GrayImage fromPixels(byte[] pixels, int width, int height, RowOrder order) {
    return fromPixels(pixels, width, height, width, order);
  }

  /**
   * From rows of {@code stride} bytes, the top row first, each holding its
   * {@code width} pixels first; the bytes after them are not read.
   */
  public static GrayImage fromPixels(byte[] pixels, int width, int height, int stride,
      RowOrder order) {
    if (pixels == null) {
      throw new IllegalArgumentException("pixels is null");
    }
    int rowStride = checkSize(width, height);
    if (stride < width) {
      throw new IllegalArgumentException("stride " + stride + " is below the width " + width);
    }
    checkOrder(order);
    long needed = (long) stride * (height - 1) + width;
    if (pixels.length < needed) {
      throw new IllegalArgumentException(width + "x" + height + " pixels with stride " + stride
          + " need " + needed + " bytes, not " + pixels.length);
    }
    Memory buffer = new Memory((long) rowStride * height);
    buffer.clear();
    for (int y = 0; y < height; y++) {
      int stored = order == RowOrder.BOTTOM_UP ? height - 1 - y : y;
      buffer.write((long) stored * rowStride, pixels, y * stride, width);
    }
    return new GrayImage(buffer, width, rowStride, height, order, "", -1);
  }

  /** The first picture of an image file, read by the readers library. */
  public static GrayImage fromFile(String path) throws IOException {
    return read(path, RowOrder.BOTTOM_UP, true).get(0);
  }

  public static GrayImage fromFile(String path, RowOrder order) throws IOException {
    return read(path, order, true).get(0);
  }

  /** Every picture of an image file (TIFF pages, a transaction's records). */
  public static List<GrayImage> readAll(String path, RowOrder order) throws IOException {
    return read(path, order, false);
  }

  private static List<GrayImage> read(String path, RowOrder order, boolean firstOnly)
      throws IOException {
    byte[] utf8 = Zorv.utf8z(Zorv.checkPath(path));
    checkOrder(order);
    NativeZorvIo io = NativeZorvIo.library();
    PointerByReference out = new PointerByReference();
    int status = io.zorv_io_decode_path(utf8, Zorv.defaultLimits(), out);
    Pointer file = out.getValue();
    if (file == null) {
      throw Zorv.statusException(status, path);
    }
    try {
      if (status == NativeZorvIo.ZORV_IO_E_REFUSED) {
        throw new ImageReadException(path, Zorv.utf8(io.zorv_io_file_reason(file)));
      }
      if (status != NativeZorvIo.ZORV_IO_OK) {
        throw Zorv.statusException(status, path);
      }
      long count = io.zorv_io_picture_count(file).longValue();
      if (count == 0) {
        throw new ImageReadException(path, "no picture");
      }
      List<GrayImage> pictures = new ArrayList<>();
      for (long i = 0; i < (firstOnly ? 1 : count); i++) {
        pictures.add(picture(io, file, i, path, order));
      }
      return Collections.unmodifiableList(pictures);
    } finally {
      io.zorv_io_file_free(file);
    }
  }

  private static GrayImage picture(NativeZorvIo io, Pointer file, long index, String path,
      RowOrder order) throws IOException {
    IntByReference width = new IntByReference();
    IntByReference height = new IntByReference();
    IntByReference finger = new IntByReference();
    PointerByReference part = new PointerByReference();
    PointerByReference reason = new PointerByReference();
    NativeZorvIo.SizeT at = new NativeZorvIo.SizeT(index);
    int status = io.zorv_io_picture_info(file, at, width, height, part, finger, reason);
    if (status != NativeZorvIo.ZORV_IO_OK) {
      throw Zorv.statusException(status, path);
    }
    String partText = Zorv.utf8(part.getValue());
    String reasonText = Zorv.utf8(reason.getValue());
    if (!reasonText.isEmpty()) {
      throw new ImageReadException(path + partText, reasonText);
    }
    int rowStride = rowStride(width.getValue());
    long size = (long) rowStride * height.getValue();
    Memory buffer = new Memory(Math.max(size, 1));
    status = io.zorv_io_picture_pixels(file, at, order.code, buffer, new NativeZorvIo.SizeT(size));
    if (status != NativeZorvIo.ZORV_IO_OK) {
      throw Zorv.statusException(status, path + partText);
    }
    return new GrayImage(buffer, width.getValue(), rowStride, height.getValue(), order, partText,
        finger.getValue());
  }

  /** The pixel at column x of picture row y (0 is the top row). */
  public int pixel(int x, int y) {
    Objects.checkIndex(x, width);
    Objects.checkIndex(y, height);
    int stored = order == RowOrder.BOTTOM_UP ? height - 1 - y : y;
    return buffer.getByte((long) stored * stride + x) & 0xff;
  }

  /** width × height pixels, the top row first. */
  public byte[] toPixels() {
    byte[] pixels = new byte[width * height];
    for (int y = 0; y < height; y++) {
      int stored = order == RowOrder.BOTTOM_UP ? height - 1 - y : y;
      buffer.read((long) stored * stride, pixels, y * width, width);
    }
    return pixels;
  }

  /** A copy of the library's pixel buffer: height rows of stride bytes. */
  public byte[] toBuffer() {
    return buffer.getByteArray(0, stride * height);
  }

  /** The row stride of a checked size. */
  private static int checkSize(int width, int height) {
    int rowStride = rowStride(width);
    if (height <= 0) {
      throw new IllegalArgumentException("height must be positive, not " + height);
    }
    if ((long) rowStride * height > Integer.MAX_VALUE) {
      throw new IllegalArgumentException("a " + width + "x" + height + " image exceeds 2 GiB");
    }
    return rowStride;
  }

  static void checkOrder(RowOrder order) {
    if (order == null) {
      throw new IllegalArgumentException("order is null");
    }
  }
}
