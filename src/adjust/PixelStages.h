// The per-pixel stages of a rendering (tone steps, noise, offsets, split light,
// grey or saturation, invert) as tables computed once per rendering.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace colvarin {

struct TToneSettings {
  int Brightness = 0;
  int Contrast = 0;
  int Saturation = 0;
  int Lightness = 0;
  int Darkness = 0;
  bool GrayScale = false;
  int Splitlight = 0;
  bool Invert = false;
  int Posterize = 0;
  int Solorize = 0;
};

class TPixelStages {
public:
  explicit TPixelStages(const TToneSettings& Settings);

  // Renders Width pixels of blue-green-red bytes. Noise is the matching row of
  // the noise layer, or null. Out may equal Base.
  void RenderRow(const uint8_t* Base, const uint8_t* Noise, uint8_t* Out, int Width) const;

private:
  enum class TFinal : uint8_t { Plain, Grey, Saturate };
  template <bool Solarize, bool WithNoise, TFinal Final>
  void Render(const uint8_t* Base, const uint8_t* Noise, uint8_t* Out, int Width) const;

  // Values that stage C may produce before its byte clamp, once noise (0..255)
  // is added, lie in -256..511 after the table clamps below.
  static constexpr int kBias = 256;
  static constexpr int kSpan = 768;

  bool Solarize_ = false;
  int SolarizeAbove_ = 255;  // pixels whose channel average exceeds this are inverted
  TFinal Final_ = TFinal::Plain;

  std::array<int16_t, 256> Offset_{};     // stages A and C before the clamp, kept in -256..256
  std::array<uint8_t, 256> ToneByte_{};   // stages A, C and D without noise
  std::array<uint8_t, kSpan> ToneNoisy_{};  // clamp and stage D of Offset + noise + kBias
  std::array<uint8_t, 766> Third_{};      // (R + G + B) div 3
  std::vector<uint8_t> Saturated_;        // stages E and F, index m * 256 + c; filled when saturating
  std::array<uint8_t, 256> Invert_{};     // stage F alone
};

}  // namespace colvarin
