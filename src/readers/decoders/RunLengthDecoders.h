// The run-length decoders of the extra readers. Each stops at the end of its packed data
// (SGI and CUT rows also at their end byte) and reports nothing.
#pragma once

#include "readers/decoders/Decoder.h"

namespace colvarin {

// PackBits (TIFF compression 32773, Photoshop): signed n; 0..127 copies n + 1 bytes,
// -1..-127 repeats the next byte 1 - n times, -128 does nothing.
class TPackbitsRLE : public TDecoder {
public:
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;
};

// PCX run-length as the extra PCX readers use it: b below 0xC0 is a literal, otherwise a run
// of (b & 0x3F) copies of the next byte; 0xC0 is an empty run that swallows the next byte.
class TPCXRLE : public TDecoder {
public:
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;
};

// One SGI channel row: count = b & 0x7F, 0 ends the row, bit 7 copies count samples, clear
// repeats the next sample. With 2-byte samples the packets are big-endian words (count and
// flag in the low byte) and only each sample's high byte is output.
class TSGIRLE : public TDecoder {
public:
  explicit TSGIRLE(int SampleSize = 1) : SampleSize_(SampleSize == 2 ? 2 : 1) {}
  void SetSampleSize(int Size) { SampleSize_ = Size == 2 ? 2 : 1; }
  int SampleSize() const { return SampleSize_; }
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;

private:
  int SampleSize_;
};

// One Dr. Halo CUT row: two length bytes, then packets until a 0 byte; count = b & 0x7F,
// bit 7 repeats the next byte count times, clear copies count bytes. Consumed reaches just
// past the row's end byte, where the next row starts.
class TCUTRLE : public TDecoder {
public:
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;
};

// RLA run-length: signed n; below 0 copies -n bytes, 0 or more repeats the next byte n + 1 times.
class TRLADecoder : public TDecoder {
public:
  TDecodeResult Decode(std::span<const uint8_t> Source, std::span<uint8_t> Dest) override;
};

}  // namespace colvarin
