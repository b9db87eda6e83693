// The clipboard: numbered formats, registered named formats and a back end
// that holds the data (in-process here; the desktop program installs Qt's).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Palette.h"
#include "platform/Types.h"

namespace colvarin {

using TClipboardFormat = uint16_t;
// Standard formats. Bitmap data is a whole Windows bitmap file; palette data is a
// run of palette entries (red, green, blue, flags).
constexpr TClipboardFormat CF_TEXT = 1;
constexpr TClipboardFormat CF_BITMAP = 2;
constexpr TClipboardFormat CF_DIB = 8;
constexpr TClipboardFormat CF_PALETTE = 9;

// Registers a named format (the same name always gives the same number, 0xC000 and up).
TClipboardFormat RegisterClipboardFormat(const std::string& Name);
// The name of a registered format; empty for the standard ones and unknown numbers.
std::string GetClipboardFormatName(TClipboardFormat Format);

using TClipboardData = std::vector<uint8_t>;

class TClipboardBackend {
public:
  virtual ~TClipboardBackend() = default;
  virtual void Clear() = 0;
  virtual void SetData(TClipboardFormat Format, TClipboardData Data) = 0;
  virtual std::optional<TClipboardData> GetData(TClipboardFormat Format) const = 0;
  virtual bool HasFormat(TClipboardFormat Format) const = 0;
  virtual std::vector<TClipboardFormat> Formats() const = 0;
};

// Keeps the data in this process: for tests and programs without a desktop.
class TInProcessClipboard : public TClipboardBackend {
public:
  void Clear() override { Items_.clear(); }
  void SetData(TClipboardFormat Format, TClipboardData Data) override;
  std::optional<TClipboardData> GetData(TClipboardFormat Format) const override;
  bool HasFormat(TClipboardFormat Format) const override;
  std::vector<TClipboardFormat> Formats() const override;

private:
  std::vector<std::pair<TClipboardFormat, TClipboardData>> Items_;
};

class TPersistent;

// The process-wide clipboard. Open/Close nest; Assign of a picture or graphic
// empties the clipboard and lets the graphic put its formats on it.
class TClipboard {
public:
  TClipboard();
  void Open();
  void Close();
  bool IsOpen() const { return OpenCount_ > 0; }
  void Clear();
  bool HasFormat(TClipboardFormat Format) const;
  std::vector<TClipboardFormat> Formats() const;
  void SetAsHandle(TClipboardFormat Format, TClipboardData Data);
  std::optional<TClipboardData> GetAsHandle(TClipboardFormat Format) const;
  void SetPalette(const TPalette& Palette);
  std::unique_ptr<TPalette> GetPalette() const;
  // Puts a TGraphic or the graphic of a TPicture on the clipboard.
  void Assign(const TPersistent* Source);

  // Installs a back end (ownership passes); returns the previous one.
  std::unique_ptr<TClipboardBackend> SetBackend(std::unique_ptr<TClipboardBackend> Backend);
  TClipboardBackend& Backend() { return *Backend_; }

private:
  std::unique_ptr<TClipboardBackend> Backend_;
  int OpenCount_ = 0;
};

TClipboard& Clipboard();

}  // namespace colvarin
