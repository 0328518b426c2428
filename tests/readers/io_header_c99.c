/*
 * The readers' C header compiles as strict C99 and the shared zorv_io serves
 * a plain C host: decoding from memory and from a path, the pixel buffers in
 * both row orders, measuring into records, the tool's CSV and JSON bytes,
 * and a status for every failure. The expected rows are what `zorv measure`
 * writes for the same files.
 * Usage: io_header_c99 WORK_FOLDER
 */
#include "zorv.h"
#include "zorv_io.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#endif

/* Runs check functions one after another against the zorv_io C interface, nearly all of them on
   one small picture held in memory, and turns the number of failed checks into the exit code. A
   failed CHECK prints its line, raises g_failures and lets the run go on. CheckText and CheckRow
   compare formatted text, while Budget and its two callbacks record what the library asks for and
   gives back. The functions up to Refusals work in memory; Paths and InputLists write below the
   folder named on the command line. */
static int g_failures = 0;

/* The do/while (0) makes the macro a single statement, so it can be the body of a for without
   braces, as in RowStride. It counts and carries on instead of returning, so code that cannot go
   on after a failure needs its own test, as Paths has for a null FILE. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++g_failures;                                              \
    }                                                            \
  } while (0)

/* 5x4, a dark blob in the middle of a light field. */
static const unsigned char kPgm[] = {'P', '5', '\n', '5', ' ', '4', '\n', '2', '5', '5', '\n',
                                     200, 200, 200,  200, 200, 200, 10,   20,  200, 200, 200,
                                     30,  40,  50,   200, 200, 200, 200,  200, 90};
static const char kNotAnImage[] = "GIF89a-not-an-image";

/* The length must be that of the whole wanted text, so a negative status or a row cut short fails
   here. Text that is wrong in both length and content counts as two failures. */
static void CheckText(long length, const char* got, const char* want) {
  CHECK(length == (long)strlen(want));
  if (strcmp(got, want) != 0) {
    fprintf(stderr, "got:  %s\nwant: %s\n", got, want);
    ++g_failures;
  }
}

static void CheckRow(const zorv_io_record* r, const char* name, int format, int details,
                     const char* want) {
  /* The format call is an argument of CheckText, so text is filled before CheckText compares it. A
     row that does not fit in 1024 bytes would be cut short and fail. */
  char text[1024];
  CheckText(zorv_io_format_record(r, name, format, details, text, sizeof text), text, want);
}

/* Counts what the reserve and release callbacks see. */
typedef struct Budget {
  /* Zero makes Reserve refuse; any other value makes it grant. */
  int grant;
  int reserved;
  int released;
  int64_t last_width, last_height;
} Budget;

/* Returning 0 refuses the picture. The size is stored before the grant is looked at, so Refusals
   can see that 5x4 was asked for even when the answer was no. Only grants are counted in reserved. */
static int ZORV_IO_CALL Reserve(void* context, int64_t width, int64_t height) {
  Budget* b = (Budget*)context;
  b->last_width = width;
  b->last_height = height;
  if (!b->grant) return 0;
  ++b->reserved;
  return 1;
}

static void ZORV_IO_CALL Release(void* context, int64_t width, int64_t height) {
  Budget* b = (Budget*)context;
  /* A release of another size than the last request is not counted and shows up as released
     falling short of reserved. This works because the requests here are all for the same picture
     size. */
  if (width == b->last_width && height == b->last_height) ++b->released;
}

static void Library(void) {
  zorv_io_limits limits;
  CHECK(strncmp(zorv_io_version(), "3.", 2) == 0);
  CHECK(strncmp(zorv_io_formats(), "pnm,bmp,png,", 12) == 0);
  CHECK(strstr(zorv_io_extensions(), ".wsq,.an2,.eft,.int") != NULL);
  CHECK(strncmp(zorv_io_extensions(), ".pgm,", 5) == 0);
  zorv_io_limits_init(&limits);
  CHECK(limits.max_pixels == ZORV_IO_DEFAULT_MAX_PIXELS && limits.max_file_bytes == 0);
  CHECK(!limits.reserve && !limits.release && !limits.context);
  /* The cap is 8 bytes a pixel plus 64 MiB: for 1000 pixels, 8,000 + 67,108,864 = 67,116,864
     bytes. */
  CHECK(zorv_io_max_file_bytes(1000) == 8000u + (64u << 20));
  /* A width of 0 gives an estimate of 0. For the true size only a lower bound is checked, one byte
     for each of the 20 pixels. */
  CHECK(zorv_io_peak_bytes(kPgm, sizeof kPgm, 0, 4) == 0);
  CHECK(zorv_io_peak_bytes(kPgm, sizeof kPgm, 5, 4) >= 20);
}

/* The stride is zorv.h's inline rule for every width whose stride fits an
 * int, and an argument error on both sides of that range. */
static void RowStride(void) {
  /* INT_MAX - 2 is 2147483645, and the next multiple of 4 is 2147483648, one past what an int
     holds. -4 is in the list because it is already a multiple of 4, so only its sign can refuse
     it. */
  static const int kRefused[] = {INT_MIN, -4, -1, 0, INT_MAX - 2, INT_MAX};
  size_t i;
  int width;
  for (width = 1; width <= 1024; ++width) CHECK(zorv_io_row_stride(width) == ZorvRowStride(width));
  CHECK(zorv_io_row_stride(1) == 4 && zorv_io_row_stride(5) == 8);
  /* 2147483641 rounds up to 2147483644, which is INT_MAX - 3 and the largest multiple of 4 in an
     int. The next check passes that width itself, which must come back unchanged. */
  CHECK(zorv_io_row_stride(INT_MAX - 6) == INT_MAX - 3);
  CHECK(zorv_io_row_stride(INT_MAX - 3) == INT_MAX - 3);
  for (i = 0; i < sizeof kRefused / sizeof kRefused[0]; ++i)
    CHECK(zorv_io_row_stride(kRefused[i]) == ZORV_IO_E_ARGUMENT);
}

/* One handle serves the whole function: the facts about the picture first, then its pixels in both
   row orders, then measurements of the handle and of the copied buffer. It must stay open until
   the last measurement is done. */
static void DecodedPicture(void) {
  zorv_io_file* file = NULL;
  int width = 0, height = 0, finger = 0;
  const char* part = NULL;
  const char* reason = NULL;
  /* Four rows of 8 bytes need 32, so this buffer is half the size required. */
  unsigned char down[16];
  int row;
  CHECK(zorv_io_decode(kPgm, sizeof kPgm, NULL, &file) == ZORV_IO_OK);
  CHECK(file != NULL);
  CHECK(zorv_io_picture_count(file) == 1);
  CHECK(zorv_io_file_other_records(file) == 0);
  CHECK(strcmp(zorv_io_file_reason(file), "") == 0);
  CHECK(zorv_io_picture_info(file, 0, &width, &height, &part, &finger, &reason) == ZORV_IO_OK);
  /* A finger of -1 means none is known; it becomes an empty CSV field and a JSON null in the rows
     below. */
  CHECK(width == 5 && height == 4 && strcmp(part, "") == 0 && finger == -1);
  CHECK(strcmp(reason, "") == 0);
  /* With one picture, index 1 is the first one out of range. The call after it shows that each
     result pointer may be null when the index is valid. */
  CHECK(zorv_io_picture_info(file, 1, NULL, NULL, NULL, NULL, NULL) == ZORV_IO_E_ARGUMENT);
  CHECK(zorv_io_picture_info(file, 0, NULL, NULL, NULL, NULL, NULL) == ZORV_IO_OK);

  /* Rows of RowStride 8 (5 rounded up to 4), fill bytes 0. */
  CHECK(zorv_io_picture_pixels(file, 0, ZORV_IO_TOP_DOWN, down, sizeof down) == ZORV_IO_E_SPACE);
  {
    unsigned char bottom_up[32], top_down[32];
    /* Filling with 0xAB first proves that the call itself writes the fill bytes as 0. */
    memset(bottom_up, 0xAB, sizeof bottom_up);
    memset(top_down, 0xAB, sizeof top_down);
    CHECK(zorv_io_picture_pixels(file, 0, ZORV_IO_BOTTOM_UP, bottom_up, 32) == ZORV_IO_OK);
    CHECK(zorv_io_picture_pixels(file, 0, ZORV_IO_TOP_DOWN, top_down, 32) == ZORV_IO_OK);
    for (row = 0; row < 4; ++row) {
      /* The PGM header takes 11 bytes and its rows are packed, so row 2 starts at 11 + 2 * 5 = 21.
         The same row lies at 2 * 8 = 16 in the top-down buffer and at (3 - 2) * 8 = 8 in the
         bottom-up one. */
      const unsigned char* pgm_row = kPgm + 11 + row * 5;
      CHECK(memcmp(top_down + row * 8, pgm_row, 5) == 0);
      CHECK(memcmp(bottom_up + (3 - row) * 8, pgm_row, 5) == 0);
      CHECK(top_down[row * 8 + 5] == 0 && top_down[row * 8 + 7] == 0);
      CHECK(bottom_up[row * 8 + 6] == 0);
    }
    /* The buffer is large enough here, so the order value 2 is the only ground for an error. */
    CHECK(zorv_io_picture_pixels(file, 0, 2, top_down, 32) == ZORV_IO_E_ARGUMENT);
    {
      /* Measuring the buffer equals measuring the picture. */
      zorv_io_record from_file, from_buffer;
      zorv_io_options options;
      zorv_io_options_init(&options);
      /* A threshold of -1 leaves the choice to the library; the records below report the value it
         picked, 91. */
      CHECK(options.order == ZORV_IO_BOTTOM_UP && options.threshold == -1 && !options.details);
      CHECK(zorv_io_measure_picture(file, 0, &options, &from_file) == ZORV_IO_OK);
      /* The order in the options has to match how the buffer was filled, here the default
         ZORV_IO_BOTTOM_UP. */
      CHECK(zorv_io_measure_buffer(bottom_up, 5, 4, &options, &from_buffer) == ZORV_IO_OK);
      CHECK(from_file.status == ZORV_IO_STATUS_OK && from_buffer.status == ZORV_IO_STATUS_OK);
      /* At or below 91 lie the pixels 10, 20, 30, 40, 50 and 90. That is 6 of 20, so coverage is
         30; the mean is 240 / 6 = 40, and the variance is 4000 / 6, cut to 666. The CSV row below
         holds these figures. */
      CHECK(from_file.threshold == 91 && from_buffer.threshold == 91);
      CHECK(from_file.ring_score == 192 && from_buffer.ring_score == 192);
      CheckRow(&from_buffer, "t.pgm", ZORV_IO_FORMAT_CSV, 0,
               "t.pgm,5,4,91,30,0,-1,40,666,192,ok,,");
      /* Row order is part of the measurement: the same picture scores 193 top-down against 192
         bottom-up. */
      options.order = ZORV_IO_TOP_DOWN;
      CHECK(zorv_io_measure_picture(file, 0, &options, &from_file) == ZORV_IO_OK);
      CHECK(from_file.ring_score == 193);
      options.threshold = 256;
      CHECK(zorv_io_measure_picture(file, 0, &options, &from_file) == ZORV_IO_E_ARGUMENT);
      CHECK(zorv_io_measure_buffer(NULL, 5, 4, NULL, &from_buffer) == ZORV_IO_E_ARGUMENT);
      CHECK(zorv_io_measure_buffer(bottom_up, 0, 4, NULL, &from_buffer) == ZORV_IO_E_ARGUMENT);
    }
  }
  zorv_io_file_free(file);
  zorv_io_file_free(NULL);
}

/* The rows `zorv measure t.pgm` writes, from the bytes in one call. */
static void MeasuredRows(void) {
  /* There is room for two records, so a count of 1 comes from the file and not from the capacity. */
  zorv_io_record r[2];
  zorv_io_options options;
  /* Starting at 99 shows that the call wrote the count. */
  size_t count = 99;
  char header[512];
  zorv_io_options_init(&options);
  /* Null limits and null options stand for the defaults, so the figures equal those in
     DecodedPicture. */
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, NULL, NULL, r, 2, &count) == ZORV_IO_OK);
  CHECK(count == 1 && r[0].has_size && r[0].measured && !r[0].has_details);
  CHECK(strcmp(r[0].part, "") == 0 && r[0].finger_position == -1);
  CheckRow(&r[0], "t.pgm", ZORV_IO_FORMAT_JSON, 0,
           "{\"file\":\"t.pgm\",\"width\":5,\"height\":4,\"threshold\":91,\"coverage\":30,"
           "\"offset_x\":0,\"offset_y\":-1,\"mean\":40,\"variance\":666,\"ring_score\":192,"
           "\"status\":\"ok\",\"finger_position\":null,\"reason\":\"\"}");

  options.details = 1;
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, NULL, &options, r, 2, &count) == ZORV_IO_OK);
  CHECK(r[0].has_details && r[0].ring_status == ZORV_IO_RING_SCORED);
  CHECK(r[0].saturated_samples == 0 && r[0].low_saturated == 0);
  CHECK(r[0].crop_width == 4 && r[0].crop_height == 4);
  CheckRow(&r[0], "t.pgm", ZORV_IO_FORMAT_CSV, 1,
           "t.pgm,5,4,91,30,0,-1,40,666,192,ok,3130,21,203,21,scored,0,0,4,4,,");
  CheckText(zorv_io_csv_header(1, header, sizeof header), header,
            "file,width,height,threshold,coverage,offset_x,offset_y,mean,variance,ring_score,"
            "status,low_max,trough,peak_sum,peak_radius,ring_status,saturated_samples,"
            "low_saturated,crop_width,crop_height,finger_position,reason");

  options.details = 0;
  /* The darkest pixel is 10, so a threshold of 5 selects none. Coverage is 0, and offsets, mean
     and variance have no value and stay empty, while the ring score remains 192. The call still
     returns ZORV_IO_OK, because the outcome is told by the record's status. */
  options.threshold = 5;
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, NULL, &options, r, 2, &count) == ZORV_IO_OK);
  CHECK(r[0].status == ZORV_IO_STATUS_NO_DARK_PIXEL && !r[0].has_offset && !r[0].has_stats);
  CheckRow(&r[0], "t.pgm", ZORV_IO_FORMAT_CSV, 0,
           "t.pgm,5,4,5,0,,,,,192,no_dark_pixel,,no pixel at or below threshold 5");

  /* No room: the count says how many records the file gives. */
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, NULL, NULL, NULL, 0, &count) == ZORV_IO_E_SPACE);
  /* A caller can therefore ask with no room first, allocate that many records and call again. */
  CHECK(count == 1);
  {
    /* A short buffer gets the text's start; the result is the whole length. */
    char small[6];
    CHECK(zorv_io_csv_header(0, small, sizeof small) > 5 && strcmp(small, "file,") == 0);
    CHECK(zorv_io_csv_header(0, NULL, 0) > 5);
  }
  CHECK(zorv_io_format_record(&r[0], "t.pgm", 7, 0, header, sizeof header) == ZORV_IO_E_ARGUMENT);
  /* No status has this value, so the record must be refused instead of written. r[0] cannot be
     formatted after this. */
  r[0].status = 9;
  CHECK(zorv_io_format_record(&r[0], "t.pgm", ZORV_IO_FORMAT_CSV, 0, header, sizeof header) ==
        ZORV_IO_E_ARGUMENT);
}

/* Refusals are a status and a reason for decode, an error record for measure. */
static void Refusals(void) {
  static const char kUnknown[] =
      "unknown file format (not PGM/PPM, BMP, PNG, TIFF, WSQ, JPEG, JPEG 2000 or ANSI/NIST-ITL)";
  zorv_io_file* file = NULL;
  zorv_io_record r;
  zorv_io_limits limits;
  size_t count = 0;
  /* The grant starts at 0, so the first call that uses the callbacks is turned down. */
  Budget budget = {0, 0, 0, 0, 0};

  CHECK(zorv_io_decode((const unsigned char*)kNotAnImage, strlen(kNotAnImage), NULL, &file) ==
        ZORV_IO_E_REFUSED);
  /* A refused decode still hands back a handle. It holds no pictures, carries the reason and has
     to be freed like one that succeeded. */
  CHECK(file != NULL && zorv_io_picture_count(file) == 0);
  CHECK(strcmp(zorv_io_file_reason(file), kUnknown) == 0);
  zorv_io_file_free(file);
  CHECK(zorv_io_measure_bytes((const unsigned char*)kNotAnImage, strlen(kNotAnImage), NULL, NULL,
                              &r, 1, &count) == ZORV_IO_OK);
  CHECK(count == 1 && r.status == ZORV_IO_STATUS_ERROR && !r.has_size && !r.measured);
  /* The reason contains commas, so the CSV field is quoted. The empty fields before the status are
     the values that were not measured. */
  CheckRow(&r, "x.bin", ZORV_IO_FORMAT_CSV, 0,
           "x.bin,,,,,,,,,,error,,\"unknown file format (not PGM/PPM, BMP, PNG, TIFF, WSQ, JPEG, "
           "JPEG 2000 or ANSI/NIST-ITL)\"");

  zorv_io_limits_init(&limits);
  limits.max_pixels = 19;
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, &limits, NULL, &r, 1, &count) == ZORV_IO_OK);
  CHECK(strcmp(r.reason, "5x4 is 20 pixels, above the limit of 19 (see --max-pixels)") == 0);
  /* The file is 31 bytes, so this cap is one too small. The pixel limit goes up to 20 so that the
     picture's size is no longer a reason to refuse. */
  limits.max_file_bytes = sizeof kPgm - 1;
  limits.max_pixels = 20;
  CHECK(zorv_io_decode(kPgm, sizeof kPgm, &limits, &file) == ZORV_IO_E_REFUSED);
  CHECK(strcmp(zorv_io_file_reason(file),
               "file too large for the pixel limit (see --max-pixels)") == 0);
  zorv_io_file_free(file);

  /* The reserve callback refuses the picture; a grant is released once. */
  zorv_io_limits_init(&limits);
  limits.reserve = Reserve;
  limits.release = Release;
  /* The budget has to outlive any file decoded with these limits, because zorv_io_file_free calls
     Release with this pointer. */
  limits.context = &budget;
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, &limits, NULL, &r, 1, &count) == ZORV_IO_OK);
  CHECK(strcmp(r.reason, "no memory to spare for 5x4") == 0);
  CHECK(budget.released == 0 && budget.last_width == 5 && budget.last_height == 4);
  budget.grant = 1;
  CHECK(zorv_io_decode(kPgm, sizeof kPgm, &limits, &file) == ZORV_IO_OK);
  /* The reservation is held as long as the handle is open, and freeing the handle gives back as
     much as was granted. The count may exceed 1, so the checks compare the two totals. */
  CHECK(budget.reserved >= 1 && budget.released == 0);
  zorv_io_file_free(file);
  CHECK(budget.released == budget.reserved);
  /* Measuring leaves no handle behind, so its reservations must be back by the time the call
     returns. */
  budget.reserved = budget.released = 0;
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, &limits, NULL, &r, 1, &count) == ZORV_IO_OK);
  CHECK(r.status == ZORV_IO_STATUS_OK && budget.reserved >= 1 &&
        budget.released == budget.reserved);

  /* Arguments. */
  CHECK(zorv_io_decode(kPgm, sizeof kPgm, NULL, NULL) == ZORV_IO_E_ARGUMENT);
  /* The pointer starts out non-null, and is not read through, so the next check proves that a
     failed call sets it to null. */
  file = (zorv_io_file*)&r;
  CHECK(zorv_io_decode(NULL, 4, NULL, &file) == ZORV_IO_E_ARGUMENT && file == NULL);
  /* Zero pixels is an argument error, whereas a max_file_bytes of 0 is the default and lets files
     through. */
  limits.max_pixels = 0;
  CHECK(zorv_io_decode(kPgm, sizeof kPgm, &limits, &file) == ZORV_IO_E_ARGUMENT);
  CHECK(zorv_io_measure_bytes(kPgm, sizeof kPgm, NULL, NULL, &r, 1, NULL) == ZORV_IO_E_ARGUMENT);
  CHECK(zorv_io_decode_path(NULL, NULL, &file) == ZORV_IO_E_ARGUMENT);
}

/* Creates the folder and the file named in UTF-8, as zorv_io takes them (on
 * Windows through the wide API, as the library does). */
static void MakeFolder(const char* path) {
#ifdef _WIN32
  wchar_t wide[1024];
  /* The length -1 converts the closing NUL as well, and a result of 0 means the conversion failed.
     The outcome of creating the folder is ignored on both platforms so that an existing one will
     do: InputLists asks for the work folder a second time. */
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 1024) > 0) _wmkdir(wide);
#else
  mkdir(path, 0755);
#endif
}

static FILE* OpenNew(const char* path) {
#ifdef _WIN32
  wchar_t wide[1024];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 1024) <= 0) return NULL;
  /* Text mode would write each byte 10 as 13 10 on Windows, and kPgm has that byte in its header
     and also as a pixel. An existing file is emptied, so a rerun in the same folder starts from
     known bytes. */
  return _wfopen(wide, L"wb");
#else
  return fopen(path, "wb");
#endif
}

static void Paths(const char* work) {
  char path[1024];
  FILE* out;
  zorv_io_file* file = NULL;
  zorv_io_record r;
  size_t count = 0;
  MakeFolder(work);
  /* A name beyond ASCII: "\u00c4rztin_\u6307\u7d0b.pgm" in UTF-8. */
  snprintf(path, sizeof path, "%s/\xc3\x84rztin_\xe6\x8c\x87\xe7\xb4\x8b.pgm", work);
  out = OpenNew(path);
  CHECK(out != NULL);
  if (!out) return;
  fwrite(kPgm, 1, sizeof kPgm, out);
  fclose(out);
  CHECK(zorv_io_decode_path(path, NULL, &file) == ZORV_IO_OK);
  CHECK(zorv_io_picture_count(file) == 1);
  zorv_io_file_free(file);
  CHECK(zorv_io_measure_path(path, NULL, NULL, &r, 1, &count) == ZORV_IO_OK);
  CHECK(count == 1 && r.threshold == 91);
  /* The folder itself is passed as a file: the call succeeds and the error record tells why
     nothing was measured. */
  CHECK(zorv_io_measure_path(work, NULL, NULL, &r, 1, &count) == ZORV_IO_OK);
  CHECK(count == 1 && r.status == ZORV_IO_STATUS_ERROR &&
        strcmp(r.reason, "not a regular file") == 0);
  /* This name must stay unused in the work folder, or the refusal below would not happen. */
  snprintf(path, sizeof path, "%s/missing.pgm", work);
  CHECK(zorv_io_decode_path(path, NULL, &file) == ZORV_IO_E_REFUSED);
  CHECK(file != NULL && zorv_io_file_reason(file)[0] != '\0');
  zorv_io_file_free(file);
}

static void WriteNewFile(const char* path, const void* bytes, size_t size) {
  FILE* out = OpenNew(path);
  CHECK(out != NULL);
  if (!out) return;
  fwrite(bytes, 1, size, out);
  fclose(out);
}

/* True when `path` ends in the folder's separator (either) and `name`. */
static int EndsIn(const char* path, const char* name) {
  const size_t n = strlen(path), m = strlen(name);
  /* Testing n > m first keeps n - m - 1 from wrapping below zero. For "w/list/b.pgm" and "b.pgm",
     n is 12 and m is 5, so the name starts at 7 and the separator is at 6. */
  return n > m && strcmp(path + n - m, name) == 0 &&
         (path[n - m - 1] == '/' || path[n - m - 1] == '\\');
}

/* Builds a small folder tree, lists it without and then with recursion, and checks the entries,
   their order and what was skipped. Each list has to be freed before the variable is used for the
   next one. */
static void InputLists(const char* work) {
  char folder[900], path[1024], names[3000];
  zorv_io_inputs* list = NULL;
  const char *name = NULL, *reason = NULL;
  size_t files = 0, count = 0, length;
  zorv_io_record r;
  snprintf(folder, sizeof folder, "%.800s/list", work);
  MakeFolder(work);
  MakeFolder(folder);
  snprintf(path, sizeof path, "%s/b.pgm", folder);
  WriteNewFile(path, kPgm, sizeof kPgm);
  /* Written after b.pgm yet expected first, so the list is sorted; the capital extension must be
     recognised too. */
  snprintf(path, sizeof path, "%s/a.PGM", folder);
  WriteNewFile(path, kPgm, sizeof kPgm);
  snprintf(path, sizeof path, "%s/notes.txt", folder);
  WriteNewFile(path, kNotAnImage, sizeof kNotAnImage);
  snprintf(path, sizeof path, "%s/sub", folder);
  MakeFolder(path);
  snprintf(path, sizeof path, "%s/sub/c.pgm", folder);
  WriteNewFile(path, kPgm, sizeof kPgm);
  /* The folder, then a missing file: "FOLDER\0FOLDER/missing.pgm\0". */
  length = strlen(folder) + 1;
  memcpy(names, folder, length);
  /* The second name goes right after the first one's NUL, and names + length points to it from
     here on. */
  snprintf(names + length, sizeof names - length, "%s/missing.pgm", folder);

  /* A missing file does not fail the call. It stays in the list with a reason, which makes three
     entries: a.PGM, b.pgm and missing.pgm. */
  CHECK(zorv_io_list_inputs(names, 2, 0, &list) == ZORV_IO_OK && list != NULL);
  CHECK(zorv_io_input_count(list) == 3);
  CHECK(zorv_io_input_info(list, 0, &name, &reason) == ZORV_IO_OK);
  CHECK(EndsIn(name, "a.PGM") && strcmp(reason, "") == 0);
  CHECK(zorv_io_input_info(list, 1, &name, &reason) == ZORV_IO_OK);
  CHECK(EndsIn(name, "b.pgm") && strcmp(reason, "") == 0);
  CHECK(zorv_io_input_info(list, 2, &name, &reason) == ZORV_IO_OK);
  CHECK(strcmp(name, names + length) == 0 && strcmp(reason, "no such file or folder") == 0);
  CHECK(zorv_io_input_info(list, 3, &name, &reason) == ZORV_IO_E_ARGUMENT);
  /* Skipped in the byte order of their reasons. */
  CHECK(zorv_io_skip_count(list) == 2);
  CHECK(zorv_io_skip_info(list, 0, &reason, &files) == ZORV_IO_OK);
  CHECK(strcmp(reason, "extension .txt not read") == 0 && files == 1);
  CHECK(zorv_io_skip_info(list, 1, &reason, NULL) == ZORV_IO_OK);
  CHECK(strcmp(reason, "folder (use -r)") == 0);
  CHECK(zorv_io_skip_info(list, 2, &reason, &files) == ZORV_IO_E_ARGUMENT);
  zorv_io_inputs_free(list);
  /* Reading the missing file gives the listing's reason. */
  CHECK(zorv_io_measure_path(names + length, NULL, NULL, &r, 1, &count) == ZORV_IO_OK);
  CHECK(count == 1 && strcmp(r.reason, "no such file or folder") == 0);
  CHECK(zorv_io_path_other_records(names + length, NULL) == 0);

  /* With a count of 1 only the folder is read from names. Recursion turns the skipped sub folder
     into the entry c.pgm, so there are again three inputs, and just notes.txt is skipped. */
  CHECK(zorv_io_list_inputs(names, 1, ZORV_IO_WALK_RECURSIVE, &list) == ZORV_IO_OK);
  CHECK(zorv_io_input_count(list) == 3 && zorv_io_skip_count(list) == 1);
  CHECK(zorv_io_input_info(list, 2, &name, NULL) == ZORV_IO_OK && EndsIn(name, "c.pgm"));
  zorv_io_inputs_free(list);

  /* The variable still holds the freed list, so it is cleared before the check that a refused call
     leaves it null. */
  list = NULL;
  CHECK(zorv_io_list_inputs(names, 1, 4, &list) == ZORV_IO_E_ARGUMENT && list == NULL);
  CHECK(zorv_io_list_inputs(NULL, 1, 0, &list) == ZORV_IO_E_ARGUMENT);
  /* Null names are accepted when the count is 0. The result is an empty list, which still has to
     be freed. */
  CHECK(zorv_io_list_inputs(NULL, 0, 0, &list) == ZORV_IO_OK && zorv_io_input_count(list) == 0);
  zorv_io_inputs_free(list);
  zorv_io_inputs_free(NULL);
}

/* Returns 2 for a wrong command line, 1 when checks failed and 0 when all passed, so a caller can
   tell misuse from failure. */
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s WORK_FOLDER\n", argv[0]);
    return 2;
  }
  Library();
  RowStride();
  DecodedPicture();
  MeasuredRows();
  Refusals();
  Paths(argv[1]);
  InputLists(argv[1]);
  if (g_failures) {
    fprintf(stderr, "%d checks failed\n", g_failures);
    return 1;
  }
  puts("C host of zorv_io: ok");
  return 0;
}
