#pragma once
// The window's colours and the two button faces.

#include <QString>

namespace app {

inline constexpr const char* BG_COLOR = "#1E3D2F";
inline constexpr const char* PANEL_COLOR = "#264D3B";
inline constexpr const char* ACCENT_COLOR = "#F4A259";
inline constexpr const char* TEXT_COLOR = "#F0EAD6";
inline constexpr const char* DARK_TEXT = "#1E3D2F";

// A switch track when off: the grey of the dark appearance's controls.
inline constexpr const char* SWITCH_OFF_COLOR = "#5B5B5B";

// Style sheets of the rounded buttons. Fonts are set with setFont, not here,
// so a sheet never overrides the font a widget was given.
QString main_button_style();
QString secondary_button_style();

}  // namespace app
