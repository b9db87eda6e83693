// Helpers of the extra readers' tests: loading bytes with one picture class, naming the
// exception a load raises, building files field by field, and running the oracle tools.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "readers/ReaderTestUtil.h"
#include "support/TestSupport.h"

namespace colvarin::test {

template <class T>
std::unique_ptr<T> LoadAs(const Bytes& File) {
  auto picture = std::make_unique<T>();
  TSpanStream stream(File);
  picture->LoadFromStream(stream);
  return picture;
}

// "Class: message" of what loading raises, or "no error".
template <class T>
std::string LoadError(const Bytes& File) {
  try {
    LoadAs<T>(File);
  } catch (const Exception& e) {
    return e.ClassName() + ": " + e.Message();
  }
  return "no error";
}

// Names parameterised cases after their Name field.
struct CaseName {
  template <class P>
  std::string operator()(const testing::TestParamInfo<P>& Info) const {
    return Info.param.Name;
  }
};

// The file without its last Count bytes.
inline Bytes Cut(Bytes File, size_t Count) {
  File.resize(File.size() - std::min(Count, File.size()));
  return File;
}
inline Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

// Runs a command line of the oracle tools, quietly; true when it succeeds.
inline bool Tool(const std::string& Command) { return Run("( " + Command + " ) 2>/dev/null") == 0; }

// Pillow's decoding of a picture file as RGB bytes, written to Out; true when it succeeds.
inline bool PillowRgb(const std::string& Picture, const std::string& Out) {
  return Tool("/usr/bin/python3 -c \"from PIL import Image; import sys; "
              "sys.stdout.buffer.write(Image.open('" + Picture + "').convert('RGB').tobytes())\" > '" + Out + "'");
}

// The largest difference of two byte strings of one length (256 when the lengths differ).
inline int MaxDifference(const Bytes& A, const Bytes& B) {
  if (A.size() != B.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < A.size(); ++i) worst = std::max(worst, std::abs(int(A[i]) - int(B[i])));
  return worst;
}

}  // namespace colvarin::test
