// Feeds arbitrary bytes to the Photo CD reader, once as they are and once laid into a disc
// image that passes the signature: the first byte picks the resolution and the orientation,
// the next two how much of the image is cut off, the rest is the image data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GraphicFuzz.h"
#include "readers/PcdGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace colvarin;
  fuzz::LoadAndLook<TPCDGraphic>(Data, Size);
  if (Size < 3) return 0;
  static constexpr size_t kImageAt[] = {8192, 47104, 196608};
  static constexpr size_t kImageBytes[] = {192 * 128 * 3 / 2, 384 * 256 * 3 / 2, 768 * 512 * 3 / 2};
  const int resolution = Data[0] % 4;  // 3 is refused
  TPCDGraphic picture;
  picture.SetResolution(resolution);
  // The larger images are the same decoding at four and sixteen times the cost of the
  // smallest, which would slow every run down; the disc reaches past the orientation byte.
  if (resolution == 1 || resolution == 2) return 0;
  constexpr size_t kOrientationEnd = 194636;
  const size_t full = std::max(kOrientationEnd, kImageAt[std::min(resolution, 2)] + kImageBytes[std::min(resolution, 2)]);
  std::vector<uint8_t> disc(full - std::min<size_t>(full, (size_t{Data[1]} << 8 | Data[2]) * 16), 0);
  if (disc.size() >= 2055) std::memcpy(disc.data() + 2048, "PCD_IPI", 7);
  if (disc.size() > 194635) disc[194635] = static_cast<uint8_t>(Data[0] >> 2);
  const size_t at = kImageAt[std::min(resolution, 2)];
  if (at < disc.size()) std::copy_n(Data + 3, std::min(Size - 3, disc.size() - at), disc.begin() + static_cast<std::ptrdiff_t>(at));
  fuzz::LoadAndLook(disc.data(), disc.size(), picture);
  return 0;
}
