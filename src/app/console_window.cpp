#include "app/console_window.h"

#include <cstdio>

namespace app {

void ConsoleWindow::print_line(const std::string& line) {
  // One write per line, so lines from two threads never interleave.
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void ConsoleWindow::set_status(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    status_ = text;
  }
  print_line(text);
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
