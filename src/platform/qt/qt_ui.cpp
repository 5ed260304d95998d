#include "platform/qt/qt_ui.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>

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

}  // namespace platform
