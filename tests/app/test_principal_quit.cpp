/*
 * Checks how the main window asks before it quits. The fixture answers the question through a
 * runner and counts the terminateRequested signal, so a confirmed quit leaves the test running.
 * Tests set Answer, click, and compare the recorded questions with the count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSlider>

#include "app/PrincipalForm.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"

namespace colvarin {
namespace {

struct Question {
  QString Message;
  TMsgDlgType Kind;
  TMsgDlgButtons Buttons;
};

class PrincipalQuitTest : public testing::Test {
protected:
  PrincipalQuitTest() {
    // Answer is read at each call, so a test can change it between clicks.
    Form.SetQuestionRunner([this](const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons) {
      Asked.push_back({Message, Kind, Buttons});
      return Answer;
    });
    QObject::connect(&Form, &TPrincipalForm::terminateRequested, [this] { ++Terminations; });
  }

  void RightClick(QWidget* Target) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Target, &event);
  }

  TPrincipalForm Form;
  TModalResult Answer = mrNo;
  std::vector<Question> Asked;
  int Terminations = 0;
};

TEST_F(PrincipalQuitTest, QuitAsksAndOnlyYesEnds) {
  Answer = mrNo;
  Form.Image18->Click();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Message, QStringLiteral("Voulez-vous vraiment quitter le programme ?           "));
  // The 43 visible characters are followed by 11 spaces, which are part of the expected message.
  EXPECT_EQ(Asked[0].Message.size(), 54);
  EXPECT_EQ(Asked[0].Kind, mtConfirmation);
  EXPECT_EQ(Asked[0].Buttons, mbYes | mbNo);
  EXPECT_EQ(Terminations, 0);

  Answer = mrYes;
  Form.Image18->Click();
  EXPECT_EQ(Terminations, 1);
}

TEST_F(PrincipalQuitTest, RightClickAnywhereAsksToQuit) {
  Answer = mrYes;
  // Anywhere but on " Ouvrir ", whose right click offers the recent files.
  const std::vector<QWidget*> targets = {&Form, Form.Image1, Form.Image20, Form.Panel1,
                                         Form.TrackBarSATURATION->Slider(), Form.Label5};
  for (QWidget* target : targets) RightClick(target);
  // One question for each of the six targets: a click on a child widget must reach the window, and
  // must not be asked about twice on the way.
  EXPECT_EQ(Asked.size(), 6u);
  EXPECT_EQ(Terminations, 6);
}

TEST_F(PrincipalQuitTest, RestaurerDoesNothing) {
  Form.Image33->Click();
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(Terminations, 0);
  EXPECT_TRUE(Form.Image2->isVisibleTo(&Form));
}

}  // namespace
}  // namespace colvarin
