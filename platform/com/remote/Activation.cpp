/*
 * Gets an automation object out of another process. createLocalServerObject() takes the shared
 * endpoint, looks whether the bus name has an owner, starts the registered command if it has none,
 * and polls until the name appears before asking the endpoint for the object. Checking the name
 * first means a running server is reused rather than started a second time. Failures before that
 * request go through cannotCreate(), which logs the reason and raises one common error.
 */
#include "platform/com/remote/Activation.h"

#include "platform/com/remote/Endpoint.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtDebug>

#include <atomic>

#include <signal.h>

namespace qx::com::remote {
namespace {

std::atomic<int> g_activationTimeout{60000};

[[noreturn]] void cannotCreate(const QString& progId, const QString& why) {
  qWarning("Automation: %s cannot be created: %s", qPrintable(progId), qPrintable(why));
  throw ComError(CantCreateObject, {}, progId);
}

// Without a bus interface the answer is no, as if the server were not running.
bool owned(const QDBusConnection& bus, const QString& name) {
  QDBusConnectionInterface* i = bus.interface();
  return i && i->isServiceRegistered(name).value();
}

}  // namespace

Endpoint* sessionEndpoint() {
  // The lambda runs once per process and its result is kept, a null one included, so the bus is
  // not tried again later.
  static Endpoint* endpoint = [] () -> Endpoint* {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    // Lives as long as the application object (for good in a process without one): proxies
    // made on it end with the process.
    return new Endpoint(bus, QCoreApplication::instance());
  }();
  return endpoint;
}

QStringList splitServerCommand(const QString& command) {
  const QString text = command.trimmed();
  if (text.isEmpty()) return {};
  // An unquoted path with spaces, such as /opt/my server/run, is taken whole when that file
  // exists; splitting it would make /opt/my the program.
  if (!text.startsWith(QLatin1Char('"')) && QFileInfo(text).isFile()) return {text};
  return QProcess::splitCommand(text);
}

Ptr<Object> createLocalServerObject(const QString& progId, const QString& command, const QString& busName) {
  Endpoint* endpoint = sessionEndpoint();
  if (!endpoint) cannotCreate(progId, QStringLiteral("no session bus"));
  const QDBusConnection bus = endpoint->connection();
  if (!owned(bus, busName)) {
    QStringList arguments = splitServerCommand(command);
    if (arguments.isEmpty()) cannotCreate(progId, QStringLiteral("no server command"));
    const QString program = arguments.takeFirst();
    arguments << QStringLiteral("-Embedding");
    // The server runs on its own: it writes to none of this process's streams.
    QProcess server;
    server.setProgram(program);
    server.setArguments(arguments);
    server.setWorkingDirectory(QFileInfo(program).absolutePath());
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!server.startDetached(&pid)) cannotCreate(progId, QStringLiteral("the server does not start"));
    const QDeadlineTimer deadline(g_activationTimeout.load());
    while (!owned(bus, busName)) {
      // Signal 0 delivers nothing and just tests whether the process exists, so an early death
      // ends the wait within about one 50 ms step instead of after the whole timeout.
      if (::kill(pid_t(pid), 0) != 0) cannotCreate(progId, QStringLiteral("the server ended while starting"));
      if (deadline.hasExpired()) cannotCreate(progId, QStringLiteral("the server did not start in time"));
      QThread::msleep(50);
    }
  }
  try {
    return toPtr<Object>(QVariant::fromValue(endpoint->createObject(busName, progId)));
  } catch (const ComError& e) {
    // A server that is there but cannot make the class: the creation fails as any other.
    if (e.number() == RPC_E_DISCONNECTED || e.number() == RPC_E_TIMEOUT) cannotCreate(progId, e.description());
    // Other errors, such as one raised by the server's factory, reach the caller unchanged.
    throw;
  }
}

void setActivationTimeout(int milliseconds) { g_activationTimeout = milliseconds; }

}  // namespace qx::com::remote
