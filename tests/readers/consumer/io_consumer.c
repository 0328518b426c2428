/* Measures a 2x2 PGM from memory through the installed zorv_io. */
#include <stdio.h>
#include <string.h>

#include "zorv_io.h"

/* Measures one record, formats it as CSV and checks how the row starts; the exit code tells which
   step failed: 1 measuring, 2 formatting, 3 content. */
int main(void) {
  /* Eleven header bytes, then four pixels, one byte each. */
  static const unsigned char pgm[] = {'P', '5', ' ',  '2', ' ', '2', ' ', '2',
                                      '5', '5', '\n', 0,   255, 255, 255};
  zorv_io_record record;
  size_t count = 0;
  char row[256];
  if (zorv_io_measure_bytes(pgm, sizeof pgm, NULL, NULL, &record, 1, &count) != ZORV_IO_OK ||
      count != 1 || record.status != ZORV_IO_STATUS_OK)
    return 1;
  if (zorv_io_format_record(&record, "p.pgm", ZORV_IO_FORMAT_CSV, 0, row, sizeof row) <= 0)
    return 2;
  printf("zorv_io %s: %s\n", zorv_io_version(), row);
  /* The ten characters compared cover name, width and height; later columns are left unchecked. */
  return strncmp(row, "p.pgm,2,2,", 10) == 0 ? 0 : 3;
}
