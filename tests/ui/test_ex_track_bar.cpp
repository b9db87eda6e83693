/*
 * Checks the track bar's position, steps, labels and focus report without user input: keys are
 * imitated by triggering the slider's actions. Changes are counted through the changed signal, so
 * a test can tell a real move from a call that leaves the position alone.
 */
#include "ui/ExTrackBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSlider>

namespace colvarin {
namespace {

struct Counted {
  explicit Counted(TExTrackBar& Bar) {
    // The connection keeps a pointer to this object, so it must not be copied or moved while the
    // bar can still emit.
    QObject::connect(&Bar, &TExTrackBar::changed, [this] { ++Changes; });
  }
  int Changes = 0;
};

TEST(ExTrackBarTest, ChangeEventOnlyWhenThePositionMoves) {
  TExTrackBar bar;
  bar.SetRange(-255, 255);
  bar.SetPosition(0);
  // Connected after the range and start position are set, so those do not count.
  Counted counted(bar);

  bar.SetPosition(0);
  EXPECT_EQ(counted.Changes, 0) << "setting the current value is no change";
  bar.SetPosition(-40);
  EXPECT_EQ(counted.Changes, 1);
  EXPECT_EQ(bar.Position(), -40);
  bar.SetPosition(-40);
  EXPECT_EQ(counted.Changes, 1);
  bar.SetPosition(1000);
  EXPECT_EQ(bar.Position(), 255) << "clamped to the maximum";
  EXPECT_EQ(counted.Changes, 2);
  bar.SetPosition(300);
  EXPECT_EQ(counted.Changes, 2) << "clamps to where it already is";
}

TEST(ExTrackBarTest, ArrowKeysMoveByTheLineStep) {
  TExTrackBar bar;
  bar.SetRange(-255, 255);
  bar.SetPosition(0);
  bar.SetLineSize(10);
  Counted counted(bar);
  bar.Slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar.Position(), 10);
  bar.Slider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  bar.Slider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(bar.Position(), -10);
  // Three moves: 0 to 10, back to 0, then to -10.
  EXPECT_EQ(counted.Changes, 3);
}

TEST(ExTrackBarTest, ValueLabelsFromTheMinimum) {
  TExTrackBar bar;
  bar.SetRange(-255, 255);
  bar.SetLabelFrequency(255);
  EXPECT_EQ(bar.LabelValues(), (std::vector<int>{-255, 0, 255}));
  bar.SetRange(0, 100);
  bar.SetLabelFrequency(30);
  // Steps of 30 from 0 stop at 90, as 120 would pass the maximum; 100 itself gets no label.
  EXPECT_EQ(bar.LabelValues(), (std::vector<int>{0, 30, 60, 90}));
  bar.SetLabelFrequency(0);
  EXPECT_TRUE(bar.LabelValues().empty());
}

TEST(ExTrackBarTest, FocusOnTheSliderIsReported) {
  QWidget window;
  // The window is the parent and deletes the bar.
  auto* bar = new TExTrackBar(&window);
  int entered = 0;
  QObject::connect(bar, &TExTrackBar::entered, [&] { ++entered; });
  window.show();
  window.activateWindow();
  bar->Slider()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(entered, 1);
}

}  // namespace
}  // namespace colvarin
