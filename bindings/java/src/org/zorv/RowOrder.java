package org.zorv;

/** How a picture's rows are stored for the library. */
public enum RowOrder {
  /** The bottom row first, as a BMP stores it and the tool measures by default. */
  BOTTOM_UP(NativeZorvIo.ZORV_IO_BOTTOM_UP),
  /** The top row first (the tool's {@code --rows top-down}). */
  TOP_DOWN(NativeZorvIo.ZORV_IO_TOP_DOWN);

  final int code;

  RowOrder(int code) {
    this.code = code;
  }
}
