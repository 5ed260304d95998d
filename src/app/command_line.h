#pragma once
// The command line: playing, recording, checking and previewing a script
// file without the window.
//
//   tumblewick COMMAND FILE [options]   (the commands' table is in command_line.cpp)
//   tumblewick COMMAND --help
//   tumblewick --help | --version

#include <optional>
#include <string>

namespace platform {
class InputBackend;
}

namespace app {

// Exit statuses of the command line.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;        // the playback stopped on an error; no global input
inline constexpr int EXIT_USAGE = 2;         // bad arguments; a file that cannot be read or parsed
inline constexpr int EXIT_INTERRUPT = 130;   // Ctrl+C (SIGINT)
inline constexpr int EXIT_TERMINATED = 143;  // SIGTERM

// Loads a script file into the step list as Load Script reads it, or says on
// standard error why not (the file named, and the line and column of a parse
// error) and returns false.
bool load_into_list(const std::string& path);

// tumblewick check FILE: one line per problem on standard output, then the
// verdict. 0 when the script would play to the end, 1 when it would not.
int check_script(const std::string& file, platform::InputBackend& input);

// tumblewick preview FILE: the preview over every screen until a key or a
// click; 0 once it is closed.
int preview_script(const std::string& file, int argc, char** argv, platform::InputBackend& input);

// `tumblewick FILE`: the one argument when it names no command and no option
// but a script file (a path, or a name ending in ".json"); the window then
// opens with it loaded.
std::optional<std::string> window_file_argument(int argc, char** argv);
// The path made absolute against the current folder, for a window that runs
// in another.
std::string absolute_path(const std::string& path);

// Runs the command that the arguments name and returns its exit status.
// Called only with at least one argument; with none the window opens.
int run_command_line(int argc, char** argv, platform::InputBackend& input);

}  // namespace app
