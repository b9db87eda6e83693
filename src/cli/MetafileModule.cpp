#include "cli/MetafileModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "platform/Metafile.h"
#include "platform/Picture.h"

namespace colvarin {

namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "colvarin-metafile-player.so";

// Where the module may be, both relative to the program's own file, so that no
// setting from outside can make the converter open another library.
std::vector<fs::path> ModuleCandidates() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path folder = program.parent_path();
  return {folder / kModuleName, (folder / COLVARIN_PLAYER_DIR / kModuleName).lexically_normal()};
}

}  // namespace

bool NeedsMetafilePlayer(const std::vector<TConvertJob>& Jobs) {
  for (const TConvertJob& job : Jobs) {
    const std::optional<TFileFormat> format = TPicture::FindFileFormat(FileExtension(job.Input));
    if (!format) continue;
    const std::unique_ptr<TGraphic> graphic = format->GraphicClass.Create();
    if (dynamic_cast<const TMetafile*>(graphic.get())) return true;
  }
  return false;
}

TMetafileModule::TMetafileModule(int& Argc, char** Argv) {
  void* module = nullptr;
  for (const fs::path& candidate : ModuleCandidates()) {
    std::error_code ec;
    if (!fs::exists(candidate, ec)) continue;
    module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) break;
    // A copy that does not load gives way to the next place it may be installed.
    Error_ = dlerror();
  }
  if (!module) {
    if (Error_.empty()) Error_ = std::string("the metafile player ") + kModuleName + " is missing";
    return;
  }
  using TStart = void* (*)(int*, char**);
  const auto start = reinterpret_cast<TStart>(dlsym(module, "colvarin_start_metafile_player"));
  Stop_ = reinterpret_cast<void (*)(void*)>(dlsym(module, "colvarin_stop_metafile_player"));
  if (!start || !Stop_) {
    Error_ = std::string(kModuleName) + " is not the metafile player";
    Stop_ = nullptr;
    return;
  }
  Application_ = start(&Argc, Argv);
  if (!Application_) Error_ = "the metafile player could not start";
}

TMetafileModule::~TMetafileModule() {
  if (Application_) Stop_(Application_);
}

}  // namespace colvarin
