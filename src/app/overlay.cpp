/*
 * Puts up the windows a pick needs: a dimmed overlay with rubber bands, and a small hint window.
 * The overlay has two forms, told apart by output_: without it the window spans the virtual
 * desktop over a grabbed backdrop; with it the window covers one output and passes its own mouse
 * events to on_pointer. Bands are kept in the caller's coordinates and converted only when
 * painted. Both windows try to take the keyboard when shown, so that Escape reaches keyPressEvent
 * and runs the cancel callback.
 */
#include "app/overlay.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/palette.h"

namespace app {

namespace {

// screenAt gives null when the pointer lies on no screen, such as in a gap between monitors. The
// primary screen can be null too, so callers check the result.
QScreen* pointer_screen() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  return screen ? screen : QGuiApplication::primaryScreen();
}

// Measuring and painting both go through this font; a box measured with another would not fit its
// text.
QFont hint_font(const QWidget& widget) {
  QFont font = widget.font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setBold(true);
  return font;
}

// The hint's box: dark text on the accent colour, the main buttons' pair.
QSize hint_box_size(const QFontMetrics& metrics, const QString& text) {
  // One text height is left at each side and half of one above and below: text 200 wide and 20
  // high gets a box of 240 by 40.
  return {metrics.horizontalAdvance(text) + 2 * metrics.height(), metrics.height() * 2};
}

void draw_hint(QPainter& painter, const QRect& box, const QString& text) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(ACCENT_COLOR));
  painter.drawRoundedRect(box, 10, 10);
  painter.setPen(QColor(DARK_TEXT));
  painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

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
    // grabWindow counts from the screen's own corner, so its position is taken off: with the
    // primary screen at x 1920 and the desktop starting at 0, the grab starts at -1920. It happens
    // before the window is shown, so the overlay is not in its own backdrop.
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
  // Without tracking, Qt sends move events only while a button is held.
  setMouseTracking(true);
  setScreen(output);
  setGeometry(output->geometry());
  setWindowOpacity(0.25);
}

void Overlay::report(QMouseEvent* event, platform::PointerEvent::Kind kind) {
  // output_ is null for the whole-desktop form, and becomes null if the output's QScreen is
  // destroyed.
  if (!on_pointer || !output_) return;
  // A full-screen window sits at its output's logical position.
  const QPoint at = event->position().toPoint() + output_->geometry().topLeft();
  // A move event carries Qt::NoButton, so it is reported with button 1, as is a button not listed
  // below.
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
  // The id is the band's index. Bands are never removed, so an id stays valid as long as the
  // overlay.
  bands_.push_back({x, y, x, y});
  update();
  return static_cast<int>(bands_.size()) - 1;
}

void Overlay::move_rect(int id, int x0, int y0, int x1, int y1) {
  // An unknown id is ignored here, while band_rect throws for one.
  if (id < 0 || id >= band_count()) return;
  bands_[static_cast<std::size_t>(id)] = {x0, y0, x1, y1};
  update();
}

QRect Overlay::band_rect(int id) const {
  const Band& b = bands_.at(static_cast<std::size_t>(id));
  // One output's overlay gets logical coordinates; the X11 one device pixels.
  const qreal ratio = output_ ? 1.0 : devicePixelRatioF();
  // The division by the ratio comes before the origin is taken off, because the origin is already
  // logical. At ratio 2 with the window at x 100, device x 300 becomes 150 and then 50.
  const QPoint origin = output_ ? output_->geometry().topLeft() : geometry().topLeft();
  auto to_local = [&](int x, int y) {
    return QPoint(qRound(x / ratio), qRound(y / ratio)) - origin;
  };
  // A drag may run up or left, so the corners are sorted here and not when they are stored.
  const QPoint a = to_local(std::min(b.x0, b.x1), std::min(b.y0, b.y1));
  const QPoint c = to_local(std::max(b.x0, b.x1), std::max(b.y0, b.y1));
  return QRect(a, c);
}

void Overlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole-desktop form sets WA_OpaquePaintEvent, so Qt clears nothing beforehand and every
  // pixel has to be painted here.
  painter.fillRect(rect(), Qt::black);
  if (!backdrop_.isNull()) {
    painter.setOpacity(0.75);
    painter.drawPixmap(backdrop_origin_ - geometry().topLeft(), backdrop_);
    painter.setOpacity(1.0);
  }
  painter.setPen(QPen(QColor(ACCENT_COLOR), 2));
  painter.setBrush(Qt::NoBrush);
  for (int id = 0; id < band_count(); ++id) painter.drawRect(band_rect(id));
  if (!hint_.isEmpty()) {
    painter.setFont(hint_font(*this));
    draw_hint(painter, hint_rect(), hint_);
  }
}

void take_keyboard_when_shown(QWidget* widget) {
  // The grab fails until the server has mapped the window; it is tried
  // again on each turn of the event loop for a while.
  auto attempts = std::make_shared<int>(0);
  auto attempt = std::make_shared<std::function<void()>>();
  QPointer<QWidget> guarded(widget);
  *attempt = [guarded, attempts, attempt] {
    if (!guarded || !guarded->isVisible()) {
      *attempt = nullptr;  // ends the cycle of the shared function
      return;
    }
    guarded->activateWindow();
    QWindow* handle = guarded->windowHandle();
    const bool grabbed = handle && handle->setKeyboardGrabEnabled(true);
    // Gives up at the 101st failure; with 20 ms between tries that is about two seconds.
    if (grabbed || ++*attempts > 100) {
      *attempt = nullptr;
      return;
    }
    QTimer::singleShot(20, guarded, *attempt);
  };
  QTimer::singleShot(0, widget, *attempt);
}

void Overlay::set_hint(const QString& text, std::function<void()> on_cancel) {
  hint_ = text;
  on_cancel_ = std::move(on_cancel);
  update();
}

QRect Overlay::hint_rect() const {
  if (hint_.isEmpty()) return {};
  // Worked out anew on each call, so a repaint after the pointer has changed monitors moves the
  // hint along.
  QScreen* screen = output_ ? output_.data() : pointer_screen();
  const QRect monitor = screen ? screen->geometry() : QRect(QPoint(0, 0), size());
  const QFontMetrics metrics(hint_font(*this));
  QRect box(QPoint(0, 0), hint_box_size(metrics, hint_));
  // The centre lies three text heights below the monitor's top: with a height of 20, the box runs
  // from about 40 to 80.
  box.moveCenter(QPoint(monitor.center().x(), monitor.top() + metrics.height() * 3));
  return box.translated(-geometry().topLeft());
}

void Overlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && on_cancel_) {
    // Nothing of this object is used after the callback, which may close the window and so have it
    // deleted.
    on_cancel_();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Overlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  take_keyboard_when_shown(this);
}

PickHint::PickHint(QWidget* owner, const QString& text, std::function<void()> on_cancel)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput),
      text_(text), on_cancel_(std::move(on_cancel)) {
  setObjectName("pick_hint");
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_TranslucentBackground);
  // The font must be set before measuring, since paintEvent draws with the widget's font.
  // hint_font enlarges the current font, so a second call would enlarge it again.
  setFont(hint_font(*this));
  const QFontMetrics metrics(font());
  QRect box(QPoint(0, 0), hint_box_size(metrics, text_));
  QScreen* screen = pointer_screen();
  const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  box.moveCenter(QPoint(monitor.center().x(), monitor.top() + metrics.height() * 3));
  setGeometry(box);
}

void PickHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the rounded box is painted; the translucent background leaves its corners see-through.
  draw_hint(painter, rect(), text_);
}

void PickHint::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && on_cancel_) {
    on_cancel_();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PickHint::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  take_keyboard_when_shown(this);
}

}  // namespace app
