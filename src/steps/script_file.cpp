#include "steps/script_file.h"

#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/services.h"
#include "steps/file_io.h"
#include "steps/json_read.h"
#include "steps/json_write.h"
#include "steps/number_text.h"
#include "steps/step_list.h"

namespace steps {

namespace {

const platform::FileDialogOptions& script_type(bool save) {
  static const platform::FileDialogOptions save_options{"Save script as", "Marrowpace script",
                                                        "*.json", ".json"};
  static const platform::FileDialogOptions open_options{"Load script", "Marrowpace script",
                                                        "*.json", ""};
  return save ? save_options : open_options;
}

// Serialises and writes the current list while holding the lock, so that two
// saves never interleave and the file ends up with the latest state.
detail::IoResult write_current_list(const std::string& path) {
  detail::IoResult result;
  with_list([&](StepList& list) { result = detail::replace_file(path, write_script(list)); });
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

ScriptRead read_script_file(const std::string& path) {
  try {
    std::string bytes;
    const detail::IoResult read = detail::read_file(path, bytes, MAX_SCRIPT_BYTES);
    if (!read.ok) return {nullptr, read.reason};
    ParseResult parsed = read_json(bytes);
    bytes = std::string();  // the text is not needed beside its values
    if (!parsed.ok) return {nullptr, "not valid JSON: " + describe(parsed.error)};
    std::optional<StepListPtr> list = steps_from_json(std::move(parsed.value));
    if (!list) return {nullptr, "not a script: a script is a JSON array of step objects"};
    return {std::move(*list), {}};
  } catch (const std::bad_alloc&) {
    return {nullptr, "not enough memory to load it"};
  } catch (const std::length_error&) {
    return {nullptr, "not enough memory to load it"};
  }
}

namespace {

std::mutex working_path_mutex;
std::string working_path = SCRIPT_FILE;

std::string working_script_path() {
  std::lock_guard lock(working_path_mutex);
  return working_path;
}

}  // namespace

void set_working_script_path(std::string path) {
  std::lock_guard lock(working_path_mutex);
  working_path = std::move(path);
}

bool write_working_script() {
  const std::string path = working_script_path();
  const detail::IoResult result = write_current_list(path);
  // Shown after the lock is released: the notice waits for the UI thread.
  if (!result.ok) {
    platform::window().show_notice("Could not save " + path + ": " + result.reason);
  }
  return result.ok;
}

void save_working_script() { write_working_script(); }

void save_script_as() {
  auto& window = platform::window();
  const std::optional<std::string> path = window.ask_save_path(script_type(true));
  if (!path || path->empty()) return;
  const detail::IoResult result = write_current_list(*path);
  if (!result.ok) {
    window.show_warning("Cannot save script", *path + "\n" + result.reason);
    return;
  }
  window.set_status("Saved to " + *path);
}

void load_script() {
  const std::optional<std::string> path = platform::window().ask_open_path(script_type(false));
  if (!path || path->empty()) return;
  load_script_from(*path);
}

bool load_script_from(const std::string& path) {
  auto& window = platform::window();
  ScriptRead read = read_script_file(path);
  if (!read.ok()) {
    window.show_warning("Cannot load script", path + "\n" + read.reason);
    return false;
  }
  const std::size_t count = read.steps->size();
  replace_list(std::move(read.steps));
  refresh_step_list();
  window.set_status("Loaded " + whole_number_text(static_cast<std::int64_t>(count)) +
                    " clicks from " + path);
  return true;
}

}  // namespace steps
