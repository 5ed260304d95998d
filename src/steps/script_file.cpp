#include "steps/script_file.h"

#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/services.h"
#include "steps/file_io.h"
#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps/number_text.h"
#include "steps/step_list.h"
#include "steps/step_rows.h"
#include "steps/texts.h"

namespace steps {

namespace {

platform::FileDialogOptions script_type(bool save) {
  const std::string type = translated("ScriptFile", "Tumblewick script");
  // Saved scripts carry an ending of their own, so that the desktop opens them
  // with Tumblewick and no other JSON file; any name still loads.
  if (save) return {translated("ScriptFile", "Save script as"), type, "*.json", ".tumblewick.json"};
  return {translated("ScriptFile", "Load script"), type, "*.json", ""};
}

// The working file's previous generation, kept as FILE~ whenever the file
// would be replaced by a shorter list, or by any list when this process has
// not written the file itself (a new session's first change, after the last
// one closed unsaved): the copy for the user never vanishes in one step.
class PreviousCopy {
public:
  // Before the write, with the number of steps about to be written. The old
  // file is linked under a temporary name, so that a failed write leaves
  // everything as it was.
  void prepare(const std::string& path, std::size_t steps) {
    path_ = path;
    steps_ = steps;
    kept_.clear();
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    const bool ours = written_ && written_->dev == old.st_dev && written_->ino == old.st_ino;
    if (ours && steps >= written_->steps) return;
    const std::string kept = path + "~.new";
    ::unlink(kept.c_str());
    if (::link(path.c_str(), kept.c_str()) == 0) kept_ = kept;
  }
  // After it: the linked old file becomes FILE~, and the new file is known.
  void finish(bool written) {
    if (!kept_.empty()) {
      if (!written || ::rename(kept_.c_str(), (path_ + "~").c_str()) != 0) ::unlink(kept_.c_str());
      kept_.clear();
    }
    struct stat now {};
    if (written && ::lstat(path_.c_str(), &now) == 0)
      written_ = Written{now.st_dev, now.st_ino, steps_};
  }

private:
  struct Written {
    dev_t dev;
    ino_t ino;
    std::size_t steps;
  };
  std::optional<Written> written_;  // the file as this process last wrote it
  std::string path_, kept_;
  std::size_t steps_ = 0;
};

// Key and Type steps hold what was typed, passwords included: a script with
// any of them is the user's alone. Inside a with_list job.
detail::Readers readers_of(const StepList& list) {
  for (const StepPtr& step : list) {
    const Value* action = step->find("action_type");
    if (!action || !action->is_string()) continue;
    const Action* row = find_action(action->as_string());
    if (row && (row->kind == ActionKind::key || row->kind == ActionKind::type))
      return detail::Readers::user_only;
  }
  return detail::Readers::as_before;
}

// Serialises and writes the current list while holding the lock, so that two
// saves never interleave and the file ends up with the latest state.
detail::IoResult write_current_list(const std::string& path, PreviousCopy* previous = nullptr) {
  detail::IoResult result;
  with_list([&](StepList& list) {
    if (previous) previous->prepare(path, list.size());
    result = detail::replace_file(path, write_script(list), readers_of(list));
    if (previous) previous->finish(result.ok);
  });
  return result;
}

}  // namespace

std::optional<StepListPtr> steps_from_json(Value&& parsed) {
  if (!parsed.is_array()) return std::nullopt;
  auto list = std::make_shared<StepList>();
  list->reserve(parsed.as_array().size());
  for (Value& element : parsed.as_array()) {
    if (!element.is_object()) return std::nullopt;
    list->push_back(std::make_shared<ClickStep>(std::move(element.as_object())));
  }
  return list;
}

ScriptRead read_script_file(const std::string& path, LoadProgress* progress) {
  try {
    detail::FileText text;
    const detail::IoResult read = detail::read_file(path, text, MAX_SCRIPT_BYTES);
    if (!read.ok) return {nullptr, read.reason};
    // The steps are made as the reader goes, each from its element, so that
    // no array of every value stands beside the list.
    auto list = std::make_shared<StepList>();
    bool all_objects = true;
    // Steps are made in blocks that share one count of owners: a step of a
    // large script then costs no allocation of its own beside its members.
    // A block lives while any of its steps does.
    constexpr std::size_t BLOCK = 1024;
    std::shared_ptr<ClickStep[]> block;
    std::size_t used = BLOCK;
    TopLevelElements elements;
    elements.take = [&](Value&& element) {
      if (!all_objects) return;
      if (!element.is_object()) {
        all_objects = false;
        *list = StepList();
        block.reset();
        return;
      }
      if (used == BLOCK) {
        block = std::shared_ptr<ClickStep[]>(new ClickStep[BLOCK]);
        used = 0;
      }
      ClickStep* step = &block[used++];
      *step = std::move(element.as_object());
      list->push_back(StepPtr(block, step));
    };
    elements.progress = [&](std::size_t count, const char* needed_from) {
      text.release_before(needed_from);
      if (!progress) return true;
      progress->steps.store(count, std::memory_order_relaxed);
      return !progress->cancelled.load(std::memory_order_relaxed);
    };
    ParseResult parsed = read_json(text.view(), elements);
    if (progress && progress->cancelled.load()) return {nullptr, LOAD_CANCELLED};
    if (!parsed.ok)
      return {nullptr,
              filled(translated("ScriptFile", "not valid JSON: %1"), {describe(parsed.error)})};
    if (!parsed.value.is_array() || !all_objects)
      return {nullptr,
              translated("ScriptFile", "not a script: a script is a JSON array of step objects")};
    if (progress) progress->steps.store(list->size());
    return {std::move(list), {}};
  } catch (const std::bad_alloc&) {
    return {nullptr, "not enough memory to load it"};
  } catch (const std::length_error&) {
    return {nullptr, "not enough memory to load it"};
  }
}

namespace {

std::mutex working_path_mutex;
std::string working_path = SCRIPT_FILE;
// Taken under the step list's lock, as every write of the working file is.
PreviousCopy working_previous;

std::string working_script_path() {
  std::lock_guard lock(working_path_mutex);
  return working_path;
}

// The window's copy for the user keeps its previous generation; a file that
// the command line was told to record into is the user's to replace.
detail::IoResult write_working_list(const std::string& path) {
  return write_current_list(path, path == SCRIPT_FILE ? &working_previous : nullptr);
}

}  // namespace

void set_working_script_path(std::string path) {
  std::lock_guard lock(working_path_mutex);
  working_path = std::move(path);
}

bool write_working_script() {
  const std::string path = working_script_path();
  const detail::IoResult result = write_working_list(path);
  // Shown after the lock is released: the notice waits for the UI thread.
  if (!result.ok) {
    platform::window().show_notice(
        filled(translated("ScriptFile", "Could not save %1: %2"), {path, result.reason}));
  }
  return result.ok;
}

void save_working_script() { write_working_script(); }

bool write_working_script_quietly() { return write_working_list(working_script_path()).ok; }

std::string why_not_writable(const std::string& path) {
  return detail::check_replaceable(path).reason;
}

std::string write_list_to(const std::string& path) { return write_current_list(path).reason; }

namespace {

// UI thread only, like the handlers that call it.
std::function<void(const std::string&)> script_file_used;

void tell_used(const std::string& path) {
  if (script_file_used) script_file_used(path);
}

}  // namespace

void set_script_file_used(std::function<void(const std::string& path)> used) {
  script_file_used = std::move(used);
}

void save_script_as() {
  auto& window = platform::window();
  const std::optional<std::string> path = window.ask_save_path(script_type(true));
  if (!path || path->empty()) return;
  const detail::IoResult result = write_current_list(*path);
  if (!result.ok) {
    window.show_warning(translated("ScriptFile", "Cannot save script"),
                        *path + "\n" + result.reason);
    return;
  }
  window.set_status(filled(translated("ScriptFile", "Saved to %1"), {*path}));
  tell_used(*path);
}

void load_script() {
  const std::optional<std::string> path = platform::window().ask_open_path(script_type(false));
  if (!path || path->empty()) return;
  load_script_file(*path);
}

namespace {

// One load under way: the worker's side and the UI thread's side share it,
// and either may be the last to let go.
struct LoadJob {
  std::string path;
  LoadProgress progress;
  ScriptRead read;
  std::vector<std::string> rows;  // the list view's, made beside the reading
};

// The latest load; an earlier one still running gives up. UI thread only.
std::shared_ptr<LoadJob> latest_load;

}  // namespace

LoadEnd load_script_file(const std::string& path) {
  auto& window = platform::window();
  if (latest_load) latest_load->progress.cancelled = true;
  auto job = std::make_shared<LoadJob>();
  job->path = path;
  latest_load = job;

  const std::string status_before = window.status_text();
  bool counted = false;
  const bool finished = platform::ui().run_aside(
      [job] {
        job->read = read_script_file(job->path, &job->progress);
        // The new list is this job's alone until it replaces the current one.
        try {
          if (job->read.ok() && !job->progress.cancelled.load())
            job->rows = step_rows(*job->read.steps);
        } catch (const std::bad_alloc&) {
          job->read = {nullptr, "not enough memory to load it"};
        }
      },
      [job, &window, &counted] {
        counted = true;
        window.set_status(filled(
            translated("ScriptFile", "Loading %1 clicks from %2..."),
            {whole_number_text(static_cast<std::int64_t>(job->progress.steps.load())), job->path}));
      });
  // Given up for a later load, which now owns the status line, or the
  // program is ending.
  if (!finished || job->progress.cancelled.load()) return LoadEnd::given_up;
  latest_load.reset();

  ScriptRead read = std::move(job->read);
  if (!read.ok()) {
    if (counted) window.set_status(status_before);
    window.show_warning(translated("ScriptFile", "Cannot load script"), path + "\n" + read.reason);
    return LoadEnd::failed;
  }
  const std::size_t count = read.steps->size();
  replace_list(std::move(read.steps));
  show_step_rows(job->rows);
  job->rows = {};
  window.set_status(filled(translated("ScriptFile", "Loaded %1 clicks from %2"),
                           {whole_number_text(static_cast<std::int64_t>(count)), path}));
  tell_used(path);
  return LoadEnd::loaded;
}

}  // namespace steps
