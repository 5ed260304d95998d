/*
 * Builds the style sheets of the two button faces by filling the palette's colours into numbered
 * places, so a colour changed in the palette reaches each state that uses it.
 */
#include "app/palette.h"

namespace app {

QString main_button_style() {
  return QString(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: 10px;"
             " padding: 7px 12px; }"
             "QPushButton:hover { background-color: %3; }"
             "QPushButton:focus { border: 2px solid %3; }"
             "QPushButton:disabled { background-color: %4; }")
      .arg(ACCENT_COLOR, DARK_TEXT, TEXT_COLOR, MAIN_DISABLED_FACE);
}

QString secondary_button_style() {
  // The numbers follow the order of the arguments below; %3 serves both the hovered face and the
  // focus border.
  return QString(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: 10px;"
             " padding: 6px 12px; }"
             "QPushButton:hover { background-color: %3; color: %4; }"
             "QPushButton:focus { border: 2px solid %3; }"
             "QPushButton:disabled { color: %5; }")
      .arg(PANEL_COLOR, TEXT_COLOR, ACCENT_COLOR, DARK_TEXT, SECONDARY_DISABLED_TEXT);
}

}  // namespace app
