// Settings shared by the GIF picture and the colour reduction: how a picture's
// colours are reduced to a palette and how the pixels are mapped onto it.
#pragma once

#include <cstdint>

namespace colvarin {

enum class TReductionMethod : uint8_t {
  rdNone,
  rdSystem20,
  rdHalftone,
  rdSystemGray4,
  rdBlackWhite,
  rdGray256,
  rdWeb216,
  rdOctree,
  rdOctreeSystem,
  rdGivenPalette,
};
using enum TReductionMethod;

enum class TDitherKind : uint8_t {
  dkNearest,
  dkFloydSteinberg,
  dkStucki,
  dkSierra,
  dkJarvisJudiceNinke,
  dkStevensonArce,
  dkBurkes,
};
using enum TDitherKind;

}  // namespace colvarin
