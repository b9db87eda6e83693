#include "readers/PcdGraphic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {

constexpr int64_t kSignatureAt = 2048;
constexpr int64_t kOrientationAt = 194635;
constexpr char kSignature[] = "PCD_IPI";

struct TStoredImage {
  int64_t At;
  int Width;
  int Height;
};
constexpr TStoredImage kStoredImages[] = {{8192, 192, 128}, {47104, 384, 256}, {196608, 768, 512}};

// The products of each term, once per value; the sum is rounded per pixel.
struct TYCCTerms {
  std::array<double, 256> Y{}, RedC2{}, GreenC2{}, GreenC1{}, BlueC1{};
};

constexpr TYCCTerms MakeTerms() {
  TYCCTerms t;
  for (int v = 0; v < 256; ++v) {
    t.Y[v] = 1.3584 * v;
    t.RedC2[v] = 1.8215 * (v - 137);
    t.GreenC2[v] = -0.9271435 * (v - 137);
    t.GreenC1[v] = -0.4302726 * (v - 156);
    t.BlueC1[v] = 2.2179 * (v - 156);
  }
  return t;
}
constexpr TYCCTerms kTerms = MakeTerms();

// Nearest integer, halves to even (the default rounding mode), kept in 0..255.
uint8_t ToByte(double Value) { return static_cast<uint8_t>(std::clamp<long>(std::lrint(Value), 0, 255)); }

// A half-width chroma row of a pair widened to two full-width rows: the pair's own
// row (First) and the row between it and the next pair (Second).
void WidenChroma(const uint8_t* C, const uint8_t* Next, int Half, uint8_t* First, uint8_t* Second) {
  for (int i = 0; i < Half; ++i) {
    // Each half-width row goes on by one value repeating its last.
    const int c0 = C[i], c1 = C[std::min(i + 1, Half - 1)];
    const int n0 = Next[i], n1 = Next[std::min(i + 1, Half - 1)];
    First[2 * i] = static_cast<uint8_t>(c0);
    First[2 * i + 1] = static_cast<uint8_t>((c0 + c1) / 2);
    Second[2 * i] = static_cast<uint8_t>((c0 + n0) / 2);
    Second[2 * i + 1] = static_cast<uint8_t>((c0 + c1 + n0 + n1) / 4);
  }
}

// Converts one stored row to blue, green, red triples.
void ConvertRow(const uint8_t* Y, const uint8_t* C1, const uint8_t* C2, int Width, uint8_t* Bgr) {
  for (int x = 0; x < Width; ++x, Bgr += 3) {
    const double y = kTerms.Y[Y[x]];
    Bgr[0] = ToByte(y + kTerms.BlueC1[C1[x]]);
    Bgr[1] = ToByte(y + kTerms.GreenC2[C2[x]] + kTerms.GreenC1[C1[x]]);
    Bgr[2] = ToByte(y + kTerms.RedC2[C2[x]]);
  }
}


// The orientation from the file's overview header, after its signature is checked.
int ReadOrientation(TStream& Stream, int64_t Base) {
  char signature[sizeof kSignature - 1];
  Stream.SetPosition(Base + kSignatureAt);
  Stream.ReadBuffer(signature, sizeof signature);
  if (std::memcmp(signature, kSignature, sizeof signature) != 0) throw Exception(SPCDWrongFormat);
  Stream.SetPosition(Base + kOrientationAt);
  return Stream.ReadByte() & 3;
}

}  // namespace

std::optional<TPictureDimensions> TPCDGraphic::ReadDimensions(TStream& Stream) {
  const int orientation = ReadOrientation(Stream, Stream.Position());
  if (Resolution_ < 0 || Resolution_ > 2) throw Exception(SPCDSizeNotSupported);
  const TStoredImage stored = kStoredImages[Resolution_];
  const bool turned = orientation == 1 || orientation == 3;
  return TPictureDimensions{turned ? stored.Height : stored.Width, turned ? stored.Width : stored.Height};
}

void TPCDGraphic::LoadFromStream(TStream& Stream) {
  FreeImage();
  BasePosition_ = Stream.Position();
  const int orientation = ReadOrientation(Stream, BasePosition_);

  SetPixelFormat(pf24bit);
  if (Resolution_ < 0 || Resolution_ > 2) throw Exception(SPCDSizeNotSupported);
  const TStoredImage stored = kStoredImages[Resolution_];
  const int w = stored.Width, h = stored.Height, half = w / 2;
  const bool turned = orientation == 1 || orientation == 3;

  // The whole stored image is read at once: row pairs of Y1, Y2, C1 and C2.
  const size_t pairBytes = 3 * static_cast<size_t>(w);
  std::vector<uint8_t> data = AllocateBytes(static_cast<int64_t>(pairBytes) * (h / 2));
  Stream.SetPosition(BasePosition_ + stored.At);
  Stream.ReadBuffer(data);

  SetSize(turned ? h : w, turned ? w : h);
  std::vector<uint8_t> chroma(4 * static_cast<size_t>(w));
  uint8_t* c1First = chroma.data();
  uint8_t* c1Second = c1First + w;
  uint8_t* c2First = c1Second + w;
  uint8_t* c2Second = c2First + w;
  std::vector<uint8_t> bgr(2 * 3 * static_cast<size_t>(w));

  for (int k = 0; k < h / 2; ++k) {
    const uint8_t* pair = data.data() + static_cast<size_t>(k) * pairBytes;
    // The last pair has no next one: its own chroma stands in.
    const uint8_t* next = k + 1 < h / 2 ? pair + pairBytes : pair;
    WidenChroma(pair + 2 * w, next + 2 * w, half, c1First, c1Second);
    WidenChroma(pair + 2 * w + half, next + 2 * w + half, half, c2First, c2Second);
    ConvertRow(pair, c1First, c2First, w, bgr.data());
    ConvertRow(pair + w, c1Second, c2Second, w, bgr.data() + 3 * w);

    for (int r = 0; r < 2; ++r) {
      const uint8_t* row = bgr.data() + 3 * static_cast<size_t>(r) * w;
      const int storedRow = 2 * k + r;
      if (!turned) {
        const int line = orientation == 0 ? storedRow : h - 1 - storedRow;
        std::memcpy(ScanLine(line), row, 3 * static_cast<size_t>(w));
        continue;
      }
      // Turned a quarter: stored rows become columns, stored columns rows.
      for (int x = 0; x < w; ++x) {
        const int line = orientation == 1 ? w - 1 - x : x;
        std::memcpy(ScanLine(line) + 3 * storedRow, row + 3 * x, 3);
      }
    }
  }
  Changed();
}

}  // namespace colvarin
