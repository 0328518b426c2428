package org.zorv;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Wrong arguments are IllegalArgumentExceptions; file failures IOExceptions with the tool's reason. */
class ArgumentTest {
  private static final GrayImage IMAGE = GrayImage.fromPixels(Fixtures.print(16, 12, 1), 16, 12);

  static Stream<Arguments> wrongArguments() {
    return Stream.of(
        Arguments.of("null pixels", (Executable) () -> GrayImage.fromPixels(null, 4, 4)),
        Arguments.of("too few pixels", (Executable) () -> GrayImage.fromPixels(new byte[15], 4, 4)),
        Arguments.of("width 0", (Executable) () -> GrayImage.fromPixels(new byte[16], 0, 4)),
        Arguments.of("negative height", (Executable) () -> GrayImage.fromPixels(new byte[16], 4, -4)),
        Arguments.of("width past the stride range", (Executable) () -> GrayImage.fromPixels(new byte[16], Integer.MAX_VALUE - 2, 1)),
        Arguments.of("row stride of width 0", (Executable) () -> GrayImage.rowStride(0)),
        Arguments.of("row stride of a negative width", (Executable) () -> GrayImage.rowStride(Integer.MIN_VALUE)),
        Arguments.of("row stride past an int", (Executable) () -> GrayImage.rowStride(Integer.MAX_VALUE - 2)),
        Arguments.of("stride below width", (Executable) () -> GrayImage.fromPixels(new byte[64], 8, 4, 7, RowOrder.BOTTOM_UP)),
        Arguments.of("short stride buffer", (Executable) () -> GrayImage.fromPixels(new byte[31], 8, 4, 8, RowOrder.BOTTOM_UP)),
        Arguments.of("too large", (Executable) () -> GrayImage.fromPixels(new byte[1], 1 << 16, 1 << 16)),
        Arguments.of("null order", (Executable) () -> GrayImage.fromPixels(new byte[16], 4, 4, null)),
        Arguments.of("threshold -1", (Executable) () -> Zorv.coverage(IMAGE, -1)),
        Arguments.of("threshold 256", (Executable) () -> Zorv.centroidOffset(IMAGE, 256)),
        Arguments.of("statistics threshold", (Executable) () -> Zorv.statistics(IMAGE, Integer.MIN_VALUE)),
        Arguments.of("null image", (Executable) () -> Zorv.threshold(null)),
        Arguments.of("null image score", (Executable) () -> Zorv.ringScore(null)),
        Arguments.of("null image save", (Executable) () -> Zorv.saveBitmap(null, "x.bmp")),
        Arguments.of("null path", (Executable) () -> Zorv.saveBitmap(IMAGE, null)),
        Arguments.of("empty path", (Executable) () -> Zorv.saveBitmap(IMAGE, "")),
        Arguments.of("NUL in path", (Executable) () -> Zorv.saveBitmap(IMAGE, "a\0b.bmp")),
        Arguments.of("null file", (Executable) () -> GrayImage.fromFile(null)),
        Arguments.of("NUL in file", (Executable) () -> Zorv.measureFile("a\0b")));
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("wrongArguments")
  void wrongArgumentsAreIllegalArgumentExceptions(String what, Executable call) {
    assertThrows(IllegalArgumentException.class, call, what);
  }

  @Test
  void thresholdsAtTheEndsAreAccepted() {
    assertEquals(100, Zorv.coverage(IMAGE, 255));
    assertTrue(Zorv.statistics(IMAGE, 255).isPresent());
    assertFalse(Zorv.centroidOffset(IMAGE, 0).isPresent());
    assertThrows(IndexOutOfBoundsException.class, () -> IMAGE.pixel(16, 0));
  }

  @Test
  void saveBitmapReportsTheFileSystem() throws IOException {
    Path folder = Files.createDirectories(Fixtures.work().resolve("save"));
    assertThrows(IOException.class, () -> Zorv.saveBitmap(IMAGE, folder.resolve("no/such.bmp").toString()));
    assertThrows(IOException.class, () -> Zorv.saveBitmap(IMAGE, folder.toString()));
    Path file = folder.resolve("ok.bmp");
    Zorv.saveBitmap(IMAGE, file.toString());
    byte[] bytes = Files.readAllBytes(file);
    assertEquals(1078 + IMAGE.stride() * IMAGE.height(), bytes.length);
    assertEquals(IMAGE.pixel(3, IMAGE.height() - 1), bytes[1078 + 3] & 0xff, "bottom row first");
    Zorv.saveBitmap(IMAGE, file.toString(), true);
    assertEquals(IMAGE.pixel(3, 0), Files.readAllBytes(file)[1078 + 3] & 0xff, "flipped: top row first");
  }

  @Test
  void unreadableFilesCarryTheToolsReason() throws IOException {
    Path folder = Files.createDirectories(Fixtures.work().resolve("unreadable"));
    Files.write(folder.resolve("junk.pgm"), new byte[] {'P', '5', '\n', '9'});
    Files.write(folder.resolve("empty.png"), new byte[0]);
    for (String name : List.of("junk.pgm", "empty.png", "missing.bmp")) {
      String path = folder.resolve(name).toString();
      String[] tool = Fixtures.toolLines(folder, name);
      List<Measurement> rows = Zorv.measureFile(path);
      assertEquals(1, rows.size(), name);
      assertEquals(Measurement.Status.ERROR, rows.get(0).status(), name);
      // A missing path is the tool's walk's own refusal, before any reading.
      if (!name.equals("missing.bmp")) {
        assertEquals(tool[1], rows.get(0).toCsv(name, false), name);
      }
      ImageReadException e = assertThrows(ImageReadException.class, () -> GrayImage.fromFile(path), name);
      assertEquals(rows.get(0).reason(), e.reason(), name);
      assertFalse(e.reason().isEmpty(), name);
    }
  }
}
