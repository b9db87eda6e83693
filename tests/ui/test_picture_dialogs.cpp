#include "ui/PictureDialogs.h"

#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "support/TestSupport.h"
#include "ui/ImageAdapter.h"

namespace colvarin {
namespace {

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
  test::WriteBytes(dir.File("broken.bmp"), {'n', 'o', 'p', 'e'});

  TPictureFileDialog dialog(TPictureFileDialog::TKind::Open);
  dialog.PreviewFile(QString::fromStdString(dir.File("a.bmp")));
  EXPECT_EQ(dialog.Preview()->Picture().Width(), 7);
  dialog.PreviewFile(QString::fromStdString(dir.File("broken.bmp")));
  EXPECT_TRUE(dialog.Preview()->Picture().Empty());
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
  EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

}  // namespace
}  // namespace colvarin
