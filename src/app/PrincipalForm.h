// The main window: the source pane with its three adjustment sliders, the
// result pane, and the icons of every command.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/MessageDialog.h"

class QLabel;
class QMenu;
class QProgressBar;

namespace colvarin {

class TBackgroundWork;
class TExTrackBar;
class TGIFImage;
class THelpViewer;
class TIconImage;
class TImageAdapter;
class TImageColorizer;
class TPictureFileDialog;
class TPicture;
class TRecentFiles;

class TPrincipalForm : public QWidget {
  Q_OBJECT
public:
  explicit TPrincipalForm(QWidget* Parent = nullptr);
  ~TPrincipalForm() override;

  // Panes.
  TImageColorizer* Image1;
  TImageAdapter* Image2;
  // Left column: commands on the source pane.
  TIconImage* Image6;   // " Effacer "
  TIconImage* Image31;  // " Rafraîchir "
  TIconImage* Image4;   // " Couper "
  TIconImage* Image32;  // " Copier "
  TIconImage* Image5;   // " Coller "
  TIconImage* Image14;  // " Imprimer "
  // Middle column.
  TIconImage* Image8;   // " Ouvrir "
  TIconImage* Image20;  // " Convertir "
  TIconImage* Image23;  // " Enregistrer "
  TIconImage* Image29;  // " Informer "
  TIconImage* Image34;  // " Multiplier "
  TIconImage* Image12;  // help
  TIconImage* Image24;  // " A propos "
  TIconImage* Image18;  // " Quitter "
  // Right column: commands on the result pane.
  TIconImage* Image17;  // " Effacer "
  TIconImage* Image33;  // " Restaurer "
  TIconImage* Image7;   // " Couper "
  TIconImage* Image9;   // " Copier "
  TIconImage* Image10;  // " Coller "
  TIconImage* Image22;  // " Imprimer "
  // Slider band.
  QWidget* Panel1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* LabelLUMINOSITE;
  QLabel* LabelCONTRASTE;
  QLabel* LabelSATURATION;
  TExTrackBar* TrackBarLUMINOSITE;
  TExTrackBar* TrackBarCONTRASTE;
  TExTrackBar* TrackBarSATURATION;
  QLabel* Label5;
  // In the band: what a long command is doing, and how far it is.
  QLabel* LabelETAT;
  QProgressBar* ProgressETAT;
  // Dialogs and help.
  TPictureFileDialog* OpenDialog1;
  TPictureFileDialog* SaveDialogGIF;
  THelpViewer* HHComp1;

  // The modal question box, centred over this window; returns the button pressed.
  TModalResult CenteredMessageDlg(const QString& Message, TMsgDlgType Kind, TMsgDlgButtons Buttons);

  // Command handlers.
  void Image6Click();
  void Image31Click();
  void Image4Click();
  void Image32Click();
  void Image5Click();
  void Image14Click();
  void Image8Click();
  void Image20Click();
  void Image23Click();
  void Image29Click();
  void Image34Click();
  void Image12Click();
  void Image24Click();
  void Image17Click();
  void Image7Click();
  void Image9Click();
  void Image10Click();
  void Image22Click();
  void PopupMenu1Popup();
  void TrackBarLUMINOSITEChange();
  void TrackBarCONTRASTEChange();
  void TrackBarSATURATIONChange();
  void TrackBarLUMINOSITEEnter();
  void TrackBarCONTRASTEEnter();
  void TrackBarSATURATIONEnter();
  void OpenDialog1Show();
  void SaveDialogGIFShow();
  // F1: the help topic of the focused control.
  void ShowContextHelp();

  // The path last confirmed in the open dialog; empty until the first.
  const std::string& CurrentFileName() const;

  // Opens a file as " Ouvrir " does once its dialog is confirmed (a drop, a recent file).
  void OpenFile(const std::string& FileName);
  // Shows a GIF file in the result pane (a GIF dropped there).
  void ShowResultFile(const std::string& FileName);
  // Files dropped on the window: the first opens (a GIF dropped on the result pane
  // shows there), the others are said to be ignored.
  void DropFiles(const std::vector<std::string>& FileNames, const QPoint& Where);

  // Reading and converting run here, off the GUI thread.
  TBackgroundWork& Work() const { return *Work_; }
  // The pictures last opened, newest first; the menu " Ouvrir " offers on a right click.
  TRecentFiles& RecentFiles() const { return *RecentFiles_; }
  QMenu* RecentMenu() const { return RecentMenu_; }
  // Whether the result pane holds a GIF made here and not saved since.
  bool ResultUnsaved() const { return ResultUnsaved_; }

  // Seams for code that drives the window without a user: how questions are
  // answered and how the open dialog is run (true: a file was confirmed; the
  // runner may set the dialog's file name). Empty functions restore the dialogs.
  using TQuestionRunner = std::function<TModalResult(const QString&, TMsgDlgType, TMsgDlgButtons)>;
  void SetQuestionRunner(TQuestionRunner Runner) { QuestionRunner_ = std::move(Runner); }
  using TFileDialogRunner = std::function<bool(TPictureFileDialog&)>;
  void SetOpenDialogRunner(TFileDialogRunner Runner) { OpenDialogRunner_ = std::move(Runner); }
  void SetSaveDialogRunner(TFileDialogRunner Runner) { SaveDialogRunner_ = std::move(Runner); }

signals:
  // The user confirmed quitting; the application ends its event loop.
  void terminateRequested();

protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  void BuildPanes();
  void BuildIcons();
  void BuildSliders();
  void BuildBand();
  void BuildDialogs();
  void BuildStatus();
  void BuildShortcuts();
  void BuildRecentMenu();
  // A command of an icon, a key or a drop: refused while a work runs, its errors shown.
  void Guarded(const std::function<void()>& Command);
  void ShowProgress(const QString& Stage, int Percent, int ElapsedSeconds);
  void WorkBusy(bool Busy);
  // The title names the current file and marks a GIF not saved yet.
  void UpdateTitle();
  void SetResultUnsaved(bool Value);
  // The pane a clipboard or print key acts on: the focused one, else the source.
  bool ResultPaneFocused() const;
  void Wire(TIconImage* Icon, void (TPrincipalForm::*Handler)());
  void PlaceDialog(QWidget* Dialog);
  // Step of "Ouvrir" after the dialog: the file becomes the source picture.
  void LoadSourcePicture(const std::string& FileName);
  // After " Ouvrir ": the file becomes the source, the sliders go back to 0.
  void OpenConfirmed(const std::string& FileName);
  void ResetSliders();
  // The left pane plays a GIF of several frames while it shows it without adjustments.
  void UpdateSourceAnimation();
  // The adjusted picture as a GIF, shown in the result pane (its own copy).
  std::unique_ptr<TGIFImage> ConvertToResultPane();
  // Folder and proposed name of the save dialog, from the current file name.
  void PrepareSaveDialog();
  // " Imprimer ": asks, then prints Printed when the pane shows a picture.
  void PrintPicture(const TPicture& Shown, const TPicture& Printed);

  TQuestionRunner QuestionRunner_;
  TFileDialogRunner OpenDialogRunner_;
  TFileDialogRunner SaveDialogRunner_;
  bool Centered_ = false;
  TBackgroundWork* Work_;
  std::unique_ptr<TRecentFiles> RecentFiles_;
  QMenu* RecentMenu_ = nullptr;
  bool ResultUnsaved_ = false;
  // Said in the band once the work of a drop is done.
  QString AfterWork_;
};

}  // namespace colvarin
