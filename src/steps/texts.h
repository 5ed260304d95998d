#pragma once
// The texts the user reads, in the user's language. The logic room makes them
// on any thread; QCoreApplication::translate may be called from every one.
// lupdate reads `translated(context, source)` as it reads translate() (see
// scripts/translations.sh), so a call needs no other mark.

#include <QtGlobal>  // QT_TRANSLATE_NOOP, the mark for a text translated later
#include <initializer_list>
#include <string>
#include <string_view>

namespace steps {

// The translation of `source` in `context`, or `source` itself where none is
// loaded: the command line and the tests speak English.
std::string translated(const char* context, const char* source);

// `text` with each %1 ... %9 replaced by that argument, in one pass: an
// argument that holds "%2" (a file name) is never read as a marker, and a
// translation may put the arguments in any order.
std::string filled(std::string_view text, std::initializer_list<std::string_view> args);

// A known action type's name as the user reads it; any other name as it is.
// The script file always keeps the English name.
std::string action_type_text(const std::string& action_type);

}  // namespace steps
