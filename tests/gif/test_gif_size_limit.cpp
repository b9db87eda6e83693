// The file's sizes are 16-bit fields: a picture beyond 65535 pixels in either
// direction is refused with its size, never stored wrapped.
#include <gtest/gtest.h>

#include <string>

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFSizeLimit.h"
#include "gif/GIFSubImage.h"
#include "platform/Bitmap.h"

namespace colvarin {
namespace {

// A size that needs 17 bits would wrap in a 16-bit field: 65536 becomes 0 and 70000 becomes 4464.
// Each case therefore demands either the exact size or an exception with the full message.
TEST(GIFSizeLimit, BitmapsBeyondTheFieldsAreRefusedWithTheirSize) {
  struct Case {
    int Width, Height;
    const char* Error;  // nullptr: the frame takes exactly that size
  };
  const Case cases[] = {
      {65535, 1, nullptr},
      {1, 65535, nullptr},
      {65536, 1, "Image too large for GIF: 65536 x 1 pixels (at most 65535 in each direction)"},
      {12, 70000, "Image too large for GIF: 12 x 70000 pixels (at most 65535 in each direction)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    TBitmap bitmap(c.Width, c.Height, pf8bit);  // indexed: no colour reduction to wait for
    TGIFImage gif;
    if (c.Error == nullptr) {
      gif.Assign(&bitmap);
      EXPECT_EQ(gif.Width(), c.Width);
      EXPECT_EQ(gif.Height(), c.Height);
      continue;
    }
    try {
      gif.Assign(&bitmap);
      // Non-fatal, so the remaining cases still run; the printed size would show a wrapped value.
      ADD_FAILURE() << "accepted, as " << gif.Width() << " x " << gif.Height();
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), c.Error);
    }
  }
}

// The limit applies to a frame's far edge, not its offset: 65530 + 10 = 65540 is refused, while
// 65525 + 10 = 65535 just fits.
TEST(GIFSizeLimit, FramePlacementAndScreenSizeAreBoundToo) {
  TGIFImage gif;
  TBitmap bitmap(10, 10, pf8bit);
  gif.Add(&bitmap);
  TGIFSubImage* frame = gif.Images().SubImage(0);
  EXPECT_THROW(frame->SetLeft(65530), GIFException) << "a frame reaching past the last column";
  EXPECT_THROW(frame->SetTop(65530), GIFException);
  // A refused setter must leave the old position in place, so the check has to come before the
  // store.
  EXPECT_EQ(frame->Left(), 0);
  EXPECT_EQ(frame->Top(), 0);
  frame->SetLeft(65525);  // reaches exactly column 65535
  EXPECT_EQ(gif.Width(), 65535);
  EXPECT_THROW(gif.SetWidth(65536), GIFException);
  EXPECT_THROW(gif.SetHeight(100000), GIFException);
  EXPECT_EQ(gif.Width(), 65535);
  EXPECT_EQ(gif.Height(), 10);
}

// An unparsed message falls back to a default TGIFSize, so the comparison fails instead of reading
// an empty result. The last case shares the opening words and the numbers but ends differently, so
// matching a prefix is not enough.
TEST(GIFSizeLimit, TheMessageGivesBackItsSize) {
  EXPECT_EQ(TooLargeSizeOf("Image too large for GIF: 12 x 70000 pixels (at most 65535 in each direction)").value_or(TGIFSize{}).Height,
            70000);
  EXPECT_EQ(TooLargeSizeOf("Image too large for GIF: 70001 x 3 pixels (at most 65535 in each direction)").value_or(TGIFSize{}).Width,
            70001);
  EXPECT_FALSE(TooLargeSizeOf("Image is empty"));
  EXPECT_FALSE(TooLargeSizeOf("Image too large for GIF: 12 x 70000 pixels and more"));
}

}  // namespace
}  // namespace colvarin
