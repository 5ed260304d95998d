// The settings file: what is read from it, what is told about what cannot be
// used, and how changes are written.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/settings.h"
#include "support/file_text.h"
#include "support/poll.h"

namespace {

namespace fs = std::filesystem;
using app::Settings;
using app::SettingsStore;
using platform::KeyCombination;

// The temporary folder and what is in it are removed when dir_ is destroyed at the end of each
// test.
class SettingsFile : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // A fresh path for each file: QSettings caches what it read by file name.
  fs::path path(const std::string& name = "tumblewick.conf") {
    // Just makes a name such as 1/tumblewick.conf, then 2/tumblewick.conf. Neither the numbered
    // folder nor the file exists yet, which the tests about a missing file rely on.
    return fs::path(dir_.path().toStdString()) / std::to_string(++count_) / name;
  }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the caller opens a store. Binary mode lets them be compared unchanged later.
  fs::path write(const std::string& bytes) {
    const fs::path file = path();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

private:
  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(SettingsFile, NoFileGivesTheDefaultsQuietlyAndWritesNothing) {
  const fs::path file = path();
  SettingsStore store(file.string());
  EXPECT_EQ(store.values().record_hotkey, KeyCombination("F6"));
  EXPECT_EQ(store.values().play_hotkey, KeyCombination("F9"));
  EXPECT_EQ(store.problem(), "");
  // Even an empty folder would count as a write, so the parent is checked and not just the file.
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(SettingsFile, ReadsWhatItCanAndNamesTheRestInOneNotice) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* record;
    const char* play;
    std::vector<std::string> notice;  // texts the notice holds; none: no notice
  };
  const Case cases[] = {
      {"both", "[hotkeys]\nrecord=Ctrl+Alt+R\nplay=F8\n", "Ctrl+Alt+R", "F8", {}},
      {"any case", "[hotkeys]\nrecord=ctrl+alt+r\n", "Ctrl+Alt+R", "F9", {}},
      {"other groups",
       "[window]\nx=1\n[hotkeys]\nplay=Super+F10\nextra=1\n",
       "F6",
       "Super+F10",
       {}},
      {"unknown key name",
       "[hotkeys]\nrecord=banana\nplay=F8\n",
       "F6",
       "F8",
       {"record=banana", "[hotkeys]"}},
      {"typing key alone", "[hotkeys]\nplay=R\n", "F6", "F9", {"play=R"}},
      {"two bad values",
       "[hotkeys]\nrecord=F99\nplay=Ctrl+\n",
       "F6",
       "F9",
       {"record=F99", "play=Ctrl+"}},
      {"a list", "[hotkeys]\nplay=Ctrl,R\n", "F6", "F9", {"play=Ctrl,R"}},
      {"the same key twice", "[hotkeys]\nrecord=F8\nplay=f8\n", "F6", "F9", {"both F8"}},
      {"record takes F9", "[hotkeys]\nrecord=F9\n", "F6", "F9", {"both F9"}},
      {"garbage", std::string("\x01\x02\xff garbage\n\n", 14), "F6", "F9", {"not settings"}},
      {"garbage before a good group",
       "junk line\n[hotkeys]\nrecord=F7\n",
       "F7",
       "F9",
       {"not settings"}},
      {"empty", "", "F6", "F9", {}},
      {"comments of both kinds",
       "# mine\n; also mine\n[hotkeys]\n  # indented\nrecord=F7\n",
       "F7",
       "F9",
       {}},
      {"an inline comment", "[hotkeys]\nrecord=F7 ; was F6\n", "F7", "F9", {}},
      {"quoted", "[hotkeys]\nrecord=\"Ctrl+Alt+R\"\n", "Ctrl+Alt+R", "F9", {}},
      {"junk among comments",
       "# fine\njunk line\n[hotkeys]\nrecord=F7\n",
       "F7",
       "F9",
       {"not settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = write(c.bytes);
    SettingsStore store(file.string());
    EXPECT_EQ(platform::combination_text(store.values().record_hotkey), c.record);
    EXPECT_EQ(platform::combination_text(store.values().play_hotkey), c.play);
    EXPECT_EQ(store.problem().empty(), c.notice.empty()) << store.problem();
    for (const auto& text : c.notice)
      EXPECT_NE(store.problem().find(text), std::string::npos) << store.problem();
    // Reading never writes, whatever the file held.
    EXPECT_EQ(test::slurp(file), c.bytes);
  }
}

// What reading the file and one change to it gave, from a thread of its own
// so that a read that blocks fails the test instead of hanging it.
struct Outcome {
  std::string problem;
  std::string record;
  std::string failure;
};

std::optional<Outcome> read_and_change(const fs::path& file) {
  struct Shared {
    std::mutex mutex;
    std::optional<Outcome> outcome;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, file] {
    SettingsStore store(file.string());
    Outcome outcome{store.problem(), platform::combination_text(store.values().record_hotkey),
                    store.set(&Settings::play_hotkey, KeyCombination("F7"))};
    std::lock_guard lock(shared->mutex);
    shared->outcome = outcome;
  }).detach();
  test::eventually(
      [&] {
        std::lock_guard lock(shared->mutex);
        return shared->outcome.has_value();
      },
      std::chrono::seconds(20));
  std::lock_guard lock(shared->mutex);
  return shared->outcome;
}

// Whatever stands where the file should be, start-up goes on with the
// defaults and one notice naming it, and a change never replaces it.
TEST_F(SettingsFile, WhatIsNoSettingsFileIsNamedNeverWaitedOnAndNeverReplaced) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* notice;   // what the notice says about it
    fs::file_type stays;  // what the path still is after the change
  };
  const Case cases[] = {
      {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is a named pipe (FIFO), not a settings file", fs::file_type::fifo},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a device, not a settings file", fs::file_type::character},
      {"link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       "is a device, not a settings file", fs::file_type::character},
      {"folder", [](const fs::path& p) { fs::create_directory(p); },
       "is a folder, not a settings file", fs::file_type::directory},
      {"too large",
       [](const fs::path& p) {
         std::ofstream(p) << "[hotkeys]\nrecord=F2\n" << std::string(2 << 20, '#') << "\n";
       },
       "too large for a settings file", fs::file_type::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = path();
    fs::create_directories(file.parent_path());
    c.make(file);
    const auto size_before = fs::status(file).type() == fs::file_type::regular ? fs::file_size(file)
                                                                               : 0;
    const std::optional<Outcome> outcome = read_and_change(file);
    ASSERT_TRUE(outcome) << "reading or changing the settings blocked";
    EXPECT_EQ(outcome->record, "F6");
    EXPECT_EQ(outcome->problem.rfind("Settings: " + file.string() + " cannot be read: ", 0), 0u)
        << outcome->problem;
    EXPECT_NE(outcome->problem.find(c.notice), std::string::npos) << outcome->problem;
    EXPECT_NE(outcome->problem.find("defaults are used"), std::string::npos) << outcome->problem;
    EXPECT_EQ(outcome->failure.rfind("Could not save " + file.string() + ": ", 0), 0u)
        << outcome->failure;
    EXPECT_EQ(fs::status(file).type(), c.stays);
    if (c.stays == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(file), size_before);
    }
  }
}

// A change rewrites its own line and nothing else: comments of either kind,
// keys of later versions and the order of it all are the user's.
TEST_F(SettingsFile, AChangeKeepsCommentsUnknownKeysAndOrder) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // once play is set to F7
  };
  const Case cases[] = {
      {"the key in place",
       "# my keys\n[hotkeys]\n; the old one was F8\nplay=F8\nrecord=F2\n\n[window]\nx=1\n",
       "# my keys\n[hotkeys]\n; the old one was F8\nplay=F7\nrecord=F2\n\n[window]\nx=1\n"},
      {"a new key ends its group", "[hotkeys]\nrecord=F2\n# end of keys\n\n[later]\nfuture=yes\n",
       "[hotkeys]\nrecord=F2\n# end of keys\nplay=F7\n\n[later]\nfuture=yes\n"},
      {"a new group ends the file", "; only a comment\n[window]\nx=1\n",
       "; only a comment\n[window]\nx=1\n\n[hotkeys]\nplay=F7\n"},
      {"the last of two lines is the one read and changed", "[hotkeys]\nplay=F3\nplay=F4\n",
       "[hotkeys]\nplay=F3\nplay=F7\n"},
      {"an inline comment and Windows line ends", "[hotkeys]\r\nplay=F8 ; mine\r\nrecord=F2\r\n",
       "[hotkeys]\nplay=F7\nrecord=F2\n"},
      {"no end of line at the end", "[hotkeys]\nplay=F8", "[hotkeys]\nplay=F7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = write(c.before);
    SettingsStore store(file.string());
    EXPECT_EQ(store.problem(), "");
    EXPECT_EQ(store.set(&Settings::play_hotkey, KeyCombination("F7")), "");
    EXPECT_EQ(test::slurp(file), c.after);
    const SettingsStore again(file.string());
    EXPECT_EQ(again.problem(), "");
    EXPECT_EQ(again.values().play_hotkey, KeyCombination("F7"));
  }
}

// Each change reads the file again, so a key that another program changed
// meanwhile keeps its new value.
TEST_F(SettingsFile, AChangeKeepsWhatWasWrittenSinceStartUp) {
  const fs::path file = write("[hotkeys]\nplay=F8\n");
  SettingsStore store(file.string());
  std::ofstream(file, std::ios::app) << "record=F2\n# added by hand\n";
  EXPECT_EQ(store.set(&Settings::stop_on_mouse_move, true), "");
  EXPECT_EQ(
      test::slurp(file),
      "[hotkeys]\nplay=F8\nrecord=F2\n# added by hand\n\n[playback]\nstop_on_mouse_move=true\n");
}

TEST_F(SettingsFile, AFolderInThePlaceOfTheFileIsToldAndNeverReplaced) {
  const fs::path file = path();
  // Creates a folder at the full path of the settings file, not just its parent.
  fs::create_directories(file);
  SettingsStore store(file.string());
  EXPECT_EQ(store.values().record_hotkey, KeyCombination("F6"));
  EXPECT_NE(store.problem().find("is a folder"), std::string::npos) << store.problem();
  const std::string failure = store.set(&Settings::play_hotkey, KeyCombination("F7"));
  // Only the start of the message is fixed; the reason after the colon is left open.
  EXPECT_EQ(failure.rfind("Could not save " + file.string() + ": ", 0), 0u) << failure;
  EXPECT_TRUE(fs::is_directory(file));
  // The new key is kept for this run.
  EXPECT_EQ(store.values().play_hotkey, KeyCombination("F7"));
}

TEST_F(SettingsFile, AChangeIsWrittenAtOnceKeepingWhatTheProgramDoesNotKnow) {
  const fs::path file = write("[window]\nx=1\n\n[hotkeys]\nrecord=Ctrl+Alt+R\nfuture=yes\n");
  {
    SettingsStore store(file.string());
    EXPECT_EQ(store.set(&Settings::play_hotkey, KeyCombination("F7")), "");
    EXPECT_EQ(
        store.set(&Settings::record_hotkey, KeyCombination("Keypad +", platform::modifier::ctrl)),
        "");
  }
  const std::string text = test::slurp(file);
  for (const char* kept : {"[window]", "x=1", "future=yes", "play=F7", "record=Ctrl+Keypad +"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
  SettingsStore again(file.string());
  EXPECT_EQ(again.values().play_hotkey, KeyCombination("F7"));
  EXPECT_EQ(again.values().record_hotkey, KeyCombination("Keypad +", platform::modifier::ctrl));
  EXPECT_EQ(again.problem(), "");
}

// Covers the two starting points with nothing to preserve: a path whose folder is missing, and a
// file without a single usable line.
TEST_F(SettingsFile, TheFirstChangeMakesTheFolderAndAGarbageFileIsReplaced) {
  const fs::path fresh = path();
  {
    SettingsStore store(fresh.string());
    EXPECT_EQ(store.set(&Settings::record_hotkey, KeyCombination("F2")), "");
  }
  EXPECT_EQ(SettingsStore(fresh.string()).values().record_hotkey, KeyCombination("F2"));

  const fs::path garbage = write("junk line\n");
  {
    SettingsStore store(garbage.string());
    EXPECT_EQ(store.set(&Settings::record_hotkey, KeyCombination("F2")), "");
  }
  SettingsStore again(garbage.string());
  EXPECT_EQ(again.values().record_hotkey, KeyCombination("F2"));
  // The store would complain again if the junk line had survived the write.
  EXPECT_EQ(again.problem(), "");
}

TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  const std::string old_text = "[hotkeys]\nrecord=F2\nplay=F3\n";
  const fs::path file = write(old_text);
  SettingsStore store(file.string());
  // No file may grow past a few bytes: every write fails, as on a full disk,
  // whoever runs the test.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  tiny.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &tiny);
  const std::string failure = store.set(&Settings::play_hotkey, KeyCombination("F7"));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(failure.rfind("Could not save " + file.string() + ": ", 0), 0u) << failure;
  EXPECT_EQ(test::slurp(file), old_text);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{file}) << "a stray file is left";
}

TEST_F(SettingsFile, APlaybackSwitchIsReadAndWrittenLikeTheHotkeys) {
  const std::pair<std::string, int> cases[] = {{"", 0},
                                               {"[playback]\nstop_on_mouse_move=true\n", 1},
                                               {"[playback]\nstop_on_mouse_move=false\n", 0},
                                               {"[playback]\nstop_on_mouse_move=maybe\n", -1}};
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(bytes);
    SettingsStore store(write(bytes).string());
    EXPECT_EQ(store.values().stop_on_mouse_move, expected == 1);
    EXPECT_EQ(store.problem().find("stop_on_mouse_move=maybe in [playback]") != std::string::npos,
              expected == -1)
        << store.problem();
  }
  const fs::path file = path();
  EXPECT_EQ(SettingsStore(file.string()).set(&Settings::stop_on_mouse_move, true), "");
  EXPECT_NE(test::slurp(file).find("[playback]\nstop_on_mouse_move=true"), std::string::npos)
      << test::slurp(file);
  EXPECT_TRUE(SettingsStore(file.string()).values().stop_on_mouse_move);
}

TEST_F(SettingsFile, ThePauseIsSecondsFromZeroToOne) {
  const std::pair<std::string, double> cases[] = {
      {"", 0.1},         {"pause=0", 0.0},   {"pause=0.25", 0.25}, {"pause= 1 ", 1.0},
      {"pause=1.5", -1}, {"pause=-0.2", -1}, {"pause=abc", -1},    {"pause=nan", -1}};
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    SettingsStore store(write("[playback]\n" + line + "\n").string());
    EXPECT_EQ(store.values().pause.seconds, expected < 0 ? 0.1 : expected);
    EXPECT_EQ(store.problem().find(line + " in [playback] is not used") != std::string::npos,
              expected < 0)
        << store.problem();
  }
  const fs::path file = path();
  EXPECT_EQ(SettingsStore(file.string()).set(&Settings::pause, app::PauseSetting{0.05}), "");
  EXPECT_NE(test::slurp(file).find("pause=0.05"), std::string::npos) << test::slurp(file);
  EXPECT_EQ(SettingsStore(file.string()).values().pause.seconds, 0.05);
}

// The portal's token is whatever text it hands out: it comes back as it was
// written, and the hotkeys beside it stay.
TEST_F(SettingsFile, TheRemoteDesktopTokenComesBackAsItWasWritten) {
  const char* tokens[] = {"5f0e7c2a-91d4-4a52-b1c3-0d8f6e2b7a14", "a,b", " padded ", "x=y;z#", ""};
  for (const char* token : tokens) {
    SCOPED_TRACE(token);
    // Starts each token from a file that already holds a hotkey, so that a badly written token
    // could be seen to damage its neighbour.
    const fs::path file = write("[hotkeys]\nplay=F8\n");
    EXPECT_EQ(SettingsStore(file.string()).set(&Settings::remote_desktop_token, std::string(token)),
              "");
    const SettingsStore again(file.string());
    EXPECT_EQ(again.values().remote_desktop_token, token);
    EXPECT_EQ(again.values().play_hotkey, KeyCombination("F8"));
    EXPECT_EQ(again.problem(), "");
  }
}

TEST(SettingText, BooleansAreTrueOrFalse) {
  const std::pair<const char*, int> cases[] = {
      {"true", 1}, {"false", 0}, {" TRUE ", 1}, {"False", 0}, {"yes", -1}, {"1", -1}, {"", -1}};
  for (auto [text, expected] : cases) {
    // Starts from the opposite of the expected value, so a read that reports success without
    // storing anything is caught: false before "true", true before "false".
    bool value = expected != 1;
    const std::string why = app::read_setting(text, value);
    EXPECT_EQ(why.empty(), expected >= 0) << text;
    if (expected >= 0) {
      EXPECT_EQ(value, expected == 1) << text;
      // Whatever the case or spacing of the input, writing gives the plain lower-case word.
      EXPECT_EQ(app::setting_text(value), expected == 1 ? "true" : "false");
    }
  }
}

}  // namespace
