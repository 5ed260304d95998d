/*
 * Holds what the input backends share: the choice of hotkeys for a press, the default refusals
 * that throw InputError, and two process-wide hooks. One hook lets go of injected keys; the signal
 * handlers run it, then hand the signal to the disposition they replaced. The other carries the
 * news of a lost desktop from a listener's thread to the handler set at that time. The releaser
 * sits in an atomic because a signal handler must not wait for a lock; the lost handler is guarded
 * by a mutex.
 */
#include "platform/input.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/input_lost.h"

namespace platform {

std::string button_text(MouseButton button) {
  switch (button.number) {
    case 1: return "Button.left";
    case 2: return "Button.middle";
    case 3: return "Button.right";
    default: return "Button.button" + std::to_string(button.number);
  }
}

const char* modifier_name(ModifierKey key) {
  switch (key) {
    case ModifierKey::shift: return "shift";
    case ModifierKey::ctrl: return "ctrl";
    case ModifierKey::alt: return "alt";
  }
  return "?";
}

// Exact matches are sought first: with F6 and Ctrl+F6 in the table, Ctrl+F6 fires only the second,
// while Shift+F6 falls through to bare F6. The results point into `table`, which must outlive them
// unchanged.
std::vector<const Hotkey*> hotkeys_fired(const std::vector<Hotkey>& table,
                                         const KeyCombination& pressed) {
  std::vector<const Hotkey*> fired;
  if (pressed.key.empty()) return fired;
  for (const Hotkey& hotkey : table)
    if (hotkey.key == pressed && hotkey.action) fired.push_back(&hotkey);
  if (!fired.empty()) return fired;
  // A bare key keeps firing with a modifier held, as F6 and F9 always have.
  for (const Hotkey& hotkey : table)
    if (hotkey.key.modifiers == 0 && hotkey.key.key == pressed.key && hotkey.action)
      fired.push_back(&hotkey);
  return fired;
}

std::unique_ptr<Listener> InputBackend::listen_combinations(CombinationHandler) {
  throw InputError(
      "This session does not let Tumblewick see every key press, so a hotkey cannot be chosen "
      "by pressing it; the keys in the settings file are used.");
}

std::unique_ptr<Listener> InputBackend::listen_typing(TypingHandler) {
  throw InputError(
      "This session does not let Tumblewick see other programs' keys, so keys cannot be "
      "recorded here; clicks still can.");
}

// Every backend that can inject overrides these; the null backend, which injects nothing,
// reaches them only through a playback that it refused to start.
void Injector::scroll(ScrollDirection, int) {
  throw InputError("This desktop does not let Tumblewick turn the wheel.");
}

void Injector::press_keys(const KeyCombination&) {
  throw InputError("This desktop does not let Tumblewick press keys.");
}

void Injector::type_text(const std::string&) {
  throw InputError("This desktop does not let Tumblewick type text.");
}

namespace {

std::atomic<void (*)() noexcept> key_releaser{nullptr};

constexpr int way_out_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV,
                                   SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction previous_action[NSIG];
std::atomic<bool> handler_installed[NSIG];
std::mutex install_mutex;

void release_keys_then_pass_on(int signal_number) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int saved_errno = errno;
  release_injected_keys_now();
  // The signal is blocked while its handler runs: raised again, it reaches the
  // previous disposition as soon as this handler returns (a fault re-raises
  // itself on the same instruction anyway).
  sigaction(signal_number, &previous_action[signal_number], nullptr);
  // Cleared so that a later install takes this signal again.
  handler_installed[signal_number] = false;
  raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void set_injected_key_releaser(void (*release)() noexcept) { key_releaser = release; }

void release_injected_keys_now() noexcept {
  if (auto release = key_releaser.load()) release();
}

namespace {

std::mutex lost_mutex;
InputLostHandler lost_handler;

}  // namespace

void set_input_lost_handler(InputLostHandler handler) {
  std::lock_guard lock(lost_mutex);
  lost_handler = std::move(handler);
}

void report_input_lost(const std::string& why) {
  InputLostHandler handler;
  {
    // Copied under the lock but called outside it, so the handler may itself call
    // set_input_lost_handler without a deadlock.
    std::lock_guard lock(lost_mutex);
    handler = lost_handler;
  }
  if (handler) handler(why);
}

void install_key_release_on_signals() {
  std::lock_guard lock(install_mutex);
  for (int signal_number : way_out_signals) {
    // Installing twice must not save our own handler as the previous action, or it would pass the
    // signal on to itself.
    if (handler_installed[signal_number]) continue;
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = release_keys_then_pass_on;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Saved before the handler goes in, since a signal may arrive at once and the handler reads
    // it.
    previous_action[signal_number] = current;
    handler_installed[signal_number] = true;
    sigaction(signal_number, &action, nullptr);
  }
}

void uninstall_key_release_on_signals() {
  std::lock_guard lock(install_mutex);
  for (int signal_number : way_out_signals) {
    // Reads and clears in one step, so a signal already passed on by the handler is skipped.
    if (!handler_installed[signal_number].exchange(false)) continue;
    sigaction(signal_number, &previous_action[signal_number], nullptr);
  }
}

}  // namespace platform
