#pragma once
// What an injector's wheel, buttons, keys and typing look like to a native
// window that logs them (tests/native_window): one table of actions that
// every backend's suite plays against its own window, and the reading of the
// window's log.

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "support/poll.h"

namespace test {

// The lines of `log` whose first word is one of `kinds`, in order.
inline std::vector<std::string> log_lines(const std::string& log,
                                          const std::set<std::string>& kinds) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (kinds.count(line.substr(0, line.find(' ')))) lines.push_back(line);
  return lines;
}

// Everything the window's "text" lines say, joined: what was typed into it.
inline std::string typed_into(const std::string& log) {
  std::string typed;
  for (const std::string& line : log_lines(log, {"text"})) typed += line.substr(5);
  return typed;
}

// 1,000 characters of every kind a user types: letters of both cases, digits,
// punctuation, blanks, letters the US layout lacks and a sign it lacks too.
inline std::string thousand_characters() {
  const char* pieces[] = {"Tumblewick ", "types ",    "ÄÖÜ äöü ß ",  "€5, ",   "(a+b)*c=d; ",
                          "\"quoted\" ", "~`|\\<>? ", "0123456789 ", "Ça va? "};
  std::string text;
  int characters = 0;
  for (int i = 0; characters < 1000; ++i) {
    const std::string piece = pieces[i % std::size(pieces)];
    for (std::size_t at = 0; at < piece.size() && characters < 1000;) {
      std::size_t length = 1;
      while (at + length < piece.size() && (piece[at + length] & 0xc0) == 0x80) ++length;
      text += piece.substr(at, length);
      at += length;
      ++characters;
    }
  }
  return text;
}

// The window shows a control character as \xNN, as its log says.
inline std::string as_logged(const std::string& text) {
  std::string logged;
  for (char c : text) {
    if (c == '\n') c = '\r';  // Enter types a carriage return
    if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
      logged += code;
    } else {
      logged += c;
    }
  }
  return logged;
}

// A headless seat has no keyboard until the injector's first key makes one,
// and the window takes it up a moment later: the keys before are lost (a
// desktop with a keyboard of its own has none of that). Taps F12 until the
// window has seen one.
inline bool window_has_keyboard(platform::Injector& injector,
                                const std::function<std::string()>& log) {
  return eventually(
      [&] {
        injector.press_keys(platform::KeyCombination("F12"));
        return eventually([&] { return log().find("combination F12") != std::string::npos; },
                          std::chrono::milliseconds(500));
      },
      std::chrono::seconds(20));
}

struct InjectedAction {
  std::string name;
  std::function<void(platform::Injector&)> act;
  std::set<std::string> kinds;  // the log lines it is judged by
  // Those lines as they must come, or, for typing, the one text they join to.
  std::vector<std::string> expected;
  bool typed = false;
  // The desktops ("kwin", "gnome") that keep it as a shortcut of their own.
  std::set<std::string> taken_on = {};
};

// Every action at points of a 1280x1024 output.
inline std::vector<InjectedAction> injected_actions() {
  using platform::ScrollDirection;
  auto scroll = [](int x, int y, ScrollDirection direction, int notches) {
    return [=](platform::Injector& injector) {
      injector.move_pointer(x, y);
      injector.scroll(direction, notches);
    };
  };
  auto keys = [](const char* text) {
    return [=](platform::Injector& injector) {
      injector.press_keys(*platform::parse_combination(text).combination);
    };
  };
  auto type = [](std::string text) {
    return [=](platform::Injector& injector) { injector.type_text(text); };
  };
  const std::set<std::string> wheel{"wheel"}, combination{"combination"}, text{"text"},
      buttons{"press", "release", "motion"};
  std::vector<InjectedAction> actions = {
      {"scroll up", scroll(400, 300, ScrollDirection::up, 1), wheel, {"wheel 400 300 up"}},
      {"scroll down 3",
       scroll(410, 320, ScrollDirection::down, 3),
       wheel,
       {"wheel 410 320 down", "wheel 410 320 down", "wheel 410 320 down"}},
      {"scroll left 2",
       scroll(5, 1000, ScrollDirection::left, 2),
       wheel,
       {"wheel 5 1000 left", "wheel 5 1000 left"}},
      {"scroll right", scroll(1279, 0, ScrollDirection::right, 1), wheel, {"wheel 1279 0 right"}},
      {"Ctrl+S", keys("Ctrl+S"), combination, {"combination Ctrl+S"}},
      {"Enter", keys("Enter"), combination, {"combination Return"}},
      {"Alt+F5", keys("Alt+F5"), combination, {"combination Alt+F5"}, false, {"gnome"}},
      {"Ctrl+Shift+Z", keys("Ctrl+Shift+Z"), combination, {"combination Ctrl+Shift+Z"}},
      {"Super+Left",
       keys("Super+Left"),
       combination,
       {"combination Meta+Left"},
       false,
       {"kwin", "gnome"}},
      {"type Grüße, €5", type("Grüße, €5"), text, {"Grüße, €5"}, true},
      {"type ASCII",
       type("Hello, World! ~`|\\ {x}=1;"),
       text,
       {"Hello, World! ~`|\\ {x}=1;"},
       true},
      {"type two lines", type("one\ntwo"), text, {as_logged("one\ntwo")}, true},
      {"type 1000 characters",
       type(thousand_characters()),
       text,
       {as_logged(thousand_characters())},
       true},
      {"middle click",
       [](platform::Injector& injector) { injector.click(600, 500, platform::middle_button); },
       buttons,
       {"press 600 500 middle none", "release 600 500 middle"}},
      {"back and forward",
       [](platform::Injector& injector) {
         injector.click(20, 30, platform::MouseButton{8});
         injector.click(20, 30, platform::MouseButton{9});
       },
       buttons,
       {"press 20 30 back none", "release 20 30 back", "press 20 30 forward none",
        "release 20 30 forward"}},
      {"drag",
       [](platform::Injector& injector) {
         injector.move_pointer(100, 100);
         injector.button_down(platform::left_button);
         injector.move_pointer(150, 120);
         injector.button_up(platform::left_button);
       },
       buttons,
       {"press 100 100 left none", "motion 150 120", "release 150 120 left"}},
  };
  return actions;
}

// A script that turns the wheel, presses a key combination and types, for
// the suites that play it with the program (a click first gives the window
// the pointer and the keyboard), and whether a window's log shows all of it.
inline const char* const wheel_keys_and_text_script = R"([
  {"x": 200, "y": 150, "action_type": "Left Click", "delay_before_this_click": 0},
  {"x": 200, "y": 150, "action_type": "Scroll Down", "amount": 2, "delay_before_this_click": 0.2},
  {"x": 200, "y": 150, "action_type": "Key", "keys": "Ctrl+S", "delay_before_this_click": 0.2},
  {"x": 200, "y": 150, "action_type": "Type", "text": "Hi, 5!", "delay_before_this_click": 0.2}
])";
inline bool wheel_keys_and_text_reached(const std::string& log) {
  const std::vector<std::string> notches = {"wheel 200 150 down", "wheel 200 150 down"};
  // Ctrl+S types its control character, as the window shows it.
  return log_lines(log, {"wheel"}) == notches &&
         log.find("combination Ctrl+S") != std::string::npos && typed_into(log) == "\\x13Hi, 5!";
}

}  // namespace test
