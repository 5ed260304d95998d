#pragma once
// One QApplication for the whole test program, and helpers to let its event
// loop run while a test waits.

#include <QCoreApplication>
#include <functional>

#include "platform/qt/qt_ui.h"
#include "support/poll.h"

namespace app_test {

// The UI thread of every test; ready, as after start-up.
platform::QtUi& qt_ui();

// Runs the event loop until `done` holds or five seconds have passed.
inline bool process_until(const std::function<bool()>& done) {
  return test::eventually([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  });
}

}  // namespace app_test
