// utils/pictures: the picture (a bitmap of at most 1,024 pixels across) and the hotspot map of a
// 200-symbol diagram taken by a client in another process, which reaches the engine holding the
// diagram over a private session bus, against the same export inside that process. Goal: the
// client at most 1.5 times the export inside (ClientVersusInside). FieldByFieldOverTheBus reads
// the map as clients did before the engine wrote it in one call, for comparison.
//
// The benchmark starts itself a second time as the process that holds the diagram ("--serve
// <bus address>"): it opens the same diagram and serves its IMF engine object on the bus.
#include "bench/BenchDiagrams.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/com/Dispatch.h"
#include "platform/com/remote/Endpoint.h"
#include "platform/engine/HotspotMapFile.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "utils/pictures/HotspotMap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qx::engine;

namespace {

constexpr int kNodes = 200;
constexpr int kColumns = 20;
constexpr qint32 kDiagramType = 2, kEntity = 50, kMaxWidth = 1024;
const char* const kImfProgId = "Bench.IQXImf";

QRect nodeRect(int i) { return QRect((i % kColumns) * 200 + 40, (i / kColumns) * 150 + 40, 160, 110); }

qint32 call(const qx::com::ObjectRef& imf, const char* member, QVariantList& args) {
  return qx::com::call(imf, member, args).toInt();
}

// An open diagram (its handle in the process that holds it) with the extent and bitmap size of
// its picture, read through an IMF engine object.
struct OpenedDiagram {
  qint32 handle = 0;
  qint32 left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
  double scale = 1.0;

  bool measure(const qx::com::ObjectRef& imf, qint32 openHandle) {
    handle = openHandle;
    QVariantList g{handle, 0, 0, 0, 0};
    if (const qint32 rc = call(imf, "QXGetDiagramGeometry", g); rc != 0) {
      std::fprintf(stderr, "QXGetDiagramGeometry: %d\n", rc);
      return false;
    }
    left = g[1].toInt(), top = g[2].toInt(), right = g[3].toInt(), bottom = g[4].toInt();
    width = right - left, height = bottom - top;
    if (width > kMaxWidth) {
      scale = double(kMaxWidth) / width;
      width = kMaxWidth;
      height = qRound(height * scale);
    }
    return width > 0 && height > 0;
  }

  // The picture and its map, as the diagram image export makes them; false on a failure.
  bool exportTo(const qx::com::ObjectRef& imf, const QString& bitmap) const {
    QVariantList b{handle, left, top, right, bottom, width, height, bitmap};
    if (call(imf, "QXCreateDiagramBitMap", b) != 0) return false;
    return qx::utils::WriteHotspotMap(handle, bitmap, left, top, right, bottom, scale, imf) == 0;
  }
};

// The diagram opened in the engine state of this process, as the program holds a shown diagram.
qint32 openDiagram(qint32 ddId) {
  Error err;
  const qint32 h = EngineState::instance().openDiagram(ddId, false, 0, &err);
  if (!h) qFatal("%s", qPrintable(err.message));
  return h;
}

struct Inside {
  QTemporaryDir dir;
  qint32 ddId = 0;
  qx::com::Ptr<ImfEngine> engine = qx::com::makePtr<ImfEngine>();
  OpenedDiagram diagram;
  Inside() {
    ddId = qx::bench::openDiagramOfNodes(dir, kDiagramType, "Pictured", kEntity, kNodes, "Entity", nodeRect);
    if (!diagram.measure(qx::com::ObjectRef(engine), openDiagram(ddId))) qFatal("the diagram does not open");
  }
};

Inside& inside() {
  static Inside f;
  return f;
}

// The other process and the client's proxy of its engine.
struct Client {
  QTemporaryDir folder;
  QProcess daemon;
  QString address;
  QProcess server;
  std::unique_ptr<qx::com::remote::Endpoint> endpoint;
  qx::com::ObjectRef imf;
  OpenedDiagram diagram;
  QString error;

  Client() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (!program.isEmpty()) {
      daemon.start(program, {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + folder.filePath("bus")});
      const QDeadlineTimer started(10000);
      while (daemon.waitForStarted(100) && !daemon.canReadLine() && !started.hasExpired()) daemon.waitForReadyRead(100);
      address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    if (address.isEmpty()) {
      error = "no dbus-daemon";
      return;
    }
    server.start(QCoreApplication::applicationFilePath(), {"--serve", address});
    const QDeadlineTimer deadline(60000);
    while (!server.canReadLine() && !deadline.hasExpired() && server.state() != QProcess::NotRunning)
      server.waitForReadyRead(200);
    const QStringList ready = QString::fromUtf8(server.readLine()).trimmed().split(u' ');
    if (ready.size() != 2) {
      error = "the serving process did not start";
      return;
    }
    endpoint = std::make_unique<qx::com::remote::Endpoint>(
        QDBusConnection::connectToBus(address, QStringLiteral("bench-client")));
    imf = endpoint->createObject(ready[0], QString::fromLatin1(kImfProgId));
    if (!diagram.measure(imf, ready[1].toInt())) error = "the diagram is not measured over the bus";
  }
  ~Client() {
    imf = {};
    endpoint.reset();
    server.terminate();
    server.waitForFinished(5000);
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
    daemon.terminate();
    daemon.waitForFinished(5000);
  }
};

std::unique_ptr<Client>& clientSlot() {
  static std::unique_ptr<Client> c;
  return c;
}

Client& client() {
  if (!clientSlot()) clientSlot() = std::make_unique<Client>();
  return *clientSlot();
}

// Keeps each case's wall-clock time per iteration: the client's case waits on the other process,
// whose work its own processor time leaves out.
class WallClockRecorder : public benchmark::ConsoleReporter {
 public:
  WallClockRecorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> real;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) real[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void InsideTheProgram(benchmark::State& state) {
  Inside& f = inside();
  const QString bitmap = f.dir.filePath("inside.bmp");
  for (auto _ : state)
    if (!f.diagram.exportTo(qx::com::ObjectRef(f.engine), bitmap)) return state.SkipWithError("the export failed");
}
BENCHMARK(InsideTheProgram)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond)->UseRealTime();

void FromAClientProcess(benchmark::State& state) {
  Inside& f = inside();
  Client& c = client();
  if (!c.error.isEmpty()) return state.SkipWithError(c.error.toUtf8().constData());
  const QString bitmap = f.dir.filePath("client.bmp");
  for (auto _ : state)
    if (!c.diagram.exportTo(c.imf, bitmap)) return state.SkipWithError("the export failed");
  // The client's map is the map made inside.
  const QString inner = f.dir.filePath("check.bmp");
  f.diagram.exportTo(qx::com::ObjectRef(f.engine), inner);
  QFile a(qx::utils::hotspotMapName(bitmap)), b(qx::utils::hotspotMapName(inner));
  if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
    state.SkipWithError("the client's map differs from the map made inside");
}
BENCHMARK(FromAClientProcess)->Iterations(qx::bench::iterations(20))->Unit(benchmark::kMillisecond)->UseRealTime();

void FieldByFieldOverTheBus(benchmark::State& state) {
  Inside& f = inside();
  Client& c = client();
  if (!c.error.isEmpty()) return state.SkipWithError(c.error.toUtf8().constData());
  const QString map = f.dir.filePath("fields.hsp");
  qx::engine::ImfHotspotReader reader(c.imf);
  for (auto _ : state)
    if (!writeHotspotMapFile(reader, c.diagram.handle, c.diagram.left, c.diagram.top, c.diagram.scale, map))
      return state.SkipWithError("the map failed");
}
BENCHMARK(FieldByFieldOverTheBus)->Iterations(qx::bench::iterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();

// The serving process: the same diagram, its engine object on the bus; prints "<bus name>
// <diagram handle>".
int serve(int argc, char** argv, const QString& address) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const qint32 handle =
      openDiagram(qx::bench::openDiagramOfNodes(dir, kDiagramType, "Pictured", kEntity, kNodes, "Entity", nodeRect));
  const QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("bench-serve"));
  if (!connection.isConnected()) return 1;
  qx::com::remote::Endpoint endpoint(connection);
  const qx::com::ObjectRef engine(qx::com::makePtr<ImfEngine>());
  endpoint.setFactory([engine](const QString&) { return engine; });
  std::printf("%s %d\n", qPrintable(endpoint.uniqueName()), handle);
  std::fflush(stdout);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) return serve(argc, argv, QString::fromLocal8Bit(argv[2]));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  WallClockRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto measured = reporter.real.find("FromAClientProcess"), baseline = reporter.real.find("InsideTheProgram");
  if (measured != reporter.real.end() && baseline != reporter.real.end() && baseline->second > 0)
    std::printf("ClientVersusInside = %.2f (goal <= 1.50)\n", measured->second / baseline->second);
  clientSlot().reset();
  return 0;
}
