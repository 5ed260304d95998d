/*
 * Simulates global input in two halves. On the injecting side, each injected operation becomes an
 * Injected that record stamps, logs and applies under one lock, before it runs the test's hook
 * with the lock free. On the listening side, a listen call puts a FakeListener with its own thread
 * and queue into Shared, and the caller gets a Handle that stops and joins it. Input made by the
 * test goes through broadcast, which queues one event per live listener of a kind and waits until
 * each has run or been dropped. The halves meet in the pointer: mouse input sets it in the
 * injector before the broadcast.
 */
#include "platform/fake/fake_input.h"

#include "platform/services.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <thread>

namespace platform::fake {

// ---- injector ---------------------------------------------------------------

void FakeInjector::record(Injected op) {
  std::function<void(const Injected&)> hook;
  {
    std::lock_guard lock(mutex_);
    // Counts down to the chosen failure: after fail_at(3) two operations pass (3 to 2, 2 to 1) and
    // the third reaches 0 and throws. The throw comes before the log and the state change, so a
    // failed operation leaves no entry, holds nothing and does not reach the hook. At 0 the
    // countdown is off.
    if (fail_countdown_ > 0 && --fail_countdown_ == 0) {
      throw InputError("injected failure");
    }
    op.time = clock_ ? clock_->now() : 0.0;
    // These two carry no place of their own, so they take the pointer's before the entry is
    // logged. Button and key operations keep 0, 0.
    if (op.kind == Injected::click_at_pointer || op.kind == Injected::scroll) {
      op.x = pointer_.x;
      op.y = pointer_.y;
    }
    log_.push_back(op);
    if (op.kind == Injected::button_down) held_buttons_.push_back(op.button);
    // Takes out one entry only: a button pressed twice needs two releases before it is gone from
    // held_buttons_. A release without a press is logged and changes nothing else. Keys work the
    // same way below.
    if (op.kind == Injected::button_up) {
      auto it = std::find(held_buttons_.begin(), held_buttons_.end(), op.button);
      if (it != held_buttons_.end()) held_buttons_.erase(it);
    }
    if (op.kind == Injected::click || op.kind == Injected::move) pointer_ = {op.x, op.y};
    if (op.kind == Injected::key_down) held_.push_back(op.key);
    if (op.kind == Injected::key_up) {
      auto it = std::find(held_.begin(), held_.end(), op.key);
      if (it != held_.end()) held_.erase(it);
    }
    // Copied under the lock and called after it, so that the hook can call log(), put_pointer() or
    // even inject again without waiting for a mutex its own thread holds.
    hook = on_injected_;
  }
  if (hook) hook(op);
}

std::vector<ScreenRect> FakeInjector::screen_layout() {
  std::lock_guard lock(mutex_);
  return monitors_;
}
std::optional<ScreenPoint> FakeInjector::pointer_position() {
  std::lock_guard lock(mutex_);
  return pointer_;
}
void FakeInjector::set_screen_layout(std::vector<ScreenRect> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}
void FakeInjector::put_pointer(int x, int y) {
  std::lock_guard lock(mutex_);
  pointer_ = {x, y};
}
void FakeInjector::on_injected(std::function<void(const Injected&)> hook) {
  std::lock_guard lock(mutex_);
  on_injected_ = std::move(hook);
}

void FakeInjector::click(int x, int y, MouseButton button) {
  // The time of 0 is only a filler; record overwrites it with the clock's reading.
  record(Injected{Injected::click, x, y, button, {}, 0});
}
void FakeInjector::move_pointer(int x, int y) { record(Injected{Injected::move, x, y, {}, {}, 0}); }
void FakeInjector::click_at_pointer(MouseButton button) {
  record(Injected{Injected::click_at_pointer, 0, 0, button, {}, 0});
}
void FakeInjector::button_down(MouseButton button) {
  record(Injected{Injected::button_down, 0, 0, button, {}, 0});
}
void FakeInjector::button_up(MouseButton button) {
  record(Injected{Injected::button_up, 0, 0, button, {}, 0});
}
void FakeInjector::key_down(ModifierKey key) {
  record(Injected{Injected::key_down, 0, 0, {}, key, 0});
}
void FakeInjector::key_up(ModifierKey key) { record(Injected{Injected::key_up, 0, 0, {}, key, 0}); }
void FakeInjector::scroll(ScrollDirection direction, int notches) {
  Injected op{Injected::scroll};
  op.direction = direction;
  op.notches = notches;
  record(std::move(op));
}
void FakeInjector::press_keys(const KeyCombination& keys) {
  Injected op{Injected::press_keys};
  op.keys = keys;
  record(std::move(op));
}
void FakeInjector::type_text(const std::string& text) {
  Injected op{Injected::type_text};
  op.text = text;
  record(std::move(op));
}
// Forgets what is held without going through record: no log entry, no hook, and no step of the
// failure countdown, so it cannot throw the injected failure.
void FakeInjector::release_held_keys() noexcept {
  std::lock_guard lock(mutex_);
  held_.clear();
  held_buttons_.clear();
}
std::vector<MouseButton> FakeInjector::held_buttons() {
  std::lock_guard lock(mutex_);
  return held_buttons_;
}
std::vector<Injected> FakeInjector::log() {
  std::lock_guard lock(mutex_);
  return log_;
}
std::vector<ModifierKey> FakeInjector::held_keys() {
  std::lock_guard lock(mutex_);
  return held_;
}
void FakeInjector::fail_at(int n) {
  std::lock_guard lock(mutex_);
  fail_countdown_ = n;
}

// ---- listeners --------------------------------------------------------------

namespace {

enum class Kind { mouse, keys, combinations, typing };

// One listener: a thread that runs the callbacks of queued events in order.
class FakeListener final : public Listener, public std::enable_shared_from_this<FakeListener> {
public:
  explicit FakeListener(Kind kind) : kind(kind) {}
  ~FakeListener() override = default;

  // The kind decides which broadcasts reach this listener, and only the handlers of that kind are
  // filled in. They are set before start(), so the thread sees them without a lock.
  const Kind kind;
  MouseHandlers mouse;
  KeyHandlers keys;
  CombinationHandler on_combination;
  TypingHandler on_typed;
  // Combinations: the keys down by their id, with their modifier bits, so
  // that a repeat does not fire again.
  std::map<std::string, unsigned> held;

  // Kept apart from the constructor so that the handlers can be set first; the thread uses a plain
  // `this`, so the object has to live until join() has returned.
  void start() {
    thread_ = std::thread([this] { run(); });
  }

  // Queues an event; `done` is set once it has run or been dropped.
  void deliver(std::function<Listen(FakeListener&)> event,
               std::shared_ptr<std::promise<void>> done) {
    {
      // The check of ended_ and the queueing share one lock with the end of run(), so an event is
      // either queued in time to be run or dropped there, or it is refused here.
      std::lock_guard lock(mutex_);
      if (!ended_) {
        queue_.emplace_back(std::move(event), std::move(done));
        wake_.notify_all();
        return;
      }
    }
    // The listener has ended and nobody will take the event, so it is reported as done at once;
    // otherwise broadcast would wait forever.
    done->set_value();
  }

  bool ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }

  // Only asks: a callback already running is finished first, and events still queued are dropped.
  // The listener counts as live until its thread has left the loop.
  void stop() override {
    std::lock_guard lock(mutex_);
    stop_requested_ = true;
    wake_.notify_all();
  }

  void join() override {
    // One joiner at a time: a second caller waits here and then finds the thread no longer
    // joinable. A callback that joins its own listener returns at once, since a thread cannot join
    // itself.
    std::lock_guard join_lock(join_mutex_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_requested_ || !queue_.empty(); });
      // A stop request wins over waiting events; these are dropped after the loop.
      if (stop_requested_) break;
      auto [event, done] = std::move(queue_.front());
      queue_.pop_front();
      // The callback runs without the lock, so it can call stop(), and other threads can queue
      // events meanwhile. Events still run one at a time, as this thread alone takes them from the
      // queue.
      lock.unlock();
      const Listen answer = event(*this);
      done->set_value();
      lock.lock();
      if (answer == Listen::stop) break;
    }
    // Both ways out of the loop arrive here with the lock held. Marking the end and emptying the
    // queue in one step leaves no event whose sender is never told.
    ended_ = true;
    for (auto& [event, done] : queue_) done->set_value();
    queue_.clear();
  }

  std::mutex mutex_;
  std::mutex join_mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::function<Listen(FakeListener&)>, std::shared_ptr<std::promise<void>>>>
      queue_;
  bool stop_requested_ = false;
  bool ended_ = false;
  std::thread thread_;
};

// The handle given out: stops and joins on destruction.
class Handle final : public Listener {
public:
  explicit Handle(std::shared_ptr<FakeListener> listener) : listener_(std::move(listener)) {}
  // The join makes sure that no callback runs after the handle is gone, unless the handle is
  // destroyed inside the callback itself; then the thread ends when that callback returns.
  ~Handle() override {
    listener_->stop();
    listener_->join();
  }
  void stop() override { listener_->stop(); }
  void join() override { listener_->join(); }

private:
  std::shared_ptr<FakeListener> listener_;
};

}  // namespace

// Holds listeners until the backend goes, ended ones included, so the listener object outlives its
// Handle and a thread that could not join itself can still be joined later.
struct FakeInputBackend::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::shared_ptr<FakeListener>> listeners;

  std::shared_ptr<FakeListener> add(std::shared_ptr<FakeListener> listener) {
    listener->start();
    {
      std::lock_guard lock(mutex);
      listeners.push_back(listener);
    }
    changed.notify_all();
    return listener;
  }

  // Returns a copy, so no lock of Shared is held while callbacks run. Locks are taken in the order
  // Shared, then listener; code that holds a listener's lock must not call this.
  std::vector<std::shared_ptr<FakeListener>> live(Kind kind) {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<FakeListener>> out;
    for (auto& l : listeners)
      if (l->kind == kind && !l->ended()) out.push_back(l);
    return out;
  }

  // Hands the event to all live listeners first and waits afterwards, so listeners of one kind may
  // run side by side. A callback must not broadcast to its own kind: its thread would have to run
  // the new event while it waits for it.
  void broadcast(Kind kind, const std::function<Listen(FakeListener&)>& event) {
    std::vector<std::future<void>> pending;
    for (auto& l : live(kind)) {
      auto done = std::make_shared<std::promise<void>>();
      pending.push_back(done->get_future());
      l->deliver(event, done);
    }
    for (auto& f : pending) f.wait();
  }
};

FakeInputBackend::FakeInputBackend(Clock* clock)
    : shared_(std::make_shared<Shared>()), injector_(clock) {}

FakeInputBackend::~FakeInputBackend() {
  // Stops and joins even listeners whose handles still exist. Such a handle can outlive the
  // backend, as it shares ownership of its listener and its later stop and join find nothing left
  // to do.
  for (auto& l : shared_->listeners) {
    l->stop();
    l->join();
  }
}

std::unique_ptr<Listener> FakeInputBackend::listen_mouse(MouseHandlers handlers) {
  if (!unavailable_.empty()) throw InputError(unavailable_);
  auto l = std::make_shared<FakeListener>(Kind::mouse);
  l->mouse = std::move(handlers);
  return std::make_unique<Handle>(shared_->add(l));
}

std::unique_ptr<Listener> FakeInputBackend::listen_keys(KeyHandlers handlers) {
  if (!unavailable_.empty()) throw InputError(unavailable_);
  auto l = std::make_shared<FakeListener>(Kind::keys);
  l->keys = std::move(handlers);
  return std::make_unique<Handle>(shared_->add(l));
}

std::unique_ptr<Listener> FakeInputBackend::listen_hotkeys(std::vector<Hotkey> table) {
  // Goes straight to start_combinations, so a refusal set for listen_combinations does not apply
  // here. The lambda owns the table, which keeps it alive as long as the listener can fire, and it
  // always answers go_on, so no hotkey ends the listener.
  return start_combinations([table = std::move(table)](const KeyCombination& pressed) {
    for (const Hotkey* hotkey : hotkeys_fired(table, pressed)) hotkey->action();
    return Listen::go_on;
  });
}

std::unique_ptr<Listener> FakeInputBackend::listen_combinations(CombinationHandler on_press) {
  if (!combinations_refused_.empty()) throw InputError(combinations_refused_);
  return start_combinations(std::move(on_press));
}

std::unique_ptr<Listener> FakeInputBackend::start_combinations(CombinationHandler on_press) {
  if (!unavailable_.empty()) throw InputError(unavailable_);
  auto l = std::make_shared<FakeListener>(Kind::combinations);
  l->on_combination = std::move(on_press);
  return std::make_unique<Handle>(shared_->add(l));
}

void FakeInputBackend::press(int x, int y, MouseButton button) {
  // Set before the broadcast, so a callback that asks the injector for the pointer already gets
  // the new place.
  injector_.put_pointer(x, y);
  shared_->broadcast(Kind::mouse, [=](FakeListener& l) {
    return l.mouse.on_click ? l.mouse.on_click(x, y, button, true, now()) : Listen::go_on;
  });
}

void FakeInputBackend::release(int x, int y, MouseButton button) {
  injector_.put_pointer(x, y);
  shared_->broadcast(Kind::mouse, [=](FakeListener& l) {
    return l.mouse.on_click ? l.mouse.on_click(x, y, button, false, now()) : Listen::go_on;
  });
}

void FakeInputBackend::click(int x, int y, MouseButton button) {
  // press returns only after its callbacks are through, so a listener never sees the release
  // before the press. A listener that answers stop to the press does not get the release.
  press(x, y, button);
  release(x, y, button);
}

void FakeInputBackend::move(int x, int y) {
  injector_.put_pointer(x, y);
  shared_->broadcast(Kind::mouse, [=](FakeListener& l) {
    return l.mouse.on_move ? l.mouse.on_move(x, y) : Listen::go_on;
  });
}

std::unique_ptr<Listener> FakeInputBackend::listen_typing(TypingHandler on_key) {
  if (!unavailable_.empty()) throw InputError(unavailable_);
  auto l = std::make_shared<FakeListener>(Kind::typing);
  l->on_typed = std::move(on_key);
  return std::make_unique<Handle>(shared_->add(l));
}

void FakeInputBackend::scroll(int x, int y, ScrollDirection direction) {
  injector_.put_pointer(x, y);
  shared_->broadcast(Kind::mouse, [=](FakeListener& l) {
    return l.mouse.on_scroll ? l.mouse.on_scroll(x, y, direction, now()) : Listen::go_on;
  });
}

void FakeInputBackend::type_key(TypedKey key) {
  // Read once, before the broadcast, so all typing listeners get the same time; the mouse events
  // read the clock in each listener's thread instead.
  if (key.time == 0) key.time = now();
  shared_->broadcast(Kind::typing, [key](FakeListener& l) {
    return l.on_typed ? l.on_typed(key) : Listen::go_on;
  });
}

int FakeInputBackend::live_typing_listeners() {
  return static_cast<int>(shared_->live(Kind::typing).size());
}

struct FakeInputBackend::FakeKey {
  Key identity = Key::other;  // what the key listeners see
  std::string name;           // the combination's key; empty for a modifier
  unsigned modifier = 0;
  std::string id() const {
    // The identity alone would not do for modifiers, since Super is pressed as Key::other; the
    // modifier bit keeps it apart. Left and right Ctrl get different ids, so releasing one leaves
    // the other held.
    if (!name.empty()) return name;
    return "#" + std::to_string(static_cast<int>(identity)) + "/" + std::to_string(modifier);
  }
};

namespace {

// Left and right variants share one bit, while AltGr has its own and does not count as Alt. A
// result of 0 tells key_press and key_release that the key needs a name.
unsigned modifier_of(Key key) {
  switch (key) {
    case Key::shift:
    case Key::shift_l:
    case Key::shift_r: return modifier::shift;
    case Key::ctrl:
    case Key::ctrl_l:
    case Key::ctrl_r: return modifier::ctrl;
    case Key::alt:
    case Key::alt_l:
    case Key::alt_r: return modifier::alt;
    case Key::alt_gr: return modifier::alt_gr;
    default: return 0;
  }
}

}  // namespace

void FakeInputBackend::press(const FakeKey& key) {
  shared_->broadcast(Kind::keys, [=](FakeListener& l) {
    return l.keys.on_press ? l.keys.on_press(key.identity) : Listen::go_on;
  });
  // Runs after the key listeners are done with the same press. Each listener keeps its own `held`,
  // touched only on its thread, so one started while Ctrl is down does not know of it. The emplace
  // stands first in the test so that modifiers are recorded even though they never fire.
  shared_->broadcast(Kind::combinations, [=](FakeListener& l) {
    // A press of a key already down is the keyboard's auto-repeat.
    if (!l.held.emplace(key.id(), key.modifier).second || key.modifier) return Listen::go_on;
    // Ordinary keys are stored with 0 and add nothing: with Ctrl and R down the result is the Ctrl
    // bit, and the callback gets R with Ctrl.
    unsigned held = 0;
    for (const auto& [id, bit] : l.held) held |= bit;
    return l.on_combination ? l.on_combination(KeyCombination(key.name, held)) : Listen::go_on;
  });
}

void FakeInputBackend::release(const FakeKey& key) {
  shared_->broadcast(Kind::keys, [=](FakeListener& l) {
    return l.keys.on_release ? l.keys.on_release(key.identity) : Listen::go_on;
  });
  shared_->broadcast(Kind::combinations, [=](FakeListener& l) {
    // Without this the next press of the key would pass for a repeat and not fire. Releasing a key
    // that is not down does nothing.
    l.held.erase(key.id());
    return Listen::go_on;
  });
}

void FakeInputBackend::key_press(Key key) {
  const unsigned bit = modifier_of(key);
  press(FakeKey{key, bit ? std::string() : KeyCombination(key).key, bit});
}

void FakeInputBackend::key_release(Key key) {
  const unsigned bit = modifier_of(key);
  release(FakeKey{key, bit ? std::string() : KeyCombination(key).key, bit});
}

namespace {

// The left modifier keys by name, as the fake's user presses them.
struct NamedModifier {
  const char* name;
  Key identity;
  unsigned bit;
};
// The order here is the order in which press_combination presses. Super has no identity of its
// own, so key listeners see it as Key::other.
constexpr NamedModifier named_modifiers[] = {{"Ctrl", Key::ctrl_l, modifier::ctrl},
                                             {"Alt", Key::alt_l, modifier::alt},
                                             {"Shift", Key::shift_l, modifier::shift},
                                             {"Super", Key::other, modifier::super}};

}  // namespace

FakeInputBackend::FakeKey FakeInputBackend::named_key(const std::string& name) {
  // Brings different spellings to one name, so that press and release agree on the id; an unknown
  // name is used as given.
  const KeyName* key = find_key_name(name);
  const std::string canonical = key ? key->name : name;
  // Only F6 and F9 get their identity back from the name. Key listeners see other named keys as
  // Key::other, while combination listeners get the name.
  for (Key identity : {Key::f6, Key::f9})
    if (KeyCombination(identity).key == canonical) return FakeKey{identity, canonical, 0};
  return FakeKey{Key::other, canonical, 0};
}

void FakeInputBackend::key_press(const std::string& name) {
  for (const auto& m : named_modifiers)
    if (name == m.name) return press(FakeKey{m.identity, {}, m.bit});
  press(named_key(name));
}

void FakeInputBackend::key_release(const std::string& name) {
  for (const auto& m : named_modifiers)
    if (name == m.name) return release(FakeKey{m.identity, {}, m.bit});
  release(named_key(name));
}

void FakeInputBackend::press_combination(const KeyCombination& combination) {
  // For Ctrl+Shift+R: Ctrl down, Shift down, R down, R up, Shift up, Ctrl up. The modifiers must
  // be down first, as the combination is put together at the moment R goes down.
  std::vector<std::string> held;
  for (const auto& m : named_modifiers)
    if (combination.modifiers & m.bit) held.push_back(m.name);
  for (const auto& name : held) key_press(name);
  key_press(combination.key);
  key_release(combination.key);
  for (auto it = held.rbegin(); it != held.rend(); ++it) key_release(*it);
}

namespace {
bool wait_count(FakeInputBackend::Shared& shared, Kind kind, int count, double timeout) {
  // Measured on the real steady clock, since listeners start on real threads and a fake clock
  // would not move while this waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (std::chrono::steady_clock::now() < deadline) {
    if (static_cast<int>(shared.live(kind).size()) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last look after the deadline, so a timeout of 0 still gives a true answer. More listeners
  // than `count` also satisfy the wait.
  return static_cast<int>(shared.live(kind).size()) >= count;
}
}  // namespace

bool FakeInputBackend::wait_for_mouse_listeners(int count, double timeout) {
  return wait_count(*shared_, Kind::mouse, count, timeout);
}
bool FakeInputBackend::wait_for_key_listeners(int count, double timeout) {
  return wait_count(*shared_, Kind::keys, count, timeout);
}
bool FakeInputBackend::wait_for_combination_listeners(int count, double timeout) {
  return wait_count(*shared_, Kind::combinations, count, timeout);
}
int FakeInputBackend::live_mouse_listeners() {
  return static_cast<int>(shared_->live(Kind::mouse).size());
}
int FakeInputBackend::live_key_listeners() {
  return static_cast<int>(shared_->live(Kind::keys).size());
}

}  // namespace platform::fake
