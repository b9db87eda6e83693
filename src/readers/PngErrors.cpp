/*
 * Turns a zlib result code into a short phrase ending with the number in brackets; a code without
 * a phrase gives the brackets alone, so 0 becomes "(0)".
 */
#include "readers/PngErrors.h"

namespace colvarin {

std::string ZlibResultText(int Code) {
  switch (Code) {
    case 2: return "need dictionary (2)";
    case 1: return "stream end (1)";
    case -1: return "file error (-1)";
    case -2: return "stream error (-2)";
    case -3: return "data error (-3)";
    case -4: return "insufficient memory (-4)";
    case -5: return "buffer error (-5)";
    case -6: return "incompatible version (-6)";
    default: return "(" + std::to_string(Code) + ")";
  }
}

}  // namespace colvarin
