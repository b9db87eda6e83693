// The logical screen descriptor and the global colour map.
#pragma once

#include "gif/GIFColorMap.h"
#include "gif/GIFItem.h"

namespace colvarin {

// The seven bytes of the logical screen descriptor, as in the file.
struct TGIFLogicalScreen {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t PackedFields = 0;
  uint8_t BackgroundColorIndex = 0;
  uint8_t AspectRatio = 0;
};

class TGIFHeader : public TGIFItem {
public:
  explicit TGIFHeader(TGIFImage* Picture);
  std::string ClassName() const override { return "TGIFHeader"; }

  TGIFGlobalColorMap& GlobalMap() { return GlobalMap_; }
  const TGIFGlobalColorMap& GlobalMap() const { return GlobalMap_; }
  void Clear();
  void Assign(const TPersistent* Source) override;
  void PrepareScreenDescriptor();
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;

  TGIFLogicalScreen LogicalScreen;

private:
  TGIFGlobalColorMap GlobalMap_;
};

}  // namespace colvarin
