#pragma once
// The preview: every screen darkened, and on it each place that the script
// would click, numbered by its steps, drawn once into a picture that every
// paint then shows. A key or a click closes it.

#include <QImage>
#include <QWidget>

#include "playback/preview_plan.h"

namespace app {

class PreviewOverlay final : public QWidget {
  Q_OBJECT
public:
  // `owner` may be null (the command line's preview is a window of its own).
  PreviewOverlay(const playback::PreviewPlan& plan, QWidget* owner);

  // What the preview shows, in device pixels of the virtual desktop; the
  // texts of its banner, one a line.
  const QImage& picture() const { return picture_; }
  const QStringList& banner() const { return banner_; }
  QRect banner_box() const { return banner_box_; }  // in the picture's pixels

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void draw(const playback::PreviewPlan& plan, const QPixmap& backdrop);

  QImage picture_;
  QPoint origin_;  // the root point at the picture's top-left corner
  QStringList banner_;
  QRect banner_box_;
  bool grabbed_ = false;
};

// Opens a preview of the current step list over every screen.
void open_preview(QWidget* owner);

}  // namespace app
