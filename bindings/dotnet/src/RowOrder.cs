namespace ZorvNet
{
    /// <summary>How a picture's rows are stored for the library.</summary>
    public enum RowOrder
    {
        /// <summary>The picture's bottom row first, as a BMP stores it and as the
        /// tool measures by default: a positive vertical offset means "below the
        /// centre".</summary>
        BottomUp = Zorv.Native.ZORV_IO_BOTTOM_UP,
        /// <summary>The top row first (the tool's <c>--rows top-down</c>).</summary>
        TopDown = Zorv.Native.ZORV_IO_TOP_DOWN,
    }
}
