/*
 * Turns K/N or auto/N into a shard in two stages. Parsing checks the text but leaves an auto
 * shard's index at 0; resolving fills it from the environment and must come before the shard picks
 * inputs.
 */
#include "cli/Shard.h"

#include <charconv>

namespace colvarin {

namespace {

// The number must reach the last character: 3x leaves ptr short of end, and a value beyond int
// sets ec.
bool WholeNumber(const std::string& Text, int& Value) {
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
  return !Text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

bool ParseShard(const std::string& Text, TShard& Shard, std::string& Error) {
  const size_t slash = Text.find('/');
  const std::string index = Text.substr(0, slash);
  const std::string count = slash == std::string::npos ? std::string() : Text.substr(slash + 1);
  // Filled apart from the caller's shard, which stays unchanged on failure. Text without a slash
  // fails through its empty count.
  TShard shard;
  shard.FromEnvironment = index == "auto";
  if (!WholeNumber(count, shard.Count) || shard.Count < 1 ||
      (!shard.FromEnvironment && (!WholeNumber(index, shard.Index) || shard.Index < 0 || shard.Index >= shard.Count))) {
    Error = "option --shard: '" + Text + "' is not K/N with 0 <= K < N, nor auto/N";
    return false;
  }
  Shard = shard;
  return true;
}

std::string ResolveShard(TShard& Shard, const std::function<const char*(const char*)>& Lookup) {
  if (!Shard.FromEnvironment) return {};
  const std::string option = "--shard auto/" + std::to_string(Shard.Count);
  for (const char* variable : kShardIndexVariables) {
    const char* value = Lookup(variable);
    if (value == nullptr) continue;
    int index = 0;
    // A variable that is set but unusable is an error; the next one is not tried.
    if (!WholeNumber(value, index) || index < 0 || index >= Shard.Count)
      return option + ": " + variable + " is '" + value + "', not a whole number from 0 to " +
             std::to_string(Shard.Count - 1);
    Shard.Index = index;
    // The index is now settled, so a second call returns at once.
    Shard.FromEnvironment = false;
    return {};
  }
  return option + ": neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set";
}

}  // namespace colvarin
