/*
 * Builds the filter lists for the open and save dialogs. The open list starts with a catch-all
 * entry, whose patterns are the fixed ones plus those of the registered readers, followed by one
 * entry per named type.
 */
#include "app/OpenPictureFilter.h"

#include <algorithm>
#include <set>

#include "platform/Picture.h"

namespace colvarin {

namespace {

constexpr const char* kAllPictures = " Toutes les images (*.*)";
constexpr const char* kNamedPatterns = "*.bmp;*.emf;*.gif;*.jpg;*.pcd;*.pcx;*.png;*.psd;*.psp;*.tga;*.tif;*.wmf";

}  // namespace

std::vector<TFilterEntry> OpenPictureFilter() {
  // "Toutes les images" hides no file that opens: after the types named below
  // come the other extensions a reader is registered for (ico, jpeg, ppm, ...).
  std::string all = kNamedPatterns;
  std::set<std::string> listed;
  // Each pattern loses its leading "*.", so every one must begin with it. For "*.bmp;*.emf", start
  // 0 and end 5 give "bmp", then start becomes 6. After the last pattern, end is the text's size
  // and the loop stops.
  for (size_t start = 0; start < all.size();) {
    const size_t end = std::min(all.find(';', start), all.size());
    listed.insert(all.substr(start + 2, end - start - 2));
    start = end + 1;
  }
  // The insert fails for an extension already listed, so none is added twice.
  for (const TFileFormat& format : TPicture::FileFormats())
    if (!format.Extension.empty() && listed.insert(format.Extension).second) all += ";*." + format.Extension;
  return {
      {kAllPictures, all},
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
}

const std::vector<TFilterEntry>& SaveGIFFilter() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<TFilterEntry> filter = {{" Images Compuserve (*.GIF)", "*.gif"}};
  return filter;
}

}  // namespace colvarin
