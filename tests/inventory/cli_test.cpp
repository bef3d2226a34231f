// The command line of inventory itself: help, version, misuse.
#include <gtest/gtest.h>

#include "child.h"

namespace {

using test_support::run_child;

TEST(InventoryCli, HelpAndVersionExitZero) {
  const auto help = run_child(INVENTORY_BIN, {"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("inventory run"), std::string::npos);
  const auto version = run_child(INVENTORY_BIN, {"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("inventory ", 0), 0u);
  EXPECT_GT(version.out.size(), std::string("inventory \n").size());
}

TEST(InventoryCli, MisuseIsStatusTwoWithOneLine) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"frobnicate"}}) {
    const auto r = run_child(INVENTORY_BIN, args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("--help"), std::string::npos);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
