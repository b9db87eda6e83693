/*
 * Checks the main window's picture-opening dialog, first as configured and then in use. Each test
 * builds its own main form and works on the dialog that form owns, so neither depends on the
 * other. The settings are read without showing anything, while the preview test shows both windows
 * and runs the Qt event loop by hand until the directory listing and the preview have arrived.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QThread>
#include <QDir>
#include <QListView>
#include <QImage>
#include <QPixmap>

#include "app/OpenPictureFilter.h"
#include "app/PrincipalForm.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "support/TestSupport.h"
#include "ui/ImageAdapter.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

TEST(OpenDialogTest, Settings) {
  TPrincipalForm form;
  TPictureFileDialog& dialog = *form.OpenDialog1;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Ouvrir l' image "));
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("jpg"));
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  // Descriptions and patterns alternate, separated by bars, and the leading spaces are part of the
  // expected text. The 13 pairs give the 13 name filters and combo entries checked below.
  EXPECT_EQ(FilterString(dialog.Filter()),
            " Toutes les images (*.*)|*.bmp;*.emf;*.gif;*.jpg;*.pcd;*.pcx;*.png;*.psd;*.psp;*.tga;*.tif;*.wmf"
            "| Images Bitmaps (*.BMP)|*.bmp| Images Enhanced Metafiles (*.EMF)|*.emf"
            "| Images Compuserve Graphical (*.GIF)|*.gif| Images File Interchange Format (*.JPG)|*.jpg"
            "| Images Kodak Photo CD (*.PCD)|*.pcd| Images Paintbrush (*.PCX)|*.pcx"
            "| Images Portable Network Graphic (*.PNG)|*.png| Images Adobe Photoshop (*.PSD)|*.psd"
            "| Images Paintshop (*.PSP)|*.psp| Images Truevision (*.TGA)|*.tga"
            "| Images Tagged Image Files (*.TIF)|*.tif| Windows Metafiles (*.WMF)|*.wmf");
  EXPECT_EQ(dialog.nameFilters().size(), 13);
  // The combo box is looked up by the object name Qt gives it inside its own widget dialog. A
  // native system dialog would have no such child, hence the null check before use.
  const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->count(), 13);
  EXPECT_EQ(types->currentIndex(), 0) << "the first entry is selected";
  EXPECT_EQ(types->itemText(1), QStringLiteral("Images Bitmaps (*.BMP)")) << "descriptions without a second pattern list";
  EXPECT_EQ(FilterString(form.SaveDialogGIF->Filter()), " Images Compuserve (*.GIF)|*.gif");
  EXPECT_EQ(form.SaveDialogGIF->defaultSuffix(), QStringLiteral("gif"));
}

TEST(OpenDialogTest, PlacedBesideTheMainWindowWithAPreview) {
  test::TempDir dir;
  TBitmap picture(40, 20, pf24bit);
  picture.Canvas().Brush.Color = RGB(0, 0, 255);
  picture.Canvas().FillRect(TRect{0, 0, 40, 20});
  picture.SaveToFile(dir.File("bleu.bmp"));

  TPrincipalForm form;
  form.show();
  form.move(120, 90);
  TPictureFileDialog& dialog = *form.OpenDialog1;
  // The directory is set before the dialog is shown, so the listing starts where the test picture
  // was saved.
  dialog.SetInitialDir(QString::fromStdString(dir.Path().string()));
  dialog.show();
  // The user moves onto the file in the list, which the dialog fills in the background.
  auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(list, nullptr);
  // Stops as soon as the preview holds a picture, and gives up after 300 rounds of at least 10 ms
  // each, about three seconds, so a missing preview fails the checks below instead of hanging.
  for (int i = 0; i < 300 && dialog.Preview()->Picture().Empty(); ++i) {
    QCoreApplication::processEvents();
    // The root index and row count are fetched again each round because the model is still being
    // filled while events are processed.
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
      const QModelIndex index = list->model()->index(row, 0, root);
      if (index.data().toString() == QStringLiteral("bleu.bmp")) list->setCurrentIndex(index);
    }
    QThread::msleep(10);
  }

  // With the main window's frame at (120, 90), the dialog's frame is expected at (171, 130).
  EXPECT_EQ(dialog.frameGeometry().topLeft(), form.frameGeometry().topLeft() + QPoint(51, 40));
  EXPECT_EQ(dialog.Preview()->Picture().Width(), 40) << "the selected file is previewed";
  dialog.grab().toImage().save(QStringLiteral("open-dialog.png"));
  dialog.hide();
}

}  // namespace
}  // namespace colvarin
