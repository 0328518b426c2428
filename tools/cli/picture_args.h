// The command line shared by the commands that turn one image into one
// picture file (spectrum, mask, gray): its options, and opening the input.
#ifndef ZORV_TOOLS_CLI_PICTURE_ARGS_H
#define ZORV_TOOLS_CLI_PICTURE_ARGS_H

#include <string>

#include "files/image_file.h"
#include "formats/readers.h"
#include "image/gray_picture.h"
#include "measure/measurement.h"

namespace zorv_tool {

struct PictureArgs {
  std::string input;
  std::string output;
  MeasureOptions measure;
  ReadLimits limits;
  bool caption = true;  // --no-caption: the picture alone, for thumbnails
};

// Which options beside -o and --max-pixels a command takes.
struct PictureOptions {
  bool threshold = false;
  bool rows = true;
  bool caption = false;
};

// Returns -1 when the command should go on, else the exit status.
int ParsePictureArgs(const char* command, const char* usage, PictureOptions accepted, int argc,
                     char** argv, PictureArgs& args);

// Reads the input as ReadImageFile does (also FILE#IDC and FILE[N]); a
// failure is reported as "zorv: PATH: reason" on stderr.
bool LoadPicture(const PictureArgs& args, Picture& picture);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_PICTURE_ARGS_H
