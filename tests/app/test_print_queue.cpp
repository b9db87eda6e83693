// " Imprimer " on a real print queue: a job the print system does not take
// reaches the error box with the system's reason; a job it takes is queued.
#include <gtest/gtest.h>

#include <QPrinter>

#include "PrintSystem.h"
#include "app/Forms.h"
#include "app/PrincipalForm.h"
#include "app/QuickReportImage.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/IconImage.h"
#include "ui/PictureDialogs.h"
#include "ui/ReportPrinter.h"

namespace colvarin {
namespace {

// Fixture that runs the real form and report against a live CUPS queue. Members are destroyed in
// reverse order, so Form goes before Report and Dir, and System outlives them all.
class PrintQueueTest : public testing::Test {
protected:
  void SetUp() override {
    // Without a usable queue the test is skipped, or fails where the oracles are required. Both
    // macros return from SetUp here, so nothing below is installed, yet GoogleTest still calls
    // TearDown.
    if (!System.Ready()) {
      if (test::OraclesRequired()) GTEST_FAIL() << "cupsd with a PDF queue could not be started";
      GTEST_SKIP() << "cupsd with a PDF queue could not be started";
    }
    QuickReportImage = &Report;
    // The handler captures this fixture, so the previous one is kept and must be put back before
    // the fixture dies.
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetQuestionRunner([](const QString&, TMsgDlgType, TMsgDlgButtons) { return mrYes; });
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(Dir.File("rouge.bmp"));
      return true;
    });
    TBitmap red(16, 8, pf24bit);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) red.SetPixel(x, y, RGB(200, 0, 0));
    // The file has to exist before the click, because the dialog runner answers with its path.
    red.SaveToFile(Dir.File("rouge.bmp"));
    Form.Image8->Click();
  }
  void TearDown() override {
    // The global points at Report only if SetUp got past the queue check. After a skip Previous_
    // is still empty and must not be installed.
    if (QuickReportImage == &Report) SetErrorDisplay(std::move(Previous_));
    QuickReportImage = nullptr;
  }

  test::PrintSystem System;
  test::TempDir Dir;
  TQuickReportImage Report;
  TPrincipalForm Form;
  std::vector<std::string> Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(PrintQueueTest, AJobTheQueueTakesIsQueuedWithoutAMessage) {
  Form.Image14->Click();
  // front() is evaluated only when the expectation fails, so it is not called on an empty list.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(System.JobCount(), 1);
}

struct RefusalCase {
  const char* Name;
  std::string Admin;  // what the administrator did to the queue, before the job
  const char* Reason;  // the words the error box must carry besides the queue's name
};

TEST_F(PrintQueueTest, AJobTheQueueCannotTakeReachesTheErrorBoxWithTheReason) {
  const std::string queue = test::PrintSystem::kQueue;
  // The order matters: both cases share one queue, so the second first runs cupsaccept to lift the
  // first one's rejection, leaving "stopped" as the sole obstacle.
  const RefusalCase cases[] = {
      {"rejecting jobs", std::string("cupsreject -r 'Bac à papier vide' ").append(queue), "Bac à papier vide"},
      {"stopped", std::string("cupsaccept ").append(queue).append(" && cupsdisable -r 'Bourrage papier' ").append(queue),
       "Bourrage papier"},
  };
  for (const RefusalCase& c : cases) {
    Errors.clear();
    ASSERT_EQ(System.Admin(c.Admin), 0) << c.Name;
    Form.Image14->Click();
    ASSERT_EQ(Errors.size(), 1u) << c.Name;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with SPrintRefused.
    EXPECT_EQ(Errors[0].rfind(SPrintRefused, 0), 0u) << c.Name << ": " << Errors[0];
    EXPECT_NE(Errors[0].find(queue), std::string::npos) << c.Name << ": " << Errors[0];
    EXPECT_NE(Errors[0].find(c.Reason), std::string::npos) << c.Name << ": " << Errors[0];
  }
  // Checked once after both refusals. CUPS lets a stopped queue accept and hold jobs, so a job
  // left waiting there would show up here.
  EXPECT_EQ(System.JobCount(), 0) << "a refused job leaves nothing queued";
}

TEST_F(PrintQueueTest, AQueueThatIsGoneWhenTheJobLeavesReachesTheErrorBox) {
  // The default printer is found, then deleted before the page is sent.
  Report.SetPrinterFactory([this] {
    std::unique_ptr<QPrinter> printer = DefaultPrinter();
    // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a lambda that
    // returns a printer.
    EXPECT_EQ(System.Admin(std::string("lpadmin -x ").append(test::PrintSystem::kQueue)), 0);
    return printer;
  });
  Form.Image14->Click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].rfind(SPrintRefused, 0), 0u) << Errors[0];
  EXPECT_NE(Errors[0].find(test::PrintSystem::kQueue), std::string::npos) << Errors[0];
}

}  // namespace
}  // namespace colvarin
