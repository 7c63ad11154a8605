/*
 * Lets D-Bus clients create a fixed list of the program's classes, and ties that service to the
 * program's start and close. The functions share one ServerState: the endpoint's factory sets
 * applicationCreated and quits the event loop in which WaitForStarterClient blocks.
 * StartAutomationServer has to run first, because the wait returns False at once without an
 * endpoint. Stopping clears the endpoint and the flag, so the server can be started again.
 */
#include "main/objectmodel/AutomationServer.h"

#include "main/infrastructure/Logging.h"
#include "main/macros/MacroInterrupts.h"

#include "platform/com/ClassRegistry.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace qx::main {
namespace {

const QString kApplicationProgId = QStringLiteral("QXModeler.Application");
const QString kDizuvProgId = QStringLiteral("QXModeler.Dizuv");

struct ServerState {
  std::unique_ptr<qx::com::remote::Endpoint> endpoint;
  bool applicationCreated = false;  // a client's CreateObject of the Application class was answered
  bool stopping = false;            // StopAutomationServer is giving the objects back
  QPointer<QEventLoop> waiting;     // WaitForStarterClient's loop
};

ServerState& server() {
  static ServerState s;
  return s;
}

}  // namespace

QStringList AutomationClasses() {
  return {kApplicationProgId, QStringLiteral("QXModeler.QXUI"), QStringLiteral("QXModeler.QXDisplay"), kDizuvProgId};
}

void StartAutomationServer(const QDBusConnection& connection) {
  ServerState& s = server();
  if (s.endpoint) return;
  s.endpoint = std::make_unique<qx::com::remote::Endpoint>(connection);
  s.endpoint->setFactory([](const QString& progId) {
    // Only the program's own creatable classes: no other registered class is reachable.
    if (!AutomationClasses().contains(progId, Qt::CaseInsensitive))
      throw qx::com::ComError(qx::com::CantCreateObject, {}, progId);
    // Created before the flag is set: when createObject raises an error, the client gets that
    // error and the start-up goes on waiting.
    const qx::com::ObjectRef object(qx::com::createObject(progId));
    const bool application = progId.compare(kApplicationProgId, Qt::CaseInsensitive) == 0;
    if (application || progId.compare(kDizuvProgId, Qt::CaseInsensitive) == 0) {
      if (application) server().applicationCreated = true;
      // The reply goes out before the waiting start-up goes on.
      if (QEventLoop* loop = server().waiting.data()) QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    return object;
  });
  // A macro run for a client ends when the client leaves.
  QObject::connect(s.endpoint.get(), &qx::com::remote::Endpoint::peerLeft, s.endpoint.get(),
                   [](const QString& peer) { macros::EndMacrosRunFor(peer); });
  // The lookup reads server() anew on each call and holds no endpoint pointer, so it answers ""
  // once the endpoint has gone.
  macros::setMacroCallerLookup([] {
    const qx::com::remote::Endpoint* endpoint = server().endpoint.get();
    return endpoint ? endpoint->currentPeer() : QString();
  });
  WriteLog(QStringLiteral("Automation server ready"));
}

void StopAutomationServer() {
  ServerState& s = server();
  if (!s.endpoint) return;
  s.stopping = true;
  macros::setMacroCallerLookup(nullptr);
  // release() empties s.endpoint before retire() runs, so AutomationEndpoint already returns null
  // while the objects are given back. The endpoint is not deleted here, since a client's call may
  // still be running in it.
  s.endpoint.release()->retire();
  s.stopping = false;
  s.applicationCreated = false;  // a server started again waits for a client of its own
}

bool AutomationServerStopping() { return server().stopping; }

void LimitClientWaitsForClose() {
  qx::com::remote::Endpoint* endpoint = server().endpoint.get();
  // Only an unlimited wait is replaced. Calls at 0 ms and at 1500 ms therefore both end at 2000
  // ms, not at 3500 ms.
  if (!endpoint || !endpoint->waitLimit().isForever()) return;
  WriteLog(QStringLiteral("Closing: clients are waited for %1 ms at most").arg(kClientWaitOnCloseMs));
  endpoint->limitWaits(QDeadlineTimer(kClientWaitOnCloseMs));
}

void LiftClientWaitLimit() {
  if (qx::com::remote::Endpoint* endpoint = server().endpoint.get()) endpoint->limitWaits(QDeadlineTimer::Forever);
}

qx::com::remote::Endpoint* AutomationEndpoint() { return server().endpoint.get(); }

bool WaitForStarterClient(int milliseconds) {
  ServerState& s = server();
  if (!s.endpoint) return false;
  // An Application created before this call needs no loop; its quit would have come too early to
  // end one.
  if (!s.applicationCreated) {
    QEventLoop loop;
    s.waiting = &loop;
    // The loop is the timer's context object, so a timer still pending when the loop is destroyed
    // does nothing.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    s.waiting = nullptr;
  }
  if (!s.applicationCreated) WriteLog(QStringLiteral("Started for an automation client, but none created the Application"));
  return s.applicationCreated;
}

}  // namespace qx::main
