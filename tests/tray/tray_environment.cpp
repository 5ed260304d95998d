#include "tray_environment.h"

#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>
#include <memory>

#include "app/main_window.h"
#include "support/child_process.h"
#include "support/private_xvfb.h"
#include "support/tray_host.h"

namespace tray_test {
namespace {

class TrayEnvironment final : public testing::Environment {
public:
  void SetUp() override {
    xvfb_ = std::make_unique<test::PrivateXvfb>();  // DISPLAY is now its
    trayer_ = test::spawn(test::tray_host_command({"--SetDockType", "false"}),
                          test::environment_with({"DISPLAY=" + xvfb_->display()}));
    qputenv("QT_QPA_PLATFORM", "xcb");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    app::use_dark_appearance(*application_);
    ui_ = std::make_unique<platform::QtUi>();
    ui_->set_ready();
    ASSERT_TRUE(process_until([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
        << "no tray: the tray host (trayer or stalonetray) is missing or did not start (bash scripts/deps.sh test installs it)";
  }
  void TearDown() override {
    ui_.reset();
    application_.reset();
    kill(trayer_, SIGTERM);
    waitpid(trayer_, nullptr, 0);
    xvfb_.reset();
  }
  platform::QtUi& ui() { return *ui_; }

private:
  // QApplication keeps references to these, so they are members that outlive it.
  int argc_ = 1;
  char name_[16] = "tests_tray";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<test::PrivateXvfb> xvfb_;
  pid_t trayer_ = -1;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<platform::QtUi> ui_;
};

// Registered during static initialization, before the tests run; googletest owns and deletes the
// object.
TrayEnvironment* const environment = static_cast<TrayEnvironment*>(
    testing::AddGlobalTestEnvironment(new TrayEnvironment));

}  // namespace

platform::QtUi& qt_ui() { return environment->ui(); }

}  // namespace tray_test
