// Help texts of `zorv` and its commands.
#include <iostream>

#include "cli/commands.h"

namespace zorv_tool {

const char* MainUsage() {
  return R"(Usage: zorv COMMAND [OPTIONS] [ARGS]
       zorv --help | --version

Quality measures for 8-bit grayscale fingerprint images, as the Zorv library
computes them.

Commands:
  measure PATH...        measure image files and folders (table, CSV or JSON)
  spectrum PATH -o PNG   picture of the magnitude spectrum and its rings
  mask PATH -o PNG       picture of the row spans and the centroid
  gray PATH -o OUT       the 8-bit gray picture the measures see (PGM, PNG, BMP)
  synth -o FILE          write a synthetic fingerprint or test pattern
  demo [-o DIR]          measure built-in synthetic prints, write their pictures

Run 'zorv COMMAND --help' for the options of a command.

Buffer convention: every picture is stored bottom-up, as a BMP pixel array is
stored (first stored row = bottom row of the picture), so the library's row
index 0 is the picture's top row and a positive vertical offset means "below
the centre". --rows top-down stores the rows the other way.
)";
}

const char* MeasureUsage() {
  return R"(Usage: zorv measure [OPTIONS] PATH...

Reads each image and prints what a host gets from the library: the threshold
of PreZorv, then with it the coverage (Zorv1), the centroid offset (Zorv2),
the gray mean and variance (Zorv3), and the ring score of Zorv4.
PATH may be a file, a folder (its regular files with an image extension:
.pgm .pnm .ppm .bmp .png .tif .tiff .wsq .an2 .eft .int .jpg .jpeg .jp2 .j2k
.jpf .jpx; others are skipped and counted on stderr) or - (read the paths,
one a line, from standard input). Formats are recognised by content:
PGM/PPM, BMP (1- to 32-bit, RLE), PNG, TIFF (every page a row: FILE[2], ...),
WSQ, JPEG, JPEG 2000 and ANSI/NIST-ITL transactions (one row per finger image
of the Type-4 and Type-14 records, named FILE#IDC, with its finger_position).
Samples above 8 bits are scaled by (v * 255 + m / 2) / m, colour becomes gray
by BT.601 luma (exact when R = G = B), alpha is composited over white.

Options:
  -f, --format FMT      table (default), csv (RFC 4180) or json (JSON Lines)
  -t, --threshold N     use N (0..255) instead of PreZorv's value for Zorv1..Zorv3
  -d, --details         add low_max, trough, peak_sum, peak_radius, ring_status,
                        saturated_samples, low_saturated, crop_width,
                        crop_height
  -r, --recursive       descend into sub-folders (not into links to folders)
  -L, --follow-links    with -r, follow links to folders too, each folder once
      --from-file LIST  read the paths from LIST, one a line (- for stdin)
  -j, --jobs N          measure N images at once; output stays in input order
                        (default: one per usable processor, as many at once
                        as the available memory holds)
      --rows ORDER      bottom-up (default) or top-down, see below
      --max-pixels N    refuse images above N pixels (default 100000000)
  -q, --quiet           no progress bar or closing summary on stderr
  -h, --help            this help

Columns: file, width, height, threshold, coverage, offset_x, offset_y, mean,
variance, ring_score, status; with --details also low_max, trough, peak_sum,
peak_radius, ring_status, saturated_samples (ring samples of radii 1..45 that
read 255, of 16200), low_saturated (1 when the strongest low ring is 360 x 255),
crop_width, crop_height (the power-of-two crop Zorv4 scores); then
finger_position (the finger position code of
an ANSI/NIST-ITL record, empty for other formats); reason is always the last
column. A cell is empty (null in JSON, - in the table) when the export
reported nothing.

status:      ok             every export gave its numbers
             no_dark_pixel  no pixel at or below the threshold: Zorv2 and Zorv3
                            report nothing, offset and statistics are empty
             error          the file could not be read or decoded (see reason)
ring_status: scored         ring_score is the score (it may itself be -1 or -2)
             no_dip         rejected with -1: the middle band does not dip
             no_peak        rejected with -2: the outer peak is too weak

Buffer convention: pictures are stored bottom-up (first stored row = bottom
row), so row index 0 is the top row and a positive offset_y means below the
centre. --rows top-down stores the top row first.

Exit status: 0 when every image was measured, 1 when some could not be read
or nothing was found to measure, 2 for a usage error. Errors are reported as
"zorv: PATH: reason" on stderr, one line each; file names that are not UTF-8
show each stray byte as \xNN, in every format.
)";
}

const char* SpectrumUsage() {
  return R"(Usage: zorv spectrum [OPTIONS] PATH -o OUT.png

Writes the centred 8-bit magnitude spectrum that Zorv4 scores, with the rings
that decided its result drawn as the samples that were summed: the strongest
low ring (cyan), the weakest middle ring (yellow), the strongest outer ring
(red) and the two rings of the score at half and 3/2 of its radius (green,
magenta), and a legend in words with their sums, the share of ring samples at
255 and the result.
PATH may name one finger image of a transaction (FILE#IDC) or one page of a
multi-page TIFF (FILE[N]) as measure names them.

Options:
  -o, --output FILE     the PNG to write (required)
      --rows ORDER      bottom-up (default) or top-down
      --max-pixels N    refuse images above N pixels (default 100000000)
      --no-caption      the spectrum alone, without the legend
  -h, --help            this help
)";
}

const char* MaskUsage() {
  return R"(Usage: zorv mask [OPTIONS] PATH -o OUT.png

Writes the picture with the row span of every row tinted orange and the
centroid that Zorv2 reports marked with a blue cross, and a caption with the
threshold, coverage, offset, mean and variance. PATH may name one finger
image of a transaction (FILE#IDC) or one page of a multi-page TIFF (FILE[N])
as measure names them.

Options:
  -o, --output FILE     the PNG to write (required)
  -t, --threshold N     use N (0..255) instead of PreZorv's value
      --rows ORDER      bottom-up (default) or top-down
      --max-pixels N    refuse images above N pixels (default 100000000)
      --no-caption      the picture alone, without the legend
  -h, --help            this help
)";
}

const char* GrayUsage() {
  return R"(Usage: zorv gray [OPTIONS] PATH -o OUT

Writes the 8-bit gray picture that measure measures, upright (top row
first), made by the same readers and gray rules: the format follows OUT's
extension, .pgm (binary P5), .png or .bmp (written by SaveBitmap); OUT - writes
the PGM to standard output. PATH may name one finger image of a transaction
(FILE#IDC) or one page of a multi-page TIFF (FILE[N]) as measure names them.

Options:
  -o, --output FILE     the picture to write (required), or - for stdout
      --max-pixels N    refuse images above N pixels (default 100000000)
  -h, --help            this help
)";
}

const char* SynthUsage() {
  return R"(Usage: zorv synth [OPTIONS] -o OUT

Writes a synthetic fingerprint: ridges around a core on an elliptical finger
over a light background, with noise. The same options and seed give the same
pixels on every platform. The format follows the extension: .pgm, .png or
.bmp (written by the library's SaveBitmap).

Options:
  -o, --output FILE     the file to write (required)
  -s, --size WxH        picture size (default 256x256, at most 8192x8192)
  -p, --period P        ridge spacing in pixels, 3..64 (default 8)
      --seed N          seed of the generator (default 1)
      --contrast C      ridge depth in percent, 0..100 (default 100)
      --noise N         noise amplitude in gray levels, 0..100 (default 12)
      --offset DX,DY    move the finger (or the dot, or the two-level edge by
                        DX) from the centre (DY > 0: down)
      --pattern NAME    print (default), empty, flat, two-level, pixel, noise,
                        stripes, dot (one pixel of --level on black)
      --level V         gray value of the flat pattern and of the dot
                        (default 128)
  -h, --help            this help
)";
}

const char* DemoUsage() {
  return R"(Usage: zorv demo [-o DIR]

Measures a built-in set of synthetic prints (a good print, a faint one, one
off-centre, an empty frame and one of a swipe sensor's size), prints the
table, and writes each sample as BMP (with SaveBitmap) together with its
spectrum and mask pictures into DIR (default: zorv-demo).

Options:
  -o, --output DIR      the folder to write into (created if missing)
  -h, --help            this help
)";
}

int UsageError(const std::string& command, const std::string& message) {
  std::cerr << "zorv: " << message << "\n"
            << "Try 'zorv " << (command.empty() ? "" : command + " ") << "--help'.\n";
  return kExitUsage;
}

}  // namespace zorv_tool
