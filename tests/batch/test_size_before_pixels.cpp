// A picture too large for a GIF is refused from its header, before its pixels are
// decoded: a few bytes that declare a huge picture cost no memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "batch/PictureConversion.h"
#include "platform/Picture.h"
#include "platform/PlatformRegistration.h"
#include "readers/PngErrors.h"
#include "readers/PngObject.h"
#include "platform/Exceptions.h"
#include "support/ByteWriter.h"
#include "support/TallPicture.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

using test::Bytes;

void PutChunk(Bytes& Out, const char* Type, const Bytes& Data) {
  test::PutBE32(Out, static_cast<uint32_t>(Data.size()));
  Bytes typed(Type, Type + 4);
  test::Append(typed, Data);
  test::Append(Out, typed);
  test::PutBE32(Out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// An RGB PNG that declares Width x Height pixels and holds no image data at all:
// decoding it would fail on its data, so only a refusal from the header gives
// the size message.
Bytes PngWithoutData(uint32_t Width, uint32_t Height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  test::PutBE32(header, Width);
  test::PutBE32(header, Height);
  test::Append(header, {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IEND", {});
  return png;
}

struct Refusal {
  std::string Message;
  long PeakKilobytes = 0;
};

// Converts in a child process, so that its peak memory is the conversion's alone.
Refusal ConvertInChild(const std::string& FileName, int ScalePercent) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return {"no pipe", 0};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    std::string message = "converted";
    try {
      TFileConversion settings;
      settings.ScalePercent = ScalePercent;
      ConvertPictureFile(FileName, settings);
    } catch (const Exception& e) {
      message = e.Message();
    }
    (void)!write(pipe_[1], message.data(), message.size());
    _exit(0);
  }
  close(pipe_[1]);
  Refusal refusal;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_[0], buffer, sizeof buffer)) > 0;) refusal.Message.append(buffer, static_cast<size_t>(n));
  close(pipe_[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  refusal.PeakKilobytes = usage.ru_maxrss;
  return refusal;
}

TEST(SizeBeforePixels, AHugePictureIsRefusedFromItsHeader) {
  RegisterPlatformGraphics();
  TPicture::RegisterFileFormat("png", "PNG", GraphicClassOf<TPNGObject>("TPNGObject"));
  test::TempDir dir;
  struct Case {
    const char* Name;
    Bytes File;
    int Scale;
    const char* Message;
  } cases[] = {
      {"tall.bmp", test::TallRunLengthBmp(12, 10'747'911), 100,
       "Image too large for GIF: 12 x 10747911 pixels (at most 65535 in each direction)"},
      // Scaled, the size that is refused is the size the GIF would have.
      {"wide.bmp", test::TallRunLengthBmp(200'000, 10), 40,
       "Image too large for GIF: 80000 x 4 pixels (at most 65535 in each direction)"},
      // Past the PNG reader's own limit, its header refuses it at any scale.
      {"wide.png", PngWithoutData(70000, 10), 40, EPNGSizeExceedsText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::WriteBytes(dir.File(c.Name), c.File);
    const Refusal refusal = ConvertInChild(dir.File(c.Name), c.Scale);
    EXPECT_EQ(refusal.Message, c.Message);
#if !defined(__SANITIZE_ADDRESS__)
    // Decoding 12 x 10747911 pixels takes hundreds of megabytes.
    EXPECT_LT(refusal.PeakKilobytes, 64 * 1024);
#endif
  }
  // A scale that brings the picture under the limit lets the reader decide: this
  // PNG's missing image data is its error.
  test::WriteBytes(dir.File("fits.png"), PngWithoutData(60000, 10));
  const std::string fits = ConvertInChild(dir.File("fits.png"), 100).Message;
  EXPECT_FALSE(fits.empty()) << "the child reports its outcome";
  EXPECT_NE(fits, "converted");
  EXPECT_EQ(fits.rfind("Image too large for GIF", 0), std::string::npos) << fits;
}

}  // namespace
}  // namespace colvarin
