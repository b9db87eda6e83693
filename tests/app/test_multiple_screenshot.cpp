// Grabs the batch window after a run on a folder of pictures, for a person to
// look at, and checks where the thumbnails landed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include "app/BatchPictures.h"
#include "app/Forms.h"
#include "app/MultipleForm.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ThumbnailImage.h"

namespace colvarin {
namespace {

TEST(MultipleScreenshotTest, WindowWithThumbnailsAfterARun) {
  test::TempDir dir;
  const bool plasma = test::HaveTool("convert");
  for (int i = 0; i < 9; ++i) {
    const std::string name = dir.File("photo" + std::to_string(i) + (i == 4 ? ".bmp" : ".png"));
    const int w = 90 + 30 * (i % 3), h = 120 - 20 * (i % 4);
    if (plasma && i != 4)
      ASSERT_EQ(test::Run("convert -seed " + std::to_string(i + 1) + " -size " + std::to_string(w) + "x" +
                          std::to_string(h) + " plasma:fractal -blur 0x1 " + test::Quoted(name)),
                0);
    else
      test::WritePicture(name, test::GradientPicture(w, h), "bmp");
  }
  test::WriteBytes(dir.File("damaged.jpg"), {0xFF, 0xD8, 0xFF, 0});
  TApplicationForms forms;
  MultipleForm->SetFolderRunner([&](const QString&) { return QString::fromStdString(dir.Path().string()); });
  MultipleForm->SetMessageRunner([](const QString&, TMsgDlgType Kind, TMsgDlgButtons) { return Kind == mtConfirmation ? mrYes : mrOk; });
  MultipleForm->Image3->Click();
  MultipleForm->TrackBarSCALE->SetPosition(50);
  MultipleForm->Image18->Click();
  MultipleForm->Thumbnails()[1]->Press();
  MultipleForm->TrackBarSCALE->SetPosition(50);
  MultipleForm->show();
  QApplication::processEvents();

  const QImage shot = MultipleForm->grab().toImage();
  shot.save(QStringLiteral("multiple-form.png"));
  ASSERT_EQ(shot.size(), QSize(684, 600));
  ASSERT_EQ(MultipleForm->Thumbnails().size(), 10u);
  // The first thumbnail's frame at (3, 3) of the scroll box at (8, 8).
  const QColor frame(QGuiApplication::palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(shot.pixelColor(8 + 3, 8 + 3), frame);
  EXPECT_EQ(shot.pixelColor(8 + 1, 8 + 1), QColor(80, 40, 0));
  // damaged.jpg is listed first, then the pictures; the run skipped it and went on.
  EXPECT_EQ(MultipleForm->LVStatus->topLevelItemCount(), 10);
  EXPECT_EQ(MultipleForm->LVStatus->topLevelItem(0)->text(0), QStringLiteral("—"));
  MultipleForm->hide();
}

}  // namespace
}  // namespace colvarin
