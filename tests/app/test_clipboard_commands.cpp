// " Couper ", " Copier ", " Coller ", " Effacer " and " Rafraîchir " of both panes,
// through the desktop clipboard back end (offscreen Qt keeps a clipboard in the process).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>

#include "app/PrincipalForm.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/BitmapImage.h"
#include "ui/PictureDialogs.h"
#include "ui/QtClipboard.h"

namespace colvarin {
namespace {

// Every pixel of a picture as drawn by its own class on a 24-bit bitmap.
std::vector<TColor> PixelsOf(TGraphic& Graphic) {
  // Pixels are stored row by row, so (x, y) sits at index y * width + x; the tests below rely on
  // this when they pick single pixels.
  TBitmap bitmap(Graphic.Width(), Graphic.Height(), pf24bit);
  bitmap.Canvas().Draw(0, 0, Graphic);
  std::vector<TColor> pixels;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back(bitmap.Pixel(x, y));
  return pixels;
}

// Sends the program's clipboard through Qt's, collects error messages in Errors and answers the
// open dialog with OpenName. Tests then drive the form by clicking its images, as a user would.
class ClipboardCommandsTest : public testing::Test {
protected:
  ClipboardCommandsTest() {
    PreviousBackend_ = Clipboard().SetBackend(std::make_unique<TQtClipboardBackend>());
    PreviousDisplay_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(OpenName);
      return true;
    });
    // Qt's clipboard is shared by the whole process, so contents left by an earlier test must go
    // before the next one starts.
    QGuiApplication::clipboard()->clear();
  }
  // The error display captures this fixture, so it has to be replaced before the members it writes
  // to are destroyed.
  ~ClipboardCommandsTest() override {
    SetErrorDisplay(std::move(PreviousDisplay_));
    Clipboard().SetBackend(std::move(PreviousBackend_));
  }

  void OpenPicture(const std::string& Name = "photo.bmp", int W = 24, int H = 16) {
    TBitmap b(W, H, pf24bit);
    // At the default size no channel wraps: red reaches 230, green 225, and blue falls from 200 to
    // 85. Red depends on x and green on y, so every pixel differs and a shifted or flipped copy is
    // noticed.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 15), static_cast<uint8_t>(200 - x * 5)));
    OpenName = Dir.File(Name);
    b.SaveToFile(OpenName);
    Form.Image8->Click();
    // A failed assertion here returns only from this helper; the calling test goes on.
    ASSERT_FALSE(Form.Image1->PictureOriginal().Empty());
  }
  // Reads the unadjusted original of the left pane, while ShownPixels reads the picture displayed
  // after the sliders have been applied.
  std::vector<TColor> SourcePixels() { return PixelsOf(*Form.Image1->PictureOriginal().Graphic()); }
  std::vector<TColor> ShownPixels() { return PixelsOf(*Form.Image1->Picture().Graphic()); }
  const QMimeData* Mime() { return QGuiApplication::clipboard()->mimeData(); }

  // Declared before the form so that it is destroyed after it, and the folder outlives the form
  // that opened files from it.
  test::TempDir Dir;
  TPrincipalForm Form;
  std::string OpenName;
  std::vector<std::string> Errors;

private:
  std::unique_ptr<TClipboardBackend> PreviousBackend_;
  TErrorDisplay PreviousDisplay_;
};

TEST_F(ClipboardCommandsTest, CopyOfTheConvertedGifOffersItsBitmapAndFileAndPastesAsTheRenderedGif) {
  OpenPicture();
  Form.Image20->Click();
  auto* gif = dynamic_cast<TGIFImage*>(Form.Image2->Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  const std::vector<TColor> rendered = PixelsOf(*gif);

  Form.Image9->Click();
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard().HasFormat(RegisterClipboardFormat("GIF Image")));
  // Other programs see the whole GIF file as image/gif and the bitmap as an image.
  TMemoryStream file;
  // The GIF is saved a second time so that the clipboard's bytes can be compared with a complete
  // file, not just with its pixels.
  gif->SaveToStream(file);
  const QByteArray offered = Mime()->data(QStringLiteral("image/gif"));
  EXPECT_EQ(std::vector<uint8_t>(offered.begin(), offered.end()), file.Data());
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(24, 16));
  EXPECT_EQ(FromQColor(image.pixelColor(5, 7)), rendered[7 * 24 + 5]);

  // Contrast is set before the paste to show two things: the slider keeps its value, and the
  // pasted original holds the rendered pixels without that contrast.
  Form.TrackBarCONTRASTE->SetPosition(40);
  Form.Image5->Click();
  auto* pasted = dynamic_cast<TBitmap*>(Form.Image1->PictureOriginal().Graphic());
  ASSERT_NE(pasted, nullptr) << "the paste takes the bitmap format, not the GIF";
  EXPECT_EQ(SourcePixels(), rendered);
  EXPECT_EQ(Form.TrackBarCONTRASTE->Position(), 40) << "the sliders are not reset";
  EXPECT_EQ(Form.CurrentFileName(), OpenName) << "a paste never touches the file names";
  EXPECT_TRUE(Errors.empty());
}

TEST_F(ClipboardCommandsTest, CutThenPasteOnTheSourcePaneAppliesTheAdjustmentsAgain) {
  OpenPicture();
  Form.TrackBarSATURATION->SetPosition(-255);
  const std::vector<TColor> grey = ShownPixels();
  // Makes sure the picture really is grey first; otherwise the comparisons after the paste would
  // prove little.
  for (TColor c : grey) ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));

  // Cutting takes the picture as shown, not the original, so the saturation is baked into what
  // comes back. Removing saturation from greys changes nothing, which is why source and shown
  // picture can both be compared with the same pixels.
  Form.Image4->Click();
  EXPECT_TRUE(Form.Image1->PictureOriginal().Empty());
  EXPECT_TRUE(Form.Image1->Picture().Empty());
  EXPECT_EQ(Form.TrackBarSATURATION->Position(), -255);

  Form.Image5->Click();
  EXPECT_EQ(SourcePixels(), grey) << "the adjusted picture became the source";
  EXPECT_EQ(ShownPixels(), grey) << "still grey with the slider at -255";
  EXPECT_EQ(Form.TrackBarSATURATION->Position(), -255);
}

TEST_F(ClipboardCommandsTest, PastingTextLeavesBothPanesAsTheyWere) {
  OpenPicture();
  Form.Image20->Click();
  const std::vector<TColor> source = SourcePixels();
  QGuiApplication::clipboard()->setText(QStringLiteral("pas une image"));

  Form.Image5->Click();
  Form.Image10->Click();
  // Asserted because SourcePixels dereferences the original's graphic, which an emptied pane may
  // not have.
  ASSERT_FALSE(Form.Image1->PictureOriginal().Empty());
  EXPECT_EQ(SourcePixels(), source);
  EXPECT_NE(dynamic_cast<TGIFImage*>(Form.Image2->Picture().Graphic()), nullptr);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(ClipboardCommandsTest, PasteTakesAPictureCopiedByAnotherProgram) {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(QColor(12, 34, 56));
  // The odd pixel sits in the last column of the last row, so a mirrored or upside-down paste
  // would put it elsewhere.
  image.setPixelColor(4, 2, QColor(200, 100, 0));
  QGuiApplication::clipboard()->setImage(image);

  Form.Image10->Click();
  auto* right = dynamic_cast<TBitmap*>(Form.Image2->Picture().Graphic());
  ASSERT_NE(right, nullptr) << "the result pane then holds a plain bitmap";
  EXPECT_EQ(right->Pixel(4, 2), RGB(200, 100, 0));
  Form.Image5->Click();
  ASSERT_EQ(Form.Image1->PictureOriginal().Width(), 5);
  EXPECT_EQ(SourcePixels()[0], RGB(12, 34, 56));
  EXPECT_TRUE(Form.CurrentFileName().empty());
}

TEST_F(ClipboardCommandsTest, CopyOrCutOfAnEmptyPaneEmptiesTheClipboardOnly) {
  for (TIconImage* command : {Form.Image32, Form.Image4, Form.Image9, Form.Image7}) {
    // Text is put back before each command, so a clipboard emptied by the previous command cannot
    // make the next one pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("gardé ?"));
    command->Click();
    EXPECT_TRUE(Clipboard().Formats().empty()) << command->objectName().toStdString();
    EXPECT_FALSE(Mime() != nullptr && Mime()->hasText()) << command->objectName().toStdString();
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(ClipboardCommandsTest, AResultNamedAsAMetafileIsCopiedAsABitmapAlone) {
  OpenPicture();
  Form.Image20->Click();
  // Only the name in the save dialog changes and nothing is saved; the name alone decides which
  // formats the copy offers.
  Form.SaveDialogGIF->SetFileName(Dir.File("dessin.wmf"));
  Form.Image9->Click();
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_FALSE(Clipboard().HasFormat(RegisterClipboardFormat("GIF Image")));
  EXPECT_FALSE(Clipboard().HasFormat(CF_PALETTE));
  // Any other ending, in any other case, is copied as the GIF itself.
  Form.SaveDialogGIF->SetFileName(Dir.File("dessin.Wmf"));
  // The ending is compared with case, so .Wmf does not count as .wmf and the GIF format is offered
  // again.
  Form.Image9->Click();
  EXPECT_TRUE(Clipboard().HasFormat(RegisterClipboardFormat("GIF Image")));
}

TEST_F(ClipboardCommandsTest, AnOpenedMetafileIsCopiedAsTheBitmapDrawnFromIt) {
  // OpenName is read when the dialog runs, so setting it before the click opens the fixture
  // without going through OpenPicture.
  OpenName = test::FixturePath("formats/sample.wmf");
  Form.Image8->Click();
  ASSERT_FALSE(Form.Image1->Picture().Empty());
  const std::vector<TColor> shown = ShownPixels();
  Form.Image32->Click();
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_FALSE(Clipboard().HasFormat(CF_PALETTE));
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(Form.Image1->Picture().Width(), Form.Image1->Picture().Height()));
  std::vector<TColor> copied;
  // Walks the image in the same row order as PixelsOf, so the two vectors can be compared
  // directly.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) copied.push_back(FromQColor(image.pixelColor(x, y)));
  EXPECT_EQ(copied, shown);
}

TEST_F(ClipboardCommandsTest, CopyOfTheSourcePaneGivesTheAdjustedPicture) {
  OpenPicture();
  Form.TrackBarLUMINOSITE->SetPosition(60);
  // Taken after the slider has moved, so the copy is held against the brightened picture. Index 9
  // * 24 + 3 below is pixel (3, 9) of the 24-pixel-wide picture.
  const std::vector<TColor> shown = ShownPixels();
  Form.Image32->Click();
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(24, 16));
  EXPECT_EQ(FromQColor(image.pixelColor(3, 9)), shown[9 * 24 + 3]);
  EXPECT_FALSE(Form.Image1->PictureOriginal().Empty()) << "Copier leaves the pane";
}

TEST_F(ClipboardCommandsTest, ClearAndRefreshKeepSlidersAndNames) {
  OpenPicture();
  Form.Image20->Click();
  Form.TrackBarLUMINOSITE->SetPosition(30);
  // Clearing the left pane must leave the brightness at 30, the file name and the right pane
  // alone.
  Form.Image6->Click();
  EXPECT_TRUE(Form.Image1->Picture().Empty());
  EXPECT_EQ(Form.TrackBarLUMINOSITE->Position(), 30);
  EXPECT_EQ(Form.CurrentFileName(), OpenName);
  EXPECT_FALSE(Form.Image2->Picture().Empty()) << "each pane clears only itself";
  Form.Image17->Click();
  EXPECT_TRUE(Form.Image2->Picture().Empty());
  // Unlike the clear commands, this click is expected to put the brightness slider and its label
  // back to 0.
  Form.Image31->Click();
  EXPECT_EQ(Form.TrackBarLUMINOSITE->Position(), 0);
  EXPECT_EQ(Form.LabelLUMINOSITE->text(), QStringLiteral("0"));
}

}  // namespace
}  // namespace colvarin
