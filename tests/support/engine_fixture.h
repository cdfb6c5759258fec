// A fresh engine for each test: empty pools, tables, variables and stack; no pending error; en_US.
#pragma once

#include <gtest/gtest.h>

#include "engine/error_slot.h"
#include "engine/interpreter.h"
#include "engine/locale.h"
#include "engine/pools.h"
#include "engine/tables.h"

namespace kavel::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    LoadLocaleInfoFor("en_US");
  }

 private:
  static void Reset() {
    for (Variable& variable : CurrentVariables().entries) ReleaseValue(variable.value);
    CurrentVariables() = {};
    Tables().Clear();
    ClearPools();
    ResetInterpreter();
    ClearError();
  }
};

}  // namespace kavel::testing
