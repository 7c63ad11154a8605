// A server library for the registry tests: loaded by ProgID, it registers its class at load.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

namespace {

class TestServerObject : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString Hello(const QString& name) const { return QStringLiteral("Hello, ") + name; }
};

}  // namespace

QX_REGISTER_CLASS(TestServerObject, "QXTest.Server", "{6f1f5a52-3c1e-4d8e-9a55-0b7c2a1d9e01}")

#include "TestServer.moc"
