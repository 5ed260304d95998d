#include "platform/qt/qt_ui.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

namespace platform {

QtUi::QtUi() = default;

bool QtUi::on_ui_thread() const {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void QtUi::call(std::function<void()> op) {
  if (on_ui_thread()) {
    op();
    return;
  }
  // Posted events from all threads are delivered in the order posted, so
  // blocking calls keep their order. An exception is carried back to the caller
  // rather than escaping into the event loop.
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          op();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void QtUi::post(std::function<void()> op) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(op), Qt::QueuedConnection);
}

bool QtUi::run_aside(std::function<void()> work, std::function<void()> tick) {
  if (!on_ui_thread()) {
    work();
    return true;
  }
  // The loop is told from the worker that the work has ended; the loop may
  // be gone by then (the application ending), hence the guard.
  auto loop = std::make_unique<QEventLoop>();
  QPointer<QEventLoop> waiting(loop.get());
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([work = std::move(work), done, waiting] {
    work();
    done->store(true);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiting] {
          if (waiting) waiting->quit();
        },
        Qt::QueuedConnection);
  }).detach();

  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!done->load() && tick) tick();
  });
  ticker.start(TICK_MS);
  QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  // Quit before it runs, or after the application was told to end.
  if (!done->load()) loop->exec();
  QGuiApplication::restoreOverrideCursor();
  return done->load();
}

}  // namespace platform
