#include "app/overlay.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "app/palette.h"

namespace app {

Overlay::Overlay(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint) {
  setObjectName("pick_overlay");
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The whole virtual screen, placed by hand: without a window manager a
  // full-screen request would not be honoured.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect all = screen ? screen->virtualGeometry() : QRect(0, 0, 800, 600);
  setGeometry(all);
  // Without a compositor a window's opacity is ignored and it would hide the
  // screen in plain black. The screen is grabbed once and painted darkened
  // beneath: with a compositor the real screen shows through as well.
  if (screen) {
    backdrop_ = screen->grabWindow(0, all.x() - screen->geometry().x(),
                                   all.y() - screen->geometry().y(), all.width(), all.height());
    backdrop_origin_ = all.topLeft();
  }
  setWindowOpacity(0.25);
}

Overlay::Overlay(QWidget* owner, QScreen* output)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      output_(output) {
  setObjectName("pick_overlay");
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
  setScreen(output);
  setGeometry(output->geometry());
  setWindowOpacity(0.25);
}

void Overlay::report(QMouseEvent* event, platform::PointerEvent::Kind kind) {
  if (!on_pointer || !output_) return;
  // A full-screen window sits at its output's logical position.
  const QPoint at = event->position().toPoint() + output_->geometry().topLeft();
  int button = 1;
  switch (event->button()) {
    case Qt::RightButton: button = 3; break;
    case Qt::MiddleButton: button = 2; break;
    case Qt::BackButton: button = 8; break;
    case Qt::ForwardButton: button = 9; break;
    default: break;
  }
  on_pointer({kind, at.x(), at.y(), platform::MouseButton{button}});
}

void Overlay::mousePressEvent(QMouseEvent* event) { report(event, platform::PointerEvent::press); }
void Overlay::mouseReleaseEvent(QMouseEvent* event) {
  report(event, platform::PointerEvent::release);
}
void Overlay::mouseMoveEvent(QMouseEvent* event) { report(event, platform::PointerEvent::move); }

int Overlay::add_rect(int x, int y) {
  bands_.push_back({x, y, x, y});
  update();
  return static_cast<int>(bands_.size()) - 1;
}

void Overlay::move_rect(int id, int x0, int y0, int x1, int y1) {
  if (id < 0 || id >= band_count()) return;
  bands_[static_cast<std::size_t>(id)] = {x0, y0, x1, y1};
  update();
}

QRect Overlay::band_rect(int id) const {
  const Band& b = bands_.at(static_cast<std::size_t>(id));
  // One output's overlay gets logical coordinates; the X11 one device pixels.
  const qreal ratio = output_ ? 1.0 : devicePixelRatioF();
  const QPoint origin = output_ ? output_->geometry().topLeft() : geometry().topLeft();
  auto to_local = [&](int x, int y) {
    return QPoint(qRound(x / ratio), qRound(y / ratio)) - origin;
  };
  const QPoint a = to_local(std::min(b.x0, b.x1), std::min(b.y0, b.y1));
  const QPoint c = to_local(std::max(b.x0, b.x1), std::max(b.y0, b.y1));
  return QRect(a, c);
}

void Overlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!backdrop_.isNull()) {
    painter.setOpacity(0.75);
    painter.drawPixmap(backdrop_origin_ - geometry().topLeft(), backdrop_);
    painter.setOpacity(1.0);
  }
  painter.setPen(QPen(QColor(ACCENT_COLOR), 2));
  painter.setBrush(Qt::NoBrush);
  for (int id = 0; id < band_count(); ++id) painter.drawRect(band_rect(id));
}

}  // namespace app
