// A byte buffer that starts zeroed without being written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/Exceptions.h"

namespace colvarin {

// The C library hands a large zeroed block out as fresh pages of the system,
// unwritten: the buffer then counts in the process's memory only as its pages are
// first written, which matters for pixels that are filled row by row while a
// picture of several times their size is still held.
class TZeroedBuffer {
public:
  TZeroedBuffer() = default;
  // Count zero bytes; a negative count is a caller's bug and raises EInvalidGraphic,
  // a count that cannot be had EOutOfMemory(Message).
  explicit TZeroedBuffer(int64_t Count, const std::string& Message = SOutOfMemory);
  // Moving hands the bytes over and leaves the source empty.
  TZeroedBuffer(TZeroedBuffer&& Other) noexcept
      : Bytes_(std::move(Other.Bytes_)), Size_(std::exchange(Other.Size_, 0)) {}
  TZeroedBuffer& operator=(TZeroedBuffer&& Other) noexcept {
    Bytes_ = std::move(Other.Bytes_);
    Size_ = std::exchange(Other.Size_, 0);
    return *this;
  }

  uint8_t* data() { return Bytes_.get(); }
  const uint8_t* data() const { return Bytes_.get(); }
  size_t size() const { return Size_; }
  bool empty() const { return Size_ == 0; }
  uint8_t* begin() { return data(); }
  uint8_t* end() { return data() + Size_; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + Size_; }
  uint8_t& operator[](size_t Index) { return Bytes_[Index]; }
  uint8_t operator[](size_t Index) const { return Bytes_[Index]; }
  operator std::span<uint8_t>() { return {data(), Size_}; }
  operator std::span<const uint8_t>() const { return {data(), Size_}; }

private:
  struct TFree {
    void operator()(uint8_t* Bytes) const { std::free(Bytes); }
  };
  std::unique_ptr<uint8_t[], TFree> Bytes_;
  size_t Size_ = 0;
};

}  // namespace colvarin
