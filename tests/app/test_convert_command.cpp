// "Convertir" and "Enregistrer" of the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/PrincipalForm.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "support/ConversionRoad.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

// Drives a real main window whose two file dialogs and error box are replaced by lambdas. A test
// sets OpenName and SaveName before a click, then reads ProposedName, ProposedFolder and Errors;
// an empty SaveName plays a cancelled dialog.
class ConvertCommandTest : public testing::Test {
protected:
  ConvertCommandTest() {
    // The lambda captures this fixture, so the destructor must put the earlier display back before
    // the fixture goes.
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(OpenName);
      return true;
    });
    Form.SetSaveDialogRunner([this](TPictureFileDialog& Dialog) {
      // Recorded before the answer is given, so a cancelled dialog still tells what it proposed.
      ProposedName = Dialog.FileName();
      ProposedFolder = Dialog.directory().absolutePath().toStdString();
      if (SaveName.empty()) return false;
      Dialog.SetFileName(SaveName);
      return true;
    });
  }
  ~ConvertCommandTest() override { SetErrorDisplay(std::move(Previous_)); }

  // Writes a patterned bitmap into the test's folder and opens it through the window's own open
  // command. The red value wraps at 256: column 29 gives 261, stored as 5.
  void OpenPicture(const std::string& Name, int W, int H) {
    TBitmap b(W, H, pf24bit);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 4), 77));
    OpenName = Dir.File(Name);
    b.SaveToFile(OpenName);
    Form.Image8->Click();
  }
  // Null when the result pane is empty or holds something other than a GIF. The pane's graphic may
  // change with a conversion, so tests ask again after each one.
  TGIFImage* Result() { return dynamic_cast<TGIFImage*>(Form.Image2->Picture().Graphic()); }

  test::TempDir Dir;
  // Declared after Dir, so the window is destroyed before the folder its files are in.
  TPrincipalForm Form;
  std::string OpenName, SaveName, ProposedName, ProposedFolder;
  std::vector<std::string> Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(ConvertCommandTest, ConvertShowsAGifOfTheAdjustedPictureAndTouchesNoFile) {
  OpenPicture("photo.bmp", 30, 20);
  Form.Image20->Click();
  TGIFImage* gif = Result();
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->Width(), 30);
  EXPECT_EQ(gif->Height(), 20);
  ASSERT_EQ(gif->Images().Count(), 1);
  EXPECT_EQ(gif->ReductionMethod, rdOctreeSystem);
  EXPECT_EQ(gif->DitherKind, dkFloydSteinberg);
  // The one entry is photo.bmp, written by OpenPicture: converting added no file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), std::filesystem::directory_iterator()), 1);

  // Converting twice without a change gives the same GIF.
  TMemoryStream first, second;
  // Saved before the second conversion, which may replace the object gif points to.
  gif->SaveToStream(first);
  Form.Image20->Click();
  Result()->SaveToStream(second);
  EXPECT_EQ(first.Data(), second.Data());

  // Later slider moves do not change the result pane.
  Form.TrackBarLUMINOSITE->SetPosition(100);
  TMemoryStream third;
  Result()->SaveToStream(third);
  EXPECT_EQ(third.Data(), first.Data());
  Form.Image20->Click();
  TMemoryStream brighter;
  Result()->SaveToStream(brighter);
  // Shows that the slider does affect a conversion; without this, the equality above would also
  // hold for a slider that did nothing.
  EXPECT_NE(brighter.Data(), first.Data());
}

TEST_F(ConvertCommandTest, EmptyLeftPaneDoesNothing) {
  // A usable name, so that a dialog shown by mistake would lead to a file and fail the last check.
  SaveName = Dir.File("x.gif");
  Form.Image20->Click();
  Form.Image23->Click();
  EXPECT_EQ(Result(), nullptr);
  EXPECT_EQ(ProposedName, "") << "the dialog is not shown";
  EXPECT_FALSE(std::filesystem::exists(SaveName));
}

TEST_F(ConvertCommandTest, SaveProposesTheNameAndWritesWhatTheResultPaneShows) {
  OpenPicture("a.b.bmp", 12, 9);
  SaveName = Dir.File("saved.gif");
  // No convert click comes first: saving has to fill the result pane by itself.
  Form.Image23->Click();
  ASSERT_TRUE(Errors.empty()) << Errors[0];
  // Only the last extension is replaced, the inner dot stays.
  EXPECT_EQ(ProposedName, "a.b.gif");
  EXPECT_EQ(ProposedFolder, Dir.Path().string());
  ASSERT_NE(Result(), nullptr);
  TMemoryStream shown;
  Result()->SaveToStream(shown);
  EXPECT_EQ(test::ReadBytes(SaveName), shown.Data());
}

TEST_F(ConvertCommandTest, CancellingTheSaveLeavesTheResultPaneAsItWas) {
  OpenPicture("p.bmp", 5, 5);
  Form.Image20->Click();
  TGIFImage* before = Result();
  // Another size than the first picture: a width of 5 below proves that q.bmp was not converted,
  // which the pointer alone would not, as an address can be reused.
  OpenPicture("q.bmp", 7, 7);
  SaveName.clear();  // cancel
  Form.Image23->Click();
  EXPECT_EQ(Result(), before);
  EXPECT_EQ(Result()->Width(), 5);
}

TEST_F(ConvertCommandTest, AFailedSaveIsShownAndLeavesNothingHalfWritten) {
  OpenPicture("p.bmp", 5, 5);
  // A folder in the way of the file: the finished GIF cannot take its place.
  SaveName = Dir.File("taken.gif");
  std::filesystem::create_directory(SaveName);
  // A folder with something in it cannot be cleared away by a plain remove.
  test::WriteBytes(SaveName + "/keep", {1});
  Form.Image23->Click();
  ASSERT_EQ(Errors.size(), 1u);
  // The message names the file the user chose, not a temporary one.
  EXPECT_EQ(Errors[0], "Impossible de créer le fichier " + SaveName);
  EXPECT_TRUE(std::filesystem::is_directory(SaveName));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) left.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"p.bmp", "taken.gif"})) << "no temporary file left behind";
  EXPECT_NE(Result(), nullptr) << "the result pane already shows the new GIF";
}

TEST_F(ConvertCommandTest, SaveIntoAMissingFolderIsShownAsAFileError) {
  OpenPicture("p.bmp", 5, 5);
  SaveName = Dir.File("no/such/folder/p.gif");
  Form.Image23->Click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Impossible de créer le fichier " + SaveName);
  // The conversion comes before the write, so its result is shown although the save failed.
  EXPECT_NE(Result(), nullptr);
}

}  // namespace
}  // namespace colvarin

namespace colvarin {
namespace {

TEST_F(ConvertCommandTest, WithoutAnOpenedFileTheProposedNameIsAVisibleOne) {
  TBitmap pasted(4, 4, pf24bit);
  Form.Image1->PictureOriginal().SetGraphic(&pasted);  // as a paste does: no file name
  // Cancels both saves of this test; only the proposed names matter.
  SaveName.clear();
  Form.Image23->Click();
  EXPECT_EQ(ProposedName, "image.gif") << "not the hidden .gif";
  // Once a file was opened, a paste keeps that file's name.
  OpenPicture("photo.bmp", 4, 4);
  Form.Image1->PictureOriginal().SetGraphic(&pasted);
  Form.Image23->Click();
  EXPECT_EQ(ProposedName, "photo.gif");
}

}  // namespace
}  // namespace colvarin

namespace colvarin {
namespace {

TEST_F(ConvertCommandTest, TheResultPaneShowsTheGifCentred) {
  TBitmap b(100, 50, pf24bit);
  b.Canvas().Brush.Color = RGB(255, 0, 0);  // a system colour: kept exactly by the palette
  b.Canvas().FillRect({0, 0, 100, 50});
  OpenName = Dir.File("red.bmp");
  b.SaveToFile(OpenName);
  Form.Image8->Click();
  Form.Image20->Click();
  Form.resize(770, 568);
  // Renders the pane into an image, so the window need not be shown.
  const QImage shot = Form.Image2->grab().toImage();
  shot.save(QString::fromStdString(Dir.File("pane.png")));
  // 100 x 50 in the 321 x 321 pane: unscaled at (110, 135).
  EXPECT_EQ(QColor(shot.pixel(160, 160)), QColor(255, 0, 0));
  EXPECT_NE(QColor(shot.pixel(105, 160)), QColor(255, 0, 0));
  // The picture's top left corner, with halves rounded down: (321 - 100) / 2 = 110 and (321 - 50)
  // / 2 = 135. The next check takes the row just above it, so a shift of one pixel downwards or
  // upwards is noticed.
  EXPECT_EQ(QColor(shot.pixel(110, 135)), QColor(255, 0, 0));
  EXPECT_NE(QColor(shot.pixel(110, 134)), QColor(255, 0, 0));
}

}  // namespace
}  // namespace colvarin


namespace colvarin {
namespace {

// The command-line converter runs this same road (tests/cli checks its output against it).
TEST_F(ConvertCommandTest, SavedFileEqualsTheConversionWithoutWindows) {
  OpenPicture("shot.bmp", 40, 30);
  // Three different values, one of them negative, so that sliders mixed up or a lost sign would
  // change the bytes.
  Form.TrackBarLUMINOSITE->SetPosition(40);
  Form.TrackBarCONTRASTE->SetPosition(-20);
  Form.TrackBarSATURATION->SetPosition(70);
  SaveName = Dir.File("saved.gif");
  Form.Image23->Click();
  ASSERT_TRUE(Errors.empty());

  // Converts the same bitmap again from disk, with the values in the order brightness, contrast,
  // saturation; the files must agree byte for byte.
  EXPECT_EQ(test::ReadBytes(SaveName), test::ConvertedBytes(OpenName, 40, -20, 70));
}

}  // namespace
}  // namespace colvarin
