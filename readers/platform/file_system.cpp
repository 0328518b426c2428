/*
 * Turns a PathKind into the words used in reasons; NotAnImageFile extends KindName's words for the
 * four special kinds.
 */
#include "platform/file_system.h"

namespace zorv_tool {

std::string KindName(PathKind kind) {
  switch (kind) {
    case PathKind::kFifo:
      return "a FIFO";
    case PathKind::kSocket:
      return "a socket";
    case PathKind::kBlockDevice:
      return "a block device";
    case PathKind::kCharDevice:
      return "a character device";
    default:
      return "not a regular file";
  }
}

std::string NotAnImageFile(PathKind kind) {
  switch (kind) {
    case PathKind::kFifo:
    case PathKind::kSocket:
    case PathKind::kBlockDevice:
    case PathKind::kCharDevice:
      return KindName(kind) + ", not an image file";
    // Folders and kOther land here too, without the suffix, since KindName has no words of their
    // own for them.
    default:
      return "not a regular file";
  }
}

}  // namespace zorv_tool
