#pragma once
// The status line: one line whatever its length. A text wider than the label
// ends in an ellipsis instead of wrapping or widening the window; text()
// still returns the whole text.

#include <QLabel>

namespace app {

class StatusLabel final : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
