/*
 * Keeps a small text file per process with its sway key bindings, and works out from those records
 * which command frees a key. Each line of a file is a word, a space and the rest; the pid comes
 * from the file name. A record counts only while its pid still has the recorded start time. The
 * functions share no state but the folder, which callers pass in.
 */
#include "platform/wlroots/sway_bindings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::wlroots {

namespace fs = std::filesystem;

std::string binding_records_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value counts as unset, so no record lands under the working directory.
  if (!runtime || *runtime != '/') return {};
  return std::string(runtime) + "/tumblewick/sway-bindings";
}

std::string process_start_time(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  // The name in parentheses may hold spaces and parentheses of its own; the
  // fields after the last ")" are plain numbers, the start time the 20th.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return {};
  std::istringstream fields(text.substr(name_end + 1));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  // With fewer than 20 fields the last read fails, and the answer is empty rather than a wrong
  // field.
  return fields ? field : std::string();
}

bool is_live(const BindingRecord& record) {
  // A process that is gone also gives "", so without the first test an empty recorded start would
  // match it.
  return !record.started.empty() && process_start_time(record.pid) == record.started;
}

std::vector<BindingRecord> read_binding_records(const std::string& folder) {
  std::vector<BindingRecord> records;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    BindingRecord record;
    const std::string name = entry.path().filename().string();
    // Passes over the writer's ".new" files; at most 9 digits keeps the number within an int.
    if (name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) continue;
    record.pid = std::atoi(name.c_str());
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      const std::string word = line.substr(0, space);
      const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
      if (word == "started") record.started = rest;
      if (word == "socket") record.socket = rest;
      // Splits at the first space only: "F9 nop tumblewick-1234-1" gives key "F9" and command "nop
      // tumblewick-1234-1".
      if (word == "bind" && rest.find(' ') != std::string::npos)
        record.bindings.push_back(
            {rest.substr(0, rest.find(' ')), rest.substr(rest.find(' ') + 1)});
    }
    records.push_back(std::move(record));
  }
  return records;
}

void write_binding_record(const std::string& folder, const BindingRecord& record) {
  if (folder.empty()) return;
  std::error_code error;
  fs::create_directories(folder, error);
  ::chmod(fs::path(folder).parent_path().c_str(), 0700);
  std::string text = "started " + record.started + "\nsocket " + record.socket + "\n";
  for (const SwayBinding& binding : record.bindings)
    text += "bind " + binding.key + " " + binding.command + "\n";
  // Written whole and renamed into place: a reader never sees half a record.
  const std::string path = folder + "/" + std::to_string(record.pid);
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // A short write counts as failure, and an earlier record under the final name then stays as it
  // was.
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

void remove_binding_record(const std::string& folder, int pid) {
  if (!folder.empty()) ::unlink((folder + "/" + std::to_string(pid)).c_str());
}

std::string release_command(const std::string& key, int leaving, const std::string& socket,
                            const std::vector<BindingRecord>& records) {
  for (const BindingRecord& record : records) {
    // The leaving process may still be live and listed here; without the pid test its key would be
    // bound to it again.
    if (record.pid == leaving || record.socket != socket || !is_live(record)) continue;
    for (const SwayBinding& binding : record.bindings)
      if (binding.key == key) return "bindsym --no-repeat " + key + " " + binding.command;
  }
  return "unbindsym --no-repeat " + key;
}

}  // namespace platform::wlroots
