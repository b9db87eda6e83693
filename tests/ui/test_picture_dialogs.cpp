/*
 * Drives the picture file dialog on real files in a temporary folder and checks its filters,
 * completed names, column widths and preview. Tests that need a modal run go through RunWith,
 * which queues the user's action before the dialog blocks. The others call show and pump events
 * themselves with WaitUntil, because the folder listing arrives late. Child widgets are reached by
 * the object names Qt gives them, which works only while the dialog is Qt's own and not the
 * platform's.
 */
#include "ui/PictureDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <functional>

#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Picture.h"
#include "support/TestSupport.h"
#include "ui/ImageAdapter.h"

namespace colvarin {
namespace {

// FilterString joins descriptions and masks with bars. NameFilters puts the masks in parentheses
// after the description, with spaces for semicolons: Qt takes the masks from the last parentheses,
// so the "(*.*)" of the description stays mere text.
TEST(PictureDialogsTest, FilterStringAndQtFilters) {
  const std::vector<TFilterEntry> filter = {{" Toutes (*.*)", "*.bmp;*.gif"}, {" Bitmaps (*.BMP)", "*.bmp"}};
  EXPECT_EQ(FilterString(filter), " Toutes (*.*)|*.bmp;*.gif| Bitmaps (*.BMP)|*.bmp");
  EXPECT_EQ(NameFilters(filter),
            (QStringList{QStringLiteral(" Toutes (*.*) (*.bmp *.gif)"), QStringLiteral(" Bitmaps (*.BMP) (*.bmp)")}));
}

TEST(PictureDialogsTest, PreviewShowsReadablePicturesOnly) {
  test::TempDir dir;
  TBitmap bitmap(7, 5, pf24bit);
  bitmap.SaveToFile(dir.File("a.bmp"));
  // Four bytes that are no bitmap: the preview has to empty itself without letting an error out of
  // PreviewFile.
  test::WriteBytes(dir.File("broken.bmp"), {'n', 'o', 'p', 'e'});

  TPictureFileDialog dialog(TPictureFileDialog::TKind::Open);
  dialog.PreviewFile(QString::fromStdString(dir.File("a.bmp")));
  EXPECT_EQ(dialog.Preview()->Picture().Width(), 7);
  dialog.PreviewFile(QString::fromStdString(dir.File("broken.bmp")));
  EXPECT_TRUE(dialog.Preview()->Picture().Empty());
  // The good picture is loaded again, otherwise the pane would already be empty from the broken
  // file and the folder check would prove nothing.
  dialog.PreviewFile(QString::fromStdString(dir.File("a.bmp")));
  dialog.PreviewFile(QString::fromStdString(dir.Path().string()));
  EXPECT_TRUE(dialog.Preview()->Picture().Empty()) << "a folder has no preview";
}

TEST(PictureDialogsTest, DialogsAreQtsOwn) {
  TPictureFileDialog open(TPictureFileDialog::TKind::Open);
  EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
  TPictureFileDialog save(TPictureFileDialog::TKind::Save);
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  // With Qt's overwrite question off, accept() on an existing name opens no second modal box,
  // which the Save cases on existing files below depend on.
  EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

// Runs the dialog modally; while it shows, Act types or clicks as a user would.
bool RunWith(TPictureFileDialog& Dialog, const std::function<void(TPictureFileDialog&)>& Act) {
  // Queued before Execute, the call runs once the dialog's event loop turns. Capturing Act by
  // reference holds because Execute blocks until then. Act has to accept or reject the dialog, or
  // Execute does not return.
  QTimer::singleShot(0, &Dialog, [&] { Act(Dialog); });
  return Dialog.Execute();
}

QLineEdit* NameEdit(TPictureFileDialog& Dialog) { return Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Lets the file system model list the folder, which it does on a thread of its own.
void WaitUntil(const std::function<bool()>& Done) {
  // Gives up silently after 300 rounds of 10 ms, about three seconds, so callers check the result
  // again. Done runs once a round and may therefore also repeat an action until it takes effect.
  for (int i = 0; i < 300 && !Done(); ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}

TEST(PictureDialogsTest, TheDefaultExtensionIsOnlyForNamesThatAreNotThere) {
  test::TempDir dir;
  TBitmap(3, 2, pf24bit).SaveToFile(dir.File("noextension"));
  test::WriteBytes(dir.File("photo.jpg"), {0xFF, 0xD8});
  struct Case {
    TPictureFileDialog::TKind Kind;
    const char* Extension;
    const char* Typed;
    const char* Chosen;
  };
  // "photo" gets its extension although photo.jpg exists, because the bare name does not.
  // "noextension" is there as typed and stays as it is. "absent" is accepted for opening even
  // though absent.jpg does not exist either.
  const Case cases[] = {
      {TPictureFileDialog::TKind::Open, "jpg", "noextension", "noextension"},
      {TPictureFileDialog::TKind::Open, "jpg", "photo", "photo.jpg"},
      {TPictureFileDialog::TKind::Open, "jpg", "absent", "absent.jpg"},
      {TPictureFileDialog::TKind::Save, "gif", "noextension", "noextension"},
      {TPictureFileDialog::TKind::Save, "gif", "new", "new.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TPictureFileDialog dialog(c.Kind);
    dialog.SetDefaultExt(QString::fromLatin1(c.Extension));
    dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
    ASSERT_TRUE(RunWith(dialog, [&](TPictureFileDialog& shown) {
      // Typed into the edit and not passed to SetFileName, so that accept() has the raw name to
      // complete.
      NameEdit(shown)->setText(QString::fromLatin1(c.Typed));
      shown.accept();
    }));
    EXPECT_EQ(dialog.FileName(), dir.File(c.Chosen));
    // Checked in every case, including those where the chosen name went without the extension.
    EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(c.Extension)) << "kept for the next time";
  }
}

TEST(PictureDialogsTest, TheCompletionListClosesWithTheDialog) {
  test::TempDir dir;
  for (const char* name : {"arbre.bmp", "arche.bmp", "avion.bmp"}) TBitmap(2, 2, pf24bit).SaveToFile(dir.File(name));
  for (const auto kind : {TPictureFileDialog::TKind::Open, TPictureFileDialog::TKind::Save}) {
    TPictureFileDialog dialog(kind);
    dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
    // Declared outside the action so that it can be examined after Execute returns, while the
    // dialog that holds the list is still alive.
    QWidget* popup = nullptr;
    RunWith(dialog, [&](TPictureFileDialog& shown) {
      QLineEdit* edit = NameEdit(shown);
      edit->setFocus();
      QCompleter* completer = edit->completer();
      ASSERT_NE(completer, nullptr);
      popup = completer->popup();
      // Completion is asked for again each round, since there are no names to offer until the
      // folder is listed. The prefix "ar" fits arbre and arche but not avion.
      WaitUntil([&] {
        edit->setText(QStringLiteral("ar"));
        completer->setCompletionPrefix(QStringLiteral("ar"));
        completer->complete();
        return popup->isVisible();
      });
      EXPECT_TRUE(popup->isVisible()) << "the list of names beginning with ar";
      shown.accept();
    });
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible()) << "the list went with the dialog";
  }
}

TEST(PictureDialogsTest, EveryColumnReadsBesideThePreview) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "un dossier au nom assez long");
  TBitmap(2, 2, pf24bit).SaveToFile(dir.File("une image au nom assez long aussi.bmp"));
  for (const auto kind : {TPictureFileDialog::TKind::Open, TPictureFileDialog::TKind::Save}) {
    TPictureFileDialog dialog(kind);
    dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
    dialog.show();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    // Two rows are expected, the folder and the picture. The widths mean nothing before both are
    // listed.
    WaitUntil([&] { return tree->model()->rowCount(tree->rootIndex()) == 2; });
    ASSERT_EQ(tree->model()->rowCount(tree->rootIndex()), 2);
    QCoreApplication::processEvents();
    QHeaderView* header = tree->header();
    // Starts at 1 because the name column is exempt: long names may be cut short there to leave
    // room for the others.
    for (int column = 1; column < header->count(); ++column) {
      SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
      // QTreeView makes sizeHintForColumn protected, while its base class has it public. The call
      // is virtual, so the tree's own measure is still used.
      EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    // A maximum of 0 means that all the columns together fit the width left beside the preview.
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling";
    ASSERT_NE(dialog.Preview(), nullptr);
    EXPECT_TRUE(dialog.Preview()->isVisible());
    dialog.close();
  }
}

TEST(PictureDialogsTest, TheSaveDialogPreviewsTheGifAboutToBeReplaced) {
  test::TempDir dir;
  TBitmap old(24, 12, pf24bit);
  old.SaveToFile(dir.File("ancien.bmp"));
  TPicture bitmap;
  bitmap.LoadFromFile(dir.File("ancien.bmp"));
  TGIFImage gif;
  // The GIF is made from the bitmap read back, so it is 24 x 12 too, and that width identifies it
  // in the preview below.
  gif.Assign(bitmap.Graphic());
  gif.SaveToFile(dir.File("ancien.gif"));
  TPictureFileDialog dialog(TPictureFileDialog::TKind::Save);
  dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
  dialog.SetFilter({{" Images Compuserve (*.GIF)", "*.gif"}});
  dialog.show();
  // The proposed name is that of a GIF in the folder: it is selected in the list.
  WaitUntil([&] {
    // Set again in each round, so that one attempt comes after the folder has been listed.
    dialog.SetFileName("ancien.gif");
    return !dialog.Preview()->Picture().Empty();
  });
  EXPECT_EQ(dialog.Preview()->Picture().Width(), 24);
  EXPECT_NE(dynamic_cast<TGIFImage*>(dialog.Preview()->Picture().Graphic()), nullptr);
  // Leaves a picture of the dialog in the working directory for a person to look at; no check
  // depends on it.
  dialog.grab().toImage().save(QStringLiteral("save-dialog.png"));
  dialog.close();
}

TEST(PictureDialogsTest, ThePreviewIsReleasedWhenTheDialogCloses) {
  test::TempDir dir;
  TBitmap(300, 200, pf24bit).SaveToFile(dir.File("grande.bmp"));
  for (const auto kind : {TPictureFileDialog::TKind::Open, TPictureFileDialog::TKind::Save}) {
    for (const bool confirmed : {false, true}) {
      TPictureFileDialog dialog(kind);
      dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
      RunWith(dialog, [&](TPictureFileDialog& Shown) {
        Shown.PreviewFile(QString::fromStdString(dir.File("grande.bmp")));
        // Proves that the preview was loaded, so that finding it empty later is due to the
        // closing.
        EXPECT_EQ(Shown.Preview()->Picture().Width(), 300);
        if (confirmed) {
          Shown.SetFileName(dir.File("grande.bmp"));
          Shown.accept();
        } else {
          Shown.reject();
        }
      });
      // The dialog object still exists here, so the picture was released by closing and not by the
      // destructor.
      EXPECT_TRUE(dialog.Preview()->Picture().Empty()) << (confirmed ? "confirmed" : "cancelled");
    }
  }
}

}  // namespace
}  // namespace colvarin
