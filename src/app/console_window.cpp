#include "app/console_window.h"

#include <cstdio>
#include <string_view>

#include "app/main_window.h"

namespace app {

namespace {

// The statuses that tell the window's user which button stops the work, and
// what stands for the button's name on the command line.
struct ButtonHint {
  std::string_view in_window;
  std::string_view before_keys;
  std::string_view after_keys;
};
constexpr ButtonHint button_hints[] = {
    // On Wayland the window names its hotkey beside the button; the keys
    // given for the run stand for both.
    {"press Stop Recording or F6", "press ", " to stop"},
    {"press Stop Recording", "press ", " to stop"},
    {"press Stop to end", "press ", " to end"},
};

}  // namespace

void ConsoleWindow::print_line(const std::string& line) {
  // One write per line, so lines from two threads never interleave.
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void ConsoleWindow::append_rows(const std::vector<std::string>& rows) {
  report_rows_if_asked(rows.size());
}

void ConsoleWindow::set_status(const std::string& text) {
  std::string line = text;
  for (const ButtonHint& hint : button_hints) {
    if (const auto at = line.find(hint.in_window); at != std::string::npos) {
      line.replace(
          at, hint.in_window.size(),
          std::string(hint.before_keys) + settings_.stop_keys + std::string(hint.after_keys));
      break;
    }
  }
  {
    std::lock_guard lock(mutex_);
    status_ = text;
  }
  print_line(line);
}

std::string ConsoleWindow::status_text() {
  std::lock_guard lock(mutex_);
  return status_;
}

void ConsoleWindow::show_warning(const std::string& title, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    ++warnings_;
  }
  print_line(title + ": " + message);
}

void ConsoleWindow::show_notice(const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    ++notices_;
  }
  print_line(message);
}

int ConsoleWindow::warning_count() {
  std::lock_guard lock(mutex_);
  return warnings_;
}

int ConsoleWindow::notice_count() {
  std::lock_guard lock(mutex_);
  return notices_;
}

}  // namespace app
