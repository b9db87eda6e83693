/*
 * Decodes the picture: inflates the IDAT data row by row, undoes each row's filter and writes the
 * pixels into the header's bitmap, alpha plane and low-byte plane. TChunkIDAT::LoadFromStream
 * drives the work, taking filtered rows from TIdatInflater and passing them to TRowConverter, or
 * unfiltering straight into the bitmap. One call runs on through consecutive IDAT chunks as zlib
 * asks for input, without storing them in Data_. The header's image, and PLTE for palette images,
 * must exist beforehand; a tRNS key or gamma table counts only as it stands when decoding starts.
 */
#include "readers/PngImageData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/IndexUnpack.h"
#include "readers/PngCrc.h"
#include "readers/PngErrors.h"
#include "readers/PngFilters.h"
#include "readers/PngHeader.h"
#include "readers/PngObject.h"

namespace colvarin {

namespace {

constexpr uint8_t kIdatType[4] = {'I', 'D', 'A', 'T'};
constexpr size_t kInputBufferSize = 65535;

// Feeds zlib from the data of consecutive IDAT chunks, checking each chunk's CRC at its end.
class TIdatInflater {
public:
  // The caller has already consumed the length and type, so the type is put into the CRC here and
  // the stream stands at the first data byte.
  TIdatInflater(TStream& Stream, uint32_t Size) : Stream_(Stream), Input_(kInputBufferSize), Left_(Size) {
    Crc_ = PngCrcUpdate(kPngCrcStart, kIdatType);
    const int result = inflateInit(&Z_);
    if (result != Z_OK) throw EPNGZLIBError(EPNGZLIBErrorText + ZlibResultText(result));
  }
  ~TIdatInflater() { inflateEnd(&Z_); }
  // Z_ points into Input_ and to zlib's own state, so a copy would share both with the original.
  TIdatInflater(const TIdatInflater&) = delete;
  TIdatInflater& operator=(const TIdatInflater&) = delete;

  // Fills Out; false when the compressed stream ended first.
  bool Inflate(std::span<uint8_t> Out) {
    Z_.next_out = Out.data();
    Z_.avail_out = static_cast<uInt>(Out.size());
    while (Z_.avail_out > 0) {
      // zlib may hold the stream's end in its bit buffer: ask it before reading more input.
      const int result = inflate(&Z_, Z_NO_FLUSH);
      // A stream that ends exactly with the last wanted byte still counts as filled; the next call
      // then returns false.
      if (result == Z_STREAM_END) return Z_.avail_out == 0;
      // With no input left this only means that zlib wants more, so it is not a failure.
      if (result == Z_BUF_ERROR && Z_.avail_in == 0) {
        Refill();
        continue;
      }
      if (result != Z_OK) throw EPNGZLIBError(EPNGZLIBErrorText + ZlibResultText(result));
      // Waits until the input is used up, because ReadSome overwrites Input_ from its start.
      if (Z_.avail_out > 0 && Z_.avail_in == 0) Refill();
    }
    return true;
  }

  // Reads what is left of the current chunk and checks its CRC.
  void Finish() {
    while (Left_ > 0) ReadSome();
    // Only the current chunk is finished; an IDAT chunk behind it stays unread in the stream.
    CheckCrc();
  }

private:
  // Loops because an IDAT chunk may be empty, in which case its CRC is checked and the next one
  // opened.
  void Refill() {
    while (Left_ == 0) NextChunk();
    ReadSome();
    Z_.next_in = Input_.data();
  }

  // Takes at most one buffer from the current chunk and never crosses into its CRC: 100000 bytes
  // left are read as 65535 and then 34465. A short read is accepted, as both callers come back for
  // more.
  void ReadSome() {
    const auto want = static_cast<int64_t>(std::min<size_t>(Left_, Input_.size()));
    const int64_t got = Stream_.Read(Input_.data(), want);
    // The chunk is longer than what the file still holds.
    if (got <= 0) throw EPngInvalidCRC(EPngInvalidCRCText);
    Crc_ = PngCrcUpdate(Crc_, {Input_.data(), static_cast<size_t>(got)});
    Left_ -= static_cast<uint32_t>(got);
    Z_.avail_in = static_cast<uInt>(got);
  }

  void CheckCrc() {
    uint8_t crc[4];
    if (Stream_.Read(crc, 4) != 4 || PngCrcEnd(Crc_) != ReadBigEndian32(crc))
      throw EPngInvalidCRC(EPngInvalidCRCText);
  }

  // The CRC lies directly behind the data, so it must be read before the next chunk's length and
  // type. Any type but IDAT is an error here, because zlib still needs input.
  void NextChunk() {
    CheckCrc();
    uint8_t head[8];
    if (Stream_.Read(head, 8) != 8) throw EPngUnexpectedEnd(EPngUnexpectedEndText);
    if (std::memcmp(head + 4, kIdatType, 4) != 0) throw EPNGMissingMultipleIDAT(EPNGMissingMultipleIDATText);
    Left_ = ReadBigEndian32(head);
    Crc_ = PngCrcUpdate(kPngCrcStart, kIdatType);
  }

  TStream& Stream_;
  z_stream Z_{};
  std::vector<uint8_t> Input_;
  uint32_t Left_;
  uint32_t Crc_;
};

// The first row and column of a pass and the distance between its rows and columns in the full
// image.
struct TPass {
  int RowStart, ColStart, RowStep, ColStep;
};
constexpr TPass kWholeImage[1] = {{0, 0, 1, 1}};
constexpr TPass kAdam7[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                             {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

// Bytes of one whole pixel, the distance the filters look back.
int FilterDistance(uint8_t ColorType, uint8_t BitDepth) {
  // Pixels smaller than a byte count as one byte. RGB at 16 bits gives 16 * 3 / 8 = 6, RGBA at 16
  // bits gives 8.
  switch (ColorType) {
    case COLOR_GRAYSCALE: return BitDepth == 16 ? 2 : 1;
    case COLOR_RGB: return BitDepth * 3 / 8;
    case COLOR_GRAYSCALEALPHA: return BitDepth / 4;
    case COLOR_RGBALPHA: return BitDepth / 2;
    default: return 1;
  }
}

// Converts one unfiltered row of Count pixels into image row Y, columns X0, X0 + Dx, ...
class TRowConverter {
public:
  TRowConverter(TChunkIHDR& Header, const std::array<uint8_t, 256>& Lut)
      : H_(Header), Lut_(Lut), Bits_(PngBitmapBits(Header.ColorType(), Header.BitDepth())) {
    IdentityLut_ = true;
    for (int i = 0; i < 256; ++i) IdentityLut_ = IdentityLut_ && Lut[static_cast<size_t>(i)] == i;
    // The 16-bit key samples, as stored (grey: one; colour: red, green, blue).
    if (const TChunktRNS* trns = Header.Owner().Chunks().ItemFromClass<TChunktRNS>())
      for (size_t i = 0; i < Key_.size(); ++i) Key_[i] = static_cast<uint16_t>(trns->Values()[2 * i] << 8 | trns->Values()[2 * i + 1]);
  }

  bool IdentityLut() const { return IdentityLut_; }

  // Src starts behind the filter byte and must hold Count pixels in the file's format. Empty
  // planes are taken as absent.
  void Convert(const uint8_t* Src, int Y, int X0, int Dx, int Count) {
    uint8_t* dib = H_.Image().ScanLine(Y);
    const size_t stride = static_cast<size_t>(H_.RowStride());
    // The low-byte plane shares the bitmap's row stride, while the alpha plane is exactly Width
    // bytes per row.
    uint8_t* low = H_.LowBytePlane().empty() ? nullptr : H_.LowBytePlane().data() + stride * Y;
    uint8_t* alpha = H_.AlphaPlane().empty() ? nullptr : H_.AlphaPlane().data() + size_t(H_.Width()) * Y;
    const uint8_t depth = H_.BitDepth();
    switch (H_.ColorType()) {
      case COLOR_GRAYSCALE:
      case COLOR_PALETTE:
        if (depth == 16) {
          for (int i = 0; i < Count; ++i) {
            const int x = X0 + i * Dx;
            dib[x] = Src[2 * i];
            // Written without a test, so the header must have set up the low-byte plane for 16-bit
            // grey.
            low[x] = Src[2 * i + 1];
            if (alpha) alpha[x] = Sample(Src + 2 * i) == Key_[0] ? 0 : 255;
          }
        } else if (depth == Bits_ && Dx == 1) {
          // Both sides are packed alike and no column is skipped, so whole bytes can be copied: 10
          // one-bit pixels take (10 + 7) / 8 = 2. The passes with a column step of 1 start at
          // column 0, so X0 needs no regard.
          std::memcpy(dib, Src, (static_cast<size_t>(Count) * depth + 7) / 8);
        } else {
          // 2-bit greys spread over the 16-entry ramp so that 3 is white.
          const unsigned scale = (depth == 2 && H_.ColorType() == COLOR_GRAYSCALE) ? 5 : 1;
          // Reached when an interlaced pass leaves gaps between columns or the bitmap's depth
          // differs from the file's; each pixel is then placed singly.
          const std::span<const uint8_t> packed(Src, PackedBytes(static_cast<size_t>(Count), depth));
          const std::span<uint8_t> row = H_.Image().Row(Y);
          for (int i = 0; i < Count; ++i)
            SetIndexAt(row, static_cast<size_t>(X0 + i * Dx), Bits_, IndexAt(packed, static_cast<size_t>(i), depth) * scale);
        }
        break;
      case COLOR_RGB:
      case COLOR_RGBALPHA: {
        // Photographs: 8-bit RGB, mostly without gamma, in one plain loop.
        if (depth == 8 && H_.ColorType() == COLOR_RGB && low == nullptr && alpha == nullptr) {
          // The bitmap stores blue first, the file red. For the pass {0, 4, 8, 8} writing starts
          // at byte 12 and advances by 24.
          uint8_t* d = dib + 3 * static_cast<size_t>(X0);
          const size_t dStep = 3 * static_cast<size_t>(Dx);
          if (IdentityLut_) {
            for (int i = 0; i < Count; ++i, Src += 3, d += dStep) {
              d[0] = Src[2];
              d[1] = Src[1];
              d[2] = Src[0];
            }
          } else {
            for (int i = 0; i < Count; ++i, Src += 3, d += dStep) {
              d[0] = Lut_[Src[2]];
              d[1] = Lut_[Src[1]];
              d[2] = Lut_[Src[0]];
            }
          }
          break;
        }
        const int step = (H_.ColorType() == COLOR_RGB ? 3 : 4) * (depth / 8);
        const int sample = depth / 8;
        for (int i = 0; i < Count; ++i) {
          const uint8_t* p = Src + i * step;
          const int x = X0 + i * Dx;
          uint8_t* d = dib + 3 * x;
          // For 16-bit samples these are the high bytes: sample is 2, so blue comes from p[4].
          d[0] = Lut_[p[2 * sample]];
          d[1] = Lut_[p[sample]];
          d[2] = Lut_[p[0]];
          if (low) {
            uint8_t* l = low + 3 * x;
            // These offsets fit two-byte samples only, so the low-byte plane must be empty for
            // 8-bit images.
            l[0] = Lut_[p[5]];
            l[1] = Lut_[p[3]];
            l[2] = Lut_[p[1]];
          }
          if (alpha)
            alpha[x] = H_.ColorType() == COLOR_RGBALPHA                                               ? p[3 * sample]
                       : Sample(p) == Key_[0] && Sample(p + 2) == Key_[1] && Sample(p + 4) == Key_[2] ? 0
                                                                                                       : 255;
        }
        break;
      }
      case COLOR_GRAYSCALEALPHA: {
        const int step = depth / 4;
        for (int i = 0; i < Count; ++i) {
          const uint8_t* p = Src + i * step;
          const int x = X0 + i * Dx;
          // Grey is stored without the gamma table, because the grey ramp set as the display
          // palette already went through it.
          dib[x] = p[0];
          if (low) low[x] = p[1];
          // Half a step on lies the alpha sample, or its high byte: p[1] at 8 bits, p[2] at 16.
          alpha[x] = p[step / 2];
        }
        break;
      }
      default:
        break;
    }
  }

private:
  static uint16_t Sample(const uint8_t* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }

  TChunkIHDR& H_;
  // Compared only where an alpha plane exists. Grey uses the first element alone; key bytes 0x12,
  // 0x34 give 0x1234.
  std::array<uint16_t, 3> Key_{};
  // Refers to the owner's table, which must outlive the converter.
  const std::array<uint8_t, 256>& Lut_;
  // Bits per pixel of the bitmap, which can differ from the file's bit depth.
  int Bits_;
  bool IdentityLut_;
};

}  // namespace

void TChunkIDAT::LoadFromStream(TStream& Stream, uint32_t Size) {
  TChunkIHDR* header = Owner().Header();
  if (!header || !header->HasImage()) throw EPNGHeaderNotPresent(EPNGHeaderNotPresentText);
  const uint8_t type = header->ColorType();
  const uint8_t depth = header->BitDepth();
  // Without its palette a palette image has no colours: the PNG standard puts PLTE before the data.
  if (type == COLOR_PALETTE && !Owner().Chunks().ItemFromClass<TChunkPLTE>())
    throw EPNGInvalidPalette(EPNGInvalidPaletteText);
  if (type == COLOR_GRAYSCALE || type == COLOR_GRAYSCALEALPHA) header->SetDisplayPalette(header->GreyRamp());

  const int samples = PngSamples(type);
  const int distance = FilterDistance(type, depth);
  TIdatInflater inflater(Stream, Size);
  TRowConverter converter(*header, Owner().GammaLUT());
  const std::span<const TPass> passes =
      header->InterlaceMethod() == 1 ? std::span<const TPass>(kAdam7) : std::span<const TPass>(kWholeImage);
  // Plain 8-bit colour without gamma is unfiltered straight into the bitmap's rows.
  const bool direct = header->InterlaceMethod() == 0 && type == COLOR_RGB && depth == 8 && converter.IdentityLut();
  bool ended = false;
  for (const TPass& pass : passes) {
    // Rounds up, so a partly filled step still counts: for start 4 and step 8, an image 5 wide
    // gives 8 / 8 = 1 column and one 4 wide gives 7 / 8 = 0, which skips the pass.
    const int width = (header->Width() - pass.ColStart + pass.ColStep - 1) / pass.ColStep;
    const int height = (header->Height() - pass.RowStart + pass.RowStep - 1) / pass.RowStep;
    if (width <= 0 || height <= 0) continue;
    const size_t rowBytes = (static_cast<size_t>(width) * depth * samples + 7) / 8;
    // The extra byte in front holds the filter type. Both buffers are new for each pass, since the
    // first row of a pass is filtered against zeros.
    std::vector<uint8_t> current(rowBytes + 1), previous(rowBytes + 1, 0);
    for (int r = 0; r < height; ++r) {
      if (!inflater.Inflate(current)) {
        // Compressed data that ends early is accepted: the incomplete row is dropped, the
        // remaining rows keep what they held, and the image still counts as decoded.
        ended = true;
        break;
      }
      const int y = pass.RowStart + r * pass.RowStep;
      if (direct) {
        // The row above is read back from the bitmap, so previous is never swapped on this path
        // and its zeros serve row 0.
        const uint8_t* above = y > 0 ? header->Image().ScanLine(y - 1) : previous.data() + 1;
        PngUnfilterRgbToBgr(current, {above, rowBytes}, {header->Image().ScanLine(y), rowBytes});
        continue;
      }
      const std::span<uint8_t> row(current.data() + 1, rowBytes);
      PngUnfilterRow(current[0], row, std::span<const uint8_t>(previous).subspan(1), distance);
      converter.Convert(row.data(), y, pass.ColStart, pass.ColStep, width);
      // The next row's filter refers to this row's unfiltered bytes; the older buffer is free to
      // be overwritten.
      std::swap(current, previous);
    }
    if (ended) break;
  }
  // Leaves the stream just behind the last CRC and throws on a mismatch before the image is marked
  // as decoded.
  inflater.Finish();
  Owner().SetImageDataDecoded();
}

}  // namespace colvarin
