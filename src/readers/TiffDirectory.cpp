/*
 * Reads the first directory of a TIFF stream and answers questions about its tags. Read must come
 * first: it keeps the stream, the base position, the byte order and the sorted entries that the
 * lookups share. Find locates an entry; Value and Count need no more than that, while List and
 * Rationals may go back to the stream through ReadAt. The stream must therefore outlive these
 * calls, and they move its position.
 */
#include "readers/TiffDirectory.h"

#include <algorithm>
#include <array>

#include "platform/ByteOrder.h"
#include "platform/Exceptions.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

// The range is checked before memory is taken, so a huge Size from a damaged entry raises a read
// error and not a huge allocation.
std::vector<uint8_t> TTIFFDirectory::ReadAt(uint32_t Offset, uint64_t Size) const {
  const int64_t at = Base_ + Offset;
  // The first test has to come first: with at past the end, the difference would be negative and
  // turn into a huge unsigned number.
  if (at > Stream_->Size() || Size > static_cast<uint64_t>(Stream_->Size() - at)) throw EReadError(SReadError);
  std::vector<uint8_t> bytes = AllocateBytes(static_cast<int64_t>(Size));
  Stream_->SetPosition(at);
  Stream_->ReadBuffer(bytes.data(), static_cast<int64_t>(Size));
  return bytes;
}

void TTIFFDirectory::Read(TStream& Stream) {
  Stream_ = &Stream;
  // File offsets count from the header, so a TIFF that starts in the middle of a stream is read
  // correctly.
  Base_ = Stream.Position();
  std::array<uint8_t, TTIFFHeader::kSize> raw;
  Stream.ReadBuffer(raw.data(), raw.size());
  Header_.Read(raw);
  if (Header_.Version != 42) throw Exception(STIFFInvalid);
  const bool be = Header_.BigEndian;
  const std::vector<uint8_t> countBytes = ReadAt(Header_.FirstIFD, 2);
  const uint16_t count = Load16(countBytes, 0, be);
  const std::vector<uint8_t> bytes = ReadAt(Header_.FirstIFD + 2, uint64_t{count} * 12);
  Entries_.assign(count, {});
  for (size_t i = 0; i < count; ++i) {
    TTIFFEntry& e = Entries_[i];
    e.Tag = Load16(bytes, i * 12, be);
    e.Type = Load16(bytes, i * 12 + 2, be);
    e.Count = Load32(bytes, i * 12 + 4, be);
    // Kept as raw bytes, since type and count decide whether they are the value itself or an
    // offset to it.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * 12 + 8), 4, e.Value);
  }
  // The standard wants ascending tags; a writer that broke the order still gets its tags found.
  std::stable_sort(Entries_.begin(), Entries_.end(),
                   [](const TTIFFEntry& A, const TTIFFEntry& B) { return A.Tag < B.Tag; });
}

// The binary search depends on the sort in Read, and of duplicate tags the first in the file is
// returned. The pointer is valid until Entries_ is filled again.
const TTIFFEntry* TTIFFDirectory::Find(uint16_t Tag) const {
  const auto it = std::lower_bound(Entries_.begin(), Entries_.end(), Tag,
                                   [](const TTIFFEntry& E, uint16_t T) { return E.Tag < T; });
  return it != Entries_.end() && it->Tag == Tag ? &*it : nullptr;
}

// Gives Default for a missing tag, another type or a count other than 1. Signed values are not
// sign-extended: a tySByte of -1 comes back as 255.
uint32_t TTIFFDirectory::Value(uint16_t Tag, uint32_t Default) const {
  const TTIFFEntry* e = Find(Tag);
  if (!e || e->Count != 1) return Default;
  const bool be = Header_.BigEndian;
  switch (e->Type) {
    case tyByte: case tySByte: return e->Value[0];
    case tyShort: case tySShort: return Load16(e->Value, 0, be);
    case tyLong: case tySLong: return Load32(e->Value, 0, be);
    default: return Default;
  }
}

uint32_t TTIFFDirectory::Count(uint16_t Tag, uint32_t Default) const {
  const TTIFFEntry* e = Find(Tag);
  if (!e) return Default;
  switch (e->Type) {
    case tyByte: case tySByte: case tyShort: case tySShort: case tyLong: case tySLong: return e->Count;
    default: return Default;
  }
}

std::vector<uint32_t> TTIFFDirectory::List(uint16_t Tag) const {
  const TTIFFEntry* e = Find(Tag);
  if (!e) return {};
  const int size = TIFFTypeSize(e->Type);
  if (size == 0 || size == 8 || e->Type == tyAscii || e->Type == tyUndefined) return {};
  // Worked out in 64 bits: 0x40000000 entries of four bytes would wrap to 0 in 32 and pass for an
  // inline value.
  const uint64_t total = uint64_t{e->Count} * static_cast<uint64_t>(size);
  const bool be = Header_.BigEndian;
  std::vector<uint8_t> stored;
  std::span<const uint8_t> bytes;
  // Up to four bytes sit in the entry itself: two shorts fit, three need six bytes and are fetched
  // by offset.
  if (total <= 4) {
    bytes = std::span<const uint8_t>(e->Value, static_cast<size_t>(total));
  } else {
    stored = ReadAt(Load32(e->Value, 0, be), total);
    bytes = stored;
  }
  return TranslateOutOfMemory([&] {
    // Each element takes four bytes here, so a list of bytes needs four times the memory that
    // ReadAt needed.
    std::vector<uint32_t> values(e->Count);
    for (size_t i = 0; i < values.size(); ++i) {
      const size_t at = i * static_cast<size_t>(size);
      values[i] = size == 1 ? bytes[at] : size == 2 ? Load16(bytes, at, be) : Load32(bytes, at, be);
    }
    return values;
  });
}

std::vector<double> TTIFFDirectory::Rationals(uint16_t Tag) const {
  const TTIFFEntry* e = Find(Tag);
  // One rational takes eight bytes and cannot fit inside the entry, so the value is read as an
  // offset. More than 64 of them count as no list.
  if (!e || e->Type != tyRational || e->Count == 0 || e->Count > 64) return {};
  const bool be = Header_.BigEndian;
  const std::vector<uint8_t> bytes = ReadAt(Load32(e->Value, 0, be), uint64_t{e->Count} * 8);
  std::vector<double> values;
  for (size_t i = 0; i < e->Count; ++i) {
    const uint32_t denominator = Load32(bytes, i * 8 + 4, be);
    // One zero denominator discards the whole list, so callers never get a partial one.
    if (denominator == 0) return {};
    // The numerator comes first: stored as 300 and 2, the pair gives 150.
    values.push_back(static_cast<double>(Load32(bytes, i * 8, be)) / denominator);
  }
  return values;
}

}  // namespace colvarin
