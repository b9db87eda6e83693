/*
 * Builds a fixed-size modal dialog with a picture above a panel of captions and values, and fills
 * it from a picture and a file path. The constructor creates every widget once, with placeholder
 * texts in the value labels. FillInformation later replaces those texts and the picture, so it has
 * to run before Execute for the window to describe a given file. Execute blocks until the dialog
 * closes; a right click gets there through contextMenuEvent and PopupMenu1Popup.
 */
#include "app/InformationForm.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <algorithm>

#include "app/InformationsFile.h"
#include "platform/Picture.h"
#include "ui/ImageAdapter.h"
#include "ui/WindowLook.h"

namespace colvarin {

namespace {

constexpr int kLabelHeight = 17;

QLabel* MakeCaption(QWidget* Parent, const char* Name, const QString& Text, int Top) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->move(8, Top);
  // adjustSize finds the width the text needs in the current font; the resize keeps that width and
  // forces the common row height.
  label->adjustSize();
  label->resize(label->width(), kLabelHeight);
  return label;
}

// A value label: right-aligned; its text changes, so it is described by its caption.
QLabel* MakeValue(QWidget* Parent, const char* Name, const QString& Text, int Left, int Top, int Width) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(Left, Top, Width, kLabelHeight);
  // The description keeps this first text when setText later replaces the visible one, so the
  // field can still be identified.
  label->setAccessibleDescription(Text);
  return label;
}

// A name or folder too long for its label loses its middle; the whole text is
// its tool tip. The label begins under its caption, so the text is cut short
// of the caption's end, a small gap before, rather than written over it.
void SetElidedText(QLabel& Label, const QLabel& Caption, const QString& Text) {
  constexpr int kGap = 6;
  // Label and caption share a parent, so their x positions compare directly. For a caption at 8
  // with a 50 pixel text the end is 8 + 50 + 6 = 64; a label at 48, 256 wide, then has 256 - 16 =
  // 240 pixels of room. A caption ending before the label takes nothing away.
  const int captionEnd = Caption.x() + Caption.fontMetrics().horizontalAdvance(Caption.text()) + kGap;
  const int room = Label.width() - std::max(0, captionEnd - Label.x());
  Label.setToolTip(Text);
  Label.setText(Label.fontMetrics().elidedText(Text, Qt::ElideMiddle, room));
}

}  // namespace

TInformationForm::TInformationForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("InformationForm"));
  setWindowTitle(QStringLiteral(" Informations"));
  setModal(true);
  // Dialog frame with a close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The children have absolute positions and no layout, so the window must not be resized.
  setFixedSize(313, 452);
  ApplyWindowLook(*this, QColor(80, 40, 0), Qt::black);

  Image1 = new TImageAdapter(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(8, 8, 297, 297);
  Image1->SetCenter(true);
  Image1->SetProportional(true);
  Image1->setAccessibleName(QStringLiteral("Image"));

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 313, 313, 129);
  // A plain panel: the desktop's button face under black labels.
  QPalette panel = Panel1->palette();
  panel.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
  panel.setColor(QPalette::WindowText, Qt::black);
  Panel1->setPalette(panel);
  // A plain child widget does not paint its Window colour unless it is told to fill its
  // background.
  Panel1->setAutoFillBackground(true);

  Label15 = MakeCaption(Panel1, "Label15", QStringLiteral("Nom"), 8);
  Label3 = MakeCaption(Panel1, "Label3", QStringLiteral("Répertoire"), 24);
  Label16 = MakeCaption(Panel1, "Label16", QStringLiteral("Format"), 40);
  Label17 = MakeCaption(Panel1, "Label17", QStringLiteral("Date de modification"), 56);
  Label18 = MakeCaption(Panel1, "Label18", QStringLiteral("Largeur"), 72);
  Label20 = MakeCaption(Panel1, "Label20", QStringLiteral("Hauteur"), 88);
  Label21 = MakeCaption(Panel1, "Label21", QStringLiteral("Taille"), 104);
  // Left plus width is 304 for each value label, which lines up their right edges; each top
  // repeats that of the row's caption.
  LabelNOM = MakeValue(Panel1, "LabelNOM", QStringLiteral("Nom"), 48, 8, 256);
  LabelREPERTOIRE = MakeValue(Panel1, "LabelREPERTOIRE", QStringLiteral("Répertoire"), 63, 24, 241);
  LabelFORMAT = MakeValue(Panel1, "LabelFORMAT", QStringLiteral("Format"), 73, 40, 231);
  LabelDATE = MakeValue(Panel1, "LabelDATE", QStringLiteral("Date"), 191, 56, 113);
  LabelLARGEUR = MakeValue(Panel1, "LabelLARGEUR", QStringLiteral("Largeur"), 175, 72, 129);
  LabelHAUTEUR = MakeValue(Panel1, "LabelHAUTEUR", QStringLiteral("Hauteur"), 175, 88, 129);
  LabelTAILLE = MakeValue(Panel1, "LabelTAILLE", QStringLiteral("Taille"), 151, 104, 153);
}

void TInformationForm::Execute() { exec(); }

void TInformationForm::PopupMenu1Popup() { reject(); }

void TInformationForm::contextMenuEvent(QContextMenuEvent* Event) {
  // Accepting the event stops Qt from offering it to a parent widget as well.
  Event->accept();
  PopupMenu1Popup();
}

void TInformationForm::showEvent(QShowEvent* Event) {
  // The base class may place the dialog itself, so the centring comes after it and wins.
  QDialog::showEvent(Event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // The frame size includes the title bar and borders, so the whole window is centred: a frame
    // 321 wide on a 1920 screen starts at (1920 - 321) / 2 = 799.
    const QSize size = frameGeometry().size();
    move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
  }
}

void FillInformation(TInformationForm& Form, const TPicture& Picture, const std::string& FileName) {
  Form.Image1->Picture().Assign(&Picture);
  SetElidedText(*Form.LabelNOM, *Form.Label15, QString::fromStdString(NamePartOf(FileName)));
  SetElidedText(*Form.LabelREPERTOIRE, *Form.Label3, QString::fromStdString(FolderPartOf(FileName)));
  // Height and width come from the picture in memory; the remaining labels are derived from the
  // path.
  Form.LabelHAUTEUR->setText(QString::number(Picture.Height()) + QStringLiteral(" pixels"));
  Form.LabelLARGEUR->setText(QString::number(Picture.Width()) + QStringLiteral(" pixels"));
  Form.LabelTAILLE->setText(QString::number(FileSizeOf(FileName)) + QStringLiteral(" octets"));
  Form.LabelFORMAT->setText(FormatNameOf(FileName));
  const std::optional<QDateTime> date = FileDateOf(FileName);
  // Without a date the label is set to an empty text, which removes the date of the file shown
  // before.
  Form.LabelDATE->setText(date ? QLocale::system().toString(date->date(), QLocale::ShortFormat) : QString());
}

}  // namespace colvarin
