/*
 * zorv_io.h - reading fingerprint image files and measuring them as the
 * `zorv` tool does.
 *
 * FILES AND PICTURES
 * A file's format is decided by its content, never by its name: PGM/PPM, BMP,
 * PNG, TIFF (every page), JPEG, JPEG 2000, WSQ and ANSI/NIST-ITL transactions
 * (every finger image record). A decoded file holds its pictures in order;
 * each picture has a name part that tells it apart within the file ("" for a
 * file's first or only picture, "[2]", "[3]", ... for further TIFF pages,
 * "#IDC" or "#IDC@N" for a transaction's records) and, for a transaction's
 * records, a finger position code. A transaction record that cannot be decoded
 * is a picture of width and height 0 (or the header's size) with a reason.
 *
 * PIXELS
 * Pictures are 8-bit gray. zorv_io_picture_pixels copies a picture into the
 * pixel buffer layout of zorv.h (rows of RowStride bytes, fill bytes 0) in
 * either row order, ready for the six exports.
 *
 * REASONS
 * Every refusal carries a one-line reason in English, the text the tool
 * writes in its `reason` column: the same bytes for the same input on every
 * run and platform (no addresses, no codec wording that varies).
 *
 * RULES FOR ALL FUNCTIONS
 * - Every function is reentrant and may run on many threads at once; objects
 *   are not shared between threads unless only read.
 * - No C++ exception leaves a function. Failures return a status below 0
 *   (ZORV_IO_E_*); out of memory is ZORV_IO_E_NO_MEMORY.
 * - A decode allocates at most its pictures' own pixels plus bounded scratch,
 *   and refuses a picture above the pixel limit before allocating it.
 * - Strings are UTF-8 and NUL-terminated. Paths are UTF-8 (on Windows
 *   converted to UTF-16 for the wide file API).
 */
#ifndef ZORV_IO_H
#define ZORV_IO_H

#include <stddef.h>
#include <stdint.h>

#if defined(ZORV_IO_STATIC)
#define ZORV_IO_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(ZORV_IO_BUILDING)
#define ZORV_IO_API __declspec(dllexport)
#else
#define ZORV_IO_API __declspec(dllimport)
#endif
#elif defined(ZORV_IO_BUILDING) && defined(__GNUC__)
#define ZORV_IO_API __attribute__((visibility("default")))
#else
#define ZORV_IO_API
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define ZORV_IO_CALL __cdecl
#else
#define ZORV_IO_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the functions that return a status. */
#define ZORV_IO_OK 0
#define ZORV_IO_E_REFUSED (-1)   /* the input is unreadable; see the reason */
#define ZORV_IO_E_NO_MEMORY (-2) /* memory could not be obtained */
#define ZORV_IO_E_ARGUMENT (-3)  /* a null pointer, a bad index or option */
#define ZORV_IO_E_SPACE (-4)     /* an output buffer is too small */

/* Defaults of the limits, the tool's. */
#define ZORV_IO_DEFAULT_MAX_PIXELS 100000000

/* Values of zorv_io_record.status. */
#define ZORV_IO_STATUS_OK 0            /* every export gave its numbers */
#define ZORV_IO_STATUS_NO_DARK_PIXEL 1 /* Zorv2/Zorv3 reported nothing */
#define ZORV_IO_STATUS_ERROR 2         /* not read or decoded; see reason */

/* Values of zorv_io_record.ring_status (with details). */
#define ZORV_IO_RING_SCORED 0
#define ZORV_IO_RING_NO_DIP 1
#define ZORV_IO_RING_NO_PEAK 2

/* Row orders for pixel buffers. */
#define ZORV_IO_BOTTOM_UP 0 /* the picture's bottom row stored first, as in a BMP */
#define ZORV_IO_TOP_DOWN 1

/* A longer reason is cut at a character boundary and ends in "...". */
#define ZORV_IO_REASON_SIZE 512 /* bytes of a reason, its NUL included */
#define ZORV_IO_PART_SIZE 64    /* bytes of a name part, its NUL included */

/*
 * Limits of one decode. Initialise with zorv_io_limits_init, then change
 * fields. max_pixels: width * height above it is refused (default
 * ZORV_IO_DEFAULT_MAX_PIXELS; below 1 is ZORV_IO_E_ARGUMENT). max_file_bytes:
 * a file (or a buffer of bytes) larger than this is refused unread; 0 takes
 * zorv_io_max_file_bytes(max_pixels). reserve: when not null, called with a
 * picture's size once its header is checked and before its pixels are
 * allocated (a picture may ask more than once, as a transaction record and
 * its image codec); returning 0 refuses the picture ("no memory to spare for
 * WxH"). release: when not null, called once for each reserve that returned
 * nonzero, with the same size, when that picture's memory is given back
 * (once it is measured or refused, or when its file is freed). Both are
 * called on the decoding thread and must not throw.
 */
typedef struct zorv_io_limits {
  int64_t max_pixels;
  uint64_t max_file_bytes;
  int(ZORV_IO_CALL* reserve)(void* context, int64_t width, int64_t height);
  void(ZORV_IO_CALL* release)(void* context, int64_t width, int64_t height);
  void* context;
} zorv_io_limits;

ZORV_IO_API void ZORV_IO_CALL zorv_io_limits_init(zorv_io_limits* limits);

/* The largest file read under a pixel limit: 8 bytes a pixel (16-bit RGBA
 * stored uncompressed) plus room for headers and metadata. */
ZORV_IO_API uint64_t ZORV_IO_CALL zorv_io_max_file_bytes(int64_t max_pixels);

/* The row stride of zorv.h's pixel buffer (ZorvRowStride: `width` rounded up
 * to a multiple of 4), for 1 <= width <= INT_MAX - 3, the largest width whose
 * stride fits an int; ZORV_IO_E_ARGUMENT for every other width. What a
 * binding sizes its buffers with, instead of a copy of the rule. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_row_stride(int width);

/* Heap bytes that decoding and measuring one width x height picture of a
 * file whose first bytes are `bytes` (its format decides) take at most,
 * the file's own bytes not included: what a reserve callback plans with.
 * 0 for sizes below 1. */
ZORV_IO_API uint64_t ZORV_IO_CALL zorv_io_peak_bytes(const unsigned char* bytes, size_t size,
                                                     int64_t width, int64_t height);

/*
 * Options of a measurement. order: the row order the pictures are measured
 * in (ZORV_IO_BOTTOM_UP, the tool's default, or ZORV_IO_TOP_DOWN).
 * threshold: -1 for PreZorv's value, 0..255 to use that one for Zorv1..Zorv3.
 * details: nonzero fills the ring figures behind Zorv4.
 */
typedef struct zorv_io_options {
  int order;
  int threshold;
  int details;
} zorv_io_options;

ZORV_IO_API void ZORV_IO_CALL zorv_io_options_init(zorv_io_options* options);

/*
 * One row of the tool's results: every column of `zorv measure`, the
 * details included. Fields that the tool leaves empty have their has_ flag 0
 * (has_size for width/height, measured for threshold, coverage, ring_score
 * and the details). finger_position is -1 outside transactions.
 */
typedef struct zorv_io_record {
  int status;
  int has_size;
  int width;
  int height;
  int measured;
  int threshold;
  int coverage;
  int has_offset;
  int offset_x;
  int offset_y;
  int has_stats;
  int mean;
  int variance;
  int ring_score;
  int has_details;
  int low_max;
  int low_radius;
  int trough;
  int trough_radius;
  int peak_sum;
  int peak_radius;
  int inner_radius;
  int outer_radius;
  int ring_status;
  int saturated_samples; /* ring samples of radii 1..45 that read 255, of 16200 */
  int low_saturated;     /* 1 when the strongest low ring is 360 x 255 */
  int crop_width;        /* the power-of-two crop Zorv4 scores */
  int crop_height;
  int details_reserved[4]; /* zero; room for further ring figures */
  int finger_position;
  char part[ZORV_IO_PART_SIZE];
  char reason[ZORV_IO_REASON_SIZE];
} zorv_io_record;

/* A decoded file: its pictures, or the reason it was refused. */
typedef struct zorv_io_file zorv_io_file;

/*
 * Decodes `size` bytes. Always sets *out (null only for ZORV_IO_E_ARGUMENT
 * and ZORV_IO_E_NO_MEMORY) to a file that zorv_io_file_free releases; a
 * refused file (ZORV_IO_E_REFUSED) holds no picture and its reason. The bytes
 * are not kept.
 */
ZORV_IO_API int ZORV_IO_CALL zorv_io_decode(const unsigned char* bytes, size_t size,
                                            const zorv_io_limits* limits, zorv_io_file** out);

/* Reads a regular file (a FIFO or device is refused without blocking) and
 * decodes it as zorv_io_decode does; limits->max_file_bytes applies. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_decode_path(const char* path, const zorv_io_limits* limits,
                                                 zorv_io_file** out);

ZORV_IO_API void ZORV_IO_CALL zorv_io_file_free(zorv_io_file* file);

/* The file's reason when it was refused, else "". */
ZORV_IO_API const char* ZORV_IO_CALL zorv_io_file_reason(const zorv_io_file* file);

/* The number of pictures (0 for a refused file). */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_picture_count(const zorv_io_file* file);

/* The records of other types than finger images (text, minutiae, face...)
 * that a transaction holds and that give no picture, as the tool counts them
 * in its closing summary; 0 for other files. */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_file_other_records(const zorv_io_file* file);

/* The same count for a file's bytes, from the transaction's record structure
 * alone (nothing is decoded); 0 for other files and a refused structure. */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_other_records(const unsigned char* bytes, size_t size);

/* The same count for the file at `path`, read as zorv_io_decode_path reads
 * it (limits->max_file_bytes applies; limits may be null); 0 for other
 * files and a file that cannot be read. */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_path_other_records(const char* path,
                                                           const zorv_io_limits* limits);

/* The finger image records of a transaction's bytes, from its record
 * structure alone (nothing is decoded); 0 for other files and a refused
 * structure. Each can be measured apart, on any thread, with
 * zorv_io_measure_record. */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_record_count(const unsigned char* bytes, size_t size);

/* Decodes and measures finger image record `index` of a transaction's bytes
 * alone into *record: the record zorv_io_measure_bytes gives at that place.
 * ZORV_IO_E_ARGUMENT for an index not below zorv_io_record_count;
 * ZORV_IO_E_NO_MEMORY (and an "out of memory" record) when memory runs out. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_measure_record(const unsigned char* bytes, size_t size,
                                                    size_t index, const zorv_io_limits* limits,
                                                    const zorv_io_options* options,
                                                    zorv_io_record* record);

/* Picture `index`'s size (0 when unknown), name part, finger position (-1
 * outside transactions) and reason ("" when it was decoded). Any output
 * pointer may be null. Returns ZORV_IO_OK or ZORV_IO_E_ARGUMENT. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_picture_info(const zorv_io_file* file, size_t index,
                                                  int* width, int* height, const char** part,
                                                  int* finger_position, const char** reason);

/* Copies picture `index` into `out` as a pixel buffer of `order`
 * (ZORV_IO_BOTTOM_UP or ZORV_IO_TOP_DOWN): height rows of RowStride bytes.
 * ZORV_IO_E_SPACE when size is below height * RowStride, ZORV_IO_E_REFUSED
 * for a picture that was not decoded. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_picture_pixels(const zorv_io_file* file, size_t index,
                                                    int order, unsigned char* out, size_t size);

/* Measures picture `index` into *record as the tool does (a picture that was
 * not decoded gives an error record with its reason). */
ZORV_IO_API int ZORV_IO_CALL zorv_io_measure_picture(const zorv_io_file* file, size_t index,
                                                     const zorv_io_options* options,
                                                     zorv_io_record* record);

/* Measures a pixel buffer of the library's layout in `options->order`. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_measure_buffer(const unsigned char* data, int width,
                                                    int height, const zorv_io_options* options,
                                                    zorv_io_record* record);

/*
 * Decodes and measures a file's bytes in one call: one record for each of
 * its pictures, or one error record for a refused file. Writes up to
 * `capacity` records and sets *count to the number the file gives; returns
 * ZORV_IO_E_SPACE (records written up to capacity) when it is larger;
 * pictures beyond `capacity` are decoded to be counted, not measured. A
 * refusal is a record, not a failure: the result is ZORV_IO_OK. When memory
 * runs out, the records so far and an error record "out of memory" are
 * written (and counted) and the result is ZORV_IO_E_NO_MEMORY. Each picture
 * is measured and freed before the next is decoded.
 */
ZORV_IO_API int ZORV_IO_CALL zorv_io_measure_bytes(const unsigned char* bytes, size_t size,
                                                   const zorv_io_limits* limits,
                                                   const zorv_io_options* options,
                                                   zorv_io_record* records, size_t capacity,
                                                   size_t* count);

/* As zorv_io_measure_bytes, reading the file at `path` first. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_measure_path(const char* path, const zorv_io_limits* limits,
                                                  const zorv_io_options* options,
                                                  zorv_io_record* records, size_t capacity,
                                                  size_t* count);

/* Formats: the tool's --format names. */
#define ZORV_IO_FORMAT_CSV 0
#define ZORV_IO_FORMAT_JSON 1

/*
 * The tool's bytes for one record of the file `name` (the record's part is
 * appended): a CSV row or a JSON object, without a line end. Writes at most
 * `size` bytes, NUL included; returns the length the text needs (without
 * the NUL), or a status below 0. `details` adds the ring columns.
 */
ZORV_IO_API long ZORV_IO_CALL zorv_io_format_record(const zorv_io_record* record, const char* name,
                                                    int format, int details, char* out,
                                                    size_t size);

/* One input's rows in an earlier results file: the bytes [begin, end) of the
 * file (begin == end when the input is to be measured again), how many rows
 * they are and how many of them are errors. */
typedef struct zorv_io_kept {
  uint64_t begin;
  uint64_t end;
  uint64_t rows;
  uint64_t errors;
} zorv_io_kept;

/*
 * Resuming a run (`zorv measure --resume`): what an earlier results file
 * `text` of `format` (CSV with its header, or JSON Lines) and `details`
 * already holds of the run's `count` inputs. `names` holds their paths in
 * the run's order, each NUL-terminated, one after another. kept[i] gets
 * input i's rows: those of an input still listed whose rows are whole and
 * followed by another input's (the file's last input, and its last line, may
 * have been cut short; an input met in two places is measured again).
 * *append gets the length to cut the file to before appending the rows of
 * the other inputs, when the kept rows are the file's start in the run's
 * order; otherwise SIZE_MAX (write every row anew, in order). Returns
 * ZORV_IO_OK, or ZORV_IO_E_REFUSED when the file's columns are not those of
 * these options.
 */
ZORV_IO_API int ZORV_IO_CALL zorv_io_resume_rows(const char* text, size_t size, int format,
                                                 int details, const char* names, size_t count,
                                                 zorv_io_kept* kept, size_t* append);

/* The CSV header line (without a line end), as zorv_io_format_record. */
ZORV_IO_API long ZORV_IO_CALL zorv_io_csv_header(int details, char* out, size_t size);

/* `size_in` bytes of a name or reason as the tool writes them in messages
 * ("zorv: NAME: reason") and tables: each byte that is not part of valid
 * UTF-8 as the four characters \xNN, and with `controls` nonzero control
 * characters too; everything else as it stands. Returns the length as
 * zorv_io_format_record does. */
ZORV_IO_API long ZORV_IO_CALL zorv_io_printable(const char* text, size_t size_in, int controls,
                                                char* out, size_t size);

/* The progress line of a batch after `done` of `total` images in
 * `milliseconds`,
 * as the tool draws it on a terminal (a bar, done/total, images per second and
 * the time left), without a line end. Returns the length as
 * zorv_io_format_record does. */
ZORV_IO_API long ZORV_IO_CALL zorv_io_progress_text(uint64_t done, uint64_t total,
                                                    uint64_t milliseconds, char* out, size_t size);

/* The formats read, as a comma-separated list of names ("pnm,bmp,png,..."),
 * those whose codec was left out of the build included with a "-" before. */
ZORV_IO_API const char* ZORV_IO_CALL zorv_io_formats(void);

/* The file name endings a folder is walked for, lower case, comma-separated
 * (".pgm,.pnm,..."). */
ZORV_IO_API const char* ZORV_IO_CALL zorv_io_extensions(void);

/*
 * INPUT LISTS
 * The files and folders a user names, turned into the inputs to measure as
 * `zorv measure` does, in order. A path named is kept whatever its name: a
 * regular file with reason "", anything else as an input with its reason ("no
 * such file or folder", "permission denied", "too many levels of symbolic
 * links", "a FIFO, not an image file", ...; a special file is never opened).
 * A folder gives its regular files whose name ends in one of
 * zorv_io_extensions (in any case), sorted by their bytes, then with
 * ZORV_IO_WALK_RECURSIVE its sub-folders' in the same way, each folder once;
 * links to folders met while walking are followed only with
 * ZORV_IO_WALK_FOLLOW_LINKS. A folder that cannot be listed is an input with
 * its reason. What a walk leaves out is counted by reason ("extension .gif
 * not read", "a FIFO", "folder (use -r)", "broken link", ...). Reasons are
 * the tool's, the same words on every system and in every locale; the
 * reasons of zorv_io_measure_path and zorv_io_decode_path for a file that
 * cannot be opened are the same.
 */
#define ZORV_IO_WALK_RECURSIVE 1
#define ZORV_IO_WALK_FOLLOW_LINKS 2

typedef struct zorv_io_inputs zorv_io_inputs;

/* Lists the `count` paths in `paths`, each NUL-terminated, one after another
 * (as zorv_io_resume_rows takes names), with `flags` (ZORV_IO_WALK_*, or 0).
 * Sets *out (null only for ZORV_IO_E_ARGUMENT and ZORV_IO_E_NO_MEMORY) to a
 * list that zorv_io_inputs_free releases. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_list_inputs(const char* paths, size_t count, int flags,
                                                 zorv_io_inputs** out);

ZORV_IO_API void ZORV_IO_CALL zorv_io_inputs_free(zorv_io_inputs* inputs);

/* The number of inputs listed. */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_input_count(const zorv_io_inputs* inputs);

/* Input `index`'s path and reason ("" for a file to read); either output
 * may be null; the strings live as long as the list. Returns ZORV_IO_OK or
 * ZORV_IO_E_ARGUMENT. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_input_info(const zorv_io_inputs* inputs, size_t index,
                                                const char** path, const char** reason);

/* The number of distinct reasons files were left out for (0 when none). */
ZORV_IO_API size_t ZORV_IO_CALL zorv_io_skip_count(const zorv_io_inputs* inputs);

/* Skip reason `index` (in the byte order of the reasons) and how many files
 * were left out for it; either output may be null. Returns ZORV_IO_OK or
 * ZORV_IO_E_ARGUMENT. */
ZORV_IO_API int ZORV_IO_CALL zorv_io_skip_info(const zorv_io_inputs* inputs, size_t index,
                                               const char** reason, size_t* files);

/* The library version ("3.x.y"). */
ZORV_IO_API const char* ZORV_IO_CALL zorv_io_version(void);

#ifdef __cplusplus
}
#endif

#endif /* ZORV_IO_H */
