/*
 * Shows a preview plan as a picture over the whole desktop. The constructor grabs the screen and
 * calls draw once, which paints everything into picture_; paintEvent then only copies that image.
 * Drawing works in device pixels relative to origin_, and its order matters, since later things
 * cover earlier ones: backdrop, monitors, areas, rings, drags, labels, banner. A key or mouse
 * press closes the window, which then deletes itself.
 */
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
#include "platform/services.h"
#include "steps/number_text.h"
#include "steps/step_list.h"

namespace app {
namespace {

constexpr int RING_RADIUS = 9;
constexpr int CELL = 8;  // label placement grid, in pixels

// Which cells of the picture a label already covers, so that labels never
// overprint one another: with thousands of steps only the ones with room
// get their numbers, and the rings still show every place.
class LabelRoom {
public:
  // The extra column and row hold the remainder of the division: a width of 20 gives 3 columns,
  // and pixel 19 falls in column 2.
  LabelRoom(int width, int height)
      : columns_(width / CELL + 1), rows_(height / CELL + 1),
        taken_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

  // A cheap first look before the label is measured.
  bool is_free(QPoint at) const {
    const int c = at.x() / CELL, r = at.y() / CELL;
    // A point outside counts as free because its label may still reach into the picture; take
    // decides that. The sign is tested on the pixel, as -3 / 8 is 0 and would pass for the first
    // cell.
    if (at.x() < 0 || at.y() < 0 || c >= columns_ || r >= rows_) return true;
    return !taken_[index(c, r)];
  }

  bool take(const QRect& box) {
    // The box is widened to whole cells and cut to the grid: left 10 and right 30 cover columns 1
    // to 3. A box beyond the right or bottom edge leaves an empty range and is refused.
    const int c0 = std::max(0, box.left() / CELL), c1 = std::min(columns_ - 1, box.right() / CELL);
    const int r0 = std::max(0, box.top() / CELL), r1 = std::min(rows_ - 1, box.bottom() / CELL);
    if (c0 > c1 || r0 > r1) return false;
    // All cells are checked before one is marked, so a refused label takes up no room.
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (taken_[index(c, r)]) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken_[index(c, r)] = true;
    return true;
  }

private:
  std::size_t index(int c, int r) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(c);
  }
  int columns_, rows_;
  std::vector<bool> taken_;
};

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
  // The desktop may start at negative coordinates: at logical x -1920 and ratio 1.5 the origin is
  // -2880, and a step at x 100 lands at 2980 in the picture.
  origin_ = QPoint(qRound(all.x() * ratio), qRound(all.y() * ratio));
  picture_ = QImage(QSize(qRound(all.width() * ratio), qRound(all.height() * ratio)),
                    QImage::Format_ARGB32_Premultiplied);
  picture_.fill(Qt::black);

  QPainter painter(&picture_);
  if (!backdrop.isNull()) {
    // Over the black fill this leaves the screen at 40 percent of its brightness, so the marks
    // stand out.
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
  LabelRoom room(picture_.width(), picture_.height());
  // A margin of 36 pixels on each side, so that a mark just outside still shows the part that
  // reaches in.
  const QRect bounds = picture_.rect().adjusted(-RING_RADIUS * 4, -RING_RADIUS * 4, RING_RADIUS * 4,
                                                RING_RADIUS * 4);

  // Many rings are drawn faster without smoothing; a few look better with it.
  painter.setRenderHint(QPainter::Antialiasing, plan.marks.size() <= 5000);
  const int radius = qRound(RING_RADIUS * ratio);
  auto local = [&](std::int64_t x, std::int64_t y) {
    return QPoint(static_cast<int>(x - origin_.x()), static_cast<int>(y - origin_.y()));
  };
  // Tested before a step's point goes to local, which narrows 64-bit values to int. Points a
  // million pixels or more from the origin are left out.
  auto in_picture = [&](std::int64_t x, std::int64_t y) {
    return x - origin_.x() > -1'000'000 && x - origin_.x() < 1'000'000 &&
           y - origin_.y() > -1'000'000 && y - origin_.y() < 1'000'000;
  };
  // Labels go on last, over every ring, in the order of the steps: where
  // they would overlap, the earlier step keeps its number.
  std::vector<std::pair<QPoint, const playback::PreviewMark*>> labels;
  labels.reserve(plan.marks.size());

  // The monitors, faintly, so that the user sees which screen each mark is on.
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
  painter.setBrush(Qt::NoBrush);
  // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size; the
  // adjustment keeps a monitor 1920 wide within columns 0 to 1919.
  for (const auto& m : plan.monitors)
    painter.drawRect(QRect(local(m.x, m.y), QSize(m.width, m.height)).adjusted(0, 0, -1, -1));

  // Areas first, so that the rings of point steps stay on top of them.
  painter.setPen(QPen(accent, 2 * ratio));
  for (const auto& mark : plan.marks) {
    const auto& t = mark.target;
    if (!t.is_area || !in_picture(t.x0, t.y0) || !in_picture(t.x1, t.y1)) continue;
    const QRect rect(local(t.x0, t.y0), local(t.x1, t.y1));
    if (!rect.intersects(bounds)) continue;
    painter.drawRect(rect);
    // A small cross marks the middle of the area: x0 100 and x1 205 give 152, as the half is
    // rounded down.
    const QPoint centre = local(t.x0 + (t.x1 - t.x0) / 2, t.y0 + (t.y1 - t.y0) / 2);
    painter.drawLine(centre - QPoint(qRound(3 * ratio), 0), centre + QPoint(qRound(3 * ratio), 0));
    painter.drawLine(centre - QPoint(0, qRound(3 * ratio)), centre + QPoint(0, qRound(3 * ratio)));
    labels.emplace_back(rect.topLeft() + QPoint(qRound(4 * ratio), qRound(4 * ratio)), &mark);
  }
  for (const auto& mark : plan.marks) {
    const auto& t = mark.target;
    if (t.is_area || !in_picture(t.x0, t.y0)) continue;
    const QPoint point = local(t.x0, t.y0);
    if (!bounds.contains(point)) continue;
    painter.drawEllipse(point, radius, radius);
    painter.drawPoint(point);
    labels.emplace_back(point + QPoint(radius + qRound(3 * ratio), -radius), &mark);
  }
  // Drags as arrows from their start to their end, over the rings.
  for (const auto& drag : plan.drags) {
    if (!in_picture(drag.x0, drag.y0) || !in_picture(drag.x1, drag.y1)) continue;
    const QPointF from = local(drag.x0, drag.y0);
    const QPointF to = local(drag.x1, drag.y1);
    const QLineF line(from, to);
    // An exactly horizontal or vertical drag has a rectangle without height or width, which
    // intersects nothing in Qt. The added pixel on each side keeps such drags from being skipped.
    if (!QRectF(bounds).intersects(QRectF(from, to).normalized().adjusted(-1, -1, 1, 1))) continue;
    painter.drawLine(line);
    // A drag shorter than a pixel has no useful direction for a head.
    if (line.length() < 1.0) continue;
    // The head: two strokes back from the end, 25 degrees either side.
    const qreal head = 12 * ratio;
    // 155 is 180 less 25: for a drag to the right, at angle 0, the strokes point back to the left,
    // one above the line and one below.
    for (const qreal turn : {155.0, -155.0}) {
      QLineF stroke = QLineF::fromPolar(head, line.angle() + turn);
      stroke.translate(to);
      painter.drawLine(stroke);
    }
  }
  // Each mark needs at least one number, as the first is read unchecked. Being stable, the sort
  // keeps areas ahead of points when the first numbers are equal.
  std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) {
    return a.second->numbers[0] < b.second->numbers[0];
  });
  painter.setPen(accent);
  for (const auto& [anchor, mark] : labels) {
    if (!room.is_free(anchor)) continue;
    const QString text = QString::fromStdString(playback::numbers_label(mark->numbers));
    QRect box = metrics.boundingRect(text).adjusted(-3, -1, 3, 1);
    // boundingRect places the text around its baseline, so the box is moved to the anchor and only
    // its size is kept.
    box.moveTopLeft(anchor);
    if (!room.take(box)) continue;
    painter.fillRect(box, label_back);
    painter.drawText(box, Qt::AlignCenter, text);
  }

  // The banner, at the top of the primary screen.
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
    // Each combination is a whole sentence of its own, so a translation need not be pieced
    // together. Three steps sharing one mark take the third form.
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
  // This line has to come last: the loop that draws the banner gives the last line its own colour.
  banner_ << tr("Esc, any key or a click closes this preview.");

  QScreen* primary = QGuiApplication::primaryScreen();
  // The primary screen's logical rectangle, brought into picture coordinates: scaled by the ratio,
  // then shifted by origin_.
  const QRect home = primary ? QRect(QPoint(qRound(primary->geometry().x() * ratio),
                                            qRound(primary->geometry().y() * ratio)) -
                                         origin_,
                                     primary->geometry().size() * ratio)
                             : picture_.rect();
  QFont big = font;
  big.setPixelSize(qRound((plan.step_count == 0 ? 28 : 16) * ratio));
  painter.setFont(big);
  const QFontMetrics big_metrics(big);
  int width = 0;
  for (const auto& line : banner_) width = std::max(width, big_metrics.horizontalAdvance(line));
  const int line_height = big_metrics.height();
  const int pad = qRound(14 * ratio);
  // As wide as the longest line, plus padding on both sides: at ratio 1, three lines of 20 pixels
  // give a height of 60 + 28 = 88.
  QRect box(0, 0, width + 2 * pad, line_height * static_cast<int>(banner_.size()) + 2 * pad);
  if (plan.step_count == 0)
    box.moveCenter(home.center());
  else
    box.moveTopLeft(QPoint(home.center().x() - box.width() / 2, home.top() + qRound(24 * ratio)));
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
  // Set only after painting, because a painter on an image with a ratio would scale the device
  // pixels used above once more. From here on the image has the window's logical size.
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
