// "Convertir" and "Enregistrer" refuse what cannot become a GIF file, through the
// program's error box, and touch no file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "app/PrincipalForm.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "support/TallPicture.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

// Puts a recorder in place of the error box and answers both file dialogs with names chosen by the
// test. OpenName and SaveName are read when a dialog would appear, so each must be set before the
// click that needs it.
class SaveRefusals : public testing::Test {
protected:
  SaveRefusals() {
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(OpenName);
      return true;
    });
    Form.SetSaveDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(SaveName);
      return true;
    });
  }
  // Takes the callback that captures this out of the global error display before Errors is
  // destroyed.
  ~SaveRefusals() override { SetErrorDisplay(std::move(Previous_)); }

  void Open(const std::string& Name) {
    OpenName = Dir.File(Name);
    Form.Image8->Click();
  }
  // The graphic of the result pane, null as long as no conversion has succeeded.
  TGraphic* Result() { return Form.Image2->Picture().Graphic(); }

  test::TempDir Dir;
  TPrincipalForm Form;
  std::string OpenName, SaveName;
  std::vector<std::string> Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(SaveRefusals, APictureTooTallForGIFIsRefusedAtConvertAndAtSave) {
  test::WriteBytes(Dir.File("tall.bmp"), test::TallRunLengthBmp());
  Open("tall.bmp");
  ASSERT_EQ(Form.Image1->PictureOriginal().Height(), 70000) << "the tall picture opens";
  // GIF stores width and height in 16 bits, where 70000 would wrap round to 70000 - 65536 = 4464.
  const std::string message = "Image too large for GIF: 12 x 70000 pixels (at most 65535 in each direction)";
  Form.Image20->Click();
  EXPECT_EQ(Errors, std::vector<std::string>{message});
  EXPECT_EQ(Result(), nullptr) << "no wrapped GIF is shown";

  // Saving with no converted result must meet the same limit and report it a second time, before a
  // file is created.
  SaveName = Dir.File("tall.gif");
  Form.Image23->Click();
  EXPECT_EQ(Errors, (std::vector<std::string>{message, message}));
  EXPECT_FALSE(std::filesystem::exists(SaveName));
}

TEST_F(SaveRefusals, AReadOnlyGIFIsLeftAlone) {
  TBitmap(6, 4, pf24bit).SaveToFile(Dir.File("p.bmp"));
  Open("p.bmp");
  SaveName = Dir.File("locked.gif");
  test::WriteBytes(SaveName, {'o', 'l', 'd'});
  ::chmod(SaveName.c_str(), 0444);
  Form.Image23->Click();
  EXPECT_EQ(Errors, std::vector<std::string>{"Impossible de créer le fichier " + SaveName});
  // The old bytes are compared, not just the existence of the file, so emptying it before the
  // refusal would fail here.
  EXPECT_EQ(test::ReadBytes(SaveName), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace colvarin
