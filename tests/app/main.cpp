// The ui tests need a Qt application; without a display they run offscreen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/PictureRegistration.h"
#include "render/MetafilePlayer.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The windows keep the recent files in the user's settings: the tests keep theirs apart.
  char settings[] = "/tmp/colvarin-settings-XXXXXX";
  if (mkdtemp(settings) != nullptr) setenv("XDG_CONFIG_HOME", settings, 1);
  testing::InitGoogleTest(&argc, argv);
  colvarin::RegisterPictureClasses();
  // As the programs do at start-up: metafiles draw through the player.
  colvarin::InstallMetafilePlayer();
  colvarin::TApplication application(argc, argv);
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(settings, ignored);
  return status;
}
