// The ways in to the metafile player when the converter loads it as a module: the
// converter links no Qt, and opens the module only for a picture that needs it. The
// module takes the platform layer from the program that opens it.
#include <exception>

#include "render/MetafilePlayer.h"
#include "render/RenderApplication.h"

extern "C" {

// Makes the offscreen application and installs the player; returns the application
// for colvarin_stop_metafile_player, or none when it could not be made. Argc is read
// and kept by the application for as long as it lives.
[[gnu::visibility("default")]] void* colvarin_start_metafile_player(int* Argc, char** Argv) {
  try {
    auto* application = new colvarin::TRenderApplication(*Argc, Argv);
    colvarin::InstallMetafilePlayer();
    return application;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Removes the player and ends the application made by colvarin_start_metafile_player.
[[gnu::visibility("default")]] void colvarin_stop_metafile_player(void* Application) {
  colvarin::SetMetafileRenderer({});
  delete static_cast<colvarin::TRenderApplication*>(Application);
}
}
