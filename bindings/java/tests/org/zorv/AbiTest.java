package org.zorv;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.sun.jna.NativeLong;
import com.sun.jna.Pointer;
import com.sun.jna.Structure;
import com.sun.jna.ptr.IntByReference;
import com.sun.jna.ptr.PointerByReference;
import java.io.IOException;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;

/** The JNA declarations are those of the export tables CMake checks the libraries against. */
class AbiTest {
  private static final class Table {
    final Map<String, String[]> functions = new TreeMap<>();
    final Map<String, Integer> sizes = new TreeMap<>();
    final Map<String, Long> constants = new TreeMap<>();
    final Map<Integer, Integer> strides = new TreeMap<>();
  }

  private static Table read(String variable) throws IOException {
    Table table = new Table();
    Pattern function = Pattern.compile("^(.*[ *])(\\w+)\\((.*)\\)$");
    Pattern struct = Pattern.compile("^struct (\\w+) (\\d+)$");
    Pattern constant = Pattern.compile("^const (\\w+) (-?\\d+)$");
    Pattern stride = Pattern.compile("^stride (\\d+) (\\d+)$");
    for (String line : Files.readAllLines(Paths.get(Fixtures.env(variable)))) {
      if (line.isEmpty() || line.startsWith("#")) {
        continue;
      }
      Matcher m;
      if ((m = function.matcher(line)).matches()) {
        String[] params = Arrays.stream(m.group(3).split(",")).map(String::trim)
            .filter(s -> !s.isEmpty()).toArray(String[]::new);
        String[] types = new String[params.length + 1];
        types[0] = m.group(1).trim();
        System.arraycopy(params, 0, types, 1, params.length);
        table.functions.put(m.group(2), types);
      } else if ((m = struct.matcher(line)).matches()) {
        table.sizes.put(m.group(1), Integer.parseInt(m.group(2)));
      } else if ((m = constant.matcher(line)).matches()) {
        table.constants.put(m.group(1), Long.parseLong(m.group(2)));
      } else if ((m = stride.matcher(line)).matches()) {
        table.strides.put(Integer.parseInt(m.group(1)), Integer.parseInt(m.group(2)));
      } else {
        throw new AssertionError("unreadable table line: " + line);
      }
    }
    return table;
  }

  // Whether a Java type passes the C type (result: parameter false).
  private static boolean passes(String c, Class<?> type, boolean parameter) {
    switch (c) {
      case "void": return type == void.class;
      case "int": return type == int.class;
      case "long": return type == NativeLong.class;
      case "size_t": return type == NativeZorvIo.SizeT.class;
      case "size_t*": return type == NativeZorvIo.SizeTByReference.class;
      case "int64_t":
      case "uint64_t": return type == long.class;
      case "int*": return type == IntByReference.class;
      case "const unsigned char*":
      case "unsigned char*": return type == Pointer.class;
      case "char*": return type == byte[].class;
      case "const char*": return parameter ? type == String.class || type == byte[].class : type == Pointer.class;
      case "const char**":
      case "zorv_io_file**":
      case "zorv_io_inputs**": return type == PointerByReference.class;
      case "zorv_io_file*":
      case "const zorv_io_file*":
      case "zorv_io_inputs*":
      case "const zorv_io_inputs*": return type == Pointer.class;
      default:
        Matcher m = Pattern.compile("^(const )?(\\w+)\\*$").matcher(c);
        return m.matches() && Structure.class.isAssignableFrom(type) && type.getSimpleName().equals(m.group(2));
    }
  }

  private static void check(Table table, Class<?> library) {
    Map<String, Method> declared = Arrays.stream(library.getDeclaredMethods())
        .filter(m -> Modifier.isAbstract(m.getModifiers()))
        .collect(Collectors.toMap(Method::getName, m -> m, (a, b) -> { throw new AssertionError("overloaded " + a); }, TreeMap::new));
    assertEquals(table.functions.keySet(), declared.keySet(), "functions of " + library.getSimpleName());
    for (Map.Entry<String, String[]> entry : table.functions.entrySet()) {
      Method method = declared.get(entry.getKey());
      String[] c = entry.getValue();
      Class<?>[] params = method.getParameterTypes();
      assertEquals(c.length - 1, params.length, entry.getKey() + " parameter count");
      assertTrue(passes(c[0], method.getReturnType(), false),
          entry.getKey() + ": result " + method.getReturnType() + " does not pass " + c[0]);
      for (int i = 0; i < params.length; i++) {
        assertTrue(passes(c[i + 1], params[i], true),
            entry.getKey() + ": parameter " + i + " " + params[i] + " does not pass " + c[i + 1]);
      }
    }
  }

  @Test
  void theSixExportsAreTheTables() throws IOException {
    Table table = read("ZORV_EXPORT_TABLE");
    check(table, NativeZorv.class);
    assertTrue(!table.strides.isEmpty(), "stride lines");
    table.strides.forEach((width, bytes) ->
        assertEquals((int) bytes, GrayImage.rowStride(width), "stride of width " + width));
  }

  @Test
  void theReadersFunctionsStructuresAndConstantsAreTheTables() throws Exception {
    Table table = read("ZORV_IO_EXPORT_TABLE");
    check(table, NativeZorvIo.class);
    for (Map.Entry<String, Integer> size : table.sizes.entrySet()) {
      Class<?> type = Arrays.stream(NativeZorvIo.class.getDeclaredClasses())
          .filter(k -> k.getSimpleName().equals(size.getKey())).findFirst().orElse(null);
      assertNotNull(type, "no structure " + size.getKey());
      Structure s = (Structure) type.getDeclaredConstructor().newInstance();
      assertEquals((int) size.getValue(), s.size(), "size of " + size.getKey());
    }
    Map<String, Long> constants = new TreeMap<>();
    for (Field f : NativeZorvIo.class.getDeclaredFields()) {
      if (f.getName().startsWith("ZORV_")) {
        constants.put(f.getName(), ((Number) f.get(null)).longValue());
      }
    }
    assertEquals(table.constants, constants, "constants");
  }
}
