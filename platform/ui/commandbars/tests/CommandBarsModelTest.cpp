#include "commandbars/CommandBars.h"
#include <gtest/gtest.h>
using namespace qx::ui;
TEST(CommandBarsModel, Builds) {
  auto bars = qx::com::makePtr<CommandBars>();
  EXPECT_EQ(bars->Count(), 1);
}
