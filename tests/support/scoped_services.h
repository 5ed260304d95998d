#pragma once
// The services a test installs for its own duration; the ones in place before
// come back when it ends, so a later test never reaches a fake that is gone.
// A fake window gets its rows from the step list as the real one does.

#include <memory>

#include "platform/fake/fake_window.h"
#include "platform/services.h"
#include "support/shown_rows.h"

namespace test {

class ScopedServices {
public:
  explicit ScopedServices(const platform::Services& installed) : saved_(platform::services()) {
    platform::services() = installed;
    if (auto* fake = dynamic_cast<platform::fake::FakeWindow*>(installed.window))
      rows_ = std::make_unique<ShownRows>(*fake);
  }
  ~ScopedServices() {
    rows_.reset();
    platform::services() = saved_;
  }
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

private:
  platform::Services saved_;
  std::unique_ptr<ShownRows> rows_;
};

}  // namespace test
