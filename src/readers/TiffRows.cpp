/*
 * Rewrites one row of interleaved samples as grey or blue-first pixels, or undoes its differencing
 * in place, which must happen before a conversion reads the row. TSampleWalk supplies the strides,
 * so extra samples are stepped over and one loop serves both depths. CMYK and 16-bit differencing
 * need whole values and rebuild them from both bytes. TTIFFYCbCr does its floating-point work
 * once, leaving lookups, additions and a shift for each pixel.
 */
#include "readers/TiffRows.h"

#include <cmath>

namespace colvarin {

namespace {

// Clamps before the cast, because converting an out-of-range double to uint8_t is undefined.
uint8_t ClampByte(double V) {
  const double r = std::nearbyint(V);  // halves to even
  return static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

// Offset of a sample's most significant byte and the step between samples.
struct TSampleWalk {
  // Step must stay declared before Pixel, which is computed from it. For 16-bit "II" RGB, High is
  // 1, Step 2 and Pixel 6: the samples are read at bytes 1, 3 and 5.
  size_t High, Step, Pixel;
  explicit TSampleWalk(const TTIFFSamples& S)
      : High(S.BitsPerSample == 16 && !S.BigEndian ? 1 : 0),
        Step(S.BitsPerSample == 16 ? 2 : 1),
        Pixel(Step * static_cast<size_t>(S.SamplesPerPixel)) {}
};

}  // namespace

void TIFFRowToGrey8(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S) {
  const TSampleWalk w(S);
  const uint8_t* in = Row.data() + w.High;
  for (size_t x = 0; x < static_cast<size_t>(S.Width); ++x, in += w.Pixel) Line[x] = *in;
}

void TIFFRowRGBToBGR(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S) {
  const TSampleWalk w(S);
  const uint8_t* in = Row.data() + w.High;
  uint8_t* out = Line.data();
  for (int x = 0; x < S.Width; ++x, in += w.Pixel, out += 3) {
    out[0] = in[2 * w.Step];
    out[1] = in[w.Step];
    out[2] = in[0];
  }
}

// Reads a fourth sample, so SamplesPerPixel must be at least 4. Alpha is copied as stored and the
// colours are not scaled by it.
void TIFFRowRGBAToBGRA(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S) {
  const TSampleWalk w(S);
  const uint8_t* in = Row.data() + w.High;
  uint8_t* out = Line.data();
  for (int x = 0; x < S.Width; ++x, in += w.Pixel, out += 4) {
    out[0] = in[2 * w.Step];
    out[1] = in[w.Step];
    out[2] = in[0];
    out[3] = in[3 * w.Step];
  }
}

void TIFFRowCMYKToBGR(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S) {
  const TSampleWalk w(S);
  const uint8_t* in = Row.data();
  uint8_t* out = Line.data();
  const bool wide = S.BitsPerSample == 16;
  const auto sample = [&](const uint8_t* P, size_t I) -> int64_t {
    const uint8_t* s = P + I * w.Step;
    return wide ? (S.BigEndian ? (s[0] << 8) | s[1] : (s[1] << 8) | s[0]) : s[0];
  };
  for (int x = 0; x < S.Width; ++x, in += w.Pixel, out += 3) {
    const int64_t k = sample(in, 3);
    for (size_t c = 0; c < 3; ++c) {
      const int64_t v = sample(in, c);
      // X*K/full rounded to nearest: full is odd, so no value falls half-way.
      const int64_t full = wide ? 65535 : 255;
      // With v and k both 128: 256 - (16384 + 127) / 255 = 192, so the channel becomes 63. Wide
      // products reach 65535 x 65535, which needs the 64-bit type.
      int64_t ink = v + k - (v * k + full / 2) / full;
      if (wide) ink >>= 8;
      const int64_t value = 255 - ink;
      out[2 - c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  }
}

void TIFFRowLabToBGR(std::span<const uint8_t> Row, std::span<uint8_t> Line, const TTIFFSamples& S) {
  const TSampleWalk w(S);
  const uint8_t* in = Row.data();
  uint8_t* out = Line.data();
  for (int x = 0; x < S.Width; ++x, in += w.Pixel, out += 3) {
    const double l = in[0] / 2.55;
    const double a = static_cast<int8_t>(in[1]);
    const double b = static_cast<int8_t>(in[2]);
    double X, Y, Z;
    // Near black the cube gives way to a straight line; at this limit both branches give Y of
    // about 0.00886.
    if (l < 7.9996) {
      Y = l / 903.3;
      X = Y + a / 3893.5;
      Z = Y - b / 1557.4;
    } else {
      const double f = (l + 16) / 116;
      X = std::pow(f + a / 500, 3);
      Y = f * f * f;
      Z = std::pow(f - b / 200, 3);
    }
    // X, Y and Z are relative to white: l = 100 with a and b 0 makes all three 1, and red is 255 x
    // 0.999, rounded to 255.
    out[2] = ClampByte(255 * (2.998 * X - 1.458 * Y - 0.541 * Z));
    out[1] = ClampByte(255 * (-0.952 * X + 1.893 * Y + 0.059 * Z));
    out[0] = ClampByte(255 * (0.099 * X - 0.198 * Y + 1.099 * Z));
  }
}

// Goes left to right, since each sum needs the restored sample before it; the first pixel is
// stored as it is. Grey bytes 10, 5, 250 become 10, 15, 9.
void TIFFUndoPredictor(std::span<uint8_t> Row, const TTIFFSamples& S) {
  const size_t spp = static_cast<size_t>(S.SamplesPerPixel);
  const size_t samples = static_cast<size_t>(S.Width) * spp;
  if (S.BitsPerSample == 8) {
    uint8_t* p = Row.data();
    for (size_t i = spp; i < samples; ++i) p[i] = static_cast<uint8_t>(p[i] + p[i - spp]);
  } else if (S.BitsPerSample == 16) {
    uint8_t* p = Row.data();
    const size_t hi = S.BigEndian ? 0 : 1, lo = 1 - hi;
    for (size_t i = spp; i < samples; ++i) {
      uint8_t* cur = p + 2 * i;
      const uint8_t* prev = p + 2 * (i - spp);
      // Adds whole values so that a carry reaches the high byte: 0x00FF + 0x0001 gives 0x0100. The
      // casts drop bit 16.
      const unsigned v = ((cur[hi] << 8) | cur[lo]) + ((prev[hi] << 8) | prev[lo]);
      cur[hi] = static_cast<uint8_t>(v >> 8);
      cur[lo] = static_cast<uint8_t>(v);
    }
  }
}

// Divides by the green coefficient, which must not be 0; TStripConverter substitutes default
// coefficients in that case.
TTIFFYCbCr::TTIFFYCbCr(std::array<double, 3> Coefficients, std::array<double, 6> Reference) {
  const double lr = Coefficients[0], lg = Coefficients[1], lb = Coefficients[2];
  // Maps Black to 0 and White to Range. Values outside that span run past the range, and ToBGR
  // clamps the final sums.
  const auto scale = [&](int V, int Black, int White, double Range) {
    const double span = Reference[static_cast<size_t>(White)] - Reference[static_cast<size_t>(Black)];
    return span == 0 ? 0.0 : (V - Reference[static_cast<size_t>(Black)]) * Range / span;
  };
  // With reference 128 to 255 and lr 0.299, Cr 128 adds nothing to red, while Cr 255 scales to 127
  // and adds 127 x 1.402, rounded to 178.
  for (int v = 0; v < 256; ++v) {
    const double y = scale(v, 0, 1, 255);
    const double cb = scale(v, 2, 3, 127);
    const double cr = scale(v, 4, 5, 127);
    const size_t i = static_cast<size_t>(v);
    Luma_[i] = static_cast<int>(std::lround(y));
    CbBlue_[i] = static_cast<int>(std::lround(cb * (2 - 2 * lb)));
    CrRed_[i] = static_cast<int>(std::lround(cr * (2 - 2 * lr)));
    // G = Y - (lb * B' + lr * R') / lg with B' = Cb (2 - 2 lb), R' = Cr (2 - 2 lr), in 16.16 fixed point.
    CbGreen_[i] = static_cast<int>(std::lround(-cb * lb * (2 - 2 * lb) / lg * 65536.0));
    // The half that rounds the sum rides on the Cr table.
    CrGreen_[i] = static_cast<int>(std::lround(-cr * lr * (2 - 2 * lr) / lg * 65536.0)) + 32768;
  }
}

}  // namespace colvarin
