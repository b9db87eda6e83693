// The picture open and save dialogs: Qt's own file dialog with a preview pane
// of the selected file, placed relative to an owner window when shown.
#pragma once

#include <QFileDialog>
#include <string>
#include <vector>

class QLabel;

namespace colvarin {

class TImageAdapter;

struct TFilterEntry {
  std::string Description;
  std::string Pattern;  // patterns separated by ';'
};

// "Description|Pattern|Description|Pattern..." as one string.
std::string FilterString(const std::vector<TFilterEntry>& Filter);
// Qt's name filters for the entries ("Description (patterns)").
QStringList NameFilters(const std::vector<TFilterEntry>& Filter);

class TPictureFileDialog : public QFileDialog {
  Q_OBJECT
public:
  enum class TKind { Open, Save };

  TPictureFileDialog(TKind Kind, QWidget* Parent = nullptr);

  void SetFilter(const std::vector<TFilterEntry>& Value);
  const std::vector<TFilterEntry>& Filter() const { return Filter_; }
  // The extension given to a name typed without one (no dot), unless a file of
  // that very name is there.
  void SetDefaultExt(const QString& Value) { setDefaultSuffix(Value); }
  void SetInitialDir(const QString& Value);
  // The confirmed file (full path), or the proposed name before the dialog runs.
  const std::string& FileName() const { return FileName_; }
  void SetFileName(const std::string& Value);

  // Shows the dialog modally; true and FileName() set when confirmed.
  bool Execute();

  // The preview pane of the file selected in the list; emptied when the dialog closes.
  TImageAdapter* Preview() const { return Preview_; }
  // Shows the picture in the preview pane (nothing when it cannot be read).
  void PreviewFile(const QString& Path);

  // Confirms the name in the dialog, as the OK button and Return do.
  void accept() override;
  void done(int Result) override;

signals:
  // The dialog is about to appear: its owner may place it.
  void shown();

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void BuildPreviewPane();
  void ClearPreview();
  // Widens the dialog so that the detail view's columns read without scrolling.
  void FitColumns();

  std::vector<TFilterEntry> Filter_;
  std::string FileName_;
  QString Chosen_;
  TImageAdapter* Preview_ = nullptr;
  QLabel* PreviewSize_ = nullptr;
};

}  // namespace colvarin
