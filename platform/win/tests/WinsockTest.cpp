// The TCP client control against a local listener: connect, send, send complete, close, the
// state numbers, the errors of a wrong state and the error event of a refused connection.
#include "platform/win/Winsock.h"

#include "platform/com/ComError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

using namespace qx::win;

namespace {

// Runs the event loop until the condition holds (false after 10 s).
bool waitFor(const std::function<bool()>& condition) {
  // processEvents does not wait for new events, so this loop polls. The socket signals arrive
  // inside that call, which means the lambdas connected in the tests run here, between two checks
  // of the condition.
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// 0 stands for "nothing was raised"; an exception other than ComError passes through to the test.
int errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No port is given, so the system picks a free one, and port 187 in the tests is only a key
    // that the route maps to it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The route is added in mixed case while the tests connect in lower case, so the lookup has to
    // ignore case for them to pass.
    Winsock::addRoute("Report.Host.Example", 187, "127.0.0.1", server.serverPort());
  }
  // Routes are static, not part of one control, so one left behind would point the next test at a
  // closed port.
  void TearDown() override { Winsock::clearRoutes(); }

  QTcpServer server;
};

}  // namespace

TEST_F(WinsockTest, ConnectsThroughItsRouteSendsAndReportsTheSendCompleteThenCloses) {
  Winsock sock;
  QStringList events;
  QObject::connect(&sock, &Winsock::Connected, [&] {
    events << "connect";
    sock.SendData("<usagedata/>");
  });
  QObject::connect(&sock, &Winsock::SendComplete, [&] {
    events << "complete";
    sock.Close();
  });
  EXPECT_EQ(sock.State(), Winsock::sckClosed);
  sock.Connect("report.host.example", 187);
  EXPECT_EQ(sock.RemoteHost(), "report.host.example");
  EXPECT_EQ(sock.RemotePort(), 187);
  // No events have been processed since the first Connect, so the control is still connecting
  // here, whatever the speed of the machine.
  EXPECT_EQ(errorNumber([&] { sock.Connect("report.host.example", 187); }), Winsock::sckInvalidOp);

  ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  QByteArray received;
  ASSERT_TRUE(waitFor([&] {
    received += peer->readAll();
    // 12 is the length of "<usagedata/>"; the peer may get it in several pieces.
    return peer->state() == QAbstractSocket::UnconnectedState || received.size() >= 12;
  }));
  // The bytes can reach the peer before the sender's SendComplete is delivered, so both events are
  // awaited separately.
  ASSERT_TRUE(waitFor([&] { return events.size() == 2; }));
  EXPECT_EQ(received, "<usagedata/>");
  EXPECT_EQ(events, (QStringList{"connect", "complete"}));
  EXPECT_EQ(sock.State(), Winsock::sckClosed);
}

TEST_F(WinsockTest, WrongStatesAndPortsRaiseTheControlsErrors) {
  Winsock sock;
  EXPECT_EQ(errorNumber([&] { sock.SendData("x"); }), Winsock::sckBadState);
  EXPECT_EQ(errorNumber([&] { sock.Connect("report.host.example", 0); }), 380);
  EXPECT_EQ(errorNumber([&] { sock.Connect("report.host.example", 70000); }), 380);
  EXPECT_EQ(sock.State(), Winsock::sckClosed);
}

TEST_F(WinsockTest, ARefusedConnectionRaisesTheErrorEventAndTheControlCanConnectAgain) {
  // Read before close(), after which serverPort() returns 0.
  const quint16 port = server.serverPort();
  server.close();  // nobody listens there now
  Winsock::addRoute("gone.example", 187, "127.0.0.1", port);
  Winsock sock;
  qint32 number = 0;
  bool connected = false;
  QObject::connect(&sock, &Winsock::Error, [&](qint32 n, const QString&) { number = n; });
  QObject::connect(&sock, &Winsock::Connected, [&] { connected = true; });
  sock.Connect("gone.example", 187);
  ASSERT_TRUE(waitFor([&] { return number != 0; }));
  // 10061 is the Winsock number for a refused connection (WSAECONNREFUSED).
  EXPECT_EQ(number, 10061);
  EXPECT_FALSE(connected);
  EXPECT_EQ(sock.State(), Winsock::sckError);

  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  // The new listener may have another port, so the same host and port 187 are routed again. The
  // Connect below then starts from sckError with no Close in between.
  Winsock::addRoute("gone.example", 187, "127.0.0.1", server.serverPort());
  sock.Connect("gone.example", 187);
  EXPECT_TRUE(waitFor([&] { return connected; }));
}
