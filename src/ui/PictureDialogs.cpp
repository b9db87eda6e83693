#include "ui/PictureDialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/ImageAdapter.h"

namespace colvarin {

std::string FilterString(const std::vector<TFilterEntry>& Filter) {
  std::string result;
  for (const TFilterEntry& entry : Filter) {
    if (!result.empty()) result += '|';
    result += entry.Description + '|' + entry.Pattern;
  }
  return result;
}

QStringList NameFilters(const std::vector<TFilterEntry>& Filter) {
  QStringList filters;
  for (const TFilterEntry& entry : Filter) {
    QString patterns = QString::fromStdString(entry.Pattern);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QString::fromStdString(entry.Description) + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters;
}

TPictureFileDialog::TPictureFileDialog(TKind Kind, QWidget* Parent)
    : QFileDialog(Parent), Preview_(new TImageAdapter), PreviewSize_(new QLabel) {
  // Qt's own dialog: the preview pane needs its layout, and desktop test tools
  // need widgets they can reach.
  setOption(QFileDialog::DontUseNativeDialog, true);
  // The descriptions carry their patterns already.
  setOption(QFileDialog::HideNameFilterDetails, true);
  if (Kind == TKind::Open) {
    setAcceptMode(QFileDialog::AcceptOpen);
    // Any typed name is confirmed: a file that is not there is the loader's to
    // report, in French, through the program's error box.
    setFileMode(QFileDialog::AnyFile);
  } else {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, true);
  }
  if (QWidget* sidebar = findChild<QWidget*>(QStringLiteral("sidebar"))) sidebar->hide();

  auto* pane = new QWidget;
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  Preview_->setFixedSize(150, 150);
  Preview_->SetCenter(true);
  Preview_->SetProportional(true);
  Preview_->setAccessibleName(QStringLiteral("Aperçu"));
  PreviewSize_->setAlignment(Qt::AlignCenter);
  PreviewSize_->setAccessibleDescription(QStringLiteral("Taille de l' image"));
  column->addWidget(Preview_);
  column->addWidget(PreviewSize_);
  column->addStretch();
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::currentChanged, this, &TPictureFileDialog::PreviewFile);
}

void TPictureFileDialog::SetFilter(const std::vector<TFilterEntry>& Value) {
  Filter_ = Value;
  const QStringList filters = NameFilters(Filter_);
  setNameFilters(filters);
  if (!filters.isEmpty()) selectNameFilter(filters.front());
}

void TPictureFileDialog::SetInitialDir(const QString& Value) {
  if (!Value.isEmpty()) setDirectory(Value);
}

void TPictureFileDialog::SetFileName(const std::string& Value) {
  FileName_ = Value;
  selectFile(QString::fromStdString(Value));
}

bool TPictureFileDialog::Execute() {
  if (exec() != QDialog::Accepted) return false;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return false;
  FileName_ = files.front().toStdString();
  return true;
}

void TPictureFileDialog::PreviewFile(const QString& Path) {
  TPicture& picture = Preview_->Picture();
  PreviewSize_->clear();
  if (!QFileInfo(Path).isFile()) {
    picture.SetGraphic(static_cast<const TGraphic*>(nullptr));
    return;
  }
  try {
    picture.LoadFromFile(Path.toStdString());
    PreviewSize_->setText(QStringLiteral("%1 x %2").arg(picture.Width()).arg(picture.Height()));
  } catch (const std::exception&) {
    // A file that is no picture simply has no preview.
    picture.SetGraphic(static_cast<const TGraphic*>(nullptr));
  }
}

void TPictureFileDialog::showEvent(QShowEvent* Event) {
  QFileDialog::showEvent(Event);
  emit shown();
}

}  // namespace colvarin
