/*
 * Walks a Windows metafile record by record and turns each known function into calls on a
 * TGdiDevice. The outer loop checks the header and every record's length, then hands over a view
 * of the parameters alone, so a short record raises EInvalidGraphic rather than reading its
 * neighbour. Drawing state lives in the device and carries over from record to record, while
 * created pens, brushes, fonts and regions wait in an object table until a later record names them
 * by index. Records must therefore be played in file order, and a create record must take its slot
 * even when its content is of no use.
 */
#include "render/WmfPlayer.h"

#include <vector>

#include "render/AnsiText.h"
#include "render/DibImage.h"
#include "render/GdiDevice.h"
#include "render/RecordView.h"

namespace colvarin {

namespace {

// Record functions; the high byte is the parameter count of the classic form.
enum : uint16_t {
  kEof = 0x0000, kSaveDC = 0x001E, kSetBkMode = 0x0102, kSetMapMode = 0x0103, kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106, kRestoreDC = 0x0127, kSelectClipRegion = 0x012C, kSelectObject = 0x012D,
  kSetTextAlign = 0x012E, kPaintRegion = 0x012B, kDibCreatePatternBrush = 0x0142, kDeleteObject = 0x01F0,
  kCreatePalette = 0x00F7, kCreatePatternBrush = 0x01F9, kSetBkColor = 0x0201, kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E,
  kOffsetWindowOrg = 0x020F, kOffsetViewportOrg = 0x0211, kLineTo = 0x0213, kMoveTo = 0x0214,
  kOffsetClipRgn = 0x0220, kFillRegion = 0x0228, kCreatePenIndirect = 0x02FA, kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC, kPolygon = 0x0324, kPolyline = 0x0325, kScaleWindowExt = 0x0410,
  kScaleViewportExt = 0x0412, kExcludeClipRect = 0x0415, kIntersectClipRect = 0x0416, kEllipse = 0x0418,
  kRectangle = 0x041B, kSetPixel = 0x041F, kTextOut = 0x0521, kPolyPolygon = 0x0538, kRoundRect = 0x061C,
  kPatBlt = 0x061D, kCreateRegion = 0x06FF, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830,
  kDibBitBlt = 0x0940, kExtTextOut = 0x0A32, kDibStretchBlt = 0x0B41, kSetDibToDev = 0x0D33,
  kStretchDib = 0x0F43,
};

// One instance serves one playback: its object table starts empty, and the handles in the records
// mean nothing outside it.
class TWmfRecords {
public:
  explicit TWmfRecords(TGdiDevice& Device) : D_(Device) {}
  void Play(uint16_t Function, const TRecordView& P);

private:
  // The n-th 16-bit parameter.
  static double S(const TRecordView& P, size_t N) { return P.S16(2 * N); }
  // Used for counts, flags and handles, where 0xFFFF has to mean 65535 and not -1; coordinates go
  // through S.
  static uint16_t U(const TRecordView& P, size_t N) { return P.U16(2 * N); }
  // Boxes are stored bottom, right, top, left from parameter N on.
  static TLogRect ReversedBox(const TRecordView& P, size_t N) {
    // Stored words 50, 80, 10, 20 become left 20, top 10, right 80, bottom 50.
    return {S(P, N + 3), S(P, N + 2), S(P, N + 1), S(P, N)};
  }
  // At is a byte offset, not a parameter number. Point arrays hold x before y, unlike single
  // points among the parameters. The count is checked before reserve, so a false one cannot cause
  // a large allocation.
  static std::vector<QPointF> Points(const TRecordView& P, size_t At, size_t Count) {
    P.NeedItems(At, Count, 4);
    std::vector<QPointF> points;
    points.reserve(Count);
    for (size_t i = 0; i < Count; ++i) points.emplace_back(P.S16(At + 4 * i), P.S16(At + 4 * i + 2));
    return points;
  }
  void PolyPolygon(const TRecordView& P);
  void CreateFont(const TRecordView& P);
  void CreateRegion(const TRecordView& P);
  void Text(const TRecordView& P, bool Extended);
  void Bitmap(uint16_t Function, const TRecordView& P);
  std::optional<QRegion> RegionOf(uint32_t Index) const;

  TGdiDevice& D_;
  TObjectTable Objects_;
};

// Parameters lie in the reverse order of the GDI call, so y comes before x and a point reads as
// {S(P, 1), S(P, 0)}. Colours and raster operations take two words and are read by byte offset:
// parameter N starts at byte 2 * N.
void TWmfRecords::Play(uint16_t Function, const TRecordView& P) {
  TDcState& s = D_.State();
  switch (Function) {
    case kSetMapMode: D_.SetMapMode(U(P, 0)); break;
    case kSetBkColor: s.BkColor = P.U32(0); break;
    case kSetBkMode: s.BkOpaque = U(P, 0) == 2; break;
    case kSetRop2: s.Rop2 = U(P, 0); break;
    case kSetPolyFillMode: s.Winding = U(P, 0) == 2; break;
    case kSetTextColor: s.TextColor = P.U32(0); break;
    case kSetTextAlign: s.TextAlign = U(P, 0); break;
    case kSetWindowOrg: D_.SetWindowOrg({S(P, 1), S(P, 0)}); break;
    case kSetWindowExt: D_.SetWindowExt({S(P, 1), S(P, 0)}); break;
    case kSetViewportOrg: D_.SetViewportOrg({S(P, 1), S(P, 0)}); break;
    case kSetViewportExt: D_.SetViewportExt({S(P, 1), S(P, 0)}); break;
    case kOffsetWindowOrg: D_.SetWindowOrg(s.WindowOrg + QPointF(S(P, 1), S(P, 0))); break;
    case kOffsetViewportOrg: D_.SetViewportOrg(s.ViewportOrg + QPointF(S(P, 1), S(P, 0))); break;
    case kScaleWindowExt: D_.ScaleWindowExt(S(P, 3), S(P, 2), S(P, 1), S(P, 0)); break;
    case kScaleViewportExt: D_.ScaleViewportExt(S(P, 3), S(P, 2), S(P, 1), S(P, 0)); break;
    case kSaveDC: D_.SaveDC(); break;
    // The level is signed: a negative one counts back from the current state, so reading it
    // unsigned would break relative restores.
    case kRestoreDC: D_.RestoreDC(P.S16(0)); break;
    case kSelectObject:
      // An index with no object leaves the current selection as it is.
      if (const TGdiObject* o = Objects_.Get(U(P, 0))) D_.Select(*o);
      break;
    case kDeleteObject: Objects_.Delete(U(P, 0)); break;
    case kCreatePenIndirect: {
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Pen;
      // The width is stored as a point; word 2 is its y and is passed over, which puts the colour
      // at byte 6.
      o.Pen = {U(P, 0), static_cast<int>(S(P, 1)), P.U32(6), false};
      Objects_.Add(std::move(o));
      break;
    }
    case kCreateBrushIndirect: {
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Brush;
      o.Brush = {U(P, 0), P.U32(2), U(P, 3), {}};
      Objects_.Add(std::move(o));
      break;
    }
    case kDibCreatePatternBrush: {
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Brush;
      o.Brush.Style = kBrushDibPattern;
      try {
        // The bitmap follows two words, style and colour usage. In a record under 4 bytes the
        // subtraction wraps round, Bytes refuses the range, and the handler below still yields a
        // grey brush that fills its slot.
        o.Brush.Pattern = ReadDibImage(P.Bytes(4, P.Size() - 4), {}).Image;
      } catch (const EInvalidGraphic&) {
        // Old writers put a device-dependent bitmap here; the brush paints grey then.
        o.Brush.Color = 0x808080;
      }
      Objects_.Add(std::move(o));
      break;
    }
    case kCreateFontIndirect: CreateFont(P); break;
    case kCreateRegion: CreateRegion(P); break;
    case kCreatePalette:
    case kCreatePatternBrush: {
      // Not drawn with, but they take a slot, so later handles keep their meaning.
      TGdiObject o;
      o.Kind = TGdiObject::TKind::Other;
      Objects_.Add(std::move(o));
      break;
    }
    case kMoveTo: D_.MoveTo({S(P, 1), S(P, 0)}); break;
    case kLineTo: D_.LineTo({S(P, 1), S(P, 0)}); break;
    case kPolyline: D_.Polyline(Points(P, 2, U(P, 0))); break;
    case kPolygon: {
      const std::vector<QPointF> polygon[1] = {Points(P, 2, U(P, 0))};
      D_.Polygons(polygon);
      break;
    }
    case kPolyPolygon: PolyPolygon(P); break;
    case kRectangle: D_.Rectangle(ReversedBox(P, 0)); break;
    // The corner's height and width come first, so the box starts at parameter 2.
    case kRoundRect: D_.RoundRect(ReversedBox(P, 2), {S(P, 1), S(P, 0)}); break;
    case kEllipse: D_.Ellipse(ReversedBox(P, 0)); break;
    case kArc:
    case kChord:
    case kPie: {
      const auto kind = Function == kArc ? TGdiDevice::TArcKind::Arc
                        : Function == kChord ? TGdiDevice::TArcKind::Chord : TGdiDevice::TArcKind::Pie;
      // The end point is stored first, then the start point, then the box; the device gets them as
      // box, start, end.
      D_.Arc(kind, ReversedBox(P, 4), {S(P, 3), S(P, 2)}, {S(P, 1), S(P, 0)});
      break;
    }
    case kTextOut: Text(P, false); break;
    case kExtTextOut: Text(P, true); break;
    case kIntersectClipRect: D_.IntersectClipRect(ReversedBox(P, 0)); break;
    case kExcludeClipRect: D_.ExcludeClipRect(ReversedBox(P, 0)); break;
    case kSelectClipRegion: D_.SelectClipRegion(RegionOf(U(P, 0)), kRegionCopy); break;
    case kOffsetClipRgn: D_.OffsetClip({S(P, 1), S(P, 0)}); break;
    case kSetPixel: D_.SetPixel({S(P, 3), S(P, 2)}, P.U32(0)); break;
    case kFillRegion: {
      const std::optional<QRegion> region = RegionOf(U(P, 0));
      const TGdiObject* brush = Objects_.Get(U(P, 1));
      // The brush named by the record is used without being selected, so the current brush stays.
      // A missing object or one of another kind draws nothing.
      if (region && brush && brush->Kind == TGdiObject::TKind::Brush) D_.FillRegion(*region, brush->Brush);
      break;
    }
    case kPaintRegion:
      if (const std::optional<QRegion> region = RegionOf(U(P, 0))) D_.FillRegion(*region, s.Brush);
      break;
    case kPatBlt: {
      // The raster operation fills words 0 and 1. The record gives a size, not a corner, so right
      // and bottom are computed; the empty image means there is no source.
      const double x = S(P, 5), y = S(P, 4), w = S(P, 3), h = S(P, 2);
      D_.StretchBlt({x, y, x + w, y + h}, QImage(), {}, P.U32(0));
      break;
    }
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
    case kSetDibToDev: Bitmap(Function, P); break;
    default: break;  // records that draw nothing, or that no real file needs
  }
}

// All the point counts come first, then the points of all polygons without gaps. With two polygons
// of 3 and 4 points, the first starts at byte 2 + 2 * 2 = 6 and the second at 6 + 4 * 3 = 18.
void TWmfRecords::PolyPolygon(const TRecordView& P) {
  const size_t count = U(P, 0);
  P.NeedItems(2, count, 2);
  std::vector<std::vector<QPointF>> polygons;
  polygons.reserve(count);
  size_t at = 2 + 2 * count;
  for (size_t i = 0; i < count; ++i) {
    const size_t points = U(P, 1 + i);
    polygons.push_back(Points(P, at, points));
    at += 4 * points;
  }
  D_.Polygons(polygons);
}

void TWmfRecords::CreateFont(const TRecordView& P) {
  TGdiObject o;
  o.Kind = TGdiObject::TKind::Font;
  TLogFont& f = o.Font;
  // Five words come first, of which word 3 is not used, then single bytes from offset 10 on.
  f.Height = static_cast<int>(S(P, 0));
  f.Width = static_cast<int>(S(P, 1));
  f.Escapement = static_cast<int>(S(P, 2));
  f.Weight = static_cast<int>(S(P, 4));
  f.Italic = P.U8(10) != 0;
  f.Underline = P.U8(11) != 0;
  f.StrikeOut = P.U8(12) != 0;
  f.CharSet = P.U8(13);
  // The face name is NUL-terminated, at most 32 bytes, and may be cut by the record's end.
  if (P.Size() > 18) f.Face = DecodeAnsi(P.Bytes(18, std::min<size_t>(32, P.Size() - 18)));
  Objects_.Add(std::move(o));
}

// A region as its scans: each scan has a count of x coordinates, its top and bottom,
// the left and right of each interval, and the count again.
void TWmfRecords::CreateRegion(const TRecordView& P) {
  TGdiObject o;
  o.Kind = TGdiObject::TKind::Region;
  // A record too short for the 22-byte head still adds an empty region, which keeps later indices
  // right.
  if (P.Holds(0, 22)) {
    const size_t scans = U(P, 5);
    size_t at = 22;  // after the bounding box
    for (size_t i = 0; i < scans && P.Holds(at, 6); ++i) {
      // This counts coordinates, not intervals. The offset stays even, so at / 2 is a whole
      // parameter number. A scan with 4 coordinates takes 6 + 8 + 2 = 16 bytes, and the one after
      // it starts at 38 if this one starts at 22.
      const size_t xs = U(P, at / 2);
      const double top = P.S16(at + 2), bottom = P.S16(at + 4);
      P.NeedItems(at + 6, xs / 2, 4);
      for (size_t k = 0; k + 1 < xs; k += 2)
        o.Region.push_back({double(P.S16(at + 6 + 2 * k)), top, double(P.S16(at + 8 + 2 * k)), bottom});
      at += 6 + 2 * xs + 2;
    }
  }
  Objects_.Add(std::move(o));
}

// The stored rectangles are converted by the device at each use, not when the region is created.
// Nothing is returned for an empty slot or an object of another kind.
std::optional<QRegion> TWmfRecords::RegionOf(uint32_t Index) const {
  const TGdiObject* o = Objects_.Get(Index);
  if (!o || o->Kind != TGdiObject::TKind::Region) return std::nullopt;
  return D_.DeviceRegion(o->Region);
}

void TWmfRecords::Text(const TRecordView& P, bool Extended) {
  if (!Extended) {
    const size_t count = U(P, 0);
    // The string is padded to a whole word and the position follows it: 5 characters take 6 bytes,
    // so y is at byte 8 and x at byte 10.
    const size_t padded = (count + 1) & ~size_t{1};
    const QString text = DecodeAnsi(P.Bytes(2, count));
    const size_t at = 2 + padded;
    D_.TextOut({double(P.S16(at + 2)), double(P.S16(at))}, text, {}, 0, std::nullopt);
    return;
  }
  const double y = S(P, 0), x = S(P, 1);
  const size_t count = U(P, 2);
  const uint32_t options = U(P, 3);
  size_t at = 8;
  std::optional<TLogRect> box;
  if (options & (kTextOpaque | kTextClipped)) {
    // This box is present only with one of the two flags, and it is stored left, top, right,
    // bottom, so ReversedBox would be wrong here. It moves the string from byte 8 to byte 16.
    box = TLogRect{S(P, 4), S(P, 5), S(P, 6), S(P, 7)};
    at += 8;
  }
  const QString text = DecodeAnsi(P.Bytes(at, count));
  at += (count + 1) & ~size_t{1};
  std::vector<double> dx;
  // The spacing array is optional. Unless it is there for the full count it is left out, and the
  // device measures the text with its own font.
  if (P.Holds(at, 2 * count)) {
    dx.reserve(count);
    for (size_t i = 0; i < count; ++i) dx.push_back(P.S16(at + 2 * i));
  }
  D_.TextOut({x, y}, text, dx, options, box);
}

void TWmfRecords::Bitmap(uint16_t Function, const TRecordView& P) {
  const uint32_t rop = Function == kSetDibToDev ? 0x00CC0020 : P.U32(0);
  // Without a bitmap the record holds exactly its classic parameters (the high byte), a reserved word among them.
  const bool noBitmap = (Function == kDibBitBlt || Function == kDibStretchBlt) && P.Size() == 2u * (Function >> 8);
  // The two functions have 9 and 11 words here, with the reserved word in between, so the box is
  // read from the end: for 9 words x is parameter 8 and the height parameter 5.
  if (noBitmap) {
    const size_t n = Function >> 8;  // ..., height, width, y, x at the end
    const double x = S(P, n - 1), y = S(P, n - 2), w = S(P, n - 3), h = S(P, n - 4);
    D_.StretchBlt({x, y, x + w, y + h}, QImage(), {}, rop);
    return;
  }
  // In each layout dib is the byte offset just past the parameters, twice their number: 8 words
  // give 16, 11 words give 22.
  double xs, ys, ws, hs, xd, yd, wd, hd;
  size_t dib;
  switch (Function) {
    case kDibBitBlt:  // rop, ySrc, xSrc, height, width, yDest, xDest
      ys = S(P, 2), xs = S(P, 3), hs = hd = S(P, 4), ws = wd = S(P, 5), yd = S(P, 6), xd = S(P, 7);
      dib = 16;
      break;
    case kDibStretchBlt:  // rop, srcHeight, srcWidth, ySrc, xSrc, destHeight, destWidth, yDest, xDest
      hs = S(P, 2), ws = S(P, 3), ys = S(P, 4), xs = S(P, 5), hd = S(P, 6), wd = S(P, 7), yd = S(P, 8), xd = S(P, 9);
      dib = 20;
      break;
    case kStretchDib:  // rop, usage, srcHeight, srcWidth, ySrc, xSrc, destHeight, destWidth, yDest, xDest
      hs = S(P, 3), ws = S(P, 4), ys = S(P, 5), xs = S(P, 6), hd = S(P, 7), wd = S(P, 8), yd = S(P, 9), xd = S(P, 10);
      dib = 22;
      break;
    default:  // set to device: usage, scans, start scan, yDib, xDib, height, width, yDest, xDest
      ys = S(P, 3), xs = S(P, 4), hs = hd = S(P, 5), ws = wd = S(P, 6), yd = S(P, 7), xd = S(P, 8);
      dib = 18;
      break;
  }
  // This also keeps the subtraction in the next line from wrapping round.
  if (dib >= P.Size()) InvalidMetafileRecord();
  const TDibImage picture = ReadDibImage(P.Bytes(dib, P.Size() - dib), {});
  // The device-independent calls count the source's y from the bottom row of a bottom-up picture.
  if (picture.BottomUp && (Function == kStretchDib || Function == kSetDibToDev))
    ys = picture.Image.height() - ys - hs;
  // After the flip above, a bottom-up picture of 100 rows with ys 0 and hs 30 is read from row 100
  // - 0 - 30 = 70.
  D_.StretchBlt({xd, yd, xd + wd, yd + hd}, picture.Image, QRectF(xs, ys, ws, hs), rop);
}

}  // namespace

void TWmfPlayer::Play(std::span<const uint8_t> Wmf, TGdiDevice& Device) {
  const TRecordView header(Wmf);
  // The header gives its own size in words; the standard one has 9, hence the minimum of 18 bytes.
  const size_t headerBytes = size_t{header.U16(2)} * 2;
  if (headerBytes < 18 || headerBytes > Wmf.size()) InvalidMetafileRecord();
  TWmfRecords records(Device);
  size_t pos = headerBytes;
  // Fewer than 6 bytes cannot hold a record's size and function, so a metafile without an end
  // record simply stops here.
  while (pos + 6 <= Wmf.size()) {
    const uint64_t bytes = uint64_t{header.U32(pos)} * 2;
    // The minimum of 6 keeps the loop moving forward and the parameter length below from wrapping
    // round.
    if (bytes < 6 || bytes > Wmf.size() - pos) InvalidMetafileRecord();
    const uint16_t function = header.U16(pos + 4);
    if (function == kEof) break;
    records.Play(function, TRecordView(Wmf.subspan(pos + 6, static_cast<size_t>(bytes) - 6)));
    pos += static_cast<size_t>(bytes);
  }
}

}  // namespace colvarin
