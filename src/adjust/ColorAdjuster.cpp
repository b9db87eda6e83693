/*
 * Keeps the adjustment settings and renders a source picture through them into a displayed one.
 * Setters clamp and store values, and those for noise and effects also drop the layer they made
 * stale. A rendering rebuilds a missing layer, takes the effect bitmap or the source as its base,
 * and sends each row with its noise through the tone tables. Layers last between renderings, so
 * changing a tone setting reuses them, and a source replaced by one of the same size has to be
 * announced through SourceChanged.
 */
#include "adjust/ColorAdjuster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "adjust/NeighbourhoodEffects.h"
#include "adjust/NoiseLayer.h"
#include "adjust/PixelStages.h"
#include "adjust/RowThreads.h"

namespace colvarin {

TColorAdjuster::TColorAdjuster(uint64_t Seed) : MaxThreads_(DefaultRenderThreads()), Random_(Seed) {}

TColorAdjuster::~TColorAdjuster() = default;

void TColorAdjuster::SetPicBrightness(int Value) { Brightness_ = std::clamp(Value, -255, 255); }
// The one-sided bounds sit where a setting has its full effect: contrast -255 moves a channel of
// 200 by -73 to 127, and darkness 255 takes it to 0.
void TColorAdjuster::SetPicContrast(int Value) { Contrast_ = std::max(Value, -255); }
void TColorAdjuster::SetPicSaturation(int Value) { Saturation_ = std::max(Value, -255); }
void TColorAdjuster::SetPicLightness(int Value) { Lightness_ = std::min(Value, 255); }
void TColorAdjuster::SetPicDarkness(int Value) { Darkness_ = std::min(Value, 255); }
void TColorAdjuster::SetPicGrayScale(bool Value) { GrayScale_ = Value; }
void TColorAdjuster::SetPicSplitlight(int Value) { Splitlight_ = std::clamp(Value, 0, 10); }
void TColorAdjuster::SetPicInvert(bool Value) { Invert_ = Value; }

void TColorAdjuster::SetPicPosterize(int Value) {
  Posterize_ = std::max(Value, 0);
  // Cleared even when Value is 0, so at most one of the two is ever set.
  Solorize_ = 0;
}

void TColorAdjuster::SetPicSolorize(int Value) {
  Solorize_ = std::clamp(Value, 0, 255);
  Posterize_ = 0;
}

void TColorAdjuster::SetPicColorNoise(int Value) {
  ColorNoise_ = std::max(Value, 0);
  MonoNoise_ = 0;
  // The generator is not rewound, so giving the same level again still yields a different layer.
  DropNoise();
}

void TColorAdjuster::SetPicMonoNoise(int Value) {
  MonoNoise_ = std::max(Value, 0);
  ColorNoise_ = 0;
  DropNoise();
}

// Every effect setter starts here, so even a value of 0 switches off whichever effect was active.
void TColorAdjuster::ClearEffects() {
  Emboss_ = false;
  Mosaic_ = SplitBlur_ = GaussianBlur_ = AntiAlias_ = Trace_ = Tile_ = TileRequest_ = 0;
  DropEffect();
}

void TColorAdjuster::SetPicEmboss(bool Value) {
  ClearEffects();
  Emboss_ = Value;
}

void TColorAdjuster::SetPicMosaic(int Value) {
  ClearEffects();
  Mosaic_ = std::max(Value, 0);
  // A 640 x 480 source limits a request of 1000 to 640; without a size the bound waits for
  // BuildEffect.
  if (SourceWidth_ > 0 && SourceHeight_ > 0) Mosaic_ = std::min(Mosaic_, std::max(SourceWidth_, SourceHeight_));
}

void TColorAdjuster::SetPicSplitBlur(int Value) {
  ClearEffects();
  SplitBlur_ = std::clamp(Value, 0, 255);
}

void TColorAdjuster::SetPicGaussianBlur(int Value) {
  ClearEffects();
  GaussianBlur_ = std::clamp(Value, 0, 50);
}

void TColorAdjuster::SetPicAntiAlias(int Value) {
  ClearEffects();
  AntiAlias_ = std::clamp(Value, 0, 50);
}

void TColorAdjuster::SetPicTrace(int Value) {
  ClearEffects();
  Trace_ = std::clamp(Value, 0, 10);
}

void TColorAdjuster::SetPicTile(int Value) {
  ClearEffects();
  TileRequest_ = std::max(Value, 0);
  Tile_ = TileForSize(TileRequest_);
}

int TColorAdjuster::TileForSize(int Value) const {
  // Without a known size the count is kept as asked, to be reduced when the effect is built.
  if (Value <= 0 || SourceWidth_ <= 0 || SourceHeight_ <= 0) return Value;
  return EffectiveTileCount(SourceWidth_, SourceHeight_, Value);
}

void TColorAdjuster::SetSourceSize(int Width, int Height) {
  SourceWidth_ = std::max(Width, 0);
  SourceHeight_ = std::max(Height, 0);
}

void TColorAdjuster::SourceChanged() {
  // Another source rebuilds the tile from the count as it is stored now.
  TileRequest_ = 0;
  DropNoise();
  DropEffect();
}

void TColorAdjuster::SetMaxThreads(int Value) { MaxThreads_ = std::max(Value, 1); }

bool TColorAdjuster::EffectActive() const {
  return Emboss_ || Mosaic_ > 0 || SplitBlur_ > 0 || GaussianBlur_ > 0 || AntiAlias_ > 0 || Trace_ > 0 ||
         Tile_ > 0;
}

void TColorAdjuster::BuildNoise(int Width, int Height) {
  auto noise = std::make_unique<TBitmap>(Width, Height, pf24bit);
  // Relies on the caller having checked that one of the two levels is above 0.
  const bool mono = ColorNoise_ == 0;
  FillNoise(*noise, mono ? MonoNoise_ : ColorNoise_, mono, Random_);
  Noise_ = std::move(noise);
}

void TColorAdjuster::BuildEffect(const TBitmap& Source) {
  // The effects work in place, so they get a copy and the source's pixels stay intact.
  auto effect = std::make_unique<TBitmap>(Source.Width(), Source.Height(), pf24bit);
  for (int y = 0; y < Source.Height(); ++y) {
    const auto from = Source.Row(y);
    std::copy(from.begin(), from.end(), effect->Row(y).begin());
  }
  // The first active effect wins; the setters keep at most one active anyway.
  if (Emboss_) {
    EmbossEffect(*effect);
  } else if (Mosaic_ > 0) {
    // Set before the source was known, the block size meets its bound only now.
    Mosaic_ = std::min(Mosaic_, std::max(Source.Width(), Source.Height()));
    MosaicEffect(*effect, Mosaic_);
  } else if (SplitBlur_ > 0) {
    SplitBlurEffect(*effect, SplitBlur_);
  } else if (GaussianBlur_ > 0) {
    GaussianBlurEffect(*effect, GaussianBlur_);
  } else if (AntiAlias_ > 0) {
    AntiAliasEffect(*effect, AntiAlias_);
  } else if (Trace_ > 0) {
    TraceEffect(*effect, Trace_);
  } else if (Tile_ > 0) {
    const int count = TileRequest_ > 0 ? TileRequest_ : Tile_;
    // Tile_ may drop to 0 here: the rendering then takes the source as its base.
    Tile_ = EffectiveTileCount(Source.Width(), Source.Height(), count);
    TileEffect(*effect, count);
  }
  TileRequest_ = 0;
  Effect_ = std::move(effect);
}

namespace {

// Layer must not be null; the callers test it first.
bool SameSize(const TBitmap* Layer, const TBitmap& Source) {
  return Layer->Width() == Source.Width() && Layer->Height() == Source.Height();
}

}  // namespace

bool TColorAdjuster::Neutral() const {
  return Brightness_ == 0 && Contrast_ == 0 && Saturation_ == 0 && Lightness_ == 0 && Darkness_ == 0 &&
         !GrayScale_ && Splitlight_ == 0 && !Invert_ && Posterize_ == 0 && Solorize_ == 0 && ColorNoise_ == 0 &&
         MonoNoise_ == 0 && !EffectActive();
}

void TColorAdjuster::ApplyEffects(const TBitmap& Source, TBitmap& Picture) {
  if (Source.Empty()) return;
  // Rows are read as three bytes a pixel: any other format is widened first.
  std::unique_ptr<TBitmap> widened;
  const TBitmap* source = &Source;
  if (Source.PixelFormat() != pf24bit) {
    widened = std::make_unique<TBitmap>();
    ConvertPixelFormat(Source, *widened, pf24bit);
    source = widened.get();
  }
  const int w = source->Width(), h = source->Height();
  SetSourceSize(w, h);
  // Layers made for a picture of another size would be read past their rows.
  if (Noise_ && !SameSize(Noise_.get(), *source)) DropNoise();
  if (Effect_ && !SameSize(Effect_.get(), *source)) DropEffect();

  if ((ColorNoise_ > 0 || MonoNoise_ > 0) && !Noise_) BuildNoise(w, h);
  if (EffectActive() && !Effect_) BuildEffect(*source);
  const TBitmap& base = EffectActive() ? *Effect_ : *source;

  // This must come before the row pointers are taken. If Picture is the source in another format,
  // the rows below come from the widened copy, so replacing its bitmap loses nothing.
  if (Picture.PixelFormat() != pf24bit || Picture.Width() != w || Picture.Height() != h)
    Picture.TakeFrom(TBitmap(w, h, pf24bit));

  std::vector<const uint8_t*> in(h), noise(h, nullptr);
  std::vector<uint8_t*> out(h);
  for (int y = 0; y < h; ++y) {
    in[y] = base.ScanLine(y);
    out[y] = Picture.ScanLine(y);
    // Rows left null tell RenderRow to skip the noise.
    if (Noise_) noise[y] = Noise_->ScanLine(y);
  }
  // Decided only after BuildEffect, since a tile count reduced to 0 there can make the settings
  // neutral.
  if (Neutral()) {
    // The stages would give every pixel back as it is.
    if (&Picture != source) ForEachRowBlock(h, w, MaxThreads_, [&](int First, int End) {
        for (int y = First; y < End; ++y) std::memcpy(out[y], in[y], static_cast<size_t>(w) * 3);
      });
    return;
  }
  // The values are positional and must follow the field order of TToneSettings; swapping two
  // integers would still compile.
  const TPixelStages stages({Brightness_, Contrast_, Saturation_, Lightness_, Darkness_, GrayScale_, Splitlight_,
                             Invert_, Posterize_, Solorize_});
  // Each row depends only on its own base and noise rows and on tables that no longer change, so
  // the split into blocks does not alter the bytes.
  ForEachRowBlock(h, w, MaxThreads_, [&](int First, int End) {
    for (int y = First; y < End; ++y) stages.RenderRow(in[y], noise[y], out[y], w);
  });
}

}  // namespace colvarin
