// The Winsock control's connection over QTcpSocket (the module that needs Qt Network).
#include "platform/win/Winsock.h"
#include "platform/win/WinsockTransport.h"

#include <QTcpSocket>

namespace qx::win {
namespace {

// The control's numbers for a refused and a timed-out connection and an unknown host (any
// other failure is Winsock::sckNetworkSubsystemFailed).
constexpr int sckConnectionRefused = 10061;
constexpr int sckTimedout = 10060;
constexpr int sckHostNotFound = 11001;

class TcpTransport : public WinsockTransport {
 public:
  explicit TcpTransport(Events events) : m_events(std::move(events)) {
    // Whatever the peer sends is dropped unread: it neither piles up nor turns the close into
    // a reset that could cut off data still in flight.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { m_socket.skip(m_socket.bytesAvailable()); });
    QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] { m_events.connected(); });
    QObject::connect(&m_socket, &QTcpSocket::bytesWritten, &m_socket, [this](qint64) {
      if (m_socket.bytesToWrite() == 0) m_events.allWritten();
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket, [this](QAbstractSocket::SocketError error) {
      int number = Winsock::sckNetworkSubsystemFailed;
      switch (error) {
        case QAbstractSocket::ConnectionRefusedError: number = sckConnectionRefused; break;
        case QAbstractSocket::SocketTimeoutError: number = sckTimedout; break;
        case QAbstractSocket::HostNotFoundError: number = sckHostNotFound; break;
        default: break;
      }
      m_events.failed(number, m_socket.errorString());
    });
  }
  ~TcpTransport() override { m_socket.abort(); }

  qint16 state() const override {
    switch (m_socket.state()) {
      case QAbstractSocket::UnconnectedState: return Winsock::sckClosed;
      case QAbstractSocket::HostLookupState: return Winsock::sckResolvingHost;
      case QAbstractSocket::ConnectingState: return Winsock::sckConnecting;
      case QAbstractSocket::ConnectedState: return Winsock::sckConnected;
      case QAbstractSocket::BoundState: return Winsock::sckOpen;
      case QAbstractSocket::ListeningState: return Winsock::sckListening;
      case QAbstractSocket::ClosingState: return Winsock::sckClosing;
    }
    return Winsock::sckClosed;
  }
  void connectToHost(const QString& host, quint16 port) override { m_socket.connectToHost(host, port); }
  void write(const QByteArray& data) override { m_socket.write(data); }
  void disconnectFromHost() override {
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState) m_socket.abort();
  }
  void abort() override { m_socket.abort(); }

 private:
  Events m_events;
  QTcpSocket m_socket;
};

}  // namespace
}  // namespace qx::win

extern "C" Q_DECL_EXPORT qx::win::WinsockTransport* qx_winsock_create_transport(qx::win::WinsockTransport::Events events) {
  return new qx::win::TcpTransport(std::move(events));
}
