/*
 * Turns the tags of a TIFF directory into a checked description of how rows are stored and which
 * bitmap they become. Tag values are tested while still wide and narrowed afterwards. The sample
 * layout selects a conversion, the conversion selects the bitmap format, and that format's depth
 * enters the size check. Last comes the byte size of one stored unit, by which the loader cuts
 * strips into pieces. Combinations the row conversions do not handle raise an exception here,
 * before any pixel is read.
 */
#include "readers/TiffLayout.h"

#include <algorithm>
#include <vector>

#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace {

// Being noreturn, it can end ConversionFor without a return value there.
[[noreturn]] void Refuse() { throw Exception(STIFFInvalid); }

// Chooses by the samples left after the extra ones are taken off, while Samples counts them all.
// One 8-bit grey sample is copied as it is; with an extra sample beside it, or at 16 bits, it goes
// through tcGrey. Two colour samples match no branch and are refused.
TTIFFConversion ConversionFor(int ColorSamples, int Photometric, int Bits, int Samples) {
  const bool wide = Bits == 8 || Bits == 16;
  if (ColorSamples == 1) {
    if (Samples == 1 && (Bits == 1 || Bits == 4 || Bits == 8)) return TTIFFConversion::tcCopy;
    if (wide) return TTIFFConversion::tcGrey;
  } else if (ColorSamples == 3) {
    if (Photometric == 2 && wide) return Samples > 3 ? TTIFFConversion::tcRGBA : TTIFFConversion::tcRGB;
    // Exactly three samples, because a YCbCr block has room for luma, Cb and Cr only.
    if (Photometric == 6 && Bits == 8 && Samples == 3) return TTIFFConversion::tcYCbCr;
    if (Photometric == 8 && Bits == 8) return TTIFFConversion::tcLab;
  } else if (ColorSamples == 4) {
    // A fourth RGB sample that is not declared as extra is still taken as alpha.
    if (Photometric == 2 && wide) return TTIFFConversion::tcRGBA;
    if (Photometric == 5 && wide) return TTIFFConversion::tcCMYK;
  }
  Refuse();
}

TPixelFormat FormatFor(TTIFFConversion Conversion, int Bits) {
  switch (Conversion) {
    case TTIFFConversion::tcCopy: return Bits == 1 ? pf1bit : Bits == 4 ? pf4bit : pf8bit;
    case TTIFFConversion::tcGrey: return pf8bit;
    case TTIFFConversion::tcRGBA: return pf32bit;
    default: return pf24bit;
  }
}

}  // namespace

TTIFFLayout TTIFFLayout::From(const TTIFFDirectory& Directory) {
  TTIFFLayout l;
  const int64_t width = Directory.Value(ttImageWidth, 0);
  const int64_t height = Directory.Value(ttImageLength, 0);
  if (width == 0 || height == 0) Refuse();
  l.Compression = Directory.Value(ttCompression, 0);
  if (l.Compression != 1 && l.Compression != 5 && l.Compression != 32773)
    throw Exception(STIFFUnknownCompression);

  l.Photometric = static_cast<int>(Directory.Value(ttPhotometric, 0));
  const uint32_t samples = Directory.Value(ttSamplesPerPixel, 1);
  std::vector<uint32_t> bits = Directory.List(ttBitsPerSample);
  if (bits.empty()) bits = {1};
  // Writers that list a value more than there are samples are read for the samples there are.
  if (samples > 0 && bits.size() > samples) bits.resize(samples);
  // Samples of different sizes in one pixel are not a layout the conversions know.
  if (std::any_of(bits.begin(), bits.end(), [&](uint32_t B) { return B != bits[0]; })) Refuse();
  // Both counts are bounded before they are narrowed to int.
  if (samples == 0 || samples > 16 || bits[0] == 0 || bits[0] > 16) Refuse();
  l.SamplesPerPixel = static_cast<int>(samples);
  l.BitsPerSample = static_cast<int>(bits[0]);
  const size_t extra = Directory.List(ttExtraSamples).size();
  // At least one colour sample must remain: 4 samples with 1 extra leave 3, which for RGB selects
  // tcRGBA.
  if (extra >= samples) Refuse();
  const int colorSamples = l.SamplesPerPixel - static_cast<int>(extra);

  // Separate planes and tiles are stored in a shape the row walk does not follow.
  if (samples > 1 && Directory.Value(ttPlanarConfiguration, 1) == 2) Refuse();
  if (Directory.Find(ttTileWidth)) Refuse();
  // Floating-point samples.
  if (Directory.Value(ttSampleFormat, 1) == 3) Refuse();

  l.Conversion = ConversionFor(colorSamples, l.Photometric, l.BitsPerSample, l.SamplesPerPixel);
  // A colour map holds at most 256 entries here.
  if (l.Photometric == 3 && colorSamples == 1 && l.BitsPerSample > 8) Refuse();
  l.Format = FormatFor(l.Conversion, l.BitsPerSample);

  const uint32_t predictor = Directory.Value(ttPredictor, 1);
  l.Predictor = predictor == 2;
  // Differences are undone on whole 8 or 16-bit samples, so predictor 2 is refused at other
  // depths.
  if (predictor == 3 || (l.Predictor && l.BitsPerSample != 8 && l.BitsPerSample != 16)) Refuse();

  CheckBitmapSize(width, height, BitsPerPixel(l.Format), STIFFInvalid);
  l.Width = static_cast<int>(width);
  l.Height = static_cast<int>(height);
  // This is the stored depth, not the bitmap's: 16-bit CMYK stores 64 bits a pixel and is shown in
  // 24.
  const int64_t bitsPerPixel = int64_t{l.BitsPerSample} * l.SamplesPerPixel;
  if (l.Conversion == TTIFFConversion::tcYCbCr) {
    const std::vector<uint32_t> sub = Directory.List(ttYCbCrSubSampling);
    // The standard's default is 2 x 2.
    l.SubH = sub.size() >= 1 ? static_cast<int>(sub[0]) : 2;
    l.SubV = sub.size() >= 2 ? static_cast<int>(sub[1]) : 2;
    const auto valid = [](int S) { return S == 1 || S == 2 || S == 4; };
    if (!valid(l.SubH) || !valid(l.SubV) || l.SubV > l.SubH) Refuse();
    // The predictor is undone over plain rows of pixels, a shape that subsampled blocks do not
    // have.
    if (l.Predictor && (l.SubH > 1 || l.SubV > 1)) Refuse();
    // Partial blocks at the right edge are stored whole: width 5 at 2 x 2 gives 3 blocks of 6
    // bytes, so a unit of 18 bytes covers two picture rows.
    const int64_t blocks = (l.Width + l.SubH - 1) / l.SubH;
    l.UnitBytes = CheckedRowBytes(blocks, int64_t{8} * (l.SubH * l.SubV + 2), 8, STIFFInvalid);
  } else {
    l.UnitBytes = CheckedRowBytes(l.Width, bitsPerPixel, 8, STIFFInvalid);
  }
  return l;
}

}  // namespace colvarin
