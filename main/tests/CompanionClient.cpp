// A companion program in a process of its own, for the program road's tests: it creates
// QXModeler.Dizuv through the registry (which reaches the running program on the session bus),
// validates an attribute buffer of the class and type given, reads the program folder and
// releases the object. Arguments: class, type and the buffer. It prints the validation's result,
// the folder and the validated buffer, one to a line.
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/remote/Activation.h"
#include "platform/com/remote/Endpoint.h"
#include "platform/win/ComServers.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: %s <class> <type> <attribute buffer>\n", argv[0]);
    return 2;
  }
  qx::win::installRegistryClassResolver();
  try {
    qx::com::Ptr<qx::com::Object> dizuv = qx::com::createObject(QStringLiteral("QXModeler.Dizuv"));
    QVariant output = QString();
    const qint32 rc = qx::com::call(dizuv, "Dizuv_ValidateXMLPropertyBuffer",
                                    {args[1].toInt(), args[2].toInt(), args[3], qx::com::byRef(output), 4000})
                          .toInt();
    const QString folder = qx::com::call(dizuv, "Dizuv_GetExePath").toString();
    std::printf("%d\n%s\n%s\n", rc, folder.toUtf8().constData(), output.toString().toUtf8().constData());
    std::fflush(stdout);
    // The release goes to the program; a round trip to the bus after it sees it delivered.
    dizuv.reset();
    if (qx::com::remote::Endpoint* endpoint = qx::com::remote::sessionEndpoint())
      endpoint->connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
  } catch (const qx::com::ComError& e) {
    std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().toUtf8().constData());
    return 1;
  }
  return 0;
}
