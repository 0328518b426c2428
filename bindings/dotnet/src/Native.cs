// The C functions of libzorv (zorv.h) and of the readers library
// (zorv_io.h), declared once with their exact C types. The tests hold these
// declarations to src/surface/exports.txt and readers/zorv_io_exports.txt.
using System;
using System.Runtime.InteropServices;

namespace ZorvNet
{
    public static partial class Zorv
    {
        /// <summary>
        /// The raw exports. "zorv" resolves to Zorv.dll on Windows; on Linux Mono
        /// maps it to libzorv.so.3 (Zorv.Net.dll.config) and .NET probes
        /// libzorv.so. The same for "zorv_io" (zorv_io.dll, libzorv_io.so.3).
        /// C <c>long</c> results are declared as int: they are lengths within
        /// int, and every supported ABI returns them in the same register.
        /// </summary>
        public static class Native
        {
            public const string Library = "zorv";
            public const string IoLibrary = "zorv_io";

            // zorv.h
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int PreZorv([In] byte[] data, int width, int height);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int Zorv1([In] byte[] data, int width, int height, int threshold);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int Zorv2([In] byte[] data, ref int outX, ref int outY, int width,
                                           int height, int threshold);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int Zorv3([In] byte[] data, ref int outMean, ref int outVariance,
                                           int width, int height, int threshold);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int Zorv4([In] byte[] data, int width, int height);

            // The file name is the platform's narrow string (the ANSI code page on
            // Windows, UTF-8 elsewhere).
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int SaveBitmap([In] byte[] data,
                                                [MarshalAs(UnmanagedType.LPStr)] string fileName,
                                                int flip, int width, int height);

            // zorv_io.h constants
            public const int ZORV_IO_OK = 0;
            public const int ZORV_IO_E_REFUSED = -1;
            public const int ZORV_IO_E_NO_MEMORY = -2;
            public const int ZORV_IO_E_ARGUMENT = -3;
            public const int ZORV_IO_E_SPACE = -4;
            public const long ZORV_IO_DEFAULT_MAX_PIXELS = 100000000;
            public const int ZORV_IO_STATUS_OK = 0;
            public const int ZORV_IO_STATUS_NO_DARK_PIXEL = 1;
            public const int ZORV_IO_STATUS_ERROR = 2;
            public const int ZORV_IO_RING_SCORED = 0;
            public const int ZORV_IO_RING_NO_DIP = 1;
            public const int ZORV_IO_RING_NO_PEAK = 2;
            public const int ZORV_IO_BOTTOM_UP = 0;
            public const int ZORV_IO_TOP_DOWN = 1;
            public const int ZORV_IO_REASON_SIZE = 512;
            public const int ZORV_IO_PART_SIZE = 64;
            public const int ZORV_IO_FORMAT_CSV = 0;
            public const int ZORV_IO_FORMAT_JSON = 1;
            public const int ZORV_IO_WALK_RECURSIVE = 1;
            public const int ZORV_IO_WALK_FOLLOW_LINKS = 2;

            /// <summary>zorv_io_limits; the callbacks are left null.</summary>
            [StructLayout(LayoutKind.Sequential)]
            public struct zorv_io_limits
            {
                public long max_pixels;
                public ulong max_file_bytes;
                public IntPtr reserve;
                public IntPtr release;
                public IntPtr context;
            }

            [StructLayout(LayoutKind.Sequential)]
            public struct zorv_io_options
            {
                public int order;
                public int threshold;
                public int details;
            }

            [StructLayout(LayoutKind.Sequential)]
            public struct zorv_io_kept
            {
                public ulong begin;
                public ulong end;
                public ulong rows;
                public ulong errors;
            }

            [StructLayout(LayoutKind.Sequential)]
            public struct zorv_io_record
            {
                public int status;
                public int has_size;
                public int width;
                public int height;
                public int measured;
                public int threshold;
                public int coverage;
                public int has_offset;
                public int offset_x;
                public int offset_y;
                public int has_stats;
                public int mean;
                public int variance;
                public int ring_score;
                public int has_details;
                public int low_max;
                public int low_radius;
                public int trough;
                public int trough_radius;
                public int peak_sum;
                public int peak_radius;
                public int inner_radius;
                public int outer_radius;
                public int ring_status;
                public int saturated_samples;
                public int low_saturated;
                public int crop_width;
                public int crop_height;
                [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)]
                public int[] details_reserved;
                public int finger_position;
                [MarshalAs(UnmanagedType.ByValArray, SizeConst = ZORV_IO_PART_SIZE)]
                public byte[] part;
                [MarshalAs(UnmanagedType.ByValArray, SizeConst = ZORV_IO_REASON_SIZE)]
                public byte[] reason;
            }

            // zorv_io.h functions, in the header's order. Paths and names are
            // NUL-terminated UTF-8 (Zorv.Utf8z).
            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern void zorv_io_limits_init(ref zorv_io_limits limits);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern ulong zorv_io_max_file_bytes(long maxPixels);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_row_stride(int width);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern ulong zorv_io_peak_bytes([In] byte[] bytes, UIntPtr size, long width,
                                                          long height);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern void zorv_io_options_init(ref zorv_io_options options);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_decode([In] byte[] bytes, UIntPtr size,
                                                    [In] ref zorv_io_limits limits, out IntPtr file);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_decode_path(
                [In] byte[] path, [In] ref zorv_io_limits limits,
                out IntPtr file);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern void zorv_io_file_free(IntPtr file);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr zorv_io_file_reason(IntPtr file);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_picture_count(IntPtr file);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_file_other_records(IntPtr file);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_other_records([In] byte[] bytes, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_path_other_records([In] byte[] path,
                                                                    [In] ref zorv_io_limits limits);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_record_count([In] byte[] bytes, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_measure_record([In] byte[] bytes, UIntPtr size,
                                                            UIntPtr index,
                                                            [In] ref zorv_io_limits limits,
                                                            [In] ref zorv_io_options options,
                                                            ref zorv_io_record record);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_picture_info(IntPtr file, UIntPtr index, out int width,
                                                          out int height, out IntPtr part,
                                                          out int fingerPosition, out IntPtr reason);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_picture_pixels(IntPtr file, UIntPtr index, int order,
                                                            [Out] byte[] output, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_measure_picture(IntPtr file, UIntPtr index,
                                                             [In] ref zorv_io_options options,
                                                             ref zorv_io_record record);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_measure_buffer([In] byte[] data, int width, int height,
                                                            [In] ref zorv_io_options options,
                                                            ref zorv_io_record record);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_measure_bytes([In] byte[] bytes, UIntPtr size,
                                                           [In] ref zorv_io_limits limits,
                                                           [In] ref zorv_io_options options,
                                                           [In, Out] zorv_io_record[] records,
                                                           UIntPtr capacity, out UIntPtr count);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_measure_path(
                [In] byte[] path, [In] ref zorv_io_limits limits,
                [In] ref zorv_io_options options, [In, Out] zorv_io_record[] records,
                UIntPtr capacity, out UIntPtr count);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_format_record([In] ref zorv_io_record record,
                                                           [In] byte[] name,
                                                           int format, int details,
                                                           [Out] byte[] output, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_csv_header(int details, [Out] byte[] output, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_resume_rows([In] byte[] text, UIntPtr size, int format,
                                                         int details, [In] byte[] names,
                                                         UIntPtr count,
                                                         [Out] zorv_io_kept[] kept,
                                                         out UIntPtr append);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_printable([In] byte[] text, UIntPtr sizeIn, int controls,
                                                       [Out] byte[] output, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_progress_text(ulong done, ulong total, ulong milliseconds,
                                                           [Out] byte[] output, UIntPtr size);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr zorv_io_formats();

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr zorv_io_extensions();

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_list_inputs([In] byte[] paths, UIntPtr count, int flags,
                                                         out IntPtr inputs);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern void zorv_io_inputs_free(IntPtr inputs);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_input_count(IntPtr inputs);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_input_info(IntPtr inputs, UIntPtr index, out IntPtr path,
                                                        out IntPtr reason);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr zorv_io_skip_count(IntPtr inputs);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int zorv_io_skip_info(IntPtr inputs, UIntPtr index, out IntPtr reason,
                                                       out UIntPtr files);

            [DllImport(IoLibrary, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr zorv_io_version();
        }
    }
}
