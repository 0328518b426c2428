// An 8-bit gray picture held in the library's pixel buffer layout: Height
// stored rows of Stride bytes (the width rounded up to 4), fill bytes 0, in
// the row order chosen when it was made. Immutable, so any number of threads
// may measure one image.
using System;
using System.Collections.Generic;

namespace ZorvNet
{
    public sealed class GrayImage
    {
        private readonly byte[] buffer;
        private readonly int stride;

        private GrayImage(byte[] buffer, int width, int stride, int height, RowOrder order,
                          string part, int fingerPosition)
        {
            this.buffer = buffer;
            this.stride = stride;
            Width = width;
            Height = height;
            Order = order;
            Part = part;
            FingerPosition = fingerPosition;
        }

        public int Width { get; private set; }
        public int Height { get; private set; }
        public RowOrder Order { get; private set; }
        /// <summary>Bytes of one stored row: the width rounded up to a multiple of 4.</summary>
        public int Stride { get { return stride; } }
        /// <summary>For a picture read from a file, what tells it apart there ("" for
        /// the first or only picture, "[2]" for a TIFF page, "#3" for a
        /// transaction's record); "" otherwise.</summary>
        public string Part { get; private set; }
        /// <summary>The finger position of a transaction's record, else -1.</summary>
        public int FingerPosition { get; private set; }

        internal byte[] Buffer { get { return buffer; } }

        /// <summary>Bytes of one stored row of <paramref name="width"/> pixels, by the
        /// readers library's rule (the width rounded up to a multiple of 4).
        /// ArgumentOutOfRangeException for a width below 1 or one whose stride
        /// exceeds int.</summary>
        public static int RowStride(int width)
        {
            int bytes = Zorv.Native.zorv_io_row_stride(width);
            if (bytes < 0)
                throw new ArgumentOutOfRangeException(
                    "width", width, "width must be positive and its row stride fit an int");
            return bytes;
        }

        /// <summary>From <paramref name="width"/> × <paramref name="height"/> pixels,
        /// the top row first (0 black .. 255 white).</summary>
        public static GrayImage FromPixels(byte[] pixels, int width, int height,
                                           RowOrder order = RowOrder.BottomUp)
        {
            return FromPixels(pixels, width, height, width, order);
        }

        /// <summary>From rows of <paramref name="stride"/> bytes, the top row first,
        /// each holding its <paramref name="width"/> pixels first; the bytes after
        /// them are not read.</summary>
        public static GrayImage FromPixels(byte[] pixels, int width, int height, int stride,
                                           RowOrder order = RowOrder.BottomUp)
        {
            if (pixels == null)
                throw new ArgumentNullException("pixels");
            int rowStride = CheckSize(width, height);
            if (stride < width)
                throw new ArgumentOutOfRangeException("stride", stride,
                                                      "stride must be at least the width " + width);
            CheckOrder(order);
            long needed = (long)stride * (height - 1) + width;
            if (pixels.Length < needed)
                throw new ArgumentException(
                    string.Format("{0}x{1} pixels with stride {2} need {3} bytes, not {4}",
                                  width, height, stride, needed, pixels.Length),
                    "pixels");
            var buffer = new byte[(long)rowStride * height];
            for (int y = 0; y < height; y++)
            {
                int stored = order == RowOrder.BottomUp ? height - 1 - y : y;
                Array.Copy(pixels, (long)y * stride, buffer, (long)stored * rowStride, width);
            }
            return new GrayImage(buffer, width, rowStride, height, order, "", -1);
        }

        /// <summary>The first picture of an image file, read by the readers library
        /// (any format the tool reads, WSQ and transactions included).</summary>
        /// <exception cref="ImageReadException">the file or its first picture is
        /// unreadable; the reason is the tool's.</exception>
        public static GrayImage FromFile(string path, RowOrder order = RowOrder.BottomUp)
        {
            return Read(path, order, true)[0];
        }

        /// <summary>Every picture of an image file (TIFF pages, a transaction's
        /// finger image records), in the file's order.</summary>
        /// <exception cref="ImageReadException">the file, or one of its pictures,
        /// is unreadable.</exception>
        public static IReadOnlyList<GrayImage> ReadAll(string path, RowOrder order = RowOrder.BottomUp)
        {
            return Read(path, order, false);
        }

        private static IReadOnlyList<GrayImage> Read(string path, RowOrder order, bool firstOnly)
        {
            Zorv.CheckPath(path, "path");
            CheckOrder(order);
            var limits = Zorv.DefaultLimits();
            IntPtr file;
            int status = Zorv.Native.zorv_io_decode_path(Zorv.Utf8z(path), ref limits, out file);
            if (file == IntPtr.Zero)
                throw Zorv.StatusException(status, path);
            try
            {
                if (status != Zorv.Native.ZORV_IO_OK)
                {
                    string reason = Zorv.Utf8(Zorv.Native.zorv_io_file_reason(file));
                    if (status == Zorv.Native.ZORV_IO_E_REFUSED)
                        throw new ImageReadException(path, reason);
                    throw Zorv.StatusException(status, path);
                }
                ulong count = (ulong)Zorv.Native.zorv_io_picture_count(file);
                if (count == 0)
                    throw new ImageReadException(path, "no picture");
                if (firstOnly)
                    count = 1;
                var pictures = new List<GrayImage>();
                for (ulong i = 0; i < count; i++)
                    pictures.Add(Picture(file, new UIntPtr(i), path, order));
                return pictures.AsReadOnly();
            }
            finally
            {
                Zorv.Native.zorv_io_file_free(file);
            }
        }

        private static GrayImage Picture(IntPtr file, UIntPtr index, string path, RowOrder order)
        {
            int width, height, finger;
            IntPtr part, reason;
            int status = Zorv.Native.zorv_io_picture_info(file, index, out width, out height, out part,
                                                          out finger, out reason);
            if (status != Zorv.Native.ZORV_IO_OK)
                throw Zorv.StatusException(status, path);
            string partText = Zorv.Utf8(part);
            string reasonText = Zorv.Utf8(reason);
            if (reasonText.Length > 0)
                throw new ImageReadException(path + partText, reasonText);
            int rowStride = RowStride(width);
            var buffer = new byte[(long)rowStride * height];
            status = Zorv.Native.zorv_io_picture_pixels(file, index, (int)order, buffer,
                                                        new UIntPtr((ulong)buffer.LongLength));
            if (status != Zorv.Native.ZORV_IO_OK)
                throw Zorv.StatusException(status, path + partText);
            return new GrayImage(buffer, width, rowStride, height, order, partText, finger);
        }

        /// <summary>The pixel at column <paramref name="x"/> of picture row
        /// <paramref name="y"/> (0 is the top row).</summary>
        public byte GetPixel(int x, int y)
        {
            if ((uint)x >= (uint)Width)
                throw new ArgumentOutOfRangeException("x");
            if ((uint)y >= (uint)Height)
                throw new ArgumentOutOfRangeException("y");
            int stored = Order == RowOrder.BottomUp ? Height - 1 - y : y;
            return buffer[(long)stored * Stride + x];
        }

        /// <summary>Width × Height pixels, the top row first.</summary>
        public byte[] ToPixels()
        {
            var pixels = new byte[(long)Width * Height];
            for (int y = 0; y < Height; y++)
            {
                int stored = Order == RowOrder.BottomUp ? Height - 1 - y : y;
                Array.Copy(buffer, (long)stored * Stride, pixels, (long)y * Width, Width);
            }
            return pixels;
        }

        /// <summary>A copy of the library's pixel buffer: Height rows of Stride bytes.</summary>
        public byte[] ToBuffer()
        {
            return (byte[])buffer.Clone();
        }

        // The row stride of a checked size.
        private static int CheckSize(int width, int height)
        {
            int rowStride = RowStride(width);
            if (height <= 0)
                throw new ArgumentOutOfRangeException("height", height, "height must be positive");
            if ((long)rowStride * height > int.MaxValue)
                throw new ArgumentException(
                    string.Format("a {0}x{1} image exceeds the 2 GiB array limit", width, height));
            return rowStride;
        }

        internal static void CheckOrder(RowOrder order)
        {
            if (order != RowOrder.BottomUp && order != RowOrder.TopDown)
                throw new ArgumentOutOfRangeException("order", order, "not a row order");
        }
    }
}
