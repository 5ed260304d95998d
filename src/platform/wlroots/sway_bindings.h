#pragma once
// What each process has bound on sway, kept in a file of its own under
// $XDG_RUNTIME_DIR/tumblewick/sway-bindings/ (one per process, named by its
// id). sway has no request that lists bindings, and a key bound by a process
// that was killed stays bound, kept from every window, for the rest of the
// session. With these records a new listener takes such bindings away, and a
// listener that ends hands its key back to a live process that bound it too.

#include <string>
#include <vector>

namespace platform::wlroots {

struct SwayBinding {
  std::string key;      // sway's name: "F9", "Ctrl+Mod1+r"
  std::string command;  // what it runs: "nop tumblewick-1234-1"
};

struct BindingRecord {
  int pid = 0;
  std::string started;  // the process's start time, so that a reused id is not taken for it
  std::string socket;   // the SWAYSOCK of the sway that holds the bindings
  std::vector<SwayBinding> bindings;
};

// The folder of the records; empty when XDG_RUNTIME_DIR is not set, and then
// nothing is recorded.
std::string binding_records_folder();

// The start time of a running process ("" when it is gone), as /proc tells it.
std::string process_start_time(int pid);
bool is_live(const BindingRecord& record);

std::vector<BindingRecord> read_binding_records(const std::string& folder);
// Both quietly do nothing where the folder cannot be used: the records only
// help the next run, and the hotkeys work without them.
void write_binding_record(const std::string& folder, const BindingRecord& record);
void remove_binding_record(const std::string& folder, int pid);

// The sway command that releases `key` of process `leaving` on the sway of
// `socket`: the binding of a live process that bound the same key there comes
// back, otherwise the key is unbound.
std::string release_command(const std::string& key, int leaving, const std::string& socket,
                            const std::vector<BindingRecord>& records);

}  // namespace platform::wlroots
