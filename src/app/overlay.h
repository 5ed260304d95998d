#pragma once
// The area pick overlay: the whole screen darkened, on top of everything,
// with rubber bands drawn where the user drags.

#include <QPixmap>
#include <QPointer>
#include <QRect>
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

protected:
  void paintEvent(QPaintEvent* event) override;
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
  void report(QMouseEvent* event, platform::PointerEvent::Kind kind);
};

}  // namespace app
