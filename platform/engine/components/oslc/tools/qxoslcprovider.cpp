// qxoslcprovider [port]: runs the loopback OSLC provider with a few resources per domain, two
// global configurations whose AM resources differ, and prints its catalog address, to try the
// consumer against.
// qxoslcprovider --stream BYTES | --slow MS | --redirect-loop: instead a provider that answers
// every request without a length until BYTES are sent, only after MS milliseconds, or with a
// redirect to itself, to try the consumer's limits.
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QTextStream out(stdout);
  using qx::oslc::ScriptedServer;
  const QString option = args.value(1);
  if (option.startsWith(u"--")) {
    bool ok = true;
    std::unique_ptr<ScriptedServer> server;
    if (option == u"--stream" && args.size() == 3) {
      server = std::make_unique<ScriptedServer>(ScriptedServer::Mode::Stream);
      server->setStreamBytes(args[2].toLongLong(&ok));
    } else if (option == u"--slow" && args.size() == 3) {
      server = std::make_unique<ScriptedServer>(ScriptedServer::Mode::Slow);
      server->setDelayMs(args[2].toInt(&ok));
    } else if (option == u"--redirect-loop" && args.size() == 2) {
      server = std::make_unique<ScriptedServer>(ScriptedServer::Mode::RedirectLoop);
    }
    if (!server || !ok) {
      out << "usage: qxoslcprovider [port] | --stream BYTES | --slow MS | --redirect-loop\n";
      return 2;
    }
    out << server->url().toString() << "\n";
    out.flush();
    return app.exec();
  }
  bool ok = true;
  const quint16 port = args.size() > 1 ? args[1].toUShort(&ok) : 0;
  if (!ok) {
    out << "usage: qxoslcprovider [port] | --stream BYTES | --slow MS | --redirect-loop\n";
    return 2;
  }
  qx::oslc::OslcTestProvider provider;
  if (!provider.start(port)) {
    out << "qxoslcprovider: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  for (const QString& domain : {QStringLiteral("AM"), QStringLiteral("CM"), QStringLiteral("RM")})
    for (int i = 1; i <= 3; ++i) provider.addResource(domain, QStringLiteral("%1 item %2").arg(domain).arg(i));
  for (const QString& name : {QStringLiteral("Baseline A"), QStringLiteral("Stream B")}) {
    const QString configuration = provider.addConfiguration(name);
    provider.addResource(QStringLiteral("AM"), QStringLiteral("%1 model").arg(name), configuration);
  }
  out << provider.catalogUrl().toString() << "\n";
  out.flush();
  return app.exec();
}
