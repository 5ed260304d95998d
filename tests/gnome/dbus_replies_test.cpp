// What the GNOME backends take from the bus, against services of the test's
// own on a private bus: a portal that sends answers nobody asked for, and a
// mutter whose monitor layout comes in shapes it never has.

#include <sys/wait.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/gnome/mutter_injector.h"
#include "platform/gnome/shell_extension.h"
#include "platform/portal/request.h"
#include "support/child_process.h"
#include "support/poll.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A bus of the test's own, that anyone may use.
class PrivateBus {
public:
  PrivateBus() {
    std::ofstream(folder_.path() / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type>\n"
        << "<listen>unix:path=" << (folder_.path() / "bus").string() << "</listen>\n"
        << "<auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>\n"
           "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    pid_ = test::spawn({"/usr/bin/dbus-daemon", "--nofork",
                        "--config-file=" + (folder_.path() / "bus.conf").string()},
                       test::environment_with({}));
    test::eventually([&] { return fs::exists(folder_.path() / "bus"); }, 20s);
  }
  ~PrivateBus() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return fs::exists(folder_.path() / "bus"); }
  std::string address() const { return "unix:path=" + (folder_.path() / "bus").string(); }

private:
  test::WorkFolder folder_{"private-bus", test::WorkFolder::Enter::no};
  pid_t pid_ = 0;
};

// A service on the bus that answers every call at `path` with what `answer`
// makes of it, and sends the signals the test asks for.
class FakeService : public QDBusVirtualObject {
public:
  using Answer = std::function<QDBusMessage(const QDBusMessage&)>;
  FakeService(const std::string& address, const QString& name, const QString& path, Answer answer)
      : connection_name_(QStringLiteral("fake %1").arg(reinterpret_cast<quintptr>(this))),
        answer_(std::move(answer)) {
    bus_ = QDBusConnection::connectToBus(QString::fromStdString(address), connection_name_);
    ok_ = bus_.isConnected() && bus_.registerVirtualObject(path, this, QDBusConnection::SubPath);
    moveToThread(bus_.interface()->thread());
    ok_ = ok_ && bus_.registerService(name);
  }
  ~FakeService() override {
    bus_.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connection_name_);
  }
  bool ok() const { return ok_; }
  QDBusConnection& bus() { return bus_; }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    QDBusConnection(connection).send(answer_(message));
    return true;
  }

private:
  QString connection_name_;
  Answer answer_;
  QDBusConnection bus_{QString()};
  bool ok_ = false;
};

// GetCurrentState's parts, written as mutter writes them.
struct Mode {
  QString id;
  int width = 0, height = 0;
  double refresh = 60, preferred_scale = 1;
  QList<double> scales{1.0};
  QVariantMap properties;
};
struct MonitorName {
  QString connector, vendor, product, serial;
};
struct Monitor {
  MonitorName name;
  QList<Mode> modes;
  QVariantMap properties;
};
struct LogicalMonitor {
  int x = 0, y = 0;
  double scale = 1;
  uint transform = 0;
  bool primary = true;
  QList<MonitorName> monitors;
  QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const Mode& m) {
  out.beginStructure();
  out << m.id << m.width << m.height << m.refresh << m.preferred_scale << m.scales << m.properties;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Mode&) { return in; }
QDBusArgument& operator<<(QDBusArgument& out, const MonitorName& n) {
  out.beginStructure();
  out << n.connector << n.vendor << n.product << n.serial;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, MonitorName&) { return in; }
QDBusArgument& operator<<(QDBusArgument& out, const Monitor& m) {
  out.beginStructure();
  out << m.name << m.modes << m.properties;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Monitor&) { return in; }
QDBusArgument& operator<<(QDBusArgument& out, const LogicalMonitor& l) {
  out.beginStructure();
  out << l.x << l.y << l.scale << l.transform << l.primary << l.monitors << l.properties;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, LogicalMonitor&) { return in; }

}  // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(MonitorName)
Q_DECLARE_METATYPE(Monitor)
Q_DECLARE_METATYPE(LogicalMonitor)

namespace {

void register_types() {
  qDBusRegisterMetaType<Mode>();
  qDBusRegisterMetaType<QList<Mode>>();
  qDBusRegisterMetaType<MonitorName>();
  qDBusRegisterMetaType<QList<MonitorName>>();
  qDBusRegisterMetaType<Monitor>();
  qDBusRegisterMetaType<QList<Monitor>>();
  qDBusRegisterMetaType<LogicalMonitor>();
  qDBusRegisterMetaType<QList<LogicalMonitor>>();
}

// One 1024x768 monitor at (0, 0), as mutter tells it.
QVariantList one_monitor() {
  Mode mode;
  mode.id = "1024x768@60";
  mode.width = 1024;
  mode.height = 768;
  mode.properties.insert("is-current", true);
  const MonitorName name{"Meta-0", "MetaProducts Inc.", "MetaMonitor", "0x1"};
  const Monitor monitor{name, {mode}, {}};
  LogicalMonitor logical;
  logical.monitors = {name};
  return {QVariant::fromValue(1u), QVariant::fromValue(QList<Monitor>{monitor}),
          QVariant::fromValue(QList<LogicalMonitor>{logical}),
          QVariant::fromValue(QVariantMap{{"layout-mode", 1u}})};
}

// mutter's monitor layout: a reply of any other shape is a clear refusal,
// never a crash or a layout made up of it.
TEST(DBusReplies, AMonitorLayoutOfTheWrongShapeIsRefusedSayingSo) {
  register_types();
  struct Case {
    const char* name;
    std::function<QVariantList()> arguments;  // the reply's; none: an error reply
    const char* why_not;                      // empty: the layout is read
  };
  const Case cases[] = {
      {"as mutter sends it", one_monitor, ""},
      {"plain texts",
       [] {
         return QVariantList{1u, "monitors", "logical", "properties"};
       },
       "in a form Tumblewick does not know (D-Bus signature 'usss')"},
      {"three parts",
       [] {
         QVariantList parts = one_monitor();
         parts.removeLast();
         return parts;
       },
       "in a form Tumblewick does not know"},
      {"logical monitors of another shape",
       [] {
         QVariantList parts = one_monitor();
         parts[2] = QVariant::fromValue(QList<int>{0, 0, 1024, 768});
         return parts;
       },
       "in a form Tumblewick does not know (D-Bus signature"},
      {"the monitors' modes in place of the monitors",
       [] {
         QVariantList parts = one_monitor();
         parts[1] = QVariant::fromValue(QList<Mode>{Mode{}});
         return parts;
       },
       "in a form Tumblewick does not know"},
      {"nothing", [] { return QVariantList{}; }, "in a form Tumblewick does not know"},
      {"an error", nullptr, "GNOME did not tell the monitor layout (no layout here)"},
  };
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  const Case* current = nullptr;
  FakeService mutter(bus.address(), "org.gnome.Mutter.DisplayConfig",
                     "/org/gnome/Mutter/DisplayConfig", [&](const QDBusMessage& call) {
                       if (!current->arguments)
                         return call.createErrorReply("org.example.Failed", "no layout here");
                       QDBusMessage reply = call.createReply();
                       reply.setArguments(current->arguments());
                       return reply;
                     });
  ASSERT_TRUE(mutter.ok());
  // The backend reads the session bus, which is this test's bus alone.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    std::string why_not;
    const auto layout = platform::gnome::read_mutter_layout(why_not);
    if (std::string(c.why_not).empty()) {
      ASSERT_TRUE(layout) << why_not;
      ASSERT_EQ(layout->monitors.size(), 1u);
      EXPECT_EQ(layout->monitors[0].rect.width, 1024);
      EXPECT_EQ(layout->monitors[0].rect.height, 768);
    } else {
      EXPECT_FALSE(layout);
      EXPECT_NE(why_not.find(c.why_not), std::string::npos) << why_not;
    }
  }
}

// The Shell extension's interface version: only the one this program
// speaks is taken; another, or one it cannot read, is refused saying what
// to do.
TEST(DBusReplies, AShellExtensionOfAnotherInterfaceVersionIsRefusedSayingSo) {
  struct Case {
    const char* name;
    QVariant version;
    const char* why_not;  // empty: taken
  };
  const Case cases[] = {
      {"the program's own", QVariant::fromValue(2u), ""},
      {"an older one", QVariant::fromValue(1u),
       "speaks interface version 1, which this Tumblewick does not know (it speaks version 2): "
       "install the program and the extension of the same release."},
      {"a newer one", QVariant::fromValue(3u), "speaks interface version 3"},
      {"a text", QVariant(QStringLiteral("two")), "speaks interface version (unreadable)"},
  };
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  const Case* current = nullptr;
  FakeService shell(bus.address(), "io.github.tumblewick.Shell", "/io/github/tumblewick/Shell",
                    [&](const QDBusMessage& call) {
                      if (call.member() != "Get")
                        return call.createErrorReply("org.example.Failed", "not served");
                      QDBusMessage reply = call.createReply();
                      reply.setArguments({QVariant::fromValue(QDBusVariant(current->version))});
                      return reply;
                    });
  ASSERT_TRUE(shell.ok());
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    const auto state = platform::gnome::probe_shell_extension();
    EXPECT_EQ(state.usable, std::string(c.why_not).empty()) << state.why_not;
    EXPECT_NE(state.why_not.find(c.why_not), std::string::npos) << state.why_not;
  }
}

// A Shell that has the extension but does not run it: what GNOME says of it
// (GetExtensionInfo's state and error, the Shell's version and the releases
// the extension names), said in GNOME's terms with what to do.
TEST(DBusReplies, AnExtensionTheShellRefusedIsSaidInGnomesTerms) {
  const QStringList legacy{"43", "44"};
  const QStringList modules{"45", "46", "47", "48", "49", "50", "51"};
  struct Case {
    const char* name;
    QVariant state;  // as GNOME Shell sends it: a double
    QString error;
    QStringList made_for;
    QString shell_version;  // empty: the Shell does not say
    const char* why_not;
  };
  const Case cases[] = {
      {"the 43 form on GNOME 50", 4.0, "", legacy, "50.5",
       "GNOME Shell 50 refuses the extension as out of date: install the Tumblewick built for "
       "GNOME 45 and later."},
      {"the 45 form on GNOME 43", 4.0, "", modules, "43.9",
       "GNOME Shell 43 refuses the extension as out of date: install the Tumblewick built for "
       "GNOME 43 and 44."},
      {"the 45 form on a GNOME newer than it", 4.0, "", modules, "52.alpha",
       "GNOME Shell 52 refuses the extension as out of date: it was made for GNOME 45 to 51; "
       "install a newer Tumblewick."},
      {"a version that is no release", 4.0, "", legacy, "99999999999.0",
       "GNOME Shell refuses the extension as out of date: install the Tumblewick built for this "
       "GNOME release."},
      {"out of date on a Shell that does not say its version", 4.0, "", legacy, "",
       "GNOME Shell refuses the extension as out of date: install the Tumblewick built for this "
       "GNOME release."},
      {"an error", 3.0, "SyntaxError: unexpected token", modules, "48.7",
       "GNOME Shell 48 could not start Tumblewick's extension: SyntaxError: unexpected token."},
      {"an error without a reason", 3.0, "", modules, "48.7",
       "GNOME Shell 48 could not start Tumblewick's extension and gave no reason"},
      {"disabled", 2.0, "", legacy, "43.9", "is installed but not enabled. Enable it with"},
      {"loaded, never enabled", 6.0, "", legacy, "43.9", "is installed but not enabled."},
      {"enabled, not on the bus", 1.0, "", legacy, "43.9",
       "is enabled but does not answer on the session bus."},
      {"being enabled", 8.0, "", modules, "50.5",
       "GNOME Shell 50 is still starting Tumblewick's extension: try again in a moment."},
      {"a state of a later GNOME", 42.0, "", modules, "53.0",
       "GNOME Shell 53 reports it in state 42, which Tumblewick does not know."},
      {"a state that is no number", QStringLiteral("on"), "", modules, "50.5",
       "GNOME Shell 50 tells its state in a form Tumblewick does not know."},
  };
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  const Case* current = nullptr;
  FakeService shell(
      bus.address(), "org.gnome.Shell", "/org/gnome/Shell", [&](const QDBusMessage& call) {
        if (call.member() == "Get") {
          if (current->shell_version.isEmpty())
            return call.createErrorReply("org.example.Failed", "no version here");
          QDBusMessage reply = call.createReply();
          reply.setArguments({QVariant::fromValue(QDBusVariant(current->shell_version))});
          return reply;
        }
        if (call.member() != "GetExtensionInfo")
          return call.createErrorReply("org.example.Failed", "not served");
        QDBusMessage reply = call.createReply();
        reply.setArguments({QVariantMap{{"uuid", call.arguments().value(0)},
                                        {"state", current->state},
                                        {"error", current->error},
                                        {"shell-version", current->made_for}}});
        return reply;
      });
  ASSERT_TRUE(shell.ok());
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    const auto state = platform::gnome::probe_shell_extension();
    EXPECT_FALSE(state.usable);
    EXPECT_NE(state.why_not.find(c.why_not), std::string::npos) << state.why_not;
  }
}

// The portal's Response signals: the one a request waits for is taken, and
// those for paths nobody waits on are dropped, however many come.
TEST(DBusReplies, PortalAnswersNobodyAskedForAreDropped) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  FakeService portal(bus.address(), platform::portal::portal_service, "/org/freedesktop/portal",
                     [](const QDBusMessage& call) { return call.createReply(); });
  ASSERT_TRUE(portal.ok());
  QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                                         "portal client");
  auto* hub = new platform::portal::ResponseHub;
  ASSERT_TRUE(hub->listen(client));
  auto respond = [&](const QString& path) {
    QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request",
                                                     "Response");
    signal.setArguments({0u, QVariantMap{{"token", path}}});
    portal.bus().send(signal);
  };
  const QString prefix = "/org/freedesktop/portal/desktop/request/x/";
  // A path that is waited on, then a flood for paths nobody waits on.
  const QString mine = prefix + "mine";
  hub->expect(mine);
  for (int i = 0; i < 2000; ++i) respond(prefix + QString::number(i));
  respond(mine);
  const auto answer = hub->wait(mine, 20s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->results.value("token").toString(), mine);
  // The unrequested ones came before it, on the same connection, so they
  // have all been seen by now.
  EXPECT_EQ(hub->held(), 0u);
  // A path waited on in vain is forgotten too.
  EXPECT_FALSE(hub->wait(prefix + "never", 10ms));
  EXPECT_EQ(hub->held(), 0u);
  // In the order the backend lets go of its hub.
  hub->stop_listening(client);
  client = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus("portal client");
  delete hub;
}

}  // namespace
