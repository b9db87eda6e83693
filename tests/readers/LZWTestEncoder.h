// A plain LZW encoder for the decoder tests, built on a map rather than the decoders' table,
// in TIFF's flavour (most significant bit first, early width change) or GIF's.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace colvarin::test {

enum class LZWFlavour { Tiff, Gif };

struct LZWCodeWriter {
  LZWFlavour Flavour;
  std::vector<uint8_t> Out{};
  uint64_t Bits = 0;
  int Pending = 0;

  void Put(int Code, int Width) {
    if (Flavour == LZWFlavour::Tiff) {
      Bits = (Bits << Width) | static_cast<uint64_t>(Code);
      Pending += Width;
      while (Pending >= 8) {
        Pending -= 8;
        Out.push_back(static_cast<uint8_t>(Bits >> Pending));
      }
    } else {
      Bits |= static_cast<uint64_t>(Code) << Pending;
      Pending += Width;
      while (Pending >= 8) {
        Out.push_back(static_cast<uint8_t>(Bits));
        Bits >>= 8;
        Pending -= 8;
      }
    }
  }
  std::vector<uint8_t> Flush() {
    if (Pending > 0) Put(0, 8 - Pending % 8);
    return Out;
  }
};

// Code width the decoder uses for its next code, given how many entries it holds.
inline int LZWWidthFor(LZWFlavour Flavour, int CodeSize, int NextFree) {
  int width = Flavour == LZWFlavour::Tiff ? 9 : CodeSize + 1;
  // TIFF changes width one code early.
  const int early = Flavour == LZWFlavour::Tiff ? 1 : 0;
  while (width < 12 && NextFree + early >= (1 << width)) ++width;
  return width;
}

// Encodes Data. When the table is full, either sends a clear code or goes on with the
// table as it stands (the GIF "deferred clear").
inline std::vector<uint8_t> LZWEncode(LZWFlavour Flavour, const std::vector<uint8_t>& Data, int CodeSize = 8,
                                      bool ClearWhenFull = true) {
  const int clear = Flavour == LZWFlavour::Tiff ? 256 : 1 << CodeSize;
  LZWCodeWriter writer{Flavour};
  std::map<std::pair<int, uint8_t>, int> table;
  int next = clear + 2;  // the encoder's next entry
  int sent = 0;          // codes sent since the last clear
  auto decoderNext = [&] { return std::min(4096, clear + 2 + std::max(0, sent - 1)); };
  auto emit = [&](int Code) {
    writer.Put(Code, LZWWidthFor(Flavour, CodeSize, decoderNext()));
    ++sent;
  };
  emit(clear);
  sent = 0;
  int prefix = -1;
  for (const uint8_t c : Data) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    if (auto it = table.find({prefix, c}); it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[{prefix, c}] = next++;
    } else if (ClearWhenFull) {
      emit(clear);
      table.clear();
      next = clear + 2;
      sent = 0;
    }
    prefix = c;
  }
  if (prefix >= 0) emit(prefix);
  emit(clear + 1);
  return writer.Flush();
}

}  // namespace colvarin::test
