// The main window's command handlers.
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

#include "app/Forms.h"
#include "app/HelpTopics.h"
#include "app/InformationForm.h"
#include "app/MultipleForm.h"
#include "app/PictureFileRead.h"
#include "app/PrincipalForm.h"
#include "app/ProposForm.h"
#include "app/RecentFiles.h"
#include "batch/PictureConversion.h"
#include "batch/SourcePicture.h"
#include "platform/Exceptions.h"
#include "ui/BackgroundWork.h"
#include "ui/ExTrackBar.h"
#include "ui/HelpContext.h"
#include "ui/HelpViewer.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"
#include "ui/PictureDialogs.h"

namespace colvarin {

namespace {

void ClearPicture(TPicture& Picture) { Picture.SetGraphic(static_cast<const TGraphic*>(nullptr)); }

QString NameOf(const std::string& FileName) { return QFileInfo(QString::fromStdString(FileName)).fileName(); }

struct TLoadedSource {
  std::unique_ptr<TBitmap> Source;
  // The pane's displayed copy, made on the worker too: a large picture's copy
  // costs a third of a second at 100 megapixels.
  std::unique_ptr<TBitmap> Shown;
  std::unique_ptr<TGIFImage> Animation;
};

// On the worker: the file as the pane's 24-bit source, and a GIF of several frames
// kept aside to be played.
TLoadedSource ReadSource(const std::string& FileName, TWorkProgress& Progress) {
  std::unique_ptr<TGraphic> loaded = ReadPictureFile(FileName, Progress);
  TLoadedSource result;
  result.Animation = TPictureView::AnimationOf(loaded.get());
  Progress.Report(QStringLiteral("Préparation de %1").arg(NameOf(FileName)));
  result.Source = SourceBitmapOf(std::move(loaded));
  result.Shown = std::make_unique<TBitmap>();
  result.Shown->Assign(result.Source.get());
  return result;
}

}  // namespace

// " Effacer " on the source pane: the adjustments stay.
void TPrincipalForm::Image6Click() {
  Image1->SetAnimation(nullptr);
  ClearPicture(Image1->PictureOriginal());
}

// " Rafraîchir ": back to the picture without adjustments; the file is not read again.
void TPrincipalForm::Image31Click() { ResetSliders(); }

void TPrincipalForm::Image8Click() {
  if (!RecentFiles_->Files().isEmpty()) OpenDialog1->setHistory(RecentFiles_->Files());
  const bool confirmed = OpenDialogRunner_ ? OpenDialogRunner_(*OpenDialog1) : OpenDialog1->Execute();
  if (confirmed) {
    OpenConfirmed(OpenDialog1->FileName());
    return;
  }
  ResetSliders();
}

void TPrincipalForm::OpenFile(const std::string& FileName) {
  OpenDialog1->SetFileName(FileName);
  OpenConfirmed(OpenDialog1->FileName());
}

void TPrincipalForm::OpenConfirmed(const std::string& FileName) {
  UpdateTitle();
  // Any error but an invalid picture leaves the command here, sliders untouched.
  LoadSourcePicture(FileName);
  ResetSliders();
}

void TPrincipalForm::LoadSourcePicture(const std::string& FileName) {
  TPicture& source = Image1->PictureOriginal();
  // The animation of the previous picture stops before that picture goes.
  Image1->SetAnimation(nullptr);
  ClearPicture(source);
  TLoadedSource loaded;
  try {
    loaded = Work_->Run<TLoadedSource>(QStringLiteral("Lecture de %1").arg(NameOf(FileName)),
                                       [FileName](TWorkProgress& Progress) { return ReadSource(FileName, Progress); });
  } catch (const EInvalidGraphic&) {
    // Not a picture this program reads: the pane stays empty and the sliders go back
    // to 0 as after any file chosen; the box says which file it was.
    ResetSliders();
    RaiseOpenFailure(FileName);
  } catch (...) {
    RaiseOpenFailure(FileName);
  }
  // The pane keeps a still copy of the picture; a GIF of several frames plays while
  // no slider adjusts it.
  Image1->SetAnimation(std::move(loaded.Animation));
  Image1->TakeSource(std::move(loaded.Source), std::move(loaded.Shown));
  UpdateSourceAnimation();
  RecentFiles_->Add(QString::fromStdString(FileName));
}

void TPrincipalForm::UpdateSourceAnimation() {
  Image1->ShowAnimation(TrackBarLUMINOSITE->Position() == 0 && TrackBarCONTRASTE->Position() == 0 &&
                        TrackBarSATURATION->Position() == 0);
}

void TPrincipalForm::ResetSliders() {
  TrackBarLUMINOSITE->SetPosition(0);
  TrackBarCONTRASTE->SetPosition(0);
  TrackBarSATURATION->SetPosition(0);
}

std::unique_ptr<TGIFImage> TPrincipalForm::ConvertToResultPane() {
  // The worker reads the pane's own picture: while it works the sliders are held and
  // every other command is refused, so the picture only gets painted, which reads it.
  TGraphic& adjusted = *Image1->Picture().Graphic();
  std::unique_ptr<TGIFImage> gif =
      Work_->Run<std::unique_ptr<TGIFImage>>(QStringLiteral("Conversion en GIF"), [&adjusted](TWorkProgress&) {
        // The settings are the program's own: octree palette with the system colours,
        // Floyd-Steinberg, LZW; the pane shows the picture already adjusted.
        return ConvertPicture(adjusted, TFileConversion{});
      });
  Image2->Picture().SetGraphic(gif.get());
  SetResultUnsaved(true);
  return gif;
}

// " Convertir ": the adjusted picture as a GIF in the result pane; no file is touched.
void TPrincipalForm::Image20Click() {
  if (Image1->Picture().Empty()) return;
  ConvertToResultPane();
}

void TPrincipalForm::PrepareSaveDialog() {
  const std::string& current = CurrentFileName();
  const size_t slash = current.find_last_of('/');
  const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
  if (slash != std::string::npos) SaveDialogGIF->SetInitialDir(QString::fromStdString(slash == 0 ? "/" : current.substr(0, slash)));
  // A picture pasted before any file was opened has no name to take from: a
  // visible one, rather than ".gif", which the file manager would hide.
  SaveDialogGIF->SetFileName(name.empty() ? std::string("image.gif") : GIFFileNameFor(name));
}

// " Enregistrer ": asks for the file, converts as " Convertir " and writes the GIF.
// The file is replaced only once the new one is complete, so a failed save keeps the old one.
void TPrincipalForm::Image23Click() {
  if (Image1->Picture().Empty()) return;
  PrepareSaveDialog();
  const bool confirmed = SaveDialogRunner_ ? SaveDialogRunner_(*SaveDialogGIF) : SaveDialogGIF->Execute();
  if (!confirmed) return;
  const std::unique_ptr<TGIFImage> gif = ConvertToResultPane();
  const std::string file = SaveDialogGIF->FileName();
  Work_->Run(QStringLiteral("Enregistrement de %1").arg(NameOf(file)), [&gif, &file](TWorkProgress&) { SaveGIF(*gif, file); });
  SetResultUnsaved(false);
}

// " Informer ": the adjusted picture with the facts of the file last opened.
void TPrincipalForm::Image29Click() {
  if (Image1->Picture().Empty() || CurrentFileName().empty() || InformationForm == nullptr) return;
  FillInformation(*InformationForm, Image1->Picture(), CurrentFileName());
  InformationForm->Execute();
}

// " Multiplier ": the batch window, shown modally.
void TPrincipalForm::Image34Click() {
  if (MultipleForm != nullptr) MultipleForm->exec();
}

void TPrincipalForm::Image12Click() { HHComp1->ShowIndex(); }

void TPrincipalForm::Image24Click() {
  if (ProposForm != nullptr) ProposForm->exec();
}

// " Effacer " on the result pane.
void TPrincipalForm::Image17Click() { ClearPicture(Image2->Picture()); }

void TPrincipalForm::PopupMenu1Popup() {
  if (CenteredMessageDlg(QStringLiteral("Voulez-vous vraiment quitter le programme ?           "), mtConfirmation,
                         mbYes | mbNo) == mrYes)
    emit terminateRequested();
}

void TPrincipalForm::TrackBarLUMINOSITEChange() {
  Image1->SetPicBrightness(TrackBarLUMINOSITE->Position());
  LabelLUMINOSITE->setText(QString::number(TrackBarLUMINOSITE->Position()));
  UpdateSourceAnimation();
}

void TPrincipalForm::TrackBarCONTRASTEChange() {
  Image1->SetPicContrast(TrackBarCONTRASTE->Position());
  LabelCONTRASTE->setText(QString::number(TrackBarCONTRASTE->Position()));
  UpdateSourceAnimation();
}

void TPrincipalForm::TrackBarSATURATIONChange() {
  Image1->SetPicSaturation(TrackBarSATURATION->Position());
  LabelSATURATION->setText(QString::number(TrackBarSATURATION->Position()));
  UpdateSourceAnimation();
}

// The sliders are worked with the mouse; the keyboard focus goes to the panel.
void TPrincipalForm::TrackBarLUMINOSITEEnter() { Panel1->setFocus(Qt::OtherFocusReason); }
void TPrincipalForm::TrackBarCONTRASTEEnter() { Panel1->setFocus(Qt::OtherFocusReason); }
void TPrincipalForm::TrackBarSATURATIONEnter() { Panel1->setFocus(Qt::OtherFocusReason); }

void TPrincipalForm::ShowContextHelp() { HHComp1->ShowPage(HelpPage(HelpContextFor(focusWidget(), this))); }

}  // namespace colvarin
