// The batch window: a folder's pictures as thumbnails, a preview at the chosen
// scale, and the run that converts the whole folder to GIF files.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/MessageDialog.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTreeWidget;

namespace colvarin {

class TBackgroundWork;
class TBitmap;
class TExTrackBar;
class TIconImage;
class TImageAdapter;
class TPicture;
class TThumbnailImage;
struct TConvertJob;

class TMultipleForm : public QDialog {
  Q_OBJECT
public:
  explicit TMultipleForm(QWidget* Parent = nullptr);
  ~TMultipleForm() override;

  QScrollArea* ScrollBox1;
  TImageAdapter* Image1;      // preview
  TIconImage* Image3;         // " Ouvrir ": the source folder
  TIconImage* Image20;        // " Sélectionner  ": the destination folder
  TIconImage* Image18;        // " Enregistrer ": the run
  TIconImage* Image29;        // " Informer "
  TIconImage* Image8;         // " Effacer "
  QWidget* Panel1;
  QLabel* LabelSCALER;
  QLabel* LabelREDUCTION;
  TExTrackBar* TrackBarSCALE;
  // The run's band: the folders, where the run is, and what each file gave.
  QWidget* PanelRUN;
  QLineEdit* EPathSource;
  QLineEdit* EPathDestination;
  QLabel* LabelETAT;
  QProgressBar* ProgressRUN;
  QPushButton* ButtonANNULER;
  QTreeWidget* LVStatus;

  // The listed pictures (full paths) and their thumbnails, in the same order.
  const std::vector<std::string>& FileList() const { return FileList_; }
  const std::vector<TThumbnailImage*>& Thumbnails() const { return Thumbnails_; }
  bool Running() const { return Running_; }
  // Thumbnails and the preview are read here, off the GUI thread.
  TBackgroundWork& Work() const { return *Work_; }

  // Handlers.
  void Image3Click();
  void Image20Click();
  void Image18Click();
  void Image29Click();
  void Image8Click();
  void MDown(int Tag);
  void TrackBarSCALEChange();
  void TrackBarSCALEEnter();
  void PopupMenu1Popup();
  // Asks the run to stop once the file it is on is done.
  void CancelRun();
  // Folder becomes the source, as when " Ouvrir " chose it (a folder dropped on the window).
  void ChooseSource(const QString& Folder);

  // Seams for code that drives the window without a user: how a folder is
  // chosen (the title given; an empty text cancels) and how questions and
  // messages are answered. Empty functions restore the dialogs.
  using TFolderRunner = std::function<QString(const QString& Title)>;
  void SetFolderRunner(TFolderRunner Runner) { FolderRunner_ = std::move(Runner); }
  using TMessageRunner = std::function<TModalResult(const QString&, TMsgDlgType, TMsgDlgButtons)>;
  void SetMessageRunner(TMessageRunner Runner) { MessageRunner_ = std::move(Runner); }

protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void reject() override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  void BuildIcons();
  void BuildScale();
  void BuildRunBand();
  void BuildKeys();
  // Whether a command may start now: not during a run or while thumbnails are made.
  bool Idle() const;
  QString ChooseFolder(const QString& Title);
  TModalResult Message(const QString& Text, TMsgDlgType Kind, TMsgDlgButtons Buttons);
  void ListThumbnails(const std::string& Folder);
  void ClearThumbnails();
  // The thumbnails are made on the worker, one after the other, and each is shown
  // as soon as it is made.
  void MakeThumbnails();
  void ClearPreview();
  void ShowReduction();
  void SetRunning(bool Value);
  // One file of the run is about to start or is done; false ends the run.
  void RunStarted(const TConvertJob& Job, size_t Index, size_t Count);
  bool RunDone(const TConvertJob& Job, std::string& Failure);

  std::vector<std::string> FileList_;
  std::vector<TThumbnailImage*> Thumbnails_;
  std::unique_ptr<TPicture> WorkPicture_;
  std::unique_ptr<TBitmap> WorkBitmap_;
  TFolderRunner FolderRunner_;
  TMessageRunner MessageRunner_;
  bool Running_ = false;
  bool CancelRequested_ = false;
  bool Centered_ = false;
  TBackgroundWork* Work_;
};

}  // namespace colvarin
