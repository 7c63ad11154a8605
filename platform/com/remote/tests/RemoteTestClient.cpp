// An automation client in a process of its own, for the tests of a server whose client goes
// away: on the session bus it creates Test.App of the service named by its first argument,
// connects a handler to the object's events and prints "ready". The handler prints "handling"
// and then, by the second argument, kills its own process ("die") or never returns ("hang").
#include "platform/com/ComError.h"
#include "platform/com/Events.h"
#include "platform/com/remote/Endpoint.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: %s <service> die|hang\n", argv[0]);
    return 2;
  }
  const bool die = args[2] == QLatin1String("die");
  qx::com::remote::Endpoint endpoint(QDBusConnection::sessionBus());
  try {
    const qx::com::ObjectRef object = endpoint.createObject(args[1], QStringLiteral("Test.App"));
    auto context = qx::com::makePtr<qx::com::Object>();
    qx::com::connectEventHandler(object.get(), context.get(), [die](const QString&, QVariantList&) {
      std::printf("handling\n");
      std::fflush(stdout);
      if (die) ::raise(SIGKILL);
      for (;;) ::pause();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
  } catch (const qx::com::ComError& e) {
    std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().toUtf8().constData());
    return 1;
  }
}
