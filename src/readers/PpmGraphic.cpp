#include "readers/PpmGraphic.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/StreamBudget.h"
#include "readers/GreyRamp.h"

namespace colvarin {

namespace {

constexpr size_t kBufferSize = 4096;
constexpr int64_t kMaxNumber = 0x7FFFFFFF;
constexpr int64_t kMaxSample = 65535;

// The file read through a buffer of its own; a read at the end raises SPPMReadError.
class TPPMSource {
public:
  explicit TPPMSource(TStream& Stream) : Stream_(Stream) {}

  uint8_t Next() {
    if (Pos_ == End_ && !Fill()) throw Exception(SPPMReadError);
    return Buffer_[Pos_++];
  }

  // Bytes still to come, buffered or not.
  int64_t Remaining() { return static_cast<int64_t>(End_ - Pos_) + Stream_.Remaining(); }

  void Read(uint8_t* Out, size_t Count) {
    while (Count > 0) {
      if (Pos_ == End_ && !Fill()) throw Exception(SPPMReadError);
      const size_t n = std::min(Count, End_ - Pos_);
      std::memcpy(Out, Buffer_.data() + Pos_, n);
      Pos_ += n;
      Out += n;
      Count -= n;
    }
  }

  // A decimal number: anything before its first digit is passed over, "#" starting a
  // comment to the end of its line; the character after the digits is consumed.
  int64_t Number() {
    uint8_t c = FirstDigit();
    int64_t value = 0;
    for (;;) {
      value = value * 10 + (c - '0');
      if (value > kMaxNumber) throw Exception(SPPMInvalid);
      // The last sample of a plain file may end the file without a separator.
      if (Pos_ == End_ && !Fill()) return value;
      c = Buffer_[Pos_++];
      if (c < '0' || c > '9') return value;
    }
  }

  // One pixel of a plain bitmap: a single digit, whether or not separators stand between them.
  uint8_t Digit() { return static_cast<uint8_t>(FirstDigit() - '0'); }

private:
  bool Fill() {
    const int64_t n = Stream_.Read(Buffer_.data(), kBufferSize);
    Pos_ = 0;
    End_ = n > 0 ? static_cast<size_t>(n) : 0;
    return End_ > 0;
  }

  uint8_t FirstDigit() {
    for (;;) {
      uint8_t c = Next();
      if (c == '#') {
        while (c != '\n' && c != '\r') c = Next();
        continue;
      }
      if (c >= '0' && c <= '9') return c;
    }
  }

  TStream& Stream_;
  std::array<uint8_t, kBufferSize> Buffer_{};
  size_t Pos_ = 0;
  size_t End_ = 0;
};

// Sample value to 0..255, rounded; values above the maximum count as the maximum.
std::vector<uint8_t> ScaleTable(int64_t MaxValue) {
  std::vector<uint8_t> table(static_cast<size_t>(MaxValue) + 1);
  for (int64_t v = 0; v <= MaxValue; ++v)
    table[static_cast<size_t>(v)] = static_cast<uint8_t>((v * 255 + MaxValue / 2) / MaxValue);
  return table;
}


struct TPPMHeader {
  int Type = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t MaxValue = 0;
};

TPPMHeader ReadHeader(TPPMSource& In) {
  if (In.Next() != 'P') throw Exception(SPPMInvalid);
  const uint8_t kind = In.Next();
  if (kind < '1' || kind > '6') throw Exception(SPPMInvalid);
  TPPMHeader h;
  h.Type = kind - '0';
  h.Width = In.Number();
  h.Height = In.Number();
  h.MaxValue = h.Type == 1 || h.Type == 4 ? 1 : In.Number();
  if (h.MaxValue == 0 || h.MaxValue > kMaxSample) throw Exception(SPPMInvalid);
  return h;
}

}  // namespace

std::optional<TPictureDimensions> TPPMGraphic::ReadDimensions(TStream& Stream) {
  TPPMSource in(Stream);
  const TPPMHeader h = ReadHeader(in);
  return TPictureDimensions{static_cast<int>(h.Width), static_cast<int>(h.Height)};
}

void TPPMGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  TPPMSource in(Stream);
  const TPPMHeader h = ReadHeader(in);
  const int type = h.Type;
  const bool bilevel = type == 1 || type == 4;
  const bool colour = type == 3 || type == 6;
  const bool raw = type >= 4;
  const int64_t width = h.Width;
  const int64_t height = h.Height;
  const int64_t maxValue = h.MaxValue;

  const int64_t samples = colour ? 3 : 1;
  const int64_t sampleBytes = raw && maxValue > 255 ? 2 : 1;
  // A plain sample takes at least one character, a raw one its bytes.
  const int64_t rowBytes = bilevel && raw ? (width + 7) / 8 : width * samples * sampleBytes;
  const std::optional<int64_t> needed = MulWithin(rowBytes, height);
  if (!needed || !CanYield(in.Remaining(), *needed)) throw Exception(SPPMReadError);

  if (bilevel) {
    SetPixelFormat(pf1bit);
    const TPalette whiteBlack({{255, 255, 255, 0}, {0, 0, 0, 0}});
    SetPalette(&whiteBlack);
  } else if (colour) {
    SetPixelFormat(pf24bit);
  } else {
    SetPixelFormat(pf8bit);
    const TPalette grey = GreyRamp();
    SetPalette(&grey);
  }
  SetSize(static_cast<int>(width), static_cast<int>(height));
  if (Empty()) {
    Changed();
    return;
  }

  const int w = static_cast<int>(width);
  const std::vector<uint8_t> scale = bilevel ? std::vector<uint8_t>() : ScaleTable(maxValue);
  const auto scaled = [&](int64_t v) { return scale[static_cast<size_t>(std::min(v, maxValue))]; };
  std::vector<uint8_t> samplesRow(raw && !bilevel ? static_cast<size_t>(rowBytes) : 0);

  for (int y = 0; y < static_cast<int>(height); ++y) {
    uint8_t* line = ScanLine(y);
    if (bilevel && raw) {
      in.Read(line, static_cast<size_t>(rowBytes));
      continue;
    }
    if (bilevel) {
      std::fill_n(line, (w + 7) / 8, uint8_t{0});
      for (int x = 0; x < w; ++x)
        if (in.Digit() & 1) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      continue;
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(samples);
    if (raw) {
      in.Read(samplesRow.data(), samplesRow.size());
      const uint8_t* s = samplesRow.data();
      if (sampleBytes == 2) {
        // In place: sample i lands on byte i, never beyond the bytes 2i and 2i + 1 still to read.
        for (size_t i = 0; i < count; ++i) samplesRow[i] = scaled((s[2 * i] << 8) | s[2 * i + 1]);
      } else {
        for (size_t i = 0; i < count; ++i) samplesRow[i] = scaled(s[i]);
      }
    } else {
      if (samplesRow.size() < count) samplesRow.resize(count);
      for (size_t i = 0; i < count; ++i) samplesRow[i] = scaled(in.Number());
    }
    if (!colour) {
      std::memcpy(line, samplesRow.data(), count);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      line[3 * x] = samplesRow[3 * static_cast<size_t>(x) + 2];
      line[3 * x + 1] = samplesRow[3 * static_cast<size_t>(x) + 1];
      line[3 * x + 2] = samplesRow[3 * static_cast<size_t>(x)];
    }
  }
  Changed();
}

}  // namespace colvarin
