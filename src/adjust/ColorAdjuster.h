// The colour-adjustment engine behind the adjustment view: every adjustment
// setting, the noise layer, the neighbourhood effect bitmap, and the rendering
// of a 24-bit source into the displayed picture.
#pragma once

#include <cstdint>
#include <memory>

#include "adjust/NoiseRandom.h"
#include "platform/Bitmap.h"

namespace colvarin {

class TColorAdjuster {
public:
  // The seed of the noise generator; tests pass their own to repeat a noise layer.
  static constexpr uint64_t kDefaultSeed = 0x436F6C766172696EULL;

  explicit TColorAdjuster(uint64_t Seed = kDefaultSeed);
  ~TColorAdjuster();
  TColorAdjuster(const TColorAdjuster&) = delete;
  TColorAdjuster& operator=(const TColorAdjuster&) = delete;

  // Tone and colour settings, read by stages A to F.
  int PicBrightness() const { return Brightness_; }
  void SetPicBrightness(int Value);  // -255..255
  int PicContrast() const { return Contrast_; }
  void SetPicContrast(int Value);  // >= -255
  int PicSaturation() const { return Saturation_; }
  void SetPicSaturation(int Value);  // >= -255
  int PicLightness() const { return Lightness_; }
  void SetPicLightness(int Value);  // <= 255
  int PicDarkness() const { return Darkness_; }
  void SetPicDarkness(int Value);  // <= 255
  bool PicGrayScale() const { return GrayScale_; }
  void SetPicGrayScale(bool Value);
  int PicSplitlight() const { return Splitlight_; }
  void SetPicSplitlight(int Value);  // 0..10
  bool PicInvert() const { return Invert_; }
  void SetPicInvert(bool Value);
  int PicPosterize() const { return Posterize_; }
  void SetPicPosterize(int Value);  // >= 0; clears PicSolorize
  int PicSolorize() const { return Solorize_; }
  void SetPicSolorize(int Value);  // 0..255; clears PicPosterize

  // Noise kinds exclude each other; setting either drops the noise layer.
  int PicColorNoise() const { return ColorNoise_; }
  void SetPicColorNoise(int Value);  // >= 0; clears PicMonoNoise
  int PicMonoNoise() const { return MonoNoise_; }
  void SetPicMonoNoise(int Value);  // >= 0; clears PicColorNoise

  // Neighbourhood effects exclude one another; setting any clears the other six
  // and drops the effect bitmap.
  bool PicEmboss() const { return Emboss_; }
  void SetPicEmboss(bool Value);
  int PicMosaic() const { return Mosaic_; }
  void SetPicMosaic(int Value);  // >= 0; with a source size, at most max(width, height)
  int PicSplitBlur() const { return SplitBlur_; }
  void SetPicSplitBlur(int Value);  // 0..255
  int PicGaussianBlur() const { return GaussianBlur_; }
  void SetPicGaussianBlur(int Value);  // 0..50
  int PicAntiAlias() const { return AntiAlias_; }
  void SetPicAntiAlias(int Value);  // 0..50
  int PicTrace() const { return Trace_; }
  void SetPicTrace(int Value);  // 0..10
  int PicTile() const { return Tile_; }
  void SetPicTile(int Value);  // >= 0; with a source size, see EffectiveTileCount

  // The size of the loaded source, 0 x 0 when there is none. The mosaic and
  // tile setters need it; ApplyEffects records it too.
  void SetSourceSize(int Width, int Height);
  int SourceWidth() const { return SourceWidth_; }
  int SourceHeight() const { return SourceHeight_; }

  // A new source: the noise layer and the effect bitmap are dropped and rebuilt
  // at the next rendering.
  void SourceChanged();

  // Renders Source (converted to 24 bits when it is another format) into Picture,
  // which becomes pf24bit of the source's size. Builds a missing noise layer or
  // effect bitmap first. An empty source leaves Picture untouched. Writes pixels
  // only: the caller repaints. One rendering at a time per adjuster.
  void ApplyEffects(const TBitmap& Source, TBitmap& Picture);

  // The persistent layers, or null when there is none.
  const TBitmap* NoiseBitmap() const { return Noise_.get(); }
  const TBitmap* EffectBitmap() const { return Effect_.get(); }

  // True when a rendering gives the source's own pixels: every setting at its
  // neutral value, no noise and no neighbourhood effect.
  bool Neutral() const;

  // Upper bound on the threads of one rendering (1 renders on the caller's
  // thread only). The bytes do not depend on it.
  void SetMaxThreads(int Value);
  int MaxThreads() const { return MaxThreads_; }

  // Restarts the noise generator.
  void SetSeed(uint64_t Seed) { Random_ = TNoiseRandom(Seed); }

private:
  void ClearEffects();
  void DropNoise() { Noise_.reset(); }
  void DropEffect() { Effect_.reset(); }
  void BuildNoise(int Width, int Height);
  bool EffectActive() const;
  void BuildEffect(const TBitmap& Source);
  int TileForSize(int Value) const;

  int Brightness_ = 0;
  int Contrast_ = 0;
  int Saturation_ = 0;
  int Lightness_ = 0;
  int Darkness_ = 0;
  bool GrayScale_ = false;
  int Splitlight_ = 0;
  bool Invert_ = false;
  int Posterize_ = 0;
  int Solorize_ = 0;
  int ColorNoise_ = 0;
  int MonoNoise_ = 0;
  bool Emboss_ = false;
  int Mosaic_ = 0;
  int SplitBlur_ = 0;
  int GaussianBlur_ = 0;
  int AntiAlias_ = 0;
  int Trace_ = 0;
  int Tile_ = 0;
  // The tile count last given to SetPicTile, until the effect is built: the tile
  // takes its size from it even when the stored count was reduced.
  int TileRequest_ = 0;

  int SourceWidth_ = 0;
  int SourceHeight_ = 0;
  int MaxThreads_ = 1;
  TNoiseRandom Random_;
  std::unique_ptr<TBitmap> Noise_;
  std::unique_ptr<TBitmap> Effect_;
};

}  // namespace colvarin
