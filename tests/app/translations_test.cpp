// The window's languages: which locale settings choose one, and translation
// files that are whole, keep each text's placeholders and keep the words the
// playback's end looks for.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

#include "app/translations.h"

namespace {

struct LanguageCase {
  const char* name;
  const char* messages;  // the first of LC_ALL, LC_MESSAGES and LANG that is set
  bool english;          // nothing is looked for
};

class WantedLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P(WantedLanguages, PlainLocalesKeepEnglish) {
  // The same list serves each row. The Catalan row expects {"de-DE", "de"} too: the setting
  // decides whether a translation is looked for, the system list decides which.
  const QStringList system = {"de-DE", "de"};
  const QStringList wanted = app::wanted_languages(GetParam().messages, system);
  if (GetParam().english)
    EXPECT_TRUE(wanted.isEmpty()) << wanted.join(' ').toStdString();
  else
    EXPECT_EQ(wanted, system);
}

INSTANTIATE_TEST_SUITE_P(Table, WantedLanguages,
                         testing::Values(LanguageCase{"Unset", "", true},
                                         LanguageCase{"C", "C", true},
                                         LanguageCase{"CUtf8", "C.UTF-8", true},
                                         LanguageCase{"CUtf8Lower", "C.utf8", true},
                                         LanguageCase{"Posix", "POSIX", true},
                                         LanguageCase{"German", "de_DE.UTF-8", false},
                                         // A name that only begins with C is a language of its own.
                                         LanguageCase{"Catalan", "ca_ES.UTF-8", false}),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                           return info.param.name;
                         });

// Context and source together identify a text, since one source may be translated differently in
// two contexts.
struct Message {
  QString context;
  QString source;
  QString translation;
  QString type;  // "unfinished", "vanished", "obsolete" or empty
};

// Reads the file in one pass. A name element sets the context for the messages after it, a message
// element opens a new entry, and source and translation fill the latest entry. A file that can't
// be opened gives an empty result, which the caller's size check reports.
std::vector<Message> read_ts(const QString& path, QString& language) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  std::vector<Message> messages;
  QString context;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"TS") {
      language = xml.attributes().value("language").toString();
    } else if (xml.name() == u"name") {
      context = xml.readElementText();
    } else if (xml.name() == u"message") {
      // The other fields stay empty until their elements arrive, so a message with no translation
      // element is reported as untranslated.
      messages.push_back({context, {}, {}, {}});
    } else if (xml.name() == u"source" && !messages.empty()) {
      // The emptiness check guards back(), which is undefined on an empty vector.
      messages.back().source = xml.readElementText();
    } else if (xml.name() == u"translation" && !messages.empty()) {
      messages.back().type = xml.attributes().value("type").toString();
      // By default readElementText raises an error on a child element, so plural forms nested in
      // here would be reported below.
      messages.back().translation = xml.readElementText();
    }
  }
  // atEnd() also turns true on a parse error, so a broken file ends the loop early and shows up
  // here.
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return messages;
}

// Sorting lets a translation change the order of its placeholders: "%2 of %1" and "%1: %2" both
// give {%1, %2}. Duplicates are kept, so losing one of two equal markers is noticed.
QStringList markers(const QString& text) {
  QStringList found;
  static const QRegularExpression marker("%[1-9]");
  for (auto it = marker.globalMatch(text); it.hasNext();) found << it.next().captured();
  found.sort();
  return found;
}

class TranslationFile : public testing::TestWithParam<const char*> {};

TEST_P(TranslationFile, TranslatesEveryTextWithItsPlaceholders) {
  const QString path =
      QString(TUMBLEWICK_SOURCE_DIR "/translations/tumblewick_%1.ts").arg(GetParam());
  QString language;
  const std::vector<Message> messages = read_ts(path, language);
  ASSERT_GT(messages.size(), 100u) << path.toStdString();
  EXPECT_TRUE(language.startsWith(GetParam())) << language.toStdString();
  std::map<std::pair<QString, QString>, QString> by_source;
  for (const Message& m : messages) {
    const std::string where = (m.context + " / " + m.source).toStdString();
    EXPECT_TRUE(m.type.isEmpty()) << where << " is " << m.type.toStdString();
    EXPECT_FALSE(m.translation.trimmed().isEmpty()) << where << " has no translation";
    EXPECT_EQ(markers(m.translation), markers(m.source))
        << where << ": " << m.translation.toStdString();
    by_source[{m.context, m.source}] = m.translation;
  }
  // The playback's end leaves a status that holds the word for "Stopped" or
  // "error" in place; the statuses that must stay have to hold it.
  const auto translation = [&](const char* context, const char* source) {
    return by_source[std::make_pair(QString(context), QString(source))];
  };
  const QString stopped = translation("Playback", "Stopped");
  const QString error = translation("Playback", "error");
  ASSERT_FALSE(stopped.isEmpty());
  ASSERT_FALSE(error.isEmpty());
  EXPECT_TRUE(translation("Recording", "Stopped. %1 clicks recorded.").contains(stopped));
  EXPECT_TRUE(translation("Playback", "Stopped: the mouse was moved by hand.").contains(stopped));
  EXPECT_TRUE(translation("Playback", "Playback stopped due to an error: %1").contains(error));

  // Words that name different things stay different words: recording is not
  // saving, and the mouse button a click holds is not a key of the keyboard.
  const auto words = [](const QString& text) {
    return text.toLower().split(QRegularExpression("[^\\w]+"), Qt::SkipEmptyParts);
  };
  const QStringList record = words(translation("app::MainWindow", "Record"));
  const QStringList save_words = words(translation("app::EditDialog", "Save")) +
                                 words(translation("app::MainWindow", "Save Script As..."));
  for (const QString& w : record)
    EXPECT_FALSE(save_words.contains(w)) << "Record and Save both say '" << w.toStdString() << "'";
  const QStringList key = words(translation("ActionType", "Key"));
  for (const QString& w : words(translation("app::EditDialog", "Hold the button (seconds):")))
    EXPECT_FALSE(key.contains(w)) << "a held mouse button and a Key step both say '"
                                  << w.toStdString() << "'";
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationFile, testing::Values("de", "fr", "es"));

}  // namespace
