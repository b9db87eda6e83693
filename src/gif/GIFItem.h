// The base of every block of a GIF picture, the owning list of blocks and the trailer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gif/GIFSettings.h"
#include "platform/Stream.h"

namespace colvarin {

class TGIFImage;

class TGIFItem : public TPersistent {
public:
  explicit TGIFItem(TGIFImage* Picture) : Picture_(Picture) {}
  TGIFItem(const TGIFItem&) = delete;
  TGIFItem& operator=(const TGIFItem&) = delete;
  std::string ClassName() const override { return "TGIFItem"; }

  TGIFImage* Picture() const { return Picture_; }
  virtual TGIFFileVersion FileVersion() const { return fv87a; }
  // Passes the warning to the picture, with this item as sender.
  virtual void ReportWarning(int Severity, const std::string& Message);
  virtual void SaveToStream(TStream& Stream) = 0;
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void SaveToFile(const std::string& FileName);
  virtual void LoadFromFile(const std::string& FileName);

protected:
  TGIFImage* Picture_;
};

class TGIFTrailer : public TGIFItem {
public:
  using TGIFItem::TGIFItem;
  std::string ClassName() const override { return "TGIFTrailer"; }
  void SaveToStream(TStream& Stream) override;
  void LoadFromStream(TStream& Stream) override;
};

// A list that owns its items. Remove hands an item back without destroying it.
class TGIFList : public TPersistent {
public:
  explicit TGIFList(TGIFImage* Picture) : Picture_(Picture) {}
  ~TGIFList() override { Clear(); }
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;
  std::string ClassName() const override { return "TGIFList"; }

  TGIFImage* Picture() const { return Picture_; }
  virtual void ReportWarning(int Severity, const std::string& Message);
  virtual void SaveToStream(TStream& Stream);

  int Count() const { return static_cast<int>(Items_.size()); }
  TGIFItem* Item(int Index) const;
  int Add(std::unique_ptr<TGIFItem> Item);
  void Delete(int Index);
  // Takes the item out of the list (the caller becomes its owner); -1 when absent.
  int Remove(TGIFItem* Item);
  int IndexOf(const TGIFItem* Item) const;
  void Clear();

protected:
  std::vector<std::unique_ptr<TGIFItem>> Items_;
  TGIFImage* Picture_;
};

// Reads exactly Count bytes or raises "Premature end of data".
void ReadExact(TStream& Stream, void* Buffer, int64_t Count);
// One byte, or -1 at the end of the stream.
int ReadByteOrEnd(TStream& Stream);

}  // namespace colvarin
