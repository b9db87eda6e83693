#include "ui/PictureDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/FrenchFileColumns.h"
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

TPictureFileDialog::TPictureFileDialog(TKind Kind, QWidget* Parent) : QFileDialog(Parent) {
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
  setProxyModel(new TFrenchFileColumns(this));
  // Saving previews too: the GIF selected in the list is the one about to be replaced.
  BuildPreviewPane();
  if (auto* model = findChild<QFileSystemModel*>()) connect(model, &QFileSystemModel::directoryLoaded, this, [this] { FitColumns(); });
}

void TPictureFileDialog::BuildPreviewPane() {
  Preview_ = new TImageAdapter;
  PreviewSize_ = new QLabel;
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
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
  else
    pane->setParent(this);
  connect(this, &QFileDialog::currentChanged, this, &TPictureFileDialog::PreviewFile);
  // Saving: the name proposed or typed, or picked in the list, is the file that
  // would be replaced; the list only marks it, so the name is followed.
  if (acceptMode() == QFileDialog::AcceptSave)
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      connect(edit, &QLineEdit::textChanged, this, [this](const QString& Name) {
        if (!Name.isEmpty()) PreviewFile(directory().filePath(Name));
      });
}

void TPictureFileDialog::FitColumns() {
  auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
  if (tree == nullptr || tree->model() == nullptr) return;
  QHeaderView* header = tree->header();
  // Qt sizes the columns for English texts and dates; French ones are longer.
  for (int column = 1; column < header->count(); ++column) tree->resizeColumnToContents(column);
  const int names = std::clamp(std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0), header->sectionSizeHint(0)), 200, 360);
  header->resizeSection(0, names);
  const int missing = header->length() - tree->viewport()->width();
  if (missing <= 0) return;
  int wanted = width() + missing;
  if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width());
  resize(wanted, height());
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
  Chosen_.clear();
  if (exec() != QDialog::Accepted || Chosen_.isEmpty()) return false;
  FileName_ = Chosen_.toStdString();
  return true;
}

void TPictureFileDialog::accept() {
  // Qt gives the default extension to every name without a dot, even to a file
  // of that very name: such a file is taken as it is (the system loader reads it).
  const QString suffix = defaultSuffix();
  setDefaultSuffix(QString());
  const QStringList asTyped = selectedFiles();
  if (asTyped.isEmpty() || !QFileInfo(asTyped.front()).isFile()) setDefaultSuffix(suffix);
  const QStringList files = selectedFiles();
  Chosen_ = files.isEmpty() ? QString() : files.front();
  QFileDialog::accept();
  setDefaultSuffix(suffix);
}

void TPictureFileDialog::done(int Result) {
  // The name completion list is a window of its own: it would stay on screen
  // over the main window and take the next click.
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    if (QCompleter* completer = edit->completer(); completer != nullptr && completer->popup() != nullptr)
      completer->popup()->hide();
  // The preview's picture may be a large photo: it goes with the dialog rather
  // than staying in memory until the next time.
  ClearPreview();
  QFileDialog::done(Result);
}

void TPictureFileDialog::ClearPreview() {
  Preview_->Picture().SetGraphic(static_cast<const TGraphic*>(nullptr));
  PreviewSize_->clear();
}

void TPictureFileDialog::PreviewFile(const QString& Path) {
  TPicture& picture = Preview_->Picture();
  ClearPreview();
  if (!QFileInfo(Path).isFile()) return;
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
  FitColumns();
  emit shown();
}

}  // namespace colvarin
