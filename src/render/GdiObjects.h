// The drawing objects a metafile creates and selects (pens, brushes, fonts), kept
// as the file describes them; the device turns them into Qt's at drawing time,
// when the mapping that scales widths and heights is known.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace colvarin {

// Pen styles, brush styles and hatches as Windows numbers them.
enum : uint32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5, kPenInsideFrame = 6 };
enum : uint32_t { kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2, kBrushPattern = 3, kBrushDibPattern = 5, kBrushDibPatternPt = 6 };

struct TLogPen {
  uint32_t Style = kPenSolid;  // low nibble: style; end cap and join bits above
  int Width = 0;               // logical units; 0 is one device pixel
  uint32_t Color = 0;          // COLORREF
  bool Geometric = false;      // an extended pen whose caps and joins count
};

struct TLogBrush {
  uint32_t Style = kBrushSolid;
  uint32_t Color = 0xFFFFFF;
  uint32_t Hatch = 0;
  QImage Pattern;  // pattern brushes: the picture that tiles
};

// A rectangle or box as the records give it (left, top, right, bottom).
struct TLogRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TLogFont {
  int Height = 0;  // < 0: character height; > 0: cell height; 0: the default size
  int Width = 0;
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  int Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint8_t CharSet = 0;
  QString Face;
};

struct TGdiObject {
  enum class TKind : uint8_t { Free, Pen, Brush, Font, Region, Other } Kind = TKind::Free;
  TLogPen Pen;
  TLogBrush Brush;
  TLogFont Font;
  std::vector<TLogRect> Region;  // the metafile's device units
};

// The objects Windows keeps ready (GetStockObject numbers); none for other numbers.
std::optional<TGdiObject> StockObject(uint32_t Index);

// The table a metafile's handles index. WMF places a new object in the lowest free
// slot; EMF names the slot. It grows as objects come, whatever count the header
// declares (writers get it wrong), and never past kMaxObjects.
class TObjectTable {
public:
  static constexpr size_t kMaxObjects = 65536;
  // Lowest free slot (WMF); a full table takes one more slot while under the cap.
  void Add(TGdiObject Object);
  // EMF: the slot is the record's; out of range is ignored, as a bad handle is.
  void Put(uint32_t Index, TGdiObject Object);
  const TGdiObject* Get(uint32_t Index) const;
  void Delete(uint32_t Index);

private:
  std::vector<TGdiObject> Slots_;
};

}  // namespace colvarin
