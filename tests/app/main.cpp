// The ui tests need a Qt application; without a display they run offscreen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/PictureRegistration.h"
#include "render/MetafilePlayer.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  colvarin::RegisterPictureClasses();
  // As the programs do at start-up: metafiles draw through the player.
  colvarin::InstallMetafilePlayer();
  colvarin::TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
