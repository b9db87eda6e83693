// A stream that only counts the bytes written to it: the size of a file without the file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

namespace colvarin {

class TCountingStream : public TStream {
public:
  std::string ClassName() const override { return "TCountingStream"; }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t Count) override {
    Bytes += Count;
    return Count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return Bytes; }
  int64_t Bytes = 0;
};

}  // namespace colvarin
