/*
 * Holds one owned graphic at a time and finds the class to build it from through two shared lists,
 * keyed by file extension and by clipboard format. Loading looks up a class, creates an instance,
 * lets it read, and then hands it to SetGraphic, which attaches it and notifies. Attach ties the
 * graphic's events to the picture, so they must be untied before a graphic leaves its picture
 * alive. The lists are guarded by one mutex, and lookups return copies that stay usable after the
 * lock is gone.
 */
#include "platform/Picture.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace {

struct ClipboardEntry {
  TClipboardFormat Format;
  TGraphicClass GraphicClass;
};

struct Registries {
  std::mutex Lock;
  std::vector<TFileFormat> FileFormats;
  std::vector<ClipboardEntry> ClipboardFormats;
};

// Built on first use, so classes can register during static initialisation whatever the order of
// the source files.
Registries& TheRegistries() {
  static Registries registries;
  return registries;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 may be.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::string FileExtension(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = FileName.find_last_of('.');
  // A dot in a directory name does not count: "a.d/file" gives an empty result, while
  // "a.d/File.TAR.GZ" gives "gz". A name ending in a dot also gives an empty result.
  if (dot == std::string::npos || dot < nameStart) return {};
  return Lower(FileName.substr(dot + 1));
}

TPicture::~TPicture() = default;

// Destroys the previous graphic and overwrites any handlers the new one carried. The lambdas
// capture this, so the graphic must not outlive the picture with them still set.
void TPicture::Attach(std::unique_ptr<TGraphic> Graphic) {
  Graphic_ = std::move(Graphic);
  if (Graphic_) {
    Graphic_->OnChange = [this](TObject* Sender) { Changed(Sender); };
    Graphic_->OnProgress = [this](TObject* Sender, TProgressStage Stage, uint8_t Percent, bool Redraw,
                                  const TRect& R, const std::string& Msg) {
      // The picture's handler is looked up at the time of the event, so one assigned after
      // attaching still gets called.
      if (OnProgress) OnProgress(Sender, Stage, Percent, Redraw, R, Msg);
    };
  }
}

void TPicture::SetGraphic(const TGraphic* Value) {
  std::unique_ptr<TGraphic> copy;
  if (Value != nullptr) {
    copy = Value->NewInstance();
    // The copy is finished before Attach drops the old graphic. Value may therefore be the
    // picture's own graphic, and an exception here leaves the picture as it was.
    copy->Assign(Value);
  }
  Attach(std::move(copy));
  Changed(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value) {
  Attach(std::move(Value));
  Changed(this);
}

std::unique_ptr<TGraphic> TPicture::ReleaseGraphic() {
  if (Graphic_) {
    // Both handlers point back to this picture and would dangle once the caller owns the graphic.
    Graphic_->OnChange = nullptr;
    Graphic_->OnProgress = nullptr;
  }
  return std::move(Graphic_);
}

TBitmap& TPicture::Bitmap() {
  // The cast also yields null for an empty picture, so that case gets a new bitmap too. The
  // replacement fires OnChange; an existing bitmap is returned without notice.
  if (!dynamic_cast<TBitmap*>(Graphic_.get())) SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*Graphic_);
}

int TPicture::Width() const { return Graphic_ ? Graphic_->Width() : 0; }
int TPicture::Height() const { return Graphic_ ? Graphic_->Height() : 0; }

void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string ext = FileExtension(FileName);
  const std::optional<TFileFormat> format = FindFileFormat(ext);
  if (!format) throw EInvalidGraphic(Format(SUnknownExtension, {ext}));
  std::unique_ptr<TGraphic> graphic = format->GraphicClass.Create();
  // The new graphic is not attached yet, so it borrows a copy of the handler to report progress
  // while loading. Attach later replaces it with the forwarding one.
  graphic->OnProgress = OnProgress;
  graphic->LoadFromFile(FileName);
  SetGraphic(std::move(graphic));
}

std::optional<TPictureDimensions> TPicture::ReadDimensionsFromFile(const std::string& FileName) {
  const std::string ext = FileExtension(FileName);
  const std::optional<TFileFormat> format = FindFileFormat(ext);
  if (!format) throw EInvalidGraphic(Format(SUnknownExtension, {ext}));
  std::unique_ptr<TGraphic> graphic = format->GraphicClass.Create();
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  return graphic->ReadDimensions(stream);
}

void TPicture::SaveToFile(const std::string& FileName) {
  // An empty picture writes nothing and creates no file.
  if (Graphic_) Graphic_->SaveToFile(FileName);
}

void TPicture::LoadFromClipboardFormat(TClipboardFormat Format, const TClipboardData* Data,
                                       const TPalette* Palette) {
  const std::optional<TGraphicClass> cls = FindClipboardFormat(Format);
  if (!cls) throw EInvalidGraphic(SUnknownClipboardFormat);
  std::unique_ptr<TGraphic> graphic = cls->Create();
  graphic->LoadFromClipboardFormat(Format, Data, Palette);
  SetGraphic(std::move(graphic));
}

void TPicture::SaveToClipboardFormat(TClipboardFormat& Format, TClipboardData& Data,
                                     TPaletteHandle& Palette) {
  // With no graphic, the three output arguments keep the values the caller gave them.
  if (Graphic_) Graphic_->SaveToClipboardFormat(Format, Data, Palette);
}

bool TPicture::SupportsClipboardFormat(TClipboardFormat Format) {
  return FindClipboardFormat(Format).has_value();
}

void TPicture::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    SetGraphic(static_cast<const TGraphic*>(nullptr));
  } else if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    // Assigning a picture to itself is skipped, so it neither copies nor notifies.
    if (picture != this) SetGraphic(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) const {
  if (Graphic_ && dynamic_cast<TGraphic*>(Dest)) {
    Dest->Assign(Graphic_.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TPicture::Changed(TObject*) {
  // The original sender is dropped: listeners see the picture as the source, even when its graphic
  // raised the change.
  if (OnChange) OnChange(this);
}

void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                  const TGraphicClass& GraphicClass) {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  // Earlier entries for the same extension stay in the list. If A and then B register "bmp", B is
  // found; unregistering B brings A back.
  r.FileFormats.push_back({Lower(Extension), Description, GraphicClass});
}

void TPicture::RegisterClipboardFormat(TClipboardFormat Format, const TGraphicClass& GraphicClass) {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  r.ClipboardFormats.push_back({Format, GraphicClass});
}

void TPicture::UnregisterGraphicClass(const std::string& ClassName) {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  // Classes are matched by name, since std::function objects cannot be compared with each other.
  std::erase_if(r.FileFormats, [&](const TFileFormat& f) { return f.GraphicClass.Name == ClassName; });
  std::erase_if(r.ClipboardFormats,
                [&](const ClipboardEntry& f) { return f.GraphicClass.Name == ClassName; });
}

std::optional<TFileFormat> TPicture::FindFileFormat(const std::string& Extension) {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  const std::string ext = Lower(Extension);
  // The entry is copied while the lock is held; callers run its Create after the lock is released,
  // so a factory may use the registries itself.
  for (auto it = r.FileFormats.rbegin(); it != r.FileFormats.rend(); ++it)
    if (it->Extension == ext) return *it;
  return std::nullopt;
}

std::optional<TGraphicClass> TPicture::FindClipboardFormat(TClipboardFormat Format) {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  for (auto it = r.ClipboardFormats.rbegin(); it != r.ClipboardFormats.rend(); ++it)
    if (it->Format == Format) return it->GraphicClass;
  return std::nullopt;
}

std::vector<TFileFormat> TPicture::FileFormats() {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  return r.FileFormats;
}

void TPicture::ClearRegistrations() {
  Registries& r = TheRegistries();
  std::lock_guard lock(r.Lock);
  r.FileFormats.clear();
  r.ClipboardFormats.clear();
}

}  // namespace colvarin
