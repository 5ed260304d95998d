/*
 * Supplies builders for steps and a base class that runs step handlers as the program would. A
 * test sets the list with show(), calls handlers through on_ui(), and reads the window or the
 * working file. The current list and the drag index are global, so SetUp resets both before a
 * test.
 */
#pragma once
// A fake window on a UI thread of its own, an empty step list, and a fresh
// working directory per test (the working script file's name is relative).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "steps/step_editing.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace steps_test {

// A file that cannot be opened reads as an empty string, so use working_file_exists() to tell a
// missing file from an empty one.
inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary, so the file is closed when the statement
// ends and can be read on the next line.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The order of the calls matters: tests compare the JSON text, where the members appear in this
// order.
inline steps::StepPtr point_step(int x, int y, double delay, const char* action = "Left Click") {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", x);
  step->set("y", y);
  step->set("button", "Button.left");
  step->set("action_type", action);
  step->set("delay_before_this_click", delay);
  return step;
}

inline steps::StepPtr area_step(int x0, int y0, int x1, int y1, double delay) {
  steps::Object area;
  area.set("x0", x0);
  area.set("y0", y0);
  area.set("x1", x1);
  area.set("y1", y1);
  // The shift rounds down for negative sums as well: -3 and 0 give -2. The corners are not sorted.
  auto step = point_step((x0 + x1) >> 1, (y0 + y1) >> 1, delay);
  step->set("area", std::move(area));
  return step;
}

class StepsFixture : public testing::Test {
protected:
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    steps::drag_index.reset();
  }

  // Lets queued UI work finish while the window and the folder it may use still exist.
  void TearDown() override { ui_.drain(); }

  // Sets the current list to these steps and shows it, as after a change.
  void show(steps::StepList list) {
    steps::replace_list(std::make_shared<steps::StepList>(std::move(list)));
    on_ui([] { steps::refresh_step_list(); });
  }

  template <class F>
  void on_ui(F f) {
    // The tests read results right after this, so they rely on call() returning once f has run.
    // Going through std::function means that f must be copyable.
    ui_.call(std::function<void()>(std::move(f)));
  }

  std::string working_file() const { return read_bytes(dir_ / "my_first_script.json"); }
  bool working_file_exists() const {
    return std::filesystem::exists(dir_ / "my_first_script.json");
  }
  std::size_t files_in_dir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                  std::filesystem::directory_iterator()));
  }

  // The order of these members matters: dir_ refers into work_ and window_ is built on ui_. Being
  // last, services_ is destroyed first, before the objects it points to.
  test::WorkFolder work_{"tumblewick-steps"};
  const std::filesystem::path& dir_ = work_.path();
  platform::ThreadUi ui_;
  platform::fake::FakeWindow window_{ui_};

private:
  test::ScopedServices services_{{&ui_, &window_}};
};

}  // namespace steps_test
