/*
 * Runs a dbus-daemon as a child process for a test and hands out separately named connections to
 * it. The constructor waits for the daemon to print its address, which connect() then uses; the
 * destructor drops the remaining connections before it stops the daemon.
 */
#include "platform/com/remote/tests/PrivateBus.h"

#include "testsupport/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace qx::com::remote::test {
namespace {
// Numbers both sockets and connection names; QtDBus returns the existing connection for a name
// already in use, so names must not repeat.
int g_next = 0;
}

PrivateBus::PrivateBus() {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) return;
  const QString socket = qx::test::testRoot() + QStringLiteral("/bus-%1").arg(++g_next);
  // The daemon ends with this process even when it is killed outright (a test's helper process
  // is), instead of running on with no one to stop it.
  const pid_t owner = ::getpid();
  m_daemon.setChildProcessModifier([owner] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the owner died before prctl took effect, no signal would come; the changed parent id
    // reveals that.
    if (::getppid() != owner) ::_exit(1);
  });
  m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                          QStringLiteral("--address=unix:path=") + socket});
  if (!m_daemon.waitForStarted(10000)) return;
  const QDeadlineTimer deadline(10000);
  while (!m_daemon.canReadLine() && !deadline.hasExpired()) m_daemon.waitForReadyRead(100);
  m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  for (const QString& name : std::as_const(m_names)) QDBusConnection::disconnectFromBus(name);
  m_daemon.terminate();
  m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect() {
  const QString name = QStringLiteral("qx-test-bus-%1").arg(++g_next);
  m_names << name;
  return QDBusConnection::connectToBus(m_address, name);
}

void PrivateBus::disconnect(const QString& name) {
  m_names.removeAll(name);
  QDBusConnection::disconnectFromBus(name);
}

}  // namespace qx::com::remote::test
