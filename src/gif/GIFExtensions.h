// The extension blocks the program knows: graphic control, plain text, comment and
// application extensions (looping, and unknown ones kept byte for byte).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/GIFExtension.h"

namespace colvarin {

class TGIFGraphicControlExtension : public TGIFExtension {
public:
  // The frame's control block when it has none yet.
  explicit TGIFGraphicControlExtension(TGIFSubImage* Frame);
  // A transparent block takes the frame's transparency with it; the control block, the
  // frame's control block.
  ~TGIFGraphicControlExtension() override;
  std::string ClassName() const override { return "TGIFGraphicControlExtension"; }
  static const TGIFExtensionClass* Class();
  uint8_t BlockLabel() const override { return 0xF9; }
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  bool IsTransparent() const { return (Flags & 0x01) != 0; }
  void SetTransparent(bool Value);
  uint8_t TransparentIndex() const { return TransparentColorIndex; }
  // An index beyond a non-empty active map warns and stores 0.
  void SetTransparentIndex(int Value);
  uint16_t DelayHundredths() const { return Delay; }
  void SetDelayHundredths(uint16_t Value) { Delay = Value; }
  bool UserInput() const { return (Flags & 0x02) != 0; }
  TDisposalKind Disposal() const { return static_cast<TDisposalKind>((Flags >> 2) & 7); }
  void SetDisposal(int Value) { Flags = static_cast<uint8_t>((Flags & 0xE3) | ((Value << 2) & 0x1C)); }

  // The six body bytes as stored.
  uint8_t BlockSize = 4;
  uint8_t Flags = 0;
  uint16_t Delay = 0;
  uint8_t TransparentColorIndex = 0;
  uint8_t Terminator = 0;
};

// Lines carried in data sub-blocks, one line per sub-block.
void ReadBlockText(TStream& Stream, std::vector<std::string>& Lines);
void WriteBlockText(TStream& Stream, const std::vector<std::string>& Lines);

class TGIFTextExtension : public TGIFExtension {
public:
  explicit TGIFTextExtension(TGIFSubImage* Frame) : TGIFExtension(Frame) {}
  std::string ClassName() const override { return "TGIFTextExtension"; }
  static const TGIFExtensionClass* Class();
  uint8_t BlockLabel() const override { return 0x01; }
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  std::vector<std::string> Lines;
  uint8_t BlockSize = 12;
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  uint8_t CellWidth = 0, CellHeight = 0;
  uint8_t ForegroundColorIndex = 0, BackgroundColorIndex = 0;
};

class TGIFCommentExtension : public TGIFExtension {
public:
  explicit TGIFCommentExtension(TGIFSubImage* Frame) : TGIFExtension(Frame) {}
  std::string ClassName() const override { return "TGIFCommentExtension"; }
  static const TGIFExtensionClass* Class();
  uint8_t BlockLabel() const override { return 0xFE; }
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  std::vector<std::string> Lines;
};

using TGIFApplicationIdentifier = std::array<uint8_t, 11>;

// One data sub-block: 1 to 255 bytes.
struct TGIFBlock {
  explicit TGIFBlock(uint8_t Size) : Data(Size, 0) {}
  uint8_t Size() const { return static_cast<uint8_t>(Data.size()); }
  void SaveToStream(TStream& Stream) const;
  void LoadFromStream(TStream& Stream);
  std::vector<uint8_t> Data;
};

// An application block whose identifier could not be refined (an unusual block size)
// keeps its data sub-blocks as they are, like an unknown one.
class TGIFApplicationExtension : public TGIFExtension {
public:
  explicit TGIFApplicationExtension(TGIFSubImage* Frame) : TGIFExtension(Frame) {}
  std::string ClassName() const override { return "TGIFApplicationExtension"; }
  static const TGIFExtensionClass* Class();
  uint8_t BlockLabel() const override { return 0xFF; }
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;
  virtual void WriteAppData(TStream& Stream);
  virtual void ReadAppData(TStream& Stream);

  // 8 bytes of application identifier, 3 of authentication code.
  TGIFApplicationIdentifier Identifier{};
  // The data sub-blocks of classes that do not interpret them.
  std::vector<TGIFBlock> Blocks;
};

class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
  explicit TGIFAppExtNSLoop(TGIFSubImage* Frame);
  std::string ClassName() const override { return "TGIFAppExtNSLoop"; }
  static const TGIFExtensionClass* Class();
  void WriteAppData(TStream& Stream) override;
  void ReadAppData(TStream& Stream) override;

  uint16_t LoopCount = 0;  // 0: without end
  uint32_t BufferingSize = 0;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
  explicit TGIFUnknownAppExtension(TGIFSubImage* Frame) : TGIFApplicationExtension(Frame) {}
  std::string ClassName() const override { return "TGIFUnknownAppExtension"; }
  static const TGIFExtensionClass* Class();
};

}  // namespace colvarin
