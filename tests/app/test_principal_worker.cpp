// The main window reads on a worker: while a picture is read the window repaints,
// its timers fire and it answers clicks, which are refused until the picture is there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/PrincipalForm.h"
#include "support/TestSupport.h"
#include "ui/BackgroundWork.h"
#include "ui/ErrorBox.h"
#include "ui/IconImage.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"
#include "ui/StubGraphics.h"

namespace colvarin {
namespace {

// A large picture whose reading lasts until the test lets it end.
class TGatedGraphic : public test::THalfGraphic {
public:
  static inline std::atomic<bool> Reading{false};
  static inline std::atomic<bool> Released{false};
  TGatedGraphic() : THalfGraphic(3000, 2000, RGB(0, 0, 200)) {}
  void LoadFromStream(TStream&) override {
    Reading = true;
    // Read on the GUI thread, nothing would let it go: it gives up, and the test fails instead of hanging.
    for (int i = 0; i < 5000 && !Released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Changed();
  }
};

class PaintCounter : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

TEST(PrincipalWorkerTest, WhileAPictureIsReadTheWindowRepaintsAndAnswers) {
  static const bool registered = [] {
    TPicture::RegisterFileFormat("tstgated", "gated reader", GraphicClassOf<TGatedGraphic>("TGatedGraphic"));
    return true;
  }();
  (void)registered;
  TGatedGraphic::Reading = false;
  TGatedGraphic::Released = false;
  test::TempDir dir;
  const std::string file = dir.File("grande.tstgated");
  test::WriteBytes(file, {0});
  std::vector<std::string> errors;
  const TErrorDisplay previous = SetErrorDisplay([&](const std::string& Message) { errors.push_back(Message); });

  TPrincipalForm form;
  int dialogs = 0;
  form.SetOpenDialogRunner([&](TPictureFileDialog& Dialog) {
    ++dialogs;
    Dialog.SetFileName(file);
    return true;
  });
  form.show();
  PaintCounter counter;
  form.installEventFilter(&counter);

  int ticksWhileReading = 0, paintsAtStart = 0, paintsWhileReading = 0;
  bool busyCursor = false, slidersHeld = false;
  QString status;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    form.update();
    if (!TGatedGraphic::Reading || TGatedGraphic::Released) return;
    if (++ticksWhileReading == 1) paintsAtStart = counter.Paints;
    if (ticksWhileReading == 3) {
      busyCursor = QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      slidersHeld = !form.Panel1->isEnabled();
      status = form.LabelETAT->text();
      // Impatient clicks: refused, not queued behind the read.
      for (int i = 0; i < 10; ++i) form.Image8->Click();
    }
    if (ticksWhileReading == 6) {
      paintsWhileReading = counter.Paints - paintsAtStart;
      TGatedGraphic::Released = true;
    }
  });
  timer.start(10);
  form.Image8->Click();
  timer.stop();

  EXPECT_GE(ticksWhileReading, 6) << "the timer fired while the worker read";
  EXPECT_GT(paintsWhileReading, 0) << "the window repainted meanwhile";
  EXPECT_TRUE(busyCursor);
  EXPECT_TRUE(slidersHeld);
  EXPECT_TRUE(status.startsWith(QStringLiteral("Lecture de grande.tstgated"))) << status.toStdString();
  EXPECT_EQ(dialogs, 1) << "the clicks during the read did not run";
  // The result is there when the worker is done.
  EXPECT_EQ(form.Image1->PictureOriginal().Width(), 3000);
  EXPECT_EQ(form.Image1->Picture().Height(), 2000);
  EXPECT_FALSE(form.Work().Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(form.Panel1->isEnabled());
  EXPECT_TRUE(form.ProgressETAT->isHidden());
  EXPECT_TRUE(errors.empty()) << errors.front();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs, 1) << "nothing was queued";
  SetErrorDisplay(previous);
}

}  // namespace
}  // namespace colvarin
