// The tables are built once for the whole unit-test program, as the engine's
// entry point does before any board exists.
#include <gtest/gtest.h>

#include "eval.h"
#include "gentables.h"

namespace {
struct Tables_Environment : ::testing::Environment {
  void SetUp() override {
    init_tables();
    init_pawn_table();
  }
};
const auto* tables_env = ::testing::AddGlobalTestEnvironment(new Tables_Environment);
}  // namespace
