package org.zorv;

import java.io.IOException;

/** A file or one of its pictures could not be read; the reason is the tool's. */
public final class ImageReadException extends IOException {
  private static final long serialVersionUID = 1L;
  private final String path;
  private final String reason;

  public ImageReadException(String path, String reason) {
    super(path + ": " + reason);
    this.path = path;
    this.reason = reason;
  }

  public String path() {
    return path;
  }

  /** The text of the tool's {@code reason} column. */
  public String reason() {
    return reason;
  }
}
