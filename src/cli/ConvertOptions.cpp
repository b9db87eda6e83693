/*
 * Turns the argument list into TConvertOptions in two stages: one pass that reads each argument in
 * order, then a check of combinations that make no sense together. The first problem ends the
 * parse with its text in Error, and the options are then only partly filled, so a caller has to
 * look at Error before using them. Names of methods and dither kinds are normalised and looked up
 * in tables whose positions are the enum values. Numbers and sizes go through strict parsers that
 * leave their target alone on failure.
 */
#include "cli/ConvertOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "batch/FrameSequence.h"

namespace colvarin {

namespace {

// The lambda takes unsigned char because tolower is undefined for a negative char, which a byte
// above 0x7F can be.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Accepts "octreesystem", "octree-system", "rdOctreeSystem" alike.
std::string Key(const std::string& Name, const char* Prefix) {
  std::string k;
  for (char c : Lower(Name))
    if (c != '-' && c != '_') k += c;
  // Both prefixes in use, rd and dk, are two letters long, hence the fixed 2. No name in the
  // tables starts with either, so a plain name loses nothing: "rd-Octree_System" becomes
  // "rdoctreesystem", then "octreesystem".
  if (k.rfind(Prefix, 0) == 0) k.erase(0, 2);
  return k;
}

// Accepts only a text that is a number from end to end: "12x" stops before the end, an empty text
// gives an error code, and so does a number too big for int. Value is written only on success, so
// a default survives a bad argument.
bool ParseInt(const std::string& Text, int Low, int High, int& Value) {
  int v = 0;
  const char* end = Text.data() + Text.size();
  // from_chars takes a minus but no plus, so a leading plus is stepped over here. A lone "+" is
  // not skipped and fails as no number.
  const auto [ptr, ec] = std::from_chars(Text.data() + (Text.size() > 1 && Text[0] == '+' ? 1 : 0), end, v);
  if (ec != std::errc() || ptr != end || v < Low || v > High) return false;
  Value = v;
  return true;
}

// The position of a name is cast to TReductionMethod, so the order must match the enum's; a new
// method needs its name at the same index.
constexpr const char* kReductionNames[] = {"none",     "system20", "halftone", "systemgray4",  "blackwhite",
                                           "gray256",  "web216",   "octree",   "octreesystem", "givenpalette"};
// Same rule as above, for TDitherKind.
constexpr const char* kDitherNames[] = {"nearest", "floydsteinberg", "stucki", "sierra",
                                        "jarvisjudiceninke", "stevensonarce", "burkes"};

}  // namespace

// Reads an optional B first, then an optional K or M, then digits only. "10MB" loses its B, M sets
// the unit to 1048576, and 10 gives 10485760; "5B" is 5. "1.5M" fails at the point, and "K" alone
// fails because no digits remain.
bool ParseByteSize(const std::string& Text, int64_t& Bytes) {
  std::string digits = Text;
  int64_t unit = 1;
  if (!digits.empty() && (digits.back() == 'B' || digits.back() == 'b')) digits.pop_back();
  if (!digits.empty()) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back())));
    if (last == 'K') unit = 1024;
    if (last == 'M') unit = 1024 * 1024;
    if (unit > 1) digits.pop_back();
  }
  int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // The limit of 2^40 is divided by the unit before anything is multiplied, so value * unit cannot
  // overflow: with M the largest value accepted is 1048576. Zero and negative sizes are refused,
  // and Bytes then keeps its old value.
  if (digits.empty() || ec != std::errc() || ptr != end || value <= 0 || value > (int64_t{1} << 40) / unit) return false;
  Bytes = value * unit;
  return true;
}

// Also accepts givenpalette, which the command line refuses later, but not "best", which is no
// TReductionMethod and is handled by the option parser. Method is unchanged when the name is
// unknown.
bool ParseReductionMethod(const std::string& Name, TReductionMethod& Method) {
  const std::string k = Key(Name, "rd");
  for (size_t i = 0; i < std::size(kReductionNames); ++i)
    if (k == kReductionNames[i]) {
      Method = static_cast<TReductionMethod>(i);
      return true;
    }
  return false;
}

bool ParseDitherKind(const std::string& Name, TDitherKind& Kind) {
  const std::string k = Key(Name, "dk");
  for (size_t i = 0; i < std::size(kDitherNames); ++i)
    if (k == kDitherNames[i]) {
      Kind = static_cast<TDitherKind>(i);
      return true;
    }
  return false;
}

// Names, ranges and defaults are written out by hand here, so a change to an option in
// ParseConvertOptions, or to a default in TConvertOptions, has to be repeated in this text.
std::string ConvertUsage() {
  return "Usage: colvarin-convert [options] FILE...\n"
         "       colvarin-convert --animate [options] -o OUT.gif FILE... | -\n"
         "Converts each picture FILE into a 256-colour GIF written beside it (FILE with\n"
         "its extension replaced by .gif). A FILE of - is one picture read from standard\n"
         "input (BMP, JPEG, GIF, icon or metafile, as a file without extension), with -o.\n"
         "\n"
         "Options:\n"
         "  -o, --output OUT         write the GIF to OUT (a single FILE only; - is standard\n"
         "                           output); a link's target is replaced, a device or FIFO\n"
         "                           written into\n"
         "  -d, --output-dir DIR     write the GIFs into DIR (made when missing)\n"
         "      --scale PERCENT      shrink to PERCENT of the size first (0-100, box filter; default 100)\n"
         "      --brightness N       luminosity adjustment, -255 to 255 (default 0)\n"
         "      --contrast N         contrast adjustment, -255 to 255 (default 0)\n"
         "      --saturation N       saturation adjustment, -255 to 255 (default 0)\n"
         "      --reduction METHOD   none, system20, halftone, systemgray4, blackwhite, gray256,\n"
         "                           web216, octree, octreesystem (default), or best: a palette\n"
         "                           fitted to the picture (its own colours when it has at most\n"
         "                           256, which then come out exact), each pixel on its nearest\n"
         "                           colour; floydsteinberg then dithers less where it is busy\n"
         "      --dither KIND        nearest, floydsteinberg (default; nearest for animations),\n"
         "                           stucki, sierra, jarvisjudiceninke, stevensonarce, burkes\n"
         "      --compression KIND   lzw (default) or rle\n"
         "      --animate            a GIF keeps every frame as it is (its palettes, delays,\n"
         "                           disposal and looping) instead of becoming its first frame;\n"
         "                           several FILEs (with -o) become the frames of one animation\n"
         "                           in the order given, and - reads a stream of PPM, PGM or PAM\n"
         "                           pictures from standard input (a video piped from ffmpeg)\n"
         "      --fps N              animation frames per second, 1 to 100 (default 10)\n"
         "      --delay CS           each animation frame shows for CS hundredths of a second\n"
         "      --loop N             the looping block's count; 0, the default, loops forever\n"
         "      --optimize           make the frames smaller before writing, without changing\n"
         "                           how the picture looks\n"
         "      --lossy N            smaller still at a small cost in quality: a pixel may take\n"
         "                           a colour close to its own, the closer the smaller N is\n"
         "                           (0-200, default 0: exact); implies --optimize\n"
         "      --max-size SIZE      the GIF fits in SIZE bytes (K and M for KiB and MiB): the\n"
         "                           smallest --lossy that is enough, and only if that is not,\n"
         "                           the smallest downscale; what was chosen is said\n"
         "  -j, --jobs N             convert N files at a time (default: one per core)\n"
         "      --files-from LIST    convert the files named in LIST too, one a line (- reads\n"
         "                           the list from standard input)\n"
         "  -0, --null               the names in LIST end with a NUL byte (find -print0)\n"
         "      --shard K/N          convert only input i where i mod N = K (0 <= K < N), so\n"
         "                           that N processes given the same inputs share them out;\n"
         "                           auto/N takes K from SLURM_ARRAY_TASK_ID, else from\n"
         "                           JOB_COMPLETION_INDEX\n"
         "      --skip-existing      pass over a file whose GIF exists and is newer than it\n"
         "      --report FILE        append one JSON line per input to FILE as it finishes\n"
         "                           (- is standard output): input, output, status\n"
         "                           (converted, skipped, failed), error, width, height,\n"
         "                           bytes, milliseconds\n"
         "  -q, --quiet              no progress line\n"
         "  -h, --help               show this help\n"
         "      --version            show the version\n"
         "\n"
         "The exit status is 0 only when every file was converted (or was up to date), 2\n"
         "for a usage error or two inputs that would write the same GIF. A file that fails is\n"
         "named with the reason, and no half-written GIF is left behind. A FILE that cannot\n"
         "seek (a pipe, a FIFO) is read into memory first, up to 256 MB.\n";
}

// Options and files may be mixed in any order. Files add up, while a repeated option that takes a
// value overwrites the earlier one.
TParsedOptions ParseConvertOptions(const std::vector<std::string>& Args) {
  TParsedOptions result;
  TConvertOptions& o = result.Options;
  bool onlyFiles = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    std::string arg = Args[i];
    // A lone "-" stands for standard input and counts as a file, as does an empty argument; after
    // "--" so does everything, which lets a file name start with a dash.
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      o.Inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // Only long options carry a value after "=". The split is at the first one, so
    // "--output=a=b.gif" gives "a=b.gif", while "-o=x" stays whole and ends as an unknown option.
    if (arg.rfind("--", 0) == 0) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    // Takes the inline value if there is one, else the next argument, moving i past it so that the
    // loop does not read it again. That argument may start with a dash, which is what makes
    // "--brightness -20" work. An empty inline value still counts as given.
    auto takeValue = [&](std::string& out) {
      if (inlineValue) {
        out = value;
        return true;
      }
      if (i + 1 >= Args.size()) {
        result.Error = "option " + arg + " needs a value";
        return false;
      }
      out = Args[++i];
      return true;
    };
    // Sets Error on both ways of failing, so callers only have to return. "--scale=" reaches
    // ParseInt as an empty text and is refused there.
    auto number = [&](int Low, int High, int& Out) {
      std::string text;
      if (!takeValue(text)) return false;
      if (!ParseInt(text, Low, High, Out)) {
        result.Error = "option " + arg + ": '" + text + "' is not a whole number from " + std::to_string(Low) +
                       " to " + std::to_string(High);
        return false;
      }
      return true;
    };
    std::string text;
    if (arg == "-h" || arg == "--help") {
      o.Help = true;
    } else if (arg == "--version") {
      o.Version = true;
    } else if (arg == "-q" || arg == "--quiet") {
      o.Quiet = true;
    } else if (arg == "--animate") {
      o.Conversion.KeepFrames = true;
    } else if (arg == "--delay" || arg == "--fps" || arg == "--loop") {
      int n = 0;
      // 65535 is the most that GIF's 16-bit fields for the delay and the loop count can hold.
      // --fps and --delay end in the same DelayHundredths, so the later of the two wins. --loop 0
      // still fills its optional, which differs from not giving it.
      if (!number(arg == "--fps" ? 1 : 0, arg == "--fps" ? 100 : 65535, n)) return result;
      if (arg == "--loop")
        o.LoopCount = n;
      else
        o.DelayHundredths = arg == "--fps" ? DelayForFrameRate(n) : n;
    } else if (arg == "--optimize") {
      o.Conversion.Optimize = true;
    } else if (arg == "--lossy") {
      if (!number(0, 200, o.Conversion.Lossy)) return result;
    } else if (arg == "--max-size") {
      if (!takeValue(text)) return result;
      if (!ParseByteSize(text, o.Conversion.MaxSize)) {
        result.Error = "option --max-size: '" + text + "' is not a size in bytes (a whole number, with K or M for KiB or MiB)";
        return result;
      }
    } else if (arg == "-0" || arg == "--null") {
      o.NullSeparated = true;
    } else if (arg == "--skip-existing") {
      o.SkipExisting = true;
    } else if (arg == "--files-from") {
      if (!takeValue(o.FilesFrom)) return result;
    } else if (arg == "--report") {
      if (!takeValue(o.Report)) return result;
    } else if (arg == "--shard") {
      // ParseShard gets Error to fill with its own message; it is not called when the value is
      // missing, so takeValue's message stays.
      if (!takeValue(text) || !ParseShard(text, o.Shard, result.Error)) return result;
    } else if (arg == "-o" || arg == "--output") {
      if (!takeValue(o.Output)) return result;
    } else if (arg == "-d" || arg == "--output-dir") {
      if (!takeValue(o.OutputDir)) return result;
    } else if (arg == "--scale") {
      if (!number(0, 100, o.ScalePercent)) return result;
    } else if (arg == "--brightness") {
      if (!number(-255, 255, o.Brightness)) return result;
    } else if (arg == "--contrast") {
      if (!number(-255, 255, o.Contrast)) return result;
    } else if (arg == "--saturation") {
      if (!number(-255, 255, o.Saturation)) return result;
    } else if (arg == "-j" || arg == "--jobs") {
      if (!number(1, 1024, o.Jobs)) return result;
    } else if (arg == "--reduction") {
      if (!takeValue(text)) return result;
      // Assigned rather than only switched on, so that a later "--reduction octree" cancels an
      // earlier "best". With "best" the loop moves on and ReductionMethod keeps what it had.
      o.Conversion.BestPalette = Key(text, "rd") == "best";
      if (o.Conversion.BestPalette) continue;
      if (!ParseReductionMethod(text, o.Conversion.ReductionMethod)) {
        result.Error = "unknown reduction method '" + text + "'";
        return result;
      }
      // The name is known to the table, so it gets this reason instead of being called unknown.
      if (o.Conversion.ReductionMethod == rdGivenPalette) {
        result.Error = "--reduction givenpalette needs a palette, which the converter cannot take";
        return result;
      }
    } else if (arg == "--dither") {
      if (!takeValue(text)) return result;
      // Remembered apart from the kind itself: an animation falls back to nearest only when
      // nothing was asked for, and an explicit floydsteinberg would otherwise look like the
      // default.
      o.DitherGiven = true;
      if (!ParseDitherKind(text, o.Conversion.DitherKind)) {
        result.Error = "unknown dither kind '" + text + "'";
        return result;
      }
    } else if (arg == "--compression") {
      if (!takeValue(text)) return result;
      const std::string k = Lower(text);
      if (k == "lzw")
        o.Conversion.CompressionKind = ckLZW;
      else if (k == "rle" || k == "runlength")
        o.Conversion.CompressionKind = ckRunLength;
      else {
        result.Error = "unknown compression '" + text + "' (lzw or rle)";
        return result;
      }
    } else {
      result.Error = "unknown option " + arg;
      return result;
    }
  }
  // Help and version need no files, so the checks below would wrongly reject "--help" alone. A bad
  // option met in the loop has already returned with its error, even next to --help.
  if (o.Help || o.Version) return result;
  const bool stdinPicture = std::find(o.Inputs.begin(), o.Inputs.end(), "-") != o.Inputs.end();
  // The first rule that matches supplies the message, and later rules lean on earlier ones.
  // Reading Inputs[0] in the --animate rule is valid only because this one has ruled out no inputs
  // together with no list.
  if (o.Inputs.empty() && o.FilesFrom.empty()) {
    result.Error = "no picture file given";
  } else if (!o.Output.empty() && !o.FilesFrom.empty()) {
    result.Error = "-o names one output file: it cannot be used with --files-from";
  } else if (o.NullSeparated && o.FilesFrom.empty()) {
    result.Error = "-0 separates the names of --files-from, which is not given";
  } else if (o.FilesFrom == "-" && stdinPicture) {
    result.Error = "standard input cannot hold both the list of --files-from and a picture";
  } else if (o.Output == "-" && o.Report == "-") {
    result.Error = "-o - and --report - cannot both write to standard output";
  } else if (o.Conversion.KeepFrames && o.FilesFrom.empty() && (o.Inputs.size() > 1 || o.Inputs[0] == "-") &&
             o.Output.empty()) {
    result.Error = "--animate makes one GIF of the pictures given: name it with -o";
  } else if (o.Conversion.KeepFrames && stdinPicture && o.Inputs.size() > 1) {
    // Reached when -o is present, as in "--animate -o x.gif - a.ppm": standard input already
    // delivers the whole sequence, so no file can join it.
    result.Error = "standard input (-) is the one input of its animation";
  } else if (!o.Conversion.KeepFrames && (o.DelayHundredths || o.LoopCount)) {
    // Tests whether the options were given, not their values, so "--loop 0" without --animate is
    // refused too.
    result.Error = "--delay, --fps and --loop are for animations: add --animate";
  } else if (!o.Output.empty() && o.Inputs.size() > 1 && !o.Conversion.KeepFrames) {
    // Several inputs may share one -o only as the frames of an animation.
    result.Error = "-o names one output file, but " + std::to_string(o.Inputs.size()) + " files were given";
  } else if (!o.Output.empty() && !o.OutputDir.empty()) {
    result.Error = "-o and --output-dir cannot be used together";
  }
  return result;
}

}  // namespace colvarin
