// A font and a fill given to 1,000 selected symbols, each one undo step, then both undone and
// redone: through the engine's format change on a diagram shown in the diagram control (the
// change the Font... and Fill... commands make once their dialogs are answered), against the
// same change made directly on a plain QGraphicsScene of as many rectangle items with a
// QUndoStack. After the changes and after the redo the diagram is drawn, as the user then
// sees it. Goal: the control costs at most three times the plain scene (processor time; the
// ratio is printed at the end).
#include "bench/BenchDiagramView.h"
#include "bench/BenchRatio.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/SymbolFormat.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qx::engine;

namespace {

const int kNodes = qx::bench::scaled(1000, 20);
constexpr int kColumns = 40;
constexpr qint32 kDiagramType = 2, kEntity = 50;  // application systems
const QSize kTarget(1600, 1000);
const SymbolFont kFont{QStringLiteral("Sans"), 140, 2};
constexpr qint32 kFill = 0x336699;

QRect nodeRect(int i) { return qx::bench::gridRect(i, kColumns); }

void render(QGraphicsScene& scene) { qx::bench::renderInto(scene, kTarget); }

struct Fixture {
  QTemporaryDir dir;
  DiagramView view;
  qint32 handle = 0;
  QList<qint32> all;

  Fixture() {
    const qint32 diagramId = qx::bench::openDiagramOfNodes(dir, kDiagramType, "Formatted", kEntity, kNodes, "System", nodeRect);
    handle = qx::bench::showInView(diagramId, view);
    for (const DiagramSymbol& sym : EngineState::instance().diagram(handle)->document.symbols()) all << sym.handle;
    DiagramOps::setSelection(handle, all);
  }

  void apply(const QString& text, const std::function<void(SymbolFormat&)>& change, qint32 part) {
    Error err;
    const bool done = DiagramOps::changeSymbols(
        handle, EngineState::instance().diagram(handle)->selection,
        [&](DiagramSymbol& sym, Error*) {
          SymbolFormat f = formatOf(sym);
          change(f);
          applyFormat(sym, f, part);
          return true;
        },
        text, &err);
    if (!done) qFatal("the format was refused");
  }
};

std::unique_ptr<Fixture> made;
Fixture& fixture() {
  if (!made) made = std::make_unique<Fixture>();
  return *made;
}

void FontAndFillOnTheDiagramControl(benchmark::State& state) {
  Fixture& f = fixture();
  EngineMenus& menus = EngineMenus::instance();
  for (auto _ : state) {
    f.apply(QStringLiteral("Font"), [](SymbolFormat& v) { v.font = kFont; }, kFormatFont);
    f.apply(QStringLiteral("Fill"), [](SymbolFormat& v) { v.fill = SymbolColour{true, kFill}; }, kFormatColours);
    render(*f.view.scene());
    for (const qint32 command : {kCommandUndo, kCommandUndo, kCommandRedo, kCommandRedo})
      if (menus.execute(command) != IME_OK) state.SkipWithError("undo or redo refused");
    render(*f.view.scene());
    // Back to the start for the next round (the next change drops the redo steps).
    menus.execute(kCommandUndo);
    menus.execute(kCommandUndo);
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(FontAndFillOnTheDiagramControl)->Unit(benchmark::kMillisecond);

// Gives the items a font (their texts) or a brush on redo, the earlier ones back on undo.
class FontItems : public QUndoCommand {
 public:
  FontItems(QList<QGraphicsSimpleTextItem*> items, QFont font) : items_(std::move(items)), font_(std::move(font)) {
    for (QGraphicsSimpleTextItem* item : std::as_const(items_)) before_ << item->font();
  }
  void redo() override {
    for (QGraphicsSimpleTextItem* item : std::as_const(items_)) item->setFont(font_);
  }
  void undo() override {
    for (qsizetype i = 0; i < items_.size(); ++i) items_[i]->setFont(before_[i]);
  }

 private:
  QList<QGraphicsSimpleTextItem*> items_;
  QFont font_;
  QList<QFont> before_;
};

class FillItems : public QUndoCommand {
 public:
  FillItems(QList<QGraphicsRectItem*> items, QBrush brush) : items_(std::move(items)), brush_(std::move(brush)) {
    for (QGraphicsRectItem* item : std::as_const(items_)) before_ << item->brush();
  }
  void redo() override {
    for (QGraphicsRectItem* item : std::as_const(items_)) item->setBrush(brush_);
  }
  void undo() override {
    for (qsizetype i = 0; i < items_.size(); ++i) items_[i]->setBrush(before_[i]);
  }

 private:
  QList<QGraphicsRectItem*> items_;
  QBrush brush_;
  QList<QBrush> before_;
};

void FontAndFillOnAPlainScene(benchmark::State& state) {
  QGraphicsScene scene;
  QList<QGraphicsRectItem*> boxes;
  QList<QGraphicsSimpleTextItem*> texts;
  for (int i = 0; i < kNodes; ++i) {
    auto* r = scene.addRect(nodeRect(i), QPen(QColor("#0D47A1")), QBrush(QColor("#E8EAF6")));
    auto* t = scene.addSimpleText(QStringLiteral("System %1").arg(i));
    t->setParentItem(r);
    boxes << r;
    texts << t;
  }
  QFont font(kFont.face);
  font.setPointSizeF(kFont.height / 10.0);
  font.setBold(true);
  QUndoStack stack;
  for (auto _ : state) {
    stack.push(new FontItems(texts, font));
    stack.push(new FillItems(boxes, QBrush(QColor(0x99, 0x66, 0x33))));
    render(scene);
    stack.undo();
    stack.undo();
    stack.redo();
    stack.redo();
    render(scene);
    stack.undo();
    stack.undo();
  }
  state.counters["symbols"] = kNodes;
}
BENCHMARK(FontAndFillOnAPlainScene)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, "FontAndFillOnTheDiagramControl", "FontAndFillOnAPlainScene",
                                      "font and fill with undo and redo in the diagram control / plain scene", 3, [] {
                                        EngineMenus::instance().destroy();
                                        EngineState::instance().closeEncyclopedia();
                                        made.reset();
                                      });
}
