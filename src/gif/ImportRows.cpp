/*
 * Turns bitmap rows into a frame's palette indexes. The importers for indexed bitmaps load the
 * local colour map first and keep the indexes unchanged, while the 24-bit one builds the map as it
 * meets colours. They share one row loop, which hands each row to a converter. The frame must
 * already have its size and pixel buffer, and an exception midway leaves the map and earlier rows
 * changed.
 */
#include "gif/ImportRows.h"

#include <array>
#include <cstring>

#include "gif/GIFSubImage.h"
#include "platform/Exceptions.h"
#include "platform/IndexUnpack.h"

namespace colvarin {

namespace {

// Rows of a bitmap narrower or lower than the frame would be read past their end.
void CheckSize(const TGIFSubImage& Frame, const TDIBReader& Reader) {
  if (Reader.Bitmap().Width() < Frame.Width() || Reader.Bitmap().Height() < Frame.Height())
    throw EInvalidGraphicOperation(SScanLine);
}

template <class RowFn>
void ForEachRow(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress, RowFn&& Fn) {
  const int width = Frame.Width(), height = Frame.Height();
  for (int y = 0; y < height; ++y) {
    if (Progress) Progress(y);
    const uint8_t* src = Reader.ScanLine(y);
    // Must come before the converter, which reads as many source pixels as the frame is wide.
    CheckSize(Frame, Reader);
    Fn(src, Frame.PixelData().data() + static_cast<size_t>(y) * static_cast<size_t>(width), width);
  }
}

// A packed row of the bitmap, one index a byte in the frame.
template <int Bits>
void UnpackRow(const uint8_t* Src, uint8_t* Dst, int Width) {
  const auto width = static_cast<size_t>(Width);
  UnpackIndices({Src, PackedBytes(width, Bits)}, Bits, {Dst, width});
}

}  // namespace

void ImportRows1(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress) {
  Frame.LocalMap().LoadFromPalette(Reader.Bitmap().GetPalette());
  ForEachRow(Frame, Reader, Progress, UnpackRow<1>);
}

void ImportRows4(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress) {
  Frame.LocalMap().LoadFromPalette(Reader.Bitmap().GetPalette());
  ForEachRow(Frame, Reader, Progress, UnpackRow<4>);
}

void ImportRows8(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress) {
  const TBitmap& bitmap = Reader.Bitmap();
  // A device-dependent bitmap carries no colour table of its own, so its colours come from its
  // palette.
  if (bitmap.HandleType() == bmDDB)
    Frame.LocalMap().LoadFromPalette(bitmap.GetPalette());
  else
    Frame.LocalMap().LoadFromDIBSection(bitmap);
  // Copies only the frame's width, which leaves out any padding at the end of the source row.
  ForEachRow(Frame, Reader, Progress,
             [](const uint8_t* Src, uint8_t* Dst, int Width) { std::memcpy(Dst, Src, static_cast<size_t>(Width)); });
}

void ImportRows24(TGIFSubImage& Frame, TDIBReader& Reader, const TRowProgress& Progress) {
  // Recent colours and their indexes: neighbouring pixels mostly repeat a few colours.
  struct TSlot {
    uint32_t Color = 0;
    uint8_t Index = 0;
    bool Used = false;
  };
  std::array<TSlot, 8> ring{};
  int last = 0;
  TGIFColorMap& map = Frame.LocalMap();
  ForEachRow(Frame, Reader, Progress, [&](const uint8_t* Src, uint8_t* Dst, int Width) {
    for (int x = 0; x < Width; ++x, Src += 3) {
      const uint32_t color = RGB(Src[2], Src[1], Src[0]);
      int i = last;
      bool found = false;
      do {
        const TSlot& slot = ring[static_cast<size_t>(i)];
        if (!slot.Used) break;
        if (slot.Color == color) {
          found = true;
          break;
        }
        // Steps back with wrap-around: from slot 2 the search goes to 1, 0, 7 and on down to 3.
        i = (i + 7) & 7;
      } while (i != last);
      if (found) {
        Dst[x] = ring[static_cast<size_t>(i)].Index;
        // A run of one colour now matches at the first probe. The next miss overwrites the slot
        // after this one, not necessarily the oldest.
        last = i;
        continue;
      }
      // A colour dropped from the ring gets its existing index back from the map.
      const auto index = static_cast<uint8_t>(map.AddIfAbsent(color));
      Dst[x] = index;
      last = (last + 1) & 7;
      ring[static_cast<size_t>(last)] = {color, index, true};
    }
  });
}

}  // namespace colvarin
