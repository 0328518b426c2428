// The declarations of Zorv.Native are those of the export tables that CMake
// checks the built libraries and their headers against.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;

namespace ZorvNet.Tests
{
    public static class AbiTests
    {
        private sealed class Table
        {
            public readonly Dictionary<string, string[]> Functions = new Dictionary<string, string[]>();
            public readonly Dictionary<string, int> Sizes = new Dictionary<string, int>();
            public readonly Dictionary<string, long> Constants = new Dictionary<string, long>();
            public readonly Dictionary<int, int> Strides = new Dictionary<int, int>();
        }

        private static Table Read(string variable)
        {
            var table = new Table();
            foreach (var line in File.ReadAllLines(Fixtures.Env(variable)))
            {
                if (line.Length == 0 || line.StartsWith("#"))
                    continue;
                Match m;
                if ((m = Regex.Match(line, @"^(.*[ *])(\w+)\((.*)\)$")).Success)
                {
                    var types = new List<string> { m.Groups[1].Value.Trim() };
                    types.AddRange(m.Groups[3].Value.Split(',').Select(t => t.Trim()).Where(t => t.Length > 0));
                    table.Functions[m.Groups[2].Value] = types.ToArray();
                }
                else if ((m = Regex.Match(line, @"^struct (\w+) (\d+)$")).Success)
                    table.Sizes[m.Groups[1].Value] = int.Parse(m.Groups[2].Value);
                else if ((m = Regex.Match(line, @"^const (\w+) (-?\d+)$")).Success)
                    table.Constants[m.Groups[1].Value] = long.Parse(m.Groups[2].Value);
                else if ((m = Regex.Match(line, @"^stride (\d+) (\d+)$")).Success)
                    table.Strides[int.Parse(m.Groups[1].Value)] = int.Parse(m.Groups[2].Value);
                else
                    throw new Exception("unreadable table line: " + line);
            }
            return table;
        }

        // Whether a managed parameter (or result, parameter null) passes the C type.
        private static bool Passes(string c, Type type, ParameterInfo parameter)
        {
            bool byRef = type.IsByRef;
            Type element = byRef ? type.GetElementType() : type;
            bool isIn = parameter != null && parameter.IsIn, isOut = parameter != null && parameter.IsOut;
            switch (c)
            {
                case "void": return type == typeof(void);
                case "int": return type == typeof(int);
                case "long": return parameter == null && type == typeof(int);
                case "size_t": return type == typeof(UIntPtr);
                case "size_t*": return byRef && element == typeof(UIntPtr);
                case "int64_t": return type == typeof(long);
                case "uint64_t": return type == typeof(ulong);
                case "int*": return byRef && element == typeof(int);
                case "const unsigned char*": return type == typeof(byte[]) && isIn && !isOut;
                case "unsigned char*":
                case "char*": return type == typeof(byte[]) && isOut;
                case "const char*":
                    return parameter == null ? type == typeof(IntPtr)
                                             : type == typeof(string) || (type == typeof(byte[]) && isIn && !isOut);
                case "const char**":
                case "zorv_io_file**":
                case "zorv_io_inputs**": return byRef && element == typeof(IntPtr);
                case "zorv_io_file*":
                case "const zorv_io_file*":
                case "zorv_io_inputs*":
                case "const zorv_io_inputs*": return type == typeof(IntPtr);
            }
            var pointer = Regex.Match(c, @"^(const )?(\w+)\*$");
            if (!pointer.Success)
                return false;
            bool constant = pointer.Groups[1].Success;
            string name = pointer.Groups[2].Value;
            if (type.IsArray)
                return type.GetElementType().Name == name && (constant ? !isOut : isOut);
            return byRef && element.Name == name && element.IsValueType && (!constant || (isIn && !isOut));
        }

        private static void Check(Table table, string library)
        {
            var declared = typeof(Zorv.Native).GetMethods(BindingFlags.Public | BindingFlags.Static)
                .Select(m => new { Method = m, Import = (DllImportAttribute)m.GetCustomAttributes(typeof(DllImportAttribute), false).FirstOrDefault() })
                .Where(d => d.Import != null && d.Import.Value == library)
                .ToDictionary(d => d.Import.EntryPoint ?? d.Method.Name, d => d.Method);
            Assert.Equal(string.Join(" ", table.Functions.Keys.OrderBy(k => k, StringComparer.Ordinal)),
                         string.Join(" ", declared.Keys.OrderBy(k => k, StringComparer.Ordinal)),
                         "functions declared for " + library);
            foreach (var entry in table.Functions)
            {
                var method = declared[entry.Key];
                var import = (DllImportAttribute)method.GetCustomAttributes(typeof(DllImportAttribute), false)[0];
                Assert.Equal(CallingConvention.Cdecl, import.CallingConvention, entry.Key + " calling convention");
                var parameters = method.GetParameters();
                Assert.Equal(entry.Value.Length - 1, parameters.Length, entry.Key + " parameter count");
                Assert.True(Passes(entry.Value[0], method.ReturnType, null),
                            entry.Key + ": result " + method.ReturnType + " does not pass " + entry.Value[0]);
                for (int i = 0; i < parameters.Length; i++)
                    Assert.True(Passes(entry.Value[i + 1], parameters[i].ParameterType, parameters[i]),
                                entry.Key + ": parameter " + i + " " + parameters[i].ParameterType +
                                " does not pass " + entry.Value[i + 1]);
            }
        }

        [Case]
        public static void TheSixExportsAreTheTables()
        {
            var table = Read("ZORV_EXPORT_TABLE");
            Check(table, Zorv.Native.Library);
            Assert.True(table.Strides.Count > 0, "stride lines");
            foreach (var stride in table.Strides)
                Assert.Equal(stride.Value, GrayImage.RowStride(stride.Key), "stride of width " + stride.Key);
        }

        [Case]
        public static void TheReadersFunctionsStructuresAndConstantsAreTheTables()
        {
            var table = Read("ZORV_IO_EXPORT_TABLE");
            Check(table, Zorv.Native.IoLibrary);
            foreach (var size in table.Sizes)
            {
                var type = typeof(Zorv.Native).GetNestedType(size.Key);
                Assert.True(type != null, "no structure " + size.Key);
                Assert.Equal(size.Value, Marshal.SizeOf(type), "size of " + size.Key);
            }
            var constants = typeof(Zorv.Native).GetFields(BindingFlags.Public | BindingFlags.Static)
                .Where(f => f.IsLiteral && f.Name.StartsWith("ZORV_"))
                .ToDictionary(f => f.Name, f => Convert.ToInt64(f.GetRawConstantValue()));
            Assert.Equal(string.Join(" ", table.Constants.Keys.OrderBy(k => k, StringComparer.Ordinal)),
                         string.Join(" ", constants.Keys.OrderBy(k => k, StringComparer.Ordinal)), "constants");
            foreach (var c in table.Constants)
                Assert.Equal(c.Value, constants[c.Key], c.Key);
        }
    }
}
