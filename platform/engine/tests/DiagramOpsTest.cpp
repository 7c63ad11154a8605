// The one road for diagram changes: symbols and lines made, moved, connected, renamed and
// removed with the shell's notifications; undo records that survive saves; field texts;
// diagrams opened in the shell's windows.
#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/EngineState.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

class DiagramOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ency = newEncyclopedia(QString("%1.qxe").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(ency);
    state().setHost(&host_);
    ASSERT_TRUE(state().adoptEncyclopedia(std::move(ency)));
    Error err;
    dgm_ = state().createDiagram("Orders", kProcessDiagram, 0, &err);
    ASSERT_TRUE(dgm_) << text(err);
    host_.clear();
  }
  void TearDown() override { state().reset(); }

  static EngineState& state() { return EngineState::instance(); }
  DiagramDocument& doc() { return state().diagram(dgm_)->document; }
  ModelStore& store() { return state().encyclopedia()->store(); }
  qint32 node(qint32 type, const QString& name, QRect r) {
    Error err;
    const qint32 h = DiagramOps::createSymbol(dgm_, type, name, r, &err);
    EXPECT_TRUE(h) << text(err);
    return h;
  }
  QRect rectOf(qint32 h) { return symbolRect(doc().symbol(h)->data); }
  QList<QPoint> pointsOf(qint32 h) {
    QList<QPoint> out;
    for (const LinePoint& p : doc().symbol(h)->points) out << QPoint(p.x, p.y);
    return out;
  }

  RecordingEngineHost host_;
  qint32 dgm_ = 0;
};

// Records what observers hear.
struct Watcher : DiagramObserver {
  QList<QList<qint32>> changed;
  int selections = 0, resets = 0, closing = 0;
  void symbolsChanged(const QList<qint32>& h) override { changed << h; }
  void selectionChanged() override { ++selections; }
  void diagramReset() override { ++resets; }
  void diagramClosing() override { ++closing; }
};

}  // namespace

TEST_F(DiagramOpsTest, LinesFollowTheRulesAndTheirNodes) {
  const qint32 start = node(kStartEvent, "In", QRect(40, 40, 36, 36));
  const qint32 task = node(kTaskSymbol, "Check", QRect(200, 20, 120, 80));
  const qint32 end = node(kEndEvent, "Out", QRect(400, 40, 36, 36));
  Error err;
  const qint32 flow = DiagramOps::createLine(dgm_, kSequenceFlow, "", start, task, &err);
  ASSERT_TRUE(flow) << text(err);
  EXPECT_EQ(pointsOf(flow), (QList<QPoint>{QPoint(57, 57), QPoint(259, 59)}));

  // A sequence flow may not leave an end event: refused, and nothing is made.
  const size_t before = doc().symbols().size();
  EXPECT_FALSE(DiagramOps::createLine(dgm_, kSequenceFlow, "", end, task, &err));
  EXPECT_EQ(err.code, ErrorCode::BadType);
  EXPECT_TRUE(err.message.contains("cannot connect")) << text(err);
  EXPECT_EQ(doc().symbols().size(), before);

  // Moving the task moves the line's end with it; the box of the line is its points' box.
  ASSERT_TRUE(DiagramOps::setRect(dgm_, task, QRect(200, 200, 120, 80), &err)) << text(err);
  EXPECT_EQ(pointsOf(flow).last(), QPoint(259, 239));
  const SymbolData& line = doc().symbol(flow)->data;
  EXPECT_EQ(QRect(line.x - line.cx, line.y - line.cy, line.cx, line.cy), QRect(57, 57, 202, 182));

  // Removing the task takes the line with it.
  ASSERT_TRUE(DiagramOps::remove(dgm_, task, &err));
  EXPECT_FALSE(doc().symbol(flow));
  EXPECT_TRUE(doc().symbol(start));
}

TEST_F(DiagramOpsTest, TheShellHearsEachChangeOfAWindowedDiagram) {
  // Only diagrams in windows report to the shell.
  node(kTaskSymbol, "Quiet", QRect(10, 10, 50, 50));
  EXPECT_TRUE(host_.calls().isEmpty());

  state().diagram(dgm_)->windowHandle = 77;  // as if shown in a window
  const qint32 a = node(kTaskSymbol, "A", QRect(40, 40, 120, 80));
  const qint32 b = node(kTaskSymbol, "B", QRect(300, 40, 120, 80));
  const qint32 flow = DiagramOps::createLine(dgm_, kSequenceFlow, "", a, b);
  DiagramOps::setRect(dgm_, a, QRect(50, 40, 120, 80));
  DiagramOps::setRect(dgm_, a, QRect(50, 40, 140, 80));
  DiagramOps::setSelection(dgm_, {a, b});
  DiagramOps::setSelection(dgm_, {b});
  DiagramOps::remove(dgm_, b);
  QStringList seen;
  for (const auto& c : host_.calls()) {
    if (c.member == "SymbolEvent") {
      EXPECT_EQ(c.arguments.value(0).toInt(), 77);
      seen << QString("%1:%2").arg(c.arguments.value(1).toInt() == flow ? "line" : c.arguments.value(1).toInt() == a ? "a" : "b")
                  .arg(c.arguments.value(3).toInt());
    } else {
      seen << c.member;
    }
  }
  // A selected symbol that is removed is deselected last, as the shell keeps its own list of
  // the selected symbols.
  EXPECT_EQ(seen, (QStringList{"a:12", "b:12", "line:9", "line:64", "line:64", "a:14", "a:13", "a:256", "UpdateSelection",
                               "b:256", "UpdateSelection", "a:257", "b:10", "b:11", "line:11", "b:257"}));
  EXPECT_TRUE(state().diagram(dgm_)->selection.isEmpty());
}

TEST_F(DiagramOpsTest, ObserversHearChangesAfterTheShell) {
  Watcher w;
  DiagramOps::addObserver(dgm_, &w);
  const qint32 a = node(kTaskSymbol, "A", QRect(40, 40, 120, 80));
  const qint32 b = node(kTaskSymbol, "B", QRect(300, 40, 120, 80));
  const qint32 flow = DiagramOps::createLine(dgm_, kSequenceFlow, "", a, b);
  DiagramOps::setRect(dgm_, b, QRect(300, 100, 120, 80));
  DiagramOps::select(dgm_, a, true);
  EXPECT_EQ(w.changed, (QList<QList<qint32>>{{a}, {b}, {flow}, {b, flow}}));
  EXPECT_EQ(w.selections, 1);
  state().closeDiagram(dgm_);
  EXPECT_EQ(w.closing, 1);
}

TEST_F(DiagramOpsTest, UndoAndRedoPutSymbolsBackAcrossSaves) {
  const qint32 a = node(kTaskSymbol, "A", QRect(40, 40, 120, 80));
  const qint32 b = node(kTaskSymbol, "B", QRect(300, 40, 120, 80));
  const qint32 flow = DiagramOps::createLine(dgm_, kSequenceFlow, "", a, b);
  Error err;
  qint32 id = 0;
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err)) << text(err);

  // One recorded change removes a node, which takes its line along.
  doc().beginRecording();
  ASSERT_TRUE(DiagramOps::remove(dgm_, b));
  DiagramChange removal = doc().endRecording();
  EXPECT_EQ(removal.entries.size(), 2);
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err)) << text(err);  // the rows are deleted

  doc().beginRecording();
  ASSERT_TRUE(DiagramOps::rename(dgm_, a, "A2"));
  ASSERT_TRUE(DiagramOps::setRect(dgm_, a, QRect(60, 60, 120, 80)));
  // This one leaves the symbols as changed in the document until it is undone.
  DiagramChange edit = doc().endRecording(false);
  ASSERT_EQ(edit.entries.size(), 1);
  EXPECT_FALSE(edit.entries[0].after.has_value());

  DiagramOps::applyChange(dgm_, edit, true);
  DiagramOps::applyChange(dgm_, removal, true);
  EXPECT_EQ(doc().symbol(a)->record.item.name, "A");
  EXPECT_EQ(rectOf(a), QRect(40, 40, 120, 80));
  ASSERT_TRUE(doc().symbol(b) && doc().symbol(flow));
  EXPECT_EQ(doc().zOrderOf(b), 1);
  EXPECT_EQ(doc().zOrderOf(flow), 2);

  // The store holds what is shown again: the restored rows are written anew.
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err)) << text(err);
  DiagramDocument stored;
  ASSERT_TRUE(stored.load(store(), id, &err)) << text(err);
  ASSERT_EQ(stored.symbols().size(), 3u);
  EXPECT_EQ(stored.symbols()[0].record.item.name, "A");
  EXPECT_EQ(stored.symbols()[2].fromSymbol, stored.symbols()[0].ddId());
  EXPECT_EQ(stored.symbols()[2].toSymbol, stored.symbols()[1].ddId());

  // Redo of the removal after that save deletes the rows again.
  DiagramOps::applyChange(dgm_, removal, false);
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err)) << text(err);
  ASSERT_TRUE(stored.load(store(), id, &err));
  EXPECT_EQ(stored.symbols().size(), 1u);

  // Redo of the edit brings back what its undo found in the document.
  DiagramOps::applyChange(dgm_, edit, false);
  EXPECT_EQ(doc().symbol(a)->record.item.name, "A2");
  EXPECT_EQ(rectOf(a), QRect(60, 60, 120, 80));
}

// A change of the drawing data alone is recorded as that data; a symbol changed further in the
// same change is recorded whole, with the data and the place it had when the change began.
TEST_F(DiagramOpsTest, UndoOfDrawingDataAloneKeepsTheRestAndThePlace) {
  const qint32 a = node(kTaskSymbol, "A", QRect(40, 40, 120, 80));
  const qint32 b = node(kTaskSymbol, "B", QRect(300, 40, 120, 80));
  const qint32 c = node(kTaskSymbol, "C", QRect(600, 40, 120, 80));
  Error err;
  qint32 id = 0;
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err)) << text(err);
  const SymbolData bData = doc().symbol(b)->data, cData = doc().symbol(c)->data;
  auto red = [](DiagramSymbol& s, Error*) {
    s.data.fill = SymbolColour{true, 255};
    s.data.allFont.face = "Serif";
    return true;
  };

  doc().beginRecording();
  ASSERT_TRUE(DiagramOps::changeSymbols(dgm_, {b, c}, red, "Style", &err)) << text(err);
  ASSERT_TRUE(DiagramOps::remove(dgm_, a, &err)) << text(err);  // b and c move down the drawing order
  ASSERT_TRUE(DiagramOps::rename(dgm_, b, "B2", &err)) << text(err);
  DiagramChange change = doc().endRecording(false);
  ASSERT_EQ(change.entries.size(), 2);
  ASSERT_EQ(change.dataEntries.size(), 1);
  EXPECT_EQ(change.dataEntries[0].handle, c);
  EXPECT_EQ(change.dataEntries[0].before, cData);

  DiagramOps::applyChange(dgm_, change, true);
  ASSERT_TRUE(doc().symbol(a));
  EXPECT_EQ(doc().zOrderOf(a), 0);
  EXPECT_EQ(doc().zOrderOf(b), 1);
  EXPECT_EQ(doc().zOrderOf(c), 2);
  EXPECT_EQ(doc().symbol(b)->record.item.name, "B");
  EXPECT_EQ(doc().symbol(b)->data, bData);
  EXPECT_EQ(doc().symbol(c)->data, cData);

  DiagramOps::applyChange(dgm_, change, false);
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err)) << text(err);
  DiagramDocument stored;
  ASSERT_TRUE(stored.load(store(), id, &err)) << text(err);
  ASSERT_EQ(stored.symbols().size(), 2u);
  EXPECT_EQ(stored.symbols()[0].record.item.name, "B2");
  for (const DiagramSymbol& s : stored.symbols()) {
    EXPECT_EQ(s.data.fill, (SymbolColour{true, 255})) << s.record.item.name.toStdString();
    EXPECT_EQ(s.data.allFont.face, "Serif") << s.record.item.name.toStdString();
  }
}

TEST_F(DiagramOpsTest, FieldTextsFollowTheirCodings) {
  const qint32 h = node(kTaskSymbol, "Check", QRect(40, 40, 120, 80));
  const Metamodel& mm = state().encyclopedia()->metamodel();
  auto get = [&](qint32 field) {
    QString t;
    Error e;
    EXPECT_TRUE(symbolFieldText(doc(), *doc().symbol(h), mm, field, &t, &e)) << field << " " << text(e);
    return t;
  };
  auto set = [&](qint32 field, const QString& value) {
    Error e;
    const bool ok = DiagramOps::change(dgm_, h, [&](DiagramSymbol& s, Error* x) { return setSymbolFieldText(s, field, value, x); }, &e);
    return ok ? QString() : e.message;
  };
  struct Case {
    qint32 field;
    QString write, read;
    qint32 readField;
  };
  const Case cases[] = {
      {kSymFldLoc, "300 200", "300 200", kSymFldLoc},
      {kSymFldLoc, "310", "310 200", kSymFldLoc},  // one half keeps the other
      {kSymFldSize, "150 90", "150 90", kSymFldSize},
      {kSymFldPenStyle, "0x13", "0x13", kSymFldPenStyle},
      {kSymFldPenStyle, "30", "0x30", kSymFldPenStyle},
      {kSymFldLineStyle, "0", "0x0", kSymFldLineStyle},
      {kSymFldFontHeight, "0xFFFF", "0xFFFF", kSymFldFontHeight},
      {kSymFldFontFlags, "0x2", "0x0002", kSymFldFontFlags},
      {kSymFldFontNameForName, "Serif", "Serif", kSymFldFontNameForName},
      {kSymFldFromArrowFlag, "0x0001", "T", kSymFldHasFromArrow},
      {kSymFldToTunnelFlag, "0x0001", "T", kSymFldHasToTunnel},
      {kSymFldToTunnelFlag, "0x0000", "0x0000", kSymFldToTunnelFlag},
      {kSymFldName, "Approve", "Approve", kSymFldName},
      {38, "A-7", "A-7", 38},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set(c.field, c.write), QString()) << c.field;
    EXPECT_EQ(get(c.readField), c.read) << c.field << " <- " << c.write.toStdString();
  }
  EXPECT_EQ(doc().symbol(h)->data.allFont.height, -1);
  EXPECT_EQ(get(kSymFldNature), "0x0000");
  EXPECT_EQ(get(kSymFldType), QString::number(kTaskSymbol));
  EXPECT_EQ(get(kSymFldTypeName), "Task");
  EXPECT_EQ(get(kSymFldDdIdentity), QString::number(doc().symbol(h)->ddId()));
  // Bad codings and fixed fields change nothing.
  EXPECT_NE(set(kSymFldLoc, "x y"), QString());
  EXPECT_NE(set(kSymFldSize, "-1 4"), QString());
  EXPECT_NE(set(kSymFldDdIdentity, "5"), QString());
  EXPECT_EQ(get(kSymFldLoc), "310 200");

  // Diagram fields: the relied-on ones, and others kept as written.
  OpenDiagram& d = *state().diagram(dgm_);
  auto dget = [&](qint32 field) {
    QString t;
    EXPECT_TRUE(diagramFieldText(d, mm, field, &t));
    return t;
  };
  EXPECT_EQ(dget(kDiagFldGraphName), "Orders");
  EXPECT_EQ(dget(kDiagFldQxIdentity), QString::number(doc().ddId()));
  EXPECT_EQ(dget(kDiagFldQxTypeNumber), QString::number(kProcessDiagram));
  EXPECT_EQ(dget(kDiagFldReadOnly), "F");
  EXPECT_EQ(dget(kDiagFldIsHierarchy), "0");
  EXPECT_TRUE(setDiagramFieldText(d, 27, "1"));
  EXPECT_EQ(dget(27), "1");
  Error e;
  EXPECT_FALSE(setDiagramFieldText(d, kDiagFldQxIdentity, "5", &e));
  EXPECT_FALSE(diagramFieldText(d, mm, 50, nullptr, &e));
}

TEST_F(DiagramOpsTest, WindowsOpenWithTheShellsProtocol) {
  Error err;
  qint32 id = 0;
  node(kTaskSymbol, "A", QRect(40, 40, 120, 80));
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &err));
  state().closeDiagram(dgm_);

  // Without a window from the shell the open fails and nothing stays open.
  host_.clear();
  EXPECT_FALSE(DiagramWindows::open(id, DiagramWindows::kEditable, 0, &err));
  EXPECT_TRUE(state().openDiagrams().isEmpty());

  struct Opened : EngineStateListener {
    QList<qint32> handles;
    void diagramOpened(qint32 h) override { handles << h; }
  } listener;
  state().addListener(&listener);
  host_.answer("OpenDiagramWindowCallback", [](QVariantList& args) {
    args[0] = 4242;
    return QVariant(0);
  });
  host_.clear();
  const qint32 h = DiagramWindows::open(id, DiagramWindows::kEditable, 2, &err);
  ASSERT_EQ(h, 4242) << text(err);
  EXPECT_EQ(host_.members(), (QStringList{"QXIsBusy", "OpenDiagramWindowCallback", "ShowToolbox", "DiagramOpen",
                                          "DiagramViewChanged", "QXIsBusy"}));
  EXPECT_EQ(host_.calls()[1].arguments, (QVariantList{0, kProcessDiagram, 2}));
  EXPECT_EQ(listener.handles, (QList<qint32>{4242}));
  EXPECT_EQ(state().currentDiagram(), 4242);
  EXPECT_EQ(state().findDiagramWindow(id), 4242);
  EXPECT_EQ(store().lockHolder(id), "ALICE");

  // A second open activates the window.
  host_.clear();
  EXPECT_EQ(DiagramWindows::open(id, DiagramWindows::kEditable, 0, &err), 4242);
  EXPECT_EQ(host_.members(), (QStringList{"FindWindowCallback"}));

  // Closing reports DiagramClose and releases the lock.
  host_.clear();
  DiagramWindows::closeAll();
  EXPECT_EQ(host_.members(), (QStringList{"DiagramClose"}));
  EXPECT_EQ(store().lockHolder(id), "");

  // Read-only windows refuse changes.
  const qint32 ro = DiagramWindows::open(id, DiagramWindows::kReadOnly, 0, &err);
  ASSERT_TRUE(ro);
  EXPECT_FALSE(DiagramOps::createSymbol(ro, kTaskSymbol, "B", QRect(), &err));
  EXPECT_EQ(err.code, ErrorCode::ReadOnly);
  state().removeListener(&listener);
}

TEST_F(DiagramOpsTest, DrawToolsComeFromDrawCommands) {
  state().setCurrentDiagram(dgm_);
  const struct {
    qint32 command;
    bool ok;
    qint32 tool;  // the draw tool afterwards
  } cases[] = {
      {DiagramOps::drawCommand(kTaskSymbol, false), true, kTaskSymbol},
      {DiagramOps::drawCommand(kSequenceFlow, true), true, kSequenceFlow},
      {DiagramOps::drawCommand(kEntitySymbol, false), false, kSequenceFlow},  // not on this diagram type
      {DiagramOps::drawCommand(kTaskSymbol, true), false, kSequenceFlow},     // a node asked for as a line
      {DiagramOps::drawCommand(kSequenceFlow, false), false, kSequenceFlow},  // and a line as a node
      {DiagramOps::kSelectToolCommand, true, 0},
      {164, false, 0},
  };
  for (const auto& c : cases) {
    Error err;
    EXPECT_EQ(DiagramOps::executeDrawCommand(c.command, &err), c.ok) << c.command << " " << text(err);
    EXPECT_EQ(state().diagram(dgm_)->drawTool, c.tool) << c.command;
  }
}
