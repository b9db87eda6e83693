// PNG chunks: the raw chunk, the small chunk classes and the registry that
// picks a class by chunk type. The header and image data chunks have files of their own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Stream.h"
#include "platform/Types.h"

namespace colvarin {

class TPNGObject;

// Reads a 32-bit big-endian value (PNG's byte order).
inline uint32_t ReadBigEndian32(std::span<const uint8_t> B) { return LoadBE32(B); }

class TChunk : public TObject {
public:
  TChunk(TPNGObject& Owner, std::string Name) : Owner_(&Owner), Name_(std::move(Name)) {}
  std::string ClassName() const override { return "TChunk"; }

  // The 4-character chunk type.
  const std::string& Name() const { return Name_; }
  std::span<const uint8_t> Data() const { return Data_; }
  TPNGObject& Owner() const { return *Owner_; }

  // Reads Size data bytes and the CRC behind them, checks the CRC, then interprets the data.
  virtual void LoadFromStream(TStream& Stream, uint32_t Size);

protected:
  virtual void Interpret(TStream& /*Stream*/) {}

  std::vector<uint8_t> Data_;

private:
  TPNGObject* Owner_;
  std::string Name_;
};

class TChunkIEND : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunkIEND"; }
};

class TChunkPLTE : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunkPLTE"; }
  int Count() const { return Count_; }

protected:
  void Interpret(TStream& Stream) override;

private:
  int Count_ = 0;
};

class TChunktRNS : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunktRNS"; }
  // Transparency per palette index (255 past what the chunk holds); for greyscale
  // and colour images the chunk's raw bytes (the 16-bit key samples).
  const std::array<uint8_t, 256>& Values() const { return Values_; }
  bool SingleColorKey() const { return SingleColorKey_; }

protected:
  void Interpret(TStream& Stream) override;

private:
  std::array<uint8_t, 256> Values_{};
  bool SingleColorKey_ = false;
};

class TChunkgAMA : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunkgAMA"; }
  // Gamma x 100000.
  uint32_t Gamma() const { return Gamma_; }

protected:
  void Interpret(TStream& Stream) override;

private:
  uint32_t Gamma_ = 1;
};

class TChunkpHYs : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunkpHYs"; }
  uint32_t PPUnitX() const { return PPUnitX_; }
  uint32_t PPUnitY() const { return PPUnitY_; }
  uint8_t UnitType() const { return UnitType_; }

protected:
  void Interpret(TStream& Stream) override;

private:
  uint32_t PPUnitX_ = 0;
  uint32_t PPUnitY_ = 0;
  uint8_t UnitType_ = 0;
};

class TChunktIME : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunktIME"; }
  uint16_t Year() const { return Year_; }
  uint8_t Month() const { return Month_; }
  uint8_t Day() const { return Day_; }
  uint8_t Hour() const { return Hour_; }
  uint8_t Minute() const { return Minute_; }
  uint8_t Second() const { return Second_; }

protected:
  void Interpret(TStream& Stream) override;

private:
  uint16_t Year_ = 0;
  uint8_t Month_ = 0, Day_ = 0, Hour_ = 0, Minute_ = 0, Second_ = 0;
};

class TChunktEXt : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunktEXt"; }
  const std::string& Keyword() const { return Keyword_; }
  const std::string& Text() const { return Text_; }

protected:
  void Interpret(TStream& Stream) override;
  std::string Keyword_;
  std::string Text_;
};

class TChunkzTXt : public TChunktEXt {
public:
  using TChunktEXt::TChunktEXt;
  std::string ClassName() const override { return "TChunkzTXt"; }

  // Inflated text beyond this, counted over every compressed text of a file, is dropped:
  // the text has no effect on the picture and deflate can expand a small chunk a thousandfold.
  static constexpr size_t kMaxTextBytes = size_t{16} << 20;

protected:
  void Interpret(TStream& Stream) override;
};

// The registered class for a chunk type; a plain TChunk for unknown types.
std::unique_ptr<TChunk> CreateChunk(TPNGObject& Owner, const std::string& Name);

}  // namespace colvarin
