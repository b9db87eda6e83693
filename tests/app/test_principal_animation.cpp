// An animated GIF opened with "Ouvrir" plays in the left pane while no slider adjusts
// it; another picture or closing the window stops it. Grabs a few moments of it for a
// person to look at (principal-animation-N.png in the test's folder).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <set>

#include "app/PrincipalForm.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "support/TestSupport.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

constexpr int kW = 160, kH = 120, kFrames = 8;

// A ball rolling over a sky: the sky is the global map's gradient, the ball white.
void WriteBall(const std::string& File) {
  TGIFImage gif;
  for (int i = 0; i < 255; ++i)
    gif.GlobalColorMap().Add(RGB(static_cast<uint8_t>(40 + i / 3), static_cast<uint8_t>(80 + i / 2), static_cast<uint8_t>(i)));
  gif.GlobalColorMap().Add(RGB(255, 255, 255));
  for (int f = 0; f < kFrames; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(&gif);
    frame->SetFrameBounds(0, 0, kW, kH);
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
    const int cx = 15 + f * 18, cy = 80 - static_cast<int>(40 * std::sin(f * 3.14159 / (kFrames - 1)));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        pixels[static_cast<size_t>(y) * kW + x] =
            (x - cx) * (x - cx) + (y - cy) * (y - cy) < 144 ? 255 : static_cast<uint8_t>(y * 254 / (kH - 1));
    frame->SetPixelData(pixels);
    if (f == 0) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame.get()));
    frame->EnsureControlBlock().SetDelayHundredths(6);
    gif.Add(std::move(frame));
  }
  gif.SaveToFile(File);
}

void Process(int Milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < Milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The distinct pictures the left pane shows while the event loop runs, for Milliseconds
// or until Enough of them were seen.
std::set<size_t> PanesShown(TImageColorizer& Pane, int Milliseconds, size_t Enough = 1000) {
  std::set<size_t> seen;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < Milliseconds && seen.size() < Enough) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QImage image = Pane.Rendered();
    seen.insert(qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes())));
  }
  return seen;
}

class PrincipalAnimationTest : public testing::Test {
protected:
  PrincipalAnimationTest() {
    WriteBall(Dir.File("ball.gif"));
    TBitmap still(6, 4, pf24bit);
    still.Canvas().Brush.Color = RGB(100, 100, 100);
    still.Canvas().FillRect(TRect{0, 0, 6, 4});
    still.SaveToFile(Dir.File("still.bmp"));
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(Chosen);
      return true;
    });
    Form.show();
  }
  void Open(const std::string& File) {
    Chosen = File;
    Form.Image8->Click();
  }

  test::TempDir Dir;
  TPrincipalForm Form;
  std::string Chosen;
};

TEST_F(PrincipalAnimationTest, TheOpenedAnimationPlaysInTheLeftPaneWhileNotAdjusted) {
  Open(Dir.File("ball.gif"));
  ASSERT_NE(Form.Image1->Animation(), nullptr);
  EXPECT_EQ(PanesShown(*Form.Image1, 5000, 4).size(), 4u);
  for (int shot = 1; shot <= 3; ++shot) {
    Process(130);
    Form.grab().toImage().save(QStringLiteral("principal-animation-%1.png").arg(shot));
  }

  // Adjusted, the pane shows the adjusted first frame, still.
  Form.TrackBarLUMINOSITE->SetPosition(40);
  EXPECT_FALSE(Form.Image1->AnimationShown());
  EXPECT_EQ(PanesShown(*Form.Image1, 250).size(), 1u);
  // Back without adjustments, it plays again.
  Form.Image31->Click();
  EXPECT_TRUE(Form.Image1->AnimationShown());
  EXPECT_EQ(PanesShown(*Form.Image1, 5000, 3).size(), 3u);

  // Another picture stops the animation before the GIF goes.
  TGIFImage* playing = Form.Image1->Animation();
  ASSERT_NE(playing, nullptr);
  Open(Dir.File("still.bmp"));
  EXPECT_EQ(Form.Image1->Animation(), nullptr);
  EXPECT_EQ(PanesShown(*Form.Image1, 200).size(), 1u);
}

TEST_F(PrincipalAnimationTest, CutOrPasteOnTheLeftPaneEndsItsAnimation) {
  Open(Dir.File("ball.gif"));
  ASSERT_NE(Form.Image1->Animation(), nullptr);
  Form.Image4->Click();  // " Couper "
  EXPECT_EQ(Form.Image1->Animation(), nullptr);
  EXPECT_TRUE(Form.Image1->Picture().Empty());

  Open(Dir.File("ball.gif"));
  ASSERT_NE(Form.Image1->Animation(), nullptr);
  TBitmap pasted(3, 3, pf24bit);
  pasted.Canvas().Brush.Color = RGB(200, 0, 0);
  pasted.Canvas().FillRect(TRect{0, 0, 3, 3});
  Clipboard().Assign(&pasted);
  Form.Image5->Click();  // " Coller "
  EXPECT_EQ(Form.Image1->Animation(), nullptr);
  EXPECT_EQ(Form.Image1->PictureOriginal().Width(), 3);
}

TEST_F(PrincipalAnimationTest, ClosingTheWindowStopsTheAnimation) {
  Open(Dir.File("ball.gif"));
  ASSERT_EQ(PanesShown(*Form.Image1, 5000, 2).size(), 2u);
  TGIFImage* playing = Form.Image1->Animation();
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->PainterCount(), 1);
  Form.hide();
  EXPECT_EQ(playing->PainterCount(), 0);
}

}  // namespace
}  // namespace colvarin
