// The batch window's run: every picture of the source folder to a GIF in the
// destination folder, at the scale of the slider, one file after the other.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <filesystem>

#include "app/MultipleForm.h"
#include "batch/FolderRun.h"
#include "platform/Exceptions.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"

namespace colvarin {

namespace fs = std::filesystem;

namespace {

const QString kConfirmRun = QStringLiteral("Voulez-vous vraiment convertir les images ?           ");
const QString kBadSource = QStringLiteral("Le répertoire d' origine n' est pas valide !        ");
const QString kBadDestination = QStringLiteral("Le répertoire de destination n' est pas valide !     ");
const QString kUnknownFormat = QStringLiteral("Le format de l' image n' est pas reconnu !       ");

QString FileNameOf(const TConvertJob& Job) { return QString::fromStdString(fs::path(Job.Input).filename().string()); }

// The error_code overload makes a failed lookup count as "not a folder" instead of throwing.
bool IsFolder(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::is_directory(Path, ec);
}

}  // namespace

// Runs as one call from question to summary: check the folders, plan the jobs, convert, count the
// outcomes. RunStarted and RunDone report back during RunConvertJobs.
void TMultipleForm::Image18Click() {
  if (!Idle()) return;
  // The band is emptied before the question, so answering no also loses the last run's results.
  LVStatus->clear();
  LabelETAT->setText(QString());
  ProgressRUN->setRange(0, 1);
  ProgressRUN->setValue(0);
  if (Message(kConfirmRun, mtConfirmation, mbYes | mbNo) != mrYes) return;
  const std::string source = EPathSource->text().toStdString();
  const std::string destination = EPathDestination->text().toStdString();
  if (!IsFolder(source)) {
    Message(kBadSource, mtCustom, mbOK);
    return;
  }
  if (!IsFolder(destination)) {
    // One level only: the destination's parent must exist.
    std::error_code ec;
    // The second IsFolder check has the last word: the run starts only if the path now names a
    // folder.
    if (destination.empty() || !fs::create_directory(destination, ec) || !IsFolder(destination)) {
      Message(kBadDestination, mtCustom, mbOK);
      return;
    }
  }
  // The callbacks below hold references to jobs and failure, and the outcomes are read from jobs
  // after the run, so both must outlive RunConvertJobs.
  std::vector<TConvertJob> jobs = PlanFolderJobs(source, destination);
  TFileConversion settings;
  settings.Reader = TReaderChoice::NameEnding;
  settings.ScalePercent = TrackBarSCALE->Position();

  SetRunning(true);
  // The destructor restores the commands and the cursor on every way out, including the throw at
  // the end.
  struct TRunEnd {
    TMultipleForm& Form;
    ~TRunEnd() { Form.SetRunning(false); }
  } runEnd{*this};
  // With no jobs the maximum stays 1, because Qt shows a range of 0 to 0 as a busy indicator.
  ProgressRUN->setRange(0, std::max<int>(1, static_cast<int>(jobs.size())));
  std::string failure;
  TRunEvents events;
  events.Started = [&](const TConvertJob& Job, size_t Index) { RunStarted(Job, Index, jobs.size()); };
  events.Done = [&](const TConvertJob& Job, int) { return RunDone(Job, failure); };
  RunConvertJobs(jobs, settings, 1, events);

  int converted = 0, skipped = 0, notRun = 0;
  for (const TConvertJob& job : jobs) {
    if (job.Outcome == TJobOutcome::Converted) ++converted;
    if (job.Outcome == TJobOutcome::InvalidPicture) ++skipped;
    if (job.Outcome == TJobOutcome::NotRun) ++notRun;
  }
  // Failure is tested first, as a run ended by an error may also leave files not run. A cancel
  // request that leaves no file unrun still reads "Terminé".
  if (!failure.empty())
    LabelETAT->setText(QStringLiteral("Arrêt sur erreur : %1 converti(s), %2 non traité(s)").arg(converted).arg(notRun));
  else if (notRun > 0)
    LabelETAT->setText(QStringLiteral("Annulé : %1 converti(s), %2 non traité(s)").arg(converted).arg(notRun));
  else
    LabelETAT->setText(QStringLiteral("Terminé : %1 converti(s), %2 ignoré(s)").arg(converted).arg(skipped));
  // Any error but an invalid picture ends the run and reaches the standard error box.
  if (!failure.empty()) throw Exception(failure);
}

// Index counts from 0 and must stay below Count, or the unsigned remainder wraps. Index 2 of 10
// reads "fichier 3 sur 10, 7 restant(s)".
void TMultipleForm::RunStarted(const TConvertJob& Job, size_t Index, size_t Count) {
  LabelETAT->setText(QStringLiteral("%1 : fichier %2 sur %3, %4 restant(s)")
                         .arg(FileNameOf(Job))
                         .arg(Index + 1)
                         .arg(Count)
                         .arg(Count - Index - 1));
  // The tree owns the row. RunDone finds it again as the last one, which holds only while files
  // run one at a time.
  auto* row = new QTreeWidgetItem(LVStatus, {QString(), FileNameOf(Job), QString()});
  LVStatus->setCurrentItem(row);
  LVStatus->scrollToItem(row);
  // Lets the window repaint and a click on the cancel button arrive before the conversion starts.
  QApplication::processEvents();
}

bool TMultipleForm::RunDone(const TConvertJob& Job, std::string& Failure) {
  QTreeWidgetItem* row = LVStatus->topLevelItem(LVStatus->topLevelItemCount() - 1);
  // Skipped and failed files advance the bar too.
  ProgressRUN->setValue(ProgressRUN->value() + 1);
  switch (Job.Outcome) {
    case TJobOutcome::Converted:
      if (row) row->setText(0, QStringLiteral("OK"));
      if (row) row->setText(2, QStringLiteral("converti"));
      break;
    case TJobOutcome::InvalidPicture:
      if (row) row->setText(0, QStringLiteral("—"));
      if (row) row->setText(2, QStringLiteral("format non reconnu, ignoré"));
      Message(kUnknownFormat, mtCustom, mbOK);
      break;
    // Any other outcome hands its error to Image18Click through Failure and ends the run.
    default:
      if (row) row->setText(0, QStringLiteral("X"));
      if (row) row->setText(2, QString::fromStdString(Job.Error));
      Failure = Job.Error;
      return false;
  }
  // Pending clicks are handled before the flag is read, so a cancel made during this file stops
  // the run here.
  QApplication::processEvents();
  return !CancelRequested_;
}

void TMultipleForm::CancelRun() {
  if (!Running_) return;
  CancelRequested_ = true;
  // A second click would append the suffix to the label again.
  ButtonANNULER->setEnabled(false);
  LabelETAT->setText(LabelETAT->text() + QStringLiteral(" — annulation…"));
}

// Override cursors stack in Qt, so each call with true needs exactly one with false.
void TMultipleForm::SetRunning(bool Value) {
  Running_ = Value;
  // Cleared at both ends, so an old request can't stop the next run.
  CancelRequested_ = false;
  for (QWidget* command : std::initializer_list<QWidget*>{Image3, Image20, Image18, Image29, Image8, TrackBarSCALE,
                                                          ScrollBox1, Image1})
    command->setEnabled(!Value);
  ButtonANNULER->setEnabled(Value);
  if (Value)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace colvarin
