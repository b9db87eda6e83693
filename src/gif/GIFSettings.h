// Enumerations, module defaults and message texts of the GIF picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gif/GIFTypes.h"
#include "platform/Color.h"
#include "platform/Thread.h"
#include "platform/Types.h"

namespace colvarin {

// TGIFSubImage::FileVersion answers fv89a for a frame with extensions or a sorted local colour
// table, and fv87a for other frames.
enum TGIFFileVersion : uint8_t { fvUnknown = 0, fv87a = 1, fv89a = 2 };

// Selects the encoder in TGIFSubImage::Encode. It is also among the values that must match before
// a stored encoding is written again.
enum TCompressionKind : uint8_t { ckLZW = 0, ckRunLength = 1 };

// What happens to a frame's area before the next frame is shown. The numbers are those of the
// disposal field in the GIF89a graphic control extension, so they must not be renumbered.
enum TDisposalKind : uint8_t { dsUnspecified = 0, dsKeep = 1, dsRestoreBackground = 2, dsRestorePrevious = 3 };

// Paint options: a 16-bit set, one bit per flag.
enum TGIFPaintOption : uint16_t {
  // With this bit StartPainter returns a painter that frees itself; without it the painting is
  // finished before the call returns null. For a picture with one frame this bit and gdAnimate are
  // removed.
  gdThreaded = 1 << 0,
  gdTransparent = 1 << 1,
  gdAnimate = 1 << 2,
  gdLoop = 1 << 3,
  gdLoopForever = 1 << 4,
  gdValidateCanvas = 1 << 5,
  gdDirect = 1 << 6,
  gdClearOnLoop = 1 << 7,
  gdTile = 1 << 8,
  gdDither = 1 << 9,
  // Bits 8 to 10 do not fit in a byte, so the set needs its 16-bit type.
  gdAutoDither = 1 << 10,
};
using TGIFPaintOptions = uint16_t;

// Frame optimisation options: a one-byte set.
enum TGIFOptimizeOption : uint8_t { opCrop = 1, opMerge = 2, opCleanup = 4, opColorMaps = 8, opReduceColors = 16 };
using TGIFOptimizeOptions = uint8_t;

// Sender, severity (always 1: a warning) and message of a recoverable format problem.
using TGIFWarning = std::function<void(TObject* Sender, int Severity, const std::string& Message)>;

// Module-wide defaults copied by every new picture; nothing in the program changes them.
inline constexpr TGIFPaintOptions GIFImageDefaultPaintOptions =
    gdThreaded | gdTransparent | gdAnimate | gdLoop | gdDither | gdAutoDither;
inline constexpr TReductionMethod GIFImageDefaultColorReduction = rdWeb216;
// 8 bits allow 256 colours, the most one GIF colour table can hold.
inline constexpr int GIFImageDefaultColorReductionBits = 8;
inline constexpr TDitherKind GIFImageDefaultDitherMode = dkNearest;
inline constexpr TCompressionKind GIFImageDefaultCompression = ckLZW;
inline constexpr TThreadPriority GIFImageDefaultThreadPriority = tpNormal;
inline constexpr int GIFImageDefaultAnimationSpeed = 100;
inline constexpr TColor GIFImageDefaultPaintBackground = clNone;

// Module switches. RenderOnLoad and OptimizeOnStreaming stay false; PaletteDisplay is
// set at start-up from the screen's depth (the screens here are true colour).
struct TGIFModuleSettings {
  // When true, each frame is rendered as soon as it has been decoded, and the list's loading
  // progress asks for a redraw.
  bool RenderOnLoad = false;
  bool OptimizeOnStreaming = false;
  bool PaletteDisplay = false;
};
// Hands out a reference to the switches themselves, so an assignment through it, as in
// RegisterGIFImage, changes them for later readers.
TGIFModuleSettings& GIFModuleSettings();

// Message texts.
inline constexpr const char* sOutOfData = "Premature end of data";
inline constexpr const char* sTooManyColors = "Color table overflow";
inline constexpr const char* sBadColorIndex = "Invalid color index";
inline constexpr const char* sBadSignature = "Invalid GIF signature";
inline constexpr const char* sEmptyColorMap = "Color table is empty";
// Thrown by EnsurePixels when the frame's size is zero and no buffer can be made.
inline constexpr const char* sEmptyImage = "Image is empty";
inline constexpr const char* sUnknownExtension = "Unknown extension type";
inline constexpr const char* sBadExtensionLabel = "Invalid extension introducer";
inline constexpr const char* sBadExtensionInstance = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* sBadVersion = "Unsupported GIF version";
// Covers positions outside the frame as well as a SetPixelData call whose byte count is not width
// times height.
inline constexpr const char* sBadPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* sUnsupportedClass = "Object type not supported for operation";
inline constexpr const char* sInvalidData = "Invalid GIF data";
// This text and sBadWidth are warnings from PlaceFrame, which then enlarges the screen instead of
// refusing the frame.
inline constexpr const char* sBadHeight = "Image height too small for contained frames";
inline constexpr const char* sBadWidth = "Image width too small for contained frames";
inline constexpr const char* sFailedPaste = "Failed to store GIF on clipboard";
// Follows those two warnings once per placement, and stands alone when a loaded frame has a zero
// width or height.
inline constexpr const char* sScreenSizeExceeded = "Image exceeds Logical Screen size";
inline constexpr const char* sNoColorTable = "No global or local color table defined";
inline constexpr const char* sBadPixelValue = "Color not in color table";
inline constexpr const char* sBadBlockSize = "Unsupported Application Extension block size";
// A warning that ends the loading of the frame list; the frames read so far stay.
inline constexpr const char* sUnknownBlock = "Unknown GIF block type";
inline constexpr const char* sBadTrailer = "Invalid Image trailer";
inline constexpr const char* sDecodeTooFewBits = "Decoder bit buffer under-run";
inline constexpr const char* sDecodeCircular = "Circular decoder table entry";
inline constexpr const char* sBadCodeSize = "Unsupported LZW code size (above 11 bits)";
inline constexpr const char* sInvalidReduction = "Invalid reduction method";
inline constexpr const char* sLoading = "Loading...";
inline constexpr const char* sSaving = "Saving...";
inline constexpr const char* sConverting = "Converting...";
inline constexpr const char* sRendering = "Rendering...";
inline constexpr const char* sCopying = "Copying...";
inline constexpr const char* sOptimizing = "Optimizing...";
inline constexpr const char* sGIFImageFile = "GIF Image";
// The system identifies a registered clipboard format by its name, so changing this text would
// break exchange with programs that use the same name.
inline constexpr const char* sGIFClipboardFormat = "GIF Image";

}  // namespace colvarin
