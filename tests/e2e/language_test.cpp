// The window's language, as a user with each locale meets it: the program
// started afresh under each LANG, and the texts its buttons show.

#include <gtest/gtest.h>

#include <map>

#include "e2e_session.h"

namespace {

using namespace e2e;

// The "text NAME TEXT" lines the program prints with TUMBLEWICK_REPORT_WINDOW
// set, once its window is painted.
std::map<std::string, std::string> button_texts(const std::filesystem::path& report) {
  std::map<std::string, std::string> texts;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("text ", 0) != 0) continue;
    const auto space = line.find(' ', 5);
    if (space == std::string::npos) continue;
    texts[line.substr(5, space - 5)] = line.substr(space + 1);
  }
  return texts;
}

struct LanguageCase {
  const char* name;
  std::vector<std::string> locale;  // the language variables the user has set
  const char* play;
  const char* record;
};

class WindowLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(WindowLanguage, ButtonsSpeakTheLocalesLanguage) {
  const LanguageCase& c = GetParam();
  test::PrivateXvfb xvfb({"-screen", "0", "1366x768x24"});
  const Program program(xvfb.display(), {}, c.locale);

  std::map<std::string, std::string> texts;
  ASSERT_TRUE(eventually(
      [&] {
        texts = button_texts(program.report_path());
        return texts.count("play_button") && texts.count("record_button");
      },
      20s))
      << "the program reported no button texts";
  EXPECT_EQ(texts["play_button"], c.play);
  EXPECT_EQ(texts["record_button"], c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, WindowLanguage,
    testing::Values(
        LanguageCase{"C", {"LANG=C"}, "Play", "Record"},
        LanguageCase{"German", {"LANG=de_DE.UTF-8"}, "Abspielen", "Aufnehmen"},
        LanguageCase{"French", {"LANG=fr_FR.UTF-8"}, "Lire", "Capturer"},
        LanguageCase{"Spanish", {"LANG=es_ES.UTF-8"}, "Reproducir", "Grabar"},
        // Another country's German is German too.
        LanguageCase{"AustrianGerman", {"LANG=de_AT.UTF-8"}, "Abspielen", "Aufnehmen"},
        // A language the program has no translation for keeps English.
        LanguageCase{"Italian", {"LANG=it_IT.UTF-8"}, "Play", "Record"},
        // LC_ALL and LC_MESSAGES come before LANG, as in every program.
        LanguageCase{"MessagesBeforeLang",
                     {"LANG=de_DE.UTF-8", "LC_MESSAGES=es_ES.UTF-8"},
                     "Reproducir",
                     "Grabar"},
        LanguageCase{
            "AllBeforeMessages", {"LC_MESSAGES=de_DE.UTF-8", "LC_ALL=C"}, "Play", "Record"},
        // LANGUAGE names the languages in order of preference, but C keeps
        // English whatever it says.
        LanguageCase{"LanguageList", {"LANG=de_DE.UTF-8", "LANGUAGE=it:fr:de"}, "Lire", "Capturer"},
        LanguageCase{"LanguageUnderC", {"LANG=C", "LANGUAGE=de"}, "Play", "Record"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
