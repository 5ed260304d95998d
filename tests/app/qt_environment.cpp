/*
 * Creates the one QApplication and the QtUi that the tests share, before the first test runs, and
 * destroys them after the last. The environment is registered during static initialisation, but
 * qt_ui() may be called only between SetUp and TearDown, because the UI exists only then.
 */
#include "qt_environment.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "app/main_window.h"

namespace app_test {
namespace {

class QtEnvironment final : public testing::Environment {
public:
  void SetUp() override {
    // Must come before the QApplication, which reads the variable as it is built; a platform set
    // from outside is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    app::use_dark_appearance(*application_);
    ui_ = std::make_unique<platform::QtUi>();
    ui_->set_ready();
  }
  void TearDown() override {
    ui_.reset();
    application_.reset();
  }
  platform::QtUi& ui() { return *ui_; }

private:
  // QApplication keeps references to argc and argv, so they are members that outlive it, not
  // locals of SetUp.
  int argc_ = 1;
  char name_[16] = "tests_app";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<platform::QtUi> ui_;
};

QtEnvironment* const environment = static_cast<QtEnvironment*>(
    testing::AddGlobalTestEnvironment(new QtEnvironment));

}  // namespace

platform::QtUi& qt_ui() { return environment->ui(); }

}  // namespace app_test
