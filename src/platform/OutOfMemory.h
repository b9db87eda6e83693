// The one translation of a failed allocation into the platform's EOutOfMemory.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"

namespace colvarin {

// Runs Allocate and returns what it returns; std::bad_alloc becomes EOutOfMemory(Message).
template <class F>
decltype(auto) TranslateOutOfMemory(F&& Allocate, const std::string& Message = SOutOfMemory) {
  try {
    return std::forward<F>(Allocate)();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(Message);
  }
}

// Count zero bytes; a negative count is a caller's bug and raises EInvalidGraphic.
std::vector<uint8_t> AllocateBytes(int64_t Count, const std::string& Message = SOutOfMemory);

}  // namespace colvarin
