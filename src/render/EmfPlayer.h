// Plays the records of an enhanced metafile into a device.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

class TGdiDevice;

class TEmfPlayer {
public:
  // EInvalidGraphic when a record is cut short or runs past the metafile.
  static void Play(std::span<const uint8_t> Emf, TGdiDevice& Device);
};

}  // namespace colvarin
