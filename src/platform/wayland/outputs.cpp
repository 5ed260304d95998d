/*
 * Keeps the compositor's outputs and where each lies in the layout. The owner passes registry
 * globals to add_global and remove_global; the listeners then fill in each Output as events are
 * dispatched, and rects and placed read the current state. Positions come from xdg-output when the
 * compositor has it, else from wl_output's own position, mode and scale.
 */
#include "platform/wayland/outputs.h"

#include <wayland-client.h>

#include <algorithm>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {

// Owns its proxies. `output` must be set before the object is destroyed, while `xdg` may stay
// null.
struct Output {
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  std::uint32_t name = 0;
  ScreenRect logical;         // from xdg-output, the layout's own coordinates
  ScreenRect from_wl_output;  // position and mode, for compositors without xdg-output
  int scale = 1;
  bool has_logical = false;

  ~Output() {
    if (xdg) zxdg_output_v1_destroy(xdg);
    wl_output_destroy(output);
  }
};

namespace {

// libwayland aborts on an event whose handler is null, so events of no interest still need a
// function.
template <typename... Args>
void ignore_event(void*, Args...) {}

const wl_output_listener output_listener = {
    [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
       const char*, int32_t) {
      auto* o = static_cast<Output*>(data);
      o->from_wl_output.x = x;
      o->from_wl_output.y = y;
    },
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
      auto* o = static_cast<Output*>(data);
      // A compositor may list other modes too; only the current one gives the size.
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      o->from_wl_output.width = width;
      o->from_wl_output.height = height;
    },
    ignore_event<wl_output*>,
    [](void* data, wl_output*, int32_t factor) {
      // placed() divides by the scale, so it is never let down to 0.
      static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
    },
#ifdef WL_OUTPUT_NAME_SINCE_VERSION
    ignore_event<wl_output*, const char*>,
    ignore_event<wl_output*, const char*>,
#endif
};

const zxdg_output_v1_listener xdg_output_listener = {
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
      auto* o = static_cast<Output*>(data);
      o->logical.x = x;
      o->logical.y = y;
      o->has_logical = true;
    },
    [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
      auto* o = static_cast<Output*>(data);
      o->logical.width = width;
      o->logical.height = height;
      o->has_logical = true;
    },
    ignore_event<zxdg_output_v1*>,
    ignore_event<zxdg_output_v1*, const char*>,
    ignore_event<zxdg_output_v1*, const char*>,
};

}  // namespace

Outputs::Outputs() = default;

Outputs::~Outputs() { clear(); }

// Can be called twice: ClientConnection clears before it disconnects, and the destructor then
// finds nothing left to destroy.
void Outputs::clear() {
  outputs_.clear();
  if (manager_) zxdg_output_manager_v1_destroy(manager_);
  manager_ = nullptr;
}

// Called both when an output and when the manager appears, as globals come in no fixed order. The
// listener keeps the address of `o`, which holds because each Output has its own allocation.
void Outputs::watch(Output& o) {
  if (!manager_ || o.xdg) return;
  o.xdg = zxdg_output_manager_v1_get_xdg_output(manager_, o.output);
  zxdg_output_v1_add_listener(o.xdg, &xdg_output_listener, &o);
}

// True means the global was of a kind handled here, even if it is a second manager that is not
// bound. Versions are capped at 2 and never exceed the one offered, which would be a protocol
// error.
bool Outputs::add_global(wl_registry* registry, std::uint32_t name, std::string_view interface,
                         std::uint32_t version) {
  if (interface == zxdg_output_manager_v1_interface.name) {
    if (manager_) return true;
    manager_ = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
    for (auto& o : outputs_) watch(*o);
    return true;
  }
  if (interface != wl_output_interface.name) return false;
  auto o = std::make_unique<Output>();
  o->name = name;
  o->output = static_cast<wl_output*>(
      wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
  wl_output_add_listener(o->output, &output_listener, o.get());
  watch(*o);
  outputs_.push_back(std::move(o));
  return true;
}

void Outputs::remove_global(std::uint32_t name) {
  auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                           [name](const auto& o) { return o->name == name; });
  // Names of other globals find no match, so every removal can be passed in.
  if (gone != outputs_.end()) outputs_.erase(gone);
}

std::vector<ScreenRect> Outputs::rects() const {
  std::vector<ScreenRect> rects;
  for (const PlacedOutput& o : placed()) rects.push_back(o.rect);
  return rects;
}

std::vector<PlacedOutput> Outputs::placed() const {
  std::vector<PlacedOutput> placed;
  for (const auto& o : outputs_) {
    ScreenRect r = o->logical;
    if (!o->has_logical) {
      r = o->from_wl_output;
      // A mode counts in physical pixels: 3840x2160 at scale 2 becomes 1920x1080.
      r.width /= o->scale;
      r.height /= o->scale;
    }
    // An output whose size is not known yet, or is zero, is left out.
    if (r.width > 0 && r.height > 0) placed.push_back({o->output, r});
  }
  return placed;
}

}  // namespace platform::wayland
