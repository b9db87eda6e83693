// The batch window makes its thumbnails on a worker: the window stays responsive
// and each thumbnail appears as soon as it is made, with its file's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>

#include "app/Forms.h"
#include "app/MultipleForm.h"
#include "batch/ThumbnailGrid.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/IconImage.h"
#include "ui/ThumbnailImage.h"

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// A 2000 x 1500 picture with detail in every row, as a photo has.
void WriteLargePicture(const std::string& FileName) {
  // With pf24bit a pixel takes three bytes, which is why the loop addresses pixel x at row[3 * x].
  // ScanLine is asked again for each y, so nothing here depends on how rows follow one another in
  // memory.
  TBitmap picture(2000, 1500, pf24bit);
  uint32_t noise = 12345;
  for (int y = 0; y < picture.Height(); ++y) {
    uint8_t* row = static_cast<uint8_t*>(picture.ScanLine(y));
    for (int x = 0; x < picture.Width(); ++x) {
      // Unsigned arithmetic wraps at 32 bits by definition, and the start value is fixed, so each
      // run writes the same picture.
      noise = noise * 1103515245u + 12345u;
      // The sums stay inside a byte: x / 10 reaches 199 and the top four bits add at most 15,
      // giving 214; y / 7 reaches 214 and five bits add at most 31, giving 245.
      row[3 * x] = static_cast<uint8_t>(x / 10 + (noise >> 28));
      row[3 * x + 1] = static_cast<uint8_t>(y / 7 + (noise >> 27));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 16);
    }
  }
  picture.SaveToFile(FileName);
}

// Runs each test on the global batch window with its folder dialog and error box replaced. The
// constructor body reads MultipleForm after the Forms member has been built. A test sets Chosen,
// clicks Image3, then reads the thumbnails and Errors.
class MultipleThumbnailsTest : public testing::Test {
protected:
  MultipleThumbnailsTest() {
    Form = MultipleForm;
    // Chosen is read at the moment of the click, not here, so a test has to fill it before
    // clicking Image3.
    Form->SetFolderRunner([this](const QString&) { return Chosen; });
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
  }
  // Both callbacks capture this. They are taken out in the body, before Chosen and Errors are
  // destroyed, while the form they hang on still exists.
  ~MultipleThumbnailsTest() override {
    Form->SetFolderRunner(nullptr);
    SetErrorDisplay(std::move(Previous_));
  }
  // A thumbnail without an image yet is one the worker has not delivered, so this count can be
  // taken in the middle of a run as well as after it.
  int Made() const {
    int made = 0;
    for (const TThumbnailImage* thumbnail : Form->Thumbnails()) made += thumbnail->Image().isNull() ? 0 : 1;
    return made;
  }

  test::TempDir Dir;
  // Declared after Dir, so the windows are destroyed while the folder they read from still exists.
  TApplicationForms Forms;
  TMultipleForm* Form;
  QString Chosen;
  std::vector<std::string> Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(MultipleThumbnailsTest, FortyLargePicturesKeepTheWindowResponsiveAndAppearOneByOne) {
  // One picture written, forty names for it: each is read and shrunk on its own.
  WriteLargePicture(Dir.File("photo00.bmp"));
  // Hard links give 39 more names without writing the roughly 9 MB of pixels again. The two-digit
  // numbers keep name order equal to number order.
  for (int i = 1; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "photo%02d.bmp", i);
    fs::create_hard_link(Dir.File("photo00.bmp"), Dir.File(name));
  }
  Form->show();
  QElapsedTimer clock;
  qint64 last = 0, longestGap = 0;
  int ticks = 0;
  bool partial = false;
  QTimer timer;
  // The handler runs only when the event loop gets its turn, so a blocked window shows up as a
  // late tick. Ticks at 20, 40 and 190 ms make the longest gap 150.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
    ++ticks;
    const int made = Made();
    if (made > 0 && made < 40) partial = true;
  });
  // The clock starts before the timer because the first tick already reads it.
  clock.start();
  timer.start(20);
  Chosen = QString::fromStdString(Dir.Path().string());
  // The checks below do not wait, so this call has to return only when the last thumbnail is made.
  // The ticks come from events handled inside it.
  Form->Image3->Click();
  timer.stop();
  // Counts the stretch from the last tick to the return of the click. Without it a window frozen
  // at the end, or during the whole run, would go unnoticed.
  longestGap = std::max(longestGap, clock.elapsed() - last);

  // Recorded ahead of the checks, so the figures are in the test report even when a check fails.
  RecordProperty("longest_gap_ms", static_cast<int>(longestGap));
  RecordProperty("thumbnails_ms", static_cast<int>(clock.elapsed()));
  ASSERT_EQ(Form->Thumbnails().size(), 40u);
  EXPECT_EQ(Made(), 40);
  EXPECT_LT(longestGap, 200) << "ms between two ticks of the window's timer; " << ticks << " ticks in "
                             << clock.elapsed() << " ms";
  EXPECT_TRUE(partial) << "thumbnails were shown before the last was made";
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  EXPECT_EQ(Form->LabelETAT->text(), QStringLiteral("40 vignette(s)"));
  // A thumbnail of a 4:3 picture, as the grid makes it.
  const QImage& first = Form->Thumbnails()[0]->Image();
  // The image is the whole square cell, whatever the shape of the picture inside it.
  EXPECT_EQ(first.size(), QSize(kThumbnailSize, kThumbnailSize));
  Form->hide();
}

TEST_F(MultipleThumbnailsTest, ThumbnailsShowTheirNamesOverTheBottomOfTheCellOnly) {
  TBitmap red(200, 100, pf24bit);
  red.Canvas().Brush.Color = RGB(255, 0, 0);
  red.Canvas().FillRect(TRect{0, 0, 200, 100});
  red.SaveToFile(Dir.File("un nom de fichier assez long pour une vignette.bmp"));
  Chosen = QString::fromStdString(Dir.Path().string());
  Form->Image3->Click();
  ASSERT_EQ(Form->Thumbnails().size(), 1u);
  TThumbnailImage& thumbnail = *Form->Thumbnails()[0];
  const QString name = QStringLiteral("un nom de fichier assez long pour une vignette.bmp");
  EXPECT_EQ(thumbnail.toolTip(), name) << "the whole name in the tool tip";
  EXPECT_EQ(thumbnail.accessibleName(), name);
  EXPECT_EQ(thumbnail.geometry(), QRect(3, 3, kThumbnailSize, kThumbnailSize)) << "the grid is unchanged";
  // The picture itself keeps its place: the 65 x 31 red image at (1, 18).
  EXPECT_EQ(thumbnail.Image().pixelColor(1, 18), QColor(255, 0, 0));
  EXPECT_EQ(thumbnail.Image().pixelColor(33, kThumbnailSize - 5), QColor(80, 40, 0));
  // What is painted: the cell as it was above the caption, darker under it.
  const QImage shown = thumbnail.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixelColor(33, 30), QColor(255, 0, 0));
  // Two pixels from the left and four from the bottom. The picture ends at row 48, so without a
  // caption this would be the background, whose red part is 80.
  const QColor under = shown.pixelColor(2, kThumbnailSize - 4);
  EXPECT_LT(under.red(), 80) << "the caption's band covers the bottom of the cell";
}

TEST_F(MultipleThumbnailsTest, AFolderDroppedOnTheWindowBecomesItsSource) {
  TBitmap b(20, 10, pf24bit);
  b.SaveToFile(Dir.File("a.bmp"));
  b.SaveToFile(Dir.File("b.bmp"));
  QMimeData data;
  // The file comes first on purpose: the window has to pass over it and take the folder. Both
  // events refer to data, which therefore outlives them.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Dir.File("a.bmp"))),
                QUrl::fromLocalFile(QString::fromStdString(Dir.Path().string()))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form, &drop);
  EXPECT_EQ(Form->EPathSource->text(), QString::fromStdString(Dir.Path().string()));
  EXPECT_EQ(Form->EPathDestination->text(), QString::fromStdString((Dir.Path() / "vignettes").string()));
  EXPECT_EQ(Form->FileList().size(), 2u);
  EXPECT_EQ(Form->Thumbnails().size(), 2u);
}

TEST_F(MultipleThumbnailsTest, KeysOpenTheSourceAndEscCloses) {
  int asked = 0;
  // An empty answer counts as a cancelled dialog, so this test only counts how often the folder is
  // asked for.
  Form->SetFolderRunner([&](const QString&) {
    ++asked;
    return QString();
  });
  Form->show();
  QApplication::setActiveWindow(Form);
  const auto key = [this](int Key, Qt::KeyboardModifiers Modifiers) {
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    QKeyEvent release(QEvent::KeyRelease, Key, Modifiers);
    // The keys go to a child panel, not to the form, so they must work wherever the focus is
    // inside the window.
    QApplication::sendEvent(Form->Panel1, &press);
    QApplication::sendEvent(Form->Panel1, &release);
  };
  key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(asked, 1) << "Ctrl+O: the source folder";
  EXPECT_EQ(Form->Image3->toolTip(), QStringLiteral("Ouvrir (Ctrl+O)"));
  key(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(Form->isVisible()) << "Esc closes the window";
}

}  // namespace
}  // namespace colvarin
