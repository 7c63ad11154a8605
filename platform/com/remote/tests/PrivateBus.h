#pragma once
// A private D-Bus session daemon for a test (never the machine's own bus), and connections to it.
#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace qx::com::remote::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  // Empty when dbus-daemon could not be started (the test skips).
  const QString& address() const { return m_address; }
  // A new connection of its own to the bus.
  QDBusConnection connect();
  // Drops a connection made by connect() once no QDBusConnection refers to it (the peer leaves).
  void disconnect(const QString& name);

 private:
  QProcess m_daemon;
  QString m_address;
  QStringList m_names;
};

}  // namespace qx::com::remote::test
