/*
 * Holds the file type lists that BuildDialogs gives to the open and save dialogs. Both are
 * function-local statics, built at the first call and returned by reference without copying.
 */
#include "app/OpenPictureFilter.h"

namespace colvarin {

const std::vector<TFilterEntry>& OpenPictureFilter() {
  // The first entry joins the patterns of the twelve below it, so a type added to the list needs
  // its pattern there too.
  static const std::vector<TFilterEntry> filter = {
      {" Toutes les images (*.*)", "*.bmp;*.emf;*.gif;*.jpg;*.pcd;*.pcx;*.png;*.psd;*.psp;*.tga;*.tif;*.wmf"},
      {" Images Bitmaps (*.BMP)", "*.bmp"},
      {" Images Enhanced Metafiles (*.EMF)", "*.emf"},
      {" Images Compuserve Graphical (*.GIF)", "*.gif"},
      {" Images File Interchange Format (*.JPG)", "*.jpg"},
      {" Images Kodak Photo CD (*.PCD)", "*.pcd"},
      {" Images Paintbrush (*.PCX)", "*.pcx"},
      {" Images Portable Network Graphic (*.PNG)", "*.png"},
      {" Images Adobe Photoshop (*.PSD)", "*.psd"},
      {" Images Paintshop (*.PSP)", "*.psp"},
      {" Images Truevision (*.TGA)", "*.tga"},
      {" Images Tagged Image Files (*.TIF)", "*.tif"},
      {" Windows Metafiles (*.WMF)", "*.wmf"},
  };
  return filter;
}

const std::vector<TFilterEntry>& SaveGIFFilter() {
  static const std::vector<TFilterEntry> filter = {{" Images Compuserve (*.GIF)", "*.gif"}};
  return filter;
}

}  // namespace colvarin
