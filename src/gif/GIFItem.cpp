/*
 * Gives the blocks of a GIF their shared plumbing: loading and saving through files, passing
 * warnings to the picture, the one-byte trailer, and a list that owns its blocks and writes them
 * in list order. The file methods only open a stream and hand it to the stream methods, which each
 * kind of block supplies. Warnings are dropped when there is no picture.
 */
#include "gif/GIFItem.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/BufferedWriter.h"

namespace colvarin {

void TGIFItem::ReportWarning(int Severity, const std::string& Message) {
  if (Picture_) Picture_->ReportWarning(this, Severity, Message);
}

void TGIFItem::SaveToFile(const std::string& FileName) {
  WriteNewFile(FileName, [&](TStream& Stream) { SaveToStream(Stream); });
}

void TGIFItem::LoadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGIFTrailer::SaveToStream(TStream& Stream) { Stream.WriteByte(0x3B); }

void TGIFTrailer::LoadFromStream(TStream& Stream) {
  const int b = ReadByteOrEnd(Stream);
  // A stream that ends here gives -1 and is accepted silently; a wrong byte only raises a warning,
  // so loading goes on.
  if (b >= 0 && b != 0x3B) ReportWarning(1, sBadTrailer);
}

void TGIFList::ReportWarning(int Severity, const std::string& Message) {
  if (Picture_) Picture_->ReportWarning(this, Severity, Message);
}

void TGIFList::SaveToStream(TStream& Stream) {
  for (auto& item : Items_) item->SaveToStream(Stream);
}

TGIFItem* TGIFList::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {std::to_string(Index)}));
  return Items_[static_cast<size_t>(Index)].get();
}

int TGIFList::Add(std::unique_ptr<TGIFItem> Item) {
  Items_.push_back(std::move(Item));
  return Count() - 1;
}

void TGIFList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {std::to_string(Index)}));
  // Out of the list first: the item's destructor looks for itself there.
  std::unique_ptr<TGIFItem> item = std::move(Items_[static_cast<size_t>(Index)]);
  Items_.erase(Items_.begin() + Index);
  item.reset();
}

int TGIFList::Remove(TGIFItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) return -1;
  (void)Items_[static_cast<size_t>(index)].release();
  // The slot is already null after the release, so erasing it destroys nothing and the caller
  // holds the item.
  Items_.erase(Items_.begin() + index);
  return index;
}

int TGIFList::IndexOf(const TGIFItem* Item) const {
  for (size_t i = 0; i < Items_.size(); ++i)
    if (Items_[i].get() == Item) return static_cast<int>(i);
  return -1;
}

void TGIFList::Clear() {
  while (!Items_.empty()) Delete(0);
}

void ReadExact(TStream& Stream, void* Buffer, int64_t Count) {
  // A short read throws, though Buffer may already be partly filled.
  if (Stream.Read(Buffer, Count) != Count) throw GIFException(sOutOfData);
}

int ReadByteOrEnd(TStream& Stream) {
  uint8_t b;
  return Stream.Read(&b, 1) == 1 ? b : -1;
}

}  // namespace colvarin
