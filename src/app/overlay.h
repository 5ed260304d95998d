#pragma once
// The area pick overlay: the whole screen darkened, on top of everything,
// with rubber bands drawn where the user drags.

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/queued_listener.h"

namespace app {

class Overlay final : public QWidget {
  Q_OBJECT
public:
  explicit Overlay(QWidget* owner);
  // One output's overlay, for native Wayland: full screen on `output`, no
  // backdrop (no screen can be grabbed there), and the pointer reported to
  // `on_pointer` in logical desktop coordinates, since no global listener
  // sees it.
  Overlay(QWidget* owner, QScreen* output);
  std::function<void(const platform::PointerEvent&)> on_pointer;

  // Corners in device pixels of the root window, as the input listener
  // reports them.
  int add_rect(int x, int y);
  void move_rect(int id, int x0, int y0, int x1, int y1);
  // A band in this widget's own coordinates.
  QRect band_rect(int id) const;
  int band_count() const { return static_cast<int>(bands_.size()); }

  // The pick's one line of instruction, and what Escape does.
  void set_hint(const QString& text, std::function<void()> on_cancel);
  const QString& hint() const { return hint_; }
  // Where the hint is drawn, in this widget's coordinates: at the top of the
  // monitor that holds the pointer.
  QRect hint_rect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  struct Band {
    int x0, y0, x1, y1;
  };
  std::vector<Band> bands_;
  QPixmap backdrop_;
  QPoint backdrop_origin_;
  QPointer<QScreen> output_;  // set for one output's overlay
  QString hint_;
  std::function<void()> on_cancel_;
  void report(QMouseEvent* event, platform::PointerEvent::Kind kind);
};

// The pick's instruction where there is no overlay (a point pick under X11):
// a small window on top that lets the pointer through and takes the keyboard,
// so that Escape reaches it.
class PickHint final : public QWidget {
  Q_OBJECT
public:
  PickHint(QWidget* owner, const QString& text, std::function<void()> on_cancel);
  const QString& text() const { return text_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QString text_;
  std::function<void()> on_cancel_;
};

// Takes the keyboard for `widget` once its window is on the screen: without
// a window manager nothing gives a bypassing window the focus.
void take_keyboard_when_shown(QWidget* widget);

}  // namespace app
