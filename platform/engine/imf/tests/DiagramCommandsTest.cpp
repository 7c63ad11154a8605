// The engine's commands that arrange, print and manage the current diagram, run as the shell
// runs them (ExecuteCommand of the services engine) against a copy of the sample: what each
// does to the diagram, that each change is one undo step, the states and reasons the shell
// reads, and the questions and dialogs the user answers.
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/sql/SqliteBackend.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/EngineCommandTable.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/WindowedDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/win/Menus.h"
#include "platform/win/MessageBox.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qx::engine;
using qx::com::byRef;
using qx::com::makePtr;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr qint32 kProcess = 1, kTask = 23, kFlow = 35;

// Keeps the undo steps an engine command hands to the diagram's window.
class UndoSteps : public DiagramObserver {
 public:
  void changeRecorded(const QString& text, DiagramChange&& change) override { steps.append({text, std::move(change)}); }
  QList<std::pair<QString, DiagramChange>> steps;
};

// The print dialogs as a user answers them: a PDF file of the test's folder, a landscape page.
class PrintDialogs : public EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  Answer saveFile(const QString&, const QString&, const QString&, QString* path) override {
    if (pdf.isEmpty()) return Answer::Cancel;
    *path = pdf;
    return Answer::Ok;
  }
  Answer choosePrinter(QPrinter* printer) override {
    if (pdf.isEmpty()) return Answer::Cancel;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    return Answer::Ok;
  }
  Answer pageSetup(QPrinter* printer) override {
    printer->setPageOrientation(QPageLayout::Landscape);
    return Answer::Ok;
  }
  Answer printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint) override {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    paint(printer);
    ++previews;
    return Answer::Cancel;
  }
  QString pdf;
  int previews = 0;
};

class DiagramCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    host_.answer("OpenDiagramWindowCallback", [this](QVariantList& args) {
      args[0] = ++window_;
      return QVariant(0);
    });
    menus().build();
    QVariantList create{"Arranged", kProcess, 0};
    ASSERT_EQ(qx::com::call(imf_, "QXCreateDiagram", create).toInt(), IME_OK);
    dgm_ = create[2].toInt();
    state().setCurrentDiagram(dgm_);
    DiagramOps::addObserver(dgm_, &undo_);
    qx::win::MessageBoxService::reset();
    qx::ui::PromptService::reset();
  }
  void TearDown() override {
    if (state().diagram(dgm_)) DiagramOps::removeObserver(dgm_, &undo_);
    setEngineDialogs(nullptr);
    menus().destroy();
    state().reset();
    qx::win::MessageBoxService::reset();
    qx::ui::PromptService::reset();
  }

  static EngineState& state() { return EngineState::instance(); }
  static EngineMenus& menus() { return EngineMenus::instance(); }
  qint32 run(qint32 command) { return qx::com::call(services_, "ExecuteCommand", {command}).toInt(); }
  qint32 node(const QRect& r, const QString& name = {}) {
    Error e;
    const qint32 h = DiagramOps::createSymbol(dgm_, kTask, name.isEmpty() ? QStringLiteral("Task %1").arg(r.x()) : name, r, &e);
    EXPECT_NE(h, 0) << e.message.toStdString();
    return h;
  }
  QRect rect(qint32 symbol) const { return symbolRect(state().diagram(dgm_)->document.symbol(symbol)->data); }
  QList<qint32> order() const {
    QList<qint32> out;
    for (const DiagramSymbol& s : state().diagram(dgm_)->document.symbols()) out << s.handle;
    return out;
  }
  void undoLast() {
    ASSERT_FALSE(undo_.steps.isEmpty());
    DiagramOps::applyChange(dgm_, undo_.steps.last().second, true);
  }

  RecordingEngineHost host_;
  qint32 window_ = 7000;
  qint32 dgm_ = 0;
  UndoSteps undo_;
  qx::com::Ptr<ImfEngine> imf_ = makePtr<ImfEngine>();
  qx::com::Ptr<ServicesEngine> services_ = makePtr<ServicesEngine>();
};

}  // namespace

// Each alignment moves every selected node to the outermost edge (or the common centre) in one
// undo step named after the command; lines in the selection stay where their nodes put them.
TEST_F(DiagramCommandsTest, AlignmentsLineUpTheSelectedNodesInOneUndoStep) {
  const struct {
    qint32 command;
    const char* text;
    QList<QRect> expected;
  } cases[] = {
      {290, "Align Left", {{40, 40, 100, 60}, {40, 200, 140, 40}, {40, 100, 60, 80}}},
      {291, "Align Centre", {{100, 40, 100, 60}, {80, 200, 140, 40}, {120, 100, 60, 80}}},
      {292, "Align Right", {{160, 40, 100, 60}, {120, 200, 140, 40}, {200, 100, 60, 80}}},
      {293, "Align Top", {{40, 40, 100, 60}, {120, 40, 140, 40}, {200, 40, 60, 80}}},
      {294, "Align Middle", {{40, 110, 100, 60}, {120, 120, 140, 40}, {200, 100, 60, 80}}},
      {295, "Align Bottom", {{40, 180, 100, 60}, {120, 200, 140, 40}, {200, 160, 60, 80}}},
  };
  const QList<QRect> start{{40, 40, 100, 60}, {120, 200, 140, 40}, {200, 100, 60, 80}};
  QList<qint32> nodes;
  for (const QRect& r : start) nodes << node(r);
  Error e;
  const qint32 flow = DiagramOps::createLine(dgm_, kFlow, QString(), nodes[0], nodes[1], &e);
  ASSERT_NE(flow, 0) << e.message.toStdString();
  DiagramOps::setSelection(dgm_, nodes + QList<qint32>{flow});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    undo_.steps.clear();
    ASSERT_EQ(run(c.command), IME_OK);
    for (int i = 0; i < nodes.size(); ++i) EXPECT_EQ(rect(nodes[i]), c.expected[i]) << i;
    ASSERT_EQ(undo_.steps.size(), 1);
    EXPECT_EQ(undo_.steps.first().first, QLatin1String(c.text));
    // The line followed its nodes, within the same step.
    const QList<LinePoint>& points = state().diagram(dgm_)->document.symbol(flow)->points;
    EXPECT_EQ(QPoint(points.first().x, points.first().y), c.expected[0].center());
    undoLast();
    for (int i = 0; i < nodes.size(); ++i) EXPECT_EQ(rect(nodes[i]), start[i]) << i;
  }
}

// Distribute keeps the outer nodes and leaves equal gaps between all, along the direction they
// spread most in, whatever the order they were selected in.
TEST_F(DiagramCommandsTest, DistributeLeavesEqualGapsAlongTheWiderSpread) {
  const qint32 a = node({300, 50, 100, 40}), b = node({0, 60, 50, 40}), c = node({120, 70, 60, 40}), d = node({520, 40, 80, 40});
  DiagramOps::setSelection(dgm_, {a, b, c, d});
  ASSERT_EQ(run(kCommandDistribute), IME_OK);
  // Widths 50 + 60 + 100 + 80 in a span of 600: gaps of 310 / 3.
  EXPECT_EQ(rect(b), QRect(0, 60, 50, 40));
  EXPECT_EQ(rect(c).x(), 50 + 103);
  EXPECT_EQ(rect(a).x(), qRound(50 + 60 + 2 * 310.0 / 3));
  EXPECT_EQ(rect(d), QRect(520, 40, 80, 40));
  EXPECT_EQ(rect(c).y(), 70);  // only along the spread
  EXPECT_EQ(undo_.steps.size(), 1);

  // A column spreads downwards.
  const qint32 top = node({700, 0, 40, 40}), mid = node({705, 50, 40, 40}), low = node({710, 400, 40, 40});
  DiagramOps::setSelection(dgm_, {low, top, mid});
  ASSERT_EQ(run(kCommandDistribute), IME_OK);
  EXPECT_EQ(rect(mid), QRect(705, 200, 40, 40));
}

// The states the shell reads follow the current diagram and its selection (lines do not count
// as symbols to align); a disabled command says why, and a change of the selection is told to
// the shell's menus at once.
TEST_F(DiagramCommandsTest, StatesAndReasonsFollowTheSelection) {
  const qint32 a = node({40, 40, 80, 40}), b = node({200, 40, 80, 40}), c = node({400, 40, 80, 40});
  Error e;
  const qint32 flow = DiagramOps::createLine(dgm_, kFlow, QString(), a, b, &e);
  const struct {
    QList<qint32> selection;
    bool align, distribute, front, single;
  } cases[] = {
      {{}, false, false, false, false},
      {{a}, false, false, true, true},
      {{a, flow}, false, false, true, false},
      {{a, b}, true, false, true, false},
      {{a, b, c}, true, true, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.selection.size());
    DiagramOps::setSelection(dgm_, k.selection);
    EXPECT_EQ(menus().isEnabled(290), k.align);
    EXPECT_EQ(menus().isEnabled(kCommandDistribute), k.distribute);
    EXPECT_EQ(menus().isEnabled(kCommandBringToFront), k.front);
    EXPECT_EQ(menus().isEnabled(kCommandRename), k.single);
    EXPECT_EQ(menus().isEnabled(kCommandSymbolProperties), k.single);
    EXPECT_EQ(menus().disabledReason(290).isEmpty(), k.align);
    EXPECT_EQ(menus().isEnabled(kCommandPrint), true);
  }
  DiagramOps::setSelection(dgm_, {a});
  EXPECT_EQ(menus().disabledReason(290), "Select at least two symbols of the diagram.");
  EXPECT_EQ(menus().disabledReason(kCommandDistribute), "Select at least three symbols of the diagram.");
  EXPECT_EQ(run(290), IME_NOPERMISSION);
  // Selecting a second node enables the alignments in the engine's menus, told to the shell.
  host_.clear();
  DiagramOps::setSelection(dgm_, {a, b});
  qsizetype enabled = 0;
  // (Counted by position: the commands that stay off with another reason are told by command.)
  for (const auto& call : host_.calls())
    if (call.member == "EnableMenuProc" && (call.arguments.value(2).toInt() & qx::win::MF_GRAYED) == 0) ++enabled;
  EXPECT_EQ(enabled, 10);  // the six alignments, the three same-size commands and Group of the Diagram popup
  // Without a current diagram every command of the block is off, with the reason.
  state().setCurrentDiagram(0);
  for (qint32 command : {290, 397, 87, 96, 101, 194, 394, 128, 399, 6, 5, 149, 67, 146, 113, 150, 62, 71, 75, 29, 551, 555}) {
    EXPECT_FALSE(menus().isEnabled(command)) << command;
    EXPECT_EQ(menus().disabledReason(command), "Open a diagram first.") << command;
  }
}

// Auto-Arrange is off only when every node is locked in place: a node's layer number beside its
// position lock locks nothing.
TEST_F(DiagramCommandsTest, AutoArrangeIsOffOnlyWhenEveryNodeIsLockedInPlace) {
  constexpr qint32 kAutoArrange = 92;
  const qint32 a = node({40, 40, 80, 40}), b = node({200, 40, 80, 40});
  DiagramDocument& doc = state().diagram(dgm_)->document;
  DiagramLayers::setLayers(doc, {DiagramLayer{1, "Layer 1"}, DiagramLayer{2, "Second"}});
  const struct {
    const char* fieldsOfA;
    const char* fieldsOfB;
    qint32 field;
    QString reason;
  } cases[] = {
      {"2", "2", kSymbolLayerField, QString()},
      {"1", "", kSymbolPositionLockedField, QString()},
      {"1", "1", kSymbolPositionLockedField, QStringLiteral("Every symbol of the diagram is locked in place.")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.fieldsOfA + std::string("/") + k.fieldsOfB);
    for (const auto& [symbol, value] : {std::pair{a, k.fieldsOfA}, std::pair{b, k.fieldsOfB}}) {
      DiagramSymbol* s = doc.edit(symbol);
      s->fields.remove(kSymbolLayerField);
      s->fields.remove(kSymbolPositionLockedField);
      if (*value) s->fields.insert(k.field, QString::fromLatin1(value));
    }
    EXPECT_EQ(menus().disabledReason(kAutoArrange), k.reason);
    EXPECT_EQ(menus().isEnabled(kAutoArrange), k.reason.isEmpty());
  }
}

// States read from the store are kept from one question to the next only while the store is
// unchanged: another user's commit through a second connection (a lock taken on the diagram, a
// glossary kept) shows at the next question, and so does a write of the engine's own connection.
TEST_F(DiagramCommandsTest, StatesReadFromTheStoreFollowAnotherConnectionsCommit) {
  constexpr qint32 kUnlock = 332, kExportGlossary = 154;
  Error e;
  qint32 diagramId = 0;
  ASSERT_TRUE(state().saveDiagram(dgm_, &diagramId, &e)) << e.message.toStdString();
  ASSERT_EQ(state().diagram(dgm_)->document.ddId(), diagramId);
  // The saved diagram is locked by this session; the lock given up as its writer would.
  EXPECT_EQ(menus().disabledReason(kUnlock), QString());
  ASSERT_TRUE(state().encyclopedia()->connection().exec(QStringLiteral("UPDATE Entity SET LockedBy = '' WHERE ddId = ?"),
                                                         {diagramId}, &e))
      << e.message.toStdString();
  const std::unique_ptr<SqliteBackend> other =
      SqliteBackend::open(state().encyclopedia()->connection().path(), SqliteBackend::OpenExisting, &e);
  ASSERT_TRUE(other) << e.message.toStdString();
  const struct {
    qint32 command;
    QString reason;
    const char* otherWrite;
    const char* ownUndo;  // the same change taken back through the engine's connection
  } cases[] = {
      {kUnlock, QStringLiteral("None of the chosen items is locked."),
       "UPDATE Entity SET LockedBy = 'another-session' WHERE ddId = ?", "UPDATE Entity SET LockedBy = '' WHERE ddId = ?"},
      {kExportGlossary, QStringLiteral("The encyclopedia has no glossary yet: create it from a diagram first."),
       "INSERT OR REPLACE INTO QXProperties(Name, Value) VALUES('Glossary', '[{\"term\":\"Order\"}]')",
       "DELETE FROM QXProperties WHERE Name = 'Glossary'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    const bool ofTheDiagram = QByteArray(k.otherWrite).contains('?');
    EXPECT_EQ(menus().disabledReason(k.command), k.reason);
    EXPECT_EQ(menus().disabledReason(k.command), k.reason);
    std::unique_ptr<SqlStatementImpl> write = other->prepare(QString::fromUtf8(k.otherWrite), &e);
    ASSERT_TRUE(write) << e.message.toStdString();
    if (ofTheDiagram) write->bind(0, SqlValue(diagramId));
    EXPECT_FALSE(write->step(&e));
    EXPECT_EQ(write->changes(), 1);
    write.reset();
    EXPECT_EQ(menus().disabledReason(k.command), QString());
    EXPECT_TRUE(menus().isEnabled(k.command));
    EXPECT_TRUE(state().encyclopedia()->connection().exec(QString::fromUtf8(k.ownUndo),
                                                          ofTheDiagram ? QList<SqlValue>{diagramId} : QList<SqlValue>{}, &e))
        << e.message.toStdString();
    EXPECT_EQ(menus().disabledReason(k.command), k.reason);
  }
}

// The answers for many commands at once (QueryCommandStates, as the shell's pass over its tools
// asks) are, for every command of the menus and of the command tables, what the per-command
// calls answer: state and result, checked mark and reason; with no current diagram and with a
// diagram whose grid is shown and two symbols of it selected.
TEST_F(DiagramCommandsTest, AnswersForManyCommandsAtOnceAreThoseOfOneAtATime) {
  QList<qint32> commands;
  QList<qx::win::HMENU> popups{menus().mainMenu()};
  for (qsizetype m = 0; m < popups.size(); ++m)
    for (int pos = 0; pos < qx::win::GetMenuItemCount(popups[m]); ++pos) {
      if (const qx::win::HMENU sub = qx::win::GetSubMenu(popups[m], pos)) popups << sub;
      else if (const qx::win::UINT id = qx::win::GetMenuItemID(popups[m], pos); id != 0 && id != qx::win::UINT(-1))
        commands << qint32(id);
    }
  for (const EngineCommandTable table : {engineSessionCommands(), diagramEditCommands(), diagramCommands(), formatCommands(),
                                         drawingCommands(), layerCommands(), lineCommands(), findCommands(),
                                         navigationCommands(), toolsCommands(), optionsCommands()})
    for (const EngineCommandRow& row : table) commands << row.command;
  commands << 10055 << commands.first();  // not the engine's; one asked twice
  ASSERT_GT(commands.size(), 200);

  const qint32 a = node({40, 40, 80, 40}), b = node({200, 40, 80, 40});
  ASSERT_EQ(run(kCommandShowGrid), IME_OK);
  const struct {
    const char* context;
    qint32 diagram;
    QList<qint32> selection;
  } contexts[] = {{"no diagram", 0, {}}, {"two symbols selected", dgm_, {a, b}}};
  for (const auto& c : contexts) {
    SCOPED_TRACE(c.context);
    state().setCurrentDiagram(c.diagram);
    DiagramOps::setSelection(dgm_, c.selection);
    QVariant states, results, reasons;
    ASSERT_EQ(qx::com::call(services_, "QueryCommandStates",
                            {QVariant::fromValue(commands), byRef(states), byRef(results), byRef(reasons)})
                  .toInt(),
              IME_OK);
    const QList<qint32> stateList = states.value<QList<qint32>>(), resultList = results.value<QList<qint32>>();
    const QStringList reasonList = reasons.toStringList();
    ASSERT_EQ(stateList.size(), commands.size());
    ASSERT_EQ(resultList.size(), commands.size());
    ASSERT_EQ(reasonList.size(), commands.size());
    qsizetype enabled = 0, checked = 0;
    for (qsizetype i = 0; i < commands.size(); ++i) {
      const qint32 command = commands[i];
      QVariant flags = 0, reason;
      const qint32 result = qx::com::call(services_, "QueryCommandState", {0, QString::number(command), byRef(flags)}).toInt();
      qx::com::call(services_, "QueryCommandOffReason", {command, byRef(reason)});
      EXPECT_EQ(stateList[i] & ~kCommandChecked, flags.toInt()) << command;
      EXPECT_EQ(resultList[i], result) << command;
      EXPECT_EQ(reasonList[i], reason.toString()) << command;
      EXPECT_EQ(bool(stateList[i] & kCommandChecked), menus().isChecked(command)) << command;
      enabled += bool(stateList[i] & kCommandEnabled);
      checked += bool(stateList[i] & kCommandChecked);
    }
    // Both contexts have commands on and off, and the diagram its grid checked.
    EXPECT_GT(enabled, 0);
    EXPECT_LT(enabled, commands.size());
    EXPECT_EQ(checked > 0, c.diagram != 0);
  }
  // The ids may also come as a list of Variants (an automation client's array).
  QVariant states, results, reasons;
  qx::com::call(services_, "QueryCommandStates", {QVariantList{kCommandAlignLeft, 10055}, byRef(states), byRef(results), byRef(reasons)});
  EXPECT_EQ(states.value<QList<qint32>>(), QList<qint32>({kCommandShown | kCommandEnabled, kCommandShown | kCommandEnabled}));
  EXPECT_EQ(reasons.toStringList(), QStringList({QString(), QString()}));
}

// Front and back move the selected symbols past all others, keeping their own order; undo puts
// each back where it stood, and a save stores the new order.
TEST_F(DiagramCommandsTest, FrontAndBackRestackTheSelectionAsOneStep) {
  QList<qint32> s;
  for (int i = 0; i < 5; ++i) s << node({40 + 100 * i, 40, 60, 40});
  DiagramOps::setSelection(dgm_, {s[3], s[1]});
  ASSERT_EQ(run(kCommandBringToFront), IME_OK);
  EXPECT_EQ(order(), (QList<qint32>{s[0], s[2], s[4], s[1], s[3]}));
  ASSERT_EQ(undo_.steps.size(), 1);
  EXPECT_EQ(undo_.steps.first().first, "Bring to Front");
  undoLast();
  EXPECT_EQ(order(), s);
  DiagramOps::applyChange(dgm_, undo_.steps.last().second, false);  // redo
  EXPECT_EQ(order(), (QList<qint32>{s[0], s[2], s[4], s[1], s[3]}));

  undo_.steps.clear();
  DiagramOps::setSelection(dgm_, {s[4], s[3]});
  ASSERT_EQ(run(kCommandSendToBack), IME_OK);
  EXPECT_EQ(order(), (QList<qint32>{s[4], s[3], s[0], s[2], s[1]}));
  undoLast();
  EXPECT_EQ(order(), (QList<qint32>{s[0], s[2], s[4], s[1], s[3]}));

  // Already at the back: nothing to undo.
  undo_.steps.clear();
  DiagramOps::setSelection(dgm_, {s[0]});
  ASSERT_EQ(run(kCommandSendToBack), IME_OK);
  EXPECT_TRUE(undo_.steps.isEmpty());

  qint32 id = 0;
  Error e;
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &e)) << e.message.toStdString();
  ModelStore& store = state().encyclopedia()->store();
  const DiagramDocument& doc = state().diagram(dgm_)->document;
  QList<qint32> ids;
  for (const DiagramSymbol& sym : doc.symbols()) ids << sym.ddId();
  DiagramDocument reread;
  ASSERT_TRUE(reread.load(store, id, &e));
  QList<qint32> rereadIds;
  for (const DiagramSymbol& sym : reread.symbols()) rereadIds << sym.ddId();
  EXPECT_EQ(rereadIds, ids);
}

// Forward and backward move each selected symbol past the one next symbol that stays; selected
// neighbours move together in their order; at the edge nothing moves and nothing is recorded.
TEST_F(DiagramCommandsTest, ForwardAndBackwardMoveTheSelectionOneStep) {
  QList<qint32> s;
  for (int i = 0; i < 5; ++i) s << node({40 + 100 * i, 40, 60, 40});
  struct Case {
    QList<int> selected;
    qint32 command;
    QList<int> expected;  // the order afterwards, by index into s; empty: unchanged, no step
  };
  const Case cases[] = {
      {{1}, kCommandBringForward, {0, 2, 1, 3, 4}},
      {{1, 2}, kCommandBringForward, {0, 3, 1, 2, 4}},
      {{0, 3}, kCommandBringForward, {1, 0, 2, 4, 3}},
      {{4}, kCommandBringForward, {}},
      {{3}, kCommandSendBackward, {0, 1, 3, 2, 4}},
      {{2, 3}, kCommandSendBackward, {0, 2, 3, 1, 4}},
      {{0}, kCommandSendBackward, {}},
      {{0, 1}, kCommandSendBackward, {}},
  };
  for (const Case& c : cases) {
    undo_.steps.clear();
    QList<qint32> chosen;
    for (int i : c.selected) chosen << s[i];
    DiagramOps::setSelection(dgm_, chosen);
    ASSERT_EQ(run(c.command), IME_OK);
    QList<qint32> expected;
    for (int i : c.expected) expected << s[i];
    if (expected.isEmpty()) {
      EXPECT_EQ(order(), s) << c.command;
      EXPECT_TRUE(undo_.steps.isEmpty()) << c.command;
      continue;
    }
    EXPECT_EQ(order(), expected) << c.command << " of " << c.selected.size();
    ASSERT_EQ(undo_.steps.size(), 1);
    undoLast();
    EXPECT_EQ(order(), s);
  }
}

// The selection commands: every node, every line, the same types, the nodes joined to the
// selection by a line, the rest, none.
TEST_F(DiagramCommandsTest, SelectionCommandsChooseByKindTypeAndConnection) {
  const qint32 a = node({40, 40, 60, 40}), b = node({240, 40, 60, 40}), c = node({440, 40, 60, 40});
  Error e;
  const qint32 line = DiagramOps::createLine(dgm_, kFlow, QString(), a, b, &e);
  ASSERT_NE(line, 0) << e.message.toStdString();
  auto selection = [&] {
    QList<qint32> out = state().diagram(dgm_)->selection;
    std::sort(out.begin(), out.end());
    return out;
  };
  auto sorted = [](QList<qint32> l) {
    std::sort(l.begin(), l.end());
    return l;
  };
  struct Case {
    QList<qint32> before;
    qint32 command;
    QList<qint32> after;
  };
  const Case cases[] = {
      {{}, kCommandSelectAllSymbols, {a, b, c}}, {{a}, kCommandSelectAllLines, {line}},
      {{}, 551, {a, b, c}},                      {{}, 552, {line}},
      {{a}, 553, {a, b, c}},                     {{a}, 554, {a, b}},
      {{a, line}, 555, {b, c}},                  {{a, b}, 556, {}},
      {{a, b}, kCommandClearSelection, {}},
  };
  for (const Case& k : cases) {
    DiagramOps::setSelection(dgm_, k.before);
    ASSERT_EQ(run(k.command), IME_OK) << k.command;
    EXPECT_EQ(selection(), sorted(k.after)) << k.command;
  }
}

// Grid and snapping are toggles of the diagram's view: checked in the engine's menus while
// on, each diagram with its own, and snapped points land on the grid.
TEST_F(DiagramCommandsTest, GridAndSnapAreTogglesKeptPerDiagram) {
  host_.clear();
  ASSERT_EQ(run(kCommandShowGrid), IME_OK);
  ASSERT_EQ(run(kCommandSnapToGrid), IME_OK);
  EXPECT_TRUE(DiagramOps::gridShown(dgm_));
  EXPECT_TRUE(DiagramOps::snapsToGrid(dgm_));
  EXPECT_TRUE(menus().isChecked(kCommandShowGrid));
  QList<qint32> checked;
  for (const auto& call : host_.calls())
    if (call.member == "CheckMenuProc" && (call.arguments.value(2).toInt() & qx::win::MF_CHECKED)) checked << call.arguments.value(1).toInt();
  EXPECT_TRUE(checked.contains(kCommandShowGrid));
  EXPECT_TRUE(checked.contains(kCommandSnapToGrid));

  QVariantList other{"Other", kProcess, 0};
  ASSERT_EQ(qx::com::call(imf_, "QXCreateDiagram", other).toInt(), IME_OK);
  state().setCurrentDiagram(other[2].toInt());
  EXPECT_FALSE(menus().isChecked(kCommandShowGrid));
  state().setCurrentDiagram(dgm_);
  ASSERT_EQ(run(kCommandShowGrid), IME_OK);
  EXPECT_FALSE(DiagramOps::gridShown(dgm_));
  EXPECT_TRUE(DiagramOps::snapsToGrid(dgm_));

  const struct {
    QPoint in, out;
  } points[] = {{{0, 0}, {0, 0}}, {{9, 11}, {0, 20}}, {{-9, -11}, {0, -20}}, {{31, 49}, {40, 40}}};
  for (const auto& p : points) EXPECT_EQ(DiagramOps::snapped(p.in), p.out) << p.in.x() << "," << p.in.y();
}

// Print writes the diagram to the PDF file the user chooses (no printer here, or the print
// dialog's file); a cancel writes nothing. Page set-up keeps a landscape page with the
// diagram's view, which the next print uses; the preview draws the same page.
TEST_F(DiagramCommandsTest, PrintPreviewAndPageSetupGoThroughQtsPrintSupport) {
  node({40, 40, 120, 60}, "Printed task");
  auto dialogs = std::make_shared<PrintDialogs>();
  setEngineDialogs(dialogs);
  const QString pdf = qx::test::testRoot() + "/diagram.pdf";

  ASSERT_EQ(run(kCommandPrint), IME_OK);  // cancelled: no file chosen
  EXPECT_FALSE(QFile::exists(pdf));

  dialogs->pdf = pdf;
  ASSERT_EQ(run(kCommandPrint), IME_OK);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray portrait = file.readAll();
  file.close();
  EXPECT_TRUE(portrait.startsWith("%PDF"));
  EXPECT_GT(portrait.size(), 1000);
  QString status;
  for (const auto& call : host_.calls())
    if (call.member == "StatusTextCallback") status = call.arguments.value(1).toString();
  EXPECT_TRUE(status.contains(pdf)) << status.toStdString();

  ASSERT_EQ(run(kCommandPageSetup), IME_OK);
  EXPECT_EQ(state().diagram(dgm_)->view.value("PageLayout").value<QPageLayout>().orientation(), QPageLayout::Landscape);
  QFile::remove(pdf);
  ASSERT_EQ(run(kCommandPrint), IME_OK);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray landscape = file.readAll();
  file.close();
  // The page box turned.
  const auto pageBox = [](const QByteArray& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])").match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
  };
  const QSizeF upright = pageBox(portrait), turned = pageBox(landscape);
  ASSERT_TRUE(upright.isValid() && turned.isValid());
  EXPECT_LT(upright.width(), upright.height());
  EXPECT_EQ(turned, upright.transposed());

  QFile::remove(pdf);
  ASSERT_EQ(run(kCommandPrintPreview), IME_OK);
  EXPECT_EQ(dialogs->previews, 1);
  EXPECT_GT(QFileInfo(pdf).size(), 1000);

  // The symbol is on the page: an empty diagram prints far less.
  QVariantList empty{"Empty", kProcess, 0};
  ASSERT_EQ(qx::com::call(imf_, "QXCreateDiagram", empty).toInt(), IME_OK);
  state().setCurrentDiagram(empty[2].toInt());
  dialogs->pdf = qx::test::testRoot() + "/empty.pdf";
  ASSERT_EQ(run(kCommandPrint), IME_OK);
  EXPECT_GT(portrait.size(), QFileInfo(dialogs->pdf).size() + 1000);
}

// Rename asks for the new name of the one selected symbol and makes it one undo step; a cancel
// or the same name changes nothing, and a name the store refuses is told to the user.
TEST_F(DiagramCommandsTest, RenameAsksForTheNameOfTheSelectedSymbol) {
  const qint32 a = node({40, 40, 120, 60}, "Old name");
  DiagramOps::setSelection(dgm_, {a});
  auto name = [&] { return state().diagram(dgm_)->document.symbol(a)->record.item.name; };

  qx::ui::PromptService::queueCancel();
  ASSERT_EQ(run(kCommandRename), IME_OK);
  EXPECT_EQ(name(), "Old name");
  ASSERT_EQ(qx::ui::PromptService::recorded().size(), 1);
  EXPECT_EQ(qx::ui::PromptService::recorded().first().request.initial, "Old name");

  qx::ui::PromptService::queueTyped("  New name ");
  ASSERT_EQ(run(kCommandRename), IME_OK);
  EXPECT_EQ(name(), "New name");
  ASSERT_EQ(undo_.steps.size(), 1);
  EXPECT_EQ(undo_.steps.first().first, "Rename");
  undoLast();
  EXPECT_EQ(name(), "Old name");

  qx::ui::PromptService::queueTyped(QString(300, u'x'));
  ASSERT_EQ(run(kCommandRename), IME_OK);
  EXPECT_EQ(name(), "Old name");
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_FALSE(qx::win::MessageBoxService::recorded().first().request.text.isEmpty());
}

// The attribute dialog of a symbol: its fields and its type's properties in a grid; Save puts what
// the user changed into the symbol, Cancel changes nothing.
TEST_F(DiagramCommandsTest, TheAttributeDialogOfASymbolPutsWhatTheUserChangedIntoIt) {
  const qint32 a = node({40, 40, 120, 60}, "Before");
  const DiagramSymbol* s = state().diagram(dgm_)->document.symbol(a);
  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  QString property;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* grid = d->findChild<QTreeWidget*>(QStringLiteral("grdAttributes"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("field:Id"))->text(), QString::number(s->ddId()));
    d->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("After"));
    for (QLineEdit* e : d->findChildren<QLineEdit*>())
      if (property.isEmpty() && e->objectName().startsWith(u"property:") && e->isEnabled()) {
        property = e->objectName().mid(9);
        e->setText(QStringLiteral("typed"));
      }
    d->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
  });
  ASSERT_EQ(editItemAttributes(dgm_, a), IME_OK);
  s = state().diagram(dgm_)->document.symbol(a);
  EXPECT_EQ(s->record.item.name, "After");
  if (!property.isEmpty()) EXPECT_EQ(s->record.properties.value(property), "typed");
  EXPECT_TRUE(state().diagram(dgm_)->document.isDirty());

  qx::ui::onNextModalDialog([](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Not kept"));
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  ASSERT_EQ(editItemAttributes(dgm_, a), IME_OK);
  EXPECT_EQ(state().diagram(dgm_)->document.symbol(a)->record.item.name, "After");
  EXPECT_EQ(editItemAttributes(dgm_, 0x7FFF), IME_SYMBADHANDLE);
  EXPECT_EQ(editItemAttributes(0, 0), IME_DIAGBADHANDLE);
}

// Symbol Properties opens the attribute dialog of the one selected symbol, as the shell runs it.
TEST_F(DiagramCommandsTest, SymbolPropertiesOpensTheAttributesOfTheSelectedSymbol) {
  const qint32 a = node({40, 40, 120, 60}, "Chosen");
  node({240, 40, 120, 60}, "Other");
  DiagramOps::setSelection(dgm_, {a});
  setEngineDialogs(std::make_shared<WindowedEngineDialogs>());
  QString shown;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    shown = d->findChild<QLineEdit*>(QStringLiteral("name"))->text();
    d->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Renamed"));
    d->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
  });
  ASSERT_EQ(run(kCommandSymbolProperties), IME_OK);
  EXPECT_EQ(shown, "Chosen");
  EXPECT_EQ(state().diagram(dgm_)->document.symbol(a)->record.item.name, "Renamed");
  qint32 flags = 0;
  QVariantList query{0, QStringLiteral("150"), flags};
  EXPECT_EQ(qx::com::call(services_, "QueryCommandState", query).toInt(), IME_OK);
  DiagramOps::setSelection(dgm_, {});
  EXPECT_EQ(run(kCommandSymbolProperties), IME_NOPERMISSION);
}

// Values the store refuses are named to the user, and none of the changes is made.
TEST_F(DiagramCommandsTest, AttributeChangesTheStoreRefusesLeaveTheItemAsItWas) {
  struct Scripted : EngineDialogs {
    Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
    Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
    Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
    Answer editAttributes(qint32, qint32, bool, qint32, QList<AttributeChange>* changes) override {
      *changes = answer;
      return Answer::Ok;
    }
    QList<AttributeChange> answer;
  };
  const qint32 a = node({40, 40, 120, 60}, "Before");
  auto dialogs = std::make_shared<Scripted>();
  setEngineDialogs(dialogs);
  struct Case {
    const char* what;
    QList<EngineDialogs::AttributeChange> changes;
  };
  for (const Case& c : {Case{"a name too long", {{"Name", QString(300, u'x')}}},
                        Case{"a good name before a bad one", {{"Name", "Fine"}, {"Name", QString(300, u'y')}}}}) {
    SCOPED_TRACE(c.what);
    qx::win::MessageBoxService::reset();
    dialogs->answer = c.changes;
    EXPECT_EQ(editItemAttributes(dgm_, a), IME_INVALIDVALUE);
    EXPECT_EQ(state().diagram(dgm_)->document.symbol(a)->record.item.name, "Before");
    ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
    EXPECT_TRUE(qx::win::MessageBoxService::recorded().first().request.text.startsWith(u"Name: "));
  }
}

// Delete Diagram asks first (No is the default answer); Yes takes the stored diagram out of the
// encyclopedia, closes it and tells the shell.
TEST_F(DiagramCommandsTest, DeleteDiagramAsksAndDeletesTheStoredDiagram) {
  node({40, 40, 120, 60});
  qint32 id = 0;
  Error e;
  ASSERT_TRUE(state().saveDiagram(dgm_, &id, &e)) << e.message.toStdString();
  ModelStore& store = state().encyclopedia()->store();

  ASSERT_EQ(run(kCommandDeleteDiagram), IME_OK);  // the default answer keeps it
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().first().request.text.contains("Arranged"));
  EXPECT_TRUE(state().diagram(dgm_));
  EXPECT_TRUE(store.exists(id));

  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  host_.clear();
  DiagramOps::removeObserver(dgm_, &undo_);
  ASSERT_EQ(run(kCommandDeleteDiagram), IME_OK);
  EXPECT_FALSE(state().diagram(dgm_));
  EXPECT_FALSE(store.exists(id));
  EXPECT_TRUE(host_.members().contains("AdjustForDeletedObject"));
  EXPECT_FALSE(menus().isEnabled(kCommandDeleteDiagram));
}

// The engine's command tables: each fixed id has one row, none is an id of the menus' own ranges
// (edit dialogs, reports, recent links, draw tools), and the engine owns and carries out each.
TEST(EngineCommandTables, EachFixedCommandHasOneRowOutsideTheMenusRanges) {
  QList<qint32> ids;
  for (const EngineCommandTable table : {engineSessionCommands(), diagramEditCommands(), diagramCommands()})
    for (const EngineCommandRow& row : table) {
      EXPECT_FALSE(ids.contains(row.command)) << row.command;
      ids << row.command;
      EXPECT_TRUE(row.run) << row.command;
      EXPECT_FALSE(row.command >= kFirstEditDialogCommand && row.command <= kLastEditDialogCommand) << row.command;
      EXPECT_FALSE(row.command >= kFirstReportCommand && row.command <= kLastRecentLinkCommand) << row.command;
      EXPECT_FALSE(DiagramOps::isDrawCommand(row.command)) << row.command;
      EXPECT_TRUE(EngineMenus::instance().carriesOut(row.command)) << row.command;
    }
  EXPECT_TRUE(ids.contains(kCommandSaveAll) && ids.contains(kCommandUndo) && ids.contains(kCommandRename));
}
