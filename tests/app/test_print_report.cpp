// " Imprimer " and the A4 report: placement as a pure function, and the page
// printed into a PDF, rasterised by pdftoppm and measured in millimetres.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include "app/Forms.h"
#include "app/PrincipalForm.h"
#include "app/QuickReportImage.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "support/TestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"
#include "ui/PrintPlacement.h"

namespace colvarin {
namespace {

struct PlacementCase {
  const char* Name;
  int Width, Height;
  TRect Expected;
};

// The element is 169.33 x 254.0 mm: 800 x 1200 printer pixels at 120 dots per inch
// (0.4724 pixels per tenth of a millimetre), placed at (96, 99).
TEST(PrintPlacementTest, NaturalSizeUpTo640By960AndShrinkToFitBeyond) {
  // The first value is the screen resolution: 320 pixels at 96 per inch are 3.33 inches, which at
  // 120 printer dots per inch gives 400 printer pixels.
  const TPrintScale scale{96, 120 / 254.0, 120 / 254.0};
  const TRect element = Bounds(96, 99, 800, 1200);
  // Worked from the odd case: 321 x 241 becomes 401.25 x 301.25, rounded to 401 x 301; the margins
  // (800 - 401) / 2 = 199.5 and (1200 - 301) / 2 = 449.5 lose their half. When shrinking, 641 x 1
  // gives a height of 800 / 641 = 1.25, so 1, while 100000 x 1 gives 0.008, so 0.
  const PlacementCase cases[] = {
      {"natural size, centred", 320, 240, Bounds(96 + 200, 99 + 450, 400, 300)},
      {"odd remainder rounds towards the left and top", 321, 241, Bounds(96 + 199, 99 + 449, 401, 301)},
      {"largest natural size fills the element", 640, 960, Bounds(96, 99, 800, 1200)},
      {"wider than 640: full width, centred vertically", 1280, 960, Bounds(96, 99 + 300, 800, 600)},
      {"taller than 960: full height, centred horizontally", 320, 1920, Bounds(96 + 300, 99, 200, 1200)},
      {"one pixel too wide", 641, 1, Bounds(96, 99 + 599, 800, 1)},
      {"very long strip keeps a zero height rather than wrapping", 100000, 1, Bounds(96, 99 + 600, 800, 0)},
  };
  for (const PlacementCase& c : cases)
    EXPECT_EQ(PlacePrintedPicture(element, c.Width, c.Height, scale), c.Expected) << c.Name;
}

TEST(PrintPlacementTest, NaturalSizeFollowsTheScreenResolutionWithTiesToEven) {
  // 254 tenths of a millimetre per inch: at 1 pixel per tenth, W / PPI * 254.
  const TPrintScale scale{100, 1.0, 1.0};
  // 5 / 100 * 254 = 12.7 -> 13; 25 / 100 * 254 = 63.5 -> 64 (even); 75 -> 190.5 -> 190 (even).
  EXPECT_EQ(PlacePrintedPicture(Bounds(0, 0, 2000, 2000), 5, 25, scale).Width(), 13);
  EXPECT_EQ(PlacePrintedPicture(Bounds(0, 0, 2000, 2000), 5, 25, scale).Height(), 64);
  EXPECT_EQ(PlacePrintedPicture(Bounds(0, 0, 2000, 2000), 75, 5, scale).Width(), 190);
}

// The bounding box of the pixels that are not white on a page rasterised at Dpi, in millimetres.
struct MmBox {
  // The zero defaults are also the answer for a page with nothing dark on it.
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// Rasterises the first page of Pdf next to it, checks that the sheet is A4 and scans for the
// outermost dark pixels. With -singlefile pdftoppm adds no page number, and -gray makes it write a
// .pgm, so the name of the result is known in advance.
MmBox PrintedBox(const std::string& Pdf, int Dpi) {
  const std::string page = Pdf + "-page";
  EXPECT_EQ(test::Run("pdftoppm -r " + std::to_string(Dpi) + " -gray -singlefile '" + Pdf + "' '" + page + "'"), 0);
  const test::RgbImage image = test::ReadPnm(page + ".pgm");
  EXPECT_NEAR(image.Width * 25.4 / Dpi, 210.0, 0.2) << "A4 portrait";
  EXPECT_NEAR(image.Height * 25.4 / Dpi, 297.0, 0.2);
  // The limits start inside out, so the first dark pixel sets all four; right stays -1 if there is
  // none.
  int left = image.Width, top = image.Height, right = -1, bottom = -1;
  for (int y = 0; y < image.Height; ++y) {
    // The image holds three bytes per pixel although the page is grey, so the first byte of each
    // triple is enough. The cast makes the row offset a size_t product before it can overflow int.
    const uint8_t* row = image.Rgb.data() + static_cast<size_t>(y) * image.Width * 3;
    // Only pixels darker than mid-grey count, which keeps faint smoothed edges out of the box.
    for (int x = 0; x < image.Width; ++x)
      if (row[x * 3] < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  if (right < 0) return {};
  const double mm = 25.4 / Dpi;
  // right and bottom are inclusive, hence the + 1: at 254 dots per inch, columns 10 to 19 are ten
  // pixels of 0.1 mm, a box 1 mm wide starting at 1 mm.
  return {left * mm, top * mm, (right - left + 1) * mm, (bottom - top + 1) * mm};
}

// Makes Picture a solid black W x H bitmap and returns the same object, so the call can stand as
// an argument. The 24-bit format has to be set before the fill, which writes W * 3 bytes into each
// row. Black puts the picture's own edges under the threshold of PrintedBox.
TPicture& BlackPicture(TPicture& Picture, int W, int H) {
  TBitmap& bitmap = Picture.Bitmap();
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(W, H);
  for (int y = 0; y < H; ++y) std::fill_n(bitmap.ScanLine(y), W * 3, uint8_t{0});
  return Picture;
}

struct PageCase {
  int Width, Height;
  MmBox Expected;
};

TEST(QuickReportImageTest, ThePictureLandsWhereThePageLayoutPutsIt) {
  COLVARIN_NEED_ORACLES("pdftoppm");
  const PageCase cases[] = {
      // 84.67 x 63.5 mm centred in the element at (20.37, 20.90), 169.33 x 254.0.
      {320, 240, {20.37 + (169.33 - 84.67) / 2, 20.90 + (254.0 - 63.5) / 2, 84.67, 63.5}},
      {1280, 960, {20.37, 20.90 + (254.0 - 127.0) / 2, 169.33, 127.0}},
      {640, 960, {20.37, 20.90, 169.33, 254.0}},
  };
  test::TempDir dir;
  for (const PageCase& c : cases) {
    TQuickReportImage report;
    TPicture picture;
    report.QRImage1.SetPicture(BlackPicture(picture, c.Width, c.Height));
    const std::string pdf = dir.File(std::to_string(c.Width) + "x" + std::to_string(c.Height) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no printer on the machine and leaves a file that PrintedBox can measure.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    report.PrintTo(printer);
    // At 254 dots per inch a pixel is 0.1 mm, so the tolerance of 0.2 mm below is two pixels.
    const MmBox box = PrintedBox(pdf, 254);
    const std::string name = std::to_string(c.Width) + " x " + std::to_string(c.Height);
    EXPECT_NEAR(box.Left, c.Expected.Left, 0.2) << name;
    EXPECT_NEAR(box.Top, c.Expected.Top, 0.2) << name;
    EXPECT_NEAR(box.Width, c.Expected.Width, 0.2) << name;
    EXPECT_NEAR(box.Height, c.Expected.Height, 0.2) << name;
  }
}

// Runs the print commands of the form with each outside party replaced: printer, error box,
// question and open dialog. QuickReportImage and the error display are global, so the destructor
// puts them back; the other runners belong to the fixture's own Report and Form.
class PrintCommandTest : public testing::Test {
protected:
  PrintCommandTest() {
    QuickReportImage = &Report;
    Report.SetPrinterFactory([this]() -> std::unique_ptr<QPrinter> {
      // Counted before the throw, so a refused request for a printer shows in PrintersAsked too.
      ++PrintersAsked;
      if (NoPrinter) throw EPrinter(SNoDefaultPrinter);
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(Dir.File("page.pdf")));
      return printer;
    });
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
    Form.SetQuestionRunner([this](const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons) {
      Questions.push_back(Message.toStdString());
      EXPECT_EQ(Kind, mtConfirmation);
      EXPECT_EQ(Buttons, mbYes | mbNo);
      return Answer;
    });
    // Returning true stands for a user who accepts the dialog. OpenName is read at that moment and
    // must be set before the click.
    Form.SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(OpenName);
      return true;
    });
  }
  // The body runs before the members are destroyed, so the global pointer and the error callback,
  // which captures this, are gone while Report and Errors still exist.
  ~PrintCommandTest() override {
    SetErrorDisplay(std::move(Previous_));
    QuickReportImage = nullptr;
  }

  // Goes the way of a user: a real 8 x 6 file on disk, opened with the click on Image8, so the
  // source pane is filled by the form's own loading code.
  void OpenGreyPicture() {
    TBitmap b(8, 6, pf24bit);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) b.SetPixel(x, y, RGB(100, 100, 100));
    OpenName = Dir.File("gris.bmp");
    b.SaveToFile(OpenName);
    Form.Image8->Click();
  }
  // Reads the top-left colour of what the report was given. Drawing into a 24-bit bitmap lets a
  // bitmap and a GIF be read in the same way; clNone means the report holds no picture.
  TColor PrintedPixel() {
    TGraphic* graphic = Report.QRImage1.Picture().Graphic();
    if (graphic == nullptr) return clNone;
    TBitmap b(graphic->Width(), graphic->Height(), pf24bit);
    b.Canvas().Draw(0, 0, *graphic);
    return b.Pixel(0, 0);
  }

  // Declared first and so destroyed last, after the form and the report that work with its files.
  test::TempDir Dir;
  TQuickReportImage Report;
  TPrincipalForm Form;
  std::string OpenName;
  TModalResult Answer = mrYes;
  bool NoPrinter = false;
  int PrintersAsked = 0;
  std::vector<std::string> Questions, Errors;

private:
  TErrorDisplay Previous_;
};

TEST_F(PrintCommandTest, AnEmptyPaneAsksNothingAndPrintsNothing) {
  // Answer is mrYes by default, so only the empty panes can be what keeps the printer from being
  // asked for.
  Form.Image14->Click();
  Form.Image22->Click();
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(PrintersAsked, 0);
}

TEST_F(PrintCommandTest, TheSourcePanePrintsThePictureWithoutItsAdjustments) {
  OpenGreyPicture();
  // If the slider reached the print, the grey of 100 would come out brighter than the 100 expected
  // below.
  Form.TrackBarLUMINOSITE->SetPosition(100);
  Answer = mrNo;
  Form.Image14->Click();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], "Voulez-vous vraiment imprimer cette image ?" + std::string(12, ' '));
  EXPECT_EQ(PrintersAsked, 0) << "No prints nothing";

  Answer = mrYes;
  Form.Image14->Click();
  EXPECT_EQ(PrintersAsked, 1);
  EXPECT_EQ(PrintedPixel(), RGB(100, 100, 100)) << "printed without the brightening";
  EXPECT_TRUE(std::filesystem::file_size(Dir.File("page.pdf")) > 0);
  EXPECT_EQ(Form.TrackBarLUMINOSITE->Position(), 100);
}

TEST_F(PrintCommandTest, TheResultPanePrintsTheGif) {
  OpenGreyPicture();
  // Image20 converts the opened picture; without that the result pane is empty and Image22 prints
  // nothing.
  Form.Image20->Click();
  Form.Image22->Click();
  EXPECT_EQ(PrintersAsked, 1);
  // Source and result have the same colour here, so the type of the graphic is what tells that the
  // GIF was printed.
  EXPECT_NE(dynamic_cast<TGIFImage*>(Report.QRImage1.Picture().Graphic()), nullptr);
  EXPECT_EQ(PrintedPixel(), RGB(100, 100, 100));
}

TEST_F(PrintCommandTest, WithoutAPrinterTheErrorBoxSaysSoAndNothingElseHappens) {
  OpenGreyPicture();
  Form.Image20->Click();
  // From here the printer factory throws EPrinter; the click must turn that into one message in
  // Errors and let no exception out.
  NoPrinter = true;
  Form.Image22->Click();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], SNoDefaultPrinter);
  EXPECT_FALSE(Form.Image2->Picture().Empty());
  EXPECT_FALSE(std::filesystem::exists(Dir.File("page.pdf")));
}

}  // namespace
}  // namespace colvarin
