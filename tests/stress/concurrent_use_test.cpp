// Everything at once: a user who records, picks points and areas; another who
// deletes, edits, drags, loads and saves through the window's handlers; a
// third who starts and stops playbacks by button and F9; and a reader who
// keeps looking at the list view and the working script. All against the
// fakes, for fixed numbers of rounds, under a watchdog.
//
// After every step that runs on the UI thread the list view must show the list
// (unless a press is still on its way to the view), the list must have changed
// only as that step allows, and the working script must parse.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/picking.h"
#include "capture/recording.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_input.h"
#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "platform/thread_ui.h"
#include "playback/playback.h"
#include "steps/activity.h"
#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps/number_text.h"
#include "steps/script_file.h"
#include "steps/step_editing.h"
#include "steps/step_list.h"
#include "stress/step_books.h"
#include "stress/watchdog.h"
#include "support/poll.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

using stress::Change;
using stress::Heartbeat;
using stress::Ids;

constexpr int USER_ROUNDS = 100;
constexpr int EDITOR_ROUNDS = 500;
constexpr int PLAYER_ROUNDS = 50;

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The x of every step of a script's text, or a reason why it is no script.
struct ScriptIds {
  Ids ids;
  std::string fault;
};
ScriptIds script_ids(const std::string& bytes) {
  ScriptIds out;
  steps::ParseResult parsed = steps::read_json(bytes);
  if (!parsed.ok) {
    out.fault = "does not parse: " + steps::describe(parsed.error);
    return out;
  }
  if (!parsed.value.is_array()) {
    out.fault = "is not an array";
    return out;
  }
  for (const steps::Value& element : parsed.value.as_array()) {
    const steps::Value* x = element.is_object() ? element.as_object().find("x") : nullptr;
    if (!x || !x->is_int()) {
      out.fault = "holds a step without a whole-number x";
      return out;
    }
    out.ids.push_back(x->as_int());
  }
  return out;
}

bool is_prefix(const Ids& prefix, const Ids& of) {
  return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

class ConcurrentUse : public testing::Test {
protected:
  void SetUp() override {
    steps::replace_list(std::make_shared<steps::StepList>());
    steps::is_recording = false;
    steps::is_playing = false;
    steps::drag_index.reset();
    // Fake time passes at once; a short real pause per sleep keeps the ticking
    // workers from starving the others on a small machine.
    clock.on_sleep([](double) { std::this_thread::sleep_for(std::chrono::microseconds(100)); });
  }

  void TearDown() override {
    // A failed run can leave work under way; end it before the fakes go.
    if (steps::is_recording) capture::stop_recording(false);
    steps::is_playing = false;
    // A pick still waiting for input gets a press and a release to end it.
    test::eventually([&] {
      if (capture::pick_workers_running() == 0) return true;
      input.press(0, 0);
      input.release(0, 0);
      return false;
    });
    EXPECT_TRUE(playback::wait_until_idle(10.0));
    test::eventually([] { return capture::recording_workers_running() == 0; },
                     std::chrono::seconds(10));
    ui.drain();
    clock.on_sleep({});
  }

  template <class F>
  void on_ui(F&& f) {
    ui.call(std::function<void()>(std::forward<F>(f)));
  }

  void fail(const std::string& what) {
    failed = true;
    ADD_FAILURE() << what;
  }

  // A look at the list, on the UI thread: the view against the list, and the
  // list against the books.
  void look(const Change& change, const std::string& after) {
    const unsigned epoch_before = press_epoch;
    Ids ids;
    std::vector<std::string> rows;
    steps::with_list([&](steps::StepList& list) {
      std::int64_t n = 0;
      for (const auto& step : list) {
        const steps::Value* x = step->find("x");
        ids.push_back(x && x->is_int() ? x->as_int() : -1);
        rows.push_back(steps::whole_number_text(++n) + ". " + steps::format_click_text(*step));
      }
    });
    const unsigned epoch_after = press_epoch;
    // A press or pick under way may have changed the list and not yet the
    // view: the view is compared only when none was under way throughout.
    if (epoch_before == epoch_after && epoch_before % 2 == 0) {
      const std::vector<std::string> shown = window.state().rows;
      if (shown != rows) {
        std::size_t at = 0;
        while (at < shown.size() && at < rows.size() && shown[at] == rows[at]) ++at;
        fail("after " + after + " the list view does not show the list: " +
             std::to_string(shown.size()) + " rows for " + std::to_string(rows.size()) +
             " steps, first difference at row " + std::to_string(at + 1));
      }
    }
    const std::string fault = books.look(ids, change, replace_under_way);
    if (!fault.empty()) fail("after " + after + ": " + fault);
  }

  // The working script must always parse: its writes replace it whole.
  void check_working_script(const std::string& after) {
    if (!std::filesystem::exists(dir_ / steps::SCRIPT_FILE)) return;
    const ScriptIds script = script_ids(read_bytes(dir_ / steps::SCRIPT_FILE));
    if (!script.fault.empty()) fail("after " + after + " the working script " + script.fault);
    std::vector<std::int64_t> sorted = script.ids;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
      fail("after " + after + " the working script holds a step twice");
  }

  // Whether a press's step arrived: it is in the list, or something since
  // took it out for a reason.
  void expect_step_of(std::int64_t id, long replacements_before, const std::string& what) {
    on_ui([&] { look({}, what); });
    if (books.present_at_last_look(id)) {
      ++steps_made;
    } else if (!books.removed(id) && replacements == replacements_before) {
      fail(what + " at x " + std::to_string(id) + " made no step; recording " +
           std::to_string(steps::is_recording.load()) + ", list " + stress::ids_text(books.last()));
    }
  }

  void wait_for_recording_worker() {
    while (capture::recording_workers_running() > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  // ---- the user: recordings and picks -------------------------------------

  void user(Heartbeat& heart) {
    std::mt19937 rng(11);
    for (int round = 0; round < USER_ROUNDS && !failed; ++round) {
      switch (rng() % 4) {
        case 0:
        case 1: record(rng, heart); break;
        case 2: pick_point(heart); break;
        default: pick_area(heart); break;
      }
    }
  }

  void record(std::mt19937& rng, Heartbeat& heart) {
    heart.beat("starting a recording");
    if (rng() % 2) {
      // F6 runs on the hotkey thread: the list is emptied off the UI thread.
      replace_under_way = true;
      ++press_epoch;
      capture::record_button_clicked(false);
      ++press_epoch;
      on_ui([&] { look({}, "F6 starting a recording"); });
      replace_under_way = false;
    } else {
      on_ui([&] {
        look({}, "the last step before Record");
        capture::record_button_clicked(true);
        look(Change::of(Change::emptied), "Record");
      });
    }
    heart.beat("waiting for the recording's listeners");
    if (!input.wait_for_mouse_listeners(1) || !input.wait_for_key_listeners(1)) {
      fail("the recording's listeners never started");
      return;
    }
    const int presses = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < presses && !failed; ++i) {
      heart.beat("a recorded press");
      const std::int64_t id = books.mint();
      books.pressing(id);
      const long replacements_before = replacements;
      const bool shifted = rng() % 4 == 0;
      const platform::MouseButton button = rng() % 5 == 0 ? platform::right_button
                                                          : platform::left_button;
      if (shifted) input.key_press(platform::Key::shift_l);
      // The release may change its press's step as well (a hold, a drag):
      // the view catches up only once it has been handled.
      ++press_epoch;
      input.press(static_cast<int>(id), static_cast<int>(rng() % 700), button);
      input.release(static_cast<int>(id), 0, button);
      ++press_epoch;
      if (shifted) input.key_release(platform::Key::shift_l);
      expect_step_of(id, replacements_before, "a recorded press");
    }
    heart.beat("stopping the recording");
    if (rng() % 2) {
      // The press on Stop Recording is recorded first, then dropped: it lies
      // on the button, and no other press does. The button is the press's
      // column of pixels, as an edit may move the step up or down meanwhile.
      const std::int64_t id = books.mint();
      books.pressing(id);
      window.update([&](auto& s) {
        s.record_button = platform::ScreenRect{static_cast<int>(id), 0, 1, 1000};
      });
      ++press_epoch;
      input.press(static_cast<int>(id), 5);
      input.release(static_cast<int>(id), 5);
      ++press_epoch;
      on_ui([&] {
        look({}, "the press on Stop Recording");
        capture::record_button_clicked(true);
        look(Change::of(Change::popped, static_cast<std::size_t>(id)), "Stop Recording");
        check_working_script("Stop Recording");
      });
    } else {
      capture::record_button_clicked(false);  // F6
      on_ui([&] { look({}, "F6 stopping a recording"); });
    }
    heart.beat("waiting for the recording worker to end");
    wait_for_recording_worker();
  }

  // Starts a pick with `handler`; returns false when it was refused (a
  // playback runs) or its listener never came.
  bool start_pick(void (*handler)(), bool platform::fake::FakeWindow::State::*enabled) {
    on_ui(handler);
    if (window.state().*enabled) return false;  // refused: a playback is under way
    if (!input.wait_for_mouse_listeners(1)) {
      fail("a pick's listener never started");
      return false;
    }
    return true;
  }

  void finish_pick(std::int64_t id, long replacements_before, bool started, const char* what) {
    while (capture::pick_workers_running() > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ++press_epoch;
    if (started)
      expect_step_of(id, replacements_before, what);
    else
      on_ui([&] { look({}, std::string(what) + " that was refused"); });
  }

  void pick_point(Heartbeat& heart) {
    heart.beat("picking a point");
    const std::int64_t id = books.mint();
    books.pressing(id);
    const long replacements_before = replacements;
    ++press_epoch;
    const bool started = start_pick(capture::pick_location_clicked,
                                    &platform::fake::FakeWindow::State::pick_enabled);
    if (started) {
      input.press(static_cast<int>(id), 40);
      input.release(static_cast<int>(id), 40);
    }
    finish_pick(id, replacements_before, started, "a picked point");
  }

  void pick_area(Heartbeat& heart) {
    heart.beat("picking an area");
    const std::int64_t id = books.mint();
    books.pressing(id);
    const long replacements_before = replacements;
    ++press_epoch;
    const bool started = start_pick(capture::pick_area_clicked,
                                    &platform::fake::FakeWindow::State::pick_area_enabled);
    if (started) {
      // A zero-width area: its centre, the step's x, is the press's x.
      input.press(static_cast<int>(id), 100);
      input.move(static_cast<int>(id) + 3, 150);
      input.release(static_cast<int>(id), 300);
    }
    finish_pick(id, replacements_before, started, "a picked area");
  }

  // ---- the editor: the list view's handlers, on the UI thread -------------

  void editor(Heartbeat& heart) {
    std::mt19937 rng(23);
    std::vector<std::size_t> dialogs;
    for (int round = 0; round < EDITOR_ROUNDS && !failed; ++round) {
      switch (rng() % 9) {
        case 0:
        case 1:
          heart.beat("a delete");
          delete_a_row(rng);
          break;
        case 2:
        case 3:
          heart.beat("an edit");
          edit_a_row(rng, dialogs);
          break;
        case 4:
        case 5:
          heart.beat("a drag");
          drag(rng);
          break;
        case 6:
          heart.beat("a late edit");
          late_edit(rng, dialogs);
          break;
        case 7:
          heart.beat("a load");
          load(rng, round);
          break;
        default:
          heart.beat("Save As");
          save_as(round);
          break;
      }
    }
  }

  void delete_a_row(std::mt19937& rng) {
    on_ui([&] {
      look({}, "the last step before a delete");
      const int rows = window.row_count();
      if (rows == 0 || rng() % 10 == 0) {
        window.clear_selection();
        const std::size_t warnings = window.state().warnings.size();
        steps::delete_selected_click();
        look({}, "a delete with nothing selected");
        if (window.state().warnings.size() != warnings + 1)
          fail("a delete with nothing selected warned of nothing");
        return;
      }
      const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
      window.select_row(row);
      steps::delete_selected_click();
      look(Change::of(Change::deleted, static_cast<std::size_t>(row)), "a delete");
      check_working_script("a delete");
      ++deletes;
    });
  }

  static platform::EditDialogValues edit_values(std::mt19937& rng,
                                                const platform::EditDialogContents& contents) {
    platform::EditDialogValues values;
    values.x_text = contents.x_text;  // the step's identity stays
    values.y_text = std::to_string(rng() % 900);
    values.delay_text = "0." + std::to_string(10 + rng() % 90);
    values.action_text = std::string(steps::ACTION_TYPES[rng() % steps::ACTION_TYPES.size()]);
    // The entries the step fills in stay as they are; the others get what
    // their action needs, so that only the delay below is refused. A press
    // still held, or a wheel still turning, may give the step its hold or a
    // larger amount after the dialog opened: an entry left empty would then
    // be refused for emptying a member.
    auto kept = [](const std::string& shown, const char* otherwise) {
      return shown.empty() ? std::string(otherwise) : shown;
    };
    values.amount_text = kept(contents.amount_text, "1");
    values.hold_text = kept(contents.hold_text, "0.5");
    values.to_x_text = kept(contents.to_x_text, "5");
    values.to_y_text = kept(contents.to_y_text, "6");
    values.keys_text = kept(contents.keys_text, "Ctrl+S");
    values.text = kept(contents.text, "a");
    if (rng() % 8 == 0) values.delay_text = "soon";  // refused with a warning
    return values;
  }

  void edit_a_row(std::mt19937& rng, std::vector<std::size_t>& dialogs) {
    on_ui([&] {
      look({}, "the last step before an edit");
      const int rows = window.row_count();
      if (rows == 0) return;
      const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
      window.select_row(row);
      const std::size_t dialog = window.edit_dialog_count();
      steps::edit_selected_click();
      if (window.edit_dialog_count() != dialog + 1) {
        // Only a list emptied off the UI thread leaves a row without a step.
        if (!replace_under_way)
          fail("the edit of row " + std::to_string(row + 1) + " opened no dialog");
        return;
      }
      if (rng() % 3 == 0) {  // left open, saved later
        dialogs.push_back(dialog);
        return;
      }
      const Ids before = books.last();
      if (static_cast<std::size_t>(row) >= before.size()) return;
      const std::int64_t id = before[static_cast<std::size_t>(row)];
      const platform::EditDialogContents contents = window.edit_dialog_contents(dialog);
      const platform::EditDialogValues values = edit_values(rng, contents);
      const bool closed = window.press_save(dialog, values);
      look({}, "an edit");
      check_working_script("an edit");
      const bool valid = values.delay_text != "soon";
      if (closed != valid)
        fail("the edit dialog closed on \"" + values.delay_text + "\": " + std::to_string(closed));
      if (!closed) return;
      // The step keeps its place and takes the values.
      steps::with_list([&](steps::StepList& list) {
        if (replace_under_way || static_cast<std::size_t>(row) >= list.size()) return;
        const steps::ClickStep& step = *list[static_cast<std::size_t>(row)];
        const steps::Value* x = step.find("x");
        const steps::Value* y = step.find("y");
        if (!x || !x->is_int() || x->as_int() != id)
          fail("an edit moved its step");
        else if (steps::action_of(step) != values.action_text)
          fail("an edit lost its action");
        else if (!contents.is_area && steps::uses_point(*steps::find_action(values.action_text)) &&
                 (!y || steps::value_text(*y) != values.y_text))
          fail("an edit lost its y");
        ++edits;
      });
    });
  }

  // Save in a dialog opened earlier: its step may have been deleted, moved
  // or loaded away since.
  void late_edit(std::mt19937& rng, std::vector<std::size_t>& dialogs) {
    if (dialogs.empty()) return;
    const std::size_t pick = rng() % dialogs.size();
    const std::size_t dialog = dialogs[pick];
    dialogs.erase(dialogs.begin() + static_cast<std::ptrdiff_t>(pick));
    on_ui([&] {
      look({}, "the last step before a late edit");
      window.press_save(dialog, edit_values(rng, window.edit_dialog_contents(dialog)));
      look({}, "a late edit");
      check_working_script("a late edit");
    });
  }

  void drag(std::mt19937& rng) {
    on_ui([&] {
      look({}, "the last step before a drag");
      steps::on_drag_start(static_cast<int>(rng() % 260));
      const std::optional<int> from = steps::drag_index;
      steps::on_drag_motion(static_cast<int>(rng() % 260));
      const std::optional<int> to = steps::drag_index;
      if (from && to && *from != *to) {
        look(Change::of(Change::swapped, static_cast<std::size_t>(*from),
                        static_cast<std::size_t>(*to)),
             "a drag");
        check_working_script("a drag");
        ++swaps;
      } else {
        look({}, "a drag that moved nothing");
      }
    });
  }

  void load(std::mt19937& rng, int round) {
    const std::filesystem::path path = dir_ / ("load-" + std::to_string(round) + ".json");
    const bool broken = rng() % 6 == 0;
    Ids ids;
    steps::StepList list;
    const int count = static_cast<int>(rng() % 25);
    for (int i = 0; i < count; ++i) {
      auto step = std::make_shared<steps::ClickStep>();
      ids.push_back(books.mint());
      step->set("x", ids.back());
      step->set("y", static_cast<std::int64_t>(rng() % 700));
      step->set("button", "Button.left");
      step->set("action_type",
                std::string(steps::ACTION_TYPES[rng() % steps::ACTION_TYPES.size()]));
      step->set("delay_before_this_click", 0.01 * static_cast<double>(rng() % 30));
      step->set("note", "kept as it stands");
      // What the other actions need: a drag's end, keys and text.
      steps::Object to;
      to.set("x", static_cast<std::int64_t>(rng() % 700));
      to.set("y", static_cast<std::int64_t>(rng() % 700));
      step->set("to", std::move(to));
      step->set("keys", "Ctrl+S");
      step->set("text", "a");
      list.push_back(std::move(step));
    }
    std::string text = steps::write_script(list);
    if (broken) text.resize(text.size() / 2);
    std::ofstream(path, std::ios::binary) << text;

    on_ui([&] {
      window.update([&](auto& state) { state.open_answers.push_back(path.string()); });
      ++replacements;
      look({}, "the last step before a load");
      const std::size_t warnings = window.state().warnings.size();
      steps::load_script();
      // Counted on both sides: a press that read the count between the first
      // and the replacement may have put its step in the old list.
      ++replacements;
      if (broken) {
        look({}, "a load of a broken file");
        if (window.state().warnings.size() != warnings + 1)
          fail("a broken file loaded without a warning");
      } else {
        look(Change::load_of(ids), "a load");
        ++loads;
      }
    });
  }

  void save_as(int round) {
    const std::filesystem::path path = dir_ / ("saved-" + std::to_string(round) + ".json");
    on_ui([&] {
      window.update([&](auto& state) { state.save_answers.push_back(path.string()); });
      look({}, "the last step before Save As");
      const Ids before = books.last();
      steps::save_script_as();
      look({}, "Save As");
      const ScriptIds saved = script_ids(read_bytes(path));
      // Written under the list's lock: the list as it was at one moment,
      // between the two looks (only presses may have appended meanwhile).
      if (!saved.fault.empty())
        fail("the file saved as " + path.string() + " " + saved.fault);
      else if (!is_prefix(before, saved.ids) || !is_prefix(saved.ids, books.last()))
        fail("the file saved as " + path.string() + " holds " + stress::ids_text(saved.ids));
    });
  }

  // ---- the player: Play and F9 ---------------------------------------------

  void player(Heartbeat& heart) {
    std::mt19937 rng(37);
    for (int round = 0; round < PLAYER_ROUNDS && !failed; ++round) {
      heart.beat("starting a playback");
      const std::string count = rng() % 3 == 0 ? "0" : std::to_string(1 + rng() % 3);
      const bool random_delay = rng() % 2;
      window.update([&](auto& state) {
        state.repeat_text = count;
        state.random_delay = random_delay;
      });
      press_play(rng);
      // Now and then long enough for a few clicks to be played.
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % (rng() % 4 ? 8000 : 40000)));
      heart.beat("stopping a playback");
      // A stop press that comes just after a natural end starts a new
      // playback; the loop stops that one too.
      while (!playback::wait_until_idle(0.02)) {
        if (steps::is_playing) press_play(rng);
      }
    }
  }

  void press_play(std::mt19937& rng) {
    switch (rng() % 5) {
      case 0: {
        // The button and F9 at the same moment.
        std::thread f9(playback::play_button_clicked);
        on_ui(playback::play_button_clicked);
        f9.join();
        break;
      }
      case 1:
      case 2: on_ui(playback::play_button_clicked); break;
      default: playback::play_button_clicked(); break;  // F9, on the hotkey thread
    }
  }

  // ---- the reader -----------------------------------------------------------

  void reader(Heartbeat& heart, const std::atomic<int>& running) {
    while (running > 0 && !failed) {
      heart.beat("looking at the list");
      on_ui([&] { look({}, "a change on another thread"); });
      heart.beat("reading the working script");
      check_working_script("a change on another thread");
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

  platform::ThreadUi ui;
  platform::fake::FakeWindow window{ui};
  platform::fake::FakeClock clock;
  platform::fake::FakeInputBackend input{&clock};
  std::unique_ptr<platform::Random> random = platform::make_seeded_random(5);
  test::ScopedServices services{{&ui, &window, &input, &clock, random.get()}};
  test::WorkFolder work{"tumblewick-stress"};
  const std::filesystem::path& dir_ = work.path();

  stress::Books books;
  std::atomic<bool> failed{false};
  // Odd while a press and its release, or a pick, may have changed the list but
  // not yet the view.
  std::atomic<unsigned> press_epoch{0};
  // Set while F6 may be swapping in a new list off the UI thread.
  std::atomic<bool> replace_under_way{false};
  // Counted before and after each load: a press whose step went into a list
  // that a load then replaced leaves no trace.
  std::atomic<long> replacements{0};

  std::atomic<int> steps_made{0};
  std::atomic<int> deletes{0};
  std::atomic<int> edits{0};
  std::atomic<int> swaps{0};
  std::atomic<int> loads{0};
};

TEST_F(ConcurrentUse, EveryStepIsAccountedForAndTheViewShowsTheList) {
  stress::Watchdog watchdog;
  Heartbeat& user_heart = watchdog.actor("user");
  Heartbeat& editor_heart = watchdog.actor("editor");
  Heartbeat& player_heart = watchdog.actor("player");
  Heartbeat& reader_heart = watchdog.actor("reader");
  Heartbeat& main_heart = watchdog.actor("main");
  main_heart.finished = true;  // idle while the others run; watched again for the last waits
  watchdog.start();

  std::atomic<int> running{3};
  auto actor = [&](Heartbeat& heart, auto body) {
    return std::thread([&heart, body, &running] {
      body(heart);
      heart.finished = true;
      --running;
    });
  };
  std::vector<std::thread> threads;
  threads.push_back(actor(user_heart, [this](Heartbeat& h) { user(h); }));
  threads.push_back(actor(editor_heart, [this](Heartbeat& h) { editor(h); }));
  threads.push_back(actor(player_heart, [this](Heartbeat& h) { player(h); }));
  std::thread reading([&] {
    reader(reader_heart, running);
    reader_heart.finished = true;
  });
  for (auto& t : threads) t.join();
  reading.join();

  // Once everything has come to rest the view must show the list exactly,
  // and a save must write exactly the list.
  main_heart.beat("waiting for the workers to end");
  main_heart.finished = false;
  ASSERT_TRUE(playback::wait_until_idle(4.0));
  wait_for_recording_worker();
  ui.drain();
  main_heart.beat("the last look");
  Ids final_ids;
  on_ui([&] {
    look({}, "the run");
    steps::save_working_script();
    final_ids = books.last();
  });
  main_heart.finished = true;
  watchdog.stop();

  const ScriptIds saved = script_ids(read_bytes(dir_ / steps::SCRIPT_FILE));
  EXPECT_EQ(saved.fault, "");
  EXPECT_EQ(saved.ids, final_ids);
  EXPECT_EQ(press_epoch % 2, 0u);
  // The run did what it is for.
  EXPECT_GT(steps_made, 0);
  EXPECT_GT(deletes, 0);
  EXPECT_GT(edits, 0);
  EXPECT_GT(swaps, 0);
  EXPECT_GT(loads, 0);
  std::size_t clicks = 0;
  for (const auto& op : input.fake_injector().log())
    clicks += op.kind == platform::fake::Injected::click;
  std::printf(
      "stress run: %d steps made by presses and picks, %d deletes, %d edits, %d swaps, "
      "%d loads, %zu clicks played\n",
      steps_made.load(), deletes.load(), edits.load(), swaps.load(), loads.load(), clicks);
}

}  // namespace
