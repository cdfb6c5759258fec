#include <gtest/gtest.h>

#include "engine/locale.h"
#include "functions/catalogue.h"

// Tests start in en_US; a test that needs another locale loads it and restores en_US.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kavel::LoadLocaleInfoFor("en_US");
  kavel::InstallFunctionEvaluators();
  return RUN_ALL_TESTS();
}
