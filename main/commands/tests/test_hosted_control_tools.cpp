// The edit tools over an editor control and the Matrix tools over a matrix control, each hosted
// by the active child window, on the real main window's toolbar (offscreen) with a recording
// services engine that reports every command shown and enabled. The controls are small fakes
// with the members the tools call by name.
#include "main/commands/EditCommands.h"
#include "main/commands/MatrixCommands.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/startup/ProgramCommandHandlers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <gtest/gtest.h>

namespace qx::main::test {

// The editor control: whether it is dirty, which named commands it has enabled, and the calls
// it got. failSave / failExecute make those members raise.
class FakeEditor : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool IsDirty MEMBER dirty)
 public:
  bool dirty = false;
  QSet<QString> enabled;
  QStringList calls;
  bool failSave = false;
  bool failExecute = false;
  Q_INVOKABLE bool IsNamedCommandEnabled(const QString& name) {
    calls << "IsNamedCommandEnabled " + name;
    return enabled.contains(name);
  }
  Q_INVOKABLE void ExecuteNamedCommand(const QString& name) {
    calls << "ExecuteNamedCommand " + name;
    if (failExecute) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("cannot ") + name, QStringLiteral("Editor"));
  }
  Q_INVOKABLE void SaveQXDiagram() {
    calls << "SaveQXDiagram";
    if (failSave) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("cannot save"), QStringLiteral("Editor"));
  }
};

// The matrix control: its properties as variants (so that a test can make one read as Null),
// the calls it got, and a member that raises when named in failing.
class FakeMatrix : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString MatrixTitle READ title)
  Q_PROPERTY(QVariant ColumnTitleOrientation READ orientation WRITE setOrientation)
  Q_PROPERTY(QVariant RowTitleAlignment READ alignment WRITE setAlignment)
  Q_PROPERTY(QVariant XInCell READ xInCell WRITE setXInCell)
  Q_PROPERTY(QVariant CellAutoResize READ autoResize WRITE setAutoResize)
  Q_PROPERTY(QVariant CellMatrixDisplayed READ cellMatrix)
  Q_PROPERTY(QVariant MDMDisplayed READ mdm)
  Q_PROPERTY(QVariant InferedRelationsDisplayed READ inferred)
  Q_PROPERTY(QVariant IsReadOnly READ readOnly)
  Q_PROPERTY(QVariant IsDirty READ dirty)
 public:
  QVariantMap values{{"MatrixTitle", "Processes x Roles"},
                     {"ColumnTitleOrientation", 2},
                     {"RowTitleAlignment", 2},
                     {"XInCell", false},
                     {"CellAutoResize", false},
                     {"CellMatrixDisplayed", true},
                     {"MDMDisplayed", true},
                     {"InferedRelationsDisplayed", false},
                     {"IsReadOnly", false},
                     {"IsDirty", false}};
  QStringList calls;
  QString failing;
  qint32 rowLevels = 1, columnLevels = 1;
  // Properties that keep reading Null whatever is written to them.
  QSet<QString> readsNull;

  QString title() { return read("MatrixTitle").toString(); }
  QVariant orientation() { return read("ColumnTitleOrientation"); }
  void setOrientation(const QVariant& v) { write("ColumnTitleOrientation", v); }
  QVariant alignment() { return read("RowTitleAlignment"); }
  void setAlignment(const QVariant& v) { write("RowTitleAlignment", v); }
  QVariant xInCell() { return read("XInCell"); }
  void setXInCell(const QVariant& v) { write("XInCell", v); }
  QVariant autoResize() { return read("CellAutoResize"); }
  void setAutoResize(const QVariant& v) { write("CellAutoResize", v); }
  QVariant cellMatrix() { return read("CellMatrixDisplayed"); }
  QVariant mdm() { return read("MDMDisplayed"); }
  QVariant inferred() { return read("InferedRelationsDisplayed"); }
  QVariant readOnly() { return read("IsReadOnly"); }
  QVariant dirty() { return read("IsDirty"); }

  Q_INVOKABLE qint32 LevelCount(bool rows) { return rows ? rowLevels : columnLevels; }
  Q_INVOKABLE void AddRow() { record("AddRow"); }
  Q_INVOKABLE void AddCol() { record("AddCol"); }
  Q_INVOKABLE void AddRowHeader() { record("AddRowHeader"); }
  Q_INVOKABLE void AddColHeader() { record("AddColHeader"); }
  Q_INVOKABLE void Reload() { record("Reload"); }
  Q_INVOKABLE void Refresh() { record("Refresh"); }
  Q_INVOKABLE void DoPrint() { record("DoPrint"); }
  Q_INVOKABLE void ShowPrintPreview() { record("ShowPrintPreview"); }
  Q_INVOKABLE void ShowPrintSettings() { record("ShowPrintSettings"); }
  Q_INVOKABLE void SaveMatrix() { record("SaveMatrix"); }
  Q_INVOKABLE void SaveMatrixAs() { record("SaveMatrixAs"); }
  Q_INVOKABLE void Export() { record("Export"); }
  Q_INVOKABLE void SwitchColsAndRows() { record("SwitchColsAndRows"); }
  Q_INVOKABLE void InferRelationships(bool on) {
    record(QStringLiteral("InferRelationships %1").arg(on ? 1 : 0));
    values["InferedRelationsDisplayed"] = on;
  }

 private:
  QVariant read(const QString& name) {
    if (failing == name) qx::com::raiseError(qx::com::E_FAIL, name + " failed", QStringLiteral("Matrix"));
    return readsNull.contains(name) ? qx::com::null() : values.value(name);
  }
  void write(const QString& name, const QVariant& v) {
    calls << QStringLiteral("%1 = %2").arg(name, v.toString());
    values[name] = v;
  }
  void record(const QString& call) {
    calls << call;
    if (failing == call.section(u' ', 0, 0)) qx::com::raiseError(qx::com::E_FAIL, call + " failed", QStringLiteral("Matrix"));
  }
};

namespace {

using qx::engine::RecordingServicesEngine;

constexpr qint32 kShownEnabled = kCommandStateShown | kCommandStateEnabled;

class HostedToolsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = qx::com::makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    services->answer("QueryCommandState", [this](QVariantList& a) {
      ++questions;
      a[2] = kShownEnabled;
      return 0;
    });
    loadWindow();
    atb = form->ATB();
    // Every Matrix number as a tool, those the shipped toolbar leaves out (365, 369 ...) too.
    for (qint32 n = kFirstMatrixTool; n <= kLastMatrixTool; ++n) atb->Tools()->add(n, QStringLiteral("QXIDM_%1").arg(n));
    state().gStartupDone = true;  // clicks are taken
    for (qint32 i = 0; i < atb->Tools()->Count(); ++i) clearMarks(atb->Tools()->itemAt(i).get());
    state().gMenusDirty = false;
    questions = 0;
  }
  void TearDown() override {
    setCommandHandlers(nullptr);
    state().gActiveEditorChild = nullptr;
    state().gActiveMatrixForm = nullptr;
    delete editor;
    delete matrix;
    MainWindowTest::TearDown();
  }

  QXToolbarTool* tool(const QString& name) const {
    QXToolbarTool* t = atb->Tools()->item(name).get();
    EXPECT_TRUE(t) << name.toStdString();
    return t;
  }
  QXToolbarTool* matrixTool(qint32 n) const { return tool(QStringLiteral("QXIDM_%1").arg(n)); }
  static void clearMarks(QXToolbarTool* t) { t->setUpdateFlags(t->UpdateFlags() & ~kToolPendingBits); }
  // "enable", "disable" or "" for the tool's pending enabled mark.
  QString mark(const QString& name) const {
    const qint32 bits = tool(name)->UpdateFlags();
    if (bits & kToolEnablePending) return "enable";
    if (bits & kToolDisablePending) return "disable";
    return "";
  }
  QString matrixMark(qint32 n) const { return mark(QStringLiteral("QXIDM_%1").arg(n)); }
  // The check marks of the tools, as "367:0 368:1".
  QString checks(std::initializer_list<qint32> numbers) const {
    QStringList out;
    for (qint32 n : numbers) out << QStringLiteral("%1:%2").arg(n).arg(matrixTool(n)->Checked() ? 1 : 0);
    return out.join(u' ');
  }

  FakeEditor* hostEditor() {
    editor = new FakeEditor;
    state().gActiveEditorChild = editor.data();
    return editor;
  }
  FakeMatrix* hostMatrix() {
    matrix = new FakeMatrix;
    state().gActiveMatrixForm = matrix.data();
    return matrix;
  }
  void click(qint32 n) { RunMatrixCommand(atb, matrixTool(n)); }

  qx::com::Ptr<RecordingServicesEngine> services;
  int questions = 0;
  QXToolbar* atb = nullptr;
  QPointer<FakeEditor> editor;
  QPointer<FakeMatrix> matrix;
};

const char* const kTenEditTools[] = {"QXIDM_157", "QXIDM_259", "QXIDM_328", "QXIDM_83", "QXIDM_84",
                                     "QXIDM_85",  "QXIDM_86",  "QXIDM_82",  "QXIDM_111", "QXIDM_232"};

// ---- edit tools -------------------------------------------------------------------------------

TEST_F(HostedToolsTest, EditToolsFollowTheEditorsDirtyFlagAndNamedCommands) {
  struct Case {
    const char* name;
    bool dirty;
    QSet<QString> enabled;
    QStringList marks;  // in the order of kTenEditTools
  };
  const QStringList allOn{"enable", "enable", "disable", "enable", "enable", "enable", "enable", "enable", "enable", "enable"};
  const Case cases[] = {
      {"clean, nothing enabled", false, {}, {"disable", "enable", "disable", "disable", "disable", "disable", "disable", "disable", "disable", "disable"}},
      {"dirty, everything enabled", true, {"Cut", "Copy", "Paste", "Delete", "SelectAll", "Undo", "Redo"}, allOn},
      {"dirty, copy and undo", true, {"Copy", "Undo"}, {"enable", "enable", "disable", "disable", "enable", "disable", "disable", "disable", "enable", "disable"}},
  };
  FakeEditor* e = hostEditor();
  for (const Case& c : cases) {
    for (const char* name : kTenEditTools) clearMarks(tool(name));
    e->dirty = c.dirty;
    e->enabled = c.enabled;
    e->calls.clear();
    UpdateEditToolStates(atb, true);
    QStringList marks;
    for (const char* name : kTenEditTools) marks << mark(name);
    EXPECT_EQ(marks, c.marks) << c.name;
    // Each command asked once, in the tools' order.
    EXPECT_EQ(e->calls, QStringList({"IsNamedCommandEnabled Cut", "IsNamedCommandEnabled Copy", "IsNamedCommandEnabled Paste",
                                     "IsNamedCommandEnabled Delete", "IsNamedCommandEnabled SelectAll",
                                     "IsNamedCommandEnabled Undo", "IsNamedCommandEnabled Redo"}))
        << c.name;
  }
}

TEST_F(HostedToolsTest, EditToolsAreLeftAloneWhenNotActiveOrWithoutAnEditor) {
  UpdateEditToolStates(atb, true);  // no editor
  FakeEditor* e = hostEditor();
  e->dirty = true;
  UpdateEditToolStates(atb, false);  // an editor, but not active
  for (const char* name : kTenEditTools) EXPECT_EQ(mark(name), "") << name;
  EXPECT_TRUE(e->calls.isEmpty());
  EXPECT_EQ(questions, 0);
  EXPECT_FALSE(state().gMenusDirty);
}

TEST_F(HostedToolsTest, EditCommandsAreTheNineToolsAndOnlyWithAnEditor) {
  const QStringList nine{"QXIDM_157", "QXIDM_328", "QXIDM_83", "QXIDM_84", "QXIDM_85",
                         "QXIDM_86",  "QXIDM_82",  "QXIDM_111", "QXIDM_232"};
  for (const QString& name : nine) EXPECT_FALSE(IsEditCommand(atb, tool(name))) << "no editor: " << name.toStdString();
  hostEditor();
  for (const QString& name : nine) EXPECT_TRUE(IsEditCommand(atb, tool(name))) << name.toStdString();
  EXPECT_FALSE(IsEditCommand(atb, tool("QXIDM_259")));
  EXPECT_FALSE(IsEditCommand(atb, tool("QXIDM_364")));
}

TEST_F(HostedToolsTest, AnEditClickRunsTheToolsNamedCommand) {
  FakeEditor* e = hostEditor();
  const struct {
    const char* tool;
    QStringList calls;
  } cases[] = {
      {"QXIDM_83", {"ExecuteNamedCommand Cut"}},     {"QXIDM_84", {"ExecuteNamedCommand Copy"}},
      {"QXIDM_85", {"ExecuteNamedCommand Paste"}},   {"QXIDM_86", {"ExecuteNamedCommand Delete"}},
      {"QXIDM_82", {"ExecuteNamedCommand SelectAll"}}, {"QXIDM_111", {"ExecuteNamedCommand Undo"}},
      {"QXIDM_232", {"ExecuteNamedCommand Redo"}},   {"QXIDM_157", {"SaveQXDiagram"}},
      {"QXIDM_328", {}},                             {"QXIDM_259", {}},
  };
  for (const auto& c : cases) {
    e->calls.clear();
    RunEditCommand(atb, tool(c.tool));
    EXPECT_EQ(e->calls, c.calls) << c.tool;
  }
  // Nothing without an editor.
  state().gActiveEditorChild = nullptr;
  e->calls.clear();
  RunEditCommand(atb, tool("QXIDM_83"));
  EXPECT_TRUE(e->calls.isEmpty());
}

TEST_F(HostedToolsTest, ASaveErrorIsIgnoredANamedCommandErrorReachesTheDispatcher) {
  setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
  FakeEditor* e = hostEditor();
  e->failSave = true;
  EXPECT_NO_THROW(mainToolbarCalls().ClickTool(tool("QXIDM_157")));
  EXPECT_EQ(e->calls, QStringList{"SaveQXDiagram"});
  // A click on 328 is taken by the edit handler and does nothing (no engine command either).
  e->calls.clear();
  EXPECT_NO_THROW(mainToolbarCalls().ClickTool(tool("QXIDM_328")));
  EXPECT_TRUE(e->calls.isEmpty());
  e->failExecute = true;
  try {
    mainToolbarCalls().ClickTool(tool("QXIDM_111"));
    ADD_FAILURE() << "the error of ExecuteNamedCommand was swallowed";
  } catch (const qx::com::ComError& error) {
    EXPECT_EQ(error.number(), qx::com::E_FAIL);
    EXPECT_EQ(error.description(), "cannot Undo");
  }
  EXPECT_FALSE(state().gHoldBackUI) << "the dispatcher lets the next command run";
}

// ---- Matrix tools -----------------------------------------------------------------------------

TEST_F(HostedToolsTest, MatrixToolsAreTheNumbers364To393) {
  const struct {
    const char* name;
    qint32 id;
    bool inRange;
  } cases[] = {{"QXIDM_364", 364, true},   {"QXIDM_393", 393, true},  {"QXIDM_363", 363, false},
               {"QXIDM_394", 394, false},  {"QXIDM_10032", 10032, false}};
  for (const auto& c : cases) {
    const auto t = atb->Tools()->add(c.id, QLatin1String(c.name));
    EXPECT_EQ(IsToolIdInRange(nullptr, t.get()), c.inRange) << c.name;
  }
}

TEST_F(HostedToolsTest, TitleStyleToolsSetTheControlAndKeepOneCheckMark) {
  FakeMatrix* m = hostMatrix();
  matrixTool(367)->setChecked(true);
  click(368);
  EXPECT_EQ(m->values["ColumnTitleOrientation"].toInt(), 1);
  EXPECT_EQ(checks({367, 368}), "367:0 368:1");
  matrixTool(384)->setChecked(true);
  matrixTool(386)->setChecked(true);
  click(385);
  EXPECT_EQ(m->values["RowTitleAlignment"].toInt(), 8);
  EXPECT_EQ(checks({384, 385, 386}), "384:0 385:1 386:0");
  // A refresh then marks 385 (8 is neither 2 nor 5); orientation 3 clears both column marks.
  m->values["ColumnTitleOrientation"] = 3;
  UpdateMatrixToolStates(atb);
  EXPECT_EQ(checks({367, 368, 384, 385, 386}), "367:0 368:0 384:0 385:1 386:0");
}

TEST_F(HostedToolsTest, ToggleToolsPassTheNewMarkAndReadNullAsFalse) {
  const struct {
    qint32 tool;
    const char* readBack;     // the property read after the write ("" when none is)
    QStringList calls;        // what the control got
  } cases[] = {
      {372, "CellAutoResize", {"CellAutoResize = true"}},
      {375, "XInCell", {"XInCell = true"}},
      {382, "InferedRelationsDisplayed", {"InferRelationships 1"}},
  };
  FakeMatrix* m = hostMatrix();
  for (const auto& c : cases) {
    // The control takes the value and reads it back as written.
    m->calls.clear();
    m->readsNull.clear();
    matrixTool(c.tool)->setChecked(false);
    click(c.tool);
    EXPECT_EQ(m->calls, c.calls) << c.tool;
    EXPECT_TRUE(matrixTool(c.tool)->Checked()) << c.tool;
    click(c.tool);
    EXPECT_FALSE(matrixTool(c.tool)->Checked()) << c.tool << " toggled back";
    // A control that reads Null: the mark follows as False where it is read back.
    matrixTool(c.tool)->setChecked(false);
    m->readsNull.insert(QLatin1String(c.readBack));
    EXPECT_NO_THROW(click(c.tool)) << c.tool;
    EXPECT_EQ(matrixTool(c.tool)->Checked(), c.tool == 372) << c.tool << " (372 is not read back)";
  }
  // The refresh reads Null as False too.
  m->readsNull = {"XInCell", "CellAutoResize", "IsReadOnly"};
  matrixTool(372)->setChecked(true);
  matrixTool(375)->setChecked(true);
  state().gMenusDirty = false;
  UpdateMatrixToolStates(atb);
  EXPECT_FALSE(matrixTool(372)->Checked());
  EXPECT_FALSE(matrixTool(375)->Checked());
  EXPECT_TRUE(state().gMenusDirty) << "the refresh ran to its end";
}

TEST_F(HostedToolsTest, MemberToolsCallTheControlAndTheRestChangeNothing) {
  FakeMatrix* m = hostMatrix();
  const struct {
    qint32 tool;
    const char* call;
  } members[] = {{364, "AddRow"},        {366, "AddCol"},           {374, "Refresh"},     {377, "DoPrint"},
                 {378, "ShowPrintPreview"}, {379, "SaveMatrix"},    {380, "SaveMatrixAs"}, {381, "Export"},
                 {387, "ShowPrintSettings"}, {388, "SwitchColsAndRows"}, {389, "AddRowHeader"}, {390, "AddColHeader"}};
  for (const auto& c : members) {
    m->calls.clear();
    click(c.tool);
    EXPECT_EQ(m->calls, QStringList{c.call}) << c.tool;
  }
  // 373 reloads and asks the next pass to refresh the Matrix tools.
  m->calls.clear();
  state().gMenusDirty = false;
  click(373);
  EXPECT_EQ(m->calls, QStringList{"Reload"});
  EXPECT_EQ(state().gActivatedChildKind, 2);
  EXPECT_TRUE(state().gMenusDirty);
  // 365, 369 and 391 have no command: the control, the marks and the user see nothing.
  const QVariantMap before = m->values;
  const QString marks = checks({367, 368, 372, 375, 382, 384, 385, 386});
  qx::win::MessageBoxService::reset();
  for (qint32 n : {365, 369, 391}) {
    m->calls.clear();
    click(n);
    EXPECT_TRUE(m->calls.isEmpty()) << n;
  }
  EXPECT_EQ(m->values, before);
  EXPECT_EQ(checks({367, 368, 372, 375, 382, 384, 385, 386}), marks);
  EXPECT_TRUE(messages().isEmpty());
  // A failing member reaches the caller.
  m->failing = "AddRow";
  EXPECT_THROW(click(364), qx::com::ComError);
}

TEST_F(HostedToolsTest, ToolsWithoutAMatrixCommandTellTheUser) {
  FakeMatrix* m = hostMatrix();
  qx::win::MessageBoxService::reset();
  for (qint32 n : {370, 371, 376}) click(n);
  const QString notBuilt = LocalString(57011);
  ASSERT_FALSE(notBuilt.isEmpty());
  EXPECT_EQ(messages(), QStringList({notBuilt, notBuilt, notBuilt}));
  EXPECT_FALSE(notBuilt.contains("TODO"));
  EXPECT_TRUE(m->calls.isEmpty());
  // Without a matrix nothing runs.
  state().gActiveMatrixForm = nullptr;
  qx::win::MessageBoxService::reset();
  click(370);
  click(364);
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_TRUE(m->calls.isEmpty());
}

TEST_F(HostedToolsTest, TheRefreshFollowsTheControl) {
  FakeMatrix* m = hostMatrix();
  // The generic child window hosting the control (not shown) gets the caption.
  auto* window = new FGenericMDI;
  window->setTag(LocalString(55908) + QStringLiteral("12"));
  window->setCtlUserWithEvents(m);
  form->mdiArea()->addSubWindow(window);
  struct Case {
    const char* name;
    bool readOnly, dirty;
    const char* save;      // mark of 379
    const char* saveAs;    // mark of 380
    const char* add;       // marks of 364 and 366
  };
  const Case cases[] = {
      {"editable, dirty", false, true, "enable", "enable", "enable"},
      {"editable, clean", false, false, "disable", "enable", "enable"},
      {"read-only, dirty", true, true, "disable", "disable", "disable"},
  };
  for (const Case& c : cases) {
    for (qint32 n = kFirstMatrixTool; n <= kLastMatrixTool; ++n) clearMarks(matrixTool(n));
    m->values["IsReadOnly"] = c.readOnly;
    m->values["IsDirty"] = c.dirty;
    state().gMenusDirty = false;
    UpdateMatrixToolStates(atb);
    EXPECT_EQ(matrixMark(379), c.save) << c.name;
    EXPECT_EQ(matrixMark(380), c.saveAs) << c.name;
    EXPECT_EQ(matrixMark(364), c.add) << c.name;
    EXPECT_EQ(matrixMark(366), c.add) << c.name;
    EXPECT_TRUE(state().gMenusDirty) << c.name;
  }
  EXPECT_EQ(window->windowTitle(), "Processes x Roles") << "the window's caption from MatrixTitle";
  // Two levels of rows: the add-row tool is hidden and disabled.
  clearMarks(matrixTool(364));
  m->values["IsReadOnly"] = false;
  m->rowLevels = 2;
  UpdateMatrixToolStates(atb);
  EXPECT_EQ(matrixTool(364)->UpdateFlags() & kToolPendingBits, kToolDisablePending | kToolHidePending);
  EXPECT_EQ(matrixMark(366), "enable");
}

TEST_F(HostedToolsTest, TheRefreshStopsAtTheFirstErrorWithoutTheDirtyFlag) {
  FakeMatrix* m = hostMatrix();
  m->values["ColumnTitleOrientation"] = 1;
  m->values["RowTitleAlignment"] = 5;
  m->failing = "RowTitleAlignment";
  matrixTool(384)->setChecked(true);
  state().gMenusDirty = false;
  EXPECT_NO_THROW(UpdateMatrixToolStates(atb));
  EXPECT_EQ(checks({367, 368}), "367:0 368:1") << "marked before the error";
  EXPECT_EQ(checks({384, 386}), "384:1 386:0") << "left as they were";
  EXPECT_EQ(matrixMark(379), "") << "not reached";
  EXPECT_FALSE(state().gMenusDirty);
}

TEST_F(HostedToolsTest, ShowingTheMatrixMenuTwiceDoesNothingTheSecondTime) {
  QXToolbarTool* menu = tool("id_Matrix");
  ASSERT_FALSE(menu->Visible()) << "the shipped toolbar starts without the Matrix menu";
  EnableMatrixTools(atb, true);
  EXPECT_TRUE(menu->Visible());
  EXPECT_EQ(mark("id_Matrix"), "enable");
  for (qint32 n : {364, 368, 390}) EXPECT_EQ(matrixMark(n), "enable") << n;
  EXPECT_GT(questions, 0);
  // Again with the same value: no question, no mark, no dirty flag, no layout.
  for (qint32 n = kFirstMatrixTool; n <= kLastMatrixTool; ++n) clearMarks(matrixTool(n));
  clearMarks(menu);
  questions = 0;
  state().gMenusDirty = false;
  EnableMatrixTools(atb, true);
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(mark("id_Matrix"), "");
  EXPECT_EQ(matrixMark(364), "");
  EXPECT_FALSE(state().gMenusDirty);
  // Hiding marks them disabled.
  EnableMatrixTools(atb, false);
  EXPECT_FALSE(menu->Visible());
  EXPECT_EQ(matrixMark(385), "disable");
}

TEST_F(HostedToolsTest, TheMatrixViewToolsAreEnabled) {
  for (const char* name : {"QXIDM_10008", "QXIDM_10009"}) atb->Tools()->add(QString(name).mid(6).toInt(), QLatin1String(name));
  EnableMatrixViewTools(atb);
  EXPECT_EQ(mark("QXIDM_10008"), "enable");
  EXPECT_EQ(mark("QXIDM_10009"), "enable");
}

TEST_F(HostedToolsTest, ClosingTheMatrixWindowFocusesTheNextChildOrTheMainWindow) {
  form->show();
  QApplication::processEvents();
  hostMatrix();
  auto* other = new QWidget;
  other->setFocusPolicy(Qt::StrongFocus);
  form->mdiArea()->addSubWindow(other)->show();
  auto* window = new QWidget;
  form->mdiArea()->addSubWindow(window)->show();
  form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
  QPointer<QWidget> closing = window;
  click(383);
  QApplication::processEvents();
  EXPECT_TRUE(!closing || !closing->isVisible()) << "the active child was closed";
  ASSERT_TRUE(form->mdiArea()->currentSubWindow());
  EXPECT_EQ(form->mdiArea()->currentSubWindow()->widget(), other);
  EXPECT_EQ(form->focusWidget(), other) << "the next child has the focus";
  // The last child: the main window gets the focus.
  // (The activation check let go of the matrix when the other child became active.)
  state().gActiveMatrixForm = matrix.data();
  click(383);
  QApplication::processEvents();
  EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(form->focusWidget(), form.data());
}

// ---- as a user: the Matrix menu on the real main window ---------------------------------------

TEST_F(HostedToolsTest, AMatrixWindowBringsTheMatrixMenuWithItsMarks) {
  setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
  form->resize(900, 600);
  form->show();
  QApplication::processEvents();
  qx::ui::CommandBarsFrame* frame = form->ctlCommandBar()->frame();
  ASSERT_TRUE(frame);
  // The menu entry of a tool on a band, as the user sees it.
  auto entry = [&](const QString& bandName, const QString& toolName) -> QAction* {
    QXToolbarBand* b = atb->Bands()->find(bandName);
    const auto t = b ? b->Tools()->item(toolName) : qx::com::Ptr<QXToolbarTool>();
    return t ? frame->actionFor(t->Control()) : nullptr;
  };
  // A Matrix tool on its band (the Matrix popup or one of its two sub-popups): the check mark the
  // user sees (the entry's, or the band's control while the sub-popup is not built yet), and a
  // click on it.
  auto bandTool = [&](qint32 n) {
    const QString name = QStringLiteral("QXIDM_%1").arg(n);
    for (const char* b : {"id_Matrix", "id_ColumnLabelStyles", "id_RowLabelStyles"})
      if (QXToolbarBand* band = atb->Bands()->find(QLatin1String(b)))
        if (const auto t = band->Tools()->item(name)) return t;
    ADD_FAILURE() << "no entry for " << n;
    return qx::com::Ptr<QXToolbarTool>();
  };
  // The popups are refreshed from the tools as they open, as the user opens them.
  auto openMenus = [&] {
    QMenu* top = frame->menuFor(atb->Bands()->find(LocalString(55910))->Tools()->item(QStringLiteral("id_Matrix"))->Control());
    if (!top) return static_cast<QMenu*>(nullptr);
    top->popup(form->mapToGlobal(QPoint(120, 30)));
    QApplication::processEvents();
    // The two sub-popups refresh as they open.
    for (const char* sub : {"id_ColumnLabelStyles", "id_RowLabelStyles"})
      form->ctlCommandBar()->updatePopup(atb->Bands()->find(QLatin1String(sub))->Tools()->bandBar());
    QApplication::processEvents();
    return top;
  };
  auto shownChecked = [&](qint32 n) {
    const auto t = bandTool(n);
    if (!t) return false;
    if (QAction* a = frame->actionFor(t->Control())) return a->isChecked();
    return t->Checked();
  };
  auto clickEntry = [&](qint32 n) {
    const auto t = bandTool(n);
    if (QAction* a = frame->actionFor(t->Control()))
      a->trigger();
    else
      mainToolbarCalls().ClickTool(t.get());
    QApplication::processEvents();
  };
  const QString mainMenu = LocalString(55910);
  QAction* matrixMenu = entry(mainMenu, QStringLiteral("id_Matrix"));
  ASSERT_TRUE(matrixMenu);
  EXPECT_FALSE(matrixMenu->isVisible()) << "no matrix window yet";

  // A matrix window opens and becomes the active child, as the engine's matrix viewer opens one.
  auto* m = new FakeMatrix;
  matrix = m;
  m->values["ColumnTitleOrientation"] = 1;
  m->values["RowTitleAlignment"] = 5;
  m->values["XInCell"] = true;
  auto* generic = new FGenericMDI;
  generic->setTag(LocalString(55908) + QStringLiteral("12"));
  generic->setCtlUserWithEvents(m);
  form->mdiArea()->addSubWindow(generic)->show();
  form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(generic->parentWidget()));
  QApplication::processEvents();
  form->MDIChild_ActivateDeactivateTests();
  ASSERT_EQ(state().gActiveMatrixForm, m);

  // The next pass of the pending tool updates.
  auto pass = [&] {
    state().gMenusDirty = true;
    ApplyPendingToolUpdates();
    for (int i = 0; i < 2; ++i) form->ctlCommandBar()->runUpdatePass();
    QApplication::processEvents();
  };
  pass();
  EXPECT_TRUE(matrixMenu->isVisible()) << "the Matrix menu is shown";
  EXPECT_EQ(generic->windowTitle(), "Processes x Roles");
  QMenu* popup = openMenus();
  ASSERT_TRUE(popup);
  for (qint32 n : {368, 375, 386}) EXPECT_TRUE(shownChecked(n)) << n;
  for (qint32 n : {367, 372, 384, 385}) EXPECT_FALSE(shownChecked(n)) << n;

  // The open Matrix menu as the user sees it (X in Cells checked).
  const QString shot = qx::test::testRoot() + QStringLiteral("/matrix-menu.png");
  EXPECT_TRUE(qx::ui::saveScreenshot(form.data(), qx::test::testRoot() + QStringLiteral("/matrix-window.png")));
  EXPECT_TRUE(qx::ui::saveScreenshot(popup, shot));
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) {
    qx::ui::saveScreenshot(popup, QString::fromLocal8Bit(folder) + QStringLiteral("/matrix-menu.png"));
    qx::ui::saveScreenshot(form.data(), QString::fromLocal8Bit(folder) + QStringLiteral("/matrix-window.png"));
  }
  popup->close();

  // The user picks the other column-title style: the control and the marks follow.
  clickEntry(367);
  EXPECT_EQ(m->values["ColumnTitleOrientation"].toInt(), 2);
  m->values["XInCell"] = false;
  state().gActivatedChildKind = 2;  // the control's UpdateMenus event
  pass();
  popup = openMenus();
  EXPECT_TRUE(shownChecked(367));
  EXPECT_FALSE(shownChecked(368));
  EXPECT_FALSE(shownChecked(375));

  popup->close();

  // The window closes: the next pass takes the Matrix menu away.
  qobject_cast<QMdiSubWindow*>(generic->parentWidget())->close();
  QApplication::processEvents();
  EXPECT_TRUE(state().gActiveMatrixForm.isNull());
  form->MDIChild_ActivateDeactivateTests();
  pass();
  EXPECT_FALSE(matrixMenu->isVisible());
}

}  // namespace
}  // namespace qx::main::test

#include "test_hosted_control_tools.moc"
