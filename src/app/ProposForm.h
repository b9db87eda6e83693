// The About box: the program's name, version and credits.
#pragma once

#include <QDialog>

namespace colvarin {

class TProposForm : public QDialog {
  Q_OBJECT
public:
  explicit TProposForm(QWidget* Parent = nullptr);

protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;
};

}  // namespace colvarin
