/*
 * Reads and writes the bodies of the GIF extension blocks and supplies the class references that
 * create them. A load or save first lets the base class handle the introducer and label, then
 * treats its own fields, and lists of sub-blocks end at a zero length byte. Application extensions
 * add a step: the identifier selects the class, and virtual methods read and write the data after
 * it. The graphic control block also keeps its frame's ControlBlock_ and Transparent_ up to date.
 */
#include "gif/GIFExtensions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/GIFException.h"
#include "gif/GIFSubImage.h"
#include "platform/ByteOrder.h"

namespace colvarin {

namespace {
template <class T>
std::unique_ptr<TGIFExtension> Make(TGIFSubImage* Frame) {
  return std::make_unique<T>(Frame);
}

// A skip that would pass the end stops at the end, so missing padding bytes raise no error here.
void Skip(TStream& Stream, int64_t Count) {
  if (Count <= 0) return;
  Stream.Seek(std::min(Count, Stream.Size() - Stream.Position()), TSeekOrigin::soCurrent);
}

// Looks up 11-byte identifiers in the registry; a 10-byte one goes straight to the unknown class.
// Other sizes, or an identifier cut short at 11, rewind and answer Self. The remaining answers
// leave the position moved, so a caller that reads on must restore it.
const TGIFExtensionClass* ResolveApplication(const TGIFExtensionClass* Self, TStream& Stream) {
  const int64_t start = Stream.Position();
  const int size = ReadByteOrEnd(Stream);
  if (size < 0) return nullptr;
  uint8_t identifier[11];
  if (size == 10) {
    if (Stream.Read(identifier, 10) != 10) return nullptr;
    return TGIFUnknownAppExtension::Class();
  }
  if (size == 11 && Stream.Read(identifier, 11) == 11) {
    const TGIFExtensionClass* cls = FindAppExtension(identifier);
    return cls ? cls : TGIFUnknownAppExtension::Class();
  }
  Stream.SetPosition(start);
  return Self;
}
}  // namespace

// Graphic control.
const TGIFExtensionClass* TGIFGraphicControlExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFGraphicControlExtension", &Make<TGIFGraphicControlExtension>,
                                      &ResolveToSelf};
  return &cls;
}

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* Frame) : TGIFExtension(Frame) {
  // The first control block of a frame stays its ControlBlock_; a later one does not replace it.
  if (Frame_ && !Frame_->ControlBlock_) Frame_->ControlBlock_ = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  if (!Frame_) return;
  if (IsTransparent()) Frame_->Transparent_ = false;
  // Destroying a second control block must not drop the frame's pointer to the first.
  if (Frame_->ControlBlock_ == this) Frame_->ControlBlock_ = nullptr;
}

void TGIFGraphicControlExtension::SaveToStream(TStream& Stream) {
  TGIFExtension::SaveToStream(Stream);
  const uint8_t b[6] = {BlockSize, Flags, static_cast<uint8_t>(Delay), static_cast<uint8_t>(Delay >> 8),
                        TransparentColorIndex, Terminator};
  Stream.WriteBuffer(b, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  std::array<uint8_t, 6> b{};
  // Read is used so that a short block still loads, with zeros for what is missing. If the stream
  // ends after the bytes 4, 9, 10, Delay is 10, the index is 0 and Flags drops from 9 to 8.
  const int64_t got = Stream.Read(b.data(), 6);
  BlockSize = b[0];
  Flags = b[1];
  Delay = LoadLE16(b, 2);
  TransparentColorIndex = b[4];
  Terminator = b[5];
  if (got < 6) {
    // A block cut short makes no pixel transparent.
    Flags &= static_cast<uint8_t>(~0x01);
    ReportWarning(1, sOutOfData);
  } else if (IsTransparent() && Frame_) {
    Frame_->Transparent_ = true;
  }
}

void TGIFGraphicControlExtension::SetTransparent(bool Value) {
  if (Value)
    Flags |= 0x01;
  else
    Flags &= static_cast<uint8_t>(~0x01);
  if (Frame_) Frame_->Transparent_ = Value;
}

void TGIFGraphicControlExtension::SetTransparentIndex(int Value) {
  // The range is checked only when the active map has colors: with 4 of them, 3 is kept and 4
  // becomes 0 with a warning. The transparency flag is not touched; SetTransparent does that.
  const int count = Frame_ ? Frame_->ActiveMap().Count() : 0;
  if (Value >= count && count > 0) {
    ReportWarning(1, sBadColorIndex);
    Value = 0;
  }
  TransparentColorIndex = static_cast<uint8_t>(Value);
}

// Text in sub-blocks.
void ReadBlockText(TStream& Stream, std::vector<std::string>& Lines) {
  Lines.clear();
  int length = ReadByteOrEnd(Stream);
  while (length > 0) {
    char buffer[255];
    ReadExact(Stream, buffer, length);
    // The line ends at the first zero byte, but the whole sub-block has been read, so the next
    // byte is again a length.
    Lines.emplace_back(buffer, strnlen(buffer, static_cast<size_t>(length)));
    length = ReadByteOrEnd(Stream);
  }
}

// A line of 300 characters becomes blocks of 255 and 45 and reads back as two lines. An empty line
// writes nothing, since its length byte of 0 would end the list.
void WriteBlockText(TStream& Stream, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) {
    size_t pos = 0;
    while (pos < line.size()) {
      const size_t n = std::min<size_t>(line.size() - pos, 255);
      Stream.WriteByte(static_cast<uint8_t>(n));
      Stream.WriteBuffer(line.data() + pos, static_cast<int64_t>(n));
      pos += n;
    }
  }
  Stream.WriteByte(0);
}

// Plain text.
const TGIFExtensionClass* TGIFTextExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFTextExtension", &Make<TGIFTextExtension>, &ResolveToSelf};
  return &cls;
}

void TGIFTextExtension::SaveToStream(TStream& Stream) {
  TGIFExtension::SaveToStream(Stream);
  // The 16-bit fields go out low byte first. LoadFromStream reads the same offsets, 1, 3, 5 and 7,
  // then single bytes from 9, so both must change together.
  const uint8_t b[13] = {BlockSize,
                         static_cast<uint8_t>(Left), static_cast<uint8_t>(Left >> 8),
                         static_cast<uint8_t>(Top), static_cast<uint8_t>(Top >> 8),
                         static_cast<uint8_t>(Width), static_cast<uint8_t>(Width >> 8),
                         static_cast<uint8_t>(Height), static_cast<uint8_t>(Height >> 8),
                         CellWidth, CellHeight, ForegroundColorIndex, BackgroundColorIndex};
  Stream.WriteBuffer(b, 13);
  WriteBlockText(Stream, Lines);
}

void TGIFTextExtension::LoadFromStream(TStream& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  std::array<uint8_t, 13> b;
  ReadExact(Stream, b.data(), b.size());
  BlockSize = b[0];
  Left = LoadLE16(b, 1);
  Top = LoadLE16(b, 3);
  Width = LoadLE16(b, 5);
  Height = LoadLE16(b, 7);
  CellWidth = b[9];
  CellHeight = b[10];
  ForegroundColorIndex = b[11];
  BackgroundColorIndex = b[12];
  ReadBlockText(Stream, Lines);
}

// Comment.
const TGIFExtensionClass* TGIFCommentExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFCommentExtension", &Make<TGIFCommentExtension>, &ResolveToSelf};
  return &cls;
}

void TGIFCommentExtension::SaveToStream(TStream& Stream) {
  TGIFExtension::SaveToStream(Stream);
  WriteBlockText(Stream, Lines);
}

void TGIFCommentExtension::LoadFromStream(TStream& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  ReadBlockText(Stream, Lines);
}

// Application.
const TGIFExtensionClass* TGIFApplicationExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFApplicationExtension", &Make<TGIFApplicationExtension>,
                                      &ResolveApplication};
  return &cls;
}

void TGIFApplicationExtension::SaveToStream(TStream& Stream) {
  TGIFExtension::SaveToStream(Stream);
  // The identifier is saved with 11 bytes in every case; one loaded with 10 gets a zero byte at
  // its end.
  Stream.WriteByte(11);
  Stream.WriteBuffer(Identifier.data(), 11);
  WriteAppData(Stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& Stream) {
  TGIFExtension::LoadFromStream(Stream);
  const int size = ReadByteOrEnd(Stream);
  if (size < 0) throw GIFException(sOutOfData);
  Identifier.fill(0);
  if (size == 10) {
    ReadExact(Stream, Identifier.data(), 10);
  } else if (size < 10) {
    throw GIFException(sBadBlockSize);
  } else {
    ReadExact(Stream, Identifier.data(), 11);
    // An identifier field longer than 11 keeps its first 11 bytes: at size 14, the last 3 are
    // skipped so that ReadAppData starts on a length byte.
    Skip(Stream, size - 11);
  }
  ReadAppData(Stream);
}

void TGIFApplicationExtension::WriteAppData(TStream& Stream) {
  for (const TGIFBlock& block : Blocks) block.SaveToStream(Stream);
  Stream.WriteByte(0);
}

void TGIFApplicationExtension::ReadAppData(TStream& Stream) {
  Blocks.clear();
  int length = ReadByteOrEnd(Stream);
  while (length > 0) {
    TGIFBlock block(static_cast<uint8_t>(length));
    block.LoadFromStream(Stream);
    Blocks.push_back(std::move(block));
    length = ReadByteOrEnd(Stream);
  }
}

void TGIFBlock::SaveToStream(TStream& Stream) const {
  Stream.WriteByte(Size());
  Stream.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

// The caller has already read the length byte and sized Data by it, whereas SaveToStream writes
// that byte itself.
void TGIFBlock::LoadFromStream(TStream& Stream) { ReadExact(Stream, Data.data(), static_cast<int64_t>(Data.size())); }

// Looping.
const TGIFExtensionClass* TGIFAppExtNSLoop::Class() {
  static const TGIFExtensionClass cls{"TGIFAppExtNSLoop", &Make<TGIFAppExtNSLoop>, &ResolveApplication};
  return &cls;
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* Frame) : TGIFApplicationExtension(Frame) {
  std::memcpy(Identifier.data(), "NETSCAPE2.0", 11);
}

void TGIFAppExtNSLoop::WriteAppData(TStream& Stream) {
  // The 3 counts the bytes after it: the id 1 and the loop count, low byte first. A LoopCount of
  // 300 gives 3, 1, 44, 1.
  const uint8_t loop[4] = {3, 1, static_cast<uint8_t>(LoopCount), static_cast<uint8_t>(LoopCount >> 8)};
  Stream.WriteBuffer(loop, 4);
  if (BufferingSize != 0) {
    const uint8_t buffering[6] = {5, 2, static_cast<uint8_t>(BufferingSize), static_cast<uint8_t>(BufferingSize >> 8),
                                  static_cast<uint8_t>(BufferingSize >> 16), static_cast<uint8_t>(BufferingSize >> 24)};
    Stream.WriteBuffer(buffering, 6);
  }
  Stream.WriteByte(0);
}

void TGIFAppExtNSLoop::ReadAppData(TStream& Stream) {
  int length = ReadByteOrEnd(Stream);
  while (length > 0) {
    uint8_t id;
    ReadExact(Stream, &id, 1);
    // Only the low three bits choose the case, so an id of 65 is read as 1.
    switch (id & 7) {
      case 1: {
        if (length < 3) throw GIFException(sInvalidData);
        std::array<uint8_t, 2> b;
        ReadExact(Stream, b.data(), b.size());
        LoopCount = LoadLE16(b);
        // Length includes the id, so 3 bytes are used up by now. Skipping the rest puts the next
        // read on a length byte.
        Skip(Stream, length - 3);
        break;
      }
      case 2: {
        if (length < 5) throw GIFException(sInvalidData);
        std::array<uint8_t, 4> b;
        ReadExact(Stream, b.data(), b.size());
        BufferingSize = LoadLE32(b);
        Skip(Stream, length - 5);
        break;
      }
      default:
        Skip(Stream, length - 1);
        break;
    }
    length = ReadByteOrEnd(Stream);
  }
}

// Unknown application data is kept by the base class.
const TGIFExtensionClass* TGIFUnknownAppExtension::Class() {
  static const TGIFExtensionClass cls{"TGIFUnknownAppExtension", &Make<TGIFUnknownAppExtension>,
                                      &ResolveApplication};
  return &cls;
}

}  // namespace colvarin
