#pragma once
// Hover help: a small pale box below and right of a widget while the pointer
// is over it.

#include <QPointer>
#include <QString>
#include <memory>

class QEvent;
class QObject;
class QWidget;

namespace app {

class ToolTip {
public:
  // Binds the target's enter and leave events beside whatever it does on them.
  ToolTip(QWidget* widget, QString text);
  ~ToolTip();
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  // Opens the box; a box still open from an unmatched enter is closed first,
  // so there is never more than one per target. The event is not used.
  void show(QEvent* event = nullptr);
  // Closes the box if one is open. The event is not used.
  void hide(QEvent* event = nullptr);

  QWidget* widget;
  QString text;
  QPointer<QWidget> tooltip_window;  // the target's child: gone with it

private:
  std::unique_ptr<QObject> binding_;  // Qt delivers events only to a QObject
};

// Where a box opens: right of and below the target's top-left corner.
inline constexpr int TOOLTIP_OFFSET_X = 20;
inline constexpr int TOOLTIP_OFFSET_Y = 25;
inline constexpr int TOOLTIP_WRAP_WIDTH = 220;

}  // namespace app
