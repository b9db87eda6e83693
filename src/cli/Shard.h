// --shard K/N: a process's share of the inputs, so that N processes given the
// same list convert every file exactly once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace colvarin {

struct TShard {
  int Index = 0;  // K, 0 <= K < Count
  int Count = 1;  // N
  bool FromEnvironment = false;  // auto/N: K comes from the batch system
};

// "K/N" or "auto/N"; false with Error set when the text is neither.
bool ParseShard(const std::string& Text, TShard& Shard, std::string& Error);

// The variables a batch system gives each task its index in, in the order they are read.
inline constexpr const char* kShardIndexVariables[] = {"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX"};

// Sets the index of an auto shard from the first of those variables that is set
// (Lookup: getenv, or a stand-in); returns the error, empty when there is none.
std::string ResolveShard(TShard& Shard, const std::function<const char*(const char*)>& Lookup);

// Whether input I of the whole list is this shard's.
inline bool InShard(size_t I, const TShard& Shard) {
  return I % static_cast<size_t>(Shard.Count) == static_cast<size_t>(Shard.Index);
}

}  // namespace colvarin
