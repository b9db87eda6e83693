/*
 * Checks the form's open and save dialogs themselves: their filters and default extensions, their
 * place beside the main window, the preview, and what happens to a typed name. The typing tests go
 * through TypeIntoDialog, which queues the key input, runs the command that shows the dialog and
 * lets a watchdog end anything that stays open. Those tests also swap the global error display for
 * a collecting one and put the previous one back before they check results.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QThread>
#include <QDir>
#include <QListView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "app/OpenPictureFilter.h"
#include "app/PrincipalForm.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

TEST(OpenDialogTest, Settings) {
  TPrincipalForm form;
  TPictureFileDialog& dialog = *form.OpenDialog1;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Ouvrir l' image "));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("jpg"));
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
  ASSERT_FALSE(dialog.Filter().empty());
  EXPECT_EQ(dialog.Filter().front().Description, " Toutes les images (*.*)");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the pattern begins with these types.
  EXPECT_EQ(dialog.Filter().front().Pattern.rfind("*.bmp;*.emf;*.gif;*.jpg;*.pcd;*.pcx;*.png;*.psd;*.psp;*.tga;*.tif;*.wmf;", 0),
            0u)
      << "the named types first";
  // Leaves out the first entry, the one for all pictures, whose long pattern is checked
  // separately.
  const std::vector<TFilterEntry> named(dialog.Filter().begin() + 1, dialog.Filter().end());
  EXPECT_EQ(FilterString(named),
            " Images Bitmaps (*.BMP)|*.bmp| Images Enhanced Metafiles (*.EMF)|*.emf"
            "| Images Compuserve Graphical (*.GIF)|*.gif| Images File Interchange Format (*.JPG)|*.jpg"
            "| Images Kodak Photo CD (*.PCD)|*.pcd| Images Paintbrush (*.PCX)|*.pcx"
            "| Images Portable Network Graphic (*.PNG)|*.png| Images Adobe Photoshop (*.PSD)|*.psd"
            "| Images Paintshop (*.PSP)|*.psp| Images Truevision (*.TGA)|*.tga"
            "| Images Tagged Image Files (*.TIF)|*.tif| Windows Metafiles (*.WMF)|*.wmf");
  // The entry for all pictures plus the twelve named types.
  EXPECT_EQ(dialog.nameFilters().size(), 13);
  const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->count(), 13);
  EXPECT_EQ(types->currentIndex(), 0) << "the first entry is selected";
  // The filter's description starts with a space, but the combo box is expected to show it
  // trimmed.
  EXPECT_EQ(types->itemText(1), QStringLiteral("Images Bitmaps (*.BMP)")) << "descriptions without a second pattern list";
  EXPECT_EQ(FilterString(form.SaveDialogGIF->Filter()), " Images Compuserve (*.GIF)|*.gif");
  EXPECT_EQ(form.SaveDialogGIF->defaultSuffix(), QStringLiteral("gif"));
}

TEST(OpenDialogTest, AllPicturesListsEveryExtensionThatOpens) {
  TPrincipalForm form;
  std::set<std::string> patterns;
  std::stringstream all(form.OpenDialog1->Filter().front().Pattern);
  // Splits the pattern at the semicolons. Inserting into a set reports false for a value already
  // there, so a repeated extension fails here.
  for (std::string pattern; std::getline(all, pattern, ';');) EXPECT_TRUE(patterns.insert(pattern).second) << pattern << " twice";
  for (const TFileFormat& format : TPicture::FileFormats()) {
    // An empty extension would become the pattern "*.", which the list is not meant to hold.
    if (format.Extension.empty()) continue;
    EXPECT_EQ(patterns.count("*." + format.Extension), 1u) << format.Extension;
  }
  // Fixed names keep the test meaningful even if the registered list, which drives the loop above,
  // were to lose formats.
  for (const char* typical : {"*.ico", "*.ppm", "*.sgi", "*.jpeg", "*.tiff"}) EXPECT_EQ(patterns.count(typical), 1u) << typical;
}

TEST(OpenDialogTest, PlacedBesideTheMainWindowWithAPreview) {
  test::TempDir dir;
  // The width of 40 identifies this picture in the preview check at the end.
  TBitmap picture(40, 20, pf24bit);
  picture.Canvas().Brush.Color = RGB(0, 0, 255);
  picture.Canvas().FillRect(TRect{0, 0, 40, 20});
  picture.SaveToFile(dir.File("bleu.bmp"));

  TPrincipalForm form;
  form.show();
  // The form moves before the dialog is shown, because the dialog's place is derived from the
  // form's. A frame at (120, 90) puts the dialog at (171, 130).
  form.move(120, 90);
  TPictureFileDialog& dialog = *form.OpenDialog1;
  dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
  dialog.show();
  // The user moves onto the file in the list, which the dialog fills in the background.
  auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(list, nullptr);
  // Polls for at most 300 rounds with a 10 ms pause each, so about three seconds plus event
  // handling, and stops as soon as the preview holds a picture.
  for (int i = 0; i < 300 && dialog.Preview()->Picture().Empty(); ++i) {
    QCoreApplication::processEvents();
    // Read again in each round, since the rows and the root can change while the folder is still
    // loading.
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
      const QModelIndex index = list->model()->index(row, 0, root);
      if (index.data().toString() == QStringLiteral("bleu.bmp")) list->setCurrentIndex(index);
    }
    QThread::msleep(10);
  }

  EXPECT_EQ(dialog.frameGeometry().topLeft(), form.frameGeometry().topLeft() + QPoint(51, 40));
  EXPECT_EQ(dialog.Preview()->Picture().Width(), 40) << "the selected file is previewed";
  // Written to the current directory for viewing; no check depends on it.
  dialog.grab().toImage().save(QStringLiteral("open-dialog.png"));
  dialog.hide();
}

TEST(OpenDialogTest, BothFileDialogsOpenAtTheSamePlaceBesideTheMainWindow) {
  TPrincipalForm form;
  form.show();
  form.move(200, 150);
  for (TPictureFileDialog* dialog : {form.OpenDialog1, form.SaveDialogGIF}) {
    dialog->show();
    EXPECT_EQ(dialog->frameGeometry().topLeft(), form.frameGeometry().topLeft() + QPoint(51, 40))
        << dialog->objectName().toStdString();
    // Hidden before the next one is shown, so each dialog is placed on its own.
    dialog->hide();
  }
}

// Runs Command, which shows Dialog, and types Typed into the dialog's name field
// followed by Enter. True when the dialog turned the name down with a box of its
// own or stayed open; both end after a second.
bool TypeIntoDialog(TPictureFileDialog& Dialog, const QString& Typed, const std::function<void()>& Command) {
  // Queued before Command runs, because Command blocks while the dialog is open. The zero timer
  // fires once the event loop is running, when the name field can take input.
  QTimer::singleShot(0, &Dialog, [&Dialog, Typed] {
    auto* edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A failed assertion leaves only this lambda. The dialog then stays open until the watchdog
    // rejects it, and the function returns true.
    ASSERT_NE(edit, nullptr);
    edit->setText(Typed);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
  });
  bool refused = false;
  // Local to this function, so the timer stops on return and its lambda never outlives the
  // variables it captures by reference.
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    // Message boxes are ended before the dialog, since a box opened by the dialog sits on top of
    // it. Both can be dealt with in the same tick.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
        refused = true;
        box->done(0);
      }
    if (Dialog.isVisible()) {
      refused = true;
      Dialog.reject();
    }
  });
  // A dialog that accepts the name closes well before the first tick, which leaves refused false.
  // The timer repeats, so a box that appears later is caught too.
  watchdog.start(1000);
  Command();
  return refused;
}

// The dialog asks nothing about the typed name: a file that is not there is the
// loader's to report, in the program's own error box, and the sliders stay.
TEST(OpenDialogTest, ATypedNameThatIsNotThereReachesTheErrorBox) {
  const struct {
    const char* Typed;
    const char* Confirmed;  // in the dialog's folder
  } cases[] = {
      {"absent.bmp", "absent.bmp"},
      {"absent", "absent.jpg"},  // the default extension
  };
  // Each name gets its own folder and form, so neither the current file name nor the slider
  // position carries over.
  for (const auto& c : cases) {
    test::TempDir dir;
    std::vector<std::string> errors;
    TErrorDisplay previous = SetErrorDisplay([&](const std::string& Message) { errors.push_back(Message); });
    TPrincipalForm form;
    form.show();
    // A position other than 0 is needed to tell unchanged sliders from reset ones.
    form.TrackBarLUMINOSITE->SetPosition(-30);
    form.OpenDialog1->SetInitialDir(QString::fromStdString(dir.Path().string()));
    const bool refused = TypeIntoDialog(*form.OpenDialog1, QString::fromLatin1(c.Typed), [&] { form.Image8->Click(); });
    // The collecting handler refers to the local errors vector, so it is removed before that
    // vector goes out of scope.
    SetErrorDisplay(std::move(previous));

    EXPECT_FALSE(refused) << c.Typed << ": the dialog turned the name down itself";
    // For "absent" the dialog's default suffix jpg is added, so the form has to report absent.jpg
    // in the chosen folder.
    EXPECT_EQ(form.CurrentFileName(), dir.File(c.Confirmed)) << c.Typed;
    EXPECT_EQ(errors.size(), 1u) << c.Typed << ": the file error is shown";
    EXPECT_EQ(form.TrackBarLUMINOSITE->Position(), -30) << c.Typed << ": sliders unchanged";
  }
}

// Targa pictures reach the left pane through the loader's extension table.
TEST(OpenDialogTest, ATargaFileOpensInTheLeftPane) {
  test::TempDir dir;
  test::WriteBytes(dir.File("photo.tga"), {
                                              0, 0, 2,        // no identification, no colour map, true colour
                                              0, 0, 0, 0, 0,  // colour map (none)
                                              0, 0, 0, 0,     // origin
                                              2, 0, 2, 0,     // 2 x 2
                                              24, 0,          // 24 bits, rows from the bottom
                                              10, 20, 30, 40, 50, 60,      // bottom row, blue green red
                                              70, 80, 90, 100, 110, 120,  // top row
                                          });
  std::vector<std::string> errors;
  TErrorDisplay previous = SetErrorDisplay([&](const std::string& Message) { errors.push_back(Message); });
  TPrincipalForm form;
  form.show();
  form.OpenDialog1->SetInitialDir(QString::fromStdString(dir.Path().string()));
  const bool refused = TypeIntoDialog(*form.OpenDialog1, QStringLiteral("photo.tga"), [&] { form.Image8->Click(); });
  SetErrorDisplay(std::move(previous));

  EXPECT_FALSE(refused);
  EXPECT_TRUE(errors.empty());
  const auto* source = dynamic_cast<const TBitmap*>(form.Image1->PictureOriginal().Graphic());
  ASSERT_NE(source, nullptr) << "the left pane has no picture";
  // The size is asserted first, because the pixel reads below need two columns and two rows.
  ASSERT_EQ(source->Width(), 2);
  ASSERT_EQ(source->Height(), 2);
  // Rows are stored bottom first and channels as blue, green, red. The top left pixel is therefore
  // 70, 80, 90 from the second row of data, read as RGB(90, 80, 70). The bottom right one is 40,
  // 50, 60 from the first row, read as RGB(60, 50, 40).
  EXPECT_EQ(source->Pixel(0, 0), RGB(90, 80, 70));
  EXPECT_EQ(source->Pixel(1, 1), RGB(60, 50, 40));
}

// A name typed without extension gets ".gif"; an existing file is replaced without a question.
TEST(OpenDialogTest, SaveDialogAddsGifAndOverwritesWithoutAsking) {
  test::TempDir dir;
  TBitmap picture(8, 6, pf24bit);
  picture.SaveToFile(dir.File("photo.bmp"));
  // Three bytes that are no GIF: if the file were left alone, both the length and the signature
  // check at the end would fail.
  test::WriteBytes(dir.File("ancien.gif"), {'o', 'l', 'd'});
  std::vector<std::string> errors;
  TErrorDisplay previous = SetErrorDisplay([&](const std::string& Message) { errors.push_back(Message); });
  TPrincipalForm form;
  form.show();
  // Only the open dialog is answered by a runner. The save dialog is really shown, so that the
  // typed name passes through its own handling.
  form.SetOpenDialogRunner([&](TPictureFileDialog& Dialog) {
    Dialog.SetFileName(dir.File("photo.bmp"));
    return true;
  });
  // Loads a picture first, so that the save command has something to write.
  form.Image8->Click();
  const bool refused = TypeIntoDialog(*form.SaveDialogGIF, QStringLiteral("ancien"), [&] { form.Image23->Click(); });
  SetErrorDisplay(std::move(previous));

  EXPECT_FALSE(refused) << "no overwrite question";
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(form.SaveDialogGIF->FileName(), dir.File("ancien.gif"));
  const std::vector<uint8_t> written = test::ReadBytes(dir.File("ancien.gif"));
  // Guards the read of the first three bytes. Six is the length of a GIF signature with its
  // version.
  ASSERT_GE(written.size(), 6u);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 3), "GIF");
}

}  // namespace
}  // namespace colvarin
