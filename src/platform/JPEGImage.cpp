/*
 * Decodes JPEG data with libjpeg into a 24-bit bitmap and keeps the compressed bytes beside it.
 * Drawing uses the bitmap, while saving writes the kept bytes back, so nothing is encoded again.
 * Every libjpeg step that may fail runs inside Decompressor::Guarded, and Fail then turns the
 * stored message into an exception. Loading decodes into local objects first and replaces the
 * picture's state after success.
 */
#include "platform/JPEGImage.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/CheckedSize.h"
#include "platform/LoadBudget.h"
#include "platform/OutOfMemory.h"

namespace colvarin {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return and
// must not throw through libjpeg's C frames: it jumps back to Guarded, which
// turns the message into EJPEG once libjpeg's frames are gone.
struct ErrorManager {
  // Must stay the first member: OnErrorExit gets a pointer to it and casts that to the whole
  // structure.
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  int Code;
};

// The message is formatted before the jump, while cinfo still describes the error.
extern "C" void OnErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->Code = err->Pub.msg_code;
  (*err->Pub.format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

// Warnings (corrupt data, premature end) are tolerated, as libjpeg itself does.
extern "C" void OnEmitMessage(j_common_ptr, int) {}

class Decompressor {
public:
  // jpeg_std_error fills in every handler, so the two replacements come after it. cinfo.err must
  // be set before jpeg_create_decompress, which reports its own errors through it.
  Decompressor() {
    cinfo.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = OnErrorExit;
    Err.Pub.emit_message = OnEmitMessage;
    Err.Message[0] = '\0';
    Err.Code = 0;
    jpeg_create_decompress(&cinfo);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  // cinfo.err points into this very object, so a copy would report to the wrong one.
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  // Runs Step (libjpeg calls only, no objects with destructors); false when libjpeg gave up.
  template <class F>
  bool Guarded(F&& Step) {
    // setjmp returns 0 at first and 1 when OnErrorExit jumps back. The jump skips destructors, so
    // vectors and bitmaps are created outside Step. The target is valid only while this call is
    // running.
    if (setjmp(Err.Jump) != 0) return false;
    Step();
    return true;
  }

  [[noreturn]] void Fail() const {
    // Prefers libjpeg's own text and falls back to the bare error code.
    if (Err.Message[0] != '\0') throw EJPEG(Err.Message);
    throw EJPEG(Format(SJPEGError, {std::to_string(Err.Code)}));
  }

  jpeg_decompress_struct cinfo{};
  ErrorManager Err{};
};

// Every Huffman-coded block costs at least one bit; a picture that declares more
// blocks than its bytes can hold is refused before anything is allocated.
void CheckDeclaredSize(const jpeg_decompress_struct& cinfo, size_t DataSize) {
  // Counts 8 x 8 blocks, rounded up, for a single component. A 1000 x 1000 picture has 125 * 125 =
  // 15625 blocks and so needs at least 1954 bytes of data.
  const uint64_t blocks = ((uint64_t{cinfo.image_width} + 7) / 8) * ((uint64_t{cinfo.image_height} + 7) / 8);
  if (!cinfo.arith_code && blocks > uint64_t{DataSize} * 8)
    throw EJPEG("JPEG data too short for a " + std::to_string(cinfo.image_width) + " x " +
                std::to_string(cinfo.image_height) + " picture");
  const int64_t bytes = CheckedImageBytes(cinfo.image_width, cinfo.image_height, 24);
  // Arithmetic coding has no such floor: a few bytes can announce any size.
  if (cinfo.arith_code) TLoadBudget(kUnboundedCodecBytes).ChargePicture(bytes, cinfo.image_width, cinfo.image_height);
}

// CMYK to BGR. Adobe's files store the inks inverted (0 = full ink).
void CmykRowToBgr(std::span<const uint8_t> Cmyk, uint8_t* Bgr, bool Inverted) {
  const size_t n = Cmyk.size() / 4;
  for (size_t i = 0; i < n; ++i) {
    unsigned c = Cmyk[i * 4], m = Cmyk[i * 4 + 1], y = Cmyk[i * 4 + 2], k = Cmyk[i * 4 + 3];
    // Brings both conventions to 0 = full ink, so that one formula serves them.
    if (!Inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Each channel is the remaining light of its ink times that of black: y = 200 and k = 128 give
    // (25600 + 127) / 255 = 100. Without any ink all three come to 255, white.
    Bgr[i * 3] = static_cast<uint8_t>((y * k + 127) / 255);
    Bgr[i * 3 + 1] = static_cast<uint8_t>((m * k + 127) / 255);
    Bgr[i * 3 + 2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

}  // namespace

TPictureDimensions ReadJpegDimensions(std::span<const uint8_t> Data) {
  Decompressor d;
  jpeg_decompress_struct& cinfo = d.cinfo;
  if (!d.Guarded([&] {
        jpeg_mem_src(&cinfo, Data.data(), static_cast<unsigned long>(Data.size()));
        jpeg_read_header(&cinfo, TRUE);
      }))
    d.Fail();
  return {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
}

void DecodeJpeg(std::span<const uint8_t> Data, TBitmap& Bitmap, bool* Grayscale, bool* Progressive) {
  Decompressor d;
  jpeg_decompress_struct& cinfo = d.cinfo;
  // libjpeg's own buffers (whole-picture coefficients of progressive files) stay bounded too.
  cinfo.mem->max_memory_to_use = kMaxBitmapBytes;
  if (!d.Guarded([&] {
        jpeg_mem_src(&cinfo, Data.data(), static_cast<unsigned long>(Data.size()));
        jpeg_read_header(&cinfo, TRUE);
      }))
    d.Fail();
  CheckDeclaredSize(cinfo, Data.size());

  // YCCK is CMYK in another encoding, and libjpeg converts it. It does not go on to RGB, which is
  // why CmykRowToBgr exists.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  // Must be set between reading the header, which puts in defaults, and starting the
  // decompression. The BGR order matches the bitmap's 24-bit rows, so these pictures decode
  // straight into them.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  if (!d.Guarded([&] { jpeg_start_decompress(&cinfo); })) d.Fail();

  // The output size is valid only once decompression has started.
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  // libjpeg writes every row, even of a damaged file: the picture need not start white.
  TBitmap out = TBitmap::ZeroFilled(width, height, pf24bit);
  // One pointer per row, since libjpeg takes an array of rows. It is allocated here because an
  // error jump would skip its destructor inside the guarded step.
  std::vector<JSAMPROW> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = out.ScanLine(y);
  std::vector<uint8_t> cmykRow(cmyk ? static_cast<size_t>(width) * 4 : 0);

  const bool decoded = d.Guarded([&] {
    while (cinfo.output_scanline < cinfo.output_height) {
      const JDIMENSION y = cinfo.output_scanline;
      if (cmyk) {
        JSAMPROW row = cmykRow.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        CmykRowToBgr(cmykRow, rows[y], inverted);
      } else {
        // libjpeg may deliver fewer rows than asked for and advances output_scanline by those it
        // wrote, so the loop resumes there.
        jpeg_read_scanlines(&cinfo, rows.data() + y, cinfo.output_height - y);
      }
    }
    jpeg_finish_decompress(&cinfo);
  });
  if (!decoded) d.Fail();

  if (Grayscale) *Grayscale = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if (Progressive) *Progressive = cinfo.progressive_mode;
  // Reached only on success; after a failure the caller's bitmap is unchanged.
  Bitmap.TakeFrom(std::move(out));
}

TJPEGImage::TJPEGImage() : Bitmap_(std::make_unique<TBitmap>()) { Bitmap_->SetPixelFormat(pf24bit); }

TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::GetWidth() const { return Bitmap_->Width(); }
int TJPEGImage::GetHeight() const { return Bitmap_->Height(); }

void TJPEGImage::SetWidth(int) {
  throw EInvalidGraphicOperation("Impossible de modifier la taille d'une image JPEG");
}
void TJPEGImage::SetHeight(int Value) { SetWidth(Value); }

void TJPEGImage::Draw(TCanvas& Canvas, const TRect& Rect) {
  if (Empty()) return;
  Canvas.StretchBlt(Rect, *Bitmap_, Bounds(0, 0, Bitmap_->Width(), Bitmap_->Height()), Canvas.CopyMode);
}

namespace {

// Takes everything left in the stream as the JPEG, so any data stored after the picture would be
// swallowed too. The size is checked before memory is requested.
std::vector<uint8_t> ReadJpegFile(TStream& Stream) {
  const int64_t size = Stream.Remaining();
  if (size <= 0) throw EJPEG("Empty input file");
  if (static_cast<uint64_t>(size) > static_cast<uint64_t>(kMaxBitmapBytes)) throw EOutOfMemory(SOutOfMemory);
  std::vector<uint8_t> data = AllocateBytes(size);
  Stream.ReadBuffer(data.data(), size);
  return data;
}

}  // namespace

std::optional<TPictureDimensions> TJPEGImage::ReadDimensions(TStream& Stream) {
  return ReadJpegDimensions(ReadJpegFile(Stream));
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
  std::vector<uint8_t> data = ReadJpegFile(Stream);
  auto bitmap = std::make_unique<TBitmap>();
  bool grayscale = false, progressive = false;
  // Runs before any member changes, so an exception leaves the old picture and its bytes matching
  // each other.
  DecodeJpeg(data, *bitmap, &grayscale, &progressive);
  Data_ = std::move(data);
  Bitmap_ = std::move(bitmap);
  Grayscale_ = grayscale;
  Progressive_ = progressive;
  Changed();
}

// Hands the decoded pixels over without copying them. The compressed bytes go as well, so a later
// SaveToStream writes nothing.
TBitmap TJPEGImage::ReleaseBitmap() {
  TBitmap bitmap(std::move(*Bitmap_));
  Bitmap_->SetPixelFormat(pf24bit);
  // Swapping with a temporary frees the memory; clear() would keep the capacity.
  std::vector<uint8_t>().swap(Data_);
  Changed();
  return bitmap;
}

void TJPEGImage::SaveToStream(TStream& Stream) { Stream.WriteBuffer(Data_.data(), static_cast<int64_t>(Data_.size())); }

void TJPEGImage::Assign(const TPersistent* Source) {
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(Source)) {
    if (jpeg == this) return;
    Data_ = jpeg->Data_;
    auto bitmap = std::make_unique<TBitmap>();
    // Copies the decoded pixels along with the bytes, which saves decoding them again.
    bitmap->Assign(jpeg->Bitmap_.get());
    Bitmap_ = std::move(bitmap);
    Grayscale_ = jpeg->Grayscale_;
    Progressive_ = jpeg->Progressive_;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
    bitmap->Assign(Bitmap_.get());
    return;
  }
  TGraphic::AssignTo(Dest);
}

}  // namespace colvarin
