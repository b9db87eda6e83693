// TIFF files put together tag by tag for the reader tests, in either byte order. Lists that
// do not fit in an entry's four bytes go after the directory, strip data after them.
#pragma once

#include <cstdint>
#include <vector>

#include "readers/TiffDirectory.h"

namespace colvarin::test {

class TiffBuilder {
public:
  using Bytes = std::vector<uint8_t>;

  explicit TiffBuilder(bool BigEndian = false) : BigEndian_(BigEndian) {}

  // An entry holding Values, of Type (BYTE, SHORT or LONG).
  TiffBuilder& Tag(uint16_t Tag, uint16_t Type, std::vector<uint32_t> Values) {
    Entries_.push_back({Tag, Type, static_cast<uint32_t>(Values.size()), std::move(Values), false, 0});
    return *this;
  }
  // An entry whose count and value field are given as they are: a forged position or count.
  TiffBuilder& RawTag(uint16_t Tag, uint16_t Type, uint32_t Count, uint32_t Value) {
    Entries_.push_back({Tag, Type, Count, {}, true, Value});
    return *this;
  }
  // StripOffsets (filled in at Build) and, unless left out, StripByteCounts, both of Type.
  TiffBuilder& Strips(std::vector<Bytes> Data, uint16_t Type = tyLong, bool ByteCounts = true) {
    Strips_ = std::move(Data);
    std::vector<uint32_t> counts;
    for (const Bytes& s : Strips_) counts.push_back(static_cast<uint32_t>(s.size()));
    Tag(ttStripOffsets, Type, std::vector<uint32_t>(Strips_.size(), 0));
    if (ByteCounts) Tag(ttStripByteCounts, Type, counts);
    return *this;
  }
  TiffBuilder& Version(uint16_t Value) {
    Version_ = Value;
    return *this;
  }

  // The usual tags of a picture: size, samples and their bits, photometric, compression.
  TiffBuilder& Picture(uint32_t Width, uint32_t Height, uint32_t Samples, uint32_t Bits, uint32_t Photometric,
                       uint32_t Compression = 1) {
    Tag(ttImageWidth, tyLong, {Width}).Tag(ttImageLength, tyLong, {Height});
    Tag(ttBitsPerSample, tyShort, std::vector<uint32_t>(Samples, Bits));
    Tag(ttCompression, tyShort, {Compression}).Tag(ttPhotometric, tyShort, {Photometric});
    return Tag(ttSamplesPerPixel, tyShort, {Samples});
  }

  Bytes Build() const {
    Bytes out;
    out.push_back(BigEndian_ ? 'M' : 'I');
    out.push_back(BigEndian_ ? 'M' : 'I');
    Put(out, 2, Version_);
    Put(out, 4, 8);
    std::vector<Entry> entries = Entries_;
    // Overflowing lists after the directory, strips after them.
    size_t at = 8 + 2 + 12 * entries.size() + 4;
    std::vector<size_t> listAt(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].Raw && Size(entries[i]) > 4) {
        listAt[i] = at;
        at += Size(entries[i]);
      }
    std::vector<uint32_t> stripAt;
    for (const Bytes& s : Strips_) {
      stripAt.push_back(static_cast<uint32_t>(at));
      at += s.size();
    }
    for (Entry& e : entries)
      if (e.Tag == ttStripOffsets && !e.Raw) e.Values = stripAt;

    Put(out, 2, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      Put(out, 2, e.Tag);
      Put(out, 2, e.Type);
      Put(out, 4, e.Count);
      if (e.Raw) {
        Put(out, 4, e.RawValue);
      } else if (listAt[i] != 0) {
        Put(out, 4, listAt[i]);
      } else {
        Bytes inline4;
        PutValues(inline4, e);
        inline4.resize(4, 0);
        out.insert(out.end(), inline4.begin(), inline4.end());
      }
    }
    Put(out, 4, 0);
    for (size_t i = 0; i < entries.size(); ++i)
      if (listAt[i] != 0) PutValues(out, entries[i]);
    for (const Bytes& s : Strips_) out.insert(out.end(), s.begin(), s.end());
    return out;
  }

private:
  struct Entry {
    uint16_t Tag, Type;
    uint32_t Count;
    std::vector<uint32_t> Values;
    bool Raw;
    uint32_t RawValue;
  };
  static size_t Size(const Entry& E) { return E.Values.size() * static_cast<size_t>(TIFFTypeSize(E.Type)); }
  void Put(Bytes& Out, int Bytes, uint64_t V) const {
    for (int i = 0; i < Bytes; ++i) {
      const int shift = BigEndian_ ? 8 * (Bytes - 1 - i) : 8 * i;
      Out.push_back(static_cast<uint8_t>(V >> shift));
    }
  }
  void PutValues(Bytes& Out, const Entry& E) const {
    for (const uint32_t v : E.Values) Put(Out, TIFFTypeSize(E.Type), v);
  }

  bool BigEndian_;
  uint16_t Version_ = 42;
  std::vector<Entry> Entries_;
  std::vector<Bytes> Strips_;
};

}  // namespace colvarin::test
