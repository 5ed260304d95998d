// The playback's texts in the user's language: the statuses it shows, and the
// rule that a stop or an error that another operation reported stays on the
// status line after the playback ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "playback_fixture.h"
#include "support/scoped_translator.h"

namespace {

using playback_test::PlaybackFixture;

// Each key is a context and the English source text. %1 and %2 must stay in the translation, since
// the run numbers are put in there. "Stopped" and "error" serve to recognise a text: "Fehler" is
// found inside "eines Fehlers".
const test::ScopedTranslator::Table german = {
    {{"Playback", "Stopped"}, "Gestoppt"},
    {{"Playback", "error"}, "Fehler"},
    {{"Playback", "Playback finished!"}, "Wiedergabe beendet!"},
    {{"Playback", "Starting in 3 seconds..."}, "Start in 3 Sekunden..."},
    {{"Playback", "Playing run %1 of %2"}, "Durchlauf %1 von %2"},
    {{"Playback", "Play"}, "Abspielen"},
    {{"Playback", "Stop"}, "Stopp"},
};

struct TranslatedClosingCase {
  const char* set_during_playback;
  const char* final_status;
};

class TranslatedClosingStatus : public PlaybackFixture,
                                public testing::WithParamInterface<TranslatedClosingCase> {};

// Plays one run and replaces the status in the middle of it, as another operation would, then
// looks at what the end of the playback left there.
TEST_P(TranslatedClosingStatus, KeepsStoppedAndErrorTextsInEitherLanguage) {
  const test::ScopedTranslator translation(german);
  use_steps({point_step(1, 0)});
  const std::string text = GetParam().set_during_playback;
  clock.on_sleep([&](double) {
    // Waits for the first click, so that the text arrives while the run is under way and not
    // during the countdown.
    if (click_count() == 1) window.set_status(text);
  });
  play("1");
  EXPECT_EQ(window.state().status, GetParam().final_status);
}

// English texts are kept under the German translation too. An ordinary status such as "Bereit."
// gives way to the closing one, and so does "gestoppt", because the match respects case.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslatedClosingStatus,
    testing::Values(
        // A recording stopped meanwhile, reported in German, stays.
        TranslatedClosingCase{"Gestoppt. 3 Klicks aufgenommen.", "Gestoppt. 3 Klicks aufgenommen."},
        TranslatedClosingCase{"Wiedergabe wegen eines Fehlers gestoppt: x",
                              "Wiedergabe wegen eines Fehlers gestoppt: x"},
        TranslatedClosingCase{"Stopped. 3 clicks recorded.", "Stopped. 3 clicks recorded."},
        TranslatedClosingCase{"Bereit.", "Wiedergabe beendet!"},
        TranslatedClosingCase{"gestoppt", "Wiedergabe beendet!"}));

TEST_F(PlaybackFixture, ShowsItsStatusesAndButtonInTheUsersLanguage) {
  const test::ScopedTranslator translation(german);
  use_steps({point_step(1, 0)});
  std::string play_text_while_playing;
  clock.on_sleep([&](double) {
    // Keeps the text from the first sleep only. Later sleeps find the string filled and leave it
    // alone.
    if (play_text_while_playing.empty()) play_text_while_playing = window.state().play_text;
  });
  play("2");
  EXPECT_EQ(play_text_while_playing, "Stopp");
  EXPECT_EQ(window.state().play_text, "Abspielen");
  const auto& history = window.state().status_history;
  // Looked up in the history because later statuses have replaced both texts by the time play
  // returns.
  EXPECT_NE(std::find(history.begin(), history.end(), "Start in 3 Sekunden..."), history.end());
  EXPECT_NE(std::find(history.begin(), history.end(), "Durchlauf 2 von 2"), history.end());
  EXPECT_EQ(history.back(), "Wiedergabe beendet!");
}

}  // namespace
