// The rounded buttons as drawn: their faces keep the palette, and every state
// reads at 4.5:1 or better between text and face.

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

#include <cmath>

#include "app/palette.h"
#include "qt_environment.h"

namespace {

double luminance(QColor c) {
  auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class State { normal, hovered, disabled };

struct ContrastCase {
  const char* name;
  bool main;
  State state;
  const char* face;  // the face as the palette gives it; nullptr where it leaves it open
};

// A button drawn by its own style sheet in a chosen state, hover included,
// without waiting for a pointer to come over it.
class DrawnButton : public QPushButton {
public:
  using QPushButton::QPushButton;
  QImage draw(bool hovered) {
    QStyleOptionButton option;
    initStyleOption(&option);
    if (hovered) option.state |= QStyle::State_MouseOver;
    option.state &= ~QStyle::State_HasFocus;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    return image;
  }
};

class ButtonContrast : public testing::TestWithParam<ContrastCase> {};

TEST_P(ButtonContrast, TextReadsAgainstTheFace) {
  const auto& c = GetParam();
  DrawnButton button("Delete Selected");
  button.setStyleSheet(c.main ? app::main_button_style() : app::secondary_button_style());
  if (c.main) {
    QFont font = button.font();
    font.setBold(true);
    button.setFont(font);
  }
  button.resize(200, 40);
  button.setEnabled(c.state != State::disabled);
  button.ensurePolished();
  const QImage shot = button.draw(c.state == State::hovered);
  // The face beside the text, clear of the rounded corners; the text's own
  // colour is the drawn pixel that differs most from it.
  const QColor face = shot.pixelColor(12, shot.height() / 2);
  QColor text = face;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (contrast(shot.pixelColor(x, y), face) > contrast(text, face))
        text = shot.pixelColor(x, y);
  if (c.face) EXPECT_EQ(face.name().toStdString(), QColor(c.face).name().toStdString());
  EXPECT_GE(contrast(text, face), 4.5)
      << "text " << text.name().toStdString() << " on " << face.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonContrast,
    testing::Values(ContrastCase{"Main", true, State::normal, app::ACCENT_COLOR},
                    ContrastCase{"MainHovered", true, State::hovered, app::TEXT_COLOR},
                    ContrastCase{"MainDisabled", true, State::disabled, nullptr},
                    ContrastCase{"Secondary", false, State::normal, app::PANEL_COLOR},
                    ContrastCase{"SecondaryHovered", false, State::hovered, app::ACCENT_COLOR},
                    ContrastCase{"SecondaryDisabled", false, State::disabled, app::PANEL_COLOR}),
    [](const testing::TestParamInfo<ContrastCase>& info) { return info.param.name; });

}  // namespace
