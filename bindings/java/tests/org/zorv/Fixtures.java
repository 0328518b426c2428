package org.zorv;

import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** What the tests share: CTest's environment, a work folder, the tool's rows. */
final class Fixtures {
  private static Path work;
  private static boolean conformanceMade;
  private static boolean formatsMade;

  private Fixtures() {}

  static String env(String name) {
    String value = System.getenv(name);
    assumeTrue(value != null && !value.isEmpty(), name + " is not set (CTest sets it)");
    return value;
  }

  static synchronized Path work() {
    if (work == null) {
      try {
        work = Paths.get(env("ZORV_WORK"), "java");
        if (Files.exists(work)) {
          try (var walk = Files.walk(work)) {
            walk.sorted((a, b) -> b.compareTo(a)).forEach(p -> p.toFile().delete());
          }
        }
        Files.createDirectories(work);
      } catch (IOException e) {
        throw new UncheckedIOException(e);
      }
    }
    return work;
  }

  static String run(Path cwd, String... command) {
    try {
      Process process = new ProcessBuilder(command).directory(cwd.toFile())
          .redirectError(ProcessBuilder.Redirect.DISCARD).start();
      String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
      int code = process.waitFor();
      if (code != 0 && code != 1) {
        throw new IllegalStateException(String.join(" ", command) + " exited " + code);
      }
      return out;
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      throw new IllegalStateException(e);
    }
  }

  static String[] toolLines(Path cwd, String... arguments) {
    List<String> command = new ArrayList<>(List.of(env("ZORV_TOOL"), "measure", "--format", "csv", "--quiet"));
    command.addAll(Arrays.asList(arguments));
    return run(cwd, command.toArray(new String[0])).split("\r?\n");
  }

  /** The tool's CSV as rows of named cells (no cell here holds a comma). */
  static List<Map<String, String>> toolRows(String... arguments) {
    String[] lines = toolLines(work(), arguments);
    String[] header = lines[0].split(",", -1);
    List<Map<String, String>> rows = new ArrayList<>();
    for (int i = 1; i < lines.length; i++) {
      String[] cells = lines[i].split(",", -1);
      Map<String, String> row = new HashMap<>();
      for (int c = 0; c < header.length && c < cells.length; c++) {
        row.put(header[c], cells[c]);
      }
      rows.add(row);
    }
    return rows;
  }

  /** A print-like picture, top row first (the .NET tests draw the same). */
  static byte[] print(int width, int height, int seed) {
    byte[] pixels = new byte[width * height];
    int state = seed * (int) 2654435761L + 1;
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        state = state * 1664525 + 1013904223;
        int noise = state >>> 28;
        double dx = (x - width * 0.45) / (width * 0.35);
        double dy = (y - height * 0.55) / (height * 0.4);
        boolean finger = dx * dx + dy * dy < 1;
        int ridge = ((x + 2 * y) / 3) % 3 == 0 ? 0 : 70;
        pixels[y * width + x] = (byte) (finger ? 40 + ridge + noise : 215 + noise);
      }
    }
    return pixels;
  }

  /** The conformance inputs, made by `zorv synth` in the work folder. */
  static synchronized List<String> conformanceFiles() throws IOException {
    List<String> names = new ArrayList<>();
    Path inputs = Paths.get(env("ZORV_SOURCE_DIR"), "tests", "conformance", "inputs.txt");
    for (String raw : Files.readAllLines(inputs)) {
      String line = raw.trim();
      if (line.isEmpty() || line.startsWith("#")) {
        continue;
      }
      String[] words = line.split("\\s+");
      names.add(words[0]);
      if (!conformanceMade) {
        List<String> command = new ArrayList<>(List.of(env("ZORV_TOOL"), "synth"));
        command.addAll(Arrays.asList(words).subList(1, words.length));
        command.addAll(List.of("-o", words[0]));
        run(work(), command.toArray(new String[0]));
      }
    }
    conformanceMade = true;
    return names;
  }

  static List<String> expectedConformance() throws IOException {
    return Files.readAllLines(Paths.get(env("ZORV_SOURCE_DIR"), "tests", "conformance", "expected.csv"));
  }

  /** print.wsq and prints.an2 from zorv_write_fixtures. */
  static synchronized Path formatsFolder() throws IOException {
    Path folder = work().resolve("formats");
    if (!formatsMade) {
      Files.createDirectories(folder);
      run(work(), env("ZORV_FIXTURE_WRITER"), folder.toString());
      formatsMade = true;
    }
    return folder;
  }
}
