#include "app/switch_button.h"

#include <QColor>
#include <QEnterEvent>
#include <QPainter>

#include "app/palette.h"

namespace app {
namespace {

constexpr int track_width = 38;
constexpr int track_height = 20;
constexpr int knob_inset = 3;
constexpr int text_gap = 8;
// Kept below 25 pixels: the hover box opens 25 pixels under the top edge, and
// a box under the pointer would take the pointer from the switch.
constexpr int switch_height = 24;

}  // namespace

SwitchButton::SwitchButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

QSize SwitchButton::sizeHint() const {
  const int text_width = fontMetrics().horizontalAdvance(text());
  return {track_width + text_gap + text_width + 2, switch_height};
}

void SwitchButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SwitchButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(1, (height() - track_height) / 2.0, track_width, track_height);
  const qreal radius = track_height / 2.0;

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(isChecked() ? ACCENT_COLOR : SWITCH_OFF_COLOR));
  painter.drawRoundedRect(track, radius, radius);
  if (hasFocus()) {
    painter.setPen(QPen(QColor(TEXT_COLOR), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
  }

  const qreal knob = track_height - 2 * knob_inset;
  const qreal knob_x = isChecked() ? track.right() - knob_inset - knob : track.left() + knob_inset;
  QColor knob_color(hovered_ ? ACCENT_COLOR : TEXT_COLOR);
  // An orange knob on an orange track would vanish; a thin dark ring keeps it.
  painter.setPen(hovered_ && isChecked() ? QPen(QColor(DARK_TEXT), 1.5) : QPen(Qt::NoPen));
  painter.setBrush(knob_color);
  painter.drawEllipse(QRectF(knob_x, track.top() + knob_inset, knob, knob));

  painter.setPen(QColor(TEXT_COLOR));
  const QRect text_rect(track_width + text_gap, 0, width() - track_width - text_gap, height());
  painter.drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace app
