#pragma once
// The TCP connection under the Winsock control. It lives in a module of its own, the only code
// that needs Qt Network, which the control opens at its first connect: Qt Network and the
// libraries it pulls in are then loaded only in runs that connect.
#include <QByteArray>
#include <QString>

#include <functional>

namespace qx::win {

class WinsockTransport {
 public:
  struct Events {
    std::function<void()> connected;
    std::function<void()> allWritten;                         // nothing is left to write
    std::function<void(int number, const QString&)> failed;  // the control's error number
  };
  virtual ~WinsockTransport() = default;
  // The control's state constant (Winsock::StateConstants) of the connection.
  virtual qint16 state() const = 0;
  virtual void connectToHost(const QString& host, quint16 port) = 0;
  virtual void write(const QByteArray& data) = 0;
  // Lets written bytes go out, then ends the connection.
  virtual void disconnectFromHost() = 0;
  // Ends the connection at once.
  virtual void abort() = 0;
};

}  // namespace qx::win

// The module's one export.
extern "C" qx::win::WinsockTransport* qx_winsock_create_transport(qx::win::WinsockTransport::Events events);
