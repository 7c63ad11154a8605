// The hand-over of a later start's command line to the running instance: what its options ask
// for, and the caller's user, checked as the automation server checks its clients.
#include "main/objectmodel/AutomationServer.h"
#include "main/startup/HandOver.h"
#include "main/startup/PreviousInstance.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/remote/tests/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace qx::main::test {
namespace {

// Options that are not given must come back as empty strings and a zero workspace id. Values may
// be quoted to keep blanks, option names match in either case, and a macro and its argument may
// stand in either order.
TEST(HandOverRequestTest, TheOptionsOfAHandedOverLineAreReadAsTheWorkingCommandLinesAre) {
  const struct {
    const char* line;
    const char* encyclopedia;
    qint16 workspace;
    const char* macro;
    const char* argument;
  } cases[] = {
      {"", "", 0, "", ""},
      {"-nomsg -timing ", "", 0, "", ""},
      {"-Encyclopedia /m/Sample.qxe ", "/m/Sample.qxe", 0, "", ""},
      {"-encyclopedia \"/m/my models/A.qxe\" -WorkspaceID 3 ", "/m/my models/A.qxe", 3, "", ""},
      {"-ExecuteMacroOnStartArg two -ExecuteMacroOnStart Tools.Main.Mark ", "", 0, "Tools.Main.Mark", "two"},
      {"-ExecuteMacroOnStart Tools.Main.Mark -ExecuteMacroOnStartArg \"a b\"", "", 0, "Tools.Main.Mark", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const HandOverRequest r = ReadHandOverRequest(QString::fromUtf8(c.line));
    EXPECT_EQ(r.encyclopedia, QString::fromUtf8(c.encyclopedia));
    EXPECT_EQ(r.workspaceId, c.workspace);
    EXPECT_EQ(r.macro, QString::fromUtf8(c.macro));
    EXPECT_EQ(r.macroArgument, QString::fromUtf8(c.argument));
    // A request counts as empty when it names neither an encyclopedia nor a macro, so "-nomsg
    // -timing " is expected to be empty although it has options.
    EXPECT_EQ(r.isEmpty(), !*c.encyclopedia && !*c.macro);
  }
}

using HandOverCallerTest = MainTest;

// The running instance is this process, on a private bus; the later start is a connection of
// its own, whose user the automation server's check is told.
TEST_F(HandOverCallerTest, OnlyAStartOfThisUserHandsItsCommandLineOver) {
  qx::com::remote::test::PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started: no private session bus";
  // The address has to be set before CheckPreviousInstance, so that the check runs against the
  // private bus.
  setInstanceBusAddress(bus.address());
  QStringList handedOver;
  // The handler writes into a local list by reference, so it must be replaced before this test
  // returns.
  setHandOverHandler([&](const QString& line) { handedOver << line; });
  ASSERT_EQ(CheckPreviousInstance(QStringLiteral("-first")), InstanceCheck::First);
  ASSERT_NE(AutomationEndpoint(), nullptr);

  QDBusConnection later = bus.connect();
  const auto handOver = [&](const QString& line) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kInstanceBusName),
                                                       QString::fromLatin1(kInstancePath),
                                                       QString::fromLatin1(kInstanceInterface), QStringLiteral("HandOver"));
    call << line;
    // The call is asynchronous because a blocking one would hold up the very thread that has to
    // answer it.
    QDBusPendingCall pending = later.asyncCall(call);
    // This thread serves the running instance meanwhile.
    const QDeadlineTimer deadline(60000);
    while (!pending.isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // If the 60 seconds run out first, Qt returns an invalid message here, which is neither a
    // reply nor AccessDenied, so the row fails instead of hanging.
    return pending.reply();
  };

  const struct {
    const char* caller;
    // An empty optional means that the lookup has no answer, which must lead to a refusal just as
    // a different user does.
    std::optional<uint> uid;
    bool taken;
  } cases[] = {
      {"this user", uint(::getuid()), true},
      {"another user", uint(::getuid()) + 1, false},
      {"a user the bus cannot tell", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caller);
    // The lookup ignores the connection name it is asked about and returns the row's user. The
    // value is copied into the lambda, so it does not depend on the loop variable.
    AutomationEndpoint()->setUidLookup([uid = c.uid](const QString&) { return uid; });
    handedOver.clear();
    const QDBusMessage reply = handOver(QStringLiteral("-Encyclopedia /m/Sample.qxe "));
    if (c.taken) {
      EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      EXPECT_EQ(handedOver, QStringList({"-Encyclopedia /m/Sample.qxe "}));
    } else {
      // A refusal has two sides: the caller gets the D-Bus access error, and the handler never
      // sees the line.
      EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.AccessDenied");
      EXPECT_TRUE(handedOver.isEmpty());
    }
  }

  // The lookup, the name, the address and the handler are set outside this test's own objects, so
  // each is put back for the tests that follow.
  AutomationEndpoint()->setUidLookup({});
  ReleaseInstanceName();
  setInstanceBusAddress({});
  setHandOverHandler(CarryOutHandOver);
}

}  // namespace
}  // namespace qx::main::test
