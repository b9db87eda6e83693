// The Truevision Targa file layout shared by both Targa readers: the 18-byte
// header and the run-length packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Stream.h"

namespace colvarin {

struct TTargaHeader {
  uint8_t IDLength = 0;
  uint8_t ColorMapType = 0;
  uint8_t ImageType = 0;
  uint16_t ColorMapStart = 0;
  uint16_t ColorMapLength = 0;
  uint8_t ColorMapEntrySize = 0;
  uint16_t XOrigin = 0;
  uint16_t YOrigin = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t PixelDepth = 0;
  uint8_t ImageDescriptor = 0;

  static constexpr int kSize = 18;
  void Read(std::span<const uint8_t, kSize> Bytes);
  void Write(TStream& Stream) const;
};

struct TTargaColor {
  uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// One colour-map entry of 2 bytes (five bits a channel, scaled by 8), 3 (blue, green, red)
// or 4 (and alpha).
TTargaColor TargaMapColor(std::span<const uint8_t> Entry);

struct TTargaPacketResult {
  size_t Consumed = 0;  // compressed bytes of the packets used, cut packets whole
  size_t Produced = 0;  // bytes written to the destination
};

// Decodes whole packets of BytesPerPixel-byte pixels until Dest is full. A packet that
// would overrun Dest is cut at its end and counts as consumed whole. Stops early, with
// Dest partly written, when Source ends inside a packet that Dest still needs.
TTargaPacketResult DecodeTargaPackets(std::span<const uint8_t> Source, std::span<uint8_t> Dest,
                                      int BytesPerPixel);

// Appends one row of BytesPerPixel-byte pixels as packets of at most 128 pixels.
void EncodeTargaPackets(std::span<const uint8_t> Row, int BytesPerPixel, std::vector<uint8_t>& Out);

// Whether a picture of that size may be allocated for a stream holding Available more
// bytes: run-length packets give at most 128 pixels for two bytes, and small pictures always pass.
bool TargaSizeFitsStream(int Width, int Height, int ImageType, int64_t Available);

}  // namespace colvarin
