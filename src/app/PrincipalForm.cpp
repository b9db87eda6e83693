/*
 * Builds the main window, places it and its dialogs, and routes user events to the command
 * handlers. The constructor fixes the window size, then runs the Build functions in an order that
 * matters, since some of them use widgets or sizes set by earlier ones. Icon clicks, right clicks
 * and clicks on the source pane go through Guarded, while slider changes and F1 go through
 * RunCommand. The open dialog also holds the current file name, and questions can be diverted to a
 * runner set from outside.
 */
#include "app/PrincipalForm.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QSlider>

#include "app/AppResources.h"
#include "app/HelpTopics.h"
#include "app/OpenPictureFilter.h"
#include "app/RecentFiles.h"
#include "ui/BackgroundWork.h"
#include "ui/ErrorBox.h"
#include "ui/ExTrackBar.h"
#include "ui/HelpContext.h"
#include "ui/HelpViewer.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"
#include "ui/WindowLook.h"

namespace colvarin {

namespace {

const QColor kWindowColor(128, 64, 0);
const QColor kBandColor(80, 40, 0);
const QColor kTextColor(255, 236, 200);

// One row of the icon table. Member points to the window's field that receives the icon and
// Handler to the function its click runs, so BuildIcons can create, store and connect the icons in
// one loop. Picture is kept apart from Name because icons of both side columns share pictures such
// as "effacer". A null Handler means the icon is shown but not connected.
struct TIconEntry {
  TIconImage* TPrincipalForm::*Member;
  const char* Name;
  const char* Picture;
  const char* Hint;
  int Left;
  int Top;
  void (TPrincipalForm::*Handler)();
  int HelpContext;
};

// The three icon columns, top to bottom. " Restaurer " has no command.
const TIconEntry kIcons[] = {
    {&TPrincipalForm::Image6, "Image6", "effacer", " Effacer ", 4, 64, &TPrincipalForm::Image6Click, hcEffacer},
    {&TPrincipalForm::Image31, "Image31", "rafraichir", " Rafraîchir ", 4, 102, &TPrincipalForm::Image31Click,
     hcRafraichir},
    {&TPrincipalForm::Image4, "Image4", "couper", " Couper ", 4, 140, &TPrincipalForm::Image4Click, hcCouper},
    {&TPrincipalForm::Image32, "Image32", "copier", " Copier ", 4, 178, &TPrincipalForm::Image32Click, hcCopier},
    {&TPrincipalForm::Image5, "Image5", "coller", " Coller ", 4, 216, &TPrincipalForm::Image5Click, hcColler},
    {&TPrincipalForm::Image14, "Image14", "imprimer", " Imprimer ", 4, 254, &TPrincipalForm::Image14Click,
     hcImprimer},
    {&TPrincipalForm::Image8, "Image8", "ouvrir", " Ouvrir ", 369, 26, &TPrincipalForm::Image8Click, hcOuvrir},
    {&TPrincipalForm::Image20, "Image20", "convertir", " Convertir ", 369, 64, &TPrincipalForm::Image20Click,
     hcConvertir},
    {&TPrincipalForm::Image23, "Image23", "enregistrer", " Enregistrer ", 369, 102, &TPrincipalForm::Image23Click,
     hcEnregistrer},
    {&TPrincipalForm::Image29, "Image29", "informer", " Informer ", 369, 140, &TPrincipalForm::Image29Click,
     hcInformer},
    {&TPrincipalForm::Image34, "Image34", "multiplier", " Multiplier ", 369, 178, &TPrincipalForm::Image34Click,
     hcMultiplier},
    {&TPrincipalForm::Image12, "Image12", "aide", "", 369, 216, &TPrincipalForm::Image12Click, hcNone},
    {&TPrincipalForm::Image24, "Image24", "apropos", " A propos ", 369, 254, &TPrincipalForm::Image24Click,
     hcAPropos},
    {&TPrincipalForm::Image18, "Image18", "quitter", " Quitter ", 369, 292, &TPrincipalForm::PopupMenu1Popup,
     hcQuitter},
    {&TPrincipalForm::Image17, "Image17", "effacer", " Effacer ", 734, 64, &TPrincipalForm::Image17Click, hcEffacer},
    {&TPrincipalForm::Image33, "Image33", "restaurer", " Restaurer ", 734, 102, nullptr, hcNone},
    {&TPrincipalForm::Image7, "Image7", "couper", " Couper ", 734, 140, &TPrincipalForm::Image7Click, hcCouper},
    {&TPrincipalForm::Image9, "Image9", "copier", " Copier ", 734, 178, &TPrincipalForm::Image9Click, hcCopier},
    {&TPrincipalForm::Image10, "Image10", "coller", " Coller ", 734, 216, &TPrincipalForm::Image10Click, hcColler},
    {&TPrincipalForm::Image22, "Image22", "imprimer", " Imprimer ", 734, 254, &TPrincipalForm::Image22Click,
     hcImprimer},
};

// Qt deletes the label with its parent. move sets only the position, so adjustSize is needed to
// give the label the size of its text.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->move(Left, Top);
  label->adjustSize();
  return label;
}

// A value label: right-aligned in its width; its text changes, so screen
// readers get it as a description.
QLabel* MakeValueLabel(QWidget* Parent, const char* Name, const QString& Role, int Left, int Top, int Width) {
  auto* label = new QLabel(QStringLiteral("0"), Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(Left, Top, Width, 13);
  label->setAccessibleDescription(Role);
  return label;
}

// The range is symmetric around 0, the position without adjustment. Five steps of 51 make 255, so
// both frequencies fall on -255, 0 and 255. The position is set before BuildSliders connects the
// changed signal, so building a slider runs no change handler.
TExTrackBar* MakeSlider(QWidget* Parent, const char* Name, const QString& AccessibleName, int Left, int Top) {
  auto* bar = new TExTrackBar(Parent);
  bar->setObjectName(QString::fromLatin1(Name));
  bar->setGeometry(Left, Top, 241, 41);
  bar->SetRange(-255, 255);
  bar->SetPosition(0);
  bar->SetLineSize(10);
  bar->SetFrequency(51);
  bar->SetLabelFrequency(255);
  bar->Slider()->setAccessibleName(AccessibleName);
  SetHelpContext(bar, hcReglages);
  return bar;
}

}  // namespace

TPrincipalForm::TPrincipalForm(QWidget* Parent)
    : QWidget(Parent), Work_(new TBackgroundWork(this)), RecentFiles_(std::make_unique<TRecentFiles>()) {
  // Comes before BuildBand and BuildIcons, which fetch their pictures with AppIcon.
  InitAppResources();
  setObjectName(QStringLiteral("PrincipalForm"));
  setWindowTitle(QStringLiteral("COLVARIN 1.2"));
  // Dialog-style frame: a close box, no resizing, no maximising.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // BuildBand computes the band's top from height(), so the size must be final before it runs.
  setFixedSize(770, 568);
  ApplyWindowLook(*this, kWindowColor, kTextColor);
  SetHelpContext(this, hcMainWindow);

  // Later siblings are stacked above earlier ones. The band starts at y 418 and Panel1 ends at 352
  // + 73 = 425, so building the band first keeps the panel visible over the 7 shared pixels.
  // BuildShortcuts reads the icon pointers stored by BuildIcons, and CurrentFileName can be called
  // only once BuildDialogs has made the open dialog.
  BuildBand();
  BuildPanes();
  BuildIcons();
  BuildSliders();
  BuildDialogs();
  BuildStatus();
  BuildShortcuts();
  BuildRecentMenu();
  // Without this Qt delivers no drag or drop events to the window.
  setAcceptDrops(true);
  UpdateTitle();

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  // Help goes through RunCommand, not Guarded, so Guarded's refusal during a work does not apply
  // to it.
  connect(help, &QShortcut::activated, this, [this] { RunCommand([this] { ShowContextHelp(); }); });
}

// Defined here because the header only declares TRecentFiles, and the unique_ptr needs the
// complete type to delete it.
TPrincipalForm::~TPrincipalForm() = default;

// The panes are equal squares. The source ends at x 40 + 321 = 361 and the result starts at 409,
// which leaves a 48 pixel gap for the middle icon column at 369; the right column at 734 follows
// the result pane's end at 730.
void TPrincipalForm::BuildPanes() {
  Image1 = new TImageColorizer(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(40, 16, 321, 321);
  Image1->SetCenter(true);
  Image1->SetProportional(true);
  Image1->setAccessibleName(QStringLiteral("Image d' origine"));
  // Focus by a click only, so the keyboard's clipboard and print commands know the
  // pane meant, while the tab order stays the sliders'.
  Image1->setFocusPolicy(Qt::ClickFocus);
  // A click on the source picture runs the same handler as the " Informer " icon.
  connect(Image1, &TImageColorizer::clicked, this, [this] { Guarded([this] { Image29Click(); }); });

  Image2 = new TImageAdapter(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(409, 16, 321, 321);
  Image2->SetCenter(true);
  Image2->SetProportional(true);
  Image2->setAccessibleName(QStringLiteral("Image GIF"));
  Image2->setFocusPolicy(Qt::ClickFocus);
  // A GIF made here is marked in the title until it is saved; whatever replaces it is not.
  connect(Image2, &TImageAdapter::pictureReplaced, this, [this] { SetResultUnsaved(false); });
}

void TPrincipalForm::BuildIcons() {
  for (const TIconEntry& entry : kIcons) {
    // The hints hold accented letters, hence fromUtf8; the picture names are plain ASCII.
    auto* icon = new TIconImage(AppIcon(QString::fromLatin1(entry.Picture)), QString::fromUtf8(entry.Hint), this);
    icon->setObjectName(QString::fromLatin1(entry.Name));
    icon->move(entry.Left, entry.Top);
    SetHelpContext(icon, entry.HelpContext);
    // Fills the public field named by the row, such as Image6. The fields have no initial value,
    // so none may be read before this loop has passed its row.
    this->*entry.Member = icon;
    // Calling through a null member pointer would be undefined, so " Restaurer " is left
    // unconnected.
    if (entry.Handler != nullptr) Wire(icon, entry.Handler);
  }
  // The help icon has no hint; it still needs a name for screen readers.
  Image12->setAccessibleName(QStringLiteral("Aide"));
}

void TPrincipalForm::BuildSliders() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // Starts 4 pixels left of the window and ends at 773, past its width of 770, so the panel's side
  // edges stay out of sight.
  Panel1->setGeometry(-4, 352, 777, 73);
  Panel1->setFocusPolicy(Qt::ClickFocus);
  Panel1->setAccessibleName(QStringLiteral("Réglages"));
  SetHelpContext(Panel1, hcReglages);

  Label4 = MakeLabel(Panel1, "Label4", QStringLiteral("Luminosité"), 26, 8);
  LabelLUMINOSITE = MakeValueLabel(Panel1, "LabelLUMINOSITE", QStringLiteral("Luminosité"), 196, 8, 50);
  Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("Contraste"), 278, 8);
  LabelCONTRASTE = MakeValueLabel(Panel1, "LabelCONTRASTE", QStringLiteral("Contraste"), 453, 8, 45);
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Saturation"), 530, 8);
  LabelSATURATION = MakeValueLabel(Panel1, "LabelSATURATION", QStringLiteral("Saturation"), 701, 8, 48);

  TrackBarLUMINOSITE = MakeSlider(Panel1, "TrackBarLUMINOSITE", QStringLiteral("Luminosité"), 16, 22);
  TrackBarCONTRASTE = MakeSlider(Panel1, "TrackBarCONTRASTE", QStringLiteral("Contraste"), 268, 22);
  TrackBarSATURATION = MakeSlider(Panel1, "TrackBarSATURATION", QStringLiteral("Saturation"), 520, 22);
  // Tab goes from contrast to saturation to brightness, which differs from the left to right
  // layout. The inner sliders are chained because they are the widgets that take the focus.
  setTabOrder(TrackBarCONTRASTE->Slider(), TrackBarSATURATION->Slider());
  setTabOrder(TrackBarSATURATION->Slider(), TrackBarLUMINOSITE->Slider());

  // Makes a slot that runs a handler through RunCommand, not through Guarded as the name may
  // suggest. Handler is captured by value because the slot outlives this function.
  const auto guarded = [this](void (TPrincipalForm::*Handler)()) {
    return [this, Handler] { RunCommand([this, Handler] { (this->*Handler)(); }); };
  };
  connect(TrackBarLUMINOSITE, &TExTrackBar::changed, this, guarded(&TPrincipalForm::TrackBarLUMINOSITEChange));
  connect(TrackBarCONTRASTE, &TExTrackBar::changed, this, guarded(&TPrincipalForm::TrackBarCONTRASTEChange));
  connect(TrackBarSATURATION, &TExTrackBar::changed, this, guarded(&TPrincipalForm::TrackBarSATURATIONChange));
  connect(TrackBarLUMINOSITE, &TExTrackBar::entered, this, &TPrincipalForm::TrackBarLUMINOSITEEnter);
  connect(TrackBarCONTRASTE, &TExTrackBar::entered, this, &TPrincipalForm::TrackBarCONTRASTEEnter);
  connect(TrackBarSATURATION, &TExTrackBar::entered, this, &TPrincipalForm::TrackBarSATURATIONEnter);
}

void TPrincipalForm::BuildBand() {
  Label5 = new QLabel(this);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setGeometry(0, height() - 150, 770, 150);
  // A label does not paint its background by default; without this the palette colour set below
  // would not show.
  Label5->setAutoFillBackground(true);
  QPalette colours = Label5->palette();
  colours.setColor(QPalette::Window, kBandColor);
  Label5->setPalette(colours);

  // Decoration and credits only: nothing here is a command.
  auto* pictures = new QLabel(Label5);
  pictures->setPixmap(AppIcon(QStringLiteral("bande")));
  pictures->adjustSize();
  // The children of Label5 use its coordinates: y 92 here is 418 + 92 = 510 in the window. The
  // width is known only after adjustSize, so centring comes last.
  pictures->move((770 - pictures->width()) / 2, 92);
  auto* credit = new QLabel(QStringLiteral("Colvarin 1.2 — vos images en GIF de 256 couleurs"), Label5);
  credit->adjustSize();
  credit->move((770 - credit->width()) / 2, 124);
}

void TPrincipalForm::BuildDialogs() {
  OpenDialog1 = new TPictureFileDialog(TPictureFileDialog::TKind::Open, this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setWindowTitle(QStringLiteral(" Ouvrir l' image "));
  OpenDialog1->SetFilter(OpenPictureFilter());
  OpenDialog1->SetDefaultExt(QStringLiteral("jpg"));
  // The program's picture folder in the user's home, when there is one.
  const QString home = QDir::home().filePath(QStringLiteral("Colvarin"));
  // When the folder is missing, the dialog keeps its own starting folder.
  if (QDir(home).exists()) OpenDialog1->SetInitialDir(home);
  connect(OpenDialog1, &TPictureFileDialog::shown, this, &TPrincipalForm::OpenDialog1Show);

  SaveDialogGIF = new TPictureFileDialog(TPictureFileDialog::TKind::Save, this);
  SaveDialogGIF->setObjectName(QStringLiteral("SaveDialogGIF"));
  SaveDialogGIF->setWindowTitle(QStringLiteral("Enregistrer sous"));
  SaveDialogGIF->SetFilter(SaveGIFFilter());
  SaveDialogGIF->SetDefaultExt(QStringLiteral("gif"));
  connect(SaveDialogGIF, &TPictureFileDialog::shown, this, &TPrincipalForm::SaveDialogGIFShow);

  HHComp1 = new THelpViewer(HelpFolder(), kHelpIndex, this);
  HHComp1->setObjectName(QStringLiteral("HHComp1"));
  HHComp1->setWindowTitle(QStringLiteral("Aide de Colvarin"));
}

// Both lambdas copy the member pointer, so the connection stays valid after Wire returns.
void TPrincipalForm::Wire(TIconImage* Icon, void (TPrincipalForm::*Handler)()) {
  connect(Icon, &TIconImage::clicked, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
}

// Measured from the outer frame, title bar included: a window framed at (100, 50) puts the dialog
// at (151, 90). It runs on each shown signal, so the dialogs follow a window that was moved.
void TPrincipalForm::PlaceDialog(QWidget* Dialog) { Dialog->move(frameGeometry().topLeft() + QPoint(51, 40)); }

void TPrincipalForm::OpenDialog1Show() { PlaceDialog(OpenDialog1); }
void TPrincipalForm::SaveDialogGIFShow() { PlaceDialog(SaveDialogGIF); }

void TPrincipalForm::contextMenuEvent(QContextMenuEvent* Event) {
  Event->accept();
  // A right click leads to the same handler as the " Quitter " icon and Ctrl+Q.
  Guarded([this] { PopupMenu1Popup(); });
}

void TPrincipalForm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // Show events come again after hiding or minimising; only the first one centres the window, so a
  // place chosen by the user is kept.
  if (Centered_) return;
  Centered_ = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and may not start at 0, hence the added left and
    // top. With an area of 1920 x 1040 at the origin and a frame of 786 x 607, the window goes to
    // x 567 and y 216.
    const QRect area = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
  }
}

TModalResult TPrincipalForm::CenteredMessageDlg(const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons) {
  // A runner that is set replaces the box entirely, and its answer is returned as if a button had
  // been pressed.
  if (QuestionRunner_) return QuestionRunner_(Message, Kind, Buttons);
  return MessageDlgCentered(Message, Kind, Buttons, this);
}

// The window keeps no name of its own: whatever changes the open dialog's file name changes the
// current file.
const std::string& TPrincipalForm::CurrentFileName() const { return OpenDialog1->FileName(); }

}  // namespace colvarin
