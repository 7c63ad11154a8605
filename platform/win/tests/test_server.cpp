// A server library for the registration tests: one class, registered when the library loads.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

class QXWinTestServer : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString Ping() const { return QStringLiteral("pong"); }
};

QX_REGISTER_CLASS(QXWinTestServer, "QXWinTest.Server")

#include "test_server.moc"
