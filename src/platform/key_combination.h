#pragma once
// Key combinations: one key with the modifier keys held with it, left or right
// alike. The text form is the one people read, the same in the settings file,
// on the command line and in the window: "F6", "Ctrl+Alt+R", "Super+F9".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Key;

// Modifier bits of a combination.
namespace modifier {
inline constexpr unsigned ctrl = 1;
inline constexpr unsigned alt = 2;
inline constexpr unsigned shift = 4;
inline constexpr unsigned super = 8;
// AltGr (the third-level shift of most European layouts): held, it makes
// another character, so no combination with modifiers matches while it is
// down. It has no text form.
inline constexpr unsigned alt_gr = 16;
}  // namespace modifier

struct KeyCombination {
  // A name from the key table below ("F6", "R", "Page Up", "Keypad 5"); empty
  // for a key that has none.
  std::string key;
  unsigned modifiers = 0;

  KeyCombination() = default;
  KeyCombination(std::string key_name, unsigned held = 0)
      : key(std::move(key_name)), modifiers(held) {}
  // The bare F6 or F9 of the listener's key identities.
  KeyCombination(Key identity);

  friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

// What a key may be in a hotkey.
enum class KeyKind {
  alone,   // function, navigation and keypad keys: fine on their own
  typing,  // letters, digits and the other typing keys: only with Ctrl, Alt or Super
  never,   // Escape, which cancels the choosing of a key
};

struct KeyName {
  const char* name;
  KeyKind kind;
};

// Every key that has a name, in the spelling of the text form.
const std::vector<KeyName>& key_names();
// The entry of a name, compared without regard to case; nullptr when unknown.
const KeyName* find_key_name(std::string_view name);

// The xkb keysym name of a key name, by which Wayland desktops read a binding:
// "Page Up" is "Page_Up", the letter "R" the lower-case keysym "r". Empty for a
// name that has none.
std::string xkb_key_name(std::string_view name);

// "Ctrl+Alt+Shift+Super+Key", the modifiers in that order.
std::string combination_text(const KeyCombination& combination);

struct ParsedCombination {
  std::optional<KeyCombination> combination;
  std::string error;  // why not, in plain words, when there is none
};
// Reads the text form, without regard to case; blanks around a '+' are allowed.
ParsedCombination parse_combination(std::string_view text);

// Why the combination cannot be a hotkey, in plain words; empty when it can.
std::string hotkey_problem(const KeyCombination& combination);

}  // namespace platform
