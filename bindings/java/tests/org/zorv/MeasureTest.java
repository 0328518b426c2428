package org.zorv;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.OptionalInt;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The measures from Java equal the tool's for the same pixels: the six
 * exports on pictures written with SaveBitmap, both row orders, every width
 * modulo 4; the tool's whole rows for the conformance set, WSQ files and
 * transactions read through the readers library.
 */
class MeasureTest {
  private static String cell(OptionalInt value) {
    return value.isPresent() ? Integer.toString(value.getAsInt()) : "";
  }

  private static Map<String, String> exports(GrayImage image) {
    int t = Zorv.threshold(image);
    Map<String, String> out = new LinkedHashMap<>();
    out.put("width", Integer.toString(image.width()));
    out.put("height", Integer.toString(image.height()));
    out.put("threshold", Integer.toString(t));
    out.put("coverage", Integer.toString(Zorv.coverage(image, t)));
    Zorv.Offset offset = Zorv.centroidOffset(image).orElse(null);
    out.put("offset_x", offset == null ? "" : Integer.toString(offset.x));
    out.put("offset_y", offset == null ? "" : Integer.toString(offset.y));
    Zorv.Statistics stats = Zorv.statistics(image, t).orElse(null);
    out.put("mean", stats == null ? "" : Integer.toString(stats.mean));
    out.put("variance", stats == null ? "" : Integer.toString(stats.variance));
    out.put("ring_score", Integer.toString(Zorv.ringScore(image)));
    return out;
  }

  @ParameterizedTest
  @ValueSource(ints = {132, 133, 134, 135})
  void bothRowOrdersEqualTheTool(int width) throws Exception {
    int height = 97 + width % 4;
    byte[] pixels = Fixtures.print(width, height, width);
    for (RowOrder order : RowOrder.values()) {
      String what = width + "x" + height + " " + order;
      GrayImage image = GrayImage.fromPixels(pixels, width, height, order);
      assertEquals(GrayImage.rowStride(width), image.stride(), what);
      assertArrayEquals(pixels, image.toPixels(), what + ": pixels come back as given");
      int stride = width + 5;
      byte[] padded = new byte[stride * height];
      Arrays.fill(padded, (byte) 7);
      for (int y = 0; y < height; y++) {
        System.arraycopy(pixels, y * width, padded, y * stride, width);
      }
      assertArrayEquals(image.toBuffer(),
          GrayImage.fromPixels(padded, width, height, stride, order).toBuffer(), what + ": stride");
      String file = "print-" + width + "-" + order + ".bmp";
      Zorv.saveBitmap(image, Fixtures.work().resolve(file).toString());
      List<Map<String, String>> tool = order == RowOrder.TOP_DOWN
          ? Fixtures.toolRows("--rows", "top-down", file) : Fixtures.toolRows(file);
      for (Map.Entry<String, String> e : exports(image).entrySet()) {
        assertEquals(tool.get(0).get(e.getKey()), e.getValue(), what + " " + e.getKey());
      }
    }
  }

  @Test
  void conformanceRowsEqualTheToolsCsv() throws Exception {
    List<String> files = Fixtures.conformanceFiles();
    List<String> expected = Fixtures.expectedConformance();
    assertEquals(expected.get(0), Measurement.csvHeader(true), "header");
    List<String> command = new ArrayList<>(List.of(Fixtures.env("ZORV_TOOL"), "measure", "--format", "json", "--details", "--quiet"));
    command.addAll(files);
    String[] json = Fixtures.run(Fixtures.work(), command.toArray(new String[0])).split("\r?\n");
    assertEquals(files.size(), json.length, "JSON lines");
    for (int i = 0; i < files.size(); i++) {
      String name = files.get(i);
      String path = Fixtures.work().resolve(name).toString();
      GrayImage image = GrayImage.fromFile(path);
      Measurement row = Zorv.measure(image, OptionalInt.empty(), true);
      assertEquals(expected.get(i + 1), row.toCsv(name, true), name + " from a GrayImage");
      assertEquals(json[i], row.toJson(name, true), name + " as JSON");
      List<Measurement> rows = Zorv.measureFile(path, RowOrder.BOTTOM_UP, OptionalInt.empty(), true);
      assertEquals(1, rows.size(), name);
      assertEquals(expected.get(i + 1), rows.get(0).toCsv(name, true), name + " from the file");
      Map<String, String> six = exports(image);
      assertEquals(six.get("threshold"), cell(row.threshold()), name);
      assertEquals(six.get("offset_y"), cell(row.offsetY()), name);
      assertEquals(six.get("variance"), cell(row.variance()), name);
      assertEquals(six.get("ring_score"), cell(row.ringScore()), name);
    }
  }

  @Test
  void topDownAndAGivenThresholdEqualTheTool() throws Exception {
    List<String> files = Fixtures.conformanceFiles().subList(0, 6);
    List<String> args = new ArrayList<>(List.of("--details", "--rows", "top-down"));
    args.addAll(files);
    String[] topDown = Fixtures.toolLines(Fixtures.work(), args.toArray(new String[0]));
    args = new ArrayList<>(List.of("--threshold", "120"));
    args.addAll(files);
    String[] given = Fixtures.toolLines(Fixtures.work(), args.toArray(new String[0]));
    for (int i = 0; i < files.size(); i++) {
      String name = files.get(i);
      String path = Fixtures.work().resolve(name).toString();
      GrayImage down = GrayImage.fromFile(path, RowOrder.TOP_DOWN);
      assertEquals(topDown[i + 1], Zorv.measure(down, OptionalInt.empty(), true).toCsv(name, true), name);
      GrayImage up = GrayImage.fromFile(path);
      assertEquals(given[i + 1], Zorv.measure(up, OptionalInt.of(120), false).toCsv(name, false), name);
    }
  }

  @Test
  void wsqAndTransactionsEqualTheTool() throws Exception {
    Path folder = Fixtures.formatsFolder();
    for (String name : List.of("print.wsq", "prints.an2")) {
      String[] tool = Fixtures.toolLines(folder, "--details", name);
      List<Measurement> rows = Zorv.measureFile(folder.resolve(name).toString(), RowOrder.BOTTOM_UP,
          OptionalInt.empty(), true);
      assertEquals(tool.length - 1, rows.size(), name + " rows");
      for (int i = 0; i < rows.size(); i++) {
        assertEquals(tool[i + 1], rows.get(i).toCsv(name, true), name + " row " + i);
      }
    }
    String wsq = folder.resolve("print.wsq").toString();
    assertEquals(Zorv.measureFile(wsq).get(0).toCsv("print.wsq", false),
        Zorv.measure(GrayImage.fromFile(wsq)).toCsv("print.wsq", false), "WSQ picture measured");
    String an2 = folder.resolve("prints.an2").toString();
    List<Measurement> rows = Zorv.measureFile(an2);
    Measurement broken = rows.stream().filter(r -> r.status() == Measurement.Status.ERROR).findFirst().get();
    ImageReadException e = assertThrows(ImageReadException.class, () -> GrayImage.readAll(an2, RowOrder.BOTTOM_UP));
    assertEquals(broken.reason(), e.reason(), "reason of " + broken.part());
    GrayImage first = GrayImage.fromFile(an2);
    assertEquals(rows.get(0).part(), first.part());
    assertEquals(rows.get(0).fingerPosition().getAsInt(), first.fingerPosition());
  }

  @Test
  void realWsqFilesAndTransactionsEqualTheTool() throws Exception {
    String data = System.getenv("ZORV_DATA_DIR");
    org.junit.jupiter.api.Assumptions.assumeTrue(data != null
        && java.nio.file.Files.isDirectory(java.nio.file.Paths.get(data, "wsq"))
        && java.nio.file.Files.isDirectory(java.nio.file.Paths.get(data, "an2")),
        "real WSQ and transaction folders absent (" + data + ")");
    List<String> files = new ArrayList<>();
    for (String folder : List.of("wsq", "an2")) {
      try (var list = java.nio.file.Files.list(java.nio.file.Paths.get(data, folder))) {
        list.map(Path::toString).filter(f -> f.endsWith("." + folder)).forEach(files::add);
      }
    }
    java.util.Collections.sort(files);
    List<String> args = new ArrayList<>(List.of("--details"));
    args.addAll(files);
    String[] tool = Fixtures.toolLines(Fixtures.work(), args.toArray(new String[0]));
    List<String> rows = new ArrayList<>();
    for (String f : files) {
      for (Measurement m : Zorv.measureFile(f, RowOrder.BOTTOM_UP, OptionalInt.empty(), true)) {
        rows.add(m.toCsv(f, true));
      }
    }
    assertEquals(tool.length - 1, rows.size(), "rows");
    for (int i = 0; i < rows.size(); i++) {
      assertEquals(tool[i + 1], rows.get(i), "row " + i);
    }
  }

  @Test
  void sixteenThreadsEqualOne() throws Exception {
    List<GrayImage> images = new ArrayList<>();
    for (int i = 0; i < 8; i++) {
      images.add(GrayImage.fromPixels(Fixtures.print(60 + i, 70 + 3 * i, i), 60 + i, 70 + 3 * i,
          i % 2 == 0 ? RowOrder.BOTTOM_UP : RowOrder.TOP_DOWN));
    }
    boolean readers;
    try {
      Zorv.readersVersion();
      readers = true;
    } catch (UnsatisfiedLinkError | NoClassDefFoundError e) {
      readers = false;
    }
    final boolean withReaders = readers;
    java.util.function.Function<GrayImage, String> all = image -> exports(image).toString()
        + (withReaders ? "|" + Zorv.measure(image, OptionalInt.empty(), true).toCsv("x", true) : "");
    List<String> expected = new ArrayList<>();
    images.forEach(image -> expected.add(all.apply(image)));
    ExecutorService pool = Executors.newFixedThreadPool(16);
    try {
      List<Future<List<String>>> futures = new ArrayList<>();
      for (int t = 0; t < 16; t++) {
        final int offset = t;
        futures.add(pool.submit(() -> {
          List<String> failures = new ArrayList<>();
          for (int round = 0; round < 20; round++) {
            for (int i = 0; i < images.size(); i++) {
              int k = (i + offset) % images.size();
              String got = all.apply(images.get(k));
              if (!got.equals(expected.get(k))) {
                failures.add("image " + k + ": " + got);
              }
            }
          }
          return failures;
        }));
      }
      for (Future<List<String>> f : futures) {
        assertTrue(f.get().isEmpty(), "differing results: " + f.get());
      }
    } finally {
      pool.shutdown();
    }
  }
}
