// What the cases share: the built tool and fixture writer (from CTest's
// environment), a work folder, generated pictures, the tool's CSV rows.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;

namespace ZorvNet.Tests
{
    public static class Fixtures
    {
        private static readonly object workLock = new object();
        private static string work;

        public static string Env(string name)
        {
            string value = Environment.GetEnvironmentVariable(name);
            if (string.IsNullOrEmpty(value))
                throw new SkipException(name + " is not set (CTest sets it)");
            return value;
        }

        public static string Work
        {
            get
            {
                lock (workLock)
                {
                    if (work == null)
                    {
                        work = Path.Combine(Env("ZORV_WORK"), "dotnet");
                        if (Directory.Exists(work))
                            Directory.Delete(work, true);
                        Directory.CreateDirectory(work);
                    }
                    return work;
                }
            }
        }

        public static string Run(string program, string arguments, string cwd, params int[] okCodes)
        {
            var start = new ProcessStartInfo(program, arguments)
            {
                UseShellExecute = false,
                RedirectStandardOutput = true,
                RedirectStandardError = true,
                WorkingDirectory = cwd,
            };
            using (var process = Process.Start(start))
            {
                var stderr = process.StandardError.ReadToEndAsync();
                string stdout = process.StandardOutput.ReadToEnd();
                process.WaitForExit();
                var ok = okCodes.Length == 0 ? new[] { 0 } : okCodes;
                if (!ok.Contains(process.ExitCode))
                    throw new Exception(program + " " + arguments + " exited " + process.ExitCode + ": " + stderr.Result);
                return stdout;
            }
        }

        public static string Tool(string arguments, params int[] okCodes)
        {
            return Run(Env("ZORV_TOOL"), arguments, Work, okCodes);
        }

        /// <summary>The tool's CSV as rows of named cells (no cell of these rows
        /// holds a comma or a quote).</summary>
        public static List<Dictionary<string, string>> ToolRows(string arguments)
        {
            var lines = Tool("measure --format csv --quiet " + arguments, 0, 1)
                .Split(new[] { "\r\n", "\n" }, StringSplitOptions.RemoveEmptyEntries);
            var header = lines[0].Split(',');
            return lines.Skip(1).Select(line =>
            {
                var cells = line.Split(',');
                var row = new Dictionary<string, string>();
                for (int i = 0; i < header.Length && i < cells.Length; i++)
                    row[header[i]] = cells[i];
                return row;
            }).ToList();
        }

        public static string[] ToolLines(string arguments)
        {
            return Tool("measure --format csv --quiet " + arguments, 0, 1)
                .Split(new[] { "\r\n", "\n" }, StringSplitOptions.RemoveEmptyEntries);
        }

        /// <summary>A print-like picture, top row first: light noisy background,
        /// a dark striped ellipse off the centre.</summary>
        public static byte[] Print(int width, int height, int seed)
        {
            var pixels = new byte[width * height];
            uint state = (uint)seed * 2654435761u + 1;
            for (int y = 0; y < height; y++)
            {
                for (int x = 0; x < width; x++)
                {
                    state = state * 1664525u + 1013904223u;
                    int noise = (int)(state >> 28);
                    double dx = (x - width * 0.45) / (width * 0.35), dy = (y - height * 0.55) / (height * 0.4);
                    bool finger = dx * dx + dy * dy < 1;
                    int ridge = ((x + 2 * y) / 3) % 3 == 0 ? 0 : 70;
                    pixels[y * width + x] = (byte)(finger ? 40 + ridge + noise : 215 + noise);
                }
            }
            return pixels;
        }

        /// <summary>The conformance inputs (name, `zorv synth` arguments).</summary>
        public static List<KeyValuePair<string, string>> ConformanceInputs()
        {
            var inputs = new List<KeyValuePair<string, string>>();
            string file = Path.Combine(Env("ZORV_SOURCE_DIR"), "tests", "conformance", "inputs.txt");
            foreach (var raw in File.ReadAllLines(file))
            {
                string line = raw.Trim();
                if (line.Length == 0 || line.StartsWith("#"))
                    continue;
                int space = line.IndexOfAny(new[] { ' ', '\t' });
                inputs.Add(new KeyValuePair<string, string>(line.Substring(0, space), line.Substring(space).Trim()));
            }
            return inputs;
        }

        private static readonly object conformanceLock = new object();
        private static bool conformanceMade;

        /// <summary>The conformance inputs made by `zorv synth` in the work folder.</summary>
        public static List<string> ConformanceFiles()
        {
            var inputs = ConformanceInputs();
            lock (conformanceLock)
            {
                if (!conformanceMade)
                {
                    foreach (var input in inputs)
                        Tool("synth " + input.Value + " -o " + input.Key);
                    conformanceMade = true;
                }
            }
            return inputs.Select(i => i.Key).ToList();
        }

        private static bool formatsMade;

        /// <summary>print.wsq and prints.an2 written by zorv_write_fixtures.</summary>
        public static string FormatsFolder()
        {
            string folder = Path.Combine(Work, "formats");
            lock (conformanceLock)
            {
                if (!formatsMade)
                {
                    Directory.CreateDirectory(folder);
                    Run(Env("ZORV_FIXTURE_WRITER"), "\"" + folder + "\"", Work);
                    formatsMade = true;
                }
            }
            return folder;
        }
    }
}
