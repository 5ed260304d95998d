/*
 * Produces the texts the user sees: translated looks a source string up through Qt, and filled
 * puts values into its numbered places. Callers translate the template first and fill it
 * afterwards, so a translation is free to put the places in another order. Neither step keeps any
 * state here.
 */
#include "steps/texts.h"

#include <QCoreApplication>
#include <QtGlobal>

#include "steps/click_step.h"

namespace steps {

namespace {

// The names the edit dialog offers, for lupdate: the table keeps them as
// views, which lupdate cannot read.
[[maybe_unused]] constexpr const char* action_type_names[] = {
    QT_TRANSLATE_NOOP("ActionType", "Left Click"),
    QT_TRANSLATE_NOOP("ActionType", "Right Click"),
    QT_TRANSLATE_NOOP("ActionType", "Double Click"),
    QT_TRANSLATE_NOOP("ActionType", "Shift Click"),
    QT_TRANSLATE_NOOP("ActionType", "Ctrl Click"),
    QT_TRANSLATE_NOOP("ActionType", "Alt Click"),
    QT_TRANSLATE_NOOP("ActionType", "Shift Double Click"),
    QT_TRANSLATE_NOOP("ActionType", "Middle Click"),
    QT_TRANSLATE_NOOP("ActionType", "Back Click"),
    QT_TRANSLATE_NOOP("ActionType", "Forward Click"),
    QT_TRANSLATE_NOOP("ActionType", "Shift Middle Click"),
    QT_TRANSLATE_NOOP("ActionType", "Ctrl Middle Click"),
    QT_TRANSLATE_NOOP("ActionType", "Alt Middle Click"),
    QT_TRANSLATE_NOOP("ActionType", "Shift Back Click"),
    QT_TRANSLATE_NOOP("ActionType", "Ctrl Back Click"),
    QT_TRANSLATE_NOOP("ActionType", "Alt Back Click"),
    QT_TRANSLATE_NOOP("ActionType", "Shift Forward Click"),
    QT_TRANSLATE_NOOP("ActionType", "Ctrl Forward Click"),
    QT_TRANSLATE_NOOP("ActionType", "Alt Forward Click"),
    QT_TRANSLATE_NOOP("ActionType", "Right Double Click"),
    QT_TRANSLATE_NOOP("ActionType", "Middle Double Click"),
    QT_TRANSLATE_NOOP("ActionType", "Scroll Up"),
    QT_TRANSLATE_NOOP("ActionType", "Scroll Down"),
    QT_TRANSLATE_NOOP("ActionType", "Scroll Left"),
    QT_TRANSLATE_NOOP("ActionType", "Scroll Right"),
    QT_TRANSLATE_NOOP("ActionType", "Drag"),
    QT_TRANSLATE_NOOP("ActionType", "Shift Drag"),
    QT_TRANSLATE_NOOP("ActionType", "Ctrl Drag"),
    QT_TRANSLATE_NOOP("ActionType", "Alt Drag"),
    QT_TRANSLATE_NOOP("ActionType", "Key"),
    QT_TRANSLATE_NOOP("ActionType", "Type"),
};

}  // namespace

// Qt returns the source string itself when it has no translation for it in this context.
std::string translated(const char* context, const char* source) {
  return QCoreApplication::translate(context, source).toStdString();
}

// Replaces %1 to %9 in one pass over the template: "%1 held %2s" with "Drag" and "2" gives "Drag
// held 2s". Inserted values are not searched again, so a "%1" inside a text the user typed stays
// as it is.
std::string filled(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size() + 16 * args.size());
  std::size_t from = 0;
  // Copied in runs between markers: a large script's rows are made this way.
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    // A percent sign without a digit from 1 to 9 stays in the pending run and is copied as
    // ordinary text.
    if (at + 1 >= text.size() || text[at + 1] < '1' || text[at + 1] > '9') continue;
    const auto n = static_cast<std::size_t>(text[at + 1] - '1');
    // A marker without an argument is left visible: "%3" with two arguments stays "%3".
    if (n >= args.size()) continue;
    out.append(text.substr(from, at - from));
    out.append(*(args.begin() + n));
    from = at + 2;
    ++at;
  }
  out.append(text.substr(from));
  return out;
}

// Names are matched exactly; one from a hand-made file that is not in ACTION_TYPES comes back
// unchanged, without a lookup.
std::string action_type_text(const std::string& action_type) {
  for (auto name : ACTION_TYPES) {
    if (name == action_type) return translated("ActionType", action_type.c_str());
  }
  return action_type;
}

}  // namespace steps
