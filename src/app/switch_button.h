#pragma once
// An on/off switch with its text: a track with a sliding knob, then the label.
// The whole widget is the button, so a click on the text toggles it too.

#include <QAbstractButton>

namespace app {

class SwitchButton final : public QAbstractButton {
  Q_OBJECT
public:
  explicit SwitchButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  bool hovered_ = false;
};

}  // namespace app
