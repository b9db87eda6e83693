/*
 * Decides whether a command line asks for one animation and, if it does, makes it. A stream, a GIF
 * or a list of picture files is wrapped as one frame source, the options are copied into animation
 * settings, and SaveAnimation turns both into the output. RunAnimation reads the first input
 * unchecked, so it relies on a list that is not empty, which a true answer of IsAnimationRun
 * guarantees.
 */
#include "cli/AnimateRun.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin {

namespace {

// Judges by content, not by extension; a file of fewer than three bytes fails the count and is no
// GIF.
bool IsGIF(const std::string& FileName) {
  try {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    char signature[3] = {};
    return stream.Read(signature, 3) == 3 && std::memcmp(signature, "GIF", 3) == 0;
  } catch (const Exception&) {
    return false;  // the conversion names the file that does not open
  }
}

}  // namespace

bool IsAnimationRun(const TConvertOptions& Options) {
  if (!Options.Conversion.KeepFrames || Options.Inputs.empty()) return false;
  if (Options.Inputs.size() > 1 || Options.Inputs[0] == "-") return true;
  // The last two are optionals tested for presence, so --loop 0 counts as a change although its
  // value is 0. The file is opened only when something has changed.
  const bool changed = Options.ScalePercent != 100 || Options.Brightness != 0 || Options.Contrast != 0 ||
                       Options.Saturation != 0 || Options.DelayHundredths || Options.LoopCount;
  return changed && IsGIF(Options.Inputs[0]);
}

TAnimationSettings AnimationSettingsOf(const TConvertOptions& Options) {
  TAnimationSettings settings;
  settings.ScalePercent = Options.ScalePercent;
  settings.Brightness = Options.Brightness;
  settings.Contrast = Options.Contrast;
  settings.Saturation = Options.Saturation;
  settings.DelayHundredths = Options.DelayHundredths;
  settings.LoopCount = Options.LoopCount;
  // Has to come before the dither override, which this copy would otherwise undo.
  settings.Conversion = Options.Conversion;
  // Dither noise that differs from frame to frame flickers and costs bytes.
  if (!Options.DitherGiven) settings.Conversion.DitherKind = dkNearest;
  settings.Workers = Options.Jobs;
  return settings;
}

int RunAnimation(const TConvertOptions& Options, bool Progress) {
  TAnimationEvents events;
  events.Notice = [Progress](const std::string& Text) {
    if (Progress) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "colvarin-convert: %s\n", Text.c_str());
  };
  if (Progress) events.Written = [](int Frames) { std::fprintf(stderr, "\r\033[K%d frames", Frames); };
  // Only a single GIF comes without -o: it goes beside itself, or into --output-dir.
  std::string output = Options.Output;
  if (output.empty()) {
    const std::filesystem::path beside = GIFFileNameFor(Options.Inputs[0]);
    output = Options.OutputDir.empty() ? beside.string() : (std::filesystem::path(Options.OutputDir) / beside.filename()).string();
    // The error_code form keeps a GIF that does not exist yet from throwing; the answer is then
    // false. For a.gif without --output-dir both names are the same file, and the run stops before
    // anything is written.
    std::error_code error;
    if (std::filesystem::equivalent(output, Options.Inputs[0], error)) {
      std::fprintf(stderr, "colvarin-convert: %s: the GIF would replace the picture itself; use -o or --output-dir\n",
                   Options.Inputs[0].c_str());
      return 1;
    }
  }
  try {
    std::unique_ptr<TStream> input;
    // Declared after input, so it is destroyed first: the stream frames are built on *input.
    std::unique_ptr<TFrameSource> source;
    if (Options.Inputs[0] == "-") {
      input = std::make_unique<TFileStream>(::dup(STDIN_FILENO), "standard input");
      auto stream = std::make_unique<TStreamFrames>(*input, "standard input");
      // Testing the start takes bytes from a pipe that cannot be rewound, so the GIF is loaded
      // from what the reader holds, not from input.
      if (stream->Reader().StartsWith("GIF")) {
        // A GIF piped in makes its animation again from the frames it shows.
        TMemoryStream bytes(stream->Reader().Rest());
        auto gif = std::make_unique<TGIFImage>();
        gif->LoadFromStream(bytes);
        source = std::make_unique<TGIFFrames>(std::move(gif), "standard input");
      } else {
        source = std::move(stream);
      }
    } else if (Options.Inputs.size() == 1) {
      auto gif = std::make_unique<TGIFImage>();
      gif->LoadFromFile(Options.Inputs[0]);
      source = std::make_unique<TGIFFrames>(std::move(gif), Options.Inputs[0]);
    } else {
      source = std::make_unique<TFileFrames>(Options.Inputs);
    }
    TSizeChoice chosen;
    const int frames = SaveAnimation(*source, AnimationSettingsOf(Options), output, events, &chosen);
    if (Progress) std::fprintf(stderr, "\r\033[K%d frames written to %s\n", frames, output.c_str());
    if (Options.Conversion.MaxSize > 0 && !Options.Quiet) {
      std::fprintf(stderr, "colvarin-convert: %s: %lld bytes with --lossy %d", output.c_str(),
                   static_cast<long long>(chosen.Bytes), chosen.Lossy);
      // Said only when the scale used differs from the one asked for, as with 100 asked and 80
      // chosen.
      if (chosen.ScalePercent != Options.ScalePercent) std::fprintf(stderr, ", scaled to %d %%", chosen.ScalePercent);
      std::fputc('\n', stderr);
    }
    return 0;
  } catch (const std::exception& e) {
    if (Progress) std::fputs("\r\033[K", stderr);
    const auto* error = dynamic_cast<const Exception*>(&e);
    std::fprintf(stderr, "colvarin-convert: %s\n", error ? error->Message().c_str() : e.what());
    return 1;
  }
}

}  // namespace colvarin
