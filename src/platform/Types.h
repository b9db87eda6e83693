// Basic types shared by every layer: the object root, geometry and events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace colvarin {

class TObject {
public:
  virtual ~TObject() = default;
  virtual std::string ClassName() const { return "TObject"; }
};

// Objects that can copy themselves from another object. Assign asks the source
// to AssignTo us when this class does not know it; failing both, EConvertError
// "Impossible d'affecter ...".
class TPersistent : public TObject {
public:
  std::string ClassName() const override { return "TPersistent"; }
  virtual void Assign(const TPersistent* Source);

protected:
  // Returns normally when it handled the copy; the default refuses.
  virtual void AssignTo(TPersistent* Dest) const;
  void AssignError(const TPersistent* Source) const;
  friend class TPersistentAccess;
};

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) {
  return {Left, Top, Left + Width, Top + Height};
}
// Intersection; empty (all zero) when the two do not overlap.
TRect IntersectRect(const TRect& A, const TRect& B);

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TProgressStage : uint8_t { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone,
                                          bool RedrawNow, const TRect& R, const std::string& Msg)>;

// Windows' MulDiv: a * b / c in 64 bits, rounded to nearest (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace colvarin
