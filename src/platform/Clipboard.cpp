/*
 * Keeps clipboard data as byte runs keyed by format number and hands out numbers for named
 * formats. The clipboard object forwards storage to a replaceable back end, and its open count
 * only tracks nesting: reads and writes here don't require it to be open. Assigning a graphic
 * empties the back end, asks the graphic for its data and palette, then stores both. The name
 * table has its own lock, while the stored data has none here.
 */
#include "platform/Clipboard.h"

#include <algorithm>
#include <mutex>

#include "platform/Exceptions.h"
#include "platform/Graphic.h"
#include "platform/Picture.h"

namespace colvarin {

namespace {
struct FormatNames {
  std::mutex Lock;
  std::vector<std::string> Names;  // index i is format 0xC000 + i
};
// A local static is built on first use, so formats can be registered even while other globals are
// still being initialised.
FormatNames& Names() {
  static FormatNames names;
  return names;
}
constexpr TClipboardFormat kFirstRegistered = 0xC000;
}  // namespace

TClipboardFormat RegisterClipboardFormat(const std::string& Name) {
  FormatNames& n = Names();
  std::lock_guard lock(n.Lock);
  // The position in the list is the number: the third name registered becomes 0xC002. Entries must
  // therefore never be removed or reordered.
  for (size_t i = 0; i < n.Names.size(); ++i)
    if (n.Names[i] == Name) return static_cast<TClipboardFormat>(kFirstRegistered + i);
  n.Names.push_back(Name);
  return static_cast<TClipboardFormat>(kFirstRegistered + n.Names.size() - 1);
}

std::string GetClipboardFormatName(TClipboardFormat Format) {
  FormatNames& n = Names();
  std::lock_guard lock(n.Lock);
  if (Format < kFirstRegistered) return {};
  const size_t i = Format - kFirstRegistered;
  return i < n.Names.size() ? n.Names[i] : std::string();
}

void TInProcessClipboard::SetData(TClipboardFormat Format, TClipboardData Data) {
  // Replacing in place keeps one entry per format and preserves the order that Formats reports.
  for (auto& item : Items_)
    if (item.first == Format) {
      item.second = std::move(Data);
      return;
    }
  Items_.emplace_back(Format, std::move(Data));
}

std::optional<TClipboardData> TInProcessClipboard::GetData(TClipboardFormat Format) const {
  for (const auto& item : Items_)
    if (item.first == Format) return item.second;
  return std::nullopt;
}

bool TInProcessClipboard::HasFormat(TClipboardFormat Format) const {
  return std::any_of(Items_.begin(), Items_.end(), [&](const auto& item) { return item.first == Format; });
}

std::vector<TClipboardFormat> TInProcessClipboard::Formats() const {
  std::vector<TClipboardFormat> out;
  for (const auto& item : Items_) out.push_back(item.first);
  return out;
}

TClipboard::TClipboard() : Backend_(std::make_unique<TInProcessClipboard>()) {}

void TClipboard::Open() { ++OpenCount_; }

void TClipboard::Close() {
  if (OpenCount_ > 0) --OpenCount_;
}

void TClipboard::Clear() { Backend_->Clear(); }

bool TClipboard::HasFormat(TClipboardFormat Format) const { return Backend_->HasFormat(Format); }

std::vector<TClipboardFormat> TClipboard::Formats() const { return Backend_->Formats(); }

// Adds to what is already there without clearing, so several formats can be offered together. The
// catch keeps the open count balanced if the back end throws.
void TClipboard::SetAsHandle(TClipboardFormat Format, TClipboardData Data) {
  Open();
  try {
    Backend_->SetData(Format, std::move(Data));
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

std::optional<TClipboardData> TClipboard::GetAsHandle(TClipboardFormat Format) const {
  return Backend_->GetData(Format);
}

void TClipboard::SetPalette(const TPalette& Palette) {
  TClipboardData data;
  for (const TPaletteEntry& e : Palette.Entries()) data.insert(data.end(), {e.peRed, e.peGreen, e.peBlue, e.peFlags});
  SetAsHandle(CF_PALETTE, std::move(data));
}

std::unique_ptr<TPalette> TClipboard::GetPalette() const {
  const std::optional<TClipboardData> data = GetAsHandle(CF_PALETTE);
  if (!data) return nullptr;
  std::vector<TPaletteEntry> entries;
  // Reads whole four-byte entries and drops a leftover tail: 10 bytes give two entries. Data
  // present but empty gives an empty palette, whereas a missing format gives null.
  for (size_t i = 0; i + 3 < data->size() && entries.size() < kMaxPaletteEntries; i += 4)
    entries.push_back({(*data)[i], (*data)[i + 1], (*data)[i + 2], (*data)[i + 3]});
  return std::make_unique<TPalette>(std::move(entries));
}

void TClipboard::Assign(const TPersistent* Source) {
  TGraphic* graphic = nullptr;
  if (const auto* picture = dynamic_cast<const TPicture*>(Source))
    graphic = picture->Graphic();
  else
    graphic = const_cast<TGraphic*>(dynamic_cast<const TGraphic*>(Source));
  // Also reached for a null source or a picture without a graphic. Throwing before Open and Clear
  // leaves the current contents untouched.
  if (graphic == nullptr) throw EConvertError(Format(SAssignError, {Source ? Source->ClassName() : "nil", "TClipboard"}));
  Open();
  try {
    // Clearing comes first, so if saving the graphic throws, the old contents are already gone.
    Clear();
    TClipboardFormat format = 0;
    TClipboardData data;
    TPaletteHandle palette;
    graphic->SaveToClipboardFormat(format, data, palette);
    if (format != 0) Backend_->SetData(format, std::move(data));
    // SetPalette opens and closes again inside this pair, which the count allows for.
    if (palette) SetPalette(*palette);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

std::unique_ptr<TClipboardBackend> TClipboard::SetBackend(std::unique_ptr<TClipboardBackend> Backend) {
  // After the swap the parameter holds the previous back end, ready to return. Passing null
  // installs a fresh in-process one, so Backend_ is never left null; contents aren't carried over.
  std::swap(Backend, Backend_);
  if (!Backend_) Backend_ = std::make_unique<TInProcessClipboard>();
  return Backend;
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace colvarin
