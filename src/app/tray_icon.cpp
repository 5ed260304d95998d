#include "app/tray_icon.h"
#include "app/clicker_page.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <algorithm>
#include <iterator>

#include "app/main_window.h"
#include "app/palette.h"
#include "app/settings.h"
#include "capture/recording.h"
#include "platform/services.h"
#include "playback/playback.h"
#include "steps/click_step.h"
#include "steps/step_list.h"

namespace app {

namespace {

constexpr const char* RECORDING_RED = "#E5484D";

// Tray hosts ask for 16 to 24 pixels, a high-density one for twice that.
constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64};

QPixmap base_pixmap(const QIcon& base, int size) {
  QPixmap pixmap = base.isNull() ? QPixmap() : base.pixmap(size, size);
  if (!pixmap.isNull() && pixmap.size() == QSize(size, size)) return pixmap;
  QPixmap drawn(size, size);
  // A new QPixmap has undefined contents, so without this the corners outside the drawing would
  // show garbage.
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!pixmap.isNull()) {
    painter.drawPixmap(QRect(0, 0, size, size), pixmap);
    return drawn;
  }
  // The title's ring and dot, on the window's green.
  painter.setBrush(QColor(BG_COLOR));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  painter.setPen(QPen(QColor(ACCENT_COLOR), std::max(1.0, size / 12.0)));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(ACCENT_COLOR));
  painter.drawEllipse(QRectF(size * 0.4, size * 0.4, size * 0.2, size * 0.2));
  return drawn;
}

// The mark sits in the top right corner, where the icon's arrow is not.
void draw_mark(QPixmap& pixmap, QtWindow::Activity activity) {
  if (!activity.recording && !activity.playing) return;
  const qreal size = pixmap.width();
  // The mark takes 55 percent of the width: 8.8 pixels on a 16 pixel icon, 35.2 on a 64 pixel one,
  // where it starts at x 28.8. The floor of 7 takes over only below 13 pixels.
  const qreal mark = std::max(7.0, size * 0.55);
  const QRectF where(size - mark, 0, mark, mark);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A dark ring keeps the mark apart from the icon under it on any panel.
  painter.setPen(QPen(QColor(BG_COLOR), std::max(1.0, size / 16.0)));
  // Recording is tested first, so it wins when a playback runs as well; only the tooltip tells the
  // two together.
  if (activity.recording) {
    painter.setBrush(QColor(RECORDING_RED));
    painter.drawEllipse(where.adjusted(0.5, 0.5, -0.5, -0.5));
    return;
  }
  painter.setBrush(QColor(TEXT_COLOR));
  painter.drawEllipse(where.adjusted(0.5, 0.5, -0.5, -0.5));
  QPainterPath triangle;
  const QPointF centre = where.center();
  const qreal r = mark * 0.24;
  // The tip reaches 1.1 r to the right and the flat side 0.8 r to the left, because a triangle's
  // area lies mostly near its flat side and an evenly placed one looks shifted left.
  triangle.moveTo(centre.x() - r * 0.8, centre.y() - r);
  triangle.lineTo(centre.x() + r * 1.1, centre.y());
  triangle.lineTo(centre.x() - r * 0.8, centre.y() + r);
  triangle.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(BG_COLOR));
  painter.drawPath(triangle);
}

// Whether a recorded press lies in a rectangle of the screen, in the
// pixels the recording counts.
bool landed_in(const steps::ClickStep& step, const QRect& rect, qreal ratio) {
  const steps::Value* x = step.find("x");
  const steps::Value* y = step.find("y");
  if (!x || !y || !x->is_int() || !y->is_int() || rect.isEmpty()) return false;
  // Qt gives rectangles in logical pixels, so they are scaled up to the recording's. At a ratio of
  // 1.5, x 100 with width 10 becomes 150 to 165.
  const QRectF on_screen(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                         rect.height() * ratio);
  // The half tests the pixel's centre, as QRectF counts its edges as inside: with a right edge at
  // 165, pixel 164 is in and pixel 165 is out.
  return on_screen.contains(QPointF(x->as_int() + 0.5, y->as_int() + 0.5));
}

}  // namespace

QString tray_tooltip(QtWindow::Activity activity) {
  if (activity.recording && activity.playing)
    return QCoreApplication::translate("TrayIcon", "Tumblewick: recording and playing");
  if (activity.recording) return QCoreApplication::translate("TrayIcon", "Tumblewick: recording");
  if (activity.playing) return QCoreApplication::translate("TrayIcon", "Tumblewick: playing");
  return QCoreApplication::translate("TrayIcon", "Tumblewick: idle");
}

QIcon tray_state_icon(const QIcon& base, QtWindow::Activity activity) {
  QIcon icon;
  for (const int size : ICON_SIZES) {
    QPixmap pixmap = base_pixmap(base, size);
    // Painting detaches the pixmap from the data it may share with the base icon, so the mark does
    // not leak into later icons made from the same base.
    draw_mark(pixmap, activity);
    icon.addPixmap(pixmap);
  }
  return icon;
}

TrayIcon::TrayIcon(MainWindow& window, QtWindow& window_ops, SettingsStore& settings,
                   std::function<void()> quit)
    : QObject(&window), window_(window), window_ops_(window_ops), settings_(settings),
      quit_(std::move(quit)), base_(window.windowIcon()) {
  icon_ = new QSystemTrayIcon(this);
  menu_ = new QMenu(&window);
  menu_->setObjectName("tray_menu");
  record_action_ = menu_->addAction(QString());
  record_action_->setObjectName("tray_record");
  connect(record_action_, &QAction::triggered, this, &TrayIcon::record_clicked);
  play_action_ = menu_->addAction(QString());
  play_action_->setObjectName("tray_play");
  connect(play_action_, &QAction::triggered, this, [] { playback::play_button_clicked(); });
  clicker_action_ = menu_->addAction(QString());
  clicker_action_->setObjectName("tray_clicker");
  connect(clicker_action_, &QAction::triggered, this, [this] {
    if (auto* page = window_.findChild<ClickerPage*>()) page->start_button_clicked();
  });
  menu_->addSeparator();
  keep_action_ = menu_->addAction(
      QCoreApplication::translate("TrayIcon", "Keep Playing Here When the Window Closes"));
  keep_action_->setObjectName("tray_keep_playing");
  keep_action_->setCheckable(true);
  keep_action_->setChecked(settings_.values().keep_playing_in_tray);
  connect(keep_action_, &QAction::toggled, this, [this](bool keep) {
    if (keep == settings_.values().keep_playing_in_tray) return;
    if (auto failure = settings_.set(&Settings::keep_playing_in_tray, keep); !failure.empty())
      window_ops_.show_notice(failure);
  });
  menu_->addSeparator();
  QAction* show_action = menu_->addAction(QCoreApplication::translate("TrayIcon", "Show"));
  show_action->setObjectName("tray_show");
  connect(show_action, &QAction::triggered, this, &TrayIcon::show_window);
  QAction* quit_action = menu_->addAction(QCoreApplication::translate("TrayIcon", "Quit"));
  quit_action->setObjectName("tray_quit");
  connect(quit_action, &QAction::triggered, this, [this] { quit_(); });
  // Where the icon was when the press that opened the menu came: a panel
  // may move its icons while the menu is open.
  connect(menu_, &QMenu::aboutToShow, this, [this] {
    icon_place_ = icon_->geometry();
    show_clicker_action();
  });
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) show_window();
  });

  window_ops_.on_activity_changed = [this] { show_activity(); };
  show_activity();
  show_clicker_action();
  icon_->show();
}

TrayIcon::~TrayIcon() {
  // The callback holds this object, and window_ops_ is only borrowed, so a later change of
  // activity must not find it.
  window_ops_.on_activity_changed = {};
  // The menu's parent is the window, not this object, so it would otherwise live on with the
  // window.
  delete menu_;
}

bool TrayIcon::keeps_running_on_close() const {
  // The icon's own visible flag can be true with no tray to show it, so the tray is asked about as
  // well; otherwise a closed window could leave no way back. A recording alone does not keep the
  // program running.
  return settings_.values().keep_playing_in_tray && icon_->isVisible() &&
         QSystemTrayIcon::isSystemTrayAvailable() && window_ops_.activity().playing;
}

void TrayIcon::tell_kept_running() {
  if (told_) return;
  // Kept in memory only, so the message can come once more after a restart.
  told_ = true;
  icon_->showMessage(
      "Tumblewick",
      QCoreApplication::translate(
          "TrayIcon",
          "The playback goes on. Stop it, show the window or quit from this icon's menu."),
      QSystemTrayIcon::Information, 6000);
}

void TrayIcon::show_activity() {
  const QtWindow::Activity activity = window_ops_.activity();
  icon_->setIcon(tray_state_icon(base_, activity));
  icon_->setToolTip(tray_tooltip(activity));
  // The menu says what the window's buttons say, in the window's words.
  if (auto* record = window_.findChild<QPushButton*>("record_button"))
    record_action_->setText(record->text());
  if (auto* play = window_.findChild<QPushButton*>("play_button"))
    play_action_->setText(play->text());
}

void TrayIcon::show_clicker_action() {
  const auto* page = window_.findChild<ClickerPage*>();
  clicker_action_->setText(page && page->clicking()
                               ? QCoreApplication::translate("TrayIcon", "Stop Clicking")
                               : QCoreApplication::translate("TrayIcon", "Start Clicking"));
}

void TrayIcon::record_clicked() {
  // Stopping a recording from here: the press that opened this menu and the
  // press on its entry were recorded as clicks on the panel, where no
  // script means to click. They go before the stop counts and saves.
  if (window_ops_.activity().recording) {
    const QRect places[] = {icon_place_, icon_->geometry(), menu_->geometry()};
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    bool dropped = false;
    steps::with_list([&](steps::StepList& list) {
      // Goes back from the newest step: first the press on the entry, then the one that opened the
      // menu. It stops at the first step that landed elsewhere, so a menu opened from the keyboard
      // costs no real click.
      for (int i = 0; i < 2 && !list.empty(); ++i) {
        const steps::ClickStep& last = *list.back();
        if (std::none_of(std::begin(places), std::end(places),
                         [&](const QRect& place) { return landed_in(last, place, ratio); }))
          break;
        list.pop_back();
        dropped = true;
      }
    });
    // Done after with_list has returned, so the list's lock is not held while the view is rebuilt.
    if (dropped) steps::refresh_step_list();
  }
  // False because the window's own button was not pressed: the stop then does not look for a press
  // on that button to drop. With no recording under way, this call starts one.
  capture::record_button_clicked(false);
}

void TrayIcon::show_window() {
  window_.showNormal();
  window_.raise();
  window_.activateWindow();
}

}  // namespace app
