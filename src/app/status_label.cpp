/*
 * Draws the text itself, cut to the width the label has at each paint, so text() is never altered.
 */
#include "app/status_label.h"

#include <QPainter>
#include <QStyleOption>

namespace app {

// Width 0 lets a layout squeeze the label below its text's width; QLabel's own hint would keep the
// window from getting narrower.
QSize StatusLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

QSize StatusLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()};
}

void StatusLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  // The style sheet's background still belongs to the label.
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
  const QRect area = contentsRect();
  QString line = text();
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, area.width());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(area, static_cast<int>(alignment()), shown);
}

}  // namespace app
