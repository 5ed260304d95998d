#pragma once
// The fixture of the suites that share one Shell.

#include <gtest/gtest.h>

#include "gnome_shell/headless_shell.h"

namespace shell_test {

// The tests of one program share a Shell with the extension enabled and two
// monitors side by side from the left: 1280x1024, then 1024x768.
class WithExtension : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!shell_) shell_ = new HeadlessShell({"1280x1024", "1024x768"});
    // This process's own calls go to this Shell.
    setenv("DBUS_SESSION_BUS_ADDRESS", shell_->bus_address().c_str(), 1);
  }
  static void TearDownTestSuite() {}
  void SetUp() override { ASSERT_TRUE(shell_->error().empty()) << shell_->error(); }
  static inline HeadlessShell* shell_ = nullptr;

private:
  // The Shell ends after the last test of the program.
  struct Ender : ::testing::Environment {
    void TearDown() override {
      delete WithExtension::shell_;
      WithExtension::shell_ = nullptr;
    }
  };
  static inline const bool ender_ = (::testing::AddGlobalTestEnvironment(new Ender), true);
};

}  // namespace shell_test
