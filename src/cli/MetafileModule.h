// The converter's metafile player is a module of its own, opened only when a
// metafile is to be converted: a conversion of anything else neither loads Qt (about
// 15 MB of a small picture's peak) nor pays for its start.
#pragma once

#include <string>
#include <vector>

#include "batch/FolderRun.h"

namespace colvarin {

// True when one of the jobs reads a picture that only the player can draw.
bool NeedsMetafilePlayer(const std::vector<TConvertJob>& Jobs);

class TMetafileModule {
public:
  // Opens the module beside the program (its build folder) or in the installed
  // library folder, and starts the player on Qt's offscreen platform. Argc must
  // outlive the module. Without the module, Error() says why, and metafiles fail
  // as they do with no player.
  TMetafileModule(int& Argc, char** Argv);
  // Stops the player. The module stays mapped: Qt's libraries are not made to be unloaded.
  ~TMetafileModule();
  TMetafileModule(const TMetafileModule&) = delete;
  TMetafileModule& operator=(const TMetafileModule&) = delete;

  const std::string& Error() const { return Error_; }

private:
  void* Application_ = nullptr;
  void (*Stop_)(void*) = nullptr;
  std::string Error_;
};

}  // namespace colvarin
