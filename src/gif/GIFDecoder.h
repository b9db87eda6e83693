// The LZW decoder of one frame's image data: fixed tables, an expansion stack and a
// bit reader over the data sub-blocks.
#pragma once

#include <cstdint>

#include "gif/GIFSettings.h"
#include "platform/Stream.h"

namespace colvarin {

class TGIFLZWDecoder {
public:
  // CodeSize is the byte read from the file (at most 11).
  TGIFLZWDecoder(TStream& Stream, int CodeSize, TGIFWarning Warning);
  // Fills up to Count values; returns how many were stored. A negative value of the
  // decoder (end of data, end code) stops it and is left in Status.
  int Fill(uint8_t* Out, int64_t Count);
  // One value: the next pixel, -1 at the end of the data, -2 after the end code.
  int NextValue();
  int Status() const { return Status_; }
  // Skips the sub-blocks left up to the terminator (nothing when it was seen).
  void SkipToTerminator();

private:
  int ReadCode(int Width);
  // Reads a sub-block of Length bytes to To, at most what the stream holds (with a
  // warning); returns the bytes read.
  int ReadBlock(uint8_t* To, int Length);
  int Step();
  void AddEntry(int& Next, int& Width, int Previous, int First);
  // Decodes the codes of a well-formed table straight into Out while their strings
  // fit and their bits are in the buffer; returns the new count of values stored.
  int64_t Run(uint8_t* Out, int64_t Done, int64_t Count);
  void Reset();
  void Warn(const char* Message);

  TStream& Stream_;
  TGIFWarning Warning_;
  int CodeSize_, CodeWidth_;
  int ClearCode_, EndCode_;
  int NextFree_, Threshold_;
  int FirstValue_ = 0, PreviousCode_ = 0;
  int Status_ = 0;
  uint16_t Prefix_[4096];
  uint16_t Suffix_[4096];
  // The length of each entry's string, true while the table is well-formed: since
  // the last clear every code was known or the next one, so each entry's prefix
  // is an earlier entry. Odd_ says otherwise, and only Step decodes then.
  uint16_t Length_[4096];
  bool Odd_ = false;
  static constexpr int kStackSize = 8192;
  uint16_t Stack_[kStackSize];
  int Top_ = 0;
  // Two bytes kept from the previous block (three when a block of one byte is
  // joined to the next), 255 of data and room for reads past the end.
  uint8_t Buffer_[3 + 255 + 4] = {};
  int CurrentBit_ = 0, BitEnd_ = 0, ByteCount_ = 2;
  bool EndOfData_ = false, TerminatorSeen_ = false, FirstCall_ = true;
  int64_t StreamSize_;
};

}  // namespace colvarin
