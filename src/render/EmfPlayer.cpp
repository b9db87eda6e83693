/*
 * Walks an enhanced metafile record by record and turns each into calls on a TGdiDevice.
 * TEmfPlayer::Play checks the header and every record's size, then hands TEmfRecords::Play a view
 * of that one record, where a switch on the type reads the fields at fixed offsets. Drawing
 * settings go into the device's state, while created pens, brushes and fonts wait in an object
 * table until a later record selects them by handle. Records therefore have to be played in file
 * order by a single TEmfRecords.
 */
#include "render/EmfPlayer.h"

#include <vector>

#include "render/AnsiText.h"
#include "render/DibImage.h"
#include "render/GdiDevice.h"
#include "render/RecordView.h"

namespace colvarin {

namespace {

// The values are the type numbers stored in the file. The 16-bit types 85 to 89 run in the same
// order as 2 to 6, and Poly relies on that to map one group onto the other.
enum : uint32_t {
  kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
  kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExtEx = 9, kSetWindowOrgEx = 10, kSetViewportExtEx = 11,
  kSetViewportOrgEx = 12, kEof = 14, kSetPixelV = 15, kSetMapMode = 17, kSetBkMode = 18,
  kSetPolyFillMode = 19, kSetRop2 = 20, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25,
  kOffsetClipRgn = 26, kMoveToEx = 27, kExcludeClipRect = 29, kIntersectClipRect = 30,
  kScaleViewportExtEx = 31, kScaleWindowExtEx = 32, kSaveDC = 33, kRestoreDC = 34, kSetWorldTransform = 35,
  kModifyWorldTransform = 36, kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39,
  kDeleteObject = 40, kAngleArc = 41, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45,
  kChord = 46, kPie = 47, kCreatePalette = 49, kLineTo = 54, kArcTo = 55, kSetArcDirection = 57,
  kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63,
  kStrokePath = 64, kSelectClipPath = 67, kAbortPath = 68, kFillRgn = 71, kExtSelectClipRgn = 75,
  kBitBlt = 76, kStretchBlt = 77, kSetDibitsToDevice = 80, kStretchDibits = 81,
  kExtCreateFontIndirectW = 82, kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85, kPolygon16 = 86,
  kPolyline16 = 87, kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91,
  kCreateMonoBrush = 93, kCreateDibPatternBrushPt = 94, kExtCreatePen = 95,
};

// A handle with this bit set names a stock object by the remaining bits, so 0x80000005 is stock
// object 5 and is not looked up in the object table.
constexpr uint32_t kStockFlag = 0x80000000;

// Plays single records, keeping what must last from one to the next: the device and the objects
// created so far. Offsets count from the start of the record, type and size included, so the first
// field is at 8.
class TEmfRecords {
public:
  explicit TEmfRecords(TGdiDevice& Device) : D_(Device) {}
  void Play(uint32_t Type, const TRecordView& R);

private:
  // Points of 32 or 16 bits from At.
  static std::vector<QPointF> Points(const TRecordView& R, size_t At, uint64_t Count, bool Short) {
    const size_t item = Short ? 4 : 8;
    // Count comes from the record itself, so it is checked against the record's bytes before it
    // sizes an allocation.
    R.NeedItems(At, Count, item);
    std::vector<QPointF> points;
    points.reserve(static_cast<size_t>(Count));
    for (size_t i = 0; i < Count; ++i) {
      const size_t p = At + item * i;
      points.emplace_back(Short ? R.S16(p) : R.S32(p), Short ? R.S16(p + 2) : R.S32(p + 4));
    }
    return points;
  }
  // A RECTL (left, top, right, bottom) at At.
  static TLogRect Box(const TRecordView& R, size_t At) {
    return {double(R.S32(At)), double(R.S32(At + 4)), double(R.S32(At + 8)), double(R.S32(At + 12))};
  }
  static QPointF Point(const TRecordView& R, size_t At) { return {double(R.S32(At)), double(R.S32(At + 4))}; }
  static QTransform Xform(const TRecordView& R, size_t At) {
    // The six floats are stored in the order QTransform takes them: the 2 by 2 matrix row by row,
    // then the translation.
    return QTransform(R.F32(At), R.F32(At + 4), R.F32(At + 8), R.F32(At + 12), R.F32(At + 16), R.F32(At + 20));
  }
  void Poly(uint32_t Type, const TRecordView& R);
  void PolyPoly(uint32_t Type, const TRecordView& R);
  void Select(uint32_t Handle);
  void CreateFont(const TRecordView& R);
  void CreatePatternBrush(const TRecordView& R);
  void Text(const TRecordView& R, bool Wide);
  void Bitmap(uint32_t Type, const TRecordView& R);
  std::optional<QRegion> Region(const TRecordView& R, size_t At, size_t Bytes) const;

  TGdiDevice& D_;
  // Keyed by the handle each create record carries; Select and the region fill look objects up
  // here, and a delete record removes them.
  TObjectTable Objects_;
};

void TEmfRecords::Play(uint32_t Type, const TRecordView& R) {
  // A reference, so the assignments below change the device's own state and hold for the records
  // that follow.
  TDcState& s = D_.State();
  switch (Type) {
    case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
    case kPolyBezier16: case kPolygon16: case kPolyline16: case kPolyBezierTo16: case kPolylineTo16:
      Poly(Type, R);
      break;
    case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16: PolyPoly(Type, R); break;
    case kSetWindowExtEx: D_.SetWindowExt(Point(R, 8)); break;
    case kSetWindowOrgEx: D_.SetWindowOrg(Point(R, 8)); break;
    case kSetViewportExtEx: D_.SetViewportExt(Point(R, 8)); break;
    case kSetViewportOrgEx: D_.SetViewportOrg(Point(R, 8)); break;
    case kScaleViewportExtEx: D_.ScaleViewportExt(R.S32(8), R.S32(12), R.S32(16), R.S32(20)); break;
    case kScaleWindowExtEx: D_.ScaleWindowExt(R.S32(8), R.S32(12), R.S32(16), R.S32(20)); break;
    case kSetMapMode: D_.SetMapMode(R.S32(8)); break;
    case kSetBkMode: s.BkOpaque = R.U32(8) == 2; break;
    case kSetPolyFillMode: s.Winding = R.U32(8) == 2; break;
    case kSetRop2: s.Rop2 = static_cast<int>(R.U32(8)); break;
    case kSetTextAlign: s.TextAlign = R.U32(8); break;
    case kSetTextColor: s.TextColor = R.U32(8); break;
    case kSetBkColor: s.BkColor = R.U32(8); break;
    case kSetArcDirection: s.ClockwiseArcs = R.U32(8) == 2; break;
    case kSetWorldTransform: s.World = Xform(R, 8); break;
    case kModifyWorldTransform:
      // The mode comes after the matrix: six floats from 8 take 24 bytes and end at 32.
      switch (R.U32(32)) {
        case 1: s.World = QTransform(); break;
        case 2: s.World = Xform(R, 8) * s.World; break;  // the new transform applies first
        // QTransform products apply the left factor first, so here the new transform acts on the
        // result of the current one.
        case 3: s.World = s.World * Xform(R, 8); break;
        case 4: s.World = Xform(R, 8); break;
        default: break;
      }
      break;
    case kSaveDC: D_.SaveDC(); break;
    case kRestoreDC: D_.RestoreDC(R.S32(8)); break;
    case kSelectObject: Select(R.U32(8)); break;
    case kDeleteObject: Objects_.Delete(R.U32(8)); break;
    case kCreatePen: {
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Pen;
      // The width is stored as a point of which only x, at 16, is used; that is why the colour
      // comes from 24 and not 20.
      o.Pen = {R.U32(12), R.S32(16), R.U32(24), false};
      Objects_.Put(R.U32(8), std::move(o));
      break;
    }
    case kExtCreatePen: {
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Pen;
      const uint32_t style = R.U32(28);
      // Cosmetic extended pens are one pixel whatever width they claim.
      const bool geometric = (style & 0x00010000) != 0;
      o.Pen = {style, geometric ? R.S32(32) : 0, R.U32(40), geometric};
      Objects_.Put(R.U32(8), std::move(o));
      break;
    }
    case kCreateBrushIndirect: {
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Brush;
      o.Brush = {R.U32(12), R.U32(16), R.U32(20), {}};
      Objects_.Put(R.U32(8), std::move(o));
      break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: CreatePatternBrush(R); break;
    case kExtCreateFontIndirectW: CreateFont(R); break;
    case kCreatePalette: {
      TGdiObject o;
      // The colours are not read; the entry only gives the handle an object, of a kind that is
      // neither pen, brush nor font.
      o.Kind = TGdiObject::TKind::Other;
      Objects_.Put(R.U32(8), std::move(o));
      break;
    }
    case kMoveToEx: D_.MoveTo(Point(R, 8)); break;
    case kLineTo: D_.LineTo(Point(R, 8)); break;
    case kSetPixelV: D_.SetPixel(Point(R, 8), R.U32(16)); break;
    case kRectangle: D_.Rectangle(Box(R, 8)); break;
    case kRoundRect: D_.RoundRect(Box(R, 8), Point(R, 24)); break;
    case kEllipse: D_.Ellipse(Box(R, 8)); break;
    case kArc: D_.Arc(TGdiDevice::TArcKind::Arc, Box(R, 8), Point(R, 24), Point(R, 32)); break;
    case kArcTo: D_.Arc(TGdiDevice::TArcKind::ArcTo, Box(R, 8), Point(R, 24), Point(R, 32)); break;
    case kChord: D_.Arc(TGdiDevice::TArcKind::Chord, Box(R, 8), Point(R, 24), Point(R, 32)); break;
    case kPie: D_.Arc(TGdiDevice::TArcKind::Pie, Box(R, 8), Point(R, 24), Point(R, 32)); break;
    case kAngleArc: D_.AngleArc(Point(R, 8), R.U32(16), R.F32(20), R.F32(24)); break;
    case kBeginPath: D_.BeginPath(); break;
    case kEndPath: D_.EndPath(); break;
    case kCloseFigure: D_.CloseFigure(); break;
    case kFillPath: D_.FillPath(); break;
    case kStrokePath: D_.StrokePath(); break;
    case kStrokeAndFillPath: D_.StrokeAndFillPath(); break;
    case kAbortPath: D_.AbortPath(); break;
    case kSelectClipPath: D_.SelectClipPath(static_cast<int>(R.U32(8))); break;
    case kExcludeClipRect: D_.ExcludeClipRect(Box(R, 8)); break;
    case kIntersectClipRect: D_.IntersectClipRect(Box(R, 8)); break;
    case kOffsetClipRgn: D_.OffsetClip(Point(R, 8)); break;
    // The byte count at 8 may be 0; Region then returns no value, which the device receives
    // together with the combine mode.
    case kExtSelectClipRgn: D_.SelectClipRegion(Region(R, 16, R.U32(8)), static_cast<int>(R.U32(12))); break;
    case kFillRgn: {
      const TGdiObject* brush = Objects_.Get(R.U32(28));
      // The region is read before the brush is tested, so damaged region data is noticed even when
      // the handle names no brush. Nothing is painted unless both are present.
      if (const std::optional<QRegion> region = Region(R, 32, R.U32(24));
          region && brush && brush->Kind == TGdiObject::TKind::Brush)
        D_.FillRegion(*region, brush->Brush);
      break;
    }
    case kExtTextOutA: Text(R, false); break;
    case kExtTextOutW: Text(R, true); break;
    case kBitBlt: case kStretchBlt: case kStretchDibits: case kSetDibitsToDevice: Bitmap(Type, R); break;
    default: break;  // comments, palettes, colour management and what real files leave out
  }
}

void TEmfRecords::Poly(uint32_t Type, const TRecordView& R) {
  const bool shorts = Type >= kPolyBezier16;
  // The bounding box at 8 to 23 is passed over; the count is at 24 and the points follow from 28.
  const std::vector<QPointF> points = Points(R, 28, R.U32(24), shorts);
  // Folds the 16-bit types onto the 32-bit ones by subtracting 85 - 2 = 83: type 87 becomes 4,
  // kPolyline. Only the point size differs, and Points has already dealt with that.
  switch (shorts ? Type - (kPolyBezier16 - kPolyBezier) : Type) {
    case kPolyBezier: D_.PolyBezier(points); break;
    case kPolygon: {
      // Polygons takes a list of shapes, so a single polygon is passed as a list of one.
      const std::vector<QPointF> one[1] = {points};
      D_.Polygons(one);
      break;
    }
    case kPolyline: D_.Polyline(points); break;
    case kPolyBezierTo: D_.PolyBezierTo(points); break;
    default: D_.PolylineTo(points); break;
  }
}

void TEmfRecords::PolyPoly(uint32_t Type, const TRecordView& R) {
  const bool shorts = Type >= kPolyPolyline16;
  const uint32_t count = R.U32(24);
  R.NeedItems(32, count, 4);
  std::vector<std::vector<QPointF>> shapes;
  shapes.reserve(count);
  // The points of all shapes lie end to end after the table of counts. With two shapes of 3 and 4
  // short points, the table ends at 32 + 8 = 40, the first shape starts there and the second at 40
  // + 12 = 52.
  size_t at = 32 + 4 * size_t{count};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = R.U32(32 + 4 * size_t{i});
    shapes.push_back(Points(R, at, n, shorts));
    at += size_t{n} * (shorts ? 4 : 8);
  }
  if (Type == kPolyPolygon || Type == kPolyPolygon16)
    D_.Polygons(shapes);
  else
    D_.Polylines(shapes);
}

// A handle that names no object leaves the current selection as it is, for stock and created
// objects alike.
void TEmfRecords::Select(uint32_t Handle) {
  if (Handle & kStockFlag) {
    if (const std::optional<TGdiObject> stock = StockObject(Handle & ~kStockFlag)) D_.Select(*stock);
    return;
  }
  if (const TGdiObject* o = Objects_.Get(Handle)) D_.Select(*o);
}

void TEmfRecords::CreateFont(const TRecordView& R) {
  TGdiObject o;
  o.Kind = TGdiObject::TKind::Font;
  TLogFont& f = o.Font;
  f.Height = R.S32(12);
  f.Width = R.S32(16);
  f.Escapement = R.S32(20);
  f.Weight = R.S32(28);
  f.Italic = R.U8(32) != 0;
  f.Underline = R.U8(33) != 0;
  f.StrikeOut = R.U8(34) != 0;
  f.CharSet = R.U8(35);
  // The name ends at a zero unit, after 32 units or where the record ends, whichever comes first,
  // so a record cut off inside the name still gives a font.
  for (size_t i = 0; i < 32 && R.Holds(40 + 2 * i, 2); ++i) {
    const uint16_t c = R.U16(40 + 2 * i);
    if (c == 0) break;
    f.Face.append(QChar(c));
  }
  Objects_.Put(R.U32(8), std::move(o));
}

void TEmfRecords::CreatePatternBrush(const TRecordView& R) {
  TGdiObject o;
  o.Kind = TGdiObject::TKind::Brush;
  o.Brush.Style = kBrushDibPatternPt;
  // The two pairs are offset and length, first of the header with its colour table, then of the
  // pixels. An unreadable picture throws here, before anything is stored under the handle.
  o.Brush.Pattern = ReadDibImage(R.Bytes(R.U32(16), R.U32(20)), R.Bytes(R.U32(24), R.U32(28))).Image;
  Objects_.Put(R.U32(8), std::move(o));
}

// Reads region data: a 32-byte header with the rectangle count at 8, then 16 bytes per rectangle.
// No data at all gives nullopt, which callers can tell apart from a region whose list of
// rectangles is empty.
std::optional<QRegion> TEmfRecords::Region(const TRecordView& R, size_t At, size_t Bytes) const {
  if (Bytes == 0) return std::nullopt;
  // A view of the region data alone keeps a wrong rectangle count from reading into whatever
  // follows it in the record.
  const TRecordView data(R.Bytes(At, Bytes));
  const uint32_t count = data.U32(8);
  data.NeedItems(32, count, 16);
  std::vector<TLogRect> rects;
  rects.reserve(count);
  for (uint32_t i = 0; i < count; ++i) rects.push_back(Box(data, 32 + 16 * size_t{i}));
  return D_.DeviceRegion(rects);
}

void TEmfRecords::Text(const TRecordView& R, bool Wide) {
  const QPointF reference = Point(R, 36);
  const uint32_t count = R.U32(44);
  const uint32_t offString = R.U32(48);
  const uint32_t options = R.U32(52);
  const TLogRect box = Box(R, 56);
  const uint32_t offDx = R.U32(72);
  QString text;
  if (Wide) {
    // The count is in characters, not bytes, so 5 characters need 10 bytes from offString.
    R.NeedItems(offString, count, 2);
    text.reserve(count);
    for (uint32_t i = 0; i < count; ++i) text.append(QChar(R.U16(offString + 2 * size_t{i})));
  } else {
    text = DecodeAnsi(R.Bytes(offString, count));
  }
  std::vector<double> dx;
  // Spacing is optional: if its offset is 0 or the array does not fit in the record, dx stays
  // empty and the text is still drawn.
  if (offDx != 0 && R.Holds(offDx, 4 * size_t{count})) {
    dx.reserve(count);
    for (uint32_t i = 0; i < count; ++i) dx.push_back(R.S32(offDx + 4 * size_t{i}));
  }
  // A box without positive width and height counts as no box, whatever the options say.
  const bool hasBox = box.Right > box.Left && box.Bottom > box.Top;
  D_.TextOut(reference, text, dx, options, hasBox ? std::optional<TLogRect>(box) : std::nullopt);
}

void TEmfRecords::Bitmap(uint32_t Type, const TRecordView& R) {
  double xd, yd, wd, hd, xs, ys, ws, hs;
  // Plain copy: its third byte, 0xCC, is the index StretchBlt picks out. It stands for the record
  // type that carries no operation of its own.
  uint32_t rop = 0x00CC0020;
  size_t offBmi, cbBmi, offBits, cbBits;
  switch (Type) {
    case kBitBlt:
    case kStretchBlt:
      xd = R.S32(24), yd = R.S32(28), wd = R.S32(32), hd = R.S32(36), rop = R.U32(40);
      xs = R.S32(44), ys = R.S32(48);
      offBmi = R.U32(84), cbBmi = R.U32(88), offBits = R.U32(92), cbBits = R.U32(96);
      // Only the stretching record has a source size, at 100 and 104; a plain transfer takes as
      // much from the source as it covers in the destination.
      ws = Type == kStretchBlt ? R.S32(100) : wd;
      hs = Type == kStretchBlt ? R.S32(104) : hd;
      break;
    case kStretchDibits:
      xd = R.S32(24), yd = R.S32(28), xs = R.S32(32), ys = R.S32(36), ws = R.S32(40), hs = R.S32(44);
      offBmi = R.U32(48), cbBmi = R.U32(52), offBits = R.U32(56), cbBits = R.U32(60);
      rop = R.U32(68), wd = R.S32(72), hd = R.S32(76);
      break;
    default:  // set DIB bits to the device: no stretching, no raster operation
      xd = R.S32(24), yd = R.S32(28), xs = R.S32(32), ys = R.S32(36), ws = wd = R.S32(40), hs = hd = R.S32(44);
      offBmi = R.U32(48), cbBmi = R.U32(52), offBits = R.U32(56), cbBits = R.U32(60);
      break;
  }
  // Without a picture the call still matters, since operations such as a pattern fill or an
  // inversion need only the brush or the target. StretchBlt drops the others when it finds the
  // null image.
  if (cbBmi == 0) {
    D_.StretchBlt({xd, yd, xd + wd, yd + hd}, QImage(), {}, rop);
    return;
  }
  const TDibImage picture = ReadDibImage(R.Bytes(offBmi, cbBmi), R.Bytes(offBits, cbBits));
  // The device-independent calls count the source's y from the bottom row of a bottom-up picture.
  if (picture.BottomUp && Type != kBitBlt && Type != kStretchBlt) ys = picture.Image.height() - ys - hs;
  D_.StretchBlt({xd, yd, xd + wd, yd + hd}, picture.Image, QRectF(xs, ys, ws, hs), rop);
}

}  // namespace

void TEmfPlayer::Play(std::span<const uint8_t> Emf, TGdiDevice& Device) {
  const TRecordView all(Emf);
  const size_t headerBytes = all.U32(4);
  // The first record must hold at least the 88-byte basic header and lie inside the data; its size
  // also tells where the next record starts.
  if (headerBytes < 88 || headerBytes > Emf.size()) InvalidMetafileRecord();
  // Lives for the whole loop, because an object created by one record is selected by later ones.
  TEmfRecords records(Device);
  size_t pos = headerBytes;
  // Type and size need 8 bytes; a shorter tail ends playback quietly, as does a metafile without
  // an end record.
  while (pos + 8 <= Emf.size()) {
    const uint32_t type = all.U32(pos);
    const uint32_t bytes = all.U32(pos + 4);
    // A size below 8 could not cover its own type and size, and 0 would keep the loop on the same
    // record for ever. Comparing with the bytes left, rather than adding to pos, avoids overflow.
    if (bytes < 8 || bytes > Emf.size() - pos) InvalidMetafileRecord();
    if (type == kEof) break;
    records.Play(type, TRecordView(Emf.subspan(pos, bytes)));
    pos += bytes;
  }
}

}  // namespace colvarin
