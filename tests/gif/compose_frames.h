// What an animation shows over time, composed by the rules of the GIF standard
// from the model or from giflib's decoding, independently of the painter: one
// screen per frame with its delay, consecutive equal screens joined.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "test_gif_helpers.h"

namespace colvarin::test {

// A screen pixel: 0xRRGGBB, or kNoPixel where nothing was drawn (the background).
inline constexpr uint32_t kNoPixel = 0xFF000000;

// Equality covers the screen and the delay, so two animations compare equal only if they show the
// same pictures for the same time.
struct Shown {
  std::vector<uint32_t> Screen;
  int Delay = 0;
  bool operator==(const Shown&) const = default;
};

// One frame as the composer needs it.
struct ComposeFrame {
  // Position and size are in screen pixels. Pixels holds Width * Height indexes row by row,
  // without padding.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  std::vector<uint32_t> Colors;  // the active map
  // The value -1 means no transparent index: pixels are bytes from 0 to 255, so none of them can
  // equal it.
  int Transparent = -1;
  int Disposal = 0;
  int Delay = 0;
};

inline std::vector<Shown> Compose(int Width, int Height, const std::vector<ComposeFrame>& Frames) {
  std::vector<Shown> result;
  std::vector<uint32_t> screen(static_cast<size_t>(Width) * Height, kNoPixel);
  for (const ComposeFrame& f : Frames) {
    // The screen is saved before the frame is drawn because disposal 3 puts back exactly this
    // state.
    const std::vector<uint32_t> before = screen;
    for (int y = 0; y < f.Height; ++y)
      for (int x = 0; x < f.Width; ++x) {
        const int sx = f.Left + x, sy = f.Top + y;
        // Parts beyond the right and bottom edges are skipped. Left and Top are not tested for
        // negative values, so they have to be zero or more, as in a GIF file.
        if (sx >= Width || sy >= Height) continue;
        const uint8_t p = f.Pixels[static_cast<size_t>(y) * f.Width + x];
        if (p == f.Transparent) continue;
        // An index past the end of the map takes the map's first colour. With an empty map, at(0)
        // throws instead of reading outside the vector.
        screen[static_cast<size_t>(sy) * Width + sx] = p < f.Colors.size() ? f.Colors[p] : f.Colors.at(0);
      }
    // The screen is recorded before disposal, which only affects what the next frame is drawn on.
    // Two equal screens with delays 10 and 20 become one entry of 30.
    if (!result.empty() && result.back().Screen == screen)
      result.back().Delay += f.Delay;
    else
      result.push_back({screen, f.Delay});
    // Disposal 2 clears just the frame's own rectangle, cut to the screen: Left 2 and Width 4 on a
    // screen 5 wide clear columns 2 to 4.
    if (f.Disposal == 2) {
      for (int y = f.Top; y < std::min(Height, f.Top + f.Height); ++y)
        for (int x = f.Left; x < std::min(Width, f.Left + f.Width); ++x) screen[static_cast<size_t>(y) * Width + x] = kNoPixel;
    } else if (f.Disposal == 3) {
      screen = before;
    }
  }
  return result;
}

inline std::vector<Shown> ComposeModel(TGIFImage& Picture) {
  std::vector<ComposeFrame> frames;
  for (int i = 0; i < Picture.Images().Count(); ++i) {
    TGIFSubImage& s = *Picture.Images().SubImage(i);
    if (s.Empty()) continue;
    ComposeFrame f{s.Left(), s.Top(), s.Width(), s.Height(), {s.PixelData().begin(), s.PixelData().end()}, {},
                   s.TransparentIndex(), 0, 0};
    TGIFColorMap& map = s.ActiveMap();
    for (int c = 0; c < map.Count(); ++c) f.Colors.push_back(static_cast<uint32_t>(map.ColorAt(c)));
    // A frame without a control block keeps disposal 0 and delay 0.
    if (const TGIFGraphicControlExtension* block = s.ControlBlock()) {
      f.Disposal = block->Disposal();
      f.Delay = block->DelayHundredths();
    }
    frames.push_back(std::move(f));
  }
  return Compose(Picture.Width(), Picture.Height(), frames);
}

inline std::vector<Shown> ComposeWithGiflib(const std::vector<uint8_t>& Data) {
  // The handle must live to the end of the function, since the images and colour maps below are
  // only borrowed from it.
  const GiflibHandle handle = GiflibSlurp(Data);
  GifFileType* gif = handle.get();
  std::vector<ComposeFrame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    ComposeFrame f;
    f.Left = image.ImageDesc.Left;
    f.Top = image.ImageDesc.Top;
    f.Width = image.ImageDesc.Width;
    f.Height = image.ImageDesc.Height;
    f.Pixels.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(f.Width) * f.Height);
    // The frame's own map goes before the global one. If both are missing, Colors stays empty.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int c = 0; map && c < map->ColorCount; ++c) {
      const GifColorType& e = map->Colors[c];
      // Red goes into the low byte and blue into the third, so (255, 128, 0) becomes 0x0080FF.
      // Screens can only be compared with those of ComposeModel while both use the same order.
      f.Colors.push_back(static_cast<uint32_t>(e.Red | (e.Green << 8) | (e.Blue << 16)));
    }
    GraphicsControlBlock gcb;
    // The block is filled in only on GIF_OK, so its fields are read nowhere else.
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.Transparent = gcb.TransparentColor;
      f.Disposal = gcb.DisposalMode;
      f.Delay = gcb.DelayTime;
    }
    frames.push_back(std::move(f));
  }
  return Compose(gif->SWidth, gif->SHeight, frames);
}

}  // namespace colvarin::test
