// An automation client in a process of its own, for the tests of a server whose client goes
// away or fails. On the session bus, with the service named by its first argument:
//   <service> die|hang: creates Test.App, connects a handler to the object's events and prints
//     "ready". The handler prints "handling" and then kills its own process ("die") or never
//     returns ("hang").
//   <service> call <progId> <member> [text...]: creates the class and calls the member with the
//     texts; prints "result <value>", or "error <number>", "source <source>" and
//     "description <description>" on three lines when the call raises.
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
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
  const bool call = args.size() >= 5 && args[2] == QLatin1String("call");
  if (args.size() != 3 && !call) {
    std::fprintf(stderr, "usage: %s <service> die|hang | <service> call <progId> <member> [text...]\n", argv[0]);
    return 2;
  }
  const bool die = args[2] == QLatin1String("die");
  qx::com::remote::Endpoint endpoint(QDBusConnection::sessionBus());
  if (call) {
    try {
      const qx::com::ObjectRef object = endpoint.createObject(args[1], args[3]);
      QVariantList texts;
      for (qsizetype i = 5; i < args.size(); ++i) texts << args[i];
      try {
        const QVariant result = qx::com::call(object, args[4], texts);
        std::printf("result %s\n", result.toString().toUtf8().constData());
      } catch (const qx::com::ComError& e) {
        std::printf("error %d\nsource %s\ndescription %s\n", e.number(), e.source().toUtf8().constData(),
                    e.description().toUtf8().constData());
      }
      std::fflush(stdout);
      return 0;
    } catch (const qx::com::ComError& e) {
      std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().toUtf8().constData());
      return 1;
    }
  }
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
