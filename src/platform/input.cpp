#include "platform/input.h"

namespace platform {

std::string button_text(MouseButton button) {
  switch (button.number) {
    case 1: return "Button.left";
    case 2: return "Button.middle";
    case 3: return "Button.right";
    default: return "Button.button" + std::to_string(button.number);
  }
}

const char* modifier_name(ModifierKey key) {
  switch (key) {
    case ModifierKey::shift: return "shift";
    case ModifierKey::ctrl: return "ctrl";
    case ModifierKey::alt: return "alt";
  }
  return "?";
}

}  // namespace platform
