#pragma once
// One QApplication for the whole test program, on an X server of its own
// with a tray host (trayer or stalonetray) on it: each run of the program, ctest's one per
// test included, has its own tray, so that no other test's host can come and
// go under it.

#include <QCoreApplication>
#include <functional>

#include "platform/qt/qt_ui.h"
#include "support/poll.h"

namespace tray_test {

// The UI thread of every test; ready, as after start-up.
platform::QtUi& qt_ui();

// Runs the event loop until `done` holds or five seconds have passed.
inline bool process_until(const std::function<bool()>& done) {
  return test::eventually([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  });
}

}  // namespace tray_test
