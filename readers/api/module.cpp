// The shared zorv_io module: its code is that of the static zorv_readers,
// linked whole; the functions of zorv_io.h are its only exports.
#include "zorv_io.h"
