// The first steps of a user's road: open the sample encyclopedia, paint the explorer with every
// type expanded and paint the sample's largest diagram, against opening the same SQLite file and
// painting a plain QTreeView (a QStandardItemModel of the same types and names) and a plain
// QGraphicsScene (a rectangle, a name and a line for each symbol) filled by plain queries.
// Goal: the program's road costs at most three times the plain one; RoadVersusPlain reports the
// ratio (the median over alternating turns).
#include "bench/BenchMedian.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/TreeBrowserModel.h"
#include "platform/engine/diagramview/DiagramView.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace qx::engine;

namespace {

// Both roads paint at these sizes, so they fill the same number of pixels and the ratio compares
// like with like.
const QSize kExplorerSize(300, 700), kDiagramSize(1200, 900);

// Both roads work on one private copy of the sample, so the original file is not touched. The
// temporary directory deletes the copy when the fixture is destroyed.
struct Fixture {
  QTemporaryDir dir;
  QString file;
  qint32 diagramId = 0;  // the diagram with the most symbols
  Fixture() {
    file = dir.path() + "/Sample.qxe";
    QFile::copy(sampleEncyclopediaPath(), file);
    // QFile::copy carries over the source's permissions, which may be read-only; the plain road
    // opens the copy for reading and writing, so the owner needs both.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // Each Class 2 row counts towards its diagram, whether it is later drawn as a box or a line.
    // Diagrams with 12, 40 and 7 such rows yield the one with 40.
    sqlite3_prepare_v2(db,
                       "SELECT DiagramId FROM Entity WHERE Class = 2 AND Deleted = 0 "
                       "GROUP BY DiagramId ORDER BY COUNT(*) DESC LIMIT 1",
                       -1, &st, nullptr);
    // A query that failed to prepare leaves st null; stepping it then returns an error code, so
    // diagramId stays 0 and the check below ends the run.
    if (sqlite3_step(st) == SQLITE_ROW) diagramId = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!diagramId) qFatal("the sample has no diagram");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// render() draws straight into the image, so the widget need not be shown and no paint event waits
// for an event loop. The image takes the widget's current size, so callers resize first.
void paint(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

// The whole scene is scaled to fit the image with its proportions kept: a scene 2400 by 900 is
// drawn at min(1200/2400, 900/900) = 0.5.
void paint(QGraphicsScene& scene) {
  QImage image(kDiagramSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the scene paints only where it has items.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  scene.render(&p, QRectF(QPointF(0, 0), QSizeF(kDiagramSize)), scene.itemsBoundingRect());
  benchmark::DoNotOptimize(image.constBits());
}

// One turn of the program's road; the error's text, or empty.
QString programRoad() {
  Fixture& f = fixture();
  EngineState& engine = EngineState::instance();
  {
    OpenOptions options;
    options.auditId = "SAMPLE";
    Error err;
    if (!engine.openEncyclopedia(f.file, options, &err)) return err.message;
    {
      // The tree and the view live in an inner block so that, at the end of a normal turn, they
      // are destroyed before the encyclopedia closes.
      QXTreeBrowser tree;
      tree.resize(kExplorerSize);
      qint16 collection = 0;
      tree.LoadTree(collection);
      TreeBrowserModel* model = tree.model();
      const QModelIndex root = model->rootIndex();
      for (int r = 0; r < model->rowCount(root); ++r) {
        // One fetchMore may bring only part of a type's rows, so it repeats until the model has no
        // more; only then is the type expanded.
        const QModelIndex type = model->index(r, 0, root);
        while (model->canFetchMore(type)) model->fetchMore(type);
        tree.view()->expand(type);
      }
      paint(tree);

      DiagramView view;
      view.resize(kDiagramSize);
      // A handle of 0 means the diagram did not open; the encyclopedia is then closed before the
      // message is returned.
      const qint32 h = engine.openDiagram(f.diagramId, false, 0, &err);
      if (!h) {
        engine.closeEncyclopedia();
        return err.message;
      }
      view.attach(h);
      paint(view);
      // The view lets go of the handle before the diagram behind it is closed.
      view.attach(0);
      engine.closeDiagram(h);
    }
    engine.closeEncyclopedia();
  }
  return {};
}

void OpenTheSampleAndPaintExplorerAndDiagram(benchmark::State& state) {
  for (auto _ : state)
    if (const QString error = programRoad(); !error.isEmpty()) {
      state.SkipWithError(qPrintable(error));
      return;
    }
}
BENCHMARK(OpenTheSampleAndPaintExplorerAndDiagram)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(1.0));

// One turn of the plain road; false when the file does not open.
bool plainRoad() {
  Fixture& f = fixture();
  {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    {
      // The explorer: each definition type with its definitions, by name.
      QStandardItemModel model;
      QMap<int, QStandardItem*> types;
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db,
                         "SELECT Class, Type, Name FROM Entity WHERE Class <> 2 AND Deleted = 0 "
                         "ORDER BY Class, Type, NameKey",
                         -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        // Class and type are packed into one key: class 3, type 11 gives 300011. Keys stay
        // distinct while types lie between 0 and 99999.
        const int key = sqlite3_column_int(st, 0) * 100000 + sqlite3_column_int(st, 1);
        // operator[] inserts a null pointer for a new key, and the reference lets the assignment
        // below fill that map entry. The model owns the items; the map only finds them.
        QStandardItem*& type = types[key];
        if (!type) {
          type = new QStandardItem(QStringLiteral("Type %1").arg(sqlite3_column_int(st, 1)));
          model.appendRow(type);
        }
        type->appendRow(new QStandardItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))));
      }
      sqlite3_finalize(st);
      QTreeView tree;
      tree.setHeaderHidden(true);
      tree.setModel(&model);
      tree.resize(kExplorerSize);
      tree.expandAll();
      paint(tree);

      // The diagram: each symbol's box and name, each line's points.
      QGraphicsScene scene;
      // ZOrder sorts back to front: among items of equal z value, the scene draws later additions
      // on top.
      sqlite3_prepare_v2(db,
                         "SELECT e.ddId, e.Name, s.X, s.Y, s.CX, s.CY FROM Entity e JOIN SymbolData s "
                         "ON s.ddId = e.ddId AND s.WID = e.WID WHERE e.Class = 2 AND e.Deleted = 0 "
                         "AND e.DiagramId = ?1 ORDER BY e.ZOrder",
                         -1, &st, nullptr);
      sqlite3_bind_int(st, 1, f.diagramId);
      sqlite3_stmt* points = nullptr;
      // Prepared once and run again for each symbol with a new ddId.
      sqlite3_prepare_v2(db, "SELECT X, Y FROM LinePoint WHERE ddId = ?1 ORDER BY Seq", -1, &points, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        sqlite3_bind_int(points, 1, sqlite3_column_int(st, 0));
        QPainterPath path;
        int n = 0;
        while (sqlite3_step(points) == SQLITE_ROW) {
          const QPointF p(sqlite3_column_int(points, 0), sqlite3_column_int(points, 1));
          // The first point starts the path and later ones extend it: three points make one move
          // and two line segments, with n ending at 3.
          n++ ? path.lineTo(p) : path.moveTo(p);
        }
        // SQLite refuses to bind to a statement that has been stepped and not reset, so this must
        // come before the next symbol's bind.
        sqlite3_reset(points);
        // A symbol with stored points is drawn as a line, without box or name; one with none falls
        // through to the box.
        if (n) {
          scene.addPath(path, QPen(QColor("#0D47A1")));
          continue;
        }
        // CX and CY are width and height: 100, 50, 80, 40 spans x 100 to 180 and y 50 to 90.
        const QRectF box(sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), sqlite3_column_int(st, 4),
                         sqlite3_column_int(st, 5));
        scene.addRect(box, QPen(QColor("#0D47A1")), QBrush(QColor("#E8EAF6")));
        auto* name = scene.addSimpleText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        name->setPos(box.topLeft() + QPointF(4, 4));
      }
      // Both statements go before sqlite3_close, which refuses to close a connection that still
      // has unfinalized statements.
      sqlite3_finalize(points);
      sqlite3_finalize(st);
      paint(scene);
    }
    sqlite3_close(db);
  }
  return true;
}

void OpenTheFileAndPaintAPlainTreeAndScene(benchmark::State& state) {
  for (auto _ : state)
    if (!plainRoad()) {
      state.SkipWithError("open");
      return;
    }
}
BENCHMARK(OpenTheFileAndPaintAPlainTreeAndScene)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(1.0));

// Both roads in alternating turns, so that both see the same machine state: the ratio is the
// median over the turns.
void RoadVersusPlain(benchmark::State& state) {
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!plainRoad()) {
      state.SkipWithError("open");
      return;
    }
    const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    if (const QString error = programRoad(); !error.isEmpty()) {
      state.SkipWithError(qPrintable(error));
      return;
    }
    const double program = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Seconds over seconds: 0.05 for the program and 0.02 for the plain road give 2.5. The floor
    // of 1e-9 prevents division by zero.
    ratios.push_back(program / std::max(plain, 1e-9));
  }
  state.counters["ratio"] = qx::bench::median(ratios);
  // The goal is only reported beside the ratio; exceeding it does not fail the run.
  state.counters["goal"] = 3;
}
BENCHMARK(RoadVersusPlain)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(15));

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when QApplication is constructed, so the default must be set
  // before that. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EngineState::instance().closeEncyclopedia();
  return 0;
}
