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

// The states that the palette leaves open, chosen for at least 4.5:1 between
// text and face: the dark text on a grey-green face for a disabled main
// button, a pale grey-green on the panel for a disabled secondary one (with
// room to spare: Qt 6.11 draws its glyphs a tenth short of the colour). A
// hovered secondary button takes the dark text on its accent face.
inline constexpr const char* MAIN_DISABLED_FACE = "#A9B5AE";
inline constexpr const char* SECONDARY_DISABLED_TEXT = "#C3CDC7";

// Style sheets of the rounded buttons. Fonts are set with setFont, not here,
// so a sheet never overrides the font a widget was given.
QString main_button_style();
QString secondary_button_style();

}  // namespace app
