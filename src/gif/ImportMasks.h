// Transparency of imported pictures: masks of icons and metafiles, and drawing
// such pictures onto a bitmap for the import.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Color.h"

namespace colvarin {

class TGIFSubImage;
class TIcon;
class TMetafile;

// Sizes the bitmap to the graphic, makes it 24-bit and draws the graphic at 0, 0.
void RenderGraphicOnBitmap(TBitmap& Bitmap, const TGraphic& Graphic);
// The same for a metafile, over a background filled with Color.
void RenderMetafileOn(TBitmap& Bitmap, const TMetafile& Metafile, TColor Color);
// Marks the pixels under the icon's AND mask transparent.
void ApplyIconMask(TGIFSubImage& Frame, const TIcon& Icon);
// Marks the pixels the metafile does not paint transparent.
void ApplyMetafileMask(TGIFSubImage& Frame, const TMetafile& Metafile);

}  // namespace colvarin
