// The noise layer's pseudo-random generator: small, fast and repeatable from a seed.
#pragma once

#include <cstdint>

namespace colvarin {

// PCG-XSH-RR: 64 bits of state, 32-bit outputs.
class TNoiseRandom {
public:
  explicit TNoiseRandom(uint64_t Seed) : State_(0) {
    Next();
    State_ += Seed;
    Next();
  }

  uint32_t Next() {
    const uint64_t Old = State_;
    State_ = Old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto Xorshifted = static_cast<uint32_t>(((Old >> 18U) ^ Old) >> 27U);
    const auto Rot = static_cast<uint32_t>(Old >> 59U);
    return (Xorshifted >> Rot) | (Xorshifted << ((32U - Rot) & 31U));
  }

  // A uniform integer from 0 to N - 1 (0 when N <= 0), by scaling a 32-bit draw.
  int Below(int N) {
    if (N <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(Next()) * static_cast<uint64_t>(N)) >> 32U);
  }

private:
  uint64_t State_;
};

}  // namespace colvarin
