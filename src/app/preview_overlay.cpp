#include "app/preview_overlay.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "app/palette.h"
#include "app/preview_layout.h"
#include "platform/services.h"
#include "steps/number_text.h"
#include "steps/step_list.h"

namespace app {
namespace {

constexpr int RING_RADIUS = 9;
QRect whole_desktop() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualGeometry() : QRect(0, 0, 800, 600);
}

}  // namespace

PreviewOverlay::PreviewOverlay(const playback::PreviewPlan& plan, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint) {
  setObjectName("preview_overlay");
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Placed by hand over the whole virtual desktop, as the area pick's overlay.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect all = whole_desktop();
  // The geometry has to be set before draw, which sizes the picture from it.
  setGeometry(all);
  QPixmap backdrop;
  // Grabbed while this window is still hidden, so the preview does not show up in its own
  // backdrop.
  if (screen)
    backdrop = screen->grabWindow(0, all.x() - screen->geometry().x(),
                                  all.y() - screen->geometry().y(), all.width(), all.height());
  draw(plan, backdrop);
}

void PreviewOverlay::draw(const playback::PreviewPlan& plan, const QPixmap& backdrop) {
  const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
  const QRect all = geometry();
  origin_ = QPoint(qRound(all.x() * ratio), qRound(all.y() * ratio));
  picture_ = QImage(QSize(qRound(all.width() * ratio), qRound(all.height() * ratio)),
                    QImage::Format_ARGB32_Premultiplied);
  picture_.fill(Qt::black);

  QPainter painter(&picture_);
  if (!backdrop.isNull()) {
    painter.setOpacity(0.4);
    painter.drawPixmap(picture_.rect(), backdrop);
    painter.setOpacity(1.0);
  }
  const QColor accent(ACCENT_COLOR);
  const QColor label_back(0, 0, 0, 170);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(qRound(13 * ratio));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QRect bounds = picture_.rect().adjusted(-RING_RADIUS * 4, -RING_RADIUS * 4, RING_RADIUS * 4,
                                                RING_RADIUS * 4);

  // Many rings are drawn faster without smoothing; a few look better with it.
  painter.setRenderHint(QPainter::Antialiasing, plan.marks.size() <= 5000);
  const int radius = qRound(RING_RADIUS * ratio);
  auto local = [&](std::int64_t x, std::int64_t y) {
    return QPoint(static_cast<int>(x - origin_.x()), static_cast<int>(y - origin_.y()));
  };
  auto in_picture = [&](std::int64_t x, std::int64_t y) {
    return x - origin_.x() > -1'000'000 && x - origin_.x() < 1'000'000 &&
           y - origin_.y() > -1'000'000 && y - origin_.y() < 1'000'000;
  };

  // The marks that show, each with the box its label needs; labels are
  // placed in the order of the steps, so that where room is short the
  // earlier step keeps its number.
  struct Shown {
    const playback::PreviewMark* mark;
    PreviewLayoutMark place;
  };
  std::vector<Shown> shown;
  shown.reserve(plan.marks.size());
  for (const auto& mark : plan.marks) {
    const auto& t = mark.target;
    if (!in_picture(t.x0, t.y0) || (t.is_area && !in_picture(t.x1, t.y1))) continue;
    QRect marker;
    if (t.is_area) {
      marker = QRect(local(t.x0, t.y0), local(t.x1, t.y1));
      if (!marker.intersects(bounds)) continue;
    } else {
      const QPoint point = local(t.x0, t.y0);
      if (!bounds.contains(point)) continue;
      marker = QRect(point - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1));
    }
    const QString text = QString::fromStdString(playback::numbers_label(mark.numbers));
    const QSize label = metrics.boundingRect(text).adjusted(-3, -1, 3, 1).size();
    shown.push_back({&mark, {marker, t.is_area, label}});
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
    return a.mark->numbers[0] < b.mark->numbers[0];
  });

  // The monitors, faintly, so that the user sees which screen each mark is on.
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
  painter.setBrush(Qt::NoBrush);
  for (const auto& m : plan.monitors)
    painter.drawRect(QRect(local(m.x, m.y), QSize(m.width, m.height)).adjusted(0, 0, -1, -1));

  // Areas first, so that the rings of point steps stay on top of them.
  painter.setPen(QPen(accent, 2 * ratio));
  for (const Shown& s : shown) {
    if (!s.place.is_area) continue;
    const QRect& rect = s.place.marker;
    painter.drawRect(rect);
    const QPoint centre = rect.center();
    painter.drawLine(centre - QPoint(qRound(3 * ratio), 0), centre + QPoint(qRound(3 * ratio), 0));
    painter.drawLine(centre - QPoint(0, qRound(3 * ratio)), centre + QPoint(0, qRound(3 * ratio)));
  }
  for (const Shown& s : shown) {
    if (s.place.is_area) continue;
    const QPoint point = s.place.marker.center();
    painter.drawEllipse(point, radius, radius);
    painter.drawPoint(point);
  }
  // Drags as arrows from their start to their end, over the rings.
  for (const auto& drag : plan.drags) {
    if (!in_picture(drag.x0, drag.y0) || !in_picture(drag.x1, drag.y1)) continue;
    const QPointF from = local(drag.x0, drag.y0);
    const QPointF to = local(drag.x1, drag.y1);
    const QLineF line(from, to);
    if (!QRectF(bounds).intersects(QRectF(from, to).normalized().adjusted(-1, -1, 1, 1))) continue;
    painter.drawLine(line);
    if (line.length() < 1.0) continue;
    // The head: two strokes back from the end, 25 degrees either side.
    const qreal head = 12 * ratio;
    for (const qreal turn : {155.0, -155.0}) {
      QLineF stroke = QLineF::fromPolar(head, line.angle() + turn);
      stroke.translate(to);
      painter.drawLine(stroke);
    }
  }

  // The banner, on the primary screen.
  if (plan.step_count == 0) {
    banner_ << tr("No steps");
  } else {
    const auto places = plan.marks.size();
    const QString step_count = QString::fromStdString(
        steps::whole_number_text(static_cast<std::int64_t>(plan.step_count)));
    const QString place_count = QString::fromStdString(
        steps::whole_number_text(static_cast<std::int64_t>(places)));
    const bool one_step = plan.step_count == 1;
    const bool one_place = places == 1;
    banner_ << (one_step && one_place ? tr("%1 step at %2 place")
                : one_step            ? tr("%1 step at %2 places")
                : one_place           ? tr("%1 steps at %2 place")
                                      : tr("%1 steps at %2 places"))
                   .arg(step_count, place_count);
    if (!plan.off_screen.empty())
      banner_ << QString::fromStdString(playback::off_screen_banner(plan.off_screen));
    if (!plan.unplayable.empty())
      banner_ << QString::fromStdString(playback::steps_sentence(
          plan.unplayable, tr("has no point that can be clicked").toStdString(),
          tr("have no point that can be clicked").toStdString()));
    for (const std::string& line : playback::action_banners(plan))
      banner_ << QString::fromStdString(line);
    if (!plan.at_pointer.empty())
      banner_ << QString::fromStdString(
          playback::steps_sentence(plan.at_pointer, tr("clicks at the pointer").toStdString(),
                                   tr("click at the pointer").toStdString()));
  }
  banner_ << tr("Esc, any key or a click closes this preview.");

  QScreen* primary = QGuiApplication::primaryScreen();
  const QRect home = primary ? QRect(QPoint(qRound(primary->geometry().x() * ratio),
                                            qRound(primary->geometry().y() * ratio)) -
                                         origin_,
                                     primary->geometry().size() * ratio)
                             : picture_.rect();
  QFont big = font;
  big.setPixelSize(qRound((plan.step_count == 0 ? 28 : 16) * ratio));
  const QFontMetrics big_metrics(big);
  int width = 0;
  for (const auto& line : banner_) width = std::max(width, big_metrics.horizontalAdvance(line));
  const int line_height = big_metrics.height();
  const int pad = qRound(14 * ratio);
  const QSize banner_size(width + 2 * pad,
                          line_height * static_cast<int>(banner_.size()) + 2 * pad);

  std::vector<PreviewLayoutMark> places;
  places.reserve(shown.size());
  for (const Shown& s : shown) places.push_back(s.place);
  const PreviewLayout layout = layout_preview(places, banner_size, home, plan.step_count == 0,
                                              qRound(3 * ratio));
  banner_box_ = layout.banner;

  painter.setPen(accent);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!layout.labels[i]) continue;
    const QRect& box = *layout.labels[i];
    painter.fillRect(box, label_back);
    painter.drawText(box, Qt::AlignCenter,
                     QString::fromStdString(playback::numbers_label(shown[i].mark->numbers)));
  }

  const QRect& box = layout.banner;
  painter.setFont(big);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(accent, 2 * ratio));
  painter.setBrush(QColor(BG_COLOR));
  painter.drawRoundedRect(box, 12 * ratio, 12 * ratio);
  painter.setPen(QColor(TEXT_COLOR));
  for (int i = 0; i < banner_.size(); ++i) {
    painter.setPen(i + 1 == banner_.size() ? QColor(TEXT_COLOR) : accent);
    painter.drawText(QRect(box.left() + pad, box.top() + pad + i * line_height, width, line_height),
                     Qt::AlignHCenter | Qt::AlignVCenter, banner_[i]);
  }
  painter.end();
  picture_.setDevicePixelRatio(ratio);
}

void PreviewOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture_);
  // The first paint shows that the window is up; the flag keeps later repaints from grabbing
  // again.
  if (!grabbed_) {
    // Without a window manager nothing gives this window the focus: it takes
    // the keyboard itself once it is on the screen.
    grabbed_ = true;
    activateWindow();
    grabKeyboard();
  }
}

void PreviewOverlay::keyPressEvent(QKeyEvent*) { close(); }

void PreviewOverlay::mousePressEvent(QMouseEvent*) { close(); }

void open_preview(QWidget* owner) {
  auto& input = platform::input();
  const auto plan = playback::plan_preview(playback::copy_list(steps::current_list()),
                                           input.injector().screen_layout());
  // The plan may be a local variable, since the constructor finishes drawing from it. Later
  // changes to the step list do not reach an open preview. No pointer is kept: the window deletes
  // itself on close.
  auto* preview = new PreviewOverlay(plan, owner);
  preview->show();
  preview->raise();
}

}  // namespace app
