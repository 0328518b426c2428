// One row of `zorv measure`: the readers library's record, with the columns
// the tool leaves empty as null. Its CSV and JSON text is the library's.
using System;

namespace ZorvNet
{
    public enum MeasurementStatus
    {
        Ok = Zorv.Native.ZORV_IO_STATUS_OK,
        NoDarkPixel = Zorv.Native.ZORV_IO_STATUS_NO_DARK_PIXEL,
        Error = Zorv.Native.ZORV_IO_STATUS_ERROR,
    }

    public enum RingStatus
    {
        Scored = Zorv.Native.ZORV_IO_RING_SCORED,
        NoDip = Zorv.Native.ZORV_IO_RING_NO_DIP,
        NoPeak = Zorv.Native.ZORV_IO_RING_NO_PEAK,
    }

    public sealed class Measurement
    {
        private readonly Zorv.Native.zorv_io_record record;

        internal Measurement(Zorv.Native.zorv_io_record record)
        {
            this.record = record;
        }

        public MeasurementStatus Status { get { return (MeasurementStatus)record.status; } }
        public int? Width { get { return record.has_size != 0 ? record.width : (int?)null; } }
        public int? Height { get { return record.has_size != 0 ? record.height : (int?)null; } }
        public int? Threshold { get { return Measured(record.threshold); } }
        public int? Coverage { get { return Measured(record.coverage); } }
        public int? OffsetX { get { return record.has_offset != 0 ? record.offset_x : (int?)null; } }
        public int? OffsetY { get { return record.has_offset != 0 ? record.offset_y : (int?)null; } }
        public int? Mean { get { return record.has_stats != 0 ? record.mean : (int?)null; } }
        public int? Variance { get { return record.has_stats != 0 ? record.variance : (int?)null; } }
        public int? RingScore { get { return Measured(record.ring_score); } }
        public int? LowMax { get { return Detail(record.low_max); } }
        public int? LowRadius { get { return Detail(record.low_radius); } }
        public int? Trough { get { return Detail(record.trough); } }
        public int? TroughRadius { get { return Detail(record.trough_radius); } }
        public int? PeakSum { get { return Detail(record.peak_sum); } }
        public int? PeakRadius { get { return Detail(record.peak_radius); } }
        public int? InnerRadius { get { return Detail(record.inner_radius); } }
        public int? OuterRadius { get { return Detail(record.outer_radius); } }
        /// <summary>Ring samples (radii 1 to 45) whose spectrum byte is 255.</summary>
        public int? SaturatedSamples { get { return Detail(record.saturated_samples); } }
        /// <summary>1 when the low ring is at its maximum, 360 x 255.</summary>
        public int? LowSaturated { get { return Detail(record.low_saturated); } }
        /// <summary>The crop Zorv4 scores; ring scores compare within one crop size.</summary>
        public int? CropWidth { get { return Detail(record.crop_width); } }
        public int? CropHeight { get { return Detail(record.crop_height); } }
        public RingStatus? Ring { get { return record.has_details != 0 ? (RingStatus)record.ring_status : (RingStatus?)null; } }
        /// <summary>The finger position of a transaction's record, else null.</summary>
        public int? FingerPosition { get { return record.finger_position >= 0 ? record.finger_position : (int?)null; } }
        /// <summary>What tells the picture apart within its file ("" for the first).</summary>
        public string Part { get { return Zorv.Utf8(record.part); } }
        /// <summary>Why nothing or not everything was measured; "" for status Ok.</summary>
        public string Reason { get { return Zorv.Utf8(record.reason); } }

        /// <summary>The tool's CSV row for this record of the file <paramref name="name"/>
        /// (the part is appended), without a line end.</summary>
        public string ToCsv(string name, bool details = false)
        {
            return Format(name, Zorv.Native.ZORV_IO_FORMAT_CSV, details);
        }

        /// <summary>The tool's JSON object for this record, without a line end.</summary>
        public string ToJson(string name, bool details = false)
        {
            return Format(name, Zorv.Native.ZORV_IO_FORMAT_JSON, details);
        }

        /// <summary>The tool's CSV header line, without a line end.</summary>
        public static string CsvHeader(bool details = false)
        {
            return Zorv.Text(delegate(byte[] output, UIntPtr size) {
                return Zorv.Native.zorv_io_csv_header(details ? 1 : 0, output, size);
            });
        }

        public override string ToString()
        {
            return ToCsv("", true);
        }

        private string Format(string name, int format, bool details)
        {
            if (name == null)
                throw new ArgumentNullException("name");
            if (name.IndexOf('\0') >= 0)
                throw new ArgumentException("name holds a NUL character", "name");
            var copy = record;
            byte[] utf8 = Zorv.Utf8z(name);
            return Zorv.Text(delegate(byte[] output, UIntPtr size) {
                return Zorv.Native.zorv_io_format_record(ref copy, utf8, format, details ? 1 : 0,
                                                         output, size);
            });
        }

        private int? Measured(int value)
        {
            return record.measured != 0 ? value : (int?)null;
        }

        private int? Detail(int value)
        {
            return record.has_details != 0 ? value : (int?)null;
        }
    }
}
