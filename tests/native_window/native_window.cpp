// A native window for the tests on a Wayland compositor: full screen, it
// prints one line for each press it gets, "press X Y BUTTON MODIFIERS", with
// X and Y in the output's logical pixels, BUTTON left/right/middle and
// MODIFIERS a '+'-joined list of shift, ctrl and alt (or "none"). It prints
// "key NAME" for each key press that reaches it, and
// "ready WIDTH HEIGHT" once it is shown full screen and has the focus. A
// second press that makes a double click is also "double X Y BUTTON"; the
// pointer leaving the window is "leave", and each notch of the wheel
// "wheel X Y DIRECTION" (up, down, left or right). With
// --every-screen it covers every output, one window on each.

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* button_name(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return "left";
    case Qt::RightButton: return "right";
    case Qt::MiddleButton: return "middle";
    default: return "other";
  }
}

std::string modifier_names(Qt::KeyboardModifiers held) {
  std::string names;
  const std::pair<Qt::KeyboardModifier, const char*> table[] = {
      {Qt::ShiftModifier, "shift"}, {Qt::ControlModifier, "ctrl"}, {Qt::AltModifier, "alt"}};
  for (auto [modifier, name] : table) {
    if (!(held & modifier)) continue;
    if (!names.empty()) names += '+';
    names += name;
  }
  return names.empty() ? "none" : names;
}

class PressWindow final : public QWidget {
protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Full screen: the window sits at its output's logical position.
    const QPoint at = event->position().toPoint() + screen()->geometry().topLeft();
    std::printf("press %d %d %s %s\n", at.x(), at.y(), button_name(event->button()),
                modifier_names(event->modifiers()).c_str());
    std::fflush(stdout);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint() + screen()->geometry().topLeft();
    std::printf("double %d %d %s\n", at.x(), at.y(), button_name(event->button()));
    mousePressEvent(event);
  }
  void leaveEvent(QEvent*) override {
    std::printf("leave\n");
    std::fflush(stdout);
  }
  void keyPressEvent(QKeyEvent* event) override {
    std::printf("key %s\n", QKeySequence(event->key()).toString().toUtf8().constData());
    std::fflush(stdout);
  }
  void wheelEvent(QWheelEvent* event) override {
    // A notch is 120 eighths of a degree; a wheel without notches (a
    // touchpad) sends less at a time, which adds up to one.
    turned_ += event->angleDelta();
    const QPoint at = event->position().toPoint() + screen()->geometry().topLeft();
    auto notches = [&](int& amount, const char* positive, const char* negative) {
      for (; amount >= 120 || amount <= -120; amount -= amount > 0 ? 120 : -120)
        std::printf("wheel %d %d %s\n", at.x(), at.y(), amount > 0 ? positive : negative);
    };
    notches(turned_.ry(), "up", "down");
    notches(turned_.rx(), "left", "right");
    std::fflush(stdout);
  }
  void paintEvent(QPaintEvent*) override {}

private:
  QPoint turned_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // --every-screen: one window full screen on each output, for layouts of
  // several monitors; otherwise one on the first.
  const bool every_screen = argc > 1 && std::string(argv[1]) == "--every-screen";
  std::vector<std::unique_ptr<PressWindow>> windows;
  for (QScreen* screen : QGuiApplication::screens()) {
    auto window = std::make_unique<PressWindow>();
    window->setStyleSheet("background: #204060");
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    window->showFullScreen();
    windows.push_back(std::move(window));
    if (!every_screen) break;
  }
  // Ready once full screen and active: presses from then on reach it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    bool active = false;
    for (const auto& window : windows) {
      if (window->width() < 100) return;
      active = active || window->isActiveWindow();
    }
    if (!active) return;
    poll.stop();
    std::printf("ready %d %d\n", windows.front()->width(), windows.front()->height());
    std::fflush(stdout);
  });
  poll.start(20);
  return application.exec();
}
