// zorv spectrum and zorv mask: one image in, one PNG out.
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/picture_args.h"
#include "formats/readers.h"
#include "pictures/pictures.h"

namespace zorv_tool {
namespace {

int Finish(const PictureArgs& args, const Canvas& canvas) {
  std::string error;
  if (!WritePng(args.output, canvas, error)) {
    std::cerr << "zorv: " << args.output << ": " << error << "\n";
    return kExitSomeFailed;
  }
  return kExitOk;
}

std::string Title(const std::string& path) {
  return std::filesystem::u8path(path).filename().u8string();
}

}  // namespace

int SpectrumCommand(int argc, char** argv) {
  PictureArgs args;
  const int parsed = ParsePictureArgs("spectrum", SpectrumUsage(),
                                      PictureOptions{false, true, true}, argc, argv, args);
  if (parsed >= 0) return parsed;
  Picture picture;
  if (!LoadPicture(args, picture)) return kExitSomeFailed;
  const SpectrumPicture s =
      RenderSpectrum(ToBuffer(picture, args.measure.order), Title(args.input), args.caption);
  return Finish(args, s.canvas);
}

int MaskCommand(int argc, char** argv) {
  PictureArgs args;
  const int parsed =
      ParsePictureArgs("mask", MaskUsage(), PictureOptions{true, true, true}, argc, argv, args);
  if (parsed >= 0) return parsed;
  Picture picture;
  if (!LoadPicture(args, picture)) return kExitSomeFailed;
  const MaskPicture m = RenderMask(ToBuffer(picture, args.measure.order), args.measure,
                                   Title(args.input), args.caption);
  return Finish(args, m.canvas);
}

}  // namespace zorv_tool
