// The program's windows, created once at start-up in a fixed order and living
// until the program ends; other windows reach them through these references.
#pragma once

#include <memory>

namespace colvarin {

class TInformationForm;
class TMultipleForm;
class TPrincipalForm;
class TProposForm;
class TQuickReportImage;

extern TPrincipalForm* PrincipalForm;
extern TInformationForm* InformationForm;
extern TProposForm* ProposForm;
extern TQuickReportImage* QuickReportImage;
extern TMultipleForm* MultipleForm;

// Owns the windows; the references above point into it while it lives.
class TApplicationForms {
public:
  TApplicationForms();
  ~TApplicationForms();
  TApplicationForms(const TApplicationForms&) = delete;
  TApplicationForms& operator=(const TApplicationForms&) = delete;

private:
  std::unique_ptr<TPrincipalForm> Principal_;
  std::unique_ptr<TInformationForm> Information_;
  std::unique_ptr<TQuickReportImage> QuickReport_;
  std::unique_ptr<TProposForm> Propos_;
  std::unique_ptr<TMultipleForm> Multiple_;
};

}  // namespace colvarin
