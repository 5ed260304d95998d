// Scripts reach the window from a file manager's drag and from Ctrl+O, and
// leave it by Ctrl+S, each as Load Script and Save Script As do.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>

#include "app/main_window.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "qt_environment.h"
#include "steps/script_file.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

// Two Left Click steps, so a successful load shows as a step count of 2 and as "Loaded 2 clicks
// from" in the status.
constexpr const char* two_steps =
    R"([{"x": 1, "y": 2, "button": "Button.left", "action_type": "Left Click",)"
    R"( "delay_before_this_click": 0.5}, {"x": 3, "y": 4, "button": "Button.left",)"
    R"( "action_type": "Left Click", "delay_before_this_click": 0.5}])";

// Members are built from top to bottom: the folder before the paths inside it, the fake before the
// services that point to it, and the services before the window, which is therefore created and
// destroyed while they are in force. SetUp runs after that, so the folder exists when the files
// are written.
class OpenFiles : public testing::Test {
protected:
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    std::ofstream(script) << two_steps;
    // Well-formed JSON, but an object where a script is a list, so the load fails on the content
    // and not on a missing or unparsable file.
    std::ofstream(not_a_script) << "{\"hello\": 1}";
  }
  void TearDown() override { steps::replace_list(std::make_shared<steps::StepList>()); }

  // Returns null when the window has no shortcut with these keys, so callers check the result
  // before they emit its signal.
  QShortcut* shortcut(QKeyCombination keys) {
    for (auto* s : window.findChildren<QShortcut*>())
      if (s->key() == QKeySequence(keys)) return s;
    return nullptr;
  }

  test::WorkFolder scratch{"tumblewick-open"};
  const std::string script = (scratch.path() / "six.json").string();
  const std::string not_a_script = (scratch.path() / "other.json").string();
  platform::fake::FakeWindow fake{app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &fake}};
  app::MainWindow window;
};

struct DropCase {
  const char* name;
  std::vector<const char*> files;  // "script", "other" or a URL that is no local file
  // What the window answers when the drag enters. On false the test sends no drop, so the step
  // count stays 0 and no warning is due.
  bool accepted;
  std::size_t steps_after;
  bool warned;
};

class Drop : public OpenFiles, public testing::WithParamInterface<DropCase> {};

TEST_P(Drop, LoadsTheOneScriptDropped) {
  const auto& c = GetParam();
  QList<QUrl> urls;
  for (const char* file : c.files) {
    const std::string name = file;
    if (name == "script")
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(script)));
    else if (name == "other")
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(not_a_script)));
    else
      urls.push_back(QUrl(QString::fromStdString(name)));
  }
  QMimeData data;
  data.setUrls(urls);
  const QPoint at(240, 400);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_EQ(enter.isAccepted(), c.accepted);
  // sendEvent would deliver a drop in either case; a real drag gets one only after an accepted
  // enter, so the test keeps that order itself.
  if (enter.isAccepted()) {
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
  }
  EXPECT_EQ(steps::step_count(), c.steps_after);
  const auto shown = fake.state();
  EXPECT_EQ(shown.warnings.size(), c.warned ? 1u : 0u);
  if (c.warned) EXPECT_EQ(shown.warnings[0].first, "Cannot load script");
  if (c.steps_after > 0) EXPECT_EQ(shown.status, "Loaded 2 clicks from " + script);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Drop,
    testing::Values(DropCase{"AScript", {"script"}, true, 2, false},
                    DropCase{"AFileThatIsNoScript", {"other"}, true, 0, true},
                    DropCase{"TwoFiles", {"script", "other"}, false, 0, false},
                    DropCase{"AWebAddress", {"https://example.org/six.json"}, false, 0, false}),
    [](const testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST_F(OpenFiles, CtrlOLoadsAndCtrlSSavesAs) {
  QShortcut* open = shortcut(Qt::CTRL | Qt::Key_O);
  QShortcut* save = shortcut(Qt::CTRL | Qt::Key_S);
  ASSERT_TRUE(open && save);
  // The answer is queued before the signal, and the step count is read right after it: the dialog
  // and the load have to finish inside the emit.
  fake.update([&](auto& state) { state.open_answers.push_back(script); });
  emit open->activated();
  EXPECT_EQ(steps::step_count(), 2u);
  const std::string copy = (scratch.path() / "copy.json").string();
  fake.update([&](auto& state) { state.save_answers.push_back(copy); });
  emit save->activated();
  // Reading the copy back from disk checks the saved file with the script reader itself: two steps
  // were loaded, so two must come back.
  const auto read = steps::read_script_file(copy);
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(read.steps->size(), 2u);
  EXPECT_EQ(fake.state().dialogs.size(), 2u);
}

}  // namespace
