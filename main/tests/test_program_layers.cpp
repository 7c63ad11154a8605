// Layers, hidden symbols, highlighting and locks from the real program's tools: the sample open,
// a diagram opened from the explorer, symbols selected in its window, the tools of the command
// bars clicked, their dialogs worked by name. Each outcome is read on screen, in the printed
// page and the exported picture and, after a save, from the diagram as the store gives it back.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/tests/ProgramFixture.h"

#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/LayerFiles.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUndoStack>

namespace qx::main::test {
namespace {

using engine::DiagramLayers;
using engine::DiagramView;

class ProgramLayersTest : public ProgramFixture {
 protected:
  // A diagram of the sample with at least three nodes and a line; 0 when there is none.
  static qint32 diagramWithNodes() {
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return 0;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0})) {
      int nodes = 0, lines = 0;
      engine::DiagramDocument document;
      if (!document.load(ency->store(), d)) continue;
      for (const engine::DiagramSymbol& s : document.symbols()) (s.isLine() ? lines : nodes) += 1;
      if (nodes >= 3 && lines >= 1) return d;
    }
    return 0;
  }

  // The program started with the sample and a diagram opened from the explorer, maximised.
  DiagramView* openDiagram() {
    scriptOpen(sample, kPassword);
    const EntryOutcome start = Main({});
    EXPECT_FALSE(start.endNow) << "exit code " << start.exitCode;
    QMainWindow* window = mainWindow();
    if (!window) return nullptr;
    window->resize(1400, 900);
    window->show();
    settle();
    diagramId = diagramWithNodes();
    EXPECT_NE(diagramId, 0) << "the sample has no diagram with three nodes and a line";
    return openDiagramFromExplorer(diagramId);
  }

  qx::com::Ptr<QXToolbarTool> tool(qint32 command) {
    return state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
  }
  // A tool clicked as the user's click reaches it; false when it is missing or off.
  bool clickTool(qint32 command) {
    settle(120);  // the tools follow the selection at the main window's tick
    const qx::com::Ptr<QXToolbarTool> t = tool(command);
    if (!t || !t->Enabled()) return false;
    t->Control()->Execute();
    settle(120);
    return true;
  }
  bool checked(qint32 command) {
    settle(120);
    const qx::com::Ptr<QXToolbarTool> t = tool(command);
    return t && t->Checked();
  }

  // A click on a symbol alone (a click on an empty spot first), or added with Ctrl.
  static void click(DiagramView* view, qint32 symbol, Qt::KeyboardModifiers keys = {}) {
    if (!keys) {
      QPoint empty;
      for (int y = 5; y < view->viewport()->height() && empty.isNull(); y += 10)
        for (int x = 5; x < view->viewport()->width() && empty.isNull(); x += 10)
          if (!view->symbolAt(QPoint(x, y))) empty = QPoint(x, y);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->symbolViewRect(symbol).center());
    settle();
  }

  // Three nodes a click on their middle selects, the first with a line to another node.
  QList<qint32> pickNodes(DiagramView* view) {
    const engine::DiagramDocument& doc = view->diagram()->document;
    QList<qint32> connected, others;
    for (const engine::DiagramSymbol& s : doc.symbols()) {
      if (s.isLine() || view->symbolAt(view->symbolViewRect(s.handle).center()) != s.handle) continue;
      const bool hasLine = std::any_of(doc.symbols().cbegin(), doc.symbols().cend(), [&](const engine::DiagramSymbol& l) {
        return l.isLine() && (l.fromSymbol == s.ddId() || l.toSymbol == s.ddId()) && l.fromSymbol && l.toSymbol;
      });
      (hasLine ? connected : others) << s.handle;
    }
    QList<qint32> out = connected + others;
    return out.mid(0, 3);
  }

  // The lines touching a node.
  static QList<qint32> linesOf(const engine::DiagramDocument& doc, qint32 node) {
    QList<qint32> out;
    const qint32 id = doc.symbol(node)->ddId();
    for (const engine::DiagramSymbol& s : doc.symbols())
      if (s.isLine() && (s.fromSymbol == id || s.toSymbol == id)) out << s.handle;
    return out;
  }

  void save() {
    QAction* a = menuAction(mainWindow(), "File", "Save Diagram");
    ASSERT_TRUE(a && a->isEnabled());
    a->trigger();
    settle(200);
  }

  // The diagram as the store gives it back, read anew.
  engine::DiagramDocument reread() {
    engine::DiagramDocument doc;
    EXPECT_TRUE(doc.load(engine::EngineState::instance().encyclopedia()->store(), diagramId));
    return doc;
  }

  qint32 diagramId = 0;
};

// New Layer, Move to Layer, Show Layer, Hide Symbol, Lock Position, the Layer Manager and Lock
// Diagram from the tools; each an undo step, shown at once, and kept in the store.
TEST_F(ProgramLayersTest, LayersHiddenSymbolsAndLocksWorkFromTheToolsAndAreKeptInTheStore) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> nodes = pickNodes(view);
  ASSERT_EQ(nodes.size(), 3);
  const qint32 a = nodes[0], b = nodes[1], c = nodes[2];
  const qint32 aId = doc.symbol(a)->ddId(), bId = doc.symbol(b)->ddId(), cId = doc.symbol(c)->ddId();

  // Without layers of its own the diagram has layer 1: Show Layer 1 checked, Show Layer 2 off.
  EXPECT_TRUE(checked(749));
  EXPECT_FALSE(tool(751)->Enabled());

  // New Layer...: its dialog names it; it becomes the current layer.
  script[QStringLiteral("dlgLayerProperties")] = [](QDialog* d) {
    d->findChild<QLineEdit*>("txtName")->setText("Notes");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  int steps = view->undoStack()->count();
  ASSERT_TRUE(clickTool(53));
  EXPECT_TRUE(dialogs.contains("dlgLayerProperties"));
  ASSERT_EQ(DiagramLayers::layers(doc).size(), 2);
  EXPECT_EQ(DiagramLayers::layer(doc, 2).name, "Notes");
  EXPECT_EQ(DiagramLayers::currentLayer(doc), 2);
  EXPECT_EQ(view->undoStack()->count(), ++steps);

  // Move to Layer 2 of the selected node, then Show Layer 2 off: the node and its lines go from
  // the screen; the tool shows the layer hidden.
  click(view, a);
  ASSERT_TRUE(clickTool(735));
  EXPECT_EQ(DiagramLayers::layerOf(*doc.symbol(a)), 2);
  EXPECT_TRUE(checked(735));
  EXPECT_EQ(view->undoStack()->count(), ++steps);
  EXPECT_TRUE(checked(751));
  ASSERT_TRUE(clickTool(751));
  EXPECT_FALSE(checked(751));
  EXPECT_FALSE(view->item(a)->isVisible());
  for (const qint32 line : linesOf(doc, a)) EXPECT_FALSE(view->item(line)->isVisible());
  EXPECT_EQ(view->undoStack()->count(), ++steps);
  // Undone and redone, as one step each.
  view->undo();
  settle();
  EXPECT_TRUE(view->item(a)->isVisible());
  view->redo();
  settle();
  EXPECT_FALSE(view->item(a)->isVisible());

  // Hide Symbol: the node leaves the screen and the selection, and stays in the model.
  click(view, b);
  ASSERT_TRUE(clickTool(177));
  EXPECT_TRUE(doc.symbol(b)->data.hidden);
  EXPECT_FALSE(view->item(b)->isVisible());
  EXPECT_TRUE(view->diagram()->selection.isEmpty());
  EXPECT_TRUE(tool(178)->Enabled());

  // Lock Position: a drag leaves the node where it is; Unlock Position is on, Lock off.
  click(view, c);
  ASSERT_TRUE(clickTool(103));
  EXPECT_TRUE(engine::DiagramOps::isPositionLocked(view->diagramHandle(), c));
  EXPECT_FALSE(tool(103)->Enabled());
  EXPECT_TRUE(tool(187)->Enabled());
  const QRect before = engine::symbolRect(doc.symbol(c)->data);
  const QPoint from = view->symbolViewRect(c).center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(view->viewport(), from + QPoint(60, 40));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(60, 40));
  settle();
  EXPECT_EQ(engine::symbolRect(doc.symbol(c)->data), before);
  EXPECT_FALSE(view->statusMessage().isEmpty());
  // Aligning it with another node moves the other one only.
  engine::Error alignErr;
  ASSERT_TRUE(engine::DiagramOps::align(view->diagramHandle(), {c, a}, engine::DiagramOps::Alignment::Top, "Align Top",
                                        &alignErr))
      << alignErr.message.toStdString();
  EXPECT_EQ(engine::symbolRect(doc.symbol(c)->data), before);
  EXPECT_EQ(engine::symbolRect(doc.symbol(a)->data).top(), before.top());
  // A symbol made now goes to the current layer (2).
  const qint32 made = engine::DiagramOps::createSymbol(view->diagramHandle(), doc.symbol(c)->type(), "Made on layer 2", QRect());
  ASSERT_NE(made, 0);
  EXPECT_EQ(DiagramLayers::layerOf(*doc.symbol(made)), 2);
  EXPECT_FALSE(view->item(made)->isVisible()) << "layer 2 is hidden";
  ASSERT_TRUE(engine::DiagramOps::remove(view->diagramHandle(), made));

  // The Layer Manager lists the layers by name; a rename there is one change.
  script[QStringLiteral("dlgLayerManager")] = [](QDialog* d) {
    auto* table = d->findChild<QTableWidget*>("tblLayers");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 1)->text(), "Notes");
    EXPECT_EQ(table->item(1, 5)->text(), "1");  // one symbol on it
    table->item(1, 1)->setText("Annotations");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  ASSERT_TRUE(clickTool(404));
  EXPECT_EQ(DiagramLayers::layer(doc, 2).name, "Annotations") << dialogs.join(",").toStdString() << " | " << messages.join(" | ").toStdString();

  // Lock Diagram: said in the caption; the diagram refuses changes until unlocked.
  ASSERT_TRUE(clickTool(55));
  EXPECT_TRUE(checked(55));
  EXPECT_TRUE(view->window()->findChild<QMdiArea*>()->activeSubWindow()->windowTitle().contains("[Locked]"));
  EXPECT_FALSE(tool(53)->Enabled());
  EXPECT_EQ(tool(53)->DisabledReason(), "The diagram is locked: unlock it (Lock Diagram) to change it.");
  engine::Error refused;
  EXPECT_FALSE(engine::DiagramOps::rename(view->diagramHandle(), c, "Never", &refused));
  ASSERT_TRUE(clickTool(55));
  ASSERT_TRUE(clickTool(55));  // locked again: kept so with the diagram

  // Saved and read back from the store: layers with their names and members, the hidden
  // symbol, the position lock and the diagram's lock.
  save();
  const engine::DiagramDocument stored = reread();
  const QList<engine::DiagramLayer> layers = DiagramLayers::layers(stored);
  ASSERT_EQ(layers.size(), 2);
  EXPECT_EQ(layers[0].name, "Layer 1");
  EXPECT_EQ(layers[1].name, "Annotations");
  EXPECT_FALSE(layers[1].shown);
  EXPECT_EQ(DiagramLayers::layerOf(*stored.symbolById(aId)), 2);
  EXPECT_EQ(DiagramLayers::layerOf(*stored.symbolById(cId)), 1);
  EXPECT_TRUE(stored.symbolById(bId)->data.hidden);
  EXPECT_TRUE(DiagramLayers::positionLocked(*stored.symbolById(cId)));
  EXPECT_TRUE(DiagramLayers::diagramLocked(stored));
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Value FROM SymbolField WHERE ddId = %1 AND FieldId = %2")
                                  .arg(aId)
                                  .arg(engine::kSymbolLayerField)),
            "2");
}

// A diagram with a hidden layer and a hidden symbol: neither is printed (the PDF's text) nor
// drawn in the exported picture (its pixels); locked layers refuse selection; a hostile layer
// file is refused with its reason and changes nothing; a view with the neighbourhood of a node
// highlighted is kept as a picture.
TEST_F(ProgramLayersTest, HiddenPartsAreNeitherPrintedNorExportedAndLockedLayersAreNotSelectable) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const qint32 h = view->diagramHandle();
  const engine::DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> nodes = pickNodes(view);
  ASSERT_EQ(nodes.size(), 3);
  const qint32 a = nodes[0], b = nodes[1], c = nodes[2];
  // Names a page's text can be searched for.
  ASSERT_TRUE(engine::DiagramOps::rename(h, a, "Layeredaardvark"));
  ASSERT_TRUE(engine::DiagramOps::rename(h, b, "Hiddenbadger"));
  ASSERT_TRUE(engine::DiagramOps::rename(h, c, "Visiblecamel"));
  settle();
  const QRect aRect = engine::symbolRect(doc.symbol(a)->data), bRect = engine::symbolRect(doc.symbol(b)->data);
  const QRect cRect = engine::symbolRect(doc.symbol(c)->data);

  // The picture of the whole area at 1:1 with everything shown, to compare with.
  const QRect area = aRect.united(bRect).united(cRect).adjusted(-20, -20, 20, 20);
  const engine::DiagramExport picture(doc, engine::EngineState::instance().encyclopedia()->metamodel());
  const QString shownPng = qx::test::testRoot() + QStringLiteral("/shown.png");
  ASSERT_EQ(picture.writeImage(shownPng, area, area.size()), engine::IME_OK);

  // Node a to layer 2 (made by the move), layer 2 hidden; node b hidden.
  click(view, a);
  ASSERT_TRUE(clickTool(735));
  ASSERT_TRUE(clickTool(751));
  click(view, b);
  ASSERT_TRUE(clickTool(177));

  // Printed to PDF: the visible node's name is on the page, the hidden ones are not.
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  const QString pdf = qx::test::testRoot() + QStringLiteral("/layers.pdf");
  script[QStringLiteral("frmSaveFile")] = [&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(pdf);
    files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  };
  QAction* print = menuAction(mainWindow(), "File", "Print...");
  ASSERT_TRUE(print && print->isEnabled());
  print->trigger();
  settle(300);
  ASSERT_TRUE(QFileInfo::exists(pdf)) << "no PDF; messages: " << messages.join(" | ").toStdString();
  if (!pdftotext.isEmpty()) {
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Visiblecamel")) << text.toStdString();
    EXPECT_FALSE(text.contains("Layeredaardvark"));
    EXPECT_FALSE(text.contains("Hiddenbadger"));
  }

  // Exported as a picture again: where the hidden nodes were, (almost) nothing is drawn now;
  // the shown node is drawn as before.
  const QString png = qx::test::testRoot() + QStringLiteral("/layers.png");
  ASSERT_EQ(picture.writeImage(png, area, area.size()), engine::IME_OK);
  const QImage before(shownPng), after(png);
  ASSERT_FALSE(before.isNull() || after.isNull());
  auto inked = [&](const QImage& image, const QRect& r) {
    int count = 0;
    const QRect inImage = r.translated(-area.topLeft()).adjusted(-2, -2, 2, 2).intersected(image.rect());
    for (int y = inImage.top(); y <= inImage.bottom(); ++y)
      for (int x = inImage.left(); x <= inImage.right(); ++x)
        if (qGray(image.pixel(x, y)) < 200) ++count;
    return count;
  };
  ASSERT_GT(inked(before, aRect), 0);
  ASSERT_GT(inked(before, bRect), 0);
  // A line between shown nodes may cross a hidden node's box.
  EXPECT_LT(inked(after, aRect), inked(before, aRect) / 4);
  EXPECT_LT(inked(after, bRect), inked(before, bRect) / 4);
  EXPECT_GT(inked(after, cRect), inked(before, cRect) / 2);

  // A locked layer: its symbols cannot be selected by a click.
  ASSERT_TRUE(clickTool(751));  // layer 2 shown again
  ASSERT_TRUE(view->item(a)->isVisible());
  engine::DiagramOps::clearSelection(h);
  // Next and Previous Layer step the current layer (where new symbols go); Previous is off on
  // the first.
  EXPECT_EQ(DiagramLayers::currentLayer(doc), 1);
  EXPECT_FALSE(tool(104)->Enabled());
  EXPECT_EQ(tool(104)->DisabledReason(), "The current layer is the diagram's first.");
  ASSERT_TRUE(clickTool(105));
  EXPECT_EQ(DiagramLayers::currentLayer(doc), 2);
  ASSERT_TRUE(clickTool(104));
  EXPECT_EQ(DiagramLayers::currentLayer(doc), 1);
  ASSERT_TRUE(clickTool(209));  // every layer but the current one locked
  EXPECT_TRUE(checked(209));
  EXPECT_TRUE(DiagramLayers::layer(doc, 2).locked);
  click(view, a);
  EXPECT_FALSE(engine::DiagramOps::isSelected(h, a));
  click(view, c);
  EXPECT_TRUE(engine::DiagramOps::isSelected(h, c));
  ASSERT_TRUE(clickTool(209));
  EXPECT_FALSE(DiagramLayers::layer(doc, 2).locked);

  // Import Layers of a file with a document type declaration: refused with the reason; the
  // diagram's layers are as they were.
  const QList<engine::DiagramLayer> layersBefore = DiagramLayers::layers(doc);
  const QString hostile = qx::test::testRoot() + QStringLiteral("/hostile.qxlayers");
  QFile out(hostile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("<?xml version=\"1.0\"?><!DOCTYPE QXLayers [<!ENTITY x \"boom\">]>"
            "<QXLayers version=\"1\"><Layer number=\"1\" name=\"&x;\"/></QXLayers>");
  out.close();
  script[QStringLiteral("frmOpenFile")] = [&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(hostile);
    files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
  };
  messages.clear();
  ASSERT_TRUE(clickTool(2682));
  EXPECT_TRUE(messages.join(" ").contains("document type declaration")) << messages.join(" | ").toStdString();
  EXPECT_EQ(DiagramLayers::layers(doc), layersBefore);

  // Export Layers then Import Layers of the file written: the same layers.
  const QString exported = qx::test::testRoot() + QStringLiteral("/exported.qxlayers");
  script[QStringLiteral("frmSaveFile")] = [&](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(exported);
    files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  };
  ASSERT_TRUE(clickTool(2681));
  engine::LayerFile read;
  QString why;
  ASSERT_TRUE(engine::readLayerFile(exported, &read, &why)) << why.toStdString();
  EXPECT_EQ(read.layers, layersBefore);

  // The Layer Report lists what each layer holds in a grid window.
  ASSERT_TRUE(clickTool(5884));

  // Highlight Connected Symbols with the pointer over the node with a line: the node, its lines
  // and their other ends are highlighted. The view is kept as a picture for a look.
  ASSERT_TRUE(clickTool(269));
  EXPECT_TRUE(checked(269));
  EXPECT_FALSE(checked(287));
  QTest::mouseMove(view->viewport(), view->symbolViewRect(a).center());
  settle();
  const QList<qint32> lit = view->highlightedSymbols();
  EXPECT_TRUE(lit.contains(a));
  for (const qint32 line : linesOf(doc, a)) EXPECT_TRUE(lit.contains(line));
  // For the picture: layer 2 hidden, the pointer over a shown node with lines.
  ASSERT_TRUE(clickTool(751));
  qint32 centre = c;
  for (const engine::DiagramSymbol& s : doc.symbols())
    if (!s.isLine() && view->item(s.handle)->isVisible() && !linesOf(doc, s.handle).isEmpty() &&
        view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle) {
      centre = s.handle;
      break;
    }
  QTest::mouseMove(view->viewport(), view->symbolViewRect(centre).center());
  settle();
  EXPECT_TRUE(view->highlightedSymbols().contains(centre));
  saveShot(view->window(), "layers-highlighted.png");
  ASSERT_TRUE(clickTool(287));
  EXPECT_TRUE(view->highlightedSymbols().isEmpty());

  // Pan: a drag moves the view, not the symbol under it.
  ASSERT_TRUE(clickTool(351));
  EXPECT_TRUE(view->isPanning());
  const QRect cBefore = engine::symbolRect(doc.symbol(c)->data);
  const QPoint at = view->symbolViewRect(c).center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseMove(view->viewport(), at + QPoint(30, 30));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at + QPoint(30, 30));
  settle();
  EXPECT_EQ(engine::symbolRect(doc.symbol(c)->data), cBefore);
  ASSERT_TRUE(clickTool(351));
  EXPECT_FALSE(view->isPanning());
}

// The layer file reader refuses every file that breaks a rule, with its reason.
TEST(LayerFiles, AMalformedOrHostileFileIsRefusedWithItsReason) {
  const struct {
    const char* name;
    QByteArray text;
    const char* reason;
  } cases[] = {
      {"document type", "<!DOCTYPE QXLayers SYSTEM \"x.dtd\"><QXLayers version=\"1\"/>", "document type"},
      {"entity", "<QXLayers version=\"1\"><Layer number=\"1\" name=\"&amp;x\"/>&x;</QXLayers>", ""},
      {"not ours", "<Other/>", "not a layer file"},
      {"version", "<QXLayers version=\"2\"><Layer number=\"1\" name=\"A\"/></QXLayers>", "version"},
      {"number too large", "<QXLayers version=\"1\"><Layer number=\"34\" name=\"A\"/></QXLayers>", "from 1 to 33"},
      {"number twice", "<QXLayers version=\"1\"><Layer number=\"2\" name=\"A\"/><Layer number=\"2\" name=\"B\"/></QXLayers>",
       "twice"},
      {"same name", "<QXLayers version=\"1\"><Layer number=\"1\" name=\"A\"/><Layer number=\"2\" name=\"a\"/></QXLayers>",
       "named"},
      {"empty name", "<QXLayers version=\"1\"><Layer number=\"1\" name=\" \"/></QXLayers>", "needs a name"},
      {"bad flag", "<QXLayers version=\"1\"><Layer number=\"1\" name=\"A\" shown=\"yes\"/></QXLayers>", "not 0 or 1"},
      {"current missing", "<QXLayers version=\"1\" current=\"3\"><Layer number=\"1\" name=\"A\"/></QXLayers>", "current"},
      {"no layers", "<QXLayers version=\"1\"/>", "no layer"},
      {"unclosed", "<QXLayers version=\"1\"><Layer number=\"1\" name=\"A\">", ""},
  };
  for (const auto& c : cases) {
    engine::LayerFile file;
    file.current = 99;
    QString why;
    EXPECT_FALSE(engine::parseLayerFile(c.text, &file, &why)) << c.name;
    EXPECT_FALSE(why.isEmpty()) << c.name;
    EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.name << ": " << why.toStdString();
    EXPECT_EQ(file.current, 99) << c.name << ": the result is left alone";
  }
  // Too large, read from a file.
  const QString big = qx::test::testRoot() + QStringLiteral("/big.qxlayers");
  QFile out(big);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("<QXLayers version=\"1\">" + QByteArray(engine::kLargestLayerFile, ' ') + "</QXLayers>");
  out.close();
  engine::LayerFile file;
  QString why;
  EXPECT_FALSE(engine::readLayerFile(big, &file, &why));
  EXPECT_TRUE(why.contains("at most")) << why.toStdString();
  // What is written is read back.
  const QList<engine::DiagramLayer> layers{{1, "Layer 1", true, false, true}, {5, "Notes <&>", false, true, false}};
  ASSERT_TRUE(engine::parseLayerFile(engine::layerFileText(layers, 5), &file, &why)) << why.toStdString();
  EXPECT_EQ(file.layers, layers);
  EXPECT_EQ(file.current, 5);
}

}  // namespace
}  // namespace qx::main::test
