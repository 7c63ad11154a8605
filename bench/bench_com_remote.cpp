// Late-bound calls through a proxy for an object of another connection against raw D-Bus round
// trips of the same size on the same private bus: 10,000 of each, one run. Goal: the proxy's
// call at most twice the raw round trip (marshalling, export and by-reference answers on top).
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"

#include "platform/com/Dispatch.h"
#include "platform/com/remote/Endpoint.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times adding two integers across a private D-Bus daemon, once through a proxy object and once
// through a bare message handler. Both connections live in this process: the server side creates
// the objects and answers, the client side calls. The bus is started on first use and shared by
// both cases, which skip themselves when its address is empty. Each call must return 1 + 2, so the
// sum shows whether all of them were answered.
class Adder : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE int Add(int a, int b) { return a + b; }
};

// The raw counterpart: answers every call with the sum of its two integers.
class RawAdder : public QDBusVirtualObject {
 public:
  // Sends the reply itself; returning true tells Qt that the message is handled. A missing
  // argument counts as 0.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QVariantList a = message.arguments();
    connection.send(message.createReply(QVariant(a.value(0).toInt() + a.value(1).toInt())));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

struct Bus {
  // Declared first and so destroyed last, after the daemon whose socket lies in it.
  QTemporaryDir folder;
  QProcess daemon;
  QString address;
  std::unique_ptr<qx::com::remote::Endpoint> server, client;
  RawAdder raw;

  Bus() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Leaves address empty and both endpoints null, so the cases test address before they touch
    // either.
    if (program.isEmpty()) return;
    // Without a fork the daemon stays the child process that terminate() reaches, and it prints
    // its address to the standard output read below.
    daemon.start(program, {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + folder.filePath("bus")});
    if (!daemon.waitForStarted(10000)) return;
    const QDeadlineTimer deadline(10000);
    while (!daemon.canReadLine() && !deadline.hasExpired()) daemon.waitForReadyRead(100);
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Two names give two separate connections; reusing one name would return the same connection
    // again.
    QDBusConnection a = QDBusConnection::connectToBus(address, "bench-server");
    const QDBusConnection b = QDBusConnection::connectToBus(address, "bench-client");
    server = std::make_unique<qx::com::remote::Endpoint>(a);
    client = std::make_unique<qx::com::remote::Endpoint>(b);
    server->setFactory([](const QString&) { return qx::com::ObjectRef(qx::com::makePtr<Adder>()); });
    a.registerVirtualObject("/Raw", &raw);
  }
  ~Bus() {
    // The endpoints go before their connections are closed, and the daemon stops last.
    client.reset();
    server.reset();
    QDBusConnection::disconnectFromBus("bench-client");
    QDBusConnection::disconnectFromBus("bench-server");
    daemon.terminate();
    daemon.waitForFinished(5000);
  }
};

Bus& bus() {
  static Bus b;
  return b;
}

void RawDBusRoundTrip(benchmark::State& state) {
  Bus& b = bus();
  if (b.address.isEmpty()) return state.SkipWithError("no dbus-daemon");
  const QDBusConnection c = b.client->connection();
  int sum = 0;
  for (auto _ : state) {
    QDBusMessage call = QDBusMessage::createMethodCall(b.server->uniqueName(), "/Raw", "bench.Raw", "Add");
    call << 1 << 2;
    // The handler runs in this same thread, so the wait has to keep the event loop turning; a
    // plain blocking call would starve it.
    const QDBusMessage reply = c.call(call, QDBus::BlockWithGui);
    sum += reply.arguments().value(0).toInt();
  }
  if (sum != 3 * int(state.iterations())) state.SkipWithError("raw call failed");
}
BENCHMARK(RawDBusRoundTrip)->Iterations(qx::bench::iterations(10000))->Unit(benchmark::kMicrosecond);

void LateBoundCallThroughProxy(benchmark::State& state) {
  Bus& b = bus();
  if (b.address.isEmpty()) return state.SkipWithError("no dbus-daemon");
  // Created once outside the loop, so only the calls are timed.
  const qx::com::ObjectRef adder = b.client->createObject(b.server->uniqueName(), "Bench.Adder");
  int sum = 0;
  for (auto _ : state) sum += qx::com::call(adder, "add", {1, 2}).toInt();
  if (sum != 3 * int(state.iterations())) state.SkipWithError("late-bound call failed");
}
BENCHMARK(LateBoundCallThroughProxy)->Iterations(qx::bench::iterations(10000))->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Wall-clock times: both sides wait on the other connection's answer.
  return qx::bench::runRatios(argc, argv,
                              {{qx::bench::caseName("LateBoundCallThroughProxy", 10000), qx::bench::caseName("RawDBusRoundTrip", 10000),
                                "proxy call / raw round trip", 2, true}});
}

#include "bench_com_remote.moc"
