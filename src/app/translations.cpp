#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>

namespace app {

namespace {

std::string messages_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

QStringList wanted_languages(const std::string& messages, const QStringList& ui_languages) {
  const bool plain = messages.empty() || messages == "C" || messages == "POSIX" ||
                     messages.rfind("C.", 0) == 0 || messages.rfind("POSIX.", 0) == 0;
  if (plain) return {};
  return ui_languages;
}

QString install_translations(QCoreApplication& application) {
  const QStringList languages = wanted_languages(messages_locale(),
                                                 QLocale::system().uiLanguages());
  for (const QString& language : languages) {
    // "de-DE" is looked for as tumblewick_de_DE, then tumblewick_de.
    const QLocale locale(language);
    if (locale.language() == QLocale::English) return {};  // the source texts
    auto* own = new QTranslator(&application);
    if (!own->load(locale, "tumblewick", "_", ":/i18n")) {
      delete own;
      continue;
    }
    application.installTranslator(own);
    // The standard dialogs' buttons (OK, Cancel, the file dialog); Debian
    // ships these in qt6-translations-l10n, and without it they stay English.
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      application.installTranslator(qt);
    else
      delete qt;
    return own->language();
  }
  return {};
}

}  // namespace app
