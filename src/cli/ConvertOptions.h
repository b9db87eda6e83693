// The command line of colvarin-convert.
#pragma once

#include <string>
#include <vector>

#include "batch/GIFConversion.h"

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

// The names of the reduction methods and dither kinds on the command line.
bool ParseReductionMethod(const std::string& Name, TReductionMethod& Method);
bool ParseDitherKind(const std::string& Name, TDitherKind& Kind);

}  // namespace colvarin
