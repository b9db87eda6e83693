// The PNG image data chunk: inflates the image data of all consecutive IDAT
// chunks, undoes the filters and the interlacing, and fills the header's image.
#pragma once

#include "readers/PngChunks.h"

namespace colvarin {

class TChunkIDAT : public TChunk {
public:
  using TChunk::TChunk;
  std::string ClassName() const override { return "TChunkIDAT"; }

  // Reads this chunk and the IDAT chunks that follow it, as far as the image needs.
  void LoadFromStream(TStream& Stream, uint32_t Size) override;
};

}  // namespace colvarin
