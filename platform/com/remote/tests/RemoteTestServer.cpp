// A program that serves automation clients, for the tests of activation: started with
// "-Embedding" by a client's creation, it owns the bus name QXTest.Server on the session bus and
// makes QXTest.App objects. It writes what happens to the file $QX_TEST_SERVER_LOG, one line each.
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/remote/Endpoint.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFile>

namespace {

void log(const QString& line) {
  QFile f(qEnvironmentVariable("QX_TEST_SERVER_LOG"));
  if (f.open(QIODevice::Append)) f.write(line.toUtf8() + '\n');
}

int g_made = 0;

class TestApp : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
 public:
  TestApp() : m_id(++g_made) {
    log(m_id == 1 && QCoreApplication::arguments().contains("-Embedding")
            ? QStringLiteral("initializing %1 - this ref started the server").arg(m_id)
            : QStringLiteral("initializing %1").arg(m_id));
  }
  ~TestApp() override { log(QStringLiteral("terminating %1").arg(m_id)); }

  bool Visible() const { return true; }
  void setVisible(bool visible) {
    if (!visible) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  }
  Q_INVOKABLE int Add(int a, int b) { return a + b; }
  Q_INVOKABLE void Twice(QVariant& x) { x = x.toInt() * 2; }
  Q_INVOKABLE void Fail() { throw qx::com::ComError(qx::com::vbObjectError + 1001, "Bad thing", "TestApp"); }
  Q_INVOKABLE qint64 ProcessId() { return QCoreApplication::applicationPid(); }
  Q_INVOKABLE QVariant Close() {
    QVariant cancel = false;
    emit BeforeClose(cancel);
    return cancel;
  }

 signals:
  void BeforeClose(QVariant& Cancel);

 private:
  int m_id;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  qx::com::remote::Endpoint endpoint(bus);
  endpoint.setFactory([](const QString& progId) {
    if (progId.compare("QXTest.App", Qt::CaseInsensitive) != 0) throw qx::com::ComError(qx::com::CantCreateObject);
    return qx::com::ObjectRef(qx::com::makePtr<TestApp>());
  });
  if (!bus.registerService("QXTest.Server")) {
    log("the name is taken");
    return 1;
  }
  log("serving");
  const int rc = app.exec();
  log("ended");
  return rc;
}

#include "RemoteTestServer.moc"
