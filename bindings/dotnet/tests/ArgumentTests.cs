// Wrong arguments are ArgumentExceptions before the library is called;
// failures of the file system and unreadable files are IOExceptions with
// the tool's reason.
using System;
using System.IO;
using System.Linq;

namespace ZorvNet.Tests
{
    public static class ArgumentTests
    {
        private static readonly GrayImage image = GrayImage.FromPixels(Fixtures.Print(16, 12, 1), 16, 12);

        [Case]
        public static void WrongArgumentsAreArgumentExceptions()
        {
            var cases = new Tuple<string, Action>[]
            {
                Tuple.Create<string, Action>("null pixels", () => GrayImage.FromPixels(null, 4, 4)),
                Tuple.Create<string, Action>("too few pixels", () => GrayImage.FromPixels(new byte[15], 4, 4)),
                Tuple.Create<string, Action>("width 0", () => GrayImage.FromPixels(new byte[16], 0, 4)),
                Tuple.Create<string, Action>("negative height", () => GrayImage.FromPixels(new byte[16], 4, -4)),
                Tuple.Create<string, Action>("width past the stride range", () => GrayImage.FromPixels(new byte[16], int.MaxValue - 2, 1)),
                Tuple.Create<string, Action>("row stride of width 0", () => GrayImage.RowStride(0)),
                Tuple.Create<string, Action>("row stride of a negative width", () => GrayImage.RowStride(int.MinValue)),
                Tuple.Create<string, Action>("row stride past an int", () => GrayImage.RowStride(int.MaxValue - 2)),
                Tuple.Create<string, Action>("stride below width", () => GrayImage.FromPixels(new byte[64], 8, 4, 7)),
                Tuple.Create<string, Action>("short stride buffer", () => GrayImage.FromPixels(new byte[8 * 3 + 7], 8, 4, 8)),
                Tuple.Create<string, Action>("too large", () => GrayImage.FromPixels(new byte[1], 1 << 16, 1 << 16)),
                Tuple.Create<string, Action>("row order", () => GrayImage.FromPixels(new byte[16], 4, 4, (RowOrder)2)),
                Tuple.Create<string, Action>("threshold -1", () => Zorv.Coverage(image, -1)),
                Tuple.Create<string, Action>("threshold 256", () => Zorv.CentroidOffset(image, 256)),
                Tuple.Create<string, Action>("statistics threshold", () => Zorv.Statistics(image, int.MinValue)),
                Tuple.Create<string, Action>("null image", () => Zorv.Threshold(null)),
                Tuple.Create<string, Action>("null image score", () => Zorv.RingScore(null)),
                Tuple.Create<string, Action>("null image save", () => Zorv.SaveBitmap(null, "x.bmp")),
                Tuple.Create<string, Action>("null path", () => Zorv.SaveBitmap(image, null)),
                Tuple.Create<string, Action>("empty path", () => Zorv.SaveBitmap(image, "")),
                Tuple.Create<string, Action>("NUL in path", () => Zorv.SaveBitmap(image, "a\0b.bmp")),
                Tuple.Create<string, Action>("pixel column", () => image.GetPixel(16, 0)),
                Tuple.Create<string, Action>("pixel row", () => image.GetPixel(0, -1)),
                Tuple.Create<string, Action>("null file", () => GrayImage.FromFile(null)),
                Tuple.Create<string, Action>("NUL in file", () => Zorv.MeasureFile("a\0b")),
            };
            foreach (var c in cases)
                Assert.Throws<ArgumentException>(c.Item2, c.Item1);
        }

        [Case]
        public static void ThresholdsAtTheEndsAreAccepted()
        {
            Assert.Equal(100, Zorv.Coverage(image, 255), "all pixels dark at 255");
            Assert.True(Zorv.Statistics(image, 255).HasValue, "statistics at 255");
            Assert.True(!Zorv.CentroidOffset(image, 0).HasValue, "no pixel is 0 or darker");
        }

        [Case]
        public static void SaveBitmapReportsTheFileSystem()
        {
            string folder = Path.Combine(Fixtures.Work, "save");
            Directory.CreateDirectory(folder);
            Assert.Throws<IOException>(() => Zorv.SaveBitmap(image, Path.Combine(folder, "no", "such.bmp")), "missing folder");
            Assert.Throws<IOException>(() => Zorv.SaveBitmap(image, folder), "a folder");
            string file = Path.Combine(folder, "ok.bmp");
            Zorv.SaveBitmap(image, file);
            var bytes = File.ReadAllBytes(file);
            Assert.Equal(1078 + image.Stride * image.Height, bytes.Length, "file size");
            // Upright: the file's first pixel row is the picture's bottom row.
            Assert.Equal(image.GetPixel(3, image.Height - 1), bytes[1078 + 3], "bottom row first");
            Zorv.SaveBitmap(image, file, true);
            Assert.Equal(image.GetPixel(3, 0), File.ReadAllBytes(file)[1078 + 3], "flipped: top row first");
        }

        [Case]
        public static void UnreadableFilesCarryTheToolsReason()
        {
            string folder = Path.Combine(Fixtures.Work, "unreadable");
            Directory.CreateDirectory(folder);
            File.WriteAllBytes(Path.Combine(folder, "junk.pgm"), new byte[] { (byte)'P', (byte)'5', (byte)'\n', (byte)'9' });
            File.WriteAllBytes(Path.Combine(folder, "empty.png"), new byte[0]);
            foreach (var name in new[] { "junk.pgm", "empty.png", "missing.bmp" })
            {
                string path = Path.Combine(folder, name);
                var tool = Fixtures.Run(Fixtures.Env("ZORV_TOOL"), "measure --format csv --quiet " + name, folder, 0, 1)
                    .Split(new[] { "\r\n", "\n" }, StringSplitOptions.RemoveEmptyEntries);
                var rows = Zorv.MeasureFile(path);
                Assert.Equal(1, rows.Count, name + " rows");
                Assert.Equal(MeasurementStatus.Error, rows[0].Status, name + " status");
                // A missing path is the tool's walk's own refusal, before any reading.
                if (name != "missing.bmp")
                    Assert.Equal(tool[1], rows[0].ToCsv(name), name + " row");
                var e = Assert.Throws<ImageReadException>(() => GrayImage.FromFile(path), name);
                Assert.Equal(rows[0].Reason, e.Reason, name + " reason");
                Assert.True(e.Reason.Length > 0, name + " has a reason");
            }
        }
    }
}
