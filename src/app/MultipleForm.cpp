/*
 * Builds and drives a dialog that lists a folder's pictures as thumbnails, previews one with its
 * reduced size, and holds the source and destination of a conversion. A chosen or dropped folder
 * goes through ChooseSource to ListThumbnails, which creates one control per entry of FileList_;
 * the index in that list is the tag by which a press reaches MDown. Decoding runs as a job of
 * Work_, which reports progress and posts finished thumbnails back to the controls. Commands that
 * touch the files or thumbnails test Idle first, so a second job does not start on the shared work
 * picture and bitmap.
 */
#include "app/MultipleForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QUrl>

#include "app/AppResources.h"
#include "app/Forms.h"
#include "app/InformationForm.h"
#include "app/PictureFileRead.h"
#include "batch/BatchNames.h"
#include "batch/PictureFiles.h"
#include "batch/ResampleBitmap.h"
#include "batch/ThumbnailGrid.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"
#include "ui/BackgroundWork.h"
#include "ui/BitmapImage.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/FolderDialog.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ThumbnailImage.h"
#include "ui/WindowLook.h"

namespace colvarin {

namespace {

// Also the background of the scroll box and of the thumbnails, so that thumbnails blend into the
// window.
const QColor kWindowColor(80, 40, 0);
const QColor kTextColor(255, 236, 200);

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, const QRect& Geometry) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setGeometry(Geometry);
  return label;
}

// " Sélectionner " has no icon of its own: the folder with an arrow into it.
QPixmap DestinationIcon() {
  // The pixmap is a value that detaches when painted on, so the icon used by the open command
  // keeps its look.
  QPixmap icon = AppIcon(QStringLiteral("ouvrir"));
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 170, 80));
  // The tip is at (31, 25). The shaft below spans x 10 to 19 and y 22 to 28, centred on the same
  // height, and overlaps the head by one pixel so that antialiasing leaves no seam.
  const QPointF arrow[] = {{18, 18}, {31, 25}, {18, 32}};
  painter.drawPolygon(arrow, 3);
  painter.drawRect(QRectF(10, 22, 9, 6));
  return icon;
}

// One thumbnail as the worker makes it: the picture in its frame, or the frame
// alone when the file gave no picture.
struct TThumbnailMade {
  TBitmap Frame{kThumbnailSize, kThumbnailSize, pf24bit};
  // The worker only sets this; ShowThumbnail draws the mark onto the frame.
  bool Failed = false;
};

// Work and WorkBitmap belong to the caller and are reused from file to file, so neither may be in
// use elsewhere during the call. The result holds its own frame and does not refer to them.
TThumbnailMade MakeThumbnailFrame(const std::string& FileName, TPicture& Work, TBitmap& WorkBitmap, TColor Background,
                                  TColor FrameColor) {
  constexpr int S = kThumbnailSize;
  TThumbnailMade made;
  try {
    Work.LoadFromFile(FileName);
  } catch (const std::exception&) {
    // The exception ends here so that one bad file does not stop the rest of the folder. The flag,
    // not the content of Work, decides whether a picture is drawn.
    made.Failed = true;
  }
  // A file that gives no picture is unreadable too: it is marked, not left blank.
  if (Work.Empty()) made.Failed = true;
  TCanvas& canvas = made.Frame.Canvas();
  canvas.Brush.Color = Background;
  canvas.Brush.Style = bsSolid;
  canvas.Pen.Color = FrameColor;
  // Fills with the brush and outlines with the pen, so a failed file still gets a complete empty
  // frame.
  canvas.Rectangle(0, 0, S, S);
  if (!made.Failed) {
    const TThumbnailFit fit = ThumbnailImageSize(Work.Width(), Work.Height(), S);
    WorkBitmap.SetPixelFormat(pf24bit);
    WorkBitmap.SetSize(fit.Width, fit.Height);
    WorkBitmap.Canvas().Brush.Color = Background;
    // The reused bitmap is painted over first, so transparent parts of the picture show the
    // background and not remains of the previous thumbnail.
    WorkBitmap.Canvas().FillRect(TRect{0, 0, fit.Width, fit.Height});
    WorkBitmap.Canvas().StretchDraw(TRect{0, 0, fit.Width, fit.Height}, *Work.Graphic());
    // Half of what is left over goes on each side: with S at 100, a 90 x 60 picture would be drawn
    // at (5, 20).
    canvas.Draw((S - fit.Width) / 2, (S - fit.Height) / 2, WorkBitmap);
  }
  return made;
}

void ShowThumbnail(TThumbnailImage& Control, const TThumbnailMade& Made) {
  constexpr int S = kThumbnailSize;
  QImage image = BitmapToImage(Made.Frame);
  if (Made.Failed) {
    // The painter lives only inside this block, so it has let go of the image before the image is
    // moved into the control.
    QPainter painter(&image);
    painter.setPen(Qt::red);
    const QFontMetrics metrics(painter.font());
    const QString text = QStringLiteral("FEHLER");
    // drawText takes the baseline, not the top, hence the added ascent: with S at 100, a height of
    // 16 and an ascent of 12 the baseline is 42 + 12 = 54.
    painter.drawText((S - metrics.horizontalAdvance(text)) / 2, (S - metrics.height()) / 2 + metrics.ascent(), text);
    Control.setAccessibleDescription(QStringLiteral("Image illisible"));
  }
  Control.SetImage(std::move(image));
}

QString NameOf(const std::string& FileName) { return QFileInfo(QString::fromStdString(FileName)).fileName(); }

}  // namespace

TMultipleForm::TMultipleForm(QWidget* Parent)
    : QDialog(Parent),
      WorkPicture_(std::make_unique<TPicture>()),
      WorkBitmap_(std::make_unique<TBitmap>()),
      Work_(new TBackgroundWork(this)) {
  // Has to come before BuildIcons, which fetches its pictures through AppIcon.
  InitAppResources();
  setObjectName(QStringLiteral("MultipleForm"));
  setWindowTitle(QStringLiteral("MultipleForm"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The thumbnails, preview and scale take 684 x 452; the run's band lies below them.
  setFixedSize(684, 600);
  ApplyWindowLook(*this, kWindowColor, kTextColor);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setGeometry(8, 8, 308, 353);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid keeps the size it is given, and that size sets the scroll range; ListThumbnails and
  // ClearThumbnails change its height.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAccessibleName(QStringLiteral("Vignettes"));
  QPalette box = ScrollBox1->palette();
  box.setColor(QPalette::Window, kWindowColor);
  ScrollBox1->setPalette(box);
  // The viewport is a widget of its own, and it is what shows wherever the grid does not reach.
  ScrollBox1->viewport()->setPalette(box);
  ScrollBox1->viewport()->setAutoFillBackground(true);
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("ScrollBox1Grid"));
  grid->setPalette(box);
  grid->resize(ScrollBox1->width(), 0);
  // The scroll area now owns the grid; other methods get it back through widget().
  ScrollBox1->setWidget(grid);

  Image1 = new TImageAdapter(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(367, 8, 308, 351);
  Image1->SetCenter(true);
  Image1->SetProportional(true);
  Image1->setAccessibleName(QStringLiteral("Aperçu"));
  connect(Image1, &TImageAdapter::clicked, this, [this] { RunCommand([this] { Image29Click(); }); });

  // The order matters: BuildKeys sets tool tips on the icons made by BuildIcons, and the focus and
  // progress lines below use widgets made by BuildRunBand.
  BuildIcons();
  BuildScale();
  BuildRunBand();
  BuildKeys();
  setAcceptDrops(true);
  EPathSource->setFocus(Qt::OtherFocusReason);
  connect(Work_, &TBackgroundWork::progressed, this, [this](const QString& Stage, int Percent, int) {
    LabelETAT->setText(Stage);
    // Set on every report, because the bar starts with a range of 0 to 1.
    ProgressRUN->setRange(0, 100);
    // A negative percentage is shown as 0.
    ProgressRUN->setValue(std::max(0, Percent));
  });
}

// Defined here, where the included headers give the complete types that the unique_ptr members
// need for deletion. The widgets are deleted by their Qt parents.
TMultipleForm::~TMultipleForm() = default;

// One table row describes one icon: the member that receives it, its object name, picture, hint,
// top and click handler. The loop turns each row into a control, so a new icon needs only a new
// row and its member.
void TMultipleForm::BuildIcons() {
  struct TEntry {
    TIconImage* TMultipleForm::*Member;
    const char* Name;
    QPixmap Picture;
    const char* Hint;
    int Top;
    void (TMultipleForm::*Handler)();
  };
  const TEntry entries[] = {
      {&TMultipleForm::Image3, "Image3", AppIcon(QStringLiteral("ouvrir")), " Ouvrir ", 92, &TMultipleForm::Image3Click},
      {&TMultipleForm::Image20, "Image20", DestinationIcon(), " Sélectionner  ", 130, &TMultipleForm::Image20Click},
      {&TMultipleForm::Image18, "Image18", AppIcon(QStringLiteral("enregistrer")), " Enregistrer ", 168,
       &TMultipleForm::Image18Click},
      {&TMultipleForm::Image29, "Image29", AppIcon(QStringLiteral("informer")), " Informer ", 206,
       &TMultipleForm::Image29Click},
      {&TMultipleForm::Image8, "Image8", AppIcon(QStringLiteral("effacer")), " Effacer ", 244, &TMultipleForm::Image8Click},
  };
  for (const TEntry& entry : entries) {
    auto* icon = new TIconImage(entry.Picture, QString::fromUtf8(entry.Hint), this);
    icon->setObjectName(QString::fromLatin1(entry.Name));
    icon->move(326, entry.Top);
    this->*entry.Member = icon;
    // Copied out of the row because the lambda outlives this function, while the table does not.
    const auto handler = entry.Handler;
    connect(icon, &TIconImage::clicked, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  }
}

void TMultipleForm::BuildScale() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 368, 684, 73);
  // The panel is also where ChooseSource and TrackBarSCALEEnter send the keyboard focus.
  Panel1->setFocusPolicy(Qt::ClickFocus);
  Panel1->setAccessibleName(QStringLiteral("Échelle"));
  // Wide enough for "100 %" in any desktop font, not only the narrow one it was drawn for.
  LabelSCALER = MakeLabel(Panel1, "LabelSCALER", QStringLiteral("Pourcentage de réduction 100 %"), QRect(26, 8, 240, 13));
  LabelSCALER->setAccessibleDescription(QStringLiteral("Pourcentage de réduction"));
  LabelREDUCTION = MakeLabel(Panel1, "LabelREDUCTION", QString(), QRect(533, 8, 123, 13));
  LabelREDUCTION->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelREDUCTION->setAccessibleDescription(QStringLiteral("Taille réduite de l' aperçu"));
  TrackBarSCALE = new TExTrackBar(Panel1);
  TrackBarSCALE->setObjectName(QStringLiteral("TrackBarSCALE"));
  TrackBarSCALE->setGeometry(16, 22, 652, 41);
  TrackBarSCALE->SetRange(0, 100);
  TrackBarSCALE->SetPosition(100);
  TrackBarSCALE->SetFrequency(5);
  TrackBarSCALE->SetLineSize(10);
  TrackBarSCALE->SetLabelFrequency(10);
  TrackBarSCALE->Slider()->setAccessibleName(QStringLiteral("Pourcentage de réduction"));
  // Connected after the range and position are set, so the initial values do not run the change
  // handler.
  connect(TrackBarSCALE, &TExTrackBar::changed, this, [this] { RunCommand([this] { TrackBarSCALEChange(); }); });
  connect(TrackBarSCALE, &TExTrackBar::entered, this, &TMultipleForm::TrackBarSCALEEnter);
}

void TMultipleForm::BuildRunBand() {
  PanelRUN = new QWidget(this);
  PanelRUN->setObjectName(QStringLiteral("PanelRUN"));
  PanelRUN->setGeometry(0, 446, 684, 154);
  MakeLabel(PanelRUN, "LabelORIGINE", QStringLiteral("Origine"), QRect(8, 4, 64, 20));
  MakeLabel(PanelRUN, "LabelDESTINATION", QStringLiteral("Destination"), QRect(8, 26, 64, 20));
  const auto path = [this](const char* Name, const QString& Role, int Top) {
    auto* edit = new QLineEdit(PanelRUN);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setReadOnly(true);
    edit->setGeometry(76, Top, 300, 20);
    edit->setAccessibleName(Role);
    return edit;
  };
  EPathSource = path("EPathSource", QStringLiteral("Répertoire d' origine"), 4);
  EPathDestination = path("EPathDestination", QStringLiteral("Répertoire de destination"), 26);
  LabelETAT = MakeLabel(PanelRUN, "LabelETAT", QString(), QRect(388, 4, 288, 20));
  LabelETAT->setAccessibleDescription(QStringLiteral("État de la conversion"));
  ProgressRUN = new QProgressBar(PanelRUN);
  ProgressRUN->setObjectName(QStringLiteral("ProgressRUN"));
  ProgressRUN->setGeometry(388, 26, 200, 20);
  // A range of 0 to 1 at value 0 shows an empty bar; a range of 0 to 0 would make Qt show a busy
  // indicator.
  ProgressRUN->setRange(0, 1);
  ProgressRUN->setValue(0);
  ProgressRUN->setAccessibleName(QStringLiteral("Progression"));
  ButtonANNULER = new QPushButton(QStringLiteral("Annuler"), PanelRUN);
  ButtonANNULER->setObjectName(QStringLiteral("ButtonANNULER"));
  ButtonANNULER->setGeometry(596, 24, 80, 24);
  ButtonANNULER->setAccessibleName(QStringLiteral("Annuler la conversion"));
  ButtonANNULER->setEnabled(false);
  // Otherwise the Enter key could press this button, as a dialog does with its auto-default
  // buttons.
  ButtonANNULER->setAutoDefault(false);
  connect(ButtonANNULER, &QPushButton::clicked, this, &TMultipleForm::CancelRun);
  LVStatus = new QTreeWidget(PanelRUN);
  LVStatus->setObjectName(QStringLiteral("LVStatus"));
  LVStatus->setGeometry(8, 52, 668, 96);
  LVStatus->setRootIsDecorated(false);
  LVStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
  LVStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LVStatus->setHeaderLabels({QString(), QStringLiteral("Fichier"), QStringLiteral("Résultat")});
  LVStatus->setColumnWidth(0, 29);
  // The first two columns take 29 + 488 = 517 of the 668 pixels; the last column stretches over
  // the rest.
  LVStatus->setColumnWidth(1, 488);
  LVStatus->setAccessibleName(QStringLiteral("Fichiers convertis"));
}

QString TMultipleForm::ChooseFolder(const QString& Title) {
  // A runner, when set, replaces the folder dialog. Callers take an empty result as no choice and
  // change nothing.
  return FolderRunner_ ? FolderRunner_(Title) : BrowseForFolder(Title, this);
}

TModalResult TMultipleForm::Message(const QString& Text, TMsgDlgType Kind, TMsgDlgButtons Buttons) {
  // The hourglass of a run is not the cursor of a question.
  const bool waiting = QApplication::overrideCursor() != nullptr;
  // Takes off one level of the cursor stack while the question is shown.
  if (waiting) QApplication::restoreOverrideCursor();
  const TModalResult result = MessageRunner_ ? MessageRunner_(Text, Kind, Buttons) : MessageDlgCentered(Text, Kind, Buttons, nullptr);
  // Puts that level back, so that the restore made by whoever set the hourglass, such as the guard
  // in ChooseSource, still finds its match.
  if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
  return result;
}

// Two kinds of work count: a run, marked by Running_, and the thumbnail or preview jobs of Work_.
bool TMultipleForm::Idle() const { return !Running_ && !Work_->Busy(); }

// " Ouvrir ": the source folder, its thumbnails, and its "vignettes" subfolder as destination.
void TMultipleForm::Image3Click() {
  if (!Idle()) return;
  const QString folder = ChooseFolder(QStringLiteral("Sélectionner le répertoire d' origine"));
  if (!folder.isEmpty()) ChooseSource(folder);
}

void TMultipleForm::ChooseSource(const QString& folder) {
  // Tested again because dropEvent comes here without passing through Image3Click.
  if (!Idle()) return;
  // New work objects release the last decoded picture and start the folder with no leftover state.
  WorkPicture_ = std::make_unique<TPicture>();
  WorkBitmap_ = std::make_unique<TBitmap>();
  FileList_.clear();
  EPathSource->setText(folder);
  // The folder "/photos" gives "/photos/vignettes", passed through FixPath. Only the text is set
  // here; nothing is created on disk.
  EPathDestination->setText(QString::fromStdString(FixPath(folder.toStdString() + "/vignettes")));
  ClearPreview();
  LabelREDUCTION->setText(QString());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TCursorBack {
    // The destructor restores the cursor on every way out, including an exception from the
    // listing.
    ~TCursorBack() { QApplication::restoreOverrideCursor(); }
  } cursorBack;
  ListThumbnails(folder.toStdString());
  Panel1->setFocus(Qt::OtherFocusReason);
}

void TMultipleForm::ListThumbnails(const std::string& Folder) {
  // The old controls go first, since their tags are indexes into the list replaced on the next
  // line.
  ClearThumbnails();
  FileList_ = ListPictureFiles(FixPath(Folder + "/"));
  const std::vector<TThumbnailPlace> places = ThumbnailPlaces(static_cast<int>(FileList_.size()), ScrollBox1->width());
  QWidget* grid = ScrollBox1->widget();
  int bottom = 0;
  // The grid must reach the lowest thumbnail plus one gap; with no places it stays at 0 and there
  // is nothing to scroll.
  for (const TThumbnailPlace& place : places) bottom = std::max(bottom, place.Top + kThumbnailSize + kThumbnailGap);
  // The width of the vertical bar is left out, because the horizontal bar is switched off and
  // could not bring hidden columns into view.
  grid->resize(ScrollBox1->width() - ScrollBox1->verticalScrollBar()->sizeHint().width(), bottom);
  Thumbnails_.reserve(FileList_.size());
  for (size_t i = 0; i < FileList_.size(); ++i) {
    auto* thumbnail = new TThumbnailImage(static_cast<int>(i), grid);
    thumbnail->setObjectName(QStringLiteral("Thumbnail%1").arg(i));
    thumbnail->setGeometry(places[i].Left, places[i].Top, kThumbnailSize, kThumbnailSize);
    // Takes what follows the last slash. Without a slash find_last_of gives npos, and npos + 1
    // wraps to 0, which keeps the whole name.
    thumbnail->setAccessibleName(QString::fromStdString(FileList_[i].substr(FileList_[i].find_last_of('/') + 1)));
    thumbnail->SetCaption(thumbnail->accessibleName());
    connect(thumbnail, &TThumbnailImage::pressed, this, [this](int Tag) { RunCommand([this, Tag] { MDown(Tag); }); });
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    thumbnail->show();
    Thumbnails_.push_back(thumbnail);
  }
  // Started only when every control exists, because the finished frames are matched to Thumbnails_
  // by index.
  MakeThumbnails();
}

void TMultipleForm::MakeThumbnails() {
  if (FileList_.empty()) return;
  // The job reads this copy, so it does not depend on FileList_ staying unchanged. The colours are
  // also taken before the job starts, which keeps palette access out of it.
  const std::vector<std::string> files = FileList_;
  const TColor background = FromQColor(kWindowColor);
  const TColor frame = FromQColor(QGuiApplication::palette().color(QPalette::Dark));
  // The job captures these locals by reference and so relies on Run not returning before the job
  // has ended. Cancellation is looked at between files, so the thumbnail in hand is finished
  // first.
  Work_->Run(QStringLiteral("Vignettes"), [&](TWorkProgress& Progress) {
    for (size_t i = 0; i < files.size() && !Progress.Cancelled(); ++i) {
      // The report comes before the file is read: four files give 0, 25, 50 and 75 percent, and
      // the bar is filled after the job.
      Progress.Report(QStringLiteral("Vignette %1 sur %2 : %3").arg(i + 1).arg(files.size()).arg(NameOf(files[i])),
                      static_cast<int>(i * 100 / files.size()));
      // The work picture and bitmap are the worker's alone until it is done.
      auto made = std::make_shared<TThumbnailMade>(
          MakeThumbnailFrame(files[i], *WorkPicture_, *WorkBitmap_, background, frame));
      // The shared pointer is captured by value and keeps the frame alive until the posted call
      // runs, when the loop may already be at a later file.
      Work_->Post([this, i, made] {
        // The index is checked when the call runs, since the controls may have been removed after
        // it was posted.
        if (i < Thumbnails_.size()) ShowThumbnail(*Thumbnails_[i], *made);
      });
    }
  });
  LabelETAT->setText(QStringLiteral("%1 vignette(s)").arg(files.size()));
  ProgressRUN->setValue(ProgressRUN->maximum());
}

void TMultipleForm::ClearThumbnails() {
  // Deleting a control also takes it out of its parent grid. The vector is emptied straight
  // afterwards, so no pointer to a deleted control remains.
  for (TThumbnailImage* thumbnail : Thumbnails_) delete thumbnail;
  Thumbnails_.clear();
  ScrollBox1->widget()->resize(ScrollBox1->widget()->width(), 0);
}

void TMultipleForm::ClearPreview() {
  // The animation is stopped before the graphic it plays is taken away.
  Image1->StopAnimation();
  // The cast names the pointer overload; SetGraphic also accepts a unique_ptr, as in MDown, so a
  // bare nullptr would fit both.
  Image1->Picture().SetGraphic(static_cast<const TGraphic*>(nullptr));
}

// The size the run writes at this scale.
void TMultipleForm::ShowReduction() {
  // Dividing by 100.0 keeps the fraction: position 50 gives 0.5, where a whole-number division
  // would give 0.
  const double scale = TrackBarSCALE->Position() / 100.0;
  LabelREDUCTION->setText(QStringLiteral("%1 x %2 pixels")
                              .arg(ScaledSize(Image1->Picture().Width(), scale))
                              .arg(ScaledSize(Image1->Picture().Height(), scale)));
}

// A thumbnail pressed: its picture in the preview and in the information window.
void TMultipleForm::MDown(int Tag) {
  // The list can be longer than the set of visible thumbnails, as Image8Click keeps it, so the tag
  // is checked against the list itself.
  if (!Idle() || Tag < 0 || static_cast<size_t>(Tag) >= FileList_.size()) return;
  // A copy, so the name stays valid while the read is under way and for the error message.
  const std::string file = FileList_[static_cast<size_t>(Tag)];
  // A GIF of several frames plays in the preview; the one before stops first.
  Image1->StopAnimation();
  std::unique_ptr<TGraphic> picture;
  try {
    picture = Work_->Run<std::unique_ptr<TGraphic>>(QStringLiteral("Lecture de %1").arg(NameOf(file)),
                                                     [&file](TWorkProgress& Progress) { return ReadPictureFile(file, Progress); });
  } catch (const EInvalidGraphic&) {
    // Only an invalid graphic empties the preview. After any other failure the earlier picture
    // stays, with its animation stopped.
    ClearPreview();
    RaiseOpenFailure(file);
  } catch (...) {
    RaiseOpenFailure(file);
  }
  Image1->Picture().SetGraphic(std::move(picture));
  // Follows SetGraphic because it reads the width and height from the preview.
  ShowReduction();
  // The information window gets its labels now, while the file name is at hand; Image29Click has
  // only the picture to pass on.
  if (InformationForm != nullptr) FillInformation(*InformationForm, Image1->Picture(), file);
  // Each newly pressed picture starts again at full size.
  TrackBarSCALE->SetPosition(100);
}

void TMultipleForm::TrackBarSCALEChange() {
  LabelSCALER->setText(QStringLiteral("Pourcentage de réduction %1 %").arg(TrackBarSCALE->Position()));
  // Without a picture the size label stays as it is and does not show a size of nothing.
  if (!Image1->Picture().Empty()) ShowReduction();
}

// Hands the focus on to the panel as soon as the track bar reports being entered.
void TMultipleForm::TrackBarSCALEEnter() { Panel1->setFocus(Qt::OtherFocusReason); }

// " Sélectionner ": another destination; it is made by the run when missing.
void TMultipleForm::Image20Click() {
  if (!Idle()) return;
  const QString folder = ChooseFolder(QStringLiteral("Sélectionner le répertoire de destination"));
  // Replaces only the destination text; the source, the thumbnails and the preview are unaffected.
  if (!folder.isEmpty()) EPathDestination->setText(folder);
}

// " Informer ": the previewed picture; the labels were filled when it was pressed.
void TMultipleForm::Image29Click() {
  // With no picture in the preview, the click does nothing.
  if (!Idle() || Image1->Picture().Empty() || InformationForm == nullptr) return;
  InformationForm->Image1->Picture().Assign(&Image1->Picture());
  InformationForm->Execute();
}

// " Effacer ": thumbnails and preview go; the file list, folders and scale stay.
void TMultipleForm::Image8Click() {
  if (!Idle()) return;
  ClearThumbnails();
  ClearPreview();
  LabelREDUCTION->setText(QString());
}

void TMultipleForm::PopupMenu1Popup() { reject(); }

void TMultipleForm::contextMenuEvent(QContextMenuEvent* Event) {
  Event->accept();
  // Goes through reject, so a right click cancels running work just as the other ways of closing
  // do.
  PopupMenu1Popup();
}

// Qt also sends the close box and the Escape key here, which makes this the one place to stop work
// before the dialog closes.
void TMultipleForm::reject() {
  // Closing the window during a run ends the run after its current file; the
  // thumbnails stop after the one being made.
  if (Running_) CancelRun();
  Work_->Cancel();
  QDialog::reject();
}

void TMultipleForm::dragEnterEvent(QDragEnterEvent* Event) {
  // Any URL is accepted at this point; whether it is a local folder is decided at the drop. During
  // work the drag is refused.
  if (Event->mimeData()->hasUrls() && Idle()) Event->acceptProposedAction();
}

// A folder dropped on the window becomes the source; files and further folders are ignored.
void TMultipleForm::dropEvent(QDropEvent* Event) {
  QStringList folders;
  for (const QUrl& url : Event->mimeData()->urls())
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) folders << url.toLocalFile();
  if (folders.isEmpty()) {
    LabelETAT->setText(QStringLiteral("Déposez un répertoire d' images"));
    return;
  }
  Event->acceptProposedAction();
  // The folder list is captured by value, so the command does not depend on this function's
  // locals.
  RunCommand([this, folders] {
    ChooseSource(folders.front());
    // Added after ChooseSource, because making the thumbnails writes the same label. Three dropped
    // folders use the first and report 2 as ignored.
    if (folders.size() > 1)
      LabelETAT->setText(LabelETAT->text() + QStringLiteral(" ; %1 autre(s) répertoire(s) ignoré(s)").arg(folders.size() - 1));
  });
}

void TMultipleForm::BuildKeys() {
  const std::pair<QKeySequence, void (TMultipleForm::*)()> keys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), &TMultipleForm::Image3Click},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &TMultipleForm::Image18Click},
  };
  for (const auto& [key, handler] : keys) {
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  }
  // Replaces the plain hint with one that names the key in the platform's own notation. The keys
  // here must match the table above.
  Image3->setToolTip(QStringLiteral("Ouvrir (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText)));
  Image20->setToolTip(QStringLiteral("Sélectionner la destination"));
  Image18->setToolTip(QStringLiteral("Enregistrer (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)));
  Image29->setToolTip(QStringLiteral("Informer"));
  Image8->setToolTip(QStringLiteral("Effacer"));
}

void TMultipleForm::showEvent(QShowEvent* Event) {
  // The base class goes first, so that any placement it makes is overridden by the centring below.
  // This happens at every showing; without a primary screen the position is left alone.
  QDialog::showEvent(Event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    const QSize size = frameGeometry().size();
    move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
  }
}

}  // namespace colvarin
