#pragma once
// The window's language: the program's own texts and Qt's standard dialogs
// in the language of the user's locale.

#include <QStringList>
#include <string>

class QCoreApplication;

namespace app {

// The languages to look for, most wanted first; empty where the messages
// locale is C or POSIX, which keep English whatever else is set, as gettext
// does. `messages`: the first of LC_ALL, LC_MESSAGES and LANG that is set;
// `ui_languages`: the system locale's list (LANGUAGE first where set).
QStringList wanted_languages(const std::string& messages, const QStringList& ui_languages);

// Installs the program's translation (embedded as :/i18n/tumblewick_LANG.qm)
// and Qt's own for the first wanted language that the program has; returns
// that language's file name suffix ("de"), or nothing for English.
QString install_translations(QCoreApplication& application);

}  // namespace app
