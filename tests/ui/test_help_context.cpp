/*
 * Checks how a help context number is found: the focused control's own number wins, then its
 * parent's, then the window's, and 0 comes back when nobody in that chain has one.
 */
#include "ui/HelpContext.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace colvarin {
namespace {

TEST(HelpContextTest, FocusedControlThenItsHoldersThenTheWindow) {
  QWidget window;
  auto* panel = new QWidget(&window);
  auto* control = new QWidget(panel);
  EXPECT_EQ(HelpContextFor(control, &window), 0) << "nothing set anywhere";
  SetHelpContext(&window, 1);
  EXPECT_EQ(HelpContextFor(control, &window), 1);
  EXPECT_EQ(HelpContextFor(nullptr, &window), 1) << "no focused control";
  SetHelpContext(panel, 2);
  EXPECT_EQ(HelpContextFor(control, &window), 2);
  SetHelpContext(control, 3);
  EXPECT_EQ(HelpContextFor(control, &window), 3);
}

}  // namespace
}  // namespace colvarin
