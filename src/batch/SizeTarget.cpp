/*
 * Finds a lossy level and a scale that bring a GIF under a byte limit, by optimising copies and
 * measuring each one. FitScaled tries the levels at full size first, then bisects the scale at the
 * strongest level, and last looks for the mildest level at that scale. FitPicture feeds it GIFs
 * made from a bitmap. Both bisections rely on the size changing in one direction.
 */
#include "batch/SizeTarget.h"

#include <algorithm>
#include <optional>
#include <string>

#include "batch/ResampleBitmap.h"
#include "gif/GIFOptimizeScreens.h"
#include "platform/CountingStream.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace {


struct TTrial {
  std::unique_ptr<TGIFImage> GIF;
  int64_t Bytes = 0;
};

// Works on a copy, because Base has to stay unoptimised for the next level tried.
TTrial AtLevel(const TGIFImage& Base, int Lossy) {
  auto gif = std::make_unique<TGIFImage>();
  gif->Assign(&Base);
  gif->CompressionKind = Base.CompressionKind;
  OptimizeScreens(*gif, Lossy);
  const int64_t bytes = GIFBytes(*gif);
  return {std::move(gif), bytes};
}

// The smallest level that fits, by bisection: the file shrinks as the level grows.
// None when the strongest does not fit; Smallest is then its size.
std::optional<TTrial> SmallestLevel(const TGIFImage& Base, int64_t MaxBytes, int& Level, int64_t& Smallest) {
  // The strongest level goes first: if it is too large, one trial settles that no level will do.
  TTrial strongest = AtLevel(Base, kMaxLossy);
  Smallest = strongest.Bytes;
  if (strongest.Bytes > MaxBytes) return std::nullopt;
  TTrial lossless = AtLevel(Base, 0);
  if (lossless.Bytes <= MaxBytes) {
    Level = 0;
    return lossless;
  }
  int low = 0, high = kMaxLossy;
  TTrial best = std::move(strongest);
  // Throughout, low is too large and high fits, with best holding the trial made at high; they end
  // as neighbours.
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    TTrial trial = AtLevel(Base, middle);
    if (trial.Bytes <= MaxBytes) {
      high = middle;
      best = std::move(trial);
    } else {
      low = middle;
    }
  }
  Level = high;
  return best;
}

[[noreturn]] void CannotFit(int64_t MaxBytes, int64_t Smallest, const std::string& How) {
  throw Exception("the GIF cannot be made to fit in " + std::to_string(MaxBytes) + " bytes: the smallest reached is " +
                  std::to_string(Smallest) + " bytes (" + How + ")");
}

}  // namespace

// Writes the whole GIF to a stream that counts, so the size includes everything the real file will
// hold.
int64_t GIFBytes(TGIFImage& GIF) {
  TCountingStream count;
  GIF.SaveToStream(count);
  return count.Bytes;
}

std::unique_ptr<TGIFImage> FitScaled(const TGIFImage& Full, int64_t MaxBytes,
                                     const std::function<std::unique_ptr<TGIFImage>(int Percent)>& Scaled,
                                     TSizeChoice& Chosen) {
  int level = 0;
  int64_t smallest = 0;
  if (std::optional<TTrial> fit = SmallestLevel(Full, MaxBytes, level, smallest)) {
    Chosen = {level, 100, fit->Bytes};
    return std::move(fit->GIF);
  }
  // The largest scale that fits at the strongest level: 1 % fits or nothing does.
  const TTrial tiniest = AtLevel(*Scaled(1), kMaxLossy);
  if (tiniest.Bytes > MaxBytes)
    CannotFit(MaxBytes, tiniest.Bytes, "lossy " + std::to_string(kMaxLossy) + ", scale 1 %");
  // 1 % is known to fit and 100 % not to. If 50 % fits, 75 % is tried next.
  int low = 1, high = 100;
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    if (AtLevel(*Scaled(middle), kMaxLossy).Bytes <= MaxBytes)
      low = middle;
    else
      high = middle;
  }
  // This scale fitted at the strongest level, so a level is found again; Scaled must give the same
  // frames for the same percent.
  std::optional<TTrial> fit = SmallestLevel(*Scaled(low), MaxBytes, level, smallest);
  Chosen = {level, low, fit->Bytes};
  return std::move(fit->GIF);
}

std::unique_ptr<TGIFImage> FitPicture(TBitmap& Picture, int64_t MaxBytes,
                                      const std::function<std::unique_ptr<TGIFImage>(TBitmap&)>& Make,
                                      TSizeChoice& Chosen) {
  // Each scale is resampled from the full picture, so no loss builds up from one trial to the
  // next.
  return FitScaled(*Make(Picture), MaxBytes, [&](int Percent) {
    TBitmap smaller;
    ResampleBitmap(Picture, smaller, Percent / 100.0);
    return Make(smaller);
  }, Chosen);
}

}  // namespace colvarin
