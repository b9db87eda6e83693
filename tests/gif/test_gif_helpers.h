// Helpers of the GIF tests: building pictures, saving and loading bytes, collecting
// warnings and decoding with giflib, the independent implementation.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/GIFImage.h"

namespace colvarin::test {

using Bytes = std::vector<uint8_t>;

inline Bytes SaveBytes(TGIFImage& Picture) {
  TMemoryStream stream;
  Picture.SaveToStream(stream);
  return stream.Data();
}

// Collects the messages of OnFormatWarning.
struct WarningLog {
  std::vector<std::string> Messages;
  void Attach(TGIFImage& Picture) {
    Picture.OnFormatWarning = [this](TObject*, int, const std::string& M) { Messages.push_back(M); };
  }
  int Count(const std::string& M) const {
    int n = 0;
    for (const auto& m : Messages) n += m == M;
    return n;
  }
};

// A frame's pixels as bytes, to compare with expected ones.
inline Bytes PixelsOf(const TGIFSubImage& Frame) { return {Frame.PixelData().begin(), Frame.PixelData().end()}; }

inline void LoadBytes(TGIFImage& Picture, const Bytes& Data) {
  TMemoryStream stream(Data);
  Picture.LoadFromStream(stream);
}

// A frame of the given size, its pixels and a local map of Colors grey entries.
inline TGIFSubImage* AddFrame(TGIFImage& Picture, int Width, int Height, const Bytes& Pixels, int Colors,
                              int Left = 0, int Top = 0) {
  auto frame = std::make_unique<TGIFSubImage>(&Picture);
  frame->SetFrameBounds(Left, Top, Width, Height);
  if (!Pixels.empty()) frame->SetPixelData(Pixels);
  for (int i = 0; i < Colors; ++i) frame->LocalMap().Add(RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0));
  TGIFSubImage* raw = frame.get();
  Picture.Add(std::move(frame));
  return raw;
}

// giflib's view of a file.
struct GiflibFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  Bytes Pixels;  // natural row order
  int LocalColors = 0;
};
struct GiflibFile {
  int Width = 0, Height = 0;
  int GlobalColors = 0;
  std::vector<GiflibFrame> Frames;
  std::vector<std::string> Comments;
  int LoopCount = -1;
  std::vector<int> TransparentIndex;  // per frame, -1 when none
};

struct GiflibClose {
  void operator()(GifFileType* Gif) const {
    int error = 0;
    DGifCloseFile(Gif, &error);
  }
};
using GiflibHandle = std::unique_ptr<GifFileType, GiflibClose>;

// giflib's whole decoding of a file in memory.
inline GiflibHandle GiflibSlurp(const Bytes& Data) {
  struct Source {
    const Bytes* Data;
    size_t Pos;
  } source{&Data, 0};
  auto reader = [](GifFileType* gif, GifByteType* out, int n) -> int {
    auto* s = static_cast<Source*>(gif->UserData);
    const size_t k = std::min<size_t>(static_cast<size_t>(n), s->Data->size() - s->Pos);
    std::copy_n(s->Data->data() + s->Pos, k, out);
    s->Pos += k;
    return static_cast<int>(k);
  };
  int error = 0;
  GiflibHandle gif(DGifOpen(&source, reader, &error));
  if (!gif) throw std::runtime_error("giflib cannot open the file");
  if (DGifSlurp(gif.get()) != GIF_OK)
    throw std::runtime_error("giflib cannot decode the file: " + std::to_string(gif->Error));
  // Everything is read: the source is not used again.
  gif->UserData = nullptr;
  return gif;
}

inline GiflibFile GiflibDecode(const Bytes& Data) {
  const GiflibHandle handle = GiflibSlurp(Data);
  const GifFileType* gif = handle.get();
  GiflibFile file;
  file.Width = gif->SWidth;
  file.Height = gif->SHeight;
  file.GlobalColors = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GiflibFrame f;
    f.Left = image.ImageDesc.Left;
    f.Top = image.ImageDesc.Top;
    f.Width = image.ImageDesc.Width;
    f.Height = image.ImageDesc.Height;
    f.Interlaced = image.ImageDesc.Interlace;
    f.LocalColors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap->ColorCount : 0;
    f.Pixels.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(f.Width) * f.Height);
    int transparent = -1;
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == COMMENT_EXT_FUNC_CODE)
        file.Comments.emplace_back(reinterpret_cast<const char*>(block.Bytes), static_cast<size_t>(block.ByteCount));
      if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount >= 4 && (block.Bytes[0] & 1))
        transparent = block.Bytes[3];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && e + 1 < image.ExtensionBlockCount &&
          block.ByteCount == 11 && std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
        if (sub.ByteCount >= 3 && sub.Bytes[0] == 1) file.LoopCount = sub.Bytes[1] | (sub.Bytes[2] << 8);
      }
    }
    file.TransparentIndex.push_back(transparent);
    // giflib hands interlaced frames back in natural row order.
    file.Frames.push_back(std::move(f));
  }
  return file;
}

}  // namespace colvarin::test
