/*
 * Runs the main form's open command from click to result, with a dialog runner that answers from
 * Chosen instead of showing a dialog. Each test sets up files in a temporary folder, calls Open
 * and then reads the left pane, the sliders, the current file name and the collected error
 * messages. The cases separate four outcomes: a picture that loads, a failure of the
 * invalid-picture kind, another failure, and a cancelled dialog. They differ in whether the
 * sliders return to 0 and whether the earlier picture survives.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/PrincipalForm.h"
#include "gif/GIFException.h"
#include "platform/Bitmap.h"
#include "platform/Picture.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"
#include "ui/StubGraphics.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>

namespace colvarin {
namespace {

// Extensions served by test readers that fail like the real ones do.
void RegisterFailingReaders() {
  // The fixture's constructor calls this for each test, but the format list belongs to TPicture as
  // a whole, so a static initialiser limits the registration to once per process.
  static const bool done = [] {
    TPicture::RegisterFileFormat("tstplain", "plain reader error", {"TPlainFailing", [] {
      return std::unique_ptr<TGraphic>(std::make_unique<test::TFailingGraphic<Exception>>("Not a valid psd file."));
    }});
    // This reader differs from the one above in its exception type, GIFException instead of
    // Exception. FailureTable expects that type to send the sliders to 0, while the plain one
    // leaves them alone.
    TPicture::RegisterFileFormat("tstgif", "invalid picture kind", {"TGIFFailing", [] {
      return std::unique_ptr<TGraphic>(std::make_unique<test::TFailingGraphic<GIFException>>("Bad GIF"));
    }});
    TPicture::RegisterFileFormat("tsthalf", "non-bitmap picture", GraphicClassOf<test::THalfGraphic>("THalfGraphic"));
    return true;
  }();
  (void)done;
}

class OpenCommandTest : public testing::Test {
protected:
  OpenCommandTest() {
    RegisterFailingReaders();
    // The handler collects messages in Errors instead of showing a box, and the one it replaces is
    // kept for the destructor to put back.
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      // Returning false is how the runner reports a cancelled dialog. The dialog's file name is
      // then left untouched.
      if (!Chosen) return false;
      Dialog.SetFileName(*Chosen);
      return true;
    });
    // A uniform grey makes the expected pixel the same at every position, and equal channels keep
    // the slider arithmetic in SlidersDriveTheLeftPane easy to follow.
    TBitmap good(6, 4, pf24bit);
    good.Canvas().Brush.Color = RGB(100, 100, 100);
    good.Canvas().FillRect(TRect{0, 0, 6, 4});
    good.SaveToFile(Dir.File("good.bmp"));
  }
  // The destructor body runs before the members are destroyed, so the handler that captures this
  // is replaced while Errors still exists.
  ~OpenCommandTest() override { SetErrorDisplay(std::move(Previous_)); }

  // "Ouvrir" as the user runs it: a click on the icon, the file chosen in the dialog.
  void Open(std::optional<std::string> File) {
    // Must be set before the click, because the runner reads Chosen while the click is being
    // handled. An empty optional cancels.
    Chosen = std::move(File);
    Form.Image8->Click();
  }
  void SetSliders(int Value) {
    for (TExTrackBar* bar : {Form.TrackBarLUMINOSITE, Form.TrackBarCONTRASTE, Form.TrackBarSATURATION})
      bar->SetPosition(Value);
  }
  // Luminosity, contrast, saturation: the expected vectors in the tests rely on this order.
  std::vector<int> Sliders() const {
    return {Form.TrackBarLUMINOSITE->Position(), Form.TrackBarCONTRASTE->Position(),
            Form.TrackBarSATURATION->Position()};
  }

  // Declared before Form and so destroyed after it: the folder outlasts the form that opens files
  // from it.
  test::TempDir Dir;
  TPrincipalForm Form;
  std::optional<std::string> Chosen;
  std::vector<std::string> Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(OpenCommandTest, GoodFileBecomesTheSourceAndSlidersReturnToZero) {
  // Starting at 40 makes the later zeros proof of a reset and not just of the initial state.
  SetSliders(40);
  Open(Dir.File("good.bmp"));
  EXPECT_TRUE(Errors.empty());
  const auto* source = dynamic_cast<const TBitmap*>(Form.Image1->PictureOriginal().Graphic());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->PixelFormat(), pf24bit);
  EXPECT_EQ(source->Width(), 6);
  EXPECT_EQ(Sliders(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Form.Image1->PicBrightness(), 0);
  EXPECT_EQ(Form.LabelLUMINOSITE->text(), QStringLiteral("0"));
  const auto* shown = dynamic_cast<const TBitmap*>(Form.Image1->Picture().Graphic());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Pixel(5, 3), RGB(100, 100, 100)) << "shown without adjustments";
  EXPECT_EQ(Form.CurrentFileName(), Dir.File("good.bmp"));
}

TEST_F(OpenCommandTest, NonBitmapPictureIsConvertedOnWhite) {
  // The checks below read these bytes back: x 7 and y 1 address the last pixel of an 8 by 2
  // picture, and 200 is the red value expected at the origin.
  test::WriteBytes(Dir.File("p.tsthalf"), {8, 2, 200});
  Open(Dir.File("p.tsthalf"));
  const auto* source = dynamic_cast<const TBitmap*>(Form.Image1->PictureOriginal().Graphic());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Pixel(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(source->Pixel(7, 1), clWhite);
}

struct FailureCase {
  const char* What;
  const char* File;  // inside the test folder
  bool InvalidPicture;  // of the invalid-picture kind: the sliders still go back to 0
  const char* Message;  // the reader's text that the box shows before the file, when fixed
};

// Test names show the case, not its bytes.
void PrintTo(const FailureCase& Case, std::ostream* Out) { *Out << Case.What; }

// Every table row gets a fresh fixture, so the form, the folder and Errors start anew for each
// case.
class OpenFailureTest : public OpenCommandTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailureTest, FailureTable) {
  const FailureCase& c = GetParam();
  // All the broken files are written for every row, but missing.bmp is not, which is what makes
  // the last row a missing file.
  test::WriteBytes(Dir.File("broken.bmp"), {'B', 'M', 0, 1, 2});
  test::WriteBytes(Dir.File("x.psp"), {1, 2, 3});
  test::WriteBytes(Dir.File("x.tstplain"), {1});
  test::WriteBytes(Dir.File("x.tstgif"), {1});
  // A good picture comes first, so that an empty pane afterwards shows that the failure cleared
  // it.
  Open(Dir.File("good.bmp"));
  ASSERT_FALSE(Form.Image1->PictureOriginal().Empty());
  // The sliders move after the first open, since a successful open would put them back to 0.
  SetSliders(-30);

  Open(Dir.File(c.File));
  EXPECT_TRUE(Form.Image1->PictureOriginal().Empty()) << c.What << ": left pane empty";
  EXPECT_TRUE(Form.Image1->Picture().Empty()) << c.What;
  EXPECT_EQ(Form.CurrentFileName(), Dir.File(c.File)) << c.What << ": the confirmed name is kept";
  // Every failure says so, and names the file.
  ASSERT_EQ(Errors.size(), 1u) << c.What;
  EXPECT_NE(Errors[0].find(Dir.File(c.File)), std::string::npos) << c.What << ": " << Errors[0];
  if (c.Message != nullptr) {
    // Only the first line of the message is compared. Without a line break find returns npos and
    // substr yields the whole text.
    EXPECT_EQ(Errors[0].substr(0, Errors[0].find('\n')), c.Message) << c.What;
  }
  if (c.InvalidPicture) {
    EXPECT_EQ(Sliders(), (std::vector<int>{0, 0, 0})) << c.What << ": sliders set to 0";
  } else {
    EXPECT_EQ(Sliders(), (std::vector<int>{-30, -30, -30})) << c.What << ": sliders unchanged";
    EXPECT_EQ(Form.LabelCONTRASTE->text(), QStringLiteral("-30")) << c.What;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailureTest,
    testing::Values(FailureCase{"extension without a class", "x.psp", true, nullptr},
                    FailureCase{"undecodable bitmap", "broken.bmp", true, nullptr},
                    FailureCase{"error of the invalid-picture kind from a reader", "x.tstgif", true, "Bad GIF"},
                    FailureCase{"plain reader error", "x.tstplain", false, "Not a valid psd file."},
                    FailureCase{"missing file", "missing.bmp", false, nullptr}));

TEST_F(OpenCommandTest, CancelKeepsTheSourceAndTheNameButResetsSliders) {
  Open(Dir.File("good.bmp"));
  // Set between the two opens, so the zeros below can only come from the cancelled one.
  SetSliders(50);
  Open(std::nullopt);
  EXPECT_FALSE(Form.Image1->PictureOriginal().Empty());
  EXPECT_EQ(Form.CurrentFileName(), Dir.File("good.bmp"));
  EXPECT_EQ(Sliders(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Form.LabelSATURATION->text(), QStringLiteral("0"));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(OpenCommandTest, SlidersReturnToZeroInTheirOrderAndOnlyWhenMoved) {
  Open(Dir.File("good.bmp"));
  // The sliders are moved in another order than the one expected below, so the recorded sequence
  // cannot merely mirror these calls.
  Form.TrackBarSATURATION->SetPosition(20);
  Form.TrackBarLUMINOSITE->SetPosition(-20);
  Form.TrackBarCONTRASTE->SetPosition(70);
  std::vector<std::string> changes;
  // Connected after the moves above, so only the changes made by the next open are recorded.
  for (TExTrackBar* bar : {Form.TrackBarLUMINOSITE, Form.TrackBarCONTRASTE, Form.TrackBarSATURATION})
    QObject::connect(bar, &TExTrackBar::changed, [&changes, bar] { changes.push_back(bar->objectName().toStdString()); });

  Open(Dir.File("good.bmp"));
  EXPECT_EQ(changes, (std::vector<std::string>{"TrackBarLUMINOSITE", "TrackBarCONTRASTE", "TrackBarSATURATION"}));

  changes.clear();
  Form.TrackBarCONTRASTE->SetPosition(5);
  // Moving the slider to 5 records a change of its own, which has to go before the cancelled open
  // is observed.
  changes.clear();
  Open(std::nullopt);
  EXPECT_EQ(changes, (std::vector<std::string>{"TrackBarCONTRASTE"})) << "sliders already at 0 raise nothing";
}

TEST_F(OpenCommandTest, SlidersDriveTheLeftPane) {
  Open(Dir.File("good.bmp"));
  Form.TrackBarLUMINOSITE->SetPosition(-40);
  EXPECT_EQ(Form.Image1->PicBrightness(), -40);
  EXPECT_EQ(Form.LabelLUMINOSITE->text(), QStringLiteral("-40"));
  Form.TrackBarCONTRASTE->SetPosition(100);
  EXPECT_EQ(Form.Image1->PicContrast(), 100);
  EXPECT_EQ(Form.LabelCONTRASTE->text(), QStringLiteral("100"));
  Form.TrackBarSATURATION->SetPosition(-255);
  EXPECT_EQ(Form.Image1->PicSaturation(), -255);
  EXPECT_EQ(Form.LabelSATURATION->text(), QStringLiteral("-255"));
  const auto* shown = dynamic_cast<const TBitmap*>(Form.Image1->Picture().Graphic());
  ASSERT_NE(shown, nullptr);
  // Contrast on 100: -(27 * 100) div 255 = -10; with the brightness 100 - 10 - 40 = 50; grey stays grey.
  EXPECT_EQ(shown->Pixel(0, 0), RGB(50, 50, 50));

  // " Rafraîchir " puts the sliders back and shows the source again.
  Form.Image31->Click();
  EXPECT_EQ(Sliders(), (std::vector<int>{0, 0, 0}));
  // This reads through the pointer taken before the click, so it depends on the pane keeping the
  // same bitmap object when it rebuilds the picture.
  EXPECT_EQ(shown->Pixel(0, 0), RGB(100, 100, 100));
}

TEST_F(OpenCommandTest, SliderFocusGoesToThePanel) {
  Form.show();
  // A widget receives the application's focus only in an active window, so the form is shown and
  // activated before the slider asks for it.
  Form.activateWindow();
  Form.TrackBarCONTRASTE->Slider()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), Form.Panel1);
}

}  // namespace
}  // namespace colvarin
