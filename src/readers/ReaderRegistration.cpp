/*
 * Ties file extensions and a clipboard format to the reader classes by handing each to TPicture
 * with a description and a TGraphicClass. The extra readers go through one table, built afresh by
 * ExtraReaderFormats on each call, so that registering and unregistering work from the same lines.
 * The PNG and PCX image classes are registered apart from that table, and the PNG step also gives
 * the icon code its decoder.
 */
#include "readers/ReaderRegistration.h"

#include <set>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Icon.h"
#include "readers/AutodeskGraphic.h"
#include "readers/CutGraphic.h"
#include "readers/GifGraphic.h"
#include "readers/PcdGraphic.h"
#include "readers/PcxGraphic.h"
#include "readers/PcxImage.h"
#include "readers/PngObject.h"
#include "readers/PpmGraphic.h"
#include "readers/PsdGraphic.h"
#include "readers/RlaGraphic.h"
#include "readers/SgiGraphic.h"
#include "readers/TargaGraphic.h"
#include "readers/TiffGraphic.h"

namespace colvarin {

void RegisterPNGObject() {
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", GraphicClassOf<TPNGObject>("TPNGObject"));
  // Icons hold their large images as PNG files.
  SetIconPngDecoder([](TStream& Png) -> std::unique_ptr<TGraphic> {
    // The caller receives ownership of a new picture; if the load throws, the unique_ptr frees the
    // half-read one.
    auto picture = std::make_unique<TPNGObject>();
    picture->LoadFromStream(Png);
    return picture;
  });
}

// The extra readers' lines; their order decides which class serves an extension.
std::vector<TReaderFormat> ExtraReaderFormats() {
  // The classes are made once up here because many lines share one: the Targa class alone serves
  // win, vst, vda, tga and icb.
  const TGraphicClass targa = GraphicClassOf<TTargaGraphic>("TTargaGraphic");
  const TGraphicClass bitmap = GraphicClassOf<TBitmap>("TBitmap");
  const TGraphicClass ppm = GraphicClassOf<TPPMGraphic>("TPPMGraphic");
  const TGraphicClass autodesk = GraphicClassOf<TAutodeskGraphic>("TAutodeskGraphic");
  const TGraphicClass pcd = GraphicClassOf<TPCDGraphic>("TPCDGraphic");
  const TGraphicClass tiff = GraphicClassOf<TTIFFGraphic>("TTIFFGraphic");
  const TGraphicClass psd = GraphicClassOf<TPSDGraphic>("TPSDGraphic");
  const TGraphicClass pcx = GraphicClassOf<TPCXGraphic>("TPCXGraphic");
  const TGraphicClass sgi = GraphicClassOf<TSGIGraphic>("TSGIGraphic");
  const TGraphicClass rla = GraphicClassOf<TRLAGraphic>("TRLAGraphic");
  const TGraphicClass cut = GraphicClassOf<TCUTGraphic>("TCUTGraphic");
  const TGraphicClass gif = GraphicClassOf<TGIFGraphic>("TGIFGraphic");
  return {
      {"win", "Truevision images", targa},
      {"vst", "Truevision images", targa},
      {"vda", "Truevision images", targa},
      {"tiff", "TIFF images", tiff},
      {"tif", "TIFF images", tiff},
      {"tga", "Truevision images", targa},
      {"sgi", "SGI true color images", sgi},
      {"scr", "Word 5.x screen capture images", pcx},
      {"rpf", "SGI Wavefront images", rla},
      {"rle", "Windows bitmap", bitmap},
      {"rla", "SGI Wavefront images", rla},
      {"rgba", "SGI true color images", sgi},
      {"rgb", "SGI true color images", sgi},
      {"psd", "Photoshop images", psd},
      {"ppm", "Portable pixel map images", ppm},
      {"pgm", "Portable grayscale images", ppm},
      {"pbm", "Portable b&w images", ppm},
      {"pic", "Autodesk images", autodesk},
      {"pcx", "ZSoft PCX images", pcx},
      {"pdd", "Photoshop images", psd},
      {"pcd", "Kodak Photo-CD images", pcd},
      {"pcc", "ZSoft PCC images", pcx},
      {"icb", "Truevision images", targa},
      {"gif", "CompuServe images", gif},
      {"dib", "Windows bitmap", bitmap},
      {"cut", "Dr. Halo images", cut},
      {"cel", "Autodesk images", autodesk},
      {"bw", "SGI black/white images", sgi},
  };
}

// Walks the table from top to bottom, so moving a line there changes the order in which TPicture
// receives the extensions.
void RegisterExtraReaders() {
  for (const TReaderFormat& format : ExtraReaderFormats())
    TPicture::RegisterFileFormat(format.Extension, format.Description, format.GraphicClass);
}

void UnregisterExtraReaders() {
  // The set reduces the table's lines to class names, so a class with five extensions, such as
  // TTargaGraphic, is unregistered once and not five times.
  std::set<std::string> classes;
  for (const TReaderFormat& format : ExtraReaderFormats())
    if (format.GraphicClass.Name != "TBitmap") classes.insert(format.GraphicClass.Name);
  for (const std::string& name : classes) TPicture::UnregisterGraphicClass(name);
}

void RegisterPCXImage() {
  // The extra table has a pcx line too, served by TPCXGraphic, so the order of this call and
  // RegisterExtraReaders matters for that extension.
  const TGraphicClass pcx = GraphicClassOf<TPCXImage>("TPCXImage");
  TPicture::RegisterFileFormat("pcx", "PCX V3.0+ image", pcx);
  TPicture::RegisterClipboardFormat(CF_PCX(), pcx);
}

}  // namespace colvarin
