#include "app/tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace app {
namespace {

class HoverBinding final : public QObject {
public:
  explicit HoverBinding(ToolTip& tip) : tip_(tip) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == tip_.widget) {
      if (event->type() == QEvent::Enter)
        tip_.show(event);
      else if (event->type() == QEvent::Leave)
        tip_.hide(event);
    }
    return false;  // the target still gets the event (a switch's knob colour)
  }

private:
  ToolTip& tip_;
};

constexpr int pad_x = 6;
constexpr int pad_y = 4;
constexpr int border = 1;

}  // namespace

ToolTip::ToolTip(QWidget* widget_, QString text_)
    : widget(widget_), text(std::move(text_)), binding_(std::make_unique<HoverBinding>(*this)) {
  widget->installEventFilter(binding_.get());
}

ToolTip::~ToolTip() { hide(); }

void ToolTip::show(QEvent*) {
  hide();
  const QPoint position = widget->mapToGlobal(QPoint(0, 0)) +
                          QPoint(TOOLTIP_OFFSET_X, TOOLTIP_OFFSET_Y);

  // A child of the target, but a window of its own that the window manager
  // neither frames nor moves, and that lets the pointer through so it can
  // never take the hover from the target beneath.
  auto* box = new QWidget(widget, Qt::Tool | Qt::FramelessWindowHint |
                                      Qt::X11BypassWindowManagerHint |
                                      Qt::WindowTransparentForInput);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->setAttribute(Qt::WA_DeleteOnClose);
  tooltip_window = box;

  auto* label = new QLabel(text, box);
  // The target's own font (a bold help mark) must not reach the box.
  label->setFont(QApplication::font());
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setStyleSheet(QString("QLabel { background-color: #FFFFE0; color: black;"
                               " border: %1px solid black; padding: %2px %3px; }")
                           .arg(border)
                           .arg(pad_y)
                           .arg(pad_x));
  // QLabel guesses a width for wrapped text; the lines are laid out here at
  // the wrap width instead, and the box takes their exact size.
  const QRect lines = QFontMetrics(label->font())
                          .boundingRect(QRect(0, 0, TOOLTIP_WRAP_WIDTH, 100000),
                                        Qt::TextWordWrap | Qt::AlignLeft, text);
  const int width = lines.width() + 2 * (pad_x + border);
  // The label's own layout of the lines, which spaces them wider than the
  // font's metrics do, decides the height; it knows the padding only once
  // its style sheet has been applied.
  label->ensurePolished();
  label->setFixedSize(
      width, std::max(label->heightForWidth(width), lines.height() + 2 * (pad_y + border)));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  box->adjustSize();
  box->move(position);
  box->show();
}

void ToolTip::hide(QEvent*) {
  if (tooltip_window) {
    delete tooltip_window.data();
    tooltip_window = nullptr;
  }
}

}  // namespace app
