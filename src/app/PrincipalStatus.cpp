// The main window while it works: the band says what a long command does and how
// far it is, the title names the file, and commands wait their turn.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "app/PrincipalForm.h"
#include "ui/BackgroundWork.h"
#include "ui/ErrorBox.h"
#include "ui/ImageAdapter.h"

namespace colvarin {

void TPrincipalForm::BuildStatus() {
  LabelETAT = new QLabel(Label5);
  LabelETAT->setObjectName(QStringLiteral("LabelETAT"));
  LabelETAT->setGeometry(8, 14, 754, 18);
  LabelETAT->setAlignment(Qt::AlignCenter);
  LabelETAT->setAccessibleDescription(QStringLiteral("État"));
  ProgressETAT = new QProgressBar(Label5);
  ProgressETAT->setObjectName(QStringLiteral("ProgressETAT"));
  ProgressETAT->setGeometry(235, 36, 300, 16);
  ProgressETAT->setAccessibleName(QStringLiteral("Progression"));
  ProgressETAT->setTextVisible(false);
  ProgressETAT->hide();
  connect(Work_, &TBackgroundWork::progressed, this, &TPrincipalForm::ShowProgress);
  connect(Work_, &TBackgroundWork::busyChanged, this, &TPrincipalForm::WorkBusy);
}

void TPrincipalForm::Guarded(const std::function<void()>& Command) {
  if (Work_->Busy()) {
    // Refused, not queued: the work in hand finishes first.
    QApplication::beep();
    return;
  }
  RunCommand(Command);
}

void TPrincipalForm::ShowProgress(const QString& Stage, int Percent, int ElapsedSeconds) {
  QString text = Stage;
  if (Percent >= 0)
    text += QStringLiteral(" %1 %").arg(Percent);
  else if (ElapsedSeconds > 0)
    text += QStringLiteral(" (%1 s)").arg(ElapsedSeconds);
  LabelETAT->setText(text);
  // Without a percentage the bar only shows that the work goes on.
  ProgressETAT->setRange(0, Percent >= 0 ? 100 : 0);
  if (Percent >= 0) ProgressETAT->setValue(Percent);
  ProgressETAT->show();
}

void TPrincipalForm::WorkBusy(bool Busy) {
  // The sliders change the picture a work may be reading.
  Panel1->setEnabled(!Busy);
  if (Busy) return;
  ProgressETAT->hide();
  LabelETAT->setText(AfterWork_);
  AfterWork_.clear();
}

void TPrincipalForm::UpdateTitle() {
  QString title = QStringLiteral("COLVARIN 1.2");
  if (!CurrentFileName().empty())
    title += QStringLiteral(" — ") + QFileInfo(QString::fromStdString(CurrentFileName())).fileName();
  if (ResultUnsaved_) title += QStringLiteral(" *");
  setWindowTitle(title);
}

void TPrincipalForm::SetResultUnsaved(bool Value) {
  ResultUnsaved_ = Value;
  UpdateTitle();
}

bool TPrincipalForm::ResultPaneFocused() const { return focusWidget() == Image2; }

}  // namespace colvarin
