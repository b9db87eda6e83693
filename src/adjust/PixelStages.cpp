/*
 * Turns the tone settings into lookup tables once and then renders rows by indexing them, so that
 * a pixel costs mostly table reads. A pixel is first inverted if it is bright enough for
 * solarizing, then goes through the tone table with or without noise, and ends in grey, saturated
 * or plain output with the final inversion. The constructor fills the tables and rendering changes
 * none of them, so one object can serve several rows at once.
 */
#include "adjust/PixelStages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace colvarin {

namespace {

constexpr int ClampByte(int64_t V) { return V < 0 ? 0 : (V > 255 ? 255 : static_cast<int>(V)); }

// Stage A's posterize step on one channel; the result may exceed 255.
int64_t Posterized(int C, int P) {
  // With P 60, 100 becomes 120; with P 100, 255 rounds up to 300, and Offsets takes it unclamped.
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(C) / P)) * P;
}

// Stage C without noise, before the clamp. 64 bits: contrast has no upper bound
// and lightness and darkness no lower one.
int64_t Offsets(int64_t C, const TToneSettings& S) {
  int64_t t = 0;
  if (S.Contrast != 0) {
    // Moves channels away from 127: at contrast 51, 200 gains 14 and 50 loses 15.
    t = (std::abs(127 - C) * S.Contrast) / 255;
    if (C <= 127) t = -t;
  }
  const int64_t l = ((255 - C) * S.Lightness) / 255;
  const int64_t d = (-(C * S.Darkness)) / 255;
  return C + t + l + d + S.Brightness;
}

// Lifts the mid tones and keeps both ends: 128 becomes 181, while 0 and 255 stay.
int SplitLight(int C) {
  return static_cast<int>(std::nearbyint(std::sin(C / 255.0 * std::numbers::pi / 2) * 255));
}

}  // namespace

TPixelStages::TPixelStages(const TToneSettings& S) {
  Solarize_ = S.Posterize == 0 && S.Solorize != 0;
  SolarizeAbove_ = 255 - S.Solorize;
  Final_ = S.GrayScale ? TFinal::Grey : (S.Saturation != 0 ? TFinal::Saturate : TFinal::Plain);

  std::array<uint8_t, 256> split{};
  for (int c = 0; c < 256; ++c) {
    int v = c;
    for (int i = 0; i < S.Splitlight; ++i) v = SplitLight(v);
    split[c] = static_cast<uint8_t>(v);
  }
  for (int c = 0; c < 256; ++c) {
    const int64_t a = S.Posterize != 0 ? Posterized(c, S.Posterize) : c;
    const int64_t v = Offsets(a, S);
    // Nothing is lost by this clamp: with noise up to 255, -256 still ends below 0 and 256 above
    // 255. The largest index is then 256 + 255 + 256 = 767, the last of kSpan.
    Offset_[c] = static_cast<int16_t>(std::clamp<int64_t>(v, -kBias, kBias));
    ToneByte_[c] = split[ClampByte(v)];
  }
  for (int i = 0; i < kSpan; ++i) ToneNoisy_[i] = split[ClampByte(i - kBias)];
  for (int i = 0; i < 766; ++i) Third_[i] = static_cast<uint8_t>(i / 3);
  for (int c = 0; c < 256; ++c) Invert_[c] = static_cast<uint8_t>(S.Invert ? 255 - c : c);
  if (Final_ == TFinal::Saturate) {
    // One table over (average, channel) saves the per-pixel division.
    const int64_t factor = int64_t{S.Saturation} + 255;
    Saturated_.resize(256 * 256);
    // Saturation 255 doubles the distance from the average, so c 120 at m 100 gives 140; -255
    // gives m, plain grey.
    for (int m = 0; m < 256; ++m)
      for (int c = 0; c < 256; ++c)
        Saturated_[m * 256 + c] = Invert_[ClampByte((c - m) * factor / 255 + m)];
  }
}

template <bool Solarize, bool WithNoise, TPixelStages::TFinal Final>
void TPixelStages::Render(const uint8_t* Base, const uint8_t* Noise, uint8_t* Out, int Width) const {
  for (int x = 0; x < Width; ++x, Base += 3, Out += 3) {
    // All three channels are read before any is written, which lets Out equal Base.
    int b = Base[0], g = Base[1], r = Base[2];
    if constexpr (Solarize) {
      // With Solorize 55 the limit is 200, so an average of 201 or more inverts the pixel.
      if (SolarizeAbove_ < Third_[b + g + r]) {
        b = 255 - b;
        g = 255 - g;
        r = 255 - r;
      }
    }
    if constexpr (WithNoise) {
      b = ToneNoisy_[Offset_[b] + Noise[0] + kBias];
      g = ToneNoisy_[Offset_[g] + Noise[1] + kBias];
      r = ToneNoisy_[Offset_[r] + Noise[2] + kBias];
      Noise += 3;
    } else {
      b = ToneByte_[b];
      g = ToneByte_[g];
      r = ToneByte_[r];
    }
    if constexpr (Final == TFinal::Grey) {
      const auto y = static_cast<int>(std::nearbyint(0.3 * r + 0.59 * g + 0.11 * b));
      Out[0] = Out[1] = Out[2] = Invert_[ClampByte(y)];
    } else if constexpr (Final == TFinal::Saturate) {
      const uint8_t* saturated = Saturated_.data() + 256 * Third_[b + g + r];
      Out[0] = saturated[b];
      Out[1] = saturated[g];
      Out[2] = saturated[r];
    } else {
      Out[0] = Invert_[b];
      Out[1] = Invert_[g];
      Out[2] = Invert_[r];
    }
  }
}

void TPixelStages::RenderRow(const uint8_t* Base, const uint8_t* Noise, uint8_t* Out, int Width) const {
  // One instantiation per combination keeps the per-pixel loop free of setting tests.
  using F = TFinal;
  const bool n = Noise != nullptr;
  auto pick = [&]<bool S, bool N>() {
    switch (Final_) {
      case F::Plain: Render<S, N, F::Plain>(Base, Noise, Out, Width); break;
      case F::Grey: Render<S, N, F::Grey>(Base, Noise, Out, Width); break;
      case F::Saturate: Render<S, N, F::Saturate>(Base, Noise, Out, Width); break;
    }
  };
  if (Solarize_) {
    // The template arguments cannot be deduced, so the call operator is named explicitly.
    n ? pick.template operator()<true, true>() : pick.template operator()<true, false>();
  } else {
    n ? pick.template operator()<false, true>() : pick.template operator()<false, false>();
  }
}

}  // namespace colvarin
