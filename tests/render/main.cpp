// The player draws text through Qt's font database, which needs a Qt application;
// without a display it runs offscreen. The player is installed as the programs do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/PictureRegistration.h"
#include "render/MetafilePlayer.h"
#include "render/RenderApplication.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  colvarin::TRenderApplication application(argc, argv);
  colvarin::InstallMetafilePlayer();
  return RUN_ALL_TESTS();
}
