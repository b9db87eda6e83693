/*
 * Turns a chunk's raw bytes into a checked, typed object. CreateChunk picks the class by name,
 * LoadFromStream reads data and CRC, and only after a match does it call the virtual Interpret.
 * The overrides hand their results on through the owner: palette, gamma tables, text budget and
 * the header's alpha plane. Order between chunks matters: PLTE uses the gamma table as it stands
 * at that moment, and tRNS needs the header to know the colour type.
 */
#include "readers/PngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/LoadBudget.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "readers/PngCrc.h"
#include "readers/PngErrors.h"
#include "readers/PngHeader.h"
#include "readers/PngImageData.h"
#include "readers/PngObject.h"

namespace colvarin {

void TChunk::LoadFromStream(TStream& Stream, uint32_t Size) {
  // A chunk longer than the rest of the file cannot be read whole: its CRC cannot match.
  if (!CanYield(Stream, int64_t{Size} + 4)) throw EPngInvalidCRC(EPngInvalidCRCText);
  TranslateOutOfMemory([&] { Data_.resize(Size); });
  uint8_t crc[4];
  if (Stream.Read(Data_.data(), Size) != Size || Stream.Read(crc, 4) != 4)
    throw EPngInvalidCRC(EPngInvalidCRCText);
  // The CRC covers the type before the data, but not the length. Four characters are read whatever
  // the name's length, so Name_ must hold at least four.
  const auto* type = reinterpret_cast<const uint8_t*>(Name_.data());
  if (PngChunkCrc({type, 4}, Data_) != ReadBigEndian32(crc)) throw EPngInvalidCRC(EPngInvalidCRCText);
  Interpret(Stream);
}

void TChunkPLTE::Interpret(TStream&) {
  // An empty chunk passes and gives a palette without entries.
  if (Data_.size() % 3 != 0 || Data_.size() > 256 * 3) throw EPNGInvalidPalette(EPNGInvalidPaletteText);
  Count_ = static_cast<int>(Data_.size() / 3);
  const auto& lut = Owner().GammaLUT();
  std::vector<TPaletteEntry> entries(static_cast<size_t>(Count_));
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = {lut[Data_[i * 3]], lut[Data_[i * 3 + 1]], lut[Data_[i * 3 + 2]], 0};
  const TPalette palette(std::move(entries));
  Owner().SetPalette(&palette);
}

void TChunktRNS::Interpret(TStream&) {
  if (Data_.size() > 256) throw EPNGInvalidPalette(EPNGInvalidPaletteText);
  Values_.fill(255);
  // The size check above keeps this copy inside Values_.
  std::copy(Data_.begin(), Data_.end(), Values_.begin());
  const TChunkIHDR* header = Owner().Header();
  if (header && header->ColorType() == COLOR_PALETTE) {
    // A colour key only when one entry is fully transparent and all others opaque;
    // a single half-transparent entry is blended like any other alpha.
    const auto notOpaque = std::count_if(Data_.begin(), Data_.end(), [](uint8_t v) { return v != 255; });
    const bool oneClear = std::count(Data_.begin(), Data_.end(), uint8_t{0}) == 1;
    // Data 255, 0, 255 sets the flag; 255, 128 has no zero and 0, 0 has two entries that are not
    // opaque, so both leave it false.
    SingleColorKey_ = notOpaque == 1 && oneClear;
  } else {
    SingleColorKey_ = true;
  }
  // A 16-bit key is matched on whole samples, which the 8-bit rows no longer hold: the
  // rows mark each pixel clear or opaque as they are read.
  if (TChunkIHDR* h = Owner().Header(); h && h->BitDepth() == 16 && h->HasImage() &&
                                        (h->ColorType() == COLOR_GRAYSCALE || h->ColorType() == COLOR_RGB))
    TranslateOutOfMemory([&] { h->AlphaPlane().assign(static_cast<size_t>(h->Width()) * h->Height(), 255); });
}

void TChunkgAMA::Interpret(TStream&) {
  if (Data_.size() < 4) return;
  Gamma_ = LoadBE32(Data_);
  // Zero would make the exponent infinite, so the tables stay as they were.
  if (Gamma_ == 0) return;
  auto& lut = Owner().GammaLUT();
  auto& inverse = Owner().InverseGammaLUT();
  // A stored 45455 gives an exponent of about 1 and leaves samples unchanged; 100000 gives 1 /
  // 2.2, which lifts sample 64 to 136.
  const double exponent = 1.0 / (Gamma_ / 100000.0 * 2.2);
  for (int i = 0; i < 256; ++i) {
    const double v = std::floor(std::pow(i / 255.0, exponent) * 255.0 + 0.5);
    const auto corrected = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    lut[static_cast<size_t>(i)] = corrected;
    // When several samples map to one value the highest wins; values that no sample reaches keep
    // their earlier inverse entry.
    inverse[corrected] = static_cast<uint8_t>(i);
  }
}

void TChunkpHYs::Interpret(TStream&) {
  if (Data_.size() != 9) return;
  PPUnitX_ = LoadBE32(Data_, 0);
  PPUnitY_ = LoadBE32(Data_, 4);
  UnitType_ = Data_[8];
}

void TChunktIME::Interpret(TStream&) {
  if (Data_.size() != 7) return;
  Year_ = LoadBE16(Data_);
  Month_ = Data_[2];
  Day_ = Data_[3];
  Hour_ = Data_[4];
  Minute_ = Data_[5];
  Second_ = Data_[6];
}

void TChunktEXt::Interpret(TStream&) {
  const auto zero = std::find(Data_.begin(), Data_.end(), uint8_t{0});
  Keyword_.assign(Data_.begin(), zero);
  // Without a zero byte the whole chunk is the keyword and the text is empty; the test avoids
  // stepping past the end.
  Text_.assign(zero == Data_.end() ? zero : zero + 1, Data_.end());
}

void TChunkzTXt::Interpret(TStream&) {
  const auto zero = std::find(Data_.begin(), Data_.end(), uint8_t{0});
  Keyword_.assign(Data_.begin(), zero);
  Text_.clear();
  const size_t keywordEnd = static_cast<size_t>(zero - Data_.begin());
  // A missing zero byte also ends here, since keywordEnd then equals the size. The byte after the
  // zero is the compression method, where 0 means deflate.
  if (keywordEnd + 2 > Data_.size() || Data_[keywordEnd + 1] != 0) return;

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return;
  z.next_in = Data_.data() + keywordEnd + 2;
  z.avail_in = static_cast<uInt>(Data_.size() - keywordEnd - 2);
  char buffer[4096];
  int result = Z_OK;
  TLoadBudget& budget = Owner().TextBudget();
  const auto limit = static_cast<size_t>(budget.Left());
  while (result == Z_OK && Text_.size() < limit) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    Text_.append(buffer, sizeof buffer - z.avail_out);
    // Input that runs out before the stream's end is no error: the text so far is kept.
    if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  // Damaged data, unlike a cut-off stream, discards the whole text.
  if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) Text_.clear();
  // The loop adds up to 4096 bytes a round and can overshoot: with a limit of 5000, two full
  // rounds give 8192, cut back here.
  if (Text_.size() > limit) Text_.resize(limit);
  budget.Charge(static_cast<int64_t>(Text_.size()));
}

namespace {

// Gives every class a creator of the same signature, so that plain function pointers fit the
// table.
template <class T>
std::unique_ptr<TChunk> Make(TPNGObject& Owner, const std::string& Name) {
  return std::make_unique<T>(Owner, Name);
}

struct RegisteredChunk {
  const char* Name;
  std::unique_ptr<TChunk> (*Create)(TPNGObject&, const std::string&);
};

constexpr RegisteredChunk kChunkRegistry[] = {
    {"IEND", Make<TChunkIEND>}, {"IHDR", Make<TChunkIHDR>}, {"IDAT", Make<TChunkIDAT>},
    {"PLTE", Make<TChunkPLTE>}, {"gAMA", Make<TChunkgAMA>}, {"tRNS", Make<TChunktRNS>},
    {"pHYs", Make<TChunkpHYs>}, {"tIME", Make<TChunktIME>}, {"tEXt", Make<TChunktEXt>},
    {"zTXt", Make<TChunkzTXt>},
};

}  // namespace

std::unique_ptr<TChunk> CreateChunk(TPNGObject& Owner, const std::string& Name) {
  for (const RegisteredChunk& r : kChunkRegistry)
    if (Name == r.Name) return r.Create(Owner, Name);
  // A plain TChunk still reads its data and checks the CRC; its Interpret does nothing.
  return std::make_unique<TChunk>(Owner, Name);
}

}  // namespace colvarin
