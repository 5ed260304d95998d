#pragma once
// The services a test installs for its own duration; the ones in place before
// come back when it ends, so a later test never reaches a fake that is gone.

#include "platform/services.h"

namespace test {

class ScopedServices {
public:
  explicit ScopedServices(const platform::Services& installed) : saved_(platform::services()) {
    platform::services() = installed;
  }
  ~ScopedServices() { platform::services() = saved_; }
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

private:
  platform::Services saved_;
};

}  // namespace test
