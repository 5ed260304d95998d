#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "steps/file_io.h"
#include "steps/json_write.h"
#include "steps/script_file.h"
#include "steps_fixture.h"

namespace {

using steps_test::area_step;
using steps_test::point_step;
using steps_test::read_bytes;
using steps_test::write_bytes;

class ScriptFiles : public steps_test::StepsFixture {
protected:
  void TearDown() override {
    steps::detail::write_function = &::write;
    steps::detail::sync_function = &::fsync;
    StepsFixture::TearDown();
  }
};

// Writes half of what it is asked to, as a full disk does.
ssize_t half_write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size / 2);
}

TEST_F(ScriptFiles, WorkingScriptHoldsTheCurrentList) {
  steps::save_working_script();
  EXPECT_EQ(working_file(), "[]");
  show({point_step(640, 360, 0.5), area_step(100, 200, 300, 400, 0.5)});
  steps::save_working_script();
  EXPECT_EQ(working_file(), steps::write_script(*steps::current_list()));
  EXPECT_EQ(files_in_dir(), 1u);
}

// The working file is the user's copy of the list: a change never replaces
// it with fewer steps, nor replaces a file this process did not write, without
// keeping the file before as my_first_script.json~.
TEST_F(ScriptFiles, TheWorkingCopyKeepsThePreviousFileWhereAChangeWouldLoseSteps) {
  const auto steps_of = [](std::size_t n) {
    steps::StepList list;
    for (std::size_t i = 0; i < n; ++i) list.push_back(point_step(static_cast<int>(i), 1, 0.5));
    return list;
  };
  const auto backup = [&] { return read_bytes(dir_ / "my_first_script.json~"); };

  // A new session's first change, where the last one left twelve steps.
  show(steps_of(12));
  const std::string earlier = steps::write_script(*steps::current_list());
  write_bytes(dir_ / "my_first_script.json", earlier);
  show(steps_of(1));
  steps::save_working_script();
  EXPECT_EQ(working_file(), steps::write_script(*steps::current_list()));
  EXPECT_EQ(backup(), earlier);

  // Growing lists of its own replace the file alone.
  show(steps_of(2));
  steps::save_working_script();
  show(steps_of(3));
  steps::save_working_script();
  EXPECT_EQ(backup(), earlier);

  // A shorter list keeps the one before it, one generation.
  const std::string three = working_file();
  show(steps_of(0));
  steps::save_working_script();
  EXPECT_EQ(working_file(), "[]");
  EXPECT_EQ(backup(), three);
  EXPECT_EQ(files_in_dir(), 2u);

  // A failed write keeps both as they were and leaves no stray file.
  show(steps_of(5));
  steps::save_working_script();
  const std::string five = working_file();
  show(steps_of(4));
  steps::detail::write_function = &half_write;
  steps::save_working_script();
  EXPECT_EQ(working_file(), five);
  EXPECT_EQ(backup(), three);
  EXPECT_EQ(files_in_dir(), 2u);
}

TEST_F(ScriptFiles, FailedSavesLeaveTheOldFileAndNoStrayFile) {
  show({point_step(1, 2, 0.5)});
  const std::string old = "[\n  \"old content\"\n]";
  write_bytes(dir_ / "my_first_script.json", old);
  show({point_step(3, 4, 0.5), point_step(5, 6, 0.5)});

  steps::detail::write_function = &half_write;
  steps::save_working_script();
  EXPECT_EQ(working_file(), old);
  EXPECT_EQ(files_in_dir(), 1u);
  ui_.drain();
  ASSERT_EQ(window_.state().notices.size(), 1u);
  EXPECT_NE(window_.state().notices[0].find("my_first_script.json"), std::string::npos);
  EXPECT_TRUE(window_.state().warnings.empty());  // an autosave never raises a box
  EXPECT_EQ(steps::step_count(), 2u);

  // Save Script As fails the same way, and says so in a box.
  steps::detail::write_function = &::write;
  write_bytes(dir_ / "chosen.json", old);
  steps::detail::write_function = &half_write;
  window_.update([&](auto& s) { s.save_answers.push_back((dir_ / "chosen.json").string()); });
  on_ui([] { steps::save_script_as(); });
  EXPECT_EQ(read_bytes(dir_ / "chosen.json"), old);
  EXPECT_EQ(files_in_dir(), 2u);
  ASSERT_EQ(window_.state().warnings.size(), 1u);
  EXPECT_EQ(window_.state().warnings[0].first, "Cannot save script");
  EXPECT_EQ(window_.state().status, "Ready.");
}

// What was flushed, in order: "file" or "folder", and for a folder whether
// the rename had already happened (the working file holds the new list).
std::vector<std::string> synced;
std::string expected_after_rename;
int recording_sync(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  if (!S_ISDIR(st.st_mode)) {
    synced.push_back("file");
  } else if (steps_test::read_bytes(steps::SCRIPT_FILE) == expected_after_rename) {
    synced.push_back("folder after rename");
  } else {
    synced.push_back("folder before rename");
  }
  return ::fsync(fd);
}

TEST_F(ScriptFiles, SavesFlushTheFileThenItsFolder) {
  show({point_step(3, 4, 0.5)});
  expected_after_rename = steps::write_script(*steps::current_list());
  synced.clear();
  steps::detail::sync_function = &recording_sync;
  steps::save_working_script();
  EXPECT_EQ(synced, (std::vector<std::string>{"file", "folder after rename"}));
  EXPECT_TRUE(window_.state().notices.empty());
}

TEST_F(ScriptFiles, UnwritablePlacesFailWithoutHarm) {
  show({point_step(3, 4, 0.5)});
  // The working file's name taken by a folder: the rename cannot replace it.
  std::filesystem::create_directory(dir_ / "my_first_script.json");
  steps::save_working_script();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "my_first_script.json"));
  EXPECT_EQ(files_in_dir(), 1u);
  ui_.drain();
  EXPECT_EQ(window_.state().notices.size(), 1u);

  // A path whose folder is a regular file (chmod does not stop root).
  write_bytes(dir_ / "plain", "x");
  window_.update([&](auto& s) { s.save_answers.push_back((dir_ / "plain" / "s.json").string()); });
  on_ui([] { steps::save_script_as(); });
  ASSERT_EQ(window_.state().warnings.size(), 1u);
  EXPECT_EQ(window_.state().status, "Ready.");
  EXPECT_EQ(read_bytes(dir_ / "plain"), "x");
}

TEST_F(ScriptFiles, SaveAsWritesTheChosenFileOnly) {
  show({point_step(640, 360, 0.5)});
  const std::string path = (dir_ / "mine.json").string();
  window_.update([&](auto& s) { s.save_answers.push_back(path); });
  on_ui([] { steps::save_script_as(); });
  EXPECT_EQ(read_bytes(path), steps::write_script(*steps::current_list()));
  EXPECT_FALSE(working_file_exists());
  const auto state = window_.state();
  EXPECT_EQ(state.status, "Saved to " + path);
  ASSERT_EQ(state.dialogs.size(), 1u);
  EXPECT_EQ(state.dialogs[0].title, "Save script as");
  EXPECT_EQ(state.dialogs[0].type_label, "Tumblewick script");
  EXPECT_EQ(state.dialogs[0].type_pattern, "*.json");
  EXPECT_EQ(state.dialogs[0].default_extension, ".tumblewick.json");

  // Cancelled: nothing changes, the status line included.
  on_ui([] { steps::save_script_as(); });
  EXPECT_EQ(window_.state().status, "Saved to " + path);
}

TEST_F(ScriptFiles, LoadReplacesTheListAndLeavesTheWorkingFile) {
  show({point_step(1, 1, 0.5)});
  steps::save_working_script();
  const std::string before = working_file();
  const steps::StepListPtr old_list = steps::current_list();

  const std::string path = (dir_ / "hand.json").string();
  write_bytes(path,
              "[{\"note\": \"\\u00e9\", \"delay_before_this_click\": 2, \"y\": 20, \"x\": 10},\r\n"
              " {\"x\": 1, \"y\": 2, \"delay_before_this_click\": Infinity, \"action_type\": "
              "\"Ctrl Click\"}, {\"delay_before_this_click\": NaN, \"area\": {\"x0\": -3, "
              "\"y0\": 0, \"x1\": 0, \"y1\": 1}}]");
  window_.update([&](auto& s) { s.open_answers.push_back(path); });
  on_ui([] { steps::load_script(); });

  const auto state = window_.state();
  EXPECT_EQ(state.status, "Loaded 3 clicks from " + path);
  ASSERT_EQ(state.dialogs.size(), 1u);
  EXPECT_EQ(state.dialogs[0].title, "Load script");
  EXPECT_EQ(state.dialogs[0].type_pattern, "*.json");
  EXPECT_EQ(state.rows,
            (std::vector<std::string>{"1. Left Click at (10, 20) - delay 2s",
                                      "2. Ctrl Click at (1, 2) - delay infs",
                                      "3. Left Click in area (-3, 0)-(0, 1) - delay nans"}));
  EXPECT_EQ(working_file(), before);
  EXPECT_NE(steps::current_list(), old_list);
  ASSERT_EQ(old_list->size(), 1u);  // the old list object is left as it was

  // Written back: members in the file's order, kinds kept, non-finite words.
  steps::save_working_script();
  EXPECT_EQ(
      working_file(),
      "[\n  {\n    \"note\": \"\\u00e9\",\n    \"delay_before_this_click\": 2,\n"
      "    \"y\": 20,\n    \"x\": 10\n  },\n  {\n    \"x\": 1,\n    \"y\": 2,\n"
      "    \"delay_before_this_click\": Infinity,\n    \"action_type\": \"Ctrl Click\"\n"
      "  },\n  {\n    \"delay_before_this_click\": NaN,\n    \"area\": {\n"
      "      \"x0\": -3,\n      \"y0\": 0,\n      \"x1\": 0,\n      \"y1\": 1\n    }\n  }\n]");
}

TEST_F(ScriptFiles, LoadOfAnEmptyArrayEmptiesTheList) {
  show({point_step(1, 1, 0.5)});
  write_bytes(dir_ / "empty.json", " [ ] \n");
  window_.update([&](auto& s) { s.open_answers.push_back((dir_ / "empty.json").string()); });
  on_ui([] { steps::load_script(); });
  EXPECT_EQ(steps::step_count(), 0u);
  EXPECT_TRUE(window_.state().rows.empty());
  EXPECT_EQ(window_.state().status, "Loaded 0 clicks from " + (dir_ / "empty.json").string());
}

struct BadFile {
  const char* name;
  std::string bytes;  // nothing: the file does not exist, unless `make` makes it
  const char* says;   // part of the warning's message
  void (*make)(const std::filesystem::path&) = nullptr;
};

// Things at a script's path that are not script files. Each one would hang
// or exhaust a reader that opened and read whatever it was given.
void make_fifo(const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
void make_folder(const std::filesystem::path& path) { std::filesystem::create_directory(path); }
void link_to_zero(const std::filesystem::path& path) {
  std::filesystem::create_symlink("/dev/zero", path);
}
void link_to_urandom(const std::filesystem::path& path) {
  std::filesystem::create_symlink("/dev/urandom", path);
}
// Sparse: as large as the limit and one byte more, without the disk space.
void make_oversized(const std::filesystem::path& path) {
  write_bytes(path, "[");
  std::filesystem::resize_file(path, steps::MAX_SCRIPT_BYTES + 1);
}

class LoadRefused : public steps_test::StepsFixture, public testing::WithParamInterface<BadFile> {};

TEST_P(LoadRefused, ChangesNothingAndSaysWhy) {
  show({point_step(1, 1, 0.5)});
  const steps::StepListPtr list = steps::current_list();
  const auto rows = window_.state().rows;
  const std::string path = (dir_ / GetParam().name).string();
  if (GetParam().make) GetParam().make(path);
  if (!GetParam().bytes.empty()) write_bytes(path, GetParam().bytes);
  window_.update([&](auto& s) { s.open_answers.push_back(path); });
  on_ui([] { steps::load_script(); });

  const auto state = window_.state();
  ASSERT_EQ(state.warnings.size(), 1u);
  EXPECT_EQ(state.warnings[0].first, "Cannot load script");
  EXPECT_NE(state.warnings[0].second.find(path), std::string::npos);
  EXPECT_NE(state.warnings[0].second.find(GetParam().says), std::string::npos)
      << state.warnings[0].second;
  EXPECT_EQ(steps::current_list(), list);
  EXPECT_EQ(state.rows, rows);
  EXPECT_EQ(state.status, "Ready.");
  EXPECT_FALSE(working_file_exists());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRefused,
    testing::Values(BadFile{"missing.json", "", "No such file"},
                    BadFile{"comma.json", "[\n  {},\n]", "line 3, column 1"},
                    BadFile{"after.json", "[] x", "line 1, column 4"},
                    BadFile{"bom.json", "\xEF\xBB\xBF[]", "byte-order mark"},
                    BadFile{"nul.json", std::string("[]\0\0", 4), "line 1, column 3"},
                    BadFile{"object.json", "{\"x\": 1}", "array of step objects"},
                    BadFile{"numbers.json", "[{}, 1]", "array of step objects"},
                    BadFile{"fifo.json", "", "not a regular file", make_fifo},
                    BadFile{"folder.json", "", "not a regular file", make_folder},
                    BadFile{"zero.json", "", "not a regular file", link_to_zero},
                    BadFile{"urandom.json", "", "not a regular file", link_to_urandom},
                    BadFile{"oversized.json", "", "at most 256 MB", make_oversized}),
    [](const auto& info) {
      return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
    });

// The reader itself, for every command that reads scripts: the steps or the
// reason, never both.
TEST_F(ScriptFiles, ReaderGivesTheStepsOrTheReason) {
  write_bytes(dir_ / "two.json", "[{\"x\": 1}, {\"y\": 2}]");
  const steps::ScriptRead good = steps::read_script_file((dir_ / "two.json").string());
  ASSERT_TRUE(good.ok()) << good.reason;
  EXPECT_EQ(good.steps->size(), 2u);
  EXPECT_EQ(good.reason, "");
  EXPECT_EQ(steps::step_count(), 0u);  // reading changes no list

  make_fifo(dir_ / "fifo.json");
  const steps::ScriptRead bad = steps::read_script_file((dir_ / "fifo.json").string());
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.reason, "not a regular file");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif

// Running out of memory while loading is a refusal, not the end of the
// process: a child process with little address space reads a file whose
// steps need far more than it has.
TEST_F(ScriptFiles, RunningOutOfMemoryIsAReasonNotACrash) {
  if (under_sanitizer)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
  std::string text = "[{}";
  text.reserve(30u << 20);
  while (text.size() < (30u << 20)) text += ",{}";
  text += "]";
  const std::string path = (dir_ / "many.json").string();
  write_bytes(path, text);
  text = std::string();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for what the process already maps and 256 MB more; the ten
    // million steps need several times that.
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) ::_exit(3);
    std::fclose(statm);
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                        (256u << 20);
    const rlimit limit{room, room};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(4);
    // The child leaves straight away however the read ends: it must not go
    // back into the test framework, which shares the parent's threads.
    try {
      const steps::ScriptRead read = steps::read_script_file(path);
      ::_exit(!read.ok() && read.reason == "not enough memory to load it" ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read without running out; 2: an exception escaped";
}

TEST_F(ScriptFiles, ConcurrentSavesLeaveTheLatestState) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        steps::append_step(point_step(t, i, 0.5));
        steps::save_working_script();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every append is followed by its thread's save, so the last save to run
  // saw every step.
  EXPECT_EQ(steps::step_count(), 100u);
  EXPECT_EQ(working_file(), steps::write_script(*steps::current_list()));
  EXPECT_EQ(files_in_dir(), 1u);
}

}  // namespace
