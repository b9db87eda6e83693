// " Imprimer " of both panes: one A4 page on the default printer, after a question.
#include "app/Forms.h"
#include "app/PrincipalForm.h"
#include "app/QuickReportImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"

namespace colvarin {

namespace {

const QString kPrintQuestion = QStringLiteral("Voulez-vous vraiment imprimer cette image ?            ");

}  // namespace

void TPrincipalForm::PrintPicture(const TPicture& Shown, const TPicture& Printed) {
  if (Shown.Empty() || QuickReportImage == nullptr) return;
  if (CenteredMessageDlg(kPrintQuestion, mtConfirmation, mbYes | mbNo) != mrYes) return;
  QuickReportImage->QRImage1.SetPicture(Printed);
  QuickReportImage->Print();
}

// The source pane prints the picture as loaded, without the adjustments.
void TPrincipalForm::Image14Click() { PrintPicture(Image1->Picture(), Image1->PictureOriginal()); }

void TPrincipalForm::Image22Click() { PrintPicture(Image2->Picture(), Image2->Picture()); }

}  // namespace colvarin
