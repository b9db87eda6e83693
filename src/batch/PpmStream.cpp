/*
 * Decodes binary grey, RGB and alpha maps from a forward-only stream into 24-bit bitmaps, one for
 * each call of Next. The reads share one buffer, whose unread bytes lie from Begin_ to End_:
 * header text is taken byte by byte through Peek and Get, while ReadRaw copies rows out of the
 * buffer first and then straight from the stream. StartsWith looks ahead without using anything
 * up, so a caller can test the stream before choosing Next or Rest. Rest empties the stream, so no
 * picture can follow it.
 */
#include "batch/PpmStream.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/Exceptions.h"

namespace colvarin {

namespace {

// Far beyond any frame a GIF can show, and small enough that width x height x 8 bytes fits.
constexpr int kMaxSide = 1 << 20;

bool IsSpace(int C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f'; }

}  // namespace

// Overwrites the buffer from its start, so it may run only when no unread byte is left. At the end
// of the stream Begin_ and End_ stay equal, which Peek reports as -1.
void TPpmStream::Fill() {
  Begin_ = 0;
  End_ = static_cast<size_t>(Stream_.Read(Buffer_.data(), static_cast<int64_t>(Buffer_.size())));
}

// The stream's position is already past the buffered bytes, so the unread ones are added back.
// With 100000 bytes in all, 65536 buffered and 15 of them used, 34464 + 65521 = 99985 are left.
std::optional<int64_t> TPpmStream::Available() {
  try {
    return Stream_.Size() - Stream_.Position() + static_cast<int64_t>(End_ - Begin_);
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

int TPpmStream::Peek() {
  if (Begin_ == End_) Fill();
  return Begin_ == End_ ? -1 : Buffer_[Begin_];
}

int TPpmStream::Get() {
  const int c = Peek();
  if (c >= 0) ++Begin_;
  return c;
}

// Going to the stream happens only once the buffer is drained, which keeps the bytes in order. A
// result below Count is what Next takes for a picture cut short.
int64_t TPpmStream::ReadRaw(uint8_t* Out, int64_t Count) {
  const int64_t buffered = std::min<int64_t>(Count, static_cast<int64_t>(End_ - Begin_));
  std::memcpy(Out, Buffer_.data() + Begin_, static_cast<size_t>(buffered));
  Begin_ += static_cast<size_t>(buffered);
  if (buffered == Count) return Count;
  return buffered + Stream_.Read(Out + buffered, Count - buffered);
}

// When too few bytes are buffered, the unread ones slide to the front and a read adds more behind
// them. Begin_ never passes a byte here, so the next Peek still sees the first byte of the
// signature.
bool TPpmStream::StartsWith(std::string_view Signature) {
  if (End_ - Begin_ < Signature.size()) {
    std::memmove(Buffer_.data(), Buffer_.data() + Begin_, End_ - Begin_);
    End_ -= Begin_;
    Begin_ = 0;
    End_ += static_cast<size_t>(Stream_.Read(Buffer_.data() + End_, static_cast<int64_t>(Buffer_.size() - End_)));
  }
  return End_ - Begin_ >= Signature.size() && std::memcmp(Buffer_.data() + Begin_, Signature.data(), Signature.size()) == 0;
}

std::vector<uint8_t> TPpmStream::Rest() {
  std::vector<uint8_t> rest(Buffer_.begin() + static_cast<std::ptrdiff_t>(Begin_), Buffer_.begin() + static_cast<std::ptrdiff_t>(End_));
  Begin_ = End_ = 0;
  for (;;) {
    const size_t have = rest.size();
    // Tested ahead of the read that finds the end: a stream of exactly the limit passes, and one
    // byte more raises.
    if (static_cast<int64_t>(have) > kMaxUnseekableBytes)
      throw EOutOfMemory("the stream holds more than " + std::to_string(kMaxUnseekableBytes >> 20) + " MB");
    rest.resize(have + Buffer_.size());
    const int64_t n = Stream_.Read(rest.data() + have, static_cast<int64_t>(Buffer_.size()));
    rest.resize(have + static_cast<size_t>(n));
    if (n == 0) return rest;
  }
}

// Count_ holds finished pictures only, so the one being read is Count_ + 1.
void TPpmStream::Fail(const std::string& What) const {
  throw EInvalidGraphic("picture " + std::to_string(Count_ + 1) + " of the stream: " + What);
}

// True when a byte that is neither space nor comment waits to be read, false at the end of the
// stream.
bool TPpmStream::SkipSpaceAndComments() {
  for (int c = Peek(); c >= 0; c = Peek()) {
    if (c == '#') {
      while (c >= 0 && c != '\n' && c != '\r') c = Get();
    } else if (IsSpace(c)) {
      Get();
    } else {
      return true;
    }
  }
  return false;
}

int TPpmStream::Number(const char* What) {
  if (!SkipSpaceAndComments() || !std::isdigit(Peek())) Fail(std::string("no ") + What + " in the header");
  int64_t value = 0;
  while (std::isdigit(Peek())) {
    value = value * 10 + (Get() - '0');
    // Tested after each digit, so a long run of digits cannot overflow value: 1048576 passes,
    // 1048577 fails.
    if (value > kMaxSide) Fail(std::string("the ") + What + " is too large");
  }
  return static_cast<int>(value);
}

// An empty word means the end of the stream; ReadHeader turns that into the error about ENDHDR.
std::string TPpmStream::Word() {
  std::string word;
  if (!SkipSpaceAndComments()) return word;
  while (Peek() >= 0 && !IsSpace(Peek()) && word.size() < 64) word += static_cast<char>(Get());
  return word;
}

// P5 and P6 give three numbers in a fixed order, P7 named lines in any order. A P7 field that is
// not given stays 0 and is caught by the range checks below.
TPpmStream::THeader TPpmStream::ReadHeader(int Kind) {
  THeader h;
  if (Kind == '6' || Kind == '5') {
    h.Width = Number("width");
    h.Height = Number("height");
    h.MaxValue = Number("maximum value");
    h.Depth = Kind == '6' ? 3 : 1;
    // One whitespace byte ends the header; the samples follow at once.
    if (!IsSpace(Get())) Fail("the header does not end with a space");
  } else {
    std::string tupleType;
    for (std::string key = Word(); key != "ENDHDR"; key = Word()) {
      if (key.empty()) Fail("the header has no ENDHDR");
      if (key == "WIDTH") h.Width = Number("width");
      else if (key == "HEIGHT") h.Height = Number("height");
      else if (key == "DEPTH") h.Depth = Number("depth");
      else if (key == "MAXVAL") h.MaxValue = Number("maximum value");
      else if (key == "TUPLTYPE") tupleType = Word();
      else Fail("unknown header line " + key);
    }
    while (Peek() >= 0 && Peek() != '\n') Get();
    // Takes the line end after ENDHDR; the samples start at the very next byte.
    Get();
    if (h.Depth < 1 || h.Depth > 4) Fail("a depth of " + std::to_string(h.Depth) + " is not grey, RGB or with alpha");
  }
  if (h.Width < 1 || h.Height < 1) Fail("no pixels");
  if (h.MaxValue < 1 || h.MaxValue > 65535) Fail("the maximum value must be from 1 to 65535");
  return h;
}

std::unique_ptr<TBitmap> TPpmStream::Next() {
  // Space and comments between pictures are passed over; only here is the end of the stream a
  // normal end and not an error.
  if (!SkipSpaceAndComments()) return nullptr;
  if (Get() != 'P') Fail("not a PPM, PGM or PAM picture");
  const int kind = Get();
  if (kind != '5' && kind != '6' && kind != '7') Fail("only binary maps (P5, P6, P7) can follow one another");
  const THeader h = ReadHeader(kind);
  const int sampleBytes = h.MaxValue > 255 ? 2 : 1;
  const size_t rowBytes = static_cast<size_t>(h.Width) * static_cast<size_t>(h.Depth * sampleBytes);
  // Width and height come from the header alone, so their product is tested before the bitmap is
  // allocated.
  if (static_cast<int64_t>(h.Width) * h.Height * 3 > kMaxBitmapBytes)
    throw EOutOfMemory("picture " + std::to_string(Count_ + 1) + " of the stream is too large: " +
                       std::to_string(h.Width) + " x " + std::to_string(h.Height));
  // A stream that can tell what it holds must hold the picture before it is paid for;
  // a pipe cannot tell, and its pictures cost memory only as their rows arrive.
  if (const std::optional<int64_t> left = Available(); left && *left < static_cast<int64_t>(rowBytes) * h.Height)
    Fail("cut short at row " + std::to_string(*left / static_cast<int64_t>(rowBytes) + 1) + " of " +
         std::to_string(h.Height));
  // Samples scaled from the maximum value to 0..255, rounded.
  std::vector<uint8_t> level(static_cast<size_t>(h.MaxValue) + 1);
  // Adding half the divisor rounds to nearest: with a maximum of 1023, sample 512 gives (130560 +
  // 511) / 1023 = 128, where plain division would give 127.
  for (int v = 0; v <= h.MaxValue; ++v) level[static_cast<size_t>(v)] = static_cast<uint8_t>((v * 255 + h.MaxValue / 2) / h.MaxValue);
  auto bitmap = std::make_unique<TBitmap>(TBitmap::ZeroFilled(h.Width, h.Height, pf24bit));
  std::vector<uint8_t> row(rowBytes);
  const bool alpha = h.Depth == 2 || h.Depth == 4;
  const int colours = h.Depth >= 3 ? 3 : 1;
  for (int y = 0; y < h.Height; ++y) {
    if (ReadRaw(row.data(), static_cast<int64_t>(rowBytes)) != static_cast<int64_t>(rowBytes))
      Fail("cut short at row " + std::to_string(y + 1) + " of " + std::to_string(h.Height));
    uint8_t* out = bitmap->ScanLine(y);
    const uint8_t* in = row.data();
    for (int x = 0; x < h.Width; ++x, out += 3) {
      int s[4];
      // Two-byte samples come high byte first. Each is held to MaxValue, since it is used as an
      // index into level, which has MaxValue + 1 entries.
      for (int c = 0; c < h.Depth; ++c, in += sampleBytes)
        s[c] = std::min<int>(sampleBytes == 2 ? (in[0] << 8) | in[1] : in[0], h.MaxValue);
      int r = level[static_cast<size_t>(s[0])];
      int g = colours == 3 ? level[static_cast<size_t>(s[1])] : r;
      int b = colours == 3 ? level[static_cast<size_t>(s[2])] : r;
      if (alpha) {
        // Laid over white, as every transparent source is.
        const int a = level[static_cast<size_t>(s[h.Depth - 1])];
        // Rounded blend with white: a red of 100 at alpha 128 gives (12800 + 32385 + 127) / 255 =
        // 177, and alpha 0 gives 255 whatever the colour.
        r = (r * a + 255 * (255 - a) + 127) / 255;
        g = (g * a + 255 * (255 - a) + 127) / 255;
        b = (b * a + 255 * (255 - a) + 127) / 255;
      }
      out[0] = static_cast<uint8_t>(b);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(r);
    }
  }
  // Counted only once the last row is in, so that an error in any row still names this picture.
  ++Count_;
  return bitmap;
}

}  // namespace colvarin
