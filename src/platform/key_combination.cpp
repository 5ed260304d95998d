#include "platform/key_combination.h"

#include <array>
#include <utility>

#include "platform/input.h"
#include "platform/quoted_text.h"

namespace platform {

// Any identity but f6 and f9 leaves the key empty, and hotkeys_fired answers an empty key with
// nothing.
KeyCombination::KeyCombination(Key identity) {
  if (identity == Key::f6) key = "F6";
  if (identity == Key::f9) key = "F9";
}

namespace {

std::vector<KeyName> make_key_names() {
  // The strings live as long as the program: the table is built once.
  static std::vector<std::string> numbered;
  numbered.reserve(24 + 10);
  std::vector<KeyName> names;
  for (int n = 1; n <= 24; ++n) numbered.push_back("F" + std::to_string(n));
  for (int n = 0; n <= 9; ++n) numbered.push_back("Keypad " + std::to_string(n));
  // Pointers are taken only once all 34 strings are in place: a vector that grows moves its
  // strings, and the characters of a short one can move with it.
  for (const std::string& name : numbered) names.push_back({name.c_str(), KeyKind::alone});
  for (const char* name :
       {"Pause", "Scroll Lock", "Insert", "Home", "End", "Page Up", "Page Down", "Keypad .",
        "Keypad /", "Keypad *", "Keypad -", "Keypad +", "Keypad Enter"})
    names.push_back({name, KeyKind::alone});
  // The array starts as zeros and only even places are filled, so each character is followed by
  // its terminator: "A" begins at 0, "Z" at 50, "0" at 52 and "9" at 70. It is static because the
  // name table keeps pointers into it.
  static const std::array<char, 2 * 36> letters_and_digits = [] {
    std::array<char, 2 * 36> chars{};
    for (int i = 0; i < 26; ++i) chars[2 * i] = static_cast<char>('A' + i);
    for (int i = 0; i < 10; ++i) chars[2 * (26 + i)] = static_cast<char>('0' + i);
    return chars;
  }();
  for (int i = 0; i < 36; ++i) names.push_back({&letters_and_digits[2 * i], KeyKind::typing});
  for (const char* name :
       {"Space", "Enter", "Tab", "Backspace", "Delete", "Up", "Down", "Left", "Right", "-",
        "=",     "[",     "]",   ";",         "'",      "`",  "\\",   ",",    ".",     "/"})
    names.push_back({name, KeyKind::typing});
  names.push_back({"Escape", KeyKind::never});
  return names;
}

// Folds only A to Z, so the result does not depend on the locale, and bytes outside ASCII must
// match exactly.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The result is a view into the caller's text, not a copy; text of blanks alone comes back empty.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct ModifierName {
  const char* name;
  unsigned bit;
};
// This order is the one combination_text writes in. AltGr is absent, so it is neither written nor
// read.
constexpr ModifierName modifier_names[] = {{"Ctrl", modifier::ctrl},
                                           {"Alt", modifier::alt},
                                           {"Shift", modifier::shift},
                                           {"Super", modifier::super}};

}  // namespace

const std::vector<KeyName>& key_names() {
  // Built once even when several threads call first, and constant from then on, so pointers from
  // find_key_name stay valid while the program runs.
  static const std::vector<KeyName> names = make_key_names();
  return names;
}

// An empty name finds nothing, since no entry is empty; parse_combination relies on that for text
// ending in '+'.
const KeyName* find_key_name(std::string_view name) {
  for (const KeyName& entry : key_names())
    if (same_text(entry.name, name)) return &entry;
  return nullptr;
}

// Unlike find_key_name, this compares case: "R" gives "r", but "r" gives an empty string. Callers
// pass the spelling of the key table.
std::string xkb_key_name(std::string_view name) {
  static const std::pair<const char*, const char*> named[] = {{"Pause", "Pause"},
                                                              {"Scroll Lock", "Scroll_Lock"},
                                                              {"Insert", "Insert"},
                                                              {"Home", "Home"},
                                                              {"End", "End"},
                                                              {"Page Up", "Page_Up"},
                                                              {"Page Down", "Page_Down"},
                                                              {"Keypad .", "KP_Decimal"},
                                                              {"Keypad /", "KP_Divide"},
                                                              {"Keypad *", "KP_Multiply"},
                                                              {"Keypad -", "KP_Subtract"},
                                                              {"Keypad +", "KP_Add"},
                                                              {"Keypad Enter", "KP_Enter"},
                                                              {"Space", "space"},
                                                              {"Enter", "Return"},
                                                              {"Tab", "Tab"},
                                                              {"Backspace", "BackSpace"},
                                                              {"Delete", "Delete"},
                                                              {"Up", "Up"},
                                                              {"Down", "Down"},
                                                              {"Left", "Left"},
                                                              {"Right", "Right"},
                                                              {"-", "minus"},
                                                              {"=", "equal"},
                                                              {"[", "bracketleft"},
                                                              {"]", "bracketright"},
                                                              {";", "semicolon"},
                                                              {"'", "apostrophe"},
                                                              {"`", "grave"},
                                                              {"\\", "backslash"},
                                                              {",", "comma"},
                                                              {".", "period"},
                                                              {"/", "slash"},
                                                              {"Escape", "Escape"}};
  // The length test lets the letter "F" through to the next rule, which makes it "f".
  if (name.size() >= 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9')
    return std::string(name);
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return std::string(1, static_cast<char>(name[0] - 'A' + 'a'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return std::string(name);
  if (name.size() == 8 && name.substr(0, 7) == "Keypad " && name[7] >= '0' && name[7] <= '9')
    return std::string("KP_") + name[7];
  for (const auto& [text, keysym] : named)
    if (name == text) return keysym;
  return {};
}

std::string combination_text(const KeyCombination& combination) {
  std::string text;
  // With modifiers 5 (ctrl 1 and shift 4) and key "R" this yields "Ctrl+Shift+R".
  for (const auto& m : modifier_names)
    if (combination.modifiers & m.bit) text += std::string(m.name) + "+";
  return text + combination.key;
}

ParsedCombination parse_combination(std::string_view text) {
  std::string_view rest = trimmed(text);
  if (rest.empty()) return {std::nullopt, "no key given"};
  unsigned modifiers = 0;
  // Modifiers are taken from the front until the rest is a key name; "Keypad +"
  // is a name with a '+' of its own.
  while (true) {
    if (const KeyName* key = find_key_name(rest)) return {KeyCombination(key->name, modifiers), {}};
    const auto plus = rest.find('+');
    const std::string_view word = trimmed(rest.substr(0, plus));
    const ModifierName* found = nullptr;
    for (const auto& m : modifier_names)
      if (same_text(m.name, word)) found = &m;
    if (plus == std::string_view::npos) {
      if (found || rest.empty())
        return {std::nullopt, quoted(text, "'") + " has no key besides Ctrl, Alt, Shift and Super"};
      return {std::nullopt, quoted(rest, "'") + " is not a key name"};
    }
    if (!found && word.empty())
      return {std::nullopt, quoted(text, "'") + " is not a key combination"};
    if (!found) return {std::nullopt, quoted(word, "'") + " is not Ctrl, Alt, Shift or Super"};
    if (modifiers & found->bit)
      return {std::nullopt, std::string(found->name) + " is given twice in " + quoted(text, "'")};
    modifiers |= found->bit;
    rest = trimmed(rest.substr(plus + 1));
  }
}

std::string hotkey_problem(const KeyCombination& combination) {
  const KeyName* key = find_key_name(combination.key);
  if (!key || combination.key.empty()) return "That key cannot be a hotkey.";
  if (combination.modifiers & modifier::alt_gr) return "AltGr cannot be part of a hotkey.";
  if (key->kind == KeyKind::never) return std::string(key->name) + " cannot be a hotkey.";
  // Shift is left out because Shift with a letter still types: "Shift+R" is refused and "Ctrl+R"
  // passes. Keys of kind alone skip this test, so bare "F6" and "Shift+F6" both pass.
  const unsigned not_typing = modifier::ctrl | modifier::alt | modifier::super;
  if (key->kind == KeyKind::typing && !(combination.modifiers & not_typing))
    return combination_text(combination) +
           " cannot be a hotkey: it needs Ctrl, Alt or Super, or typing would fire it.";
  return {};
}

}  // namespace platform
