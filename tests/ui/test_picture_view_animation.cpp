// GIFs of several frames animate in the picture views: a view showing the GIF
// itself, and a view given an animation to play over its still picture. Hiding
// or destroying the window stops the painters.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <functional>
#include <set>

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"

namespace colvarin {
namespace {

// Two 4 x 4 frames, red then blue, 36 ms each, looping without end.
std::unique_ptr<TGIFImage> RedBlue() {
  auto gif = std::make_unique<TGIFImage>();
  for (TColor c : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
    auto frame = std::make_unique<TGIFSubImage>(gif.get());
    frame->SetFrameBounds(0, 0, 4, 4);
    frame->LocalMap().Add(c);
    if (gif->Images().Count() == 0) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame.get()));
    frame->EnsureControlBlock().SetDelayHundredths(3);
    gif->Add(std::move(frame));
  }
  return gif;
}

// Runs the event loop until Done holds (false after Milliseconds).
bool ProcessUntil(const std::function<bool()>& Done, int Milliseconds = 4000) {
  QElapsedTimer timer;
  timer.start();
  while (!Done()) {
    if (timer.elapsed() > Milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

QRgb Centre(TPictureView& View) { return View.Rendered().pixel(View.width() / 2, View.height() / 2) & 0xFFFFFF; }

// The colours the view shows at its centre while the event loop runs, for
// Milliseconds or until Enough of them were seen.
std::set<QRgb> ColoursShown(TPictureView& View, int Milliseconds, size_t Enough = 1000) {
  std::set<QRgb> seen;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < Milliseconds && seen.size() < Enough) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    seen.insert(Centre(View));
  }
  return seen;
}

const std::set<QRgb> kBoth = {0xFF0000, 0x0000FF};

TEST(PictureViewAnimation, AViewShowingAGIFOfSeveralFramesAnimatesIt) {
  TImageAdapter view;
  view.resize(40, 40);
  view.SetCenter(true);
  view.Picture().SetGraphic(RedBlue().get());
  view.show();
  EXPECT_EQ(ColoursShown(view, 5000, 2), kBoth);
  auto* gif = dynamic_cast<TGIFImage*>(view.Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->PainterCount(), 1);
  // Hidden, it animates nothing; shown again, it starts over.
  view.hide();
  EXPECT_EQ(gif->PainterCount(), 0);
  view.show();
  EXPECT_EQ(ColoursShown(view, 5000, 2), kBoth);
}

TEST(PictureViewAnimation, AnAnimationPlaysOverTheStillPictureUntilCleared) {
  TImageColorizer view;
  view.resize(40, 40);
  view.SetCenter(true);
  auto gif = RedBlue();
  view.PictureOriginal().SetGraphic(gif.get());
  view.show();
  // The adjustment view keeps a still 24-bit copy: the first frame.
  EXPECT_EQ(ColoursShown(view, 150), std::set<QRgb>{0xFF0000});
  view.SetAnimation(TPictureView::AnimationOf(view.PictureOriginal().Graphic()));
  EXPECT_EQ(view.Animation(), nullptr);  // the still copy is not a GIF
  view.SetAnimation(TPictureView::AnimationOf(gif.get()));
  ASSERT_NE(view.Animation(), nullptr);
  EXPECT_EQ(ColoursShown(view, 5000, 2), kBoth);
  // Kept aside, the still picture shows and nothing animates; shown again, it plays.
  view.ShowAnimation(false);
  EXPECT_EQ(view.Animation()->PainterCount(), 0);
  EXPECT_EQ(ColoursShown(view, 150), std::set<QRgb>{0xFF0000});
  view.ShowAnimation(true);
  EXPECT_EQ(ColoursShown(view, 5000, 2), kBoth);
  view.SetAnimation(nullptr);
  EXPECT_EQ(ColoursShown(view, 150), std::set<QRgb>{0xFF0000});
}

TEST(PictureViewAnimation, AGIFOfOneFrameGivesNoAnimation) {
  auto gif = RedBlue();
  gif->Images().Delete(1);
  EXPECT_EQ(TPictureView::AnimationOf(gif.get()), nullptr);
  EXPECT_EQ(TPictureView::AnimationOf(nullptr), nullptr);
}

TEST(PictureViewAnimation, ClosingOrDestroyingTheWindowWhileItAnimates) {
  for (bool closeFirst : {true, false}) {
    auto window = std::make_unique<QWidget>();
    window->resize(100, 100);
    auto* left = new TImageColorizer(window.get());
    auto* right = new TImageAdapter(window.get());
    left->setGeometry(0, 0, 40, 40);
    right->setGeometry(50, 0, 40, 40);
    left->SetCenter(true);
    right->SetCenter(true);
    left->SetAnimation(RedBlue());
    right->Picture().SetGraphic(RedBlue().get());
    window->show();
    ASSERT_TRUE(ProcessUntil([&] { return ColoursShown(*left, 100, 2).size() == 2 && ColoursShown(*right, 100, 2).size() == 2; }));
    auto* gif = dynamic_cast<TGIFImage*>(right->Picture().Graphic());
    if (closeFirst) {
      window->close();
      EXPECT_EQ(gif->PainterCount(), 0);
      EXPECT_EQ(left->Animation()->PainterCount(), 0);
    }
    window.reset();
    // Nothing is left to call back into the views that went.
    ProcessUntil([] { return false; }, 100);
  }
}

}  // namespace
}  // namespace colvarin
