// qxoslcprovider [port]: runs the loopback OSLC provider with a few resources per domain, two
// global configurations whose AM resources differ, and prints its catalog address, to try the
// consumer against.
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool ok = true;
  const quint16 port = args.size() > 1 ? args[1].toUShort(&ok) : 0;
  QTextStream out(stdout);
  if (!ok) {
    out << "usage: qxoslcprovider [port]\n";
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
