#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/switch_button.h"
#include "app/tooltip.h"
#include "main_window_access.h"
#include "qt_environment.h"

namespace {

// The real pointer does not move; the widget is merely told that it was entered.
void enter(QWidget* widget) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

class ToolTipTest : public testing::Test {
protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(app_test::process_until([&] { return window.isVisible(); }));
  }
  app::MainWindow window;
};

TEST_F(ToolTipTest, TheWindowKeepsEightWithTheirTargetsAndTexts) {
  ASSERT_EQ(widgets(window).tooltips.size(), 8);
  const QWidget* targets[] = {widgets(window).repeat_help,
                              widgets(window).pause_help,
                              widgets(window).speed_help,
                              widgets(window).deviation_checkbox,
                              widgets(window).random_delay_checkbox,
                              widgets(window).random_breaks_checkbox,
                              widgets(window).record_keys_checkbox,
                              widgets(window).hotkey_help_icon};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(widgets(window).tooltips[i]->widget, targets[i]);
    EXPECT_EQ(widgets(window).tooltips[i]->tooltip_window, nullptr);
  }
  EXPECT_EQ(widgets(window).tooltips[0]->text,
            "Enter 0 to repeat forever, until you hit Stop or press F9 again.");
  // The pause's help says what it is for.
  EXPECT_TRUE(widgets(window).tooltips[1]->text.contains("miss a click"));
  // The speed's help says which waits it leaves alone.
  EXPECT_TRUE(widgets(window).tooltips[2]->text.contains(
      "the pause after each click, the countdown and random breaks do not"));
  // Recording keys warns that a password typed meanwhile is recorded.
  EXPECT_TRUE(widgets(window).tooltips[6]->text.contains("passwords included"));
  EXPECT_TRUE(widgets(window).tooltips[7]->text.startsWith("Click out of your game window"));
}

TEST_F(ToolTipTest, EnterOpensTheBoxBelowRightOfTheTargetAndLeaveClosesIt) {
  for (const auto& tip : widgets(window).tooltips) {
    QWidget* target = tip->widget;
    enter(target);
    ASSERT_NE(tip->tooltip_window, nullptr);
    QWidget* box = tip->tooltip_window;
    ASSERT_TRUE(app_test::process_until([&] { return box->isVisible(); }));
    // The box is a top-level window, so it can reach beyond the main window, yet it still has the
    // target as its parent.
    EXPECT_TRUE(box->isWindow());
    EXPECT_EQ(box->parentWidget(), target);
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    // The offset counts from the target's top left corner: a target at (100, 200) on the screen
    // puts its box at (120, 225).
    EXPECT_EQ(box->pos(), target->mapToGlobal(QPoint(0, 0)) + QPoint(20, 25));
    auto* label = box->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), tip->text);
    EXPECT_EQ(label->font(), QApplication::font()) << "not the target's font";
    // 220 for the lines, 6 + 1 padding and border on each side.
    EXPECT_LE(label->width(), 220 + 14);
    EXPECT_EQ(box->size(), label->size());
    // For wrapped text the height needed depends on the width, so the label is measured at the
    // width it really got.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "last line cut";

    // QPointer turns null when its object is destroyed, which tells a deleted box from one that is
    // merely hidden. The check right after the leave also rules out a deletion put off to the
    // event loop.
    QPointer<QWidget> watch = box;
    leave(target);
    EXPECT_EQ(tip->tooltip_window, nullptr);
    EXPECT_TRUE(watch.isNull());
  }
}

TEST_F(ToolTipTest, LongTextWrapsIntoSeveralLinesShortTextStaysOne) {
  auto& long_tip = *widgets(window).tooltips[1];  // Random Deviation: about thirty words
  auto& short_tip = *widgets(window).tooltips[0];
  // Both boxes are open at once, which works because each tooltip keeps its own.
  enter(long_tip.widget);
  enter(short_tip.widget);
  const int line = QFontMetrics(QApplication::font()).lineSpacing();
  const int long_height = long_tip.tooltip_window->height();
  const int short_height = short_tip.tooltip_window->height();
  // Equal padding cancels out in the difference, so what remains is at least three more lines of
  // text.
  EXPECT_GE(long_height - short_height, 3 * line);
  EXPECT_LT(short_tip.tooltip_window->width(), long_tip.tooltip_window->width() + 1);
  leave(long_tip.widget);
  leave(short_tip.widget);
}

TEST_F(ToolTipTest, LeaveWithoutABoxDoesNothingAndASecondEnterKeepsOneBox) {
  auto& tip = *widgets(window).tooltips[2];
  leave(tip.widget);
  EXPECT_EQ(tip.tooltip_window, nullptr);

  enter(tip.widget);
  QPointer<QWidget> first = tip.tooltip_window;
  // No leave came in between. The first box has to be destroyed and replaced, or it would stay
  // open with nothing pointing to it.
  enter(tip.widget);
  EXPECT_TRUE(first.isNull()) << "the box of the unmatched enter is closed";
  ASSERT_NE(tip.tooltip_window, nullptr);
  // The box is a child of the target, so counting labels below the target counts boxes.
  EXPECT_EQ(tip.widget->findChildren<QLabel*>().size(), 1);
  leave(tip.widget);
  EXPECT_EQ(tip.tooltip_window, nullptr);
}

TEST_F(ToolTipTest, TheSwitchStillLightsItsKnobUnderTheBox) {
  auto* box = widgets(window).deviation_checkbox;
  // grab() draws the switch without the box, which is a window of its own. A difference between
  // the images therefore comes from the switch, which must receive the enter and leave as well as
  // its tooltip.
  const QImage before = box->grab().toImage();
  enter(box);
  const QImage hovered = box->grab().toImage();
  leave(box);
  EXPECT_NE(before, hovered);
  EXPECT_EQ(box->grab().toImage(), before);
}

TEST(ToolTipAlone, PlacedAtTheComputedPointEvenPastTheScreenEdge) {
  QWidget target;
  target.resize(30, 20);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The offset (20, 25) from this corner leaves about 20 by 5 pixels of screen, too little for the
  // box, and its position must not be shifted back.
  target.move(screen.right() - 40, screen.bottom() - 30);
  target.show();
  ASSERT_TRUE(app_test::process_until([&] { return target.isVisible(); }));
  // Declared after the target and so destroyed before it.
  app::ToolTip tip(&target, "A help text long enough to reach past the edge of the screen.");
  enter(&target);
  ASSERT_NE(tip.tooltip_window, nullptr);
  EXPECT_EQ(tip.tooltip_window->pos(), target.mapToGlobal(QPoint(20, 25)));
}

}  // namespace
