#pragma once
// Script files: the JSON script format, the working script file, Save Script
// As and Load Script.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "steps/click_step.h"

namespace steps {

// The working script file, in the current working directory. It is rewritten
// after every change to the list and never read back.
inline constexpr const char* SCRIPT_FILE = "my_first_script.json";

// The largest script file that is read. A script of 1,000,000 steps takes
// about 140 MB; a larger file is refused before a byte of it is read.
inline constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t{256} << 20;

// A script file read: its steps, or why it cannot be used.
struct ScriptRead {
  StepListPtr steps;   // when it is a script
  std::string reason;  // otherwise, in plain words ("not a regular file")
  bool ok() const { return steps != nullptr; }
};

// Reads, parses and checks a script file: the one way in for Load Script and
// every command of the command line. Nothing in it blocks on a file that is
// not a regular file, and running out of memory is a reason like any other.
//
// A load watched from another thread counts its steps in `progress` as it
// goes, and gives up when asked to, with the reason LOAD_CANCELLED.
struct LoadProgress {
  std::atomic<std::size_t> steps{0};
  std::atomic<bool> cancelled{false};
};
inline constexpr const char* LOAD_CANCELLED = "the load was cancelled";
ScriptRead read_script_file(const std::string& path, LoadProgress* progress = nullptr);

// The steps of a parsed script file; nothing when it is not an array of
// objects. Each object becomes a step as it stands, unchecked.
std::optional<StepListPtr> steps_from_json(Value&& parsed);

// Writes the current step list to the working script file (SCRIPT_FILE
// unless redirected). A failure is shown as a notice and changes nothing else.
void save_working_script();
// The same, telling whether the file was written.
bool write_working_script();
// The same without a notice on failure, for a process that is about to end
// and whose window can show nothing more.
bool write_working_script_quietly();

// Why the current list could not be written to `path` now; empty when it
// could. Nothing is written.
std::string why_not_writable(const std::string& path);

// Writes the current list to `path`; empty when it was written, otherwise
// why not. Nothing is shown.
std::string write_list_to(const std::string& path);

// Redirects the working script file: the command line's record mode makes the
// recording's stop write the file it was given.
void set_working_script_path(std::string path);

// The handlers of "Save Script As..." and "Load Script..." (UI thread).
void save_script_as();
void load_script();
// What Load Script does once a file is chosen, or dropped on the window (UI
// thread). The file is read
// and parsed off the UI thread while the window stays responsive and its
// status line counts the steps read; a later load, or the end of the
// program, makes an earlier one give up with nothing changed.
enum class LoadEnd { loaded, failed, given_up };
LoadEnd load_script_file(const std::string& path);

// Told of each script file that Load Script loaded or Save Script As wrote,
// on the UI thread, after its status is shown.
void set_script_file_used(std::function<void(const std::string& path)> used);

}  // namespace steps
