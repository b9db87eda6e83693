// Plays the records of a Windows metafile (from its standard header on) into a device.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

class TGdiDevice;

class TWmfPlayer {
public:
  // EInvalidGraphic when a record is cut short or runs past the metafile.
  static void Play(std::span<const uint8_t> Wmf, TGdiDevice& Device);
};

}  // namespace colvarin
