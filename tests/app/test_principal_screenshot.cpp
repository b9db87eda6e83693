// Grabs the main window with a picture loaded, for a person to look at, and
// checks where the picture landed.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "app/PrincipalForm.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "ui/ExTrackBar.h"
#include "ui/ImageColorizer.h"

namespace colvarin {
namespace {

TEST(PrincipalScreenshotTest, WindowWithAPicture) {
  TPrincipalForm form;
  TBitmap picture(642, 321, pf24bit);
  for (int y = 0; y < 321; ++y)
    for (int x = 0; x < 642; ++x) picture.SetPixel(x, y, RGB(x * 255 / 641, y * 255 / 320, 160));
  form.Image1->PictureOriginal().SetGraphic(&picture);
  form.TrackBarLUMINOSITE->SetPosition(40);
  form.show();

  const QImage shot = form.grab().toImage();
  shot.save(QStringLiteral("principal-form.png"));
  ASSERT_EQ(shot.size(), QSize(770, 568));
  // 642 x 321 is drawn 321 x 160 at (0, 80) of the pane at (40, 16).
  EXPECT_EQ(shot.pixelColor(40 + 0, 16 + 80), QColor(40, 40, 200)) << "top-left pixel, brightened by 40";
  EXPECT_EQ(shot.pixelColor(40 + 160, 16 + 79), QColor(128, 64, 0)) << "window colour above the picture";
  EXPECT_EQ(shot.pixelColor(20, 500), QColor(80, 40, 0)) << "the bottom band";
  EXPECT_EQ(form.LabelLUMINOSITE->text(), QStringLiteral("40"));
}

}  // namespace
}  // namespace colvarin
