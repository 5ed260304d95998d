#include "app/palette.h"

namespace app {

QString main_button_style() {
  return QString(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: 10px;"
             " padding: 7px 12px; }"
             "QPushButton:hover { background-color: %3; }"
             "QPushButton:focus { border: 2px solid %3; }"
             "QPushButton:disabled { background-color: #7D8C84; color: #3C4A43; }")
      .arg(ACCENT_COLOR, DARK_TEXT, TEXT_COLOR);
}

QString secondary_button_style() {
  return QString(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: 10px;"
             " padding: 6px 12px; }"
             "QPushButton:hover { background-color: %3; }"
             "QPushButton:focus { border: 2px solid %3; }"
             "QPushButton:disabled { color: #7D8C84; }")
      .arg(PANEL_COLOR, TEXT_COLOR, ACCENT_COLOR);
}

}  // namespace app
