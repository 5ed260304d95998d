#include "app/overlay.h"

#include <QGuiApplication>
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
  const qreal ratio = devicePixelRatioF();
  auto to_local = [&](int x, int y) {
    return QPoint(qRound(x / ratio), qRound(y / ratio)) - geometry().topLeft();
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
