// The PNG reader's exception classes and their message texts.
#pragma once

#include <string>

#include "platform/Exceptions.h"

namespace colvarin {

// Defines an exception class whose ClassName is its own identifier, made by #Name so the two
// cannot differ. The inherited constructors take the message, so the throwing code has to pass the
// matching text itself.
#define COLVARIN_PNG_EXCEPTION(Name)                           \
  class Name : public Exception {                              \
  public:                                                      \
    using Exception::Exception;                                \
    std::string ClassName() const override { return #Name; }  \
  };

// The classes below are siblings deriving straight from Exception, so a handler for EPngError does
// not catch the others.
COLVARIN_PNG_EXCEPTION(EPngError)
COLVARIN_PNG_EXCEPTION(EPngUnexpectedEnd)
COLVARIN_PNG_EXCEPTION(EPngInvalidCRC)
COLVARIN_PNG_EXCEPTION(EPngInvalidIHDR)
COLVARIN_PNG_EXCEPTION(EPNGMissingMultipleIDAT)
COLVARIN_PNG_EXCEPTION(EPNGZLIBError)
COLVARIN_PNG_EXCEPTION(EPNGInvalidPalette)
COLVARIN_PNG_EXCEPTION(EPNGInvalidFileHeader)
COLVARIN_PNG_EXCEPTION(EPNGIHDRNotFirst)
COLVARIN_PNG_EXCEPTION(EPNGSizeExceeds)
COLVARIN_PNG_EXCEPTION(EPNGUnknownCriticalChunk)
COLVARIN_PNG_EXCEPTION(EPNGUnknownCompression)
COLVARIN_PNG_EXCEPTION(EPNGUnknownInterlace)
COLVARIN_PNG_EXCEPTION(EPNGNoImageData)
COLVARIN_PNG_EXCEPTION(EPNGHeaderNotPresent)
COLVARIN_PNG_EXCEPTION(EPNGOutMemory)
COLVARIN_PNG_EXCEPTION(EPNGInvalidNewSize)

#undef COLVARIN_PNG_EXCEPTION

inline constexpr const char* EPNGInvalidFileHeaderText =
    "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an "
    "invalid header. This file may be corruped, try obtaining it again.";
// Also used by the header chunk when its dimensions call for more pixel data than the rest of the
// stream could inflate to.
inline constexpr const char* EPngUnexpectedEndText =
    "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end of "
    "the file.";
inline constexpr const char* EPNGIHDRNotFirstText =
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n(IHDR chunk is "
    "not the first)";
inline constexpr const char* EPNGUnknownCriticalChunkText =
    "This \"Portable Network Graphics\" image contains an unknown critical part which could not be "
    "decoded.";
inline constexpr const char* EPNGNoImageDataText = "This \"Portable Network Graphics\" image contains no data.";
// Covers a wrong checksum and also a chunk whose data or CRC runs past the end of the stream.
inline constexpr const char* EPngInvalidCRCText =
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data "
    "(crc error)";
// Covers a header under 13 bytes, a colour type and bit depth that do not go together, and a width
// or height of zero.
inline constexpr const char* EPngInvalidIHDRText =
    "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of data "
    "(ihdr) might be corrupted";
// Tested on each side by itself: 65535 is accepted and 65536 refused.
inline constexpr const char* EPNGSizeExceedsText =
    "This \"Portable Network Graphics\" image is not supported because either it's width or height "
    "exceeds the maximum size, which is 65535 pixels length.";
// Raised for a header compression method other than 0.
inline constexpr const char* EPNGUnknownCompressionText =
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which could "
    "not be decoded.";
// Raised for interlace methods above 1.
inline constexpr const char* EPNGUnknownInterlaceText =
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be "
    "decoded.";
// Shared by two chunks: a PLTE whose length is over 768 or not a multiple of 3, and a tRNS longer
// than 256 bytes.
inline constexpr const char* EPNGInvalidPaletteText =
    "The \"Portable Network Graphics\" image contains an invalid palette.";
inline constexpr const char* EPNGMissingMultipleIDATText =
    "This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
// Ends in an open label so that a description, such as one from ZlibResultText, can be appended.
inline constexpr const char* EPNGZLIBErrorText =
    "Could not decompress the image because it contains invalid compressed data.\r\n Description: ";
// Goes with the general EPngError class; alpha drawing throws it when a pixel's index is past the
// last palette entry.
inline constexpr const char* EPngErrorText = "There is no such palette entry.";
inline constexpr const char* EPNGHeaderNotPresentText =
    "This operation is not valid because the current image contains no valid header.";
// Alpha drawing throws this in place of EOutOfMemory when its work bitmap cannot be allocated.
inline constexpr const char* EPNGOutMemoryText =
    "Some operation could not be performed because the system is out of resources. Close some windows "
    "and try again.";

// The description of a zlib result code, as the zlib error message shows it.
std::string ZlibResultText(int Code);

}  // namespace colvarin
