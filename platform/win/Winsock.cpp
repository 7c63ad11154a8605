#include "platform/win/Winsock.h"

#include "platform/com/ComError.h"

#include <QHash>
#include <QMutex>
#include <QTcpSocket>

namespace qx::win {
namespace {

constexpr int kInvalidPropertyValue = 380;
// The control's numbers for a refused and a timed-out connection, and any other failure.
constexpr int sckConnectionRefused = 10061;
constexpr int sckTimedout = 10060;
constexpr int sckHostNotFound = 11001;
constexpr int sckNetworkSubsystemFailed = 10050;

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

QString routeKey(const QString& host, qint32 port) { return host.toCaseFolded() + u':' + QString::number(port); }

}  // namespace

Winsock::Winsock(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
  // Whatever the peer sends is dropped unread: it neither piles up nor turns the close into a
  // reset that could cut off data still in flight.
  connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_socket->skip(m_socket->bytesAvailable()); });
  connect(m_socket, &QTcpSocket::connected, this, [this] { emit Connected(); });
  connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64) {
    if (m_sending && m_socket->bytesToWrite() == 0) {
      m_sending = false;
      emit SendComplete();
    }
  });
  connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { onError(); });
}

Winsock::~Winsock() { m_socket->abort(); }

qint16 Winsock::State() const {
  if (m_failed) return sckError;
  switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState: return sckClosed;
    case QAbstractSocket::HostLookupState: return sckResolvingHost;
    case QAbstractSocket::ConnectingState: return sckConnecting;
    case QAbstractSocket::ConnectedState: return sckConnected;
    case QAbstractSocket::BoundState: return sckOpen;
    case QAbstractSocket::ListeningState: return sckListening;
    case QAbstractSocket::ClosingState: return sckClosing;
  }
  return sckClosed;
}

void Winsock::Connect(const QString& remoteHost, qint32 remotePort) {
  const qint16 state = State();
  if (state != sckClosed && state != sckError)
    qx::com::raiseError(sckInvalidOp, QStringLiteral("Invalid operation at current state"), QStringLiteral("Winsock"));
  if (remotePort < 1 || remotePort > 65535) qx::com::raiseError(kInvalidPropertyValue, {}, QStringLiteral("Winsock"));
  m_socket->abort();
  m_failed = false;
  m_sending = false;
  m_remoteHost = remoteHost;
  m_remotePort = remotePort;
  Route target{remoteHost, remotePort};
  {
    Routes& r = routes();
    QMutexLocker lock(&r.mutex);
    if (const auto found = r.table.constFind(routeKey(remoteHost, remotePort)); found != r.table.cend()) target = *found;
  }
  m_socket->connectToHost(target.host, quint16(target.port));
}

void Winsock::SendData(const QByteArray& data) {
  if (State() != sckConnected)
    qx::com::raiseError(sckBadState,
                        QStringLiteral("Wrong protocol or connection state for the requested transaction or request"),
                        QStringLiteral("Winsock"));
  m_sending = true;
  m_socket->write(data);
}

void Winsock::Close() {
  // Bytes already written go out before the connection ends; nothing queued is kept.
  m_socket->disconnectFromHost();
  if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->abort();
  m_failed = false;
  m_sending = false;
}

void Winsock::onError() {
  int number = sckNetworkSubsystemFailed;
  switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError: number = sckConnectionRefused; break;
    case QAbstractSocket::SocketTimeoutError: number = sckTimedout; break;
    case QAbstractSocket::HostNotFoundError: number = sckHostNotFound; break;
    default: break;
  }
  m_failed = true;
  m_sending = false;
  emit Error(number, m_socket->errorString());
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
