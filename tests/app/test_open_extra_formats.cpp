// "Ouvrir" in the main window on every kind of file its dialog offers, and on every format
// of the extra readers: the left pane gets the picture (left half red, right half blue).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "app/OpenPictureFilter.h"
#include "app/PrincipalForm.h"
#include "platform/Bitmap.h"
#include "render/MetafilePlayer.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/IconImage.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// The main window with its open dialog answering File; errors shown are collected.
class OpenPicture {
public:
  OpenPicture() {
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(File_);
      return true;
    });
  }
  ~OpenPicture() { SetErrorDisplay(std::move(Previous_)); }

  // The source bitmap the left pane holds after opening File, or none.
  const TBitmap* Open(const std::string& File) {
    File_ = File;
    Form.Image8->Click();
    return dynamic_cast<const TBitmap*>(Form.Image1->PictureOriginal().Graphic());
  }

  TPrincipalForm Form;
  std::vector<std::string> Errors;

private:
  std::string File_;
  TErrorDisplay Previous_;
};

// A 16 x 8 picture, red on the left and blue on the right, written by ImageMagick; Type
// holds its output options and type prefix.
bool MagickPicture(const std::string& File, const std::string& Type = "") {
  return test::Run("convert -size 8x8 xc:red xc:blue +append " + Type + "'" + File + "' 2>/dev/null") == 0;
}

void ExpectRedThenBlue(const TBitmap& Source, const std::string& What) {
  ASSERT_GE(Source.Width(), 16) << What;
  ASSERT_GE(Source.Height(), 8) << What;
  const int y = Source.Height() / 2;
  const TColor left = Source.Pixel(2, y), right = Source.Pixel(Source.Width() - 3, y);
  EXPECT_GT(GetRValue(left), 200) << What;
  EXPECT_LT(GetBValue(left), 60) << What;
  EXPECT_GT(GetBValue(right), 200) << What;
  EXPECT_LT(GetRValue(right), 60) << What;
}

// Every type the dialog names on its own entry opens; psp is offered but has no reader,
// and the loader's refusal leaves the pane empty without a message.
TEST(OpenExtraFormatsTest, EveryExtensionOfTheOpenDialogOpens) {
  COLVARIN_NEED_ORACLES("convert");
  // As the program does at start-up, so that metafiles can be drawn into the pane.
  InstallMetafilePlayer();
  test::TempDir dir;
  OpenPicture window;
  std::vector<std::string> patterns;
  for (const TFilterEntry& entry : OpenPictureFilter())
    if (entry.Pattern.find(';') == std::string::npos) patterns.push_back(entry.Pattern);
  ASSERT_FALSE(patterns.empty());
  for (const std::string& pattern : patterns) {
    const std::string extension = pattern.substr(2);
    const std::string file = dir.File("picture." + extension);
    SCOPED_TRACE(file);
    if (extension == "emf" || extension == "wmf") {
      fs::copy_file(test::FixturePath("metafile/drawing." + extension), file);
    } else if (extension == "pcd") {
      fs::copy_file(test::FixturePath("formats/sample.pcd"), file);
    } else if (extension == "psp") {
      test::WriteBytes(file, {'P', 'a', 'i', 'n', 't'});
    } else {
      ASSERT_TRUE(MagickPicture(file));
    }
    window.Errors.clear();
    const TBitmap* source = window.Open(file);
    // A file no reader takes says so; every other one opens without a word.
    EXPECT_EQ(window.Errors.size(), extension == "psp" ? 1u : 0u) << (window.Errors.empty() ? "" : window.Errors.front());
    if (extension == "psp") {
      EXPECT_EQ(source, nullptr) << "no reader is registered for psp";
      continue;
    }
    ASSERT_NE(source, nullptr);
    if (extension == "emf" || extension == "wmf")
      EXPECT_FALSE(source->Empty());
    else
      ExpectRedThenBlue(*source, extension);
  }
}

struct FormatCase {
  const char* Extension;
  const char* Magick;  // ImageMagick's output type, or none: tests/fixtures/formats/<Sample>
  const char* Sample;
  bool Colour = true;  // grey and black-and-white pictures only keep their halves apart
};

// The formats that only a typed name reaches: each opens in the left pane.
TEST(OpenExtraFormatsTest, EveryExtraFormatOpensInTheLeftPane) {
  COLVARIN_NEED_ORACLES("convert");
  const FormatCase cases[] = {
      {"psd", "psd:", nullptr},   {"pdd", "psd:", nullptr},  {"pcc", "pcx:", nullptr},
      {"scr", "pcx:", nullptr},   {"ppm", "ppm:", nullptr},  {"sgi", "sgi:", nullptr},
      {"rgb", "sgi:", nullptr},   {"rgba", "sgi:", nullptr}, {"pcd", nullptr, "sample.pcd"},
      {"cut", nullptr, "sample.cut"}, {"rla", nullptr, "sample.rla"}, {"rpf", nullptr, "sample.rla"},
      {"pic", nullptr, "sample.pic"}, {"cel", nullptr, "sample.pic"},
      {"pgm", "pgm:", nullptr, false}, {"pbm", "-threshold 20% pbm:", nullptr, false},
      {"bw", "-colorspace gray sgi:", nullptr, false},
  };
  test::TempDir dir;
  OpenPicture window;
  for (const FormatCase& c : cases) {
    const std::string file = dir.File(std::string("x.") + c.Extension);
    if (c.Magick != nullptr) {
      ASSERT_TRUE(MagickPicture(file, c.Magick)) << c.Extension;
    } else {
      fs::copy_file(test::FixturePath(std::string("formats/") + c.Sample), file);
    }
    if (std::string(c.Extension) == "cut") fs::copy_file(test::FixturePath("formats/sample.pal"), dir.File("x.pal"));
    const TBitmap* source = window.Open(file);
    EXPECT_TRUE(window.Errors.empty()) << c.Extension;
    ASSERT_NE(source, nullptr) << c.Extension;
    EXPECT_EQ(source->PixelFormat(), pf24bit) << c.Extension;
    if (c.Colour)
      ExpectRedThenBlue(*source, c.Extension);
    else
      EXPECT_NE(source->Pixel(2, 4), source->Pixel(13, 4)) << c.Extension;
  }
}

}  // namespace
}  // namespace colvarin
