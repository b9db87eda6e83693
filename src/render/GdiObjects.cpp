/*
 * Supplies the predefined drawing objects and stores those a metafile creates, by handle. A slot
 * whose Kind is Free is empty: Add() reuses the first such slot, Put() writes the slot it is told,
 * Get() reports an empty one as null, and Delete() empties one without moving the others, so their
 * handles stay valid.
 */
#include "render/GdiObjects.h"

namespace colvarin {

std::optional<TGdiObject> StockObject(uint32_t Index) {
  TGdiObject o;
  auto brush = [&](uint32_t Style, uint32_t Color) {
    o.Kind = TGdiObject::TKind::Brush;
    o.Brush = {Style, Color, 0, {}};
    return o;
  };
  auto pen = [&](uint32_t Style, uint32_t Color) {
    o.Kind = TGdiObject::TKind::Pen;
    o.Pen = {Style, 0, Color, false};
    return o;
  };
  switch (Index) {
    case 0: return brush(kBrushSolid, 0xFFFFFF);  // white
    case 1: return brush(kBrushSolid, 0xC0C0C0);  // light grey
    case 2: return brush(kBrushSolid, 0x808080);  // grey
    case 3: return brush(kBrushSolid, 0x404040);  // dark grey
    case 4: return brush(kBrushSolid, 0x000000);  // black
    case 5: return brush(kBrushNull, 0);
    case 6: return pen(kPenSolid, 0xFFFFFF);
    case 7: return pen(kPenSolid, 0);
    case 8: return pen(kPenNull, 0);
    case 18: return brush(kBrushSolid, 0xFFFFFF);  // DC brush
    case 19: return pen(kPenSolid, 0);             // DC pen
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
      o.Kind = TGdiObject::TKind::Font;
      o.Font.Face = (Index == 10 || Index == 11 || Index == 16) ? QStringLiteral("monospace") : QStringLiteral("sans-serif");
      o.Font.Height = -12;
      return o;
    case 15:
      o.Kind = TGdiObject::TKind::Other;  // the default palette
      return o;
    default: return std::nullopt;
  }
}

void TObjectTable::Add(TGdiObject Object) {
  for (TGdiObject& slot : Slots_)
    if (slot.Kind == TGdiObject::TKind::Free) {
      slot = std::move(Object);
      return;
    }
  // At the cap the object is dropped.
  if (Slots_.size() < kMaxObjects) Slots_.push_back(std::move(Object));
}

void TObjectTable::Put(uint32_t Index, TGdiObject Object) {
  if (Index >= kMaxObjects) return;
  // Slots skipped over become Free: Put(5, ...) on an empty table makes six, and Add() may then
  // fill 0 to 4.
  if (Index >= Slots_.size()) Slots_.resize(Index + 1);
  Slots_[Index] = std::move(Object);
}

const TGdiObject* TObjectTable::Get(uint32_t Index) const {
  if (Index >= Slots_.size() || Slots_[Index].Kind == TGdiObject::TKind::Free) return nullptr;
  // The pointer leads into the vector, so an Add() or Put() that grows the table can leave it
  // dangling.
  return &Slots_[Index];
}

void TObjectTable::Delete(uint32_t Index) {
  if (Index < Slots_.size()) Slots_[Index] = TGdiObject{};
}

}  // namespace colvarin
