// The batch window without its run: folders, the thumbnail grid, the preview,
// the scale labels and the commands, driven by component name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <set>

#include "app/BatchPictures.h"
#include "app/Forms.h"
#include "app/InformationForm.h"
#include "app/MultipleForm.h"
#include "app/PrincipalForm.h"
#include "batch/FolderRun.h"
#include "batch/PictureConversion.h"
#include "batch/PictureFiles.h"
#include "batch/ThumbnailGrid.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "ui/BitmapImage.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/FolderDialog.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ThumbnailImage.h"

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// Looks a component up by its object name among all descendants of the form. T narrows the search
// to a class; the default is enough where only the geometry is read.
template <class T = QWidget>
T* Child(const QWidget& Form, const char* Name) {
  T* child = Form.findChild<T*>(QString::fromLatin1(Name));
  EXPECT_NE(child, nullptr) << Name;
  return child;
}

QString Text(const QWidget& Form, const char* Name) { return Child<QLabel>(Form, Name)->text(); }

// Runs Action while a modal window of class T is expected; Inspect sees it and
// must close it. Returns whether one came up.
template <class T>
bool WhileModal(const std::function<void()>& Action, const std::function<void(T&)>& Inspect) {
  // The timer is queued before Action because Action does not return while a modal window is open:
  // the callback then runs inside that window's own event loop. A window of another class fails
  // the cast and does not count as seen.
  bool seen = false;
  QTimer::singleShot(0, [&] {
    if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      seen = true;
      Inspect(*window);
    }
  });
  Action();
  // If Action opened nothing, the callback is still waiting. Running it here finds no window,
  // leaves seen false, and keeps it from firing after the locals it refers to are gone.
  QApplication::processEvents();
  return seen;
}

// Sends the context menu request itself rather than a right mouse press. Delivery is synchronous,
// so the effect can be checked on the next line.
void RightClick(QWidget* Target) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Target->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Target, &event);
}

// Sends only the press, with no release, so what the tests expect of a thumbnail must already
// happen when the button goes down.
void LeftPress(QWidget* Target) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &press);
}

// Runs each test on the global batch window, with the folder dialog answered from Chosen and its
// titles kept in Titles. Messages meant for the error box collect in Errors, so a test can check
// both their number and their text.
class MultipleWindowTest : public testing::Test {
protected:
  MultipleWindowTest() {
    Form = MultipleForm;
    Form->SetFolderRunner([this](const QString& Title) {
      Titles.push_back(Title);
      return Chosen;
    });
    Previous_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
  }
  // Takes out the callbacks that capture this before the members they use are destroyed; the
  // previous error display goes back in place.
  ~MultipleWindowTest() override {
    Form->SetFolderRunner(nullptr);
    SetErrorDisplay(std::move(Previous_));
  }
  // Chosen is set before the click because the runner reads it during the click. The tests read
  // the grid right after this returns, so they count on the click finishing all thumbnails. Chosen
  // keeps its value for later clicks.
  void OpenFolder(const std::string& Folder) {
    Chosen = QString::fromStdString(Folder);
    Form->Image3->Click();
  }
  // The five pictures of the grid test, in name order; e.gif is no picture.
  void MakeFivePictures() {
    // The tests refer to these files by index, 0 for a.bmp to 4 for e.gif, so a new listed name
    // must sort after them. The flat red of a.bmp makes its edges exact to the pixel, and the 1000
    // x 10 shape of d.gif drives the scaled height to its minimum.
    test::WritePicture(Dir.File("a.bmp"), test::SolidPicture(200, 100, RGB(255, 0, 0)), "bmp");
    test::WritePicture(Dir.File("b.bmp"), test::GradientPicture(40, 60), "bmp");
    test::WritePicture(Dir.File("c.png"), test::GradientPicture(30, 30), "png");
    test::WritePicture(Dir.File("d.gif"), test::GradientPicture(1000, 10), "gif");
    test::WriteBytes(Dir.File("e.gif"), {'n', 'o', 't', ' ', 'a', ' ', 'G', 'I', 'F'});
    // Not listed, as the run converts none of them: a longer extension, another
    // kind, a folder with a picture's name.
    test::WritePicture(Dir.File("f.jpeg"), test::GradientPicture(20, 20), "jpg");
    test::WriteBytes(Dir.File("notes.txt"), {'h', 'i'});
    fs::create_directory(Dir.File("sub.bmp"));
  }

  test::TempDir Dir;
  // Declared after Dir and before the members the callbacks use: the windows go before the folder
  // does, but after Chosen, Titles and Errors, hence the clean-up in the destructor.
  TApplicationForms Forms;
  TMultipleForm* Form;
  QString Chosen;
  std::vector<QString> Titles;
  std::vector<std::string> Errors;
  TErrorDisplay Previous_;
};

TEST(MultipleGeometry, ThumbnailSizesAndPlaces) {
  struct Fit {
    int w, h;
    // The longer side becomes 65. The expected shorter side is one less than the quotient cut to a
    // whole number: 65 * 100 / 200 = 32.5 gives 31, and 65 / 3 = 21.67 gives 20. It does not drop
    // below 1, as 1000 x 10 shows, and a square gets 65 on both sides, small pictures being
    // enlarged.
    TThumbnailFit fit;
  } fits[] = {{200, 100, {65, 31}}, {100, 200, {31, 65}}, {50, 50, {65, 65}}, {1000, 10, {65, 1}},
              {10, 1000, {1, 65}},  {3, 1, {65, 20}},     {1, 1, {65, 65}}};
  for (const Fit& f : fits) {
    const TThumbnailFit got = ThumbnailImageSize(f.w, f.h);
    EXPECT_EQ(got.Width, f.fit.Width) << f.w << " x " << f.h;
    EXPECT_EQ(got.Height, f.fit.Height) << f.w << " x " << f.h;
  }
  // Cells of 67 with a gap of 3 repeat every 70 pixels. In a width of 308 the fourth cell starts
  // at 213 and ends at 280; a fifth would reach 350, so the fifth thumbnail opens the second row
  // at 73.
  const std::vector<TThumbnailPlace> five = ThumbnailPlaces(5, 308);
  const int lefts[] = {3, 73, 143, 213, 3}, tops[] = {3, 3, 3, 3, 73};
  ASSERT_EQ(five.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(five[i].Left, lefts[i]) << i;
    EXPECT_EQ(five[i].Top, tops[i]) << i;
  }
  // Fewer files than columns; a box too narrow for one column still gets one.
  EXPECT_EQ(ThumbnailPlaces(2, 308).back().Left, 73);
  // A width of 40 cannot hold a 67-pixel cell, yet one column is used, so the third thumbnail is
  // at 3 + 2 * 70 = 143.
  EXPECT_EQ(ThumbnailPlaces(3, 40)[2].Top, 143);
  EXPECT_TRUE(ThumbnailPlaces(0, 308).empty());
}

TEST(MultipleGeometry, TheGridListsExactlyTheFilesTheRunConverts) {
  test::TempDir dir;
  // Each file holds a single zero byte, so only its name can decide. The names cover mixed case,
  // endings cut short such as .jp and .pn, the longer .jpeg, no ending, and a picture ending that
  // is not the last one.
  for (const char* name : {"a.bmp", "B.JPG", "c.jp", "d.g", "e.jpeg", "f.tif", "noext", "g.PnG", "h.pn", "i.tga", "j.Pcx",
                           "k.gif", "l.bmp.txt"})
    test::WriteBytes(dir.File(name), {0});
  fs::create_directory(dir.File("folder.gif"));
  // The folder is passed with its closing slash, and the returned paths must begin with exactly
  // that text, which is then cut off to leave the bare names.
  const std::string folder = dir.Path().string() + "/";
  std::vector<std::string> names;
  for (const std::string& path : ListPictureFiles(folder)) {
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    names.push_back(path.substr(folder.size()));
  }
  // The order is by character code, so the capital in B.JPG comes before a.bmp.
  EXPECT_EQ(names, (std::vector<std::string>{"B.JPG", "a.bmp", "g.PnG", "i.tga", "j.Pcx", "k.gif"}));
  std::vector<std::string> converted;
  // The plan of the run must give the same names in the same order, since the grid shows the user
  // what will be converted. A change to the accepted endings has to reach both functions.
  for (const TConvertJob& job : PlanFolderJobs(dir.Path().string(), dir.File("out")))
    converted.push_back(fs::path(job.Input).filename().string());
  EXPECT_EQ(converted, names);
  EXPECT_TRUE(ListPictureFiles(dir.File("missing/")).empty());
}

TEST_F(MultipleWindowTest, LayoutOfTheWindow) {
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("MultipleForm"));
  EXPECT_EQ(Form->width(), 684);
  EXPECT_EQ(Form->palette().color(QPalette::Window), QColor(80, 40, 0));
  struct Place {
    const char* name;
    QRect geometry;
  } places[] = {{"ScrollBox1", {8, 8, 308, 353}}, {"Image1", {367, 8, 308, 351}}, {"Panel1", {0, 368, 684, 73}},
                {"LabelREDUCTION", {533, 8, 123, 13}},
                {"TrackBarSCALE", {16, 22, 652, 41}}};
  // Geometry is relative to the parent widget, not to the window, so a component moved into
  // another panel needs other numbers here.
  for (const Place& p : places) EXPECT_EQ(Child(*Form, p.name)->geometry(), p.geometry) << p.name;
  struct Icon {
    const char* name;
    const char* hint;
    int top;
  } icons[] = {{"Image3", " Ouvrir ", 92}, {"Image20", " Sélectionner  ", 130}, {"Image18", " Enregistrer ", 168},
               {"Image29", " Informer ", 206}, {"Image8", " Effacer ", 244}};
  for (const Icon& i : icons) {
    auto* icon = Child<TIconImage>(*Form, i.name);
    // The hints are compared with their surrounding spaces, so trimming them in the form would
    // fail here.
    EXPECT_EQ(icon->Hint(), QString::fromUtf8(i.hint)) << i.name;
    // The icons share one column and stand 38 pixels apart: 32 of icon and 6 of gap.
    EXPECT_EQ(icon->geometry(), QRect(326, i.top, 32, 32)) << i.name;
    EXPECT_FALSE(icon->accessibleName().isEmpty()) << i.name;
  }
  auto* scale = Child<TExTrackBar>(*Form, "TrackBarSCALE");
  EXPECT_EQ(scale->Min(), 0);
  EXPECT_EQ(scale->Max(), 100);
  EXPECT_EQ(scale->Position(), 100);
  EXPECT_EQ(scale->Frequency(), 5);
  EXPECT_EQ(scale->LineSize(), 10);
  EXPECT_EQ(scale->LabelValues(), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(Text(*Form, "LabelSCALER"), QStringLiteral("Pourcentage de réduction 100 %"));
  // The whole text fits, whatever the desktop's font.
  const QLabel* scaler = Child<QLabel>(*Form, "LabelSCALER");
  EXPECT_EQ(scaler->pos(), QPoint(26, 8));
  EXPECT_GE(scaler->width(), scaler->sizeHint().width());
  EXPECT_EQ(Text(*Form, "LabelREDUCTION"), QString());
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathSource")->text(), QString());
  EXPECT_TRUE(Child<QLineEdit>(*Form, "EPathSource")->isReadOnly());
  // The run's band lies below the scale, inside the window.
  EXPECT_GE(Child(*Form, "PanelRUN")->y(), 441);
  // The limit of 441 used above is the lower edge of Panel1, 368 + 73.
  EXPECT_LE(Child(*Form, "PanelRUN")->geometry().bottom(), Form->height());
}

TEST_F(MultipleWindowTest, FivePicturesGiveRowsOfFourAndOne) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  // Exactly one title: opening a source asks for one folder, and the destination is derived from
  // it as the vignettes folder inside.
  EXPECT_EQ(Titles, (std::vector<QString>{QStringLiteral("Sélectionner le répertoire d' origine")}));
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathSource")->text(), QString::fromStdString(Dir.Path().string()));
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathDestination")->text(), QString::fromStdString(Dir.File("vignettes")));
  ASSERT_EQ(Form->FileList().size(), 5u);
  // The unreadable e.gif keeps its place in the list, so list and grid stay the same length and an
  // index means the same file in both.
  EXPECT_EQ(Form->FileList()[4], Dir.File("e.gif"));
  ASSERT_EQ(Form->Thumbnails().size(), 5u);
  const QPoint places[] = {{3, 3}, {73, 3}, {143, 3}, {213, 3}, {3, 73}};
  for (size_t i = 0; i < 5; ++i) {
    const TThumbnailImage* thumbnail = Form->Thumbnails()[i];
    // The tag equals the index in the file list, which ties a thumbnail to its file.
    EXPECT_EQ(thumbnail->Tag(), static_cast<int>(i));
    EXPECT_EQ(thumbnail->geometry(), QRect(places[i], QSize(67, 67))) << i;
    // The parent is the content widget of the scroll box, not the box itself, so the thumbnails
    // move with the content when it is scrolled.
    EXPECT_EQ(thumbnail->parentWidget(), Form->ScrollBox1->widget());
    EXPECT_FALSE(thumbnail->accessibleName().isEmpty());
  }
}

TEST_F(MultipleWindowTest, ThumbnailPixels) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  ASSERT_EQ(Form->Thumbnails().size(), 5u);
  const QImage a = Form->Thumbnails()[0]->Image();
  ASSERT_EQ(a.size(), QSize(67, 67));
  // The frame colour is taken from the running palette because it changes with the desktop style;
  // the other two colours are fixed.
  const QColor frame(QGuiApplication::palette().color(QPalette::Dark).rgb());
  const QColor background(80, 40, 0), red(255, 0, 0);
  // The one-pixel frame, then the 200 x 100 picture as 65 x 31 at (1, 18).
  EXPECT_EQ(a.pixelColor(0, 0), frame);
  EXPECT_EQ(a.pixelColor(66, 40), frame);
  for (const QPoint p : {QPoint(1, 18), QPoint(65, 18), QPoint(1, 48), QPoint(65, 48), QPoint(33, 33)})
    EXPECT_EQ(a.pixelColor(p), red) << p.x() << "," << p.y();
  // A height of 31 in a cell of 67 leaves (67 - 31) / 2 = 18 rows above, so the picture covers
  // rows 18 to 48. Rows 17 and 49 just outside must be background; together with the points above
  // this pins all its edges.
  for (const QPoint p : {QPoint(1, 17), QPoint(33, 17), QPoint(1, 49), QPoint(65, 49)})
    EXPECT_EQ(a.pixelColor(p), background) << p.x() << "," << p.y();
  // 1000 x 10 still shows one row of pixels.
  const QImage d = Form->Thumbnails()[3]->Image();
  // The scaled height is 1, placed at (67 - 1) / 2 = 33. Row 33 alone shows the picture, and the
  // rows on either side stay background.
  EXPECT_NE(d.pixelColor(33, 33), background);
  EXPECT_EQ(d.pixelColor(33, 32), background);
  EXPECT_EQ(d.pixelColor(33, 34), background);
  // e.gif does not read: framed, with red text in the middle.
  const QImage e = Form->Thumbnails()[4]->Image();
  EXPECT_EQ(e.pixelColor(0, 0), frame);
  int reds = 0;
  // Only the middle rows inside the frame are searched, where the text is expected.
  for (int y = 20; y < 47; ++y)
    for (int x = 1; x < 66; ++x) reds += e.pixelColor(x, y) == red;
  // The shape of the letters depends on the font, so a minimum number of pure red pixels is asked
  // for rather than exact places.
  EXPECT_GT(reds, 10);
  EXPECT_EQ(e.pixelColor(2, 2), background);
}

TEST_F(MultipleWindowTest, AnUnreadableFirstFileIsMarkedToo) {
  // The file has the two letters that open a bitmap but ends inside the header, so it is the
  // reading that fails and not the choice by name. As the only file it also shows that no readable
  // picture has to come first.
  test::WriteBytes(Dir.File("a.bmp"), {'B', 'M', 1, 2, 3});
  OpenFolder(Dir.Path().string());
  ASSERT_EQ(Form->Thumbnails().size(), 1u);
  const QImage image = Form->Thumbnails()[0]->Image();
  int reds = 0;
  for (int y = 0; y < 67; ++y)
    for (int x = 0; x < 67; ++x) reds += image.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_GT(reds, 10);
}

TEST_F(MultipleWindowTest, PressPreviewsAndResetsTheScale) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  // Moving the scale before anything is previewed changes the percentage label only; the size
  // label needs a picture to compute from.
  Form->TrackBarSCALE->SetPosition(50);
  EXPECT_EQ(Text(*Form, "LabelSCALER"), QStringLiteral("Pourcentage de réduction 50 %"));
  EXPECT_EQ(Text(*Form, "LabelREDUCTION"), QString());  // nothing previewed yet
  LeftPress(Form->Thumbnails()[0]);
  // The preview holds the picture at its own size. The scale changes the label, not the picture,
  // so repeated moves do not build on one another.
  EXPECT_EQ(Form->Image1->Picture().Width(), 200);
  // The press has to put the scale back from 50 to 100, and both labels must follow that change.
  // The information window is filled by the same press, though it is not open.
  EXPECT_EQ(Form->TrackBarSCALE->Position(), 100);
  EXPECT_EQ(Text(*Form, "LabelSCALER"), QStringLiteral("Pourcentage de réduction 100 %"));
  EXPECT_EQ(Text(*Form, "LabelREDUCTION"), QStringLiteral("200 x 100 pixels"));
  EXPECT_EQ(InformationForm->LabelNOM->text(), QStringLiteral("a.bmp"));
  EXPECT_EQ(InformationForm->LabelLARGEUR->text(), QStringLiteral("200 pixels"));
  struct Case {
    // Each size is taken from the original 200 x 100: 33 % gives 66 x 33. At 0 % both sides would
    // vanish, so each is held at one pixel.
    int scale;
    const char* label;
  } cases[] = {{50, "100 x 50 pixels"}, {33, "66 x 33 pixels"}, {0, "1 x 1 pixels"}, {100, "200 x 100 pixels"}};
  for (const Case& c : cases) {
    Form->TrackBarSCALE->SetPosition(c.scale);
    EXPECT_EQ(Text(*Form, "LabelREDUCTION"), QString::fromLatin1(c.label)) << c.scale;
  }
  // The unreadable e.gif empties the preview, leaves the labels and names the file.
  Form->Thumbnails()[4]->Press();
  EXPECT_TRUE(Form->Image1->Picture().Empty());
  // The failed reading does not touch the information window, which goes on naming the last
  // picture that was read.
  EXPECT_EQ(InformationForm->LabelNOM->text(), QStringLiteral("a.bmp"));
  // Exactly one message, from the press. Opening the folder met the same unreadable file earlier
  // and only marked its thumbnail.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find(Dir.File("e.gif")), std::string::npos) << Errors[0];
}

TEST_F(MultipleWindowTest, TheSizeLabelIsTheSizeTheRunWrites) {
  // 257 x 101 at 33 % is 84.81 x 33.33: rounded, not cut.
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(257, 101), "bmp");
  OpenFolder(Dir.Path().string());
  ASSERT_EQ(Form->Thumbnails().size(), 1u);
  Form->Thumbnails()[0]->Press();
  // The expected text comes from a real conversion instead of a table, so label and converter
  // cannot drift apart. At 33 % both must say 85 x 33, where cutting would give 84 x 33; 0 %
  // checks that they agree on the smallest size.
  for (const int scale : {33, 0, 67, 100}) {
    Form->TrackBarSCALE->SetPosition(scale);
    TFileConversion settings;
    // The reader is chosen by name ending, the same rule by which the folder is listed.
    settings.Reader = TReaderChoice::NameEnding;
    settings.ScalePercent = scale;
    const std::unique_ptr<TGIFImage> written = ConvertPictureFile(Dir.File("a.bmp"), settings);
    EXPECT_EQ(Text(*Form, "LabelREDUCTION").toStdString(),
              std::to_string(written->Width()) + " x " + std::to_string(written->Height()) + " pixels")
        << scale << " %";
  }
}

TEST_F(MultipleWindowTest, InformerShowsThePreviewOnly) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  const auto shown = [this] {
    return WhileModal<TInformationForm>([this] { Form->Image29->Click(); }, [](TInformationForm& W) { W.reject(); });
  };
  // Thumbnails alone are not enough: with nothing previewed, Informer must open no window.
  EXPECT_FALSE(shown());
  Form->Thumbnails()[1]->Press();
  bool seen = WhileModal<TInformationForm>([this] { Form->Image29->Click(); }, [](TInformationForm& W) {
    EXPECT_EQ(W.LabelNOM->text(), QStringLiteral("b.bmp"));
    EXPECT_EQ(W.Image1->Picture().Width(), 40);
    // This right click on a label inside the window has to close it. If it did not, the modal loop
    // would go on and the test would not return.
    RightClick(W.LabelNOM);
  });
  EXPECT_TRUE(seen);
  // A click on the preview does the same.
  seen = WhileModal<TInformationForm>([this] { emit Form->Image1->clicked(); }, [](TInformationForm& W) { W.reject(); });
  // Both ways in lead to the same window, so a change to the Informer command has to hold for the
  // preview too.
  EXPECT_TRUE(seen);
}

TEST_F(MultipleWindowTest, EffacerKeepsTheListFoldersAndScale) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  Form->Thumbnails()[0]->Press();
  Form->TrackBarSCALE->SetPosition(40);
  // Effacer empties what is shown, namely the grid, the preview and the size label. The file list,
  // the source folder and the scale stay, so the list can be longer than the grid from here on.
  Form->Image8->Click();
  EXPECT_TRUE(Form->Thumbnails().empty());
  EXPECT_TRUE(Form->Image1->Picture().Empty());
  EXPECT_EQ(Text(*Form, "LabelREDUCTION"), QString());
  EXPECT_EQ(Form->FileList().size(), 5u);
  // The scale is set after the press because a press puts it back to 100; 40 here therefore shows
  // that Effacer leaves it alone.
  EXPECT_EQ(Form->TrackBarSCALE->Position(), 40);
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathSource")->text(), QString::fromStdString(Dir.Path().string()));
}

TEST_F(MultipleWindowTest, FolderChoicesAndCancels) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  // This folder is never created, so a destination is accepted as text whether or not it exists
  // yet.
  Chosen = QString::fromStdString(Dir.File("elsewhere"));
  Form->Image20->Click();
  EXPECT_EQ(Titles.back(), QStringLiteral("Sélectionner le répertoire de destination"));
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathDestination")->text(), Chosen);
  // Cancelling either choice changes nothing.
  Chosen.clear();
  // An empty answer stands for a cancelled dialog. Both commands are tried, and the destination
  // and the grid from before must survive.
  Form->Image20->Click();
  Form->Image3->Click();
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathDestination")->text(), QString::fromStdString(Dir.File("elsewhere")));
  EXPECT_EQ(Form->Thumbnails().size(), 5u);
  // An empty folder gives an empty grid and resets the destination.
  fs::create_directory(Dir.File("empty"));
  // Opening a source replaces the destination chosen by hand, so the order matters to the user:
  // source first, then destination.
  OpenFolder(Dir.File("empty"));
  EXPECT_TRUE(Form->Thumbnails().empty());
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathDestination")->text(), QString::fromStdString(Dir.File("empty/vignettes")));
}

TEST_F(MultipleWindowTest, TheFolderDialogIsQtsOwnCentredInTheWorkArea) {
  // Without a runner the form falls back to its real dialog, which WhileModal then inspects and
  // rejects.
  Form->SetFolderRunner(nullptr);
  const bool seen = WhileModal<TFolderDialog>([this] { Form->Image3->Click(); }, [](TFolderDialog& Dialog) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Sélectionner le répertoire d' origine"));
    EXPECT_TRUE(Dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(Dialog.fileMode(), QFileDialog::Directory);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The position is worked out from the frame size, title bar included, within the work area
    // rather than the full screen.
    EXPECT_EQ(Dialog.pos(), TFolderDialog::CentredPosition(area, Dialog.frameGeometry().size()));
    Dialog.reject();
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(Child<QLineEdit>(*Form, "EPathSource")->text(), QString());
  // The odd width shows the rounding: 501 / 2 is cut to 250, so the left edge is 640 - 250 = 390.
  // The top is 500 - 150 = 350.
  EXPECT_EQ(TFolderDialog::CentredPosition(QRect(0, 0, 1280, 1000), QSize(501, 300)), QPoint(640 - 250, 500 - 150));
}

TEST_F(MultipleWindowTest, MultiplierShowsTheWindowAndARightClickClosesIt) {
  MakeFivePictures();
  OpenFolder(Dir.Path().string());
  // The window is opened from the main form as a user would, so it runs modally and the checks
  // have to sit in the callback. The right click at its end closes the window and lets the outer
  // click return.
  const bool seen = WhileModal<TMultipleForm>([] { PrincipalForm->Image34->Click(); }, [](TMultipleForm& W) {
    // A left press previews; a right click on the grid closes the window.
    LeftPress(W.Thumbnails()[2]);
    EXPECT_EQ(W.Image1->Picture().Width(), 30);
    RightClick(W.Thumbnails()[2]);
  });
  EXPECT_TRUE(seen);
  // Closing only hides the window: the object lives on, and its contents can still be read.
  EXPECT_FALSE(Form->isVisible());
  // The window keeps its thumbnails between two showings.
  EXPECT_EQ(Form->Thumbnails().size(), 5u);
}

// A GIF file of two 4 x 4 frames, red then blue, 30 ms each, looping.
void WriteRedBlueGIF(const std::string& FileName) {
  TGIFImage gif;
  for (TColor c : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
    auto frame = std::make_unique<TGIFSubImage>(&gif);
    frame->SetFrameBounds(0, 0, 4, 4);
    // No pixel is set here. The map has a single colour, and the animation test counts on that
    // colour filling the frame.
    frame->LocalMap().Add(c);
    // The loop extension belongs to the whole animation, so only the first frame carries it; the
    // count is still 0 because the frame is added at the end of the pass.
    if (gif.Images().Count() == 0) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame.get()));
    // GIF delays are counted in hundredths of a second, so 3 means 30 ms.
    frame->EnsureControlBlock().SetDelayHundredths(3);
    // Ownership passes to the GIF here, so everything set through frame has to come before this
    // line.
    gif.Add(std::move(frame));
  }
  gif.SaveToFile(FileName);
}

TEST_F(MultipleWindowTest, AGIFOfSeveralFramesPlaysInThePreviewOnly) {
  WriteRedBlueGIF(Dir.File("anim.gif"));
  test::WritePicture(Dir.File("still.bmp"), test::SolidPicture(4, 4, RGB(0, 255, 0)), "bmp");
  OpenFolder(Dir.Path().string());
  // The names sort anim.gif before still.bmp, so index 0 is the animation and index 1 the still
  // picture.
  ASSERT_EQ(Form->Thumbnails().size(), 2u);
  // The thumbnail is the first frame.
  EXPECT_EQ(Form->Thumbnails()[0]->Image().pixelColor(33, 33), QColor(255, 0, 0));
  Form->show();
  Form->Thumbnails()[0]->Press();
  // Waits for both frames (a busy machine may be slow to show the second).
  const std::set<QRgb> both{0xFF0000, 0x0000FF};
  std::set<QRgb> seen;
  QElapsedTimer timer;
  timer.start();
  // Stops as soon as both colours have been seen. The five seconds are only a ceiling for slow
  // machines, not a waiting time.
  while (seen != both && timer.elapsed() < 5000) {
    // The animation advances only while events are handled; the short limit returns often enough
    // to sample between frames.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The point is the middle of the preview, which is 308 x 351. The mask drops the alpha byte so
    // that the value compares with plain RGB.
    seen.insert(Form->Image1->Rendered().pixel(154, 175) & 0xFFFFFF);
  }
  EXPECT_EQ(seen, both);
  // Another picture replaces the animation; closing the window stops any painter.
  Form->Thumbnails()[1]->Press();
  // Green must be there at once, with no events handled in between, so the press itself has to
  // replace the animation's last frame.
  EXPECT_EQ(Form->Image1->Rendered().pixel(154, 175) & 0xFFFFFF, 0x00FF00u);
  Form->Thumbnails()[0]->Press();
  auto* gif = dynamic_cast<TGIFImage*>(Form->Image1->Picture().Graphic());
  ASSERT_NE(gif, nullptr);
  // Gives the restarted animation a turn, so that the window is closed with playback under way.
  QApplication::processEvents();
  RightClick(Form->ScrollBox1);
  EXPECT_FALSE(Form->isVisible());
  // The pointer was taken before closing; reading it now relies on the hidden window still holding
  // its picture. A count of zero means nothing goes on painting into a window no longer shown.
  EXPECT_EQ(gif->PainterCount(), 0);
}

}  // namespace
}  // namespace colvarin
