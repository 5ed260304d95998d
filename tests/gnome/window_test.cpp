// The window on a headless mutter: both pick buttons add steps where the user
// clicked or dragged on the program's own overlay.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "gnome/headless_mutter.h"
#include "support/overlay_picks.h"

namespace {

using namespace gnome_test;

// The user's pointer: a remote control session of the test's own.
class MutterPointer final : public test::UserPointer {
public:
  // The connection has a name of its own, so it is separate from any other the test process holds.
  // A constructor can't return a failure: it is left in error_, which the fixture checks right
  // after.
  explicit MutterPointer(const HeadlessMutter& mutter)
      : bus_(QDBusConnection::connectToBus(QString::fromStdString(mutter.bus_address()),
                                           "user pointer")) {
    const QDBusMessage created = call("/org/gnome/Mutter/RemoteDesktop",
                                      "org.gnome.Mutter.RemoteDesktop", "CreateSession", {});
    // On this path session_ stays empty, which tells the destructor that there is nothing to stop.
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().empty()) {
      error_ = "mutter refused a remote control session: " + created.errorMessage().toStdString();
      return;
    }
    session_ = created.arguments()[0].value<QDBusObjectPath>().path();
    session_call("Start", {});
  }
  ~MutterPointer() override {
    if (!session_.isEmpty()) session_call("Stop", {});
    QDBusConnection::disconnectFromBus("user pointer");
  }
  const std::string& error() const { return error_; }

  // mutter tells no client where the pointer is: a step far to the top-left
  // ends in the corner of the one monitor, and one step from there reaches
  // the point.
  void move(test::Point to) override {
    session_call("NotifyPointerMotionRelative", {-1e6, -1e6});
    // The QVariant types set the D-Bus signature of the call, so the integer coordinates are
    // converted to double; the button calls below likewise pass an int and a bool.
    session_call("NotifyPointerMotionRelative", {double(to.x), double(to.y)});
  }
  void press() override { session_call("NotifyPointerButton", {int(BTN_LEFT), true}); }
  void release() override { session_call("NotifyPointerButton", {int(BTN_LEFT), false}); }

private:
  QDBusMessage call(const QString& path, const char* interface, const char* method,
                    const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", path,
                                                          interface, method);
    message.setArguments(arguments);
    // Blocks until mutter answers, for 10 seconds at most; a timeout comes back as an error
    // message, not as a reply.
    return bus_.call(message, QDBus::Block, 10000);
  }
  // Keeps only the first failure, since later ones often just follow from it. Nothing is thrown or
  // returned, so a failed move or press shows only in error().
  void session_call(const char* method, const QVariantList& arguments) {
    const QDBusMessage reply = call(session_, "org.gnome.Mutter.RemoteDesktop.Session", method,
                                    arguments);
    if (reply.type() != QDBusMessage::ReplyMessage && error_.empty())
      error_ = std::string(method) + " failed: " + reply.errorMessage().toStdString();
  }

  QDBusConnection bus_;
  QString session_;
  std::string error_;
};

class WindowOnMutter : public ::testing::Test {
protected:
  static void SetUpTestSuite() { mutter_ = new HeadlessMutter(); }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  // A failed ASSERT here skips the test body, but TearDown still runs, so it must cope with a
  // program_ that was never started.
  void SetUp() override {
    ASSERT_TRUE(mutter_->error().empty()) << mutter_->error();
    char pattern[] = "/tmp/tumblewick-gnome-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    program_ = std::make_unique<Child>(
        std::vector<std::string>{TUMBLEWICK_BINARY_DIR "/tumblewick"},
        mutter_->client_env({"TUMBLEWICK_REPORT_WINDOW=1"}), folder_ / "program.txt", folder_);
    pointer_ = std::make_unique<MutterPointer>(*mutter_);
    ASSERT_TRUE(pointer_->error().empty()) << pointer_->error();
    // The lambda holds its own copy of the path and reads the file anew at each call, so it sees
    // what the program has printed since.
    user_ = std::make_unique<test::PickingUser>(
        *pointer_, [folder = folder_] { return slurp(folder / "program.txt"); },
        folder_ / "my_first_script.json");
    ASSERT_TRUE(user_->find_window()) << output() << mutter_->log();
  }
  void TearDown() override {
    program_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string output() const { return slurp(folder_ / "program.txt"); }

  // One mutter serves the whole suite. It outlives each test's pointer_, whose destructor still
  // sends Stop to it.
  static inline HeadlessMutter* mutter_ = nullptr;
  fs::path folder_;
  std::unique_ptr<Child> program_;
  std::unique_ptr<MutterPointer> pointer_;
  // Declared after pointer_ and so destroyed before it: the pointer it was given is still there
  // until then.
  std::unique_ptr<test::PickingUser> user_;
};

// Each pick adds its step; the saved script then plays where it was picked.
TEST_F(WindowOnMutter, EachPickAddsAStepWherePickedOnTheOverlayAndPlaysThere) {
  test::every_pick_adds_its_step(*user_, [&] { return output() + pointer_->error(); });
  // A failed ASSERT inside the helper returns only from the helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  program_.reset();
  NativeWindow window(mutter_->client_env({"QT_QPA_PLATFORM=wayland"}), folder_);
  ASSERT_TRUE(window.ready()) << window.output() << mutter_->log();
  Child run({TUMBLEWICK_BINARY_DIR "/tumblewick", "play", "my_first_script.json"},
            mutter_->client_env(), folder_ / "play.txt", folder_);
  EXPECT_EQ(run.wait_exit(60s), 0) << slurp(folder_ / "play.txt");
  // One press is awaited for each pick case; the button is checked in the loop, the places by the
  // helper at the end.
  ASSERT_TRUE(window.wait_for_presses(std::size(test::pick_cases))) << window.output();
  std::vector<test::Point> clicked;
  for (const Press& press : window.presses()) {
    EXPECT_EQ(press.button, "left");
    clicked.push_back({press.x, press.y});
  }
  test::playback_clicks_where_picked(clicked);
}

}  // namespace
