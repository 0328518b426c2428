using System.IO;

namespace ZorvNet
{
    /// <summary>A file or one of its pictures could not be read; <see cref="Reason"/>
    /// is the text of the tool's <c>reason</c> column.</summary>
    public sealed class ImageReadException : IOException
    {
        public ImageReadException(string path, string reason)
            : base(path + ": " + reason)
        {
            Path = path;
            Reason = reason;
        }

        public string Path { get; private set; }
        public string Reason { get; private set; }
    }
}
