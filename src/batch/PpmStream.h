// Pictures that follow one another on a stream, as video tools write them to a
// pipe: binary pixel maps (P6), grey maps (P5) and arbitrary maps (P7, with grey,
// grey and alpha, RGB or RGB and alpha tuples), one after another.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Stream.h"

namespace colvarin {

class TPpmStream {
public:
  // Reads Stream forward only: a pipe serves as well as a file.
  explicit TPpmStream(TStream& Stream) : Stream_(Stream) {}

  // The next picture as a 24-bit bitmap (samples scaled to 0..255, alpha laid over
  // white), or none at the end of the stream. A header that is not one of these maps,
  // or a picture cut short, raises EInvalidGraphic naming the picture's number.
  std::unique_ptr<TBitmap> Next();
  // Pictures read so far.
  int Count() const { return Count_; }

  // Whether the stream's next bytes are Signature; they stay to be read.
  bool StartsWith(std::string_view Signature);
  // Everything left on the stream (at most kMaxUnseekableBytes, else EOutOfMemory),
  // for a stream that turns out to hold another kind of picture.
  std::vector<uint8_t> Rest();

private:
  struct THeader {
    int Width = 0, Height = 0, Depth = 0, MaxValue = 0;
  };
  int Peek();
  // The bytes left, buffered ones included, when the stream can tell.
  std::optional<int64_t> Available();
  int Get();
  void Fill();
  int64_t ReadRaw(uint8_t* Out, int64_t Count);
  bool SkipSpaceAndComments();
  int Number(const char* What);
  std::string Word();
  THeader ReadHeader(int Kind);
  [[noreturn]] void Fail(const std::string& What) const;

  TStream& Stream_;
  std::vector<uint8_t> Buffer_ = std::vector<uint8_t>(1 << 16);
  size_t Begin_ = 0, End_ = 0;
  int Count_ = 0;
};

}  // namespace colvarin
