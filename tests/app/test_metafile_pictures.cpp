// Metafiles through the main window and the GIF import, drawn by the metafile player
// the programs install at start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/PrincipalForm.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "render/MetafilePlayer.h"
#include "support/TestSupport.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

class MetafilePictureTest : public testing::Test {
protected:
  MetafilePictureTest() : Previous_(SetMetafileRenderer(PlayMetafile)) {}
  ~MetafilePictureTest() override { SetMetafileRenderer(std::move(Previous_)); }

  // A fixture copied under another name.
  std::string Fixture(const std::string& Name, const std::string& As) {
    const std::string copy = Dir.File(As);
    std::filesystem::copy_file(test::FixturePath("metafile/" + Name), copy);
    return copy;
  }

  test::TempDir Dir;

private:
  TMetafileRenderer Previous_;
};

TEST_F(MetafilePictureTest, OpensInTheLeftPaneOnWhiteAndConverts) {
  // Extensions choose the class whatever their case.
  for (const auto& [fixture, name] : {std::pair{"drawing.wmf", "drawing.wmf"}, std::pair{"drawing.emf", "DRAWING.EMF"}}) {
    TPrincipalForm form;
    const std::string file = Fixture(fixture, name);
    form.SetOpenDialogRunner([&](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(file);
      return true;
    });
    form.Image8->Click();
    const auto* source = dynamic_cast<const TBitmap*>(form.Image1->PictureOriginal().Graphic());
    ASSERT_NE(source, nullptr) << name;
    // 5 x 4 cm at 96 dots an inch, as the header says.
    EXPECT_EQ(source->Width(), 189) << name;
    EXPECT_EQ(source->Height(), 151) << name;
    EXPECT_EQ(source->PixelFormat(), pf24bit) << name;
    EXPECT_EQ(source->Pixel(2, 2), clWhite) << name << ": unpainted parts come out white";
    EXPECT_EQ(source->Pixel(50, 40), RGB(255, 128, 0)) << name << ": inside the orange rectangle";
    EXPECT_EQ(source->Pixel(138, 45), RGB(42, 157, 42)) << name << ": inside the green ellipse";

    form.Image20->Click();
    auto* gif = dynamic_cast<TGIFImage*>(form.Image2->Picture().Graphic());
    ASSERT_NE(gif, nullptr) << name;
    EXPECT_EQ(gif->Width(), 189) << name;
    EXPECT_EQ(gif->Height(), 151) << name;
  }
}

TEST_F(MetafilePictureTest, AGifMadeFromAMetafileIsTransparentWhereNothingWasDrawn) {
  TMetafile metafile;
  metafile.LoadFromFile(Fixture("drawing.emf", "drawing.emf"));
  TBitmap onWhite(metafile.Width(), metafile.Height(), pf24bit);
  onWhite.Canvas().Draw(0, 0, metafile);

  TGIFImage gif;
  gif.ReductionMethod = rdNone;  // the drawing has few colours; keep them exact
  gif.Assign(&metafile);
  ASSERT_EQ(gif.Images().Count(), 1);
  TGIFSubImage& frame = *gif.Images().SubImage(0);
  ASSERT_TRUE(frame.Transparent());
  const int transparent = frame.TransparentIndex();
  int clear = 0, painted = 0;
  for (int y = 0; y < metafile.Height(); ++y)
    for (int x = 0; x < metafile.Width(); ++x) {
      const uint8_t index = frame.PixelAt(x, y);
      // Nothing in this drawing is painted white: white on the white rendering is untouched.
      if (onWhite.Pixel(x, y) == clWhite) {
        ASSERT_EQ(index, transparent) << x << ", " << y;
        ++clear;
      } else {
        ASSERT_NE(index, transparent) << x << ", " << y;
        ASSERT_EQ(frame.LocalMap().ColorAt(index), onWhite.Pixel(x, y)) << x << ", " << y;
        ++painted;
      }
    }
  EXPECT_GT(clear, 1000);
  EXPECT_GT(painted, 1000);
}

}  // namespace
}  // namespace colvarin
