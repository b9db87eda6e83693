// The About box: the program's name, version and what this build does.
#pragma once

#include <QDialog>
#include <QString>

namespace colvarin {

// A picture format the About box names, with an extension that opens it.
struct TAboutFormat {
  const char* Name;
  const char* Extension;
};

// One entry per format that opens and draws.
inline constexpr TAboutFormat kAboutFormats[] = {
    {"BMP", "bmp"}, {"ICO", "ico"},  {"JPEG", "jpg"},      {"GIF", "gif"}, {"PNG", "png"}, {"PCX", "pcx"},
    {"Targa", "tga"}, {"TIFF", "tif"}, {"Photoshop", "psd"}, {"PPM", "ppm"}, {"SGI", "sgi"},
    {"Photo CD", "pcd"}, {"RLA", "rla"}, {"Autodesk", "pic"},
    {"EMF", "emf"}, {"WMF", "wmf"},
};

// One line per feature.
inline constexpr const char* kAboutFeatures[] = {
    "Convertisseur d' images en GIF de 256 couleurs",
    "Luminosité, contraste et saturation réglables",
    "Presse-papiers et impression",
    "Informations sur l' image et son fichier",
    "Conversion de répertoires entiers",
    "Glisser-déposer, raccourcis clavier et fichiers récents",
    "Lecture et conversion sans figer la fenêtre",
    "Conversion en ligne de commande : colvarin-convert",
};

// The About box's text: the features, then the formats read.
QString AboutText();

class TProposForm : public QDialog {
  Q_OBJECT
public:
  explicit TProposForm(QWidget* Parent = nullptr);

protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;
};

}  // namespace colvarin
