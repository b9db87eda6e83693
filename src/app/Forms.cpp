/*
 * Creates the program's windows and publishes each through a global pointer as soon as it exists.
 * The main window comes first because three of the others take it as their Qt parent. At the end
 * each pointer is cleared before its window is destroyed, so the globals do not lead to a dying
 * window.
 */
#include "app/Forms.h"

#include <QApplication>

#include "app/InformationForm.h"
#include "app/MultipleForm.h"
#include "app/PrincipalForm.h"
#include "app/ProposForm.h"
#include "app/QuickReportImage.h"

namespace colvarin {

TPrincipalForm* PrincipalForm = nullptr;
TInformationForm* InformationForm = nullptr;
TProposForm* ProposForm = nullptr;
TQuickReportImage* QuickReportImage = nullptr;
TMultipleForm* MultipleForm = nullptr;

TApplicationForms::TApplicationForms() {
  // 1. The main window: the first one created.
  Principal_ = std::make_unique<TPrincipalForm>();
  PrincipalForm = Principal_.get();
  QObject::connect(PrincipalForm, &TPrincipalForm::terminateRequested, qApp, &QCoreApplication::quit);
  // 2. The picture information window.
  Information_ = std::make_unique<TInformationForm>(PrincipalForm);
  InformationForm = Information_.get();
  // 3. The print report.
  QuickReport_ = std::make_unique<TQuickReportImage>();
  QuickReportImage = QuickReport_.get();
  // 4. The About box.
  Propos_ = std::make_unique<TProposForm>(PrincipalForm);
  ProposForm = Propos_.get();
  // 5. The batch window.
  Multiple_ = std::make_unique<TMultipleForm>(PrincipalForm);
  MultipleForm = Multiple_.get();
}

TApplicationForms::~TApplicationForms() {
  // The children must go before the main window: a QWidget deletes the children it still has, and
  // their unique_ptr would then delete them a second time.
  MultipleForm = nullptr;
  Multiple_.reset();
  ProposForm = nullptr;
  Propos_.reset();
  QuickReportImage = nullptr;
  QuickReport_.reset();
  InformationForm = nullptr;
  Information_.reset();
  PrincipalForm = nullptr;
  Principal_.reset();
}

}  // namespace colvarin
