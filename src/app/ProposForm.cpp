/*
 * Fills the About box from the tables kAboutFeatures and kAboutFormats, so a new table entry shows
 * up without a change here. The constructor stacks picture, name, text and button in one column
 * and fixes the size last; both the button and a right click close the box through accept().
 */
#include "app/ProposForm.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppResources.h"

namespace colvarin {

// Features are decoded as UTF-8 because they carry accents; the formats join into one last line,
// "Formats lus : BMP, ICO, ...".
QString AboutText() {
  QStringList lines;
  for (const char* feature : kAboutFeatures) lines << QString::fromUtf8(feature);
  QStringList names;
  for (const TAboutFormat& format : kAboutFormats) names << QString::fromLatin1(format.Name);
  lines << QStringLiteral("Formats lus : ") + names.join(QStringLiteral(", "));
  return lines.join(QLatin1Char('\n'));
}

TProposForm::TProposForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ProposForm"));
  setWindowTitle(QStringLiteral(" A propos "));
  setModal(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(80, 40, 0));
  colours.setColor(QPalette::WindowText, QColor(255, 236, 200));
  setPalette(colours);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(AppIcon(QStringLiteral("apropos")));
  picture->setAlignment(Qt::AlignCenter);
  auto* name = new QLabel(QStringLiteral("Colvarin 1.2"), this);
  name->setObjectName(QStringLiteral("LabelNOM"));
  QFont big = name->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  auto* text = new QLabel(AboutText(), this);
  text->setObjectName(QStringLiteral("LabelTEXTE"));
  text->setAlignment(Qt::AlignCenter);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setAccessibleName(QStringLiteral("OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(picture);
  column->addWidget(name);
  column->addWidget(text);
  column->addWidget(ok, 0, Qt::AlignCenter);
  // Must follow the addWidget calls, since the hint comes from the filled layout. Each dimension
  // takes the larger value: a hint of 300 x 260 gives 320 x 260.
  setFixedSize(sizeHint().expandedTo(QSize(320, 200)));
}

void TProposForm::contextMenuEvent(QContextMenuEvent* Event) {
  // Accepted so that the event does not travel on to the parent widget.
  Event->accept();
  accept();
}

}  // namespace colvarin
