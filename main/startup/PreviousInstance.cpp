#include "main/startup/PreviousInstance.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/AutomationServer.h"
#include "main/startup/HandOver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>

namespace qx::main {
namespace {

// How long a later start waits for the running instance to take its command line.
constexpr int kHandOverTimeoutMs = 5000;
const QString kPrivateConnection = QStringLiteral("qxmodeler-instance");

// The object the running instance serves on the bus.
class InstanceService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "QXModeler.Instance")

 public:
  HandOverHandler handler;

 public slots:
  Q_SCRIPTABLE void HandOver(const QString& commandLine) {
    // Only a start of this user may hand its work over: the caller is checked as the
    // automation server checks its clients, on the same connection.
    const QString caller = calledFromDBus() ? message().service() : QString();
    qx::com::remote::Endpoint* automation = AutomationEndpoint();
    if (caller.isEmpty() || !automation || !automation->admitted(caller)) {
      WriteLog(QStringLiteral("A command line handed over by %1 is refused: the caller is not of this user")
                   .arg(EscapeControlCharacters(caller)));
      if (calledFromDBus()) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Access is denied"));
      return;
    }
    // The text comes from another process: it is logged with its control characters escaped.
    WriteLog(QStringLiteral("Command line handed over by a later start: ") + EscapeControlCharacters(commandLine));
    if (handler) handler(commandLine);
  }
};

struct InstanceState {
  QString busAddress;
  HandOverHandler handler = CarryOutHandOver;
  InstanceService* service = nullptr;  // while this process owns the name
  bool privateConnected = false;
};

InstanceState& instance() {
  static InstanceState s;
  return s;
}

QDBusConnection bus() {
  InstanceState& s = instance();
  if (s.busAddress.isEmpty()) return QDBusConnection::sessionBus();
  s.privateConnected = true;
  return QDBusConnection::connectToBus(s.busAddress, kPrivateConnection);
}

}  // namespace

const char* instanceBusName() { return reducedShell() ? kReducedInstanceBusName : kInstanceBusName; }

InstanceCheck CheckPreviousInstance(const QString& commandLine, bool handOver) {
  QDBusConnection connection = bus();
  if (!connection.isConnected()) {
    WriteLog(QStringLiteral("No session bus (%1): the check for a running instance is skipped")
                 .arg(connection.lastError().message()));
    return InstanceCheck::Skipped;
  }
  const QString name = QString::fromLatin1(instanceBusName());
  const QString path = QString::fromLatin1(kInstancePath);
  // The object is in place before the name is taken, so a hand-over always finds it.
  auto* service = new InstanceService;
  service->handler = instance().handler;
  connection.registerObject(path, service, QDBusConnection::ExportScriptableSlots);
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection.interface()->registerService(
      name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    instance().service = service;
    // Automation clients in other processes reach the program on the same connection.
    StartAutomationServer(connection);
    return InstanceCheck::First;
  }
  connection.unregisterObject(path);
  delete service;
  if (!reply.isValid()) {
    WriteLog(QStringLiteral("The session bus refused the program's name (%1): the check for a running instance is skipped")
                 .arg(reply.error().message()));
    return InstanceCheck::Skipped;
  }
  if (!handOver) {
    WriteLog(QStringLiteral("The program's name on the session bus is owned by another instance: automation clients reach that one"));
    return InstanceCheck::AlreadyRunning;
  }
  QDBusMessage handOverCall =
      QDBusMessage::createMethodCall(name, path, QString::fromLatin1(kInstanceInterface), QStringLiteral("HandOver"));
  handOverCall.setAutoStartService(false);
  handOverCall << commandLine;
  const QDBusMessage answer = connection.call(handOverCall, QDBus::Block, kHandOverTimeoutMs);
  if (answer.type() == QDBusMessage::ErrorMessage) {
    WriteLog(QStringLiteral("The running instance did not take the command line: ") + answer.errorMessage());
    return InstanceCheck::HandOverFailed;
  }
  WriteLog(QStringLiteral("The command line was handed over to the running instance"));
  return InstanceCheck::AlreadyRunning;
}

void ReleaseInstanceName() {
  InstanceState& s = instance();
  StopAutomationServer();
  if (s.service) {
    QDBusConnection connection = bus();
    connection.interface()->unregisterService(QString::fromLatin1(instanceBusName()));
    connection.unregisterObject(QString::fromLatin1(kInstancePath));
    delete s.service;
    s.service = nullptr;
  }
  if (s.privateConnected) {
    QDBusConnection::disconnectFromBus(kPrivateConnection);
    s.privateConnected = false;
  }
}

void setHandOverHandler(HandOverHandler handler) {
  instance().handler = handler;
  if (instance().service) instance().service->handler = std::move(handler);
}

void setInstanceBusAddress(const QString& address) {
  ReleaseInstanceName();
  instance().busAddress = address;
}

}  // namespace qx::main

#include "PreviousInstance.moc"
