#pragma once
// The command line: playing and recording a script file without a window.
//
//   tumblewick play FILE [--repeat N] [--random-deviation] [--random-delay] [--random-breaks]
//   tumblewick record FILE
//   tumblewick --help | --version

namespace platform { class InputBackend; }

namespace app {

// Exit statuses of the command line.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;     // the playback stopped on an error; no global input
inline constexpr int EXIT_USAGE = 2;      // bad arguments; a file that cannot be read or parsed
inline constexpr int EXIT_INTERRUPT = 130;  // Ctrl+C (SIGINT)
inline constexpr int EXIT_TERMINATED = 143; // SIGTERM

// Runs the command that the arguments name and returns its exit status.
// Called only with at least one argument; with none the window opens.
int run_command_line(int argc, char** argv, platform::InputBackend& input);

}  // namespace app
