// A native window for the tests on a Wayland compositor: full screen, it
// prints one line for each press it gets, "press X Y BUTTON MODIFIERS", with
// X and Y in the output's logical pixels, BUTTON left/right/middle and
// MODIFIERS a '+'-joined list of shift, ctrl and alt (or "none"). It prints
// "key NAME" for each key press that reaches it, and
// "ready WIDTH HEIGHT" once it is shown full screen and has the focus. A
// second press that makes a double click is also "double X Y BUTTON"; the
// pointer leaving the window is "leave". With
// --every-screen it covers every output, one window on each.
//
// Besides: "release X Y BUTTON" (BUTTON also back or forward); "wheel X Y
// DIRECTION" for each notch of the wheel, DIRECTION up, down, left or right;
// "motion X Y" while a button is held, and with --hover "hover X Y" for each
// move without one; after "key NAME", "combination TEXT"
// for a key that is not a modifier, with the modifiers held ("Ctrl+S",
// "Meta+Left"), and "text TEXT" when the press types something (UTF-8; a
// control character as \xNN, since a line holds one event).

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
    case Qt::BackButton: return "back";
    case Qt::ForwardButton: return "forward";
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

std::string escaped(const QString& text) {
  std::string line;
  for (char c : text.toStdString()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      line += c;
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    line += code;
  }
  return line;
}

bool is_modifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
         key == Qt::Key_Super_R || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

class PressWindow final : public QWidget {
protected:
  // Full screen: the window sits at its output's logical position.
  QPoint global(const QPointF& position) const {
    return position.toPoint() + screen()->geometry().topLeft();
  }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = global(event->position());
    std::printf("press %d %d %s %s\n", at.x(), at.y(), button_name(event->button()),
                modifier_names(event->modifiers()).c_str());
    std::fflush(stdout);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = global(event->position());
    std::printf("release %d %d %s\n", at.x(), at.y(), button_name(event->button()));
    std::fflush(stdout);
  }
  // Without mouse tracking Qt reports motion only while a button is held.
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = global(event->position());
    std::printf("%s %d %d\n", event->buttons() == Qt::NoButton ? "hover" : "motion", at.x(),
                at.y());
    std::fflush(stdout);
  }
  void wheelEvent(QWheelEvent* event) override {
    // A notch is 120 eighths of a degree; finer wheels send parts of one.
    // Qt counts a turn to the left as positive, like one away from the user.
    wheel_ += event->angleDelta();
    const QPoint at = global(event->position());
    auto notches = [&](int& delta, const char* forward, const char* backward) {
      for (; delta >= 120; delta -= 120) std::printf("wheel %d %d %s\n", at.x(), at.y(), forward);
      for (; delta <= -120; delta += 120) std::printf("wheel %d %d %s\n", at.x(), at.y(), backward);
    };
    notches(wheel_.ry(), "up", "down");
    notches(wheel_.rx(), "left", "right");
    std::fflush(stdout);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const QPoint at = global(event->position());
    std::printf("double %d %d %s\n", at.x(), at.y(), button_name(event->button()));
    mousePressEvent(event);
  }
  void leaveEvent(QEvent*) override {
    std::printf("leave\n");
    std::fflush(stdout);
  }
  void keyPressEvent(QKeyEvent* event) override {
    std::printf("key %s\n", QKeySequence(event->key()).toString().toUtf8().constData());
    if (!is_modifier(event->key()))
      std::printf("combination %s\n",
                  QKeySequence(event->keyCombination()).toString().toUtf8().constData());
    if (!event->text().isEmpty()) std::printf("text %s\n", escaped(event->text()).c_str());
    std::fflush(stdout);
  }
  void paintEvent(QPaintEvent*) override {}

private:
  QPoint wheel_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // --every-screen: one window full screen on each output, for layouts of
  // several monitors; otherwise one on the first. --hover: every move is
  // told, so that a test can see where the window has the pointer.
  bool every_screen = false, hover = false;
  for (int i = 1; i < argc; ++i) {
    every_screen = every_screen || std::string(argv[i]) == "--every-screen";
    hover = hover || std::string(argv[i]) == "--hover";
  }
  std::vector<std::unique_ptr<PressWindow>> windows;
  for (QScreen* screen : QGuiApplication::screens()) {
    auto window = std::make_unique<PressWindow>();
    window->setMouseTracking(hover);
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
