// utils/pictures: the hotspot map of a diagram with 2,000 nodes (a third of them embedded in
// another) and 1,000 lines, written by WriteHotspotMap, against the same IQXImf calls made in a
// plain loop that writes the same elements with QXmlStreamWriter (goal: at most 1.5 times as
// long). Both read through a stand-in IQXImf object by member name.
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"
#include "utils/pictures/HotspotMap.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/vb/Conversions.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// Answers the engine's symbol calls from a fixed in-memory list and times two writers of a hotspot
// map against it. The list is built on first use and serves both sides, so they read the same
// diagram through the same by-name calls. plainLoop enumerates the symbols, writes lines as they
// come, collects nodes with their embedding depth, and writes those in a second pass. The shared
// fixture runs each writer once before either is measured, and main hands the two case names to
// the ratio runner with the bound.
struct Symbol {
  qint32 id;
  bool line;
  qint32 embeddedBy;  // 0: none
};

// Nodes take the first identities and lines follow. Every third node is embedded in the one before
// it: node 6 lies in node 5. Since that container is never a multiple of three, embedding is one
// level deep.
std::vector<Symbol>& symbols() {
  static std::vector<Symbol> list = [] {
    std::vector<Symbol> s;
    const int nodes = qx::bench::scaled(2000, 20);
    const int lines = qx::bench::scaled(1000, 10);
    for (int i = 1; i <= nodes; ++i) s.push_back({i, false, i % 3 == 0 ? i - 1 : 0});
    for (int i = 1; i <= lines; ++i) s.push_back({nodes + i, true, 0});
    return s;
  }();
  return list;
}

// Identities run from 1 without gaps, so a symbol is found by its identity.
const Symbol* symbolOf(qint32 id) {
  const auto& list = symbols();
  // Identity 0 and the one past the end both give null; the latter is what ends the enumeration in
  // QXFindSymbol.
  return id >= 1 && id <= qint32(list.size()) ? &list[size_t(id - 1)] : nullptr;
}

class BenchImf : public qx::com::Object {
  Q_OBJECT
 public:
  // Enumerates by identity: the caller passes the last one found, or 0 to start, and gets the
  // next. A non-zero result means there are no more.
  Q_INVOKABLE qint32 QXFindSymbol(qint32& h, qint32& previous, const QString& name, qint32& type, qint32& found) {
    Q_UNUSED(h);
    Q_UNUSED(name);
    Q_UNUSED(type);
    if (!symbolOf(previous + 1)) return 1;
    found = previous + 1;
    return 0;
  }
  Q_INVOKABLE qint32 QXOpenSymbol(qint32& h, qint32& id, qint32& symbol) {
    Q_UNUSED(h);
    symbol = id;
    return symbolOf(id) ? 0 : 3;
  }
  Q_INVOKABLE qint32 QXOpenSymbolById(qint32& h, qint32& id, qint32& symbol) { return QXOpenSymbol(h, id, symbol); }
  Q_INVOKABLE qint32 QXGetSymbolField(qint32& h, qint32& symbol, qint32 field, QString& value, qint32 max) {
    Q_UNUSED(h);
    Q_UNUSED(max);
    const Symbol* s = symbolOf(symbol);
    if (!s) return 3;
    switch (field) {
      case 0: value = s->line ? QStringLiteral("20") : QStringLiteral("10"); break;
      case 2:
      // Places symbols on a grid of 50 columns with a step of 20. Symbol 120 has remainder 20 and
      // quotient 2, so the text is "500 140".
      case 20: value = QString::number(100 + s->id % 50 * 20) + u' ' + QString::number(100 + s->id / 50 * 20); break;
      case 3:
      case 19: value = QStringLiteral("15 10"); break;
      case 4: value = s->line ? QStringLiteral("0x0001") : QStringLiteral("0x0000"); break;
      case 23: value = QStringLiteral("Symbol ") + QString::number(s->id); break;
      case 42: value = QString::number(s->id); break;
      default: return 3;
    }
    return 0;
  }
  Q_INVOKABLE qint32 QXCloseSymbol(qint32& h, qint32& symbol) {
    Q_UNUSED(h);
    Q_UNUSED(symbol);
    return 0;
  }
  // Only relation 29 has an answer, and at most one per symbol: asking again with the found
  // identity as previous returns 1, which ends the caller's loop.
  Q_INVOKABLE qint32 QXFindRelatedId(qint32& previous, qint32 relation, qint32& id, qint32& found) {
    if (relation != 29 || previous != 0) return 1;
    const Symbol* s = symbolOf(id);
    if (!s || s->embeddedBy == 0) return 1;
    found = s->embeddedBy;
    return 0;
  }
};

constexpr qint32 kHandle = 1;

qint32 call(const qx::com::ObjectRef& imf, const char* member, QVariantList& args) {
  return qx::vb::CLng(qx::com::call(imf, member, args));
}

QString field(const qx::com::ObjectRef& imf, qint32 symbol, qint32 id, qint32 max) {
  // The value comes back in the argument list itself, at position 3, so the list has to be a named
  // variable that outlives the call.
  QVariantList a{kHandle, symbol, id, QString(), max};
  call(imf, "QXGetSymbolField", a);
  return a[3].toString();
}

// The same calls in a plain loop: lines at once, nodes after, deepest first.
void plainLoop(const qx::com::ObjectRef& imf, const QString& file) {
  struct Node {
    qint32 id, depth;
  };
  std::vector<Node> nodes;
  QFile out(file);
  out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QXmlStreamWriter w(&out);
  w.writeStartElement(QStringLiteral("Hotspotmap"));
  auto write = [&](qint32 symbol, qint32 id, bool line) {
    const QStringList loc = field(imf, symbol, line ? 20 : 2, 500).split(u' ');
    const QStringList size = field(imf, symbol, line ? 19 : 3, 500).split(u' ');
    w.writeStartElement(QStringLiteral("Symbol"));
    w.writeAttribute(QStringLiteral("DDID"), QString::number(id));
    w.writeAttribute(QStringLiteral("Name"), field(imf, symbol, 23, 81));
    w.writeAttribute(QStringLiteral("TypeNumber"), field(imf, symbol, 0, 81));
    // The location is used as the right bottom corner and the size is subtracted from it: "500
    // 140" with "15 10" gives left 485 and top 130.
    w.writeAttribute(QStringLiteral("Left"), QString::number(loc[0].toInt() - size[0].toInt()));
    w.writeAttribute(QStringLiteral("Top"), QString::number(loc[1].toInt() - size[1].toInt()));
    w.writeAttribute(QStringLiteral("Right"), loc[0]);
    w.writeAttribute(QStringLiteral("Bottom"), loc[1]);
    QVariantList related{0, 4, id, 0};
    call(imf, "QXFindRelatedId", related);
    w.writeEndElement();
  };
  qint32 previous = 0;
  qint32 maxDepth = 0;
  for (;;) {
    QVariantList find{kHandle, previous, QString(), 0, 0};
    if (call(imf, "QXFindSymbol", find) != 0) break;
    const qint32 found = find[4].toInt();
    QVariantList open{kHandle, found, 0};
    if (call(imf, "QXOpenSymbol", open) == 0) {
      const qint32 symbol = open[2].toInt();
      const bool line = field(imf, symbol, 4, 500) == QLatin1String("0x0001");
      const qint32 id = field(imf, symbol, 42, 255).toInt();
      if (line) {
        write(symbol, id, true);
      } else {
        // Every identity found is asked in turn, each until the engine answers non-zero.
        std::vector<qint32> chain{id};
        qint32 depth = 1;
        // The chain grows while it is walked. Node 6 adds 5, node 5 adds nothing, and the loop
        // leaves depth at 3; a node without a container ends at 2. The limit of 256 ends the walk
        // even if embeddings formed a circle.
        for (; depth <= qint32(chain.size()) && depth < 256; ++depth) {
          for (qint32 prev = 0;;) {
            QVariantList rel{prev, 29, chain[size_t(depth - 1)], 0};
            if (call(imf, "QXFindRelatedId", rel) != 0) break;
            prev = rel[3].toInt();
            chain.push_back(prev);
          }
        }
        nodes.push_back({id, depth});
        maxDepth = std::max(maxDepth, depth);
      }
      QVariantList close{kHandle, symbol};
      call(imf, "QXCloseSymbol", close);
    }
    // Advances outside the open check, so a symbol that can't be opened is passed over instead of
    // being found again forever.
    previous = found;
  }
  // Going down from the greatest depth writes an embedded node before its container, and nodes of
  // equal depth stay in the order found.
  for (qint32 depth = maxDepth; depth >= 0; --depth)
    for (const Node& n : nodes) {
      if (n.depth != depth) continue;
      // The first pass closed each symbol after reading it, so the node is opened again by its
      // identity.
      QVariantList open{kHandle, n.id, 0};
      if (call(imf, "QXOpenSymbolById", open) != 0) continue;
      write(open[2].toInt(), n.id, false);
      QVariantList close{kHandle, open[2]};
      call(imf, "QXCloseSymbol", close);
    }
  w.writeEndElement();
}

struct Fixture {
  QTemporaryDir dir;
  qx::com::ObjectRef imf{qx::com::makePtr<BenchImf>()};
  // One run of each first, so that neither measured run pays for the member lookups cached on
  // first use or for creating the files.
  Fixture() {
    plainLoop(imf, dir.path() + "/plain.hsp");
    qx::utils::WriteHotspotMap(kHandle, dir.path() + "/map.bmp", 0, 0, 2000, 2000, 1.0, imf);
  }
};

// Built on the first call and shared by both benchmarks, so the warm-up runs happen once, outside
// the timed loops.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_WriteHotspotMap(benchmark::State& state) {
  Fixture& fx = fixture();
  const QString bitmap = fx.dir.path() + "/map.bmp";
  for (auto _ : state) {
    if (qx::utils::WriteHotspotMap(kHandle, bitmap, 0, 0, 2000, 2000, 1.0, fx.imf) != 0)
      state.SkipWithError("the map was not written");
  }
}

void BM_PlainLoopWithStreamWriter(benchmark::State& state) {
  Fixture& fx = fixture();
  const QString file = fx.dir.path() + "/plain.hsp";
  for (auto _ : state) plainLoop(fx.imf, file);
}

BENCHMARK(BM_WriteHotspotMap)->Iterations(qx::bench::iterations(1))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopWithStreamWriter)->Iterations(qx::bench::iterations(1))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  // The names are built with the same iteration count of 1 that the registrations pass to
  // iterations(), so the two places have to change together.
  return qx::bench::runRatios(argc, argv,
                              {{caseName("BM_WriteHotspotMap", 1), caseName("BM_PlainLoopWithStreamWriter", 1),
                                "hotspot map / stream writer loop", 1.5}});
}

#include "bench_hotspot_map.moc"
