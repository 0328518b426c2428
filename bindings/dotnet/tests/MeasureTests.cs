// The measures from C# equal the tool's for the same pixels: the six exports
// on pictures the binding wrote with SaveBitmap, in both row orders and for
// every width modulo 4, and the tool's whole rows for the conformance set,
// WSQ files and transactions read through the readers library.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Threading;

namespace ZorvNet.Tests
{
    public static class MeasureTests
    {
        private static string Cell(int? value)
        {
            return value.HasValue ? value.Value.ToString() : "";
        }

        // The six exports' columns of the tool's row, from the binding's calls.
        private static Dictionary<string, string> Exports(GrayImage image)
        {
            int t = Zorv.Threshold(image);
            var offset = Zorv.CentroidOffset(image);
            var stats = Zorv.Statistics(image, t);
            return new Dictionary<string, string>
            {
                { "width", image.Width.ToString() },
                { "height", image.Height.ToString() },
                { "threshold", t.ToString() },
                { "coverage", Zorv.Coverage(image, t).ToString() },
                { "offset_x", offset.HasValue ? offset.Value.X.ToString() : "" },
                { "offset_y", offset.HasValue ? offset.Value.Y.ToString() : "" },
                { "mean", stats.HasValue ? stats.Value.Mean.ToString() : "" },
                { "variance", stats.HasValue ? stats.Value.Variance.ToString() : "" },
                { "ring_score", Zorv.RingScore(image).ToString() },
            };
        }

        private static void SameColumns(Dictionary<string, string> expected, Dictionary<string, string> actual, string what)
        {
            foreach (var column in actual.Keys)
                Assert.Equal(expected[column], actual[column], what + " " + column);
        }

        [Case]
        public static void BothRowOrdersAndEveryWidthModulo4EqualTheTool()
        {
            foreach (int width in new[] { 132, 133, 134, 135 })
            {
                int height = 97 + width % 4;
                byte[] pixels = Fixtures.Print(width, height, width);
                foreach (var order in new[] { RowOrder.BottomUp, RowOrder.TopDown })
                {
                    string what = width + "x" + height + " " + order;
                    var image = GrayImage.FromPixels(pixels, width, height, order);
                    Assert.Equal(GrayImage.RowStride(width), image.Stride, what + " stride");
                    Assert.True(image.ToPixels().SequenceEqual(pixels), what + ": pixels come back as given");
                    // Rows with a stride and junk after each row's pixels.
                    int stride = width + 5;
                    var padded = Enumerable.Repeat((byte)7, stride * height).ToArray();
                    for (int y = 0; y < height; y++)
                        Array.Copy(pixels, y * width, padded, y * stride, width);
                    var fromStride = GrayImage.FromPixels(padded, width, height, stride, order);
                    Assert.True(fromStride.ToBuffer().SequenceEqual(image.ToBuffer()), what + ": stride buffer");

                    // The file is upright whatever the order; the tool reads it in that order.
                    string file = "print-" + width + "-" + order + ".bmp";
                    Zorv.SaveBitmap(image, Path.Combine(Fixtures.Work, file));
                    string rows = order == RowOrder.TopDown ? " --rows top-down " : " ";
                    var tool = Fixtures.ToolRows(rows + file)[0];
                    SameColumns(tool, Exports(image), what);
                }
            }
        }

        [Case]
        public static void TheOrdersDifferWhereTheyShould()
        {
            byte[] pixels = Fixtures.Print(64, 80, 3);
            var up = Zorv.CentroidOffset(GrayImage.FromPixels(pixels, 64, 80, RowOrder.BottomUp)).Value;
            var down = Zorv.CentroidOffset(GrayImage.FromPixels(pixels, 64, 80, RowOrder.TopDown)).Value;
            Assert.Equal(up.X, down.X, "x offset");
            // The finger lies below the centre: positive bottom-up, negative top-down.
            Assert.True(up.Y > 0 && down.Y < 0, "y offsets " + up.Y + " and " + down.Y);
        }

        [Case]
        public static void ConformanceRowsEqualTheToolsCsv()
        {
            var files = Fixtures.ConformanceFiles();
            string[] expected = File.ReadAllLines(Path.Combine(Fixtures.Env("ZORV_SOURCE_DIR"), "tests", "conformance", "expected.csv"));
            Assert.Equal(expected[0], Measurement.CsvHeader(true), "header");
            var json = Fixtures.Tool("measure --format json --details --quiet " + string.Join(" ", files), 0, 1)
                .Split(new[] { "\r\n", "\n" }, StringSplitOptions.RemoveEmptyEntries);
            Assert.Equal(files.Count, json.Length, "JSON lines");
            for (int i = 0; i < files.Count; i++)
            {
                string path = Path.Combine(Fixtures.Work, files[i]);
                var image = GrayImage.FromFile(path);
                var row = Zorv.Measure(image, null, true);
                Assert.Equal(expected[i + 1], row.ToCsv(files[i], true), files[i] + " from a GrayImage");
                Assert.Equal(json[i], row.ToJson(files[i], true), files[i] + " as JSON");
                var fileRows = Zorv.MeasureFile(path, RowOrder.BottomUp, null, true);
                Assert.Equal(1, fileRows.Count, files[i] + " rows");
                Assert.Equal(expected[i + 1], fileRows[0].ToCsv(files[i], true), files[i] + " from the file");
                // The six exports say the same as the record.
                var exports = Exports(image);
                Assert.Equal(exports["threshold"], Cell(row.Threshold), files[i] + " threshold");
                Assert.Equal(exports["coverage"], Cell(row.Coverage), files[i] + " coverage");
                Assert.Equal(exports["offset_y"], Cell(row.OffsetY), files[i] + " offset_y");
                Assert.Equal(exports["variance"], Cell(row.Variance), files[i] + " variance");
                Assert.Equal(exports["ring_score"], Cell(row.RingScore), files[i] + " ring_score");
            }
        }

        [Case]
        public static void TopDownMeasurementsEqualTheTools()
        {
            var files = Fixtures.ConformanceFiles().Take(6).ToList();
            var tool = Fixtures.ToolLines("--details --rows top-down " + string.Join(" ", files));
            for (int i = 0; i < files.Count; i++)
            {
                var image = GrayImage.FromFile(Path.Combine(Fixtures.Work, files[i]), RowOrder.TopDown);
                Assert.Equal(tool[i + 1], Zorv.Measure(image, null, true).ToCsv(files[i], true), files[i]);
            }
        }

        [Case]
        public static void AGivenThresholdEqualsTheTools()
        {
            var files = Fixtures.ConformanceFiles().Take(3).ToList();
            var tool = Fixtures.ToolLines("--threshold 120 " + string.Join(" ", files));
            for (int i = 0; i < files.Count; i++)
            {
                var image = GrayImage.FromFile(Path.Combine(Fixtures.Work, files[i]));
                var row = Zorv.Measure(image, 120);
                Assert.Equal(tool[i + 1], row.ToCsv(files[i]), files[i]);
                Assert.Equal(Zorv.Coverage(image, 120), row.Coverage.Value, files[i] + " coverage");
            }
        }

        [Case]
        public static void WsqAndTransactionsEqualTheTool()
        {
            string folder = Fixtures.FormatsFolder();
            foreach (var name in new[] { "print.wsq", "prints.an2" })
            {
                string path = Path.Combine(folder, name);
                var tool = Fixtures.Run(Fixtures.Env("ZORV_TOOL"), "measure --format csv --details --quiet " + name, folder, 0, 1)
                    .Split(new[] { "\r\n", "\n" }, StringSplitOptions.RemoveEmptyEntries);
                var rows = Zorv.MeasureFile(path, RowOrder.BottomUp, null, true);
                Assert.Equal(tool.Length - 1, rows.Count, name + " rows");
                for (int i = 0; i < rows.Count; i++)
                    Assert.Equal(tool[i + 1], rows[i].ToCsv(name, true), name + " row " + i);
            }
            var wsq = GrayImage.FromFile(Path.Combine(folder, "print.wsq"));
            Assert.Equal(Zorv.MeasureFile(Path.Combine(folder, "print.wsq"))[0].ToCsv("print.wsq"),
                         Zorv.Measure(wsq).ToCsv("print.wsq"), "WSQ picture measured");
            // The transaction's broken record keeps it from being read whole, with
            // the reason of its row.
            var an2 = Path.Combine(folder, "prints.an2");
            var broken = Zorv.MeasureFile(an2).First(r => r.Status == MeasurementStatus.Error);
            var e = Assert.Throws<ImageReadException>(() => GrayImage.ReadAll(an2), "ReadAll of prints.an2");
            Assert.Equal(broken.Reason, e.Reason, "reason of " + broken.Part);
            var first = GrayImage.FromFile(an2);
            var firstRow = Zorv.MeasureFile(an2)[0];
            Assert.Equal(firstRow.Part, first.Part, "first record's part");
            Assert.Equal(firstRow.FingerPosition.Value, first.FingerPosition, "first record's finger");
        }

        [Case]
        public static void RealWsqFilesAndTransactionsEqualTheTool()
        {
            string data = Environment.GetEnvironmentVariable("ZORV_DATA_DIR") ?? "";
            if (!Directory.Exists(Path.Combine(data, "wsq")) || !Directory.Exists(Path.Combine(data, "an2")))
                throw new SkipException("real WSQ and transaction folders absent (" + data + ")");
            var files = Directory.GetFiles(Path.Combine(data, "wsq"), "*.wsq")
                .Concat(Directory.GetFiles(Path.Combine(data, "an2"), "*.an2"))
                .OrderBy(f => f, StringComparer.Ordinal).ToList();
            var tool = Fixtures.ToolLines("--details " + string.Join(" ", files.Select(f => "\"" + f + "\"")));
            var rows = files.SelectMany(f => Zorv.MeasureFile(f, RowOrder.BottomUp, null, true)
                                              .Select(r => r.ToCsv(f, true))).ToList();
            Assert.Equal(tool.Length - 1, rows.Count, "rows");
            for (int i = 0; i < rows.Count; i++)
                Assert.Equal(tool[i + 1], rows[i], "row " + i);
        }

        [Case]
        public static void SixteenThreadsEqualOne()
        {
            var images = Enumerable.Range(0, 8)
                .Select(i => GrayImage.FromPixels(Fixtures.Print(60 + i, 70 + 3 * i, i), 60 + i, 70 + 3 * i,
                                                  i % 2 == 0 ? RowOrder.BottomUp : RowOrder.TopDown))
                .ToList();
            Func<GrayImage, string> all = image =>
                string.Join(",", Exports(image).Values) + "|" + Zorv.Measure(image, null, true).ToCsv("x", true);
            var expected = images.Select(all).ToList();
            var failures = new List<string>();
            var threads = Enumerable.Range(0, 16).Select(t => new Thread(() =>
            {
                for (int round = 0; round < 20; round++)
                    for (int i = 0; i < images.Count; i++)
                    {
                        int k = (i + t) % images.Count;
                        string got = all(images[k]);
                        if (got != expected[k])
                            lock (failures) failures.Add("thread " + t + " image " + k + ": " + got);
                    }
            })).ToList();
            threads.ForEach(th => th.Start());
            threads.ForEach(th => th.Join());
            Assert.Equal(0, failures.Count, "differing results: " + string.Join("; ", failures.Take(3)));
        }
    }
}
