// The window's Record Keys switch as the program starts with it: kept in the
// settings file, it decides whether F6's recording hears the keyboard at all.

#include <gtest/gtest.h>

#include "e2e_session.h"
#include "steps/json_read.h"

namespace {

using namespace e2e;

struct KeysSwitchCase {
  const char* name;
  const char* settings;
  int listeners;  // the recording's own RECORD contexts
  const char* status;
  std::vector<std::string> actions;  // of the steps recorded, in order
};

class RecordKeysSwitch : public testing::TestWithParam<KeysSwitchCase> {};

TEST_P(RecordKeysSwitch, DecidesWhetherF6RecordsTheKeysTyped) {
  const auto& c = GetParam();
  Session session(c.settings);
  X11Client& client = session.client;
  const int listening = client.live_record_contexts(session.program.pid());
  client.move(700, 100);
  client.tap(XK_F6);
  ASSERT_TRUE(eventually(
      [&] {
        return session.program.report().find(std::string("status ") + c.status + "\n") !=
               std::string::npos;
      },
      10s))
      << session.program.report();
  ASSERT_TRUE(eventually(
      [&] { return client.live_record_contexts(session.program.pid()) >= listening + c.listeners; },
      10s));

  client.tap(XK_o);
  client.tap(XK_k);
  // Keys and buttons reach the recording on listeners of their own: a hand's
  // pace between typing and clicking keeps their order.
  std::this_thread::sleep_for(200ms);
  client.click(720, 140);
  std::this_thread::sleep_for(200ms);
  // No listener of keys started later either.
  EXPECT_EQ(client.live_record_contexts(session.program.pid()), listening + c.listeners);
  client.tap(XK_F6);

  std::optional<std::string> file;
  ASSERT_TRUE(
      eventually([&] { return (file = session.program.working_script()).has_value(); }, 15s));
  const steps::ParseResult parsed = steps::read_json(*file);
  ASSERT_TRUE(parsed.ok) << *file;
  std::vector<std::string> actions;
  for (const steps::Value& step : parsed.value.as_array()) {
    const steps::Object& members = step.as_object();
    actions.push_back(members.find("action_type")->as_string());
    if (actions.back() == "Type") {
      EXPECT_EQ(members.find("text")->as_string(), "ok") << *file;
      EXPECT_EQ(members.find("x")->as_int(), 700) << *file;
      EXPECT_EQ(members.find("y")->as_int(), 100) << *file;
    }
  }
  EXPECT_EQ(actions, c.actions) << *file;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordKeysSwitch,
    testing::Values(KeysSwitchCase{"OffAtAFirstStart",
                                   "",
                                   2,
                                   "Recording... click around, then press Stop Recording",
                                   {"Left Click"}},
                    KeysSwitchCase{
                        "OnAsTheSettingsKeepIt",
                        "[recording]\nkeys=true\n",
                        3,
                        "Recording clicks and keys... click around, then press Stop "
                        "Recording. What you type, passwords included, is saved in a file only "
                        "you can read.",
                        {"Type", "Left Click"}}),
    [](const testing::TestParamInfo<KeysSwitchCase>& info) { return info.param.name; });

}  // namespace
