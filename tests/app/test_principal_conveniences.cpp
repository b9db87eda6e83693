// What a desktop picture tool is expected to do on the main window: drops, keys,
// the file in the title, recent files, and files that cannot be opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

#include "app/Forms.h"
#include "app/PrincipalForm.h"
#include "app/RecentFiles.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "readers/ReaderTestUtil.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

// A 4 x 3 RGB PNG, row y = (x * 60, y * 100, 7).
std::vector<uint8_t> SmallPng() {
  // Every PNG scanline starts with a filter byte, so a row is 1 + 4 * 3 = 13 bytes and the three
  // rows make 39. The largest samples, 3 * 60 = 180 and 2 * 100 = 200, still fit a byte.
  test::Bytes rows;
  for (int y = 0; y < 3; ++y) {
    rows.push_back(0);  // filter: none
    for (int x = 0; x < 4; ++x) rows.insert(rows.end(), {uint8_t(x * 60), uint8_t(y * 100), 7});
  }
  return test::PngBuilder().Header(4, 3, 8, 2).Data(rows).End().Get();
}

// One flat colour is enough because the tests tell the files apart by size: a.bmp is 30 wide and
// b.bmp is 12.
void WriteBitmap(const std::string& FileName, int Width, int Height, TColor Color) {
  TBitmap b(Width, Height, pf24bit);
  b.Canvas().Brush.Color = Color;
  b.Canvas().FillRect(TRect{0, 0, Width, Height});
  b.SaveToFile(FileName);
}

// The blue bitmap only has to give the GIF a size that no other test picture has.
void WriteGIF(const std::string& FileName, int Width, int Height) {
  TBitmap b(Width, Height, pf24bit);
  b.Canvas().Brush.Color = RGB(0, 0, 255);
  b.Canvas().FillRect(TRect{0, 0, Width, Height});
  TGIFImage gif;
  gif.Assign(&b);
  gif.SaveToFile(FileName);
}

// Runs a real main window whose dialogs, questions and error display are replaced by lambdas that
// record into the members below. A test sets Chosen or SaveName, clicks or sends an event, and
// then reads the counters and lists, so no modal window waits for a person.
class PrincipalConveniencesTest : public testing::Test {
protected:
  PrincipalConveniencesTest() {
    // The list outlives any one TRecentFiles object, so clearing it through a temporary one also
    // empties it for the form, which is built afterwards.
    TRecentFiles().Clear();
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form = std::make_unique<TPrincipalForm>();
    Prepare(*Form);
    WriteBitmap(Dir.File("a.bmp"), 30, 20, RGB(200, 10, 10));
    WriteBitmap(Dir.File("b.bmp"), 12, 40, RGB(10, 200, 10));
  }
  ~PrincipalConveniencesTest() override {
    // The display lambda captures this, so it must be taken out before the members it writes to
    // are destroyed. It also undoes the change made by a test that sets its own display.
    SetErrorDisplay(std::move(Previous_));
    TRecentFiles().Clear();
  }
  // The runners belong to one window, so a test that builds a second form has to call this again
  // for it.
  void Prepare(TPrincipalForm& Window) {
    Window.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      // Counted before the choice is looked at, so a cancelled dialog counts as well.
      ++OpenDialogs;
      History = Dialog.history();
      // No chosen name means the user cancelled. An empty SaveName means the same for the save
      // dialog.
      if (!Chosen) return false;
      Dialog.SetFileName(*Chosen);
      return true;
    });
    Window.SetSaveDialogRunner([this](TPictureFileDialog& Dialog) {
      ++SaveDialogs;
      if (SaveName.empty()) return false;
      Dialog.SetFileName(SaveName);
      return true;
    });
    Window.SetQuestionRunner([this](const QString& Message, TMsgDlgType, TMsgDlgButtons) {
      Questions.push_back(Message);
      // The answer is always no, so the print and quit commands can be followed up to their
      // question and the window stays usable afterwards.
      return mrNo;
    });
  }
  // Chosen stays set after the call, so a later click on Image8 picks the same file again until a
  // test resets it.
  void Open(const std::string& File) {
    Chosen = File;
    Form->Image8->Click();
  }
  void Drop(const QStringList& Files, QPoint Where) {
    // The events keep only a pointer to the data, so it has to live until both have been sent.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : Files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    // A drop follows an accepted drag enter in real use, so both are sent, in that order. Where is
    // in window coordinates because the events go to the form itself.
    QDragEnterEvent enter(Where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the window takes the drag";
    QDropEvent drop(QPointF(Where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
  }
  // The geometry is relative to the window, as Drop needs. With the pane at (40, 16) and 321
  // pixels a side, the centre is (200, 176).
  QPoint LeftPane() const { return Form->Image1->geometry().center(); }
  QPoint RightPane() const { return Form->Image2->geometry().center(); }

  test::TempDir Dir;
  std::unique_ptr<TPrincipalForm> Form;
  std::optional<std::string> Chosen;
  std::string SaveName;
  int OpenDialogs = 0;
  int SaveDialogs = 0;
  QStringList History;
  std::vector<QString> Questions;
  std::vector<std::string> Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(PrincipalConveniencesTest, ADroppedPngOpensAsOuvrirWouldOpenIt) {
  test::WriteBytes(Dir.File("small.png"), SmallPng());
  // Moved away from 0 first, since otherwise the check for the reset below would pass without any
  // reset.
  Form->TrackBarLUMINOSITE->SetPosition(40);
  Drop({QString::fromStdString(Dir.File("small.png"))}, LeftPane());
  // The streamed text is evaluated only when the assertion fails, so front() is not called on an
  // empty vector.
  ASSERT_TRUE(Errors.empty()) << Errors.front();
  const auto* source = dynamic_cast<const TBitmap*>(Form->Image1->PictureOriginal().Graphic());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Width(), 4);
  // The last pixel is 3 * 60 = 180, 2 * 100 = 200 and 7. Rows read upside down would give 0 for
  // green, and swapped channels would put 7 first.
  EXPECT_EQ(source->Pixel(3, 2), RGB(180, 200, 7));
  EXPECT_EQ(Form->CurrentFileName(), Dir.File("small.png"));
  EXPECT_EQ(Form->TrackBarLUMINOSITE->Position(), 0) << "the sliders go back to 0 as after Ouvrir";
  EXPECT_EQ(OpenDialogs, 0) << "no dialog for a drop";
}

TEST_F(PrincipalConveniencesTest, AGIFDroppedOnTheResultPaneShowsThereAndOtherDropsOpenOnTheLeft) {
  WriteGIF(Dir.File("c.gif"), 9, 7);
  Drop({QString::fromStdString(Dir.File("c.gif"))}, RightPane());
  ASSERT_NE(dynamic_cast<TGIFImage*>(Form->Image2->Picture().Graphic()), nullptr);
  EXPECT_EQ(Form->Image2->Picture().Width(), 9);
  EXPECT_TRUE(Form->Image1->PictureOriginal().Empty());
  EXPECT_FALSE(Form->ResultUnsaved()) << "a GIF read from a file is saved already";

  // A bitmap dropped on the result pane is a picture to convert: it opens on the left.
  Drop({QString::fromStdString(Dir.File("a.bmp"))}, RightPane());
  // The width of 30 is that of a.bmp, while the 9 below is still that of c.gif, so the second drop
  // changed the left pane alone.
  EXPECT_EQ(Form->Image1->PictureOriginal().Width(), 30);
  EXPECT_EQ(Form->Image2->Picture().Width(), 9) << "the result pane is left as it was";
}

TEST_F(PrincipalConveniencesTest, OfSeveralDroppedFilesTheFirstOpensAndTheOthersAreSaidIgnored) {
  // The same file is named twice on purpose: the count in the status is of dropped files, not of
  // different ones, so 3 - 1 = 2 are reported.
  Drop({QString::fromStdString(Dir.File("b.bmp")), QString::fromStdString(Dir.File("a.bmp")),
        QString::fromStdString(Dir.File("a.bmp"))},
       LeftPane());
  EXPECT_EQ(Form->CurrentFileName(), Dir.File("b.bmp"));
  EXPECT_EQ(Form->Image1->PictureOriginal().Width(), 12);
  EXPECT_TRUE(Form->LabelETAT->text().contains(QStringLiteral("2 autre(s) fichier(s)"))) << Form->LabelETAT->text().toStdString();
}

TEST_F(PrincipalConveniencesTest, EachKeyDoesItsCommandOnTheFocusedPaneOrTheLeftOne) {
  const TApplicationForms forms;  // the print report
  Form->show();
  // Keyboard focus takes effect only inside the active window, so without this the setFocus calls
  // below would not make a pane the focused one.
  QApplication::setActiveWindow(Form.get());
  Open(Dir.File("a.bmp"));
  // Fills the result pane from a.bmp, so the cut and paste steps below have a picture 30 pixels
  // wide to work on.
  Form->Image20->Click();
  ASSERT_FALSE(Form->Image2->Picture().Empty());
  // Pending events are processed between the focus change and the key, so the window sees the new
  // focus first. Qt passes a key event that a widget ignores on to its parent, which is how a key
  // sent to Panel1 can reach the window.
  const auto key = [this](QWidget* Focus, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    Focus->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    QKeyEvent release(QEvent::KeyRelease, Key, Modifiers);
    QApplication::sendEvent(Focus, &press);
    QApplication::sendEvent(Focus, &release);
  };

  // Open already raised OpenDialogs to 1, so Ctrl+O brings it to 2. With nothing chosen the dialog
  // is cancelled and a.bmp stays loaded for the later steps.
  Chosen.reset();
  key(Form->Panel1, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(OpenDialogs, 2) << "Ctrl+O: Ouvrir";
  key(Form->Panel1, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SaveDialogs, 1) << "Ctrl+S: Enregistrer";
  key(Form->Panel1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(SaveDialogs, 2) << "Ctrl+Shift+S: Enregistrer, which always asks for the name";
  key(Form->Panel1, Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Voulez-vous vraiment imprimer"))) << "Ctrl+P: Imprimer";
  key(Form->Panel1, Qt::Key_Q, Qt::ControlModifier);
  ASSERT_EQ(Questions.size(), 2u);
  EXPECT_TRUE(Questions[1].startsWith(QStringLiteral("Voulez-vous vraiment quitter"))) << "Ctrl+Q: Quitter";

  Form->TrackBarCONTRASTE->SetPosition(60);
  key(Form->Panel1, Qt::Key_F5);
  EXPECT_EQ(Form->TrackBarCONTRASTE->Position(), 0) << "F5: Rafraîchir";

  // The clipboard keys act on the focused pane, else on the source pane.
  key(Form->Image2, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(Form->Image2->Picture().Empty()) << "Ctrl+X on the result pane";
  EXPECT_FALSE(Form->Image1->PictureOriginal().Empty());
  key(Form->Image2, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Form->Image2->Picture().Width(), 30) << "Ctrl+V on the result pane: the GIF cut, as a bitmap";
  // Panel1 is neither pane, so both keys fall back to Image1. The result pane was filled again
  // just before, so finding it still full shows that the cut did not go there.
  key(Form->Panel1, Qt::Key_C, Qt::ControlModifier);
  key(Form->Panel1, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(Form->Image1->PictureOriginal().Empty()) << "Ctrl+X without a focused pane: the source pane";
  EXPECT_FALSE(Form->Image2->Picture().Empty());
  key(Form->Image1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Form->Image1->PictureOriginal().Width(), 30) << "Ctrl+V on the source pane";
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  Form->hide();
}

TEST_F(PrincipalConveniencesTest, TheTitleFollowsTheFileAndMarksAGIFNotSaved) {
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("COLVARIN 1.2"));
  Open(Dir.File("a.bmp"));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("COLVARIN 1.2 — a.bmp"));
  Form->Image20->Click();
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("COLVARIN 1.2 — a.bmp *")) << "a GIF made and not saved";
  // A name lets the save runner accept. The title goes on naming a.bmp, the source, and only the
  // star depends on the GIF.
  SaveName = Dir.File("a.gif");
  Form->Image23->Click();
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("COLVARIN 1.2 — a.bmp")) << "saved";
  // Converts again to get a second unsaved GIF, so that clearing it with Image17 can be seen to
  // remove the star.
  Form->Image20->Click();
  Form->Image17->Click();
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("COLVARIN 1.2 — a.bmp")) << "the unsaved GIF was cleared";
  Open(Dir.File("b.bmp"));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("COLVARIN 1.2 — b.bmp"));
}

TEST_F(PrincipalConveniencesTest, RecentFilesSurviveARestartAndOpenFromTheMenuOfOuvrir) {
  Open(Dir.File("a.bmp"));
  Open(Dir.File("b.bmp"));
  // Opening a.bmp a second time moves it to the front instead of adding it twice: a, then b a,
  // then a b. The broken file that follows fails and leaves the list alone.
  Open(Dir.File("a.bmp"));
  test::WriteBytes(Dir.File("broken.bmp"), {'B', 'M', 1});
  Open(Dir.File("broken.bmp"));
  const QStringList expected = {QString::fromStdString(Dir.File("a.bmp")), QString::fromStdString(Dir.File("b.bmp"))};
  EXPECT_EQ(Form->RecentFiles().Files(), expected) << "newest first, once each, only pictures that opened";

  // The program ends and starts again.
  Form.reset();
  Form = std::make_unique<TPrincipalForm>();
  Prepare(*Form);
  EXPECT_EQ(Form->RecentFiles().Files(), expected);

  // A right click on " Ouvrir " offers them instead of asking to quit.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), Form->Image8->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Form->Image8, &click);
  EXPECT_TRUE(Questions.empty());
  QMenu* menu = Form->RecentMenu();
  // sendEvent has returned with the menu still showing, so the menu does not block and the test
  // can go on to use it.
  ASSERT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("a.bmp"));
  // The entry shows the bare file name, and the tooltip carries the full path.
  EXPECT_EQ(menu->actions()[1]->toolTip(), expected[1]);
  menu->actions()[1]->trigger();
  // Triggering an action from code does not close the popup, so it is hidden by hand.
  menu->hide();
  EXPECT_EQ(Form->CurrentFileName(), Dir.File("b.bmp"));
  EXPECT_EQ(Form->Image1->PictureOriginal().Width(), 12);
  EXPECT_EQ(Form->RecentFiles().Files().front(), expected[1]);

  // The open dialog offers them as its history.
  Chosen.reset();
  Form->Image8->Click();
  EXPECT_EQ(History.mid(0, 2), (QStringList{expected[1], expected[0]})) << History.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PrincipalConveniencesTest, TheRecentListKeepsTheTenNewest) {
  TRecentFiles recent;
  // The fixture has emptied the list, so of the numbers 0 to 11 the ten newest are 11 down to 2,
  // and 0 and 1 fall out.
  for (int i = 0; i < 12; ++i) recent.Add(QStringLiteral("/pictures/%1.jpg").arg(i));
  const QStringList files = recent.Files();
  ASSERT_EQ(files.size(), 10);
  EXPECT_EQ(files.front(), QStringLiteral("/pictures/11.jpg"));
  EXPECT_EQ(files.back(), QStringLiteral("/pictures/2.jpg"));
}

// Damaged files of the formats whose readers raise the invalid-picture kind.
TEST_F(PrincipalConveniencesTest, ADamagedFileSaysSoWithItsName) {
  const struct {
    const char* File;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00}},  // stops inside APP0
      {"anim.gif", {'G', 'I', 'F', '8', '9', 'a', 10, 0}},                            // screen cut short
      {"image.bmp", {'B', 'M', 0x40, 0, 0, 0}},                                        // header cut short
      {"icone.ico", {0, 0, 1, 0, 1, 0, 16, 16}},                                       // directory cut short
      {"dessin.emf", {1, 0, 0, 0, 0x6C, 0, 0, 0}},                                     // header record cut short
      {"dessin.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}},                                  // placeable header cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    test::WriteBytes(Dir.File(c.File), c.Bytes);
    // Cleared for each file, so the count of exactly one below belongs to this file and catches
    // both silence and a double report.
    Errors.clear();
    Open(Dir.File(c.File));
    ASSERT_EQ(Errors.size(), 1u) << "a failure is never reported as nothing";
    EXPECT_NE(Errors[0].find(Dir.File(c.File)), std::string::npos) << Errors[0];
    EXPECT_TRUE(Form->Image1->PictureOriginal().Empty());
  }
}

TEST_F(PrincipalConveniencesTest, ADamagedJpegOpensTheStandardErrorBoxWithTheFileName) {
  // Without a replacement display, errors go to the real message box. The fixture's destructor
  // puts the earlier display back.
  SetErrorDisplay(nullptr);
  test::WriteBytes(Dir.File("photo.jpg"), {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00});
  QString shown;
  // The box comes once the worker has failed; until then the timer keeps looking.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
        shown = box->text();
        box->accept();
      }
  });
  // Started before Open, which does not return until the box is closed. The timer fires inside the
  // event loop that runs meanwhile, reads the text and accepts the box.
  closer.start(10);
  Open(Dir.File("photo.jpg"));
  closer.stop();
  EXPECT_TRUE(shown.contains(QString::fromStdString(Dir.File("photo.jpg")))) << shown.toStdString();
}

}  // namespace
}  // namespace colvarin
