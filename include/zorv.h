/*
 * zorv.h - quality measures for 8-bit grayscale fingerprint images.
 *
 * PIXEL BUFFER
 * Every export takes an image as three arguments: `data`, `width`, `height`.
 * The buffer holds `height` stored rows one after another, with no gap and no
 * header. Each stored row occupies RowStride bytes: its `width` pixels
 * (column 0 first, one unsigned byte each, 0 black to 255 white) followed by
 * 0 to 3 fill bytes. RowStride is `width` rounded up to a multiple of 4 (the
 * row length of an 8-bit BMP): 1..4 -> 4, 5 -> 8, 256 -> 256, 257 -> 260.
 * Pixel (column x, stored row y) is byte y * RowStride + x; the buffer is
 * `height` * RowStride bytes long. The measures never read fill bytes; only
 * SaveBitmap copies them into its file.
 *
 * ROW INDEX
 * Where a measure numbers rows, row index 0 is the LAST stored row (the one
 * at (height - 1) * RowStride) and row index height - 1 the first stored row.
 * For a bottom-up buffer (as a BMP pixel array is stored) row index 0 is the
 * top row of the picture.
 *
 * RULES FOR ALL EXPORTS
 * - Results are 32-bit signed ints; outputs behind pointers are written only
 *   when the result is 1. Pointers are not checked.
 * - No export writes the pixel buffer, keeps state between calls or takes a
 *   lock: every export is reentrant and may run on many threads at once, also
 *   on one buffer.
 * - No C++ exception ever leaves an export. When scratch memory cannot be
 *   obtained, an export returns 0 and leaves its outputs untouched.
 * - A pixel is "dark" when its value is <= threshold. A threshold is valid
 *   when 0 <= threshold <= 255 (tested as one unsigned comparison).
 * - The RowSpan of a stored row is every pixel from its first dark pixel to
 *   its last dark pixel, whatever their values; a row without a dark pixel has
 *   no span. Zorv1, Zorv2 and Zorv3 are computed over the span pixels.
 * - Sums are exact for every size: within the documented limits the results
 *   are those of 32-bit arithmetic, beyond them of the same formula computed
 *   without overflow.
 *
 * Calling convention: the C default (cdecl); names are undecorated.
 */
#ifndef ZORV_H
#define ZORV_H

#if defined(ZORV_STATIC)
#define ZORV_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(ZORV_BUILDING)
#define ZORV_API __declspec(dllexport)
#else
#define ZORV_API __declspec(dllimport)
#endif
#elif defined(ZORV_BUILDING) && defined(__GNUC__)
#define ZORV_API __attribute__((visibility("default")))
#else
#define ZORV_API
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define ZORV_CALL __cdecl
#else
#define ZORV_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * ZorvRowStride - bytes of one stored row of `width` pixels: `width` rounded
 * up to a multiple of 4, with C's truncating remainder (so defined for every
 * int below INT_MAX - 2). Not an export: the buffer rule itself, inline, for
 * hosts sizing their buffers (height * ZorvRowStride(width) bytes).
 */
static inline int ZorvRowStride(int width) {
  return width % 4 == 0 ? width : width - width % 4 + 4;
}

/*
 * PreZorv - Otsu threshold separating the dark finger from the background.
 * Returns the gray level t (1..255) that maximises (m0 - m1)^2 * n0 * n1,
 * where the lower class holds the pixels below t and the class means m0, m1
 * are rounded down; among equal scores the smallest t wins.
 * Returns 0 when width or height is 0 or negative (no pixel is read), and for
 * an image with fewer than two distinct gray values.
 */
ZORV_API int ZORV_CALL PreZorv(const unsigned char* data, int width, int height);

/*
 * Zorv1 - coverage: the span pixels of all rows as a whole percentage of
 * width * height, rounded down (0..100).
 * Returns 0 for width or height 0 or negative, an invalid threshold (no pixel
 * is read in these cases), or an image without a dark pixel.
 * Exact in 32 bits up to 21,474,836 pixels; exact beyond as well.
 */
ZORV_API int ZORV_CALL Zorv1(const unsigned char* data, int width, int height, int threshold);

/*
 * Zorv2 - offset of the centroid of the span pixels from (width/2, height/2):
 * *outX = sumX / count - width / 2 (columns), then
 * *outY = sumY / count - height / 2 (row index, so positive means toward the
 * first stored row). Divisions round down.
 * Returns 1 when both were stored (outX first, then outY); 0 for width or
 * height 0 or negative, an invalid threshold or no dark pixel, and then
 * neither output is touched.
 * Exact in 32 bits while height*width*(width-1)/2 and width*height*(height-1)/2
 * stay <= 2^31 - 1 (1625 x 1625 for a square); exact beyond as well.
 */
ZORV_API int ZORV_CALL Zorv2(const unsigned char* data, int* outX, int* outY, int width, int height,
                             int threshold);

/*
 * Zorv3 - gray statistics of the span pixels: *outMean = sum / count and
 * *outVariance = sum((value - mean)^2) / count about that rounded-down mean
 * (0..16,256); divisions round down.
 * Returns 1 when both were stored (outMean first, then outVariance); 0 for
 * width or height 0 or negative, an invalid threshold or no dark pixel, and
 * then neither output is touched.
 * Exact in 32 bits up to 132,095 pixels for any content; exact beyond as well.
 */
ZORV_API int ZORV_CALL Zorv3(const unsigned char* data, int* outMean, int* outVariance, int width,
                             int height, int threshold);

/*
 * Zorv4 - ring-energy score of the centred 8-bit magnitude spectrum of the
 * image cropped to powers of two (the first Pw columns of the last Ph stored
 * rows). Returns -1 when the middle band does not dip below 95 % of the
 * strongest low ring, -2 when the outer peak does not reach 102 % of that
 * dip, else the score (-183,600..183,600; a score may itself be -1 or -2).
 * Returns 0 when width or height is below 1, or when scratch memory cannot be
 * obtained. Ring samples that fall outside the spectrum count as 0.
 */
ZORV_API int ZORV_CALL Zorv4(const unsigned char* data, int width, int height);

/*
 * SaveBitmap - writes the buffer as an uncompressed 8-bit grayscale BMP with a
 * 256-entry gray palette. Stored rows are written whole, fill bytes included:
 * in storage order when flip is 0, last stored row first otherwise. The file
 * is created or truncated, and held exclusively while written: of two calls
 * on one path at the same time the second writes nothing.
 * Always returns 0. Nothing is created or changed when the file cannot be
 * opened or locked, for a FIFO (the call never waits for a reader), for a
 * negative width or height, a null fileName, a null
 * data with a positive size, or a file of 4 GiB or more.
 */
ZORV_API int ZORV_CALL SaveBitmap(const unsigned char* data, const char* fileName, int flip,
                                  int width, int height);

#ifdef __cplusplus
}
#endif

#endif /* ZORV_H */
