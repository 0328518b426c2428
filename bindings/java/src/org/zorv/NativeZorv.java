package org.zorv;

import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.Pointer;
import com.sun.jna.ptr.IntByReference;

/**
 * The six exports of libzorv (zorv.h) with their exact C types; the tests hold
 * them to src/surface/exports.txt. "zorv" is libzorv.so (or libzorv.so.3) on
 * Linux and Zorv.dll on Windows, from jna.library.path, the system, or the
 * jar's linux-x86-64/, win32-x86-64/ and win32-x86/ folders.
 */
public interface NativeZorv extends Library {
  int PreZorv(Pointer data, int width, int height);

  int Zorv1(Pointer data, int width, int height, int threshold);

  int Zorv2(Pointer data, IntByReference outX, IntByReference outY, int width, int height,
      int threshold);

  int Zorv3(Pointer data, IntByReference outMean, IntByReference outVariance, int width,
      int height, int threshold);

  int Zorv4(Pointer data, int width, int height);

  /** The file name is the platform's narrow string. */
  int SaveBitmap(Pointer data, String fileName, int flip, int width, int height);

  /** The library, loaded on first use. */
  static NativeZorv library() {
    return Holder.LIBRARY;
  }

  /** Loads on first use, so that a class that only names the interface loads nothing. */
  final class Holder {
    static final NativeZorv LIBRARY = Native.load("zorv", NativeZorv.class);

    private Holder() {}
  }
}
