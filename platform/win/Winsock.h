#pragma once
// The TCP client control of the forms (the socket control's client side): connect to a host
// and port, send data, close; the state as the control numbers it, and the connect,
// send-complete and error events. Over QTcpSocket; events arrive through the event loop.
// Incoming data is dropped unread: the control is only used to send. The connection itself
// is in a module opened at the first Connect (see WinsockTransport.h); a module that cannot be
// opened makes Connect raise sckNetworkSubsystemFailed with the loader's reason.
//
//   auto* sock = new qx::win::Winsock(form);
//   QObject::connect(sock, &Winsock::Connected, form, [sock] { sock->SendData("..."); });
//   QObject::connect(sock, &Winsock::SendComplete, form, [sock] { sock->Close(); });
//   sock->Connect("host.example", 187);
//
// Tests route a host and port to a local listener with Winsock::addRoute, so that nothing
// leaves the machine.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace qx::win {

class WinsockTransport;

class Winsock : public QObject {
  Q_OBJECT

 public:
  enum StateConstants : qint16 {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9,
  };
  // The control's errors.
  static constexpr int sckBadState = 40006;  // wrong connection state for the request
  static constexpr int sckInvalidOp = 40020;  // invalid operation at the current state
  static constexpr int sckNetworkSubsystemFailed = 10050;  // also: the connection module is missing

  explicit Winsock(QObject* parent = nullptr);
  ~Winsock() override;

  QString RemoteHost() const { return m_remoteHost; }
  qint32 RemotePort() const { return m_remotePort; }
  qint16 State() const;

  // Starts connecting; the Connected event follows, or Error. Raises sckInvalidOp unless the
  // control is closed (or failed), and 380 (invalid property value) for a port outside 1..65535.
  void Connect(const QString& remoteHost, qint32 remotePort);
  // Queues the bytes; SendComplete follows once all queued bytes are written. Raises
  // sckBadState unless connected.
  void SendData(const QByteArray& data);
  // Ends the connection at once; the control is closed again.
  void Close();

  // Test routing: a connection to host:port goes to toHost:toPort instead. Host names match in
  // any case.
  static void addRoute(const QString& host, qint32 port, const QString& toHost, qint32 toPort);
  static void clearRoutes();

 signals:
  // The control's Connect event: the connection is up.
  void Connected();
  // All data given to SendData so far has been written.
  void SendComplete();
  // The control's Error event: a failed connection or a broken one.
  void Error(qint32 number, const QString& description);

 private:
  void onError(int number, const QString& description);
  // The connection, made at the first Connect; nullptr before.
  std::unique_ptr<WinsockTransport> m_transport;
  QString m_remoteHost;
  qint32 m_remotePort = 0;
  bool m_failed = false;
  bool m_sending = false;
};

}  // namespace qx::win
