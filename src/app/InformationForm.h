// The information window: a picture with its file's name, folder, format,
// modification date, width, height and size.
#pragma once

#include <QDialog>
#include <string>

class QLabel;

namespace colvarin {

class TImageAdapter;
class TPicture;

class TInformationForm : public QDialog {
  Q_OBJECT
public:
  explicit TInformationForm(QWidget* Parent = nullptr);

  TImageAdapter* Image1;
  QWidget* Panel1;
  QLabel* Label15;  // "Nom"
  QLabel* Label3;   // "Répertoire"
  QLabel* Label16;  // "Format"
  QLabel* Label17;  // "Date de modification"
  QLabel* Label18;  // "Largeur"
  QLabel* Label20;  // "Hauteur"
  QLabel* Label21;  // "Taille"
  QLabel* LabelNOM;
  QLabel* LabelREPERTOIRE;
  QLabel* LabelFORMAT;
  QLabel* LabelDATE;
  QLabel* LabelLARGEUR;
  QLabel* LabelHAUTEUR;
  QLabel* LabelTAILLE;

  // Shows the window modally until its close box or a right click closes it.
  void Execute();
  // A right click anywhere on the window closes it.
  void PopupMenu1Popup();

protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
};

// Fills the window from a picture and the file it describes: the window gets a
// copy of the picture and its size; name, folder, format, size and date are the
// file's. An extension without a format name and a missing file leave those
// labels empty (a missing file reads 0 octets) rather than stale or failing.
void FillInformation(TInformationForm& Form, const TPicture& Picture, const std::string& FileName);

}  // namespace colvarin
