/*
 * Holds the two-way copy protocol of persistent objects, rectangle intersection and rounded
 * scaling.
 */
#include "platform/Types.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Exceptions.h"

namespace colvarin {

void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  AssignError(Source);
}

// Calling back on Dest makes the error name both classes: this object as the source and Dest as
// the target.
void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string source = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError(Format(SAssignError, {source, ClassName()}));
}

TRect IntersectRect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  // Rectangles that merely share an edge count as apart.
  if (r.IsEmpty()) return {};
  return r;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const int64_t ap = std::llabs(p);
  const int64_t ac = std::llabs(static_cast<int64_t>(c));
  // Half the divisor is added to magnitudes, and the sign returns afterwards: 7 * 1 / 2 gives (7 +
  // 1) / 2 = 4, and -7 gives -4.
  int64_t q = (ap + ac / 2) / ac;
  return static_cast<int>(negative ? -q : q);
}

}  // namespace colvarin
