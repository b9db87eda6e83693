// The batch window's run, driven by component name on real folders: its
// questions and messages, what it writes, a bad file in the middle, cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "app/BatchPictures.h"
#include "app/Forms.h"
#include "app/MultipleForm.h"
#include "support/ConversionRoad.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/MessageDialog.h"

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// Runs batch conversions through the batch window on real temporary folders, with its message box,
// folder chooser and error box replaced by callbacks. The texts here are compared whole, trailing
// spaces included. A typical test calls OpenFolder, which chooses the source, then Run, which sets
// the scale and clicks the start image; results are read from the vignettes folder, the status
// list and the state label. Unrecognised pictures are reported in Messages and skipped, while
// another kind of error lands in Errors and ends the run.
const QString kConfirmRun = QStringLiteral("Voulez-vous vraiment convertir les images ?           ");
const QString kBadSource = QStringLiteral("Le répertoire d' origine n' est pas valide !        ");
const QString kBadDestination = QStringLiteral("Le répertoire de destination n' est pas valide !     ");
const QString kUnknownFormat = QStringLiteral("Le format de l' image n' est pas reconnu !       ");

// One call of the message callback, kept whole so that tests can check the kind of box and its
// buttons as well as the text.
struct TMessage {
  QString Text;
  TMsgDlgType Kind;
  TMsgDlgButtons Buttons;
};

// Sorting makes the list independent of directory order; capitals sort before small letters, so
// IMG001.gif precedes a.gif. A missing folder throws.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MultipleRunTest : public testing::Test {
protected:
  MultipleRunTest() {
    // Forms, a member, is already built here; the fixture borrows the global window and does not
    // own it.
    Form = MultipleForm;
    Form->SetMessageRunner([this](const QString& Text, TMsgDlgType Kind, TMsgDlgButtons Buttons) {
      Messages.push_back({Text, Kind, Buttons});
      // Questions get the test's Answer, yes unless changed; any other box is closed with OK.
      return Kind == mtConfirmation ? Answer : mrOk;
    });
    Form->SetFolderRunner([this](const QString&) { return Chosen; });
    PreviousErrors_ = SetErrorDisplay([this](const std::string& Message) { Errors.push_back(Message); });
  }
  // The callbacks capture this fixture, so they are taken out while its members still exist.
  ~MultipleRunTest() override {
    SetErrorDisplay(std::move(PreviousErrors_));
    Form->SetMessageRunner(nullptr);
    Form->SetFolderRunner(nullptr);
  }
  void OpenFolder(const std::string& Folder) {
    Chosen = QString::fromStdString(Folder);
    Form->Image3->Click();
  }
  // Messages is emptied so that it holds this run's boxes alone; Errors keeps growing over the
  // runs of a test. Click returns after the run is over, so results can be checked straight away.
  void Run(int Scale) {
    Messages.clear();
    Form->TrackBarSCALE->SetPosition(Scale);
    Form->Image18->Click();
  }
  std::vector<QString> MessageTexts() const {
    std::vector<QString> texts;
    for (const TMessage& m : Messages) texts.push_back(m.Text);
    return texts;
  }
  // Column 0 holds the outcome mark and column 1 the file name, in the order of the list.
  std::vector<QString> StatusRows(int Column) const {
    std::vector<QString> rows;
    for (int i = 0; i < Form->LVStatus->topLevelItemCount(); ++i) rows.push_back(Form->LVStatus->topLevelItem(i)->text(Column));
    return rows;
  }
  std::string Out(const char* Name) const { return Dir.File(std::string("vignettes/") + Name); }

  // One picture of each kind, names as a camera or a user gives them.
  void MakeFolderOfEveryKind() {
    test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(200, 100), "bmp");
    test::WritePicture(Dir.File("IMG.001.JPG"), test::GradientPicture(120, 80), "jpg");
    test::WritePicture(Dir.File("photo.jpeg"), test::GradientPicture(50, 50), "jpg");
    test::WritePicture(Dir.File("p.png"), test::GradientPicture(64, 32), "png");
    test::WritePicture(Dir.File("g.gif"), test::GradientPicture(30, 60), "gif");
    test::WritePicture(Dir.File("x.PCX"), test::GradientPicture(41, 21), "pcx");
    test::WritePicture(Dir.File("t.tga"), test::GradientPicture(20, 10), "tga");
    // A folder with a picture's extension: the run has to look at the file type, not just the
    // name.
    fs::create_directory(Dir.File("folder.jpg"));
  }

  test::TempDir Dir;
  TApplicationForms Forms;
  TMultipleForm* Form;
  QString Chosen;
  TModalResult Answer = mrYes;
  std::vector<TMessage> Messages;
  std::vector<std::string> Errors;

private:
  TErrorDisplay PreviousErrors_;
};

TEST(MultipleRunTexts, MessagesKeepTheirTrailingSpaces) {
  // The lengths the texts have always had, spaces included.
  EXPECT_EQ(kConfirmRun.size(), 54);
  // QString counts UTF-16 units, so an accented letter is one here, not the two bytes it takes in
  // UTF-8.
  EXPECT_EQ(kBadSource.size(), 52);
  EXPECT_EQ(kBadDestination.size(), 53);
  EXPECT_EQ(kUnknownFormat.size(), 49);
}

TEST_F(MultipleRunTest, EveryKindAtHalfScaleIntoTheDefaultFolder) {
  if (!test::HaveTools()) GTEST_SKIP() << "cjpeg and ImageMagick make the pictures";
  MakeFolderOfEveryKind();
  OpenFolder(Dir.Path().string());
  // The destination must not exist beforehand, or the test would not show that the run creates it.
  ASSERT_FALSE(fs::exists(Dir.File("vignettes")));
  Run(50);
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun}));
  EXPECT_EQ(Messages[0].Kind, mtConfirmation);
  EXPECT_EQ(Messages[0].Buttons, mbYes | mbNo);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  // photo.jpeg is not a kind the run reads; folder.jpg is a folder. No temporary file stays.
  EXPECT_EQ(FilesIn(Dir.File("vignettes")),
            (std::vector<std::string>{"IMG001.gif", "a.gif", "g.gif", "p.gif", "t.gif", "x.gif"}));
  // Sizes at half scale: the odd 41 x 21 picture halves to 20.5 x 10.5 and comes out as 20 x 10.
  // The inner dot of IMG.001.JPG is dropped, giving IMG001.gif.
  struct Size {
    const char* name;
    std::pair<int, int> size;
  } sizes[] = {{"a.gif", {100, 50}}, {"IMG001.gif", {60, 40}}, {"p.gif", {32, 16}},
               {"g.gif", {15, 30}},  {"x.gif", {20, 10}},      {"t.gif", {10, 5}}};
  for (const Size& s : sizes) EXPECT_EQ(test::GIFSize(Out(s.name)), s.size) << s.name;
  EXPECT_EQ(StatusRows(1), (std::vector<QString>{"IMG.001.JPG", "a.bmp", "g.gif", "p.png", "t.tga", "x.PCX"}));
  EXPECT_EQ(StatusRows(0), std::vector<QString>(6, QStringLiteral("OK")));
  EXPECT_EQ(Form->ProgressRUN->value(), 6);
  EXPECT_EQ(Form->LabelETAT->text(), QStringLiteral("Terminé : 6 converti(s), 0 ignoré(s)"));
  // The run leaves the window as it was, its commands usable again.
  EXPECT_EQ(Form->TrackBarSCALE->Position(), 50);
  EXPECT_EQ(Form->Thumbnails().size(), 6u);  // photo.jpeg and the folder have none either
  EXPECT_TRUE(Form->Image18->isEnabled());
  EXPECT_FALSE(Form->ButtonANNULER->isEnabled());
}

TEST_F(MultipleRunTest, ZeroScaleGivesOnePixelAndASecondRunOverwrites) {
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(90, 70), "bmp");
  test::WritePicture(Dir.File("b.bmp"), test::GradientPicture(7, 300), "bmp");
  OpenFolder(Dir.Path().string());
  Run(50);
  // 90 x 70 at half scale gives 45 x 35. The next run at 0 would leave no pixels at all, so each
  // side is held at one, and the GIF of the same name is replaced.
  EXPECT_EQ(test::GIFSize(Out("a.gif")), std::make_pair(45, 35));
  Run(0);
  EXPECT_EQ(test::GIFSize(Out("a.gif")), std::make_pair(1, 1));
  EXPECT_EQ(test::GIFSize(Out("b.gif")), std::make_pair(1, 1));
  // The status list holds the last run only.
  EXPECT_EQ(StatusRows(1), (std::vector<QString>{"a.bmp", "b.bmp"}));
}

TEST_F(MultipleRunTest, AtFullScaleTheGIFIsTheMainWindowsConversion) {
  if (!test::HaveTools()) GTEST_SKIP() << "ImageMagick makes the pictures";
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(61, 47), "bmp");
  test::WritePicture(Dir.File("b.png"), test::GradientPicture(33, 20), "png");
  test::WritePicture(Dir.File("c.gif"), test::GradientPicture(25, 25), "gif");
  OpenFolder(Dir.Path().string());
  Run(100);
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {{"a.bmp", "a.gif"}, {"b.png", "b.gif"}, {"c.gif", "c.gif"}};
  // Unscaled output must match the shared conversion byte for byte with all three adjustments at
  // 0; a GIF input is held to the same rule.
  for (const Case& c : cases)
    EXPECT_EQ(test::ReadBytes(Out(c.output)), test::ConvertedBytes(Dir.File(c.input), 0, 0, 0)) << c.input;
}

TEST_F(MultipleRunTest, NoAnswerAndBadFoldersWriteNothing) {
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(8, 8), "bmp");
  // No source chosen yet.
  Run(100);
  // The confirmation comes first, even with no source folder, so a bad folder is reported only
  // after a yes.
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun, kBadSource}));
  EXPECT_EQ(Messages[1].Kind, mtCustom);
  EXPECT_EQ(Messages[1].Buttons, mbOK);
  OpenFolder(Dir.Path().string());
  Answer = mrNo;
  Run(100);
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun}));
  EXPECT_FALSE(fs::exists(Dir.File("vignettes")));
  // A no stops the run before it makes a folder or a status row.
  EXPECT_EQ(Form->LVStatus->topLevelItemCount(), 0);
  Answer = mrYes;
  // The destination is made one level deep only; a file in its place is no folder either.
  struct Case {
    std::string destination;
  } cases[] = {{Dir.File("no/such/place")}, {Dir.File("a.bmp")}};
  for (const Case& c : cases) {
    // no/such/place would need three new levels, and a.bmp is an existing file. Both end with the
    // same message, and the check after the loop shows that not even the first level was created.
    Form->EPathDestination->setText(QString::fromStdString(c.destination));
    Run(100);
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun, kBadDestination})) << c.destination;
  }
  EXPECT_FALSE(fs::exists(Dir.File("no")));
  // A source folder removed since it was chosen.
  Form->EPathSource->setText(QString::fromStdString(Dir.File("gone")));
  Run(100);
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun, kBadSource}));
}

TEST_F(MultipleRunTest, AnUnreadablePictureInTheMiddleIsSkipped) {
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(20, 20), "bmp");
  test::WritePicture(Dir.File("b.bmp"), test::GradientPicture(20, 20), "bmp");
  test::WritePicture(Dir.File("c.bmp"), test::GradientPicture(20, 20), "bmp");
  OpenFolder(Dir.Path().string());
  Run(100);
  // The first run at full scale leaves 20 x 20 GIFs; keeping the bytes of b.gif lets the later
  // check tell an untouched file from a rewritten one.
  const std::vector<uint8_t> good = test::ReadBytes(Out("b.gif"));
  // A BMP signature with its header cut short, which is answered as an unknown format and not
  // through the error box.
  test::WriteBytes(Dir.File("b.bmp"), {'B', 'M', 0, 1, 2, 3});
  Run(50);
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun, kUnknownFormat}));
  EXPECT_TRUE(Errors.empty());
  // The earlier good GIF stays; the others are the new half-size ones.
  EXPECT_EQ(test::ReadBytes(Out("b.gif")), good);
  EXPECT_EQ(test::GIFSize(Out("a.gif")), std::make_pair(10, 10));
  EXPECT_EQ(test::GIFSize(Out("c.gif")), std::make_pair(10, 10));
  EXPECT_EQ(StatusRows(0), (std::vector<QString>{"OK", "—", "OK"}));
  EXPECT_EQ(Form->LabelETAT->text(), QStringLiteral("Terminé : 2 converti(s), 1 ignoré(s)"));
}

TEST_F(MultipleRunTest, AnotherErrorEndsTheRunAtThatFile) {
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(20, 20), "bmp");
  // A PNG signature with a chunk cut short: the PNG reader's own error.
  test::WriteBytes(Dir.File("b.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'});
  test::WritePicture(Dir.File("c.bmp"), test::GradientPicture(20, 20), "bmp");
  OpenFolder(Dir.Path().string());
  Run(100);
  // Unlike an unknown format, this error goes to the error box and ends the run: c.bmp gets
  // neither a GIF nor a row in the status list.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_FALSE(Errors[0].empty());
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun}));
  EXPECT_TRUE(fs::exists(Out("a.gif")));
  EXPECT_FALSE(fs::exists(Out("b.gif")));
  EXPECT_FALSE(fs::exists(Out("c.gif")));
  EXPECT_EQ(StatusRows(1), (std::vector<QString>{"a.bmp", "b.png"}));
  EXPECT_EQ(StatusRows(0), (std::vector<QString>{"OK", "X"}));
  EXPECT_EQ(Form->LabelETAT->text(), QStringLiteral("Arrêt sur erreur : 1 converti(s), 1 non traité(s)"));
  EXPECT_TRUE(Form->Image18->isEnabled());
}

TEST_F(MultipleRunTest, CancelStopsBetweenFilesAndCommandsWaitForTheRun) {
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
    test::WritePicture(Dir.File(name), test::GradientPicture(30, 30), "bmp");
  OpenFolder(Dir.Path().string());
  // The defaults are the opposite of what is expected, so the checks fail if the timer never
  // filled them.
  struct TDuringRun {
    bool Seen = false;
    bool CommandsEnabled = true;
    bool CancelEnabled = false;
    QString State;
  } during;
  // Runs in the event processing of the first file, as a user's click would.
  QTimer::singleShot(0, [&] {
    during.Seen = true;
    during.State = Form->LabelETAT->text();
    // One usable command is enough to make this true, so false shows that all four are locked.
    during.CommandsEnabled = Form->Image3->isEnabled() || Form->Image18->isEnabled() || Form->Image8->isEnabled() ||
                             Form->TrackBarSCALE->isEnabled();
    during.CancelEnabled = Form->ButtonANNULER->isEnabled();
    Form->Image18->Click();  // a second run does not start inside the first
    Form->Image8->Click();   // nor does " Effacer " clear the grid meanwhile
    Form->ButtonANNULER->click();
  });
  Run(100);
  ASSERT_TRUE(during.Seen);
  EXPECT_EQ(during.State, QStringLiteral("a.bmp : fichier 1 sur 4, 3 restant(s)"));
  EXPECT_FALSE(during.CommandsEnabled);
  EXPECT_TRUE(during.CancelEnabled);
  // A single question shows that the inner click on the start image asked nothing; the four
  // thumbnails show that the grid was not cleared.
  EXPECT_EQ(MessageTexts(), (std::vector<QString>{kConfirmRun}));
  EXPECT_EQ(Form->Thumbnails().size(), 4u);
  // The file in progress is finished, no other is started.
  EXPECT_EQ(FilesIn(Dir.File("vignettes")), (std::vector<std::string>{"a.gif"}));
  EXPECT_EQ(StatusRows(1), (std::vector<QString>{"a.bmp"}));
  // The cancel came during a.bmp, which is still finished: 1 converted, 4 - 1 = 3 left.
  EXPECT_EQ(Form->LabelETAT->text(), QStringLiteral("Annulé : 1 converti(s), 3 non traité(s)"));
  EXPECT_TRUE(Form->Image18->isEnabled());
  EXPECT_FALSE(Form->ButtonANNULER->isEnabled());
}

TEST_F(MultipleRunTest, TheRealQuestionBox) {
  test::WritePicture(Dir.File("a.bmp"), test::GradientPicture(8, 8), "bmp");
  OpenFolder(Dir.Path().string());
  // Without a callback the window falls back to its real dialog, which blocks; the timer queued
  // before the click answers it.
  Form->SetMessageRunner(nullptr);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    // Found through Qt as the active modal widget, since the test holds no pointer to the box.
    auto* box = qobject_cast<TMessageDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = true;
    EXPECT_EQ(box->text(), kConfirmRun);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirmation"));
    ASSERT_NE(box->ButtonFor(mrNo), nullptr);
    box->ButtonFor(mrNo)->click();
  });
  Form->Image18->Click();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(fs::exists(Dir.File("vignettes")));
}

}  // namespace
}  // namespace colvarin
