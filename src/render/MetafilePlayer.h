// Draws metafiles for the platform's TMetafile: both programs install the player at
// start-up, so that any canvas can draw a metafile with no window and no display.
#pragma once

#include "platform/Canvas.h"
#include "platform/Metafile.h"

namespace colvarin {

// Plays Metafile into Rect of the canvas's bitmap (clipped to Rect and the bitmap).
// Invalid records raise EInvalidGraphic and leave the bitmap as it was.
void PlayMetafile(const TMetafile& Metafile, TCanvas& Canvas, const TRect& Rect);

// Makes PlayMetafile the platform's metafile renderer.
void InstallMetafilePlayer();

}  // namespace colvarin
