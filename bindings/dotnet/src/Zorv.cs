// The measures for GrayImage: argument errors as ArgumentException, file
// failures as IOException, never a crash. Nothing here holds state, so every
// call may run on many threads at once.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace ZorvNet
{
    /// <summary>An offset of the finger's centroid from the image centre.</summary>
    public struct Offset
    {
        public Offset(int x, int y) { X = x; Y = y; }
        public int X { get; private set; }
        public int Y { get; private set; }
    }

    /// <summary>The gray mean and variance of the finger's pixels.</summary>
    public struct GrayStatistics
    {
        public GrayStatistics(int mean, int variance) { Mean = mean; Variance = variance; }
        public int Mean { get; private set; }
        public int Variance { get; private set; }
    }

    public static partial class Zorv
    {
        private const int BitmapHeaderBytes = 1078;

        // The readers library links to libzorv: loaded first, the loader finds it
        // by its SONAME wherever the readers library comes from. The call reads
        // no pixel (width 0). Without libzorv the calls report it themselves.
        static Zorv()
        {
            try
            {
                Native.PreZorv(null, 0, 0);
            }
            catch (DllNotFoundException)
            {
            }
        }

        /// <summary>Otsu threshold (PreZorv): 1..255, or 0 for an image with fewer
        /// than two gray values. Pixels at or below it are dark.</summary>
        public static int Threshold(GrayImage image)
        {
            Check(image);
            return Native.PreZorv(image.Buffer, image.Width, image.Height);
        }

        /// <summary>Covered percentage (Zorv1), 0..100 rounded down; the threshold
        /// defaults to <see cref="Threshold"/>'s.</summary>
        public static int Coverage(GrayImage image, int? threshold = null)
        {
            int t = ThresholdFor(image, threshold);
            return Native.Zorv1(image.Buffer, image.Width, image.Height, t);
        }

        /// <summary>The centroid's offset from (width/2, height/2) in row indices
        /// (Zorv2); null when no pixel is dark.</summary>
        public static Offset? CentroidOffset(GrayImage image, int? threshold = null)
        {
            int t = ThresholdFor(image, threshold);
            int x = 0, y = 0;
            if (Native.Zorv2(image.Buffer, ref x, ref y, image.Width, image.Height, t) != 1)
                return null;
            return new Offset(x, y);
        }

        /// <summary>Gray mean and variance of the span pixels (Zorv3); null when no
        /// pixel is dark.</summary>
        public static GrayStatistics? Statistics(GrayImage image, int? threshold = null)
        {
            int t = ThresholdFor(image, threshold);
            int mean = 0, variance = 0;
            if (Native.Zorv3(image.Buffer, ref mean, ref variance, image.Width, image.Height, t) != 1)
                return null;
            return new GrayStatistics(mean, variance);
        }

        /// <summary>Ring-energy score (Zorv4) as the export returns it: -1 or -2 for
        /// its rejections, 0 when no memory could be had.</summary>
        public static int RingScore(GrayImage image)
        {
            Check(image);
            return Native.Zorv4(image.Buffer, image.Width, image.Height);
        }

        /// <summary>Every column of the tool's row for this image, measured in its
        /// row order; <paramref name="threshold"/> replaces PreZorv's value as
        /// <c>--threshold</c>, <paramref name="details"/> adds the ring figures.</summary>
        public static Measurement Measure(GrayImage image, int? threshold = null, bool details = false)
        {
            Check(image);
            var options = Options(image.Order, threshold, details);
            var record = NewRecord();
            int status = Native.zorv_io_measure_buffer(image.Buffer, image.Width, image.Height,
                                                       ref options, ref record);
            if (status != Native.ZORV_IO_OK)
                throw StatusException(status, "image");
            return new Measurement(record);
        }

        /// <summary>The tool's rows for the file at <paramref name="path"/>: one for
        /// each picture, or one error row (with its reason) for a file that cannot
        /// be read, as <c>zorv measure</c> gives.</summary>
        public static IReadOnlyList<Measurement> MeasureFile(string path,
                                                             RowOrder order = RowOrder.BottomUp,
                                                             int? threshold = null,
                                                             bool details = false)
        {
            CheckPath(path, "path");
            GrayImage.CheckOrder(order);
            var options = Options(order, threshold, details);
            var limits = DefaultLimits();
            int capacity = 4;
            while (true)
            {
                var records = new Native.zorv_io_record[capacity];
                for (int i = 0; i < capacity; i++)
                    records[i] = NewRecord();
                UIntPtr count;
                int status = Native.zorv_io_measure_path(Utf8z(path), ref limits, ref options, records,
                                                         new UIntPtr((uint)capacity), out count);
                ulong n = (ulong)count;
                if (status == Native.ZORV_IO_E_SPACE && n > (ulong)capacity && n <= int.MaxValue)
                {
                    capacity = (int)n;
                    continue;
                }
                // Out of memory part way: the rows so far end in an error row
                // "out of memory", as the tool shows them.
                bool partial = status == Native.ZORV_IO_E_NO_MEMORY && n > 0 && n <= (ulong)capacity;
                if (status != Native.ZORV_IO_OK && !partial)
                    throw StatusException(status, path);
                var rows = new List<Measurement>();
                for (ulong i = 0; i < n; i++)
                    rows.Add(new Measurement(records[i]));
                return rows.AsReadOnly();
            }
        }

        /// <summary>Writes the image upright as an uncompressed 8-bit grayscale BMP
        /// (SaveBitmap); <paramref name="flip"/> writes it upside down.</summary>
        /// <exception cref="IOException">the file was not written (it cannot be
        /// created, another writer holds it, it is not a regular file).</exception>
        public static void SaveBitmap(GrayImage image, string path, bool flip = false)
        {
            Check(image);
            CheckPath(path, "path");
            long size = BitmapHeaderBytes + (long)image.Stride * image.Height;
            if (size >= 1L << 32)
                throw new ArgumentException("a BMP of " + size + " bytes exceeds the 4 GiB limit", "image");
            // A BMP stores the bottom row first: a top-down buffer is written last
            // stored row first.
            bool lastFirst = (image.Order == RowOrder.TopDown) != flip;
            Native.SaveBitmap(image.Buffer, path, lastFirst ? 1 : 0, image.Width, image.Height);
            // The export reports nothing: the file must hold exactly these rows.
            string failure = WrittenBitmapFailure(image, path, size, lastFirst);
            if (failure != null)
                throw new IOException("SaveBitmap did not write " + path + ": " + failure);
        }

        private static string WrittenBitmapFailure(GrayImage image, string path, long size, bool lastFirst)
        {
            try
            {
                // Length first: a FIFO or device (length 0) is never opened.
                var info = new FileInfo(path);
                if (!info.Exists)
                    return "no file was created";
                if (info.Length != size)
                    return "the file holds " + info.Length + " bytes, not " + size +
                           " (not a regular file, or written by another writer at the same time)";
                byte[] written = File.ReadAllBytes(path);
                byte[] rows = image.Buffer;
                int stride = image.Stride;
                for (int y = 0; y < image.Height; y++)
                {
                    int stored = lastFirst ? image.Height - 1 - y : y;
                    long at = BitmapHeaderBytes + (long)y * stride, from = (long)stored * stride;
                    for (int x = 0; x < stride; x++)
                        if (written[at + x] != rows[from + x])
                            return "its pixels differ (written by another writer at the same time)";
                }
                return null;
            }
            catch (IOException e)
            {
                return e.Message;
            }
            catch (UnauthorizedAccessException e)
            {
                return e.Message;
            }
        }

        /// <summary>The version of the readers library ("3.x.y").</summary>
        public static string ReadersVersion()
        {
            return Utf8(Native.zorv_io_version());
        }

        /// <summary>The formats the readers library reads ("pnm,bmp,...", those left
        /// out of its build with a "-" before).</summary>
        public static string ReadersFormats()
        {
            return Utf8(Native.zorv_io_formats());
        }

        private static void Check(GrayImage image)
        {
            if (image == null)
                throw new ArgumentNullException("image");
        }

        private static int ThresholdFor(GrayImage image, int? threshold)
        {
            Check(image);
            if (threshold == null)
                return Native.PreZorv(image.Buffer, image.Width, image.Height);
            CheckThreshold(threshold.Value);
            return threshold.Value;
        }

        private static void CheckThreshold(int threshold)
        {
            if (threshold < 0 || threshold > 255)
                throw new ArgumentOutOfRangeException("threshold", threshold, "threshold must be 0..255");
        }

        internal static void CheckPath(string path, string name)
        {
            if (path == null)
                throw new ArgumentNullException(name);
            if (path.Length == 0 || path.IndexOf('\0') >= 0)
                throw new ArgumentException("invalid path '" + path.Replace("\0", "\\0") + "'", name);
        }

        private static Native.zorv_io_options Options(RowOrder order, int? threshold, bool details)
        {
            var options = new Native.zorv_io_options();
            Native.zorv_io_options_init(ref options);
            options.order = (int)order;
            if (threshold != null)
            {
                CheckThreshold(threshold.Value);
                options.threshold = threshold.Value;
            }
            options.details = details ? 1 : 0;
            return options;
        }

        internal static Native.zorv_io_limits DefaultLimits()
        {
            var limits = new Native.zorv_io_limits();
            Native.zorv_io_limits_init(ref limits);
            return limits;
        }

        private static Native.zorv_io_record NewRecord()
        {
            var record = new Native.zorv_io_record();
            record.details_reserved = new int[4];
            record.part = new byte[Native.ZORV_IO_PART_SIZE];
            record.reason = new byte[Native.ZORV_IO_REASON_SIZE];
            return record;
        }

        internal static Exception StatusException(int status, string what)
        {
            switch (status)
            {
                case Native.ZORV_IO_E_NO_MEMORY:
                    return new OutOfMemoryException("no memory to read " + what);
                case Native.ZORV_IO_E_ARGUMENT:
                    return new ArgumentException("the readers library refused the arguments for " + what);
                default:
                    return new IOException("the readers library failed on " + what + " (status " + status + ")");
            }
        }

        internal delegate int TextCall(byte[] output, UIntPtr size);

        // A text of the readers library, asked for again when it did not fit.
        internal static string Text(TextCall call)
        {
            var output = new byte[256];
            while (true)
            {
                int length = call(output, new UIntPtr((uint)output.Length));
                if (length < 0)
                    throw StatusException(length, "a text");
                if (length < output.Length)
                    return Encoding.UTF8.GetString(output, 0, length);
                output = new byte[length + 1];
            }
        }

        internal static byte[] Utf8z(string text)
        {
            var bytes = new byte[Encoding.UTF8.GetByteCount(text) + 1];
            Encoding.UTF8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        internal static string Utf8(IntPtr text)
        {
            if (text == IntPtr.Zero)
                return "";
            int length = 0;
            while (System.Runtime.InteropServices.Marshal.ReadByte(text, length) != 0)
                length++;
            var bytes = new byte[length];
            System.Runtime.InteropServices.Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        internal static string Utf8(byte[] text)
        {
            if (text == null)
                return "";
            int length = Array.IndexOf(text, (byte)0);
            return Encoding.UTF8.GetString(text, 0, length < 0 ? text.Length : length);
        }
    }
}
