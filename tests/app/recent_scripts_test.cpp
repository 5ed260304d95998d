// "Recent scripts": the last ten scripts loaded or saved, newest first, one
// entry per file, kept in the settings file and reachable from the keyboard.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/recent_scripts.h"
#include "app/settings.h"
#include "platform/fake/fake_window.h"
#include "qt_environment.h"
#include "steps/script_file.h"
#include "steps/step_list.h"
#include "support/file_text.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// Checks the recent list at three levels: the settings store that writes it to disk, the
// with_recent function that orders and trims it, and the menu that records loads and saves. The
// RecentScripts fixture joins a real window and store with a fake window, whose queued answers
// stand in for the file dialogs. A load runs through the steps functions, reaches the menu object
// and ends in the settings file, which kept_in reads with a store of its own. The step list is
// shared by the whole process, so tests that load put an empty one back. The menu's aboutToShow
// must be emitted before its actions are read.
constexpr const char* two_step_script =
    R"([{"x": 1, "y": 2, "button": "Button.left", "action_type": "Left Click",)"
    R"( "delay_before_this_click": 0.5}, {"x": 3, "y": 4, "button": "Button.left",)"
    R"( "action_type": "Left Click", "delay_before_this_click": 0.5}])";

// What a later run of the program reads back from the file.
std::vector<std::string> kept_in(const fs::path& file) {
  // A new store for each call, so the answer does not come from values the store under test holds
  // in memory.
  return app::SettingsStore(file.string()).values().recent_scripts.paths;
}

// Nine paths stay below the limit of ten, so none may be dropped and the whole vector, order
// included, must come back.
TEST(RecentScriptsSetting, EveryPathReadsBackAsItWasWritten) {
  test::WorkFolder scratch{"tumblewick-recent-setting"};
  const fs::path file = scratch.path() / "tumblewick.conf";
  // Each of these would end or split a bare value in the file.
  const std::vector<std::string> paths = {
      "/home/ann/my scripts/six.json", "/tmp/a;b.json",   "/tmp/quote\"d.json",
      "/tmp/back\\slash.json",         "/tmp/#hash.json", "@odd/start.json",
      "/tmp/comma, list.json",         "/tmp/x=y.json",   " /tmp/lead and trail "};
  app::SettingsStore store(file.string());
  // set() returns the reason for a failure and empty text for success. A failed write stops the
  // test here, since reading back would then prove nothing.
  ASSERT_EQ(store.set(&app::Settings::recent_scripts, app::RecentScripts{paths}), "");
  EXPECT_EQ(kept_in(file), paths);
  // Equal paths are not enough: the written form must also be one that a later run reads without a
  // complaint.
  app::SettingsStore again(file.string());
  EXPECT_EQ(again.problem(), "");
}

// The list begins with a line break, which makes an empty first entry, and then names 0 to 11
// followed by 0 and 1 again. The empty entry is dropped and the first ten names stay in file
// order, so the ends are 0 and 9.
TEST(RecentScriptsSetting, AHandWrittenListIsReadAsTheProgramWouldKeepIt) {
  test::WorkFolder scratch{"tumblewick-recent-hand"};
  const fs::path file = scratch.path() / "tumblewick.conf";
  std::string list;
  // The doubled backslash puts a backslash and an n into the file, not a real line break, which
  // keeps the quoted value on one line.
  for (int i = 0; i < 14; ++i) list += "/s/" + std::to_string(i % 12) + ".json\\n";
  std::ofstream(file) << "[recent]\nscripts=\"\\n" << list << "\"\n";
  const auto kept = kept_in(file);
  ASSERT_EQ(kept.size(), app::MAX_RECENT_SCRIPTS);
  EXPECT_EQ(kept.front(), "/s/0.json");
  EXPECT_EQ(kept.back(), "/s/9.json");
}

TEST(RecentScriptsList, OneEntryPerFileNewestFirstAtMostTen) {
  test::WorkFolder scratch{"tumblewick-recent-list"};
  // Entries are stored with links resolved. If the temporary folder itself lies behind a link, the
  // paths expected below would not match without this.
  const fs::path folder = fs::canonical(scratch.path());
  std::ofstream(folder / "six.json") << two_step_script;
  fs::create_directory(folder / "sub");
  fs::create_symlink(folder / "six.json", folder / "link.json");
  const std::string six = (folder / "six.json").string();

  // The same file by a relative name, through "..", and through a link.
  std::vector<std::string> list = app::with_recent({}, six);
  for (const std::string& same : {std::string("six.json"), (folder / "sub/../six.json").string(),
                                  (folder / "link.json").string()}) {
    // Each name is added to a list that already holds the file, so a comparison of plain text
    // would leave two entries.
    list = app::with_recent(list, same);
    EXPECT_EQ(list, std::vector<std::string>{six}) << same;
  }
  // With six.json already there, this makes thirteen paths. The newest ten are 11 down to 2;
  // six.json, 0 and 1 fall off the end. None of the /gone files exists, so a path need not be on
  // disk to be listed.
  for (int i = 0; i < 12; ++i)
    list = app::with_recent(list, "/gone/" + std::to_string(i) + ".json");
  ASSERT_EQ(list.size(), app::MAX_RECENT_SCRIPTS);
  EXPECT_EQ(list.front(), "/gone/11.json");
  EXPECT_EQ(list.back(), "/gone/2.json");
  // Used again, an entry moves to the top rather than appearing twice.
  list = app::with_recent(list, "/gone/5.json");
  // The order goes from 11, 10, ... 5, ... 2 to 5, 11, 10, ... 6, 4, 3, 2: the old place is closed
  // up, so nothing is pushed out at the end.
  EXPECT_EQ(list.front(), "/gone/5.json");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/gone/5.json"), 1);
  EXPECT_EQ(list.size(), app::MAX_RECENT_SCRIPTS);
}

// Members are built before SetUp runs and destroyed after TearDown, so the window, the store and
// the menu are alive while both of them change the step list.
class RecentScripts : public testing::Test {
protected:
  // Starts from an empty step list whatever ran before. Both files hold the same two steps, so a
  // step count tells that a script was loaded but not which one; tests look at the status or the
  // entries for that.
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    std::ofstream(six) << two_step_script;
    std::ofstream(other) << two_step_script;
  }
  void TearDown() override { steps::replace_list(std::make_shared<steps::StepList>()); }

  // The menu as it shows when it opens: its entries' file paths, in order.
  std::vector<std::string> entries() {
    // Qt emits this signal just before a menu appears; emitting it by hand brings the entries up
    // to date without opening a popup.
    emit recent.menu()->aboutToShow();
    std::vector<std::string> paths;
    // A QAction without a tooltip of its own returns its text, so a tooltip alone does not mark a
    // script. The tests for enabled, separator and object name leave out the menu's other actions,
    // such as the one named recent_clear.
    for (QAction* action : recent.menu()->actions())
      if (!action->toolTip().isEmpty() && action->isEnabled() && !action->isSeparator() &&
          action->objectName().isEmpty())
        paths.push_back(action->toolTip().toStdString());
    return paths;
  }
  // Matches by tooltip alone, without the filter in entries(), and gives null when the path is not
  // listed.
  QAction* entry(const std::string& path) {
    emit recent.menu()->aboutToShow();
    for (QAction* action : recent.menu()->actions())
      if (action->toolTip().toStdString() == path) return action;
    return nullptr;
  }
  // The answer must be queued before the load starts, because the load asks the fake window for a
  // file at once.
  void load(const std::string& path) {
    fake.update([&](auto& state) { state.open_answers.push_back(path); });
    steps::load_script();
  }

  // Declaration order matters from here on: the paths derive from the folder, the services are
  // registered before the window is built, and the menu comes last because it refers to both
  // window and settings. Destruction runs the other way.
  test::WorkFolder scratch{"tumblewick-recent"};
  const fs::path folder = fs::canonical(scratch.path());
  const std::string six = (folder / "six.json").string();
  const std::string other = (folder / "other.json").string();
  // The config folder does not exist yet, so the first load that is recorded also has to create
  // it.
  const fs::path settings_file = folder / "config" / "tumblewick.conf";
  platform::fake::FakeWindow fake{app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &fake}};
  app::MainWindow window;
  app::SettingsStore settings{settings_file.string()};
  app::RecentScriptsMenu recent{window, settings};
};

TEST_F(RecentScripts, LoadsAndSavesAreKeptForTheNextRun) {
  EXPECT_TRUE(entries().empty());
  load(six);
  const std::string copy = (folder / "copy.json").string();
  // Save As takes its path from a queue separate from the one for opening.
  fake.update([&](auto& state) { state.save_answers.push_back(copy); });
  steps::save_script_as();
  load(other);
  const std::vector<std::string> expected = {other, copy, six};
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(kept_in(settings_file), expected);
  // A load that fails adds nothing.
  std::ofstream(folder / "broken.json") << "[";
  load((folder / "broken.json").string());
  EXPECT_EQ(kept_in(settings_file), expected);
}

// The notice about such a file promises to leave it as it is until the user
// changes a setting; a load is no such change.
TEST(RecentScriptsWithABadSettingsFile, TheListLastsTheRunAndTheFileStaysAsItWas) {
  test::WorkFolder scratch{"tumblewick-recent-bad"};
  const fs::path file = scratch.path() / "tumblewick.conf";
  const std::string bytes = "[hotkeys]\nrecord=F6\nthis is no setting\n";
  std::ofstream(file) << bytes;
  std::ofstream(scratch.path() / "six.json") << two_step_script;
  platform::fake::FakeWindow fake{app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &fake}};
  app::MainWindow window;
  app::SettingsStore settings{file.string()};
  ASSERT_FALSE(settings.problem().empty());
  app::RecentScriptsMenu recent{window, settings};
  ASSERT_EQ(steps::load_script_file("six.json"), steps::LoadEnd::loaded);
  EXPECT_EQ(test::slurp(file), bytes);
  emit recent.menu()->aboutToShow();
  EXPECT_EQ(recent.menu()->actions().front()->toolTip().toStdString(),
            (fs::canonical(scratch.path()) / "six.json").string());
  steps::replace_list(std::make_shared<steps::StepList>());
}

TEST_F(RecentScripts, ChoosingAnEntryLoadsItAndMovesItUp) {
  load(six);
  load(other);
  // Without this the list would already hold two steps and the wait below would end before the
  // chosen entry had loaded.
  steps::replace_list(std::make_shared<steps::StepList>());
  QAction* older = entry(six);
  ASSERT_NE(older, nullptr);
  older->trigger();
  ASSERT_TRUE(app_test::process_until([&] { return steps::step_count() == 2; }));
  EXPECT_EQ(fake.state().status, "Loaded 2 clicks from " + six);
  EXPECT_EQ(entries(), (std::vector<std::string>{six, other}));
}

struct GoneCase {
  const char* name;
  std::function<void(const fs::path&)> spoil;
};

class GoneScript : public RecentScripts, public testing::WithParamInterface<GoneCase> {};

TEST_P(GoneScript, ShowsTheLoadersWarningAndLeavesTheList) {
  load(six);
  load(other);
  GetParam().spoil(six);
  QAction* gone = entry(six);
  ASSERT_NE(gone, nullptr);
  gone->trigger();
  ASSERT_TRUE(app_test::process_until([&] { return !fake.state().warnings.empty(); }));
  EXPECT_EQ(fake.state().warnings[0].first, "Cannot load script");
  // rfind with position 0 is a test for the start of the text: the path and a line break come
  // first, and the reason after them may vary by case.
  EXPECT_EQ(fake.state().warnings[0].second.rfind(six + "\n", 0), 0u);
  EXPECT_EQ(steps::step_count(), 2u);  // the list loaded before stays
  EXPECT_EQ(entries(), std::vector<std::string>{other});
  EXPECT_EQ(kept_in(settings_file), std::vector<std::string>{other});
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoneScript,
    testing::Values(GoneCase{"Deleted", [](const fs::path& p) { fs::remove(p); }},
                    GoneCase{"NoLongerAScript", [](const fs::path& p) { std::ofstream(p) << "{"; }},
                    GoneCase{"NowAFolder",
                             [](const fs::path& p) {
                               // A folder cannot be created over an existing file, so the file
                               // goes first.
                               fs::remove(p);
                               fs::create_directory(p);
                             }}),
    [](const testing::TestParamInfo<GoneCase>& info) { return info.param.name; });

TEST_F(RecentScripts, ClearEmptiesTheListAndTheFile) {
  load(six);
  ASSERT_EQ(kept_in(settings_file).size(), 1u);
  emit recent.menu()->aboutToShow();
  QAction* clear = recent.menu()->findChild<QAction*>("recent_clear");
  if (!clear)
    for (QAction* action : recent.menu()->actions())
      if (action->objectName() == "recent_clear") clear = action;
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(clear->isEnabled());
  clear->trigger();
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(kept_in(settings_file).empty());
  // The rest of the file stays as it was.
  EXPECT_NE(test::slurp(settings_file).find("[recent]"), std::string::npos);
}

TEST_F(RecentScripts, TheKeyboardOpensTheMenuAndChoosesAnEntry) {
  load(six);
  load(other);
  steps::replace_list(std::make_shared<steps::StepList>());
  window.show();
  QPushButton* button = recent.button();
  ASSERT_TRUE(button->focusPolicy() & Qt::TabFocus);
  button->setFocus();
  // The menu runs its own loop: the keys that choose are sent from inside it.
  bool shown = false;
  QTimer::singleShot(0, [&] {
    app_test::process_until([&] { return recent.menu()->isVisible(); });
    shown = recent.menu()->isVisible();
    for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(recent.menu(), &press);
    }
    recent.menu()->hide();
  });
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(button, &space);
  QKeyEvent space_up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(button, &space_up);
  // Qt 6.8 on opens the menu from the event loop rather than inside the
  // key's handling: it has been shown by the time the entry is loaded.
  ASSERT_TRUE(app_test::process_until([&] { return steps::step_count() == 2; }));
  EXPECT_TRUE(shown);
  // Down twice from the menu's top is the second entry, the older script.
  EXPECT_EQ(fake.state().status, "Loaded 2 clicks from " + six);
  window.hide();
}

TEST_F(RecentScripts, TheButtonSitsBesideLoadWithoutWideningTheWindow) {
  window.show();
  ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
  auto* load_button = window.findChild<QPushButton*>("load_button");
  QPushButton* button = recent.button();
  ASSERT_TRUE(load_button && button->isVisible());
  // Both places are mapped to window coordinates, since the two buttons need not share a parent
  // widget.
  const QRect load_place(load_button->mapTo(&window, QPoint()), load_button->size());
  const QRect place(button->mapTo(&window, QPoint()), button->size());
  EXPECT_GT(place.left(), load_place.right());
  // QRect::right() is the last pixel inside, so a load button ending at 89 and this one starting
  // at 95 give 6, which is five free pixels. The limit allows ten at most.
  EXPECT_LT(place.left() - load_place.right(), 12);
  EXPECT_EQ(place.center().y(), load_place.center().y());
  EXPECT_LE(window.minimumSizeHint().width(), 480);
  window.hide();
}

}  // namespace
