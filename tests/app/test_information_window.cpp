// The information window: its layout, the facts it shows of a picture and its
// file, and how the main window's "Informer" and left pane open it.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <filesystem>
#include <sys/stat.h>

#include "app/Forms.h"
#include "app/InformationForm.h"
#include "app/InformationsFile.h"
#include "app/PrincipalForm.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "support/TestSupport.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {
namespace {

// Tests the information window from three sides: its fixed layout, the texts FillInformation puts
// in it, and the ways the main window opens it. Picture and SetPicture supply a plain one-colour
// bitmap, and the file beside it is often just filler bytes, because dimensions come from the
// picture while name, size and date come from the file. In the InformerTest cases the window opens
// modally, so WhileShown queues a timer first, lets the action block, and reads and closes the
// window from inside it.
TBitmap Picture(int W, int H) {
  TBitmap b(W, H, pf24bit);
  b.Canvas().Brush.Color = RGB(20, 140, 200);
  b.Canvas().FillRect(TRect{0, 0, W, H});
  return b;
}

void SetPicture(TPicture& Target, int W, int H) {
  const TBitmap b = Picture(W, H);
  Target.SetGraphic(&b);
}

// A label that does not exist gives a placeholder text with its name, so a comparison fails with a
// readable message instead of a null access.
QString Text(const QWidget& Form, const char* Name) {
  const auto* label = Form.findChild<QLabel*>(QString::fromLatin1(Name));
  return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(Name));
}

// Works out the date from stat, apart from the code under test. Rounding the time down to two
// seconds, as FileDateOf does, cannot change the day, because midnight falls on an even second.
QString ShortDate(const std::string& FileName) {
  struct stat facts {};
  EXPECT_EQ(::stat(FileName.c_str(), &facts), 0);
  return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(facts.st_mtime).date(), QLocale::ShortFormat);
}

TEST(InformationWindow, LayoutAndDesignTexts) {
  TInformationForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral(" Informations"));
  EXPECT_EQ(form.size(), QSize(313, 452));
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(80, 40, 0));
  // The square leaves 8 pixels around it: 8 + 297 + 8 gives the window's width of 313 and also the
  // panel's top.
  EXPECT_EQ(form.findChild<TImageAdapter*>("Image1")->geometry(), QRect(8, 8, 297, 297));
  EXPECT_EQ(form.findChild<QWidget*>("Panel1")->geometry(), QRect(0, 313, 313, 129));
  // Each row ties a value label to its caption. The value labels all end at x = 304, for example
  // 48 + 256 and 191 + 113, and start 16 pixels apart, so right-aligned texts line up in one
  // column.
  struct Value {
    const char* name;
    const char* design;  // the value label's text before the first filling
    const char* caption;
    const char* captionText;
    QRect geometry;
  } values[] = {
      {"LabelNOM", "Nom", "Label15", "Nom", {48, 8, 256, 17}},
      {"LabelREPERTOIRE", "Répertoire", "Label3", "Répertoire", {63, 24, 241, 17}},
      {"LabelFORMAT", "Format", "Label16", "Format", {73, 40, 231, 17}},
      {"LabelDATE", "Date", "Label17", "Date de modification", {191, 56, 113, 17}},
      {"LabelLARGEUR", "Largeur", "Label18", "Largeur", {175, 72, 129, 17}},
      {"LabelHAUTEUR", "Hauteur", "Label20", "Hauteur", {175, 88, 129, 17}},
      {"LabelTAILLE", "Taille", "Label21", "Taille", {151, 104, 153, 17}},
  };
  for (const Value& v : values) {
    const auto* label = form.findChild<QLabel*>(v.name);
    ASSERT_NE(label, nullptr) << v.name;
    EXPECT_EQ(label->geometry(), v.geometry) << v.name;
    EXPECT_EQ(label->text(), QString::fromUtf8(v.design)) << v.name;
    EXPECT_TRUE(label->alignment() & Qt::AlignRight) << v.name;
    EXPECT_FALSE(label->accessibleDescription().isEmpty()) << v.name;
    const auto* caption = form.findChild<QLabel*>(v.caption);
    ASSERT_NE(caption, nullptr) << v.caption;
    EXPECT_EQ(caption->text(), QString::fromUtf8(v.captionText)) << v.caption;
    EXPECT_EQ(caption->x(), 8) << v.caption;
    EXPECT_EQ(caption->y(), v.geometry.y()) << v.caption;
  }
}

// An extension counts in all lower or all upper case: jpg and PCD have a name, Jpg has none.
// Longer forms such as jpeg and tiff have none either, a dot in a folder name is no extension, and
// only the last extension of a.bmp.txt is looked at.
TEST(InformationWindow, FormatNamesOnlyForTheTwoSpellings) {
  struct Case {
    const char* file;
    const char* format;
  } cases[] = {
      {"/p/a.bmp", "Bitmaps"},       {"/p/A.BMP", "Bitmaps"},          {"/p/a.emf", "Enhanced Metafiles"},
      {"/p/a.GIF", "Compuserve Graphical"}, {"/p/a.jpg", "File Interchange Format"}, {"/p/a.PCD", "Kodak Photo CD"},
      {"/p/a.pcx", "Paintbrush"},    {"/p/a.png", "Portable Network Graphics"}, {"/p/a.PSD", "Adobe Photoshop"},
      {"/p/a.psp", "Paintshop"},     {"/p/a.tga", "Truevision Targa"}, {"/p/a.TIF", "Tagged Image Files"},
      {"/p/a.wmf", "Windows Metafiles"}, {"/p/PHOTO.Jpg", ""},        {"/p/a.jpeg", ""},
      {"/p/a.tiff", ""},             {"/p.bmp/noext", ""},             {"/p/a.bmp.txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNameOf(c.file), QString::fromLatin1(c.format)) << c.file;
}

// The folder comes without its final slash except for the root, and a bare file name has an empty
// folder.
TEST(InformationWindow, NameAndFolderParts) {
  struct Case {
    const char* file;
    const char* name;
    const char* folder;
  } cases[] = {{"/home/u/photo.jpg", "photo.jpg", "/home/u"}, {"/photo.jpg", "photo.jpg", "/"}, {"photo.jpg", "photo.jpg", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(NamePartOf(c.file), c.name) << c.file;
    EXPECT_EQ(FolderPartOf(c.file), c.folder) << c.file;
  }
}

TEST(InformationWindow, FillShowsThePictureSizeAndTheFileFacts) {
  test::TempDir dir;
  const std::string file = dir.File("photo.bmp");
  // Not a real bitmap: the 1234 bytes matter for the size text only, and the format text follows
  // from the extension.
  test::WriteBytes(file, std::vector<uint8_t>(1234, 7));
  TPicture picture;
  SetPicture(picture, 1000, 10);
  TInformationForm form;
  FillInformation(form, picture, file);
  EXPECT_EQ(Text(form, "LabelNOM"), QStringLiteral("photo.bmp"));
  // The tooltip carries the full folder; the label itself may show it shortened when the temporary
  // path is long.
  EXPECT_EQ(form.LabelREPERTOIRE->toolTip(), QString::fromStdString(dir.Path().string()));
  EXPECT_EQ(Text(form, "LabelFORMAT"), QStringLiteral("Bitmaps"));
  EXPECT_EQ(Text(form, "LabelLARGEUR"), QStringLiteral("1000 pixels"));
  EXPECT_EQ(Text(form, "LabelHAUTEUR"), QStringLiteral("10 pixels"));
  // No thousands separator.
  EXPECT_EQ(Text(form, "LabelTAILLE"), QStringLiteral("1234 octets"));
  EXPECT_EQ(Text(form, "LabelDATE"), ShortDate(file));
  // The window holds its own copy, drawn proportionally in the 297-pixel square.
  picture.SetGraphic(static_cast<const TGraphic*>(nullptr));
  EXPECT_EQ(form.Image1->Picture().Width(), 1000);
  const TRect drawn = form.Image1->DestRect();
  EXPECT_EQ(drawn.Right - drawn.Left, 297);
  // 10 * 297 / 1000 is 2.97, cut to 2 rows.
  EXPECT_EQ(drawn.Bottom - drawn.Top, 2);
}

TEST(InformationWindow, ScreenshotOfAFilledWindow) {
  test::TempDir dir;
  const std::string file = dir.File("paysage.jpg");
  test::WriteBytes(file, std::vector<uint8_t>(52318, 1));
  TPicture picture;
  SetPicture(picture, 400, 300);
  TInformationForm form;
  FillInformation(form, picture, file);
  form.show();
  const QImage shot = form.grab().toImage();
  shot.save(QStringLiteral("information-form.png"));
  ASSERT_EQ(shot.size(), QSize(313, 452));
  // 400 x 300 is drawn 297 x 222 centred in the square at (8, 8): its rows 37 to 258.
  EXPECT_EQ(shot.pixelColor(8 + 148, 8 + 36), QColor(80, 40, 0));
  // 148 is the middle column of the 297. The height is 300 * 297 / 400 = 222.75, cut to 222, and
  // (297 - 222) / 2 gives the first row, 37. The rows just outside the band must show the window
  // colour.
  EXPECT_EQ(shot.pixelColor(8 + 148, 8 + 37), QColor(20, 140, 200));
  EXPECT_EQ(shot.pixelColor(8 + 148, 8 + 258), QColor(20, 140, 200));
  EXPECT_EQ(shot.pixelColor(8 + 148, 8 + 259), QColor(80, 40, 0));
  // Black labels on the desktop's button face, whatever the window's colour.
  EXPECT_EQ(shot.pixelColor(2, 313 + 2), QColor(QGuiApplication::palette().color(QPalette::Button).rgb()));
  // Every value is drawn whole in its label.
  for (const QLabel* label : form.Panel1->findChildren<QLabel*>())
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
}

TEST(InformationWindow, ALongFolderLosesItsMiddleNotItsEnds) {
  TPicture picture;
  SetPicture(picture, 2, 2);
  TInformationForm form;
  // The folder has 155 characters, far more than the label's 241 pixels can hold, with the run of
  // x in the middle where the cut is expected.
  const std::string folder = "/home/someone/Images/vacances/" + std::string(120, 'x') + "/2026";
  FillInformation(form, picture, folder + "/photo.jpg");
  const QString shown = form.LabelREPERTOIRE->text();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/2026"))) << shown.toStdString();
  EXPECT_LE(form.LabelREPERTOIRE->sizeHint().width(), form.LabelREPERTOIRE->width());
  EXPECT_EQ(form.LabelREPERTOIRE->toolTip(), QString::fromStdString(folder));
}

TEST(InformationWindow, ALongNameOrFolderStaysClearOfItsCaption) {
  TPicture picture;
  SetPicture(picture, 2, 2);
  TInformationForm form;
  // Narrow letters: the cut text fills its label to the last pixel or so.
  FillInformation(form, picture, "/home/" + std::string(300, 'l') + "/" + std::string(300, 'i') + ".jpg");
  const std::pair<const QLabel*, const QLabel*> rows[] = {{form.Label15, form.LabelNOM}, {form.Label3, form.LabelREPERTOIRE}};
  for (const auto& [caption, value] : rows) {
    const int captionEnd = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    // Right-aligned: the text begins its own width before the label's right edge.
    const int textStart = value->x() + value->width() - value->fontMetrics().horizontalAdvance(value->text());
    // At least a space apart, so that caption and value read as two words.
    EXPECT_GE(textStart - captionEnd, value->fontMetrics().horizontalAdvance(QLatin1Char(' ')))
        << value->objectName().toStdString() << ": " << value->text().toStdString();
  }
}

TEST(InformationWindow, UnknownExtensionAndMissingFileLeaveNothingStale) {
  test::TempDir dir;
  test::WriteBytes(dir.File("a.png"), std::vector<uint8_t>(10, 1));
  TPicture picture;
  SetPicture(picture, 4, 3);
  TInformationForm form;
  // The first filling puts a format name in the label, so the later ones can show that old text is
  // replaced.
  FillInformation(form, picture, dir.File("a.png"));
  ASSERT_EQ(Text(form, "LabelFORMAT"), QStringLiteral("Portable Network Graphics"));
  // PHOTO.Jpg has no format name: the label is emptied, not left at "Portable Network Graphics".
  test::WriteBytes(dir.File("PHOTO.Jpg"), std::vector<uint8_t>(10, 1));
  FillInformation(form, picture, dir.File("PHOTO.Jpg"));
  EXPECT_EQ(Text(form, "LabelFORMAT"), QString());
  // A file gone since it was opened: size 0, no date, and no error.
  FillInformation(form, picture, dir.File("gone.gif"));
  // Name and format need only the path, so they are still filled for a missing file.
  EXPECT_EQ(Text(form, "LabelNOM"), QStringLiteral("gone.gif"));
  EXPECT_EQ(Text(form, "LabelFORMAT"), QStringLiteral("Compuserve Graphical"));
  EXPECT_EQ(Text(form, "LabelTAILLE"), QStringLiteral("0 octets"));
  EXPECT_EQ(Text(form, "LabelDATE"), QString());
}

TEST(InformationWindow, FileFacts) {
  test::TempDir dir;
  const std::string file = dir.File("f.bin");
  test::WriteBytes(file, std::vector<uint8_t>(77, 0));
  EXPECT_EQ(FileSizeOf(file), 77);
  EXPECT_EQ(FileSizeOf(dir.File("none")), 0);
  EXPECT_EQ(FileSizeOf(dir.Path().string()), 0);
  // Sizes past 32 bits: a sparse file costs no disk.
  const std::string big = dir.File("big.bin");
  // The comma expression creates the empty file before its path is used, as resize_file needs an
  // existing file. 5 << 30 is 5368709120, above the unsigned 32-bit limit of 4294967295; the
  // int64_t keeps the shift itself from overflowing.
  std::filesystem::resize_file((test::WriteBytes(big, {}), big), int64_t{5} << 30);
  EXPECT_EQ(FileSizeOf(big), int64_t{5} << 30);
  // The date in two-second steps.
  const auto odd = std::filesystem::file_time_type::clock::now() - std::chrono::hours(30);
  std::filesystem::last_write_time(file, odd);
  struct stat facts {};
  ASSERT_EQ(::stat(file.c_str(), &facts), 0);
  const std::optional<QDateTime> date = FileDateOf(file);
  ASSERT_TRUE(date.has_value());
  // The stored second is rounded down to an even one: 1001 gives 1000, a difference of 1, and 1000
  // stays, a difference of 0.
  EXPECT_EQ(date->toSecsSinceEpoch() % 2, 0);
  EXPECT_LE(facts.st_mtime - date->toSecsSinceEpoch(), 1);
  EXPECT_GE(facts.st_mtime - date->toSecsSinceEpoch(), 0);
  EXPECT_FALSE(FileDateOf(dir.File("none")).has_value());
}

// Runs Action while the window is modal; returns whether the window was shown
// and what its name label read then. A right click on a label closes it.
struct TShown {
  // Stays false when the timer finds no window, which is how the tests see that a command opened
  // nothing.
  bool Visible = false;
  QString Name;
};
// The timer must be queued before Action, which does not return while the modal window is up; the
// window's own event loop then fires it. The lambda holds shown by reference, so it has to run
// before this function returns.
TShown WhileShown(const std::function<void()>& Action) {
  TShown shown;
  QTimer::singleShot(0, [&shown] {
    if (InformationForm == nullptr || !InformationForm->isVisible()) return;
    shown.Visible = true;
    shown.Name = InformationForm->LabelNOM->text();
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    // sendEvent delivers at once; the right click closes the window and so lets Action return.
    QCoreApplication::sendEvent(InformationForm->LabelTAILLE, &right);
  });
  Action();
  // A timer that found no window must not fire into the next test.
  QCoreApplication::processEvents();
  return shown;
}

class InformerTest : public testing::Test {
protected:
  InformerTest() {
    TBitmap b = Picture(30, 20);
    b.SaveToFile(Dir.File("shot.bmp"));
    // The constructor body runs after the members are built, so PrincipalForm is used only once
    // Forms exists.
    PrincipalForm->SetOpenDialogRunner([this](TPictureFileDialog& Dialog) {
      Dialog.SetFileName(Dir.File("shot.bmp"));
      return true;
    });
  }
  test::TempDir Dir;
  TApplicationForms Forms;
};

// The window needs both a picture and a file name. The three attempts lack both, then the name,
// then the picture.
TEST_F(InformerTest, NeedsAPictureAndAFileName) {
  // Nothing open yet, even after a paste-like change of the left pane.
  EXPECT_FALSE(WhileShown([] { PrincipalForm->Image29->Click(); }).Visible);
  SetPicture(PrincipalForm->Image1->PictureOriginal(), 5, 5);
  EXPECT_FALSE(WhileShown([] { PrincipalForm->Image29->Click(); }).Visible);
  PrincipalForm->Image8->Click();
  PrincipalForm->Image6->Click();  // " Effacer ": the file name stays, the pane is empty
  EXPECT_FALSE(WhileShown([] { PrincipalForm->Image29->Click(); }).Visible);
}

TEST_F(InformerTest, IconAndLeftPaneShowTheAdjustedPictureWithTheFileFacts) {
  PrincipalForm->Image8->Click();
  const TShown byIcon = WhileShown([] { PrincipalForm->Image29->Click(); });
  EXPECT_TRUE(byIcon.Visible);
  EXPECT_EQ(byIcon.Name, QStringLiteral("shot.bmp"));
  // The form object outlives its closing, so its labels can still be read here.
  EXPECT_FALSE(InformationForm->isVisible());
  EXPECT_EQ(InformationForm->LabelLARGEUR->text(), QStringLiteral("30 pixels"));
  // A pasted picture keeps the file facts of the last file opened.
  SetPicture(PrincipalForm->Image1->PictureOriginal(), 12, 7);
  const TShown byPane = WhileShown([] { emit PrincipalForm->Image1->clicked(); });
  EXPECT_TRUE(byPane.Visible);
  EXPECT_EQ(InformationForm->LabelLARGEUR->text(), QStringLiteral("12 pixels"));
  EXPECT_EQ(InformationForm->LabelHAUTEUR->text(), QStringLiteral("7 pixels"));
  EXPECT_EQ(InformationForm->LabelNOM->text(), QStringLiteral("shot.bmp"));
}

}  // namespace
}  // namespace colvarin
