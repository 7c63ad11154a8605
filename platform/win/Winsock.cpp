/*
 * Drives one outgoing TCP connection through a transport that a separately loaded module creates.
 * Connect makes the transport once and reuses it for later connections; its callbacks come back as
 * this object's signals. The object itself keeps only the failed and sending flags, which State
 * and SendComplete depend on. The table of routes is shared by all controls in the process and
 * guarded by its own mutex.
 */
#include "platform/win/Winsock.h"

#include "platform/win/WinsockTransport.h"

#include "platform/com/ComError.h"
#include "platform/com/OnDemandLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>

namespace qx::win {
namespace {

constexpr int kInvalidPropertyValue = 380;
struct Route {
  QString host;
  qint32 port;
};

struct Routes {
  QMutex mutex;
  QHash<QString, Route> table;  // key: folded host ":" port
};

Routes& routes() {
  static Routes r;
  return r;
}

// Folding makes "Mail.Example" with port 25 and "mail.example" with port 25 both give
// "mail.example:25".
QString routeKey(const QString& host, qint32 port) { return host.toCaseFolded() + u':' + QString::number(port); }

// The connection module's factory, from the module beside this library; the module is opened
// once, at the first connect of any control.
struct TransportModule {
  decltype(&::qx_winsock_create_transport) create = nullptr;
  QString error;  // why the module cannot be used; "" when it can
};

const TransportModule& transportModule() {
  // The static is initialized once per process, so a failed load is remembered too and later calls
  // get the same error.
  static const TransportModule module = [] {
    Dl_info self{};
    // The address of a function in this library tells dladdr which file it was loaded from, and so
    // the folder to look in.
    dladdr(reinterpret_cast<void*>(&transportModule), &self);
    const QString folder = self.dli_fname ? QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath() : QString();
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/" QX_WINSOCK_TCP_MODULE));
    return qx::com::openOnDemand<TransportModule>(path.constData(), [](qx::com::OnDemandLibrary& library, TransportModule& table) {
      library.resolve(table.create, "qx_winsock_create_transport");
    });
  }();
  return module;
}

}  // namespace

Winsock::Winsock(QObject* parent) : QObject(parent) {}

Winsock::~Winsock() {
  if (m_transport) m_transport->abort();
}

qint16 Winsock::State() const {
  // A failure hides the transport's own state until the next Connect or Close clears the flag.
  if (m_failed) return sckError;
  return m_transport ? m_transport->state() : qint16(sckClosed);
}

void Winsock::Connect(const QString& remoteHost, qint32 remotePort) {
  const qint16 state = State();
  if (state != sckClosed && state != sckError)
    qx::com::raiseError(sckInvalidOp, QStringLiteral("Invalid operation at current state"), QStringLiteral("Winsock"));
  if (remotePort < 1 || remotePort > 65535) qx::com::raiseError(kInvalidPropertyValue, {}, QStringLiteral("Winsock"));
  if (!m_transport) {
    const TransportModule& module = transportModule();
    if (!module.error.isEmpty()) qx::com::raiseError(sckNetworkSubsystemFailed, module.error, QStringLiteral("Winsock"));
    WinsockTransport::Events events;
    events.connected = [this] { emit Connected(); };
    events.allWritten = [this] {
      if (m_sending) {
        // Cleared before the signal, because a slot may call SendData again and set it anew.
        // Several sends finished together give one SendComplete.
        m_sending = false;
        emit SendComplete();
      }
    };
    events.failed = [this](int number, const QString& description) { onError(number, description); };
    m_transport.reset(module.create(std::move(events)));
  }
  // Drops what is left of an earlier connection. The flags are reset afterwards, so nothing
  // reported during the abort can mark the new attempt as failed.
  m_transport->abort();
  m_failed = false;
  m_sending = false;
  m_remoteHost = remoteHost;
  m_remotePort = remotePort;
  Route target{remoteHost, remotePort};
  {
    Routes& r = routes();
    QMutexLocker lock(&r.mutex);
    // The table is looked up once, so a route's target is not itself routed. RemoteHost and
    // RemotePort keep the values the caller asked for.
    if (const auto found = r.table.constFind(routeKey(remoteHost, remotePort)); found != r.table.cend()) target = *found;
  }
  m_transport->connectToHost(target.host, quint16(target.port));
}

void Winsock::SendData(const QByteArray& data) {
  if (State() != sckConnected)
    qx::com::raiseError(sckBadState,
                        QStringLiteral("Wrong protocol or connection state for the requested transaction or request"),
                        QStringLiteral("Winsock"));
  // Set before the write, so that a completion reported from within it is not lost.
  m_sending = true;
  m_transport->write(data);
}

void Winsock::Close() {
  // Bytes already written go out before the connection ends; nothing queued is kept.
  if (m_transport) m_transport->disconnectFromHost();
  m_failed = false;
  m_sending = false;
}

void Winsock::onError(int number, const QString& description) {
  // Both flags are settled before the signal, so a slot already sees sckError and may call Connect
  // again.
  m_failed = true;
  m_sending = false;
  emit Error(number, description);
}

void Winsock::addRoute(const QString& host, qint32 port, const QString& toHost, qint32 toPort) {
  Routes& r = routes();
  QMutexLocker lock(&r.mutex);
  r.table.insert(routeKey(host, port), Route{toHost, toPort});
}

void Winsock::clearRoutes() {
  Routes& r = routes();
  QMutexLocker lock(&r.mutex);
  r.table.clear();
}

}  // namespace qx::win
