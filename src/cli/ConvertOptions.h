// The command line of colvarin-convert.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/GIFConversion.h"
#include "cli/Shard.h"

namespace colvarin {

struct TConvertOptions {
  std::vector<std::string> Inputs;
  std::string OutputDir;  // --output-dir
  std::string Output;     // -o, for a single input
  int ScalePercent = 100;
  int Brightness = 0;
  int Contrast = 0;
  int Saturation = 0;
  TGIFConversion Conversion;
  int Jobs = 0;  // 0: one per core
  std::string FilesFrom;        // --files-from: more inputs, one a line ("-": standard input)
  bool NullSeparated = false;   // -0: the list's names end with NUL bytes instead
  TShard Shard;                 // --shard: this process's share of the inputs
  bool SkipExisting = false;    // --skip-existing: a GIF newer than its input is kept
  std::string Report;           // --report: JSON lines appended ("-": standard output)
  // --animate with several pictures or standard input: the frames' delay (--delay,
  // --fps) and the looping block's count (--loop); none: the source's own or the default.
  std::optional<int> DelayHundredths;
  std::optional<int> LoopCount;
  // Whether --dither was given: an animation maps its frames by nearest colour otherwise.
  bool DitherGiven = false;
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
};

struct TParsedOptions {
  TConvertOptions Options;
  std::string Error;  // empty when the command line is good
};

TParsedOptions ParseConvertOptions(const std::vector<std::string>& Args);
std::string ConvertUsage();

// A size in bytes: a whole number above 0, K or M for KiB or MiB, a B after it allowed.
bool ParseByteSize(const std::string& Text, int64_t& Bytes);

// The names of the reduction methods and dither kinds on the command line.
bool ParseReductionMethod(const std::string& Name, TReductionMethod& Method);
bool ParseDitherKind(const std::string& Name, TDitherKind& Kind);

}  // namespace colvarin
