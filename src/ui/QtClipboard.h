// The desktop clipboard behind the platform's clipboard object: the bitmap
// format travels as an image, the other formats as MIME types.
#pragma once

#include <QString>
#include <map>

#include "platform/Clipboard.h"

namespace colvarin {

// The MIME type that carries a clipboard format ("GIF Image": image/gif);
// empty for the bitmap format, which travels as an image.
QString MimeTypeOf(TClipboardFormat Format);

class TQtClipboardBackend : public TClipboardBackend {
public:
  void Clear() override;
  void SetData(TClipboardFormat Format, TClipboardData Data) override;
  std::optional<TClipboardData> GetData(TClipboardFormat Format) const override;
  bool HasFormat(TClipboardFormat Format) const override;
  std::vector<TClipboardFormat> Formats() const override;

private:
  void Publish();
  // What this program put on the clipboard since it was last cleared; the
  // system clipboard holds every format at once, so each addition republishes all.
  std::map<TClipboardFormat, TClipboardData> Items_;
};

}  // namespace colvarin
