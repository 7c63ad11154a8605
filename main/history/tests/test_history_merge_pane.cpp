// The workspace merge of the object-history pane in the program: the real main window, engines
// and pane over a copy of the sample encyclopedia, with qxdesign's workspace calls recorded (and
// failures scripted) by a QxdesignCalls that otherwise lets the library do the work.
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/display/DisplayCalls.h"
#include "main/display/frmDisplay.h"
#include "platform/ui/richtext/RichText.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/history/tests/HistoryPaneFixture.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/infrastructure/EngineCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/vb/DateTime.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>

#include <gtest/gtest.h>

namespace qx::main {

// What the tests reach of the pane's merge state.
struct MergeTestAccess {
  // The accessors that return references let a test write the pane's own state, such as filling
  // the lists or forcing a flag; the others hand out copies.
  static void setMergeMode(frmObjectHistory* p, bool on) { p->setMergeMode(on); }
  static void execute(frmObjectHistory* p) { p->ExecuteMerge(); }
  static MergeList& changes(frmObjectHistory* p) { return p->m_mergeChanged; }
  static MergeList& deletions(frmObjectHistory* p) { return p->m_mergeDeleted; }
  static QString& separator(frmObjectHistory* p) { return p->m_listSeparator; }
  static qint32 copyA(frmObjectHistory* p) { return p->m_mergeCopyA; }
  static qint32 copyB(frmObjectHistory* p) { return p->m_mergeCopyB; }
  static qint32 start(frmObjectHistory* p) { return p->m_mergeStartWorkspace; }
  static QString name(frmObjectHistory* p) { return p->m_mergeName; }
  static bool& setUp(frmObjectHistory* p) { return p->m_mergeSetUp; }
  static bool& running(frmObjectHistory* p) { return p->m_mergeRunning; }
};

namespace test {
namespace {

using qx::win::MessageBoxService;

// qxdesign's workspace calls, recorded with workspace ids as labels; a call whose key is in
// `fail` answers that result instead of the library.
class RecordingQxdesign : public QxdesignCalls {
 public:
  // Entries carry the arguments as well, for example "Baseline B -1", whereas the keys of the
  // failure table stop at the label: "Baseline B".
  QStringList calls;
  QHash<QString, qint32> fail;  // "Baseline A", "Create B", "Clone A", "MergeWS", ...
  QHash<qint32, QString> labels;
  QByteArray changeBytes, deletionBytes;  // the change files as MergeWS found them
  QByteArray logBytes;                    // the library's report
  QString changePath, deletionPath, logPath;
  qint32 mergeFlag = 0;

  // An id without a label shows as its number, so a call on an unexpected workspace is still
  // readable in a failed comparison.
  QString label(qint32 id) const { return labels.value(id, QString::number(id)); }
  qint32 BaselineWorkspace(qint32 id, qint16 flag, const QByteArray& by) override {
    const QString key = QStringLiteral("Baseline %1").arg(label(id));
    calls << QStringLiteral("%1 %2").arg(key).arg(flag);
    // Only making a baseline can be scripted to fail. Flag 0 takes one back and goes through to
    // the library, so a reset after a scripted failure really restores the repository.
    if (flag != 0 && fail.contains(key)) return fail.value(key);
    return QxdesignCalls::BaselineWorkspace(id, flag, by);
  }
  qint32 CreateWorkspace(qint32 parent, QByteArray& name, const QByteArray& by, const QByteArray& description,
                         qint32& newId) override {
    const QString key = QStringLiteral("Create %1").arg(label(parent));
    calls << key + u' ' + QString::fromUtf8(name);
    // A scripted failure returns before the library is called, so no workspace is created and
    // newId is left as the caller passed it.
    if (fail.contains(key)) return fail.value(key);
    const qint32 rc = QxdesignCalls::CreateWorkspace(parent, name, by, description, newId);
    // The new workspace is labelled at once, so a later call on it reads "Delete copy of B" and
    // the expectations need no ids.
    if (rc == 0) labels.insert(newId, QStringLiteral("copy of ") + label(parent));
    return rc;
  }
  qint32 CloneWorkspace(qint32 id, const QByteArray& name, const QByteArray& by, const QByteArray& description,
                        qint32& newId) override {
    const QString key = QStringLiteral("Clone %1").arg(label(id));
    calls << key + u' ' + QString::fromUtf8(name);
    if (fail.contains(key)) return fail.value(key);
    const qint32 rc = QxdesignCalls::CloneWorkspace(id, name, by, description, newId);
    if (rc == 0) labels.insert(newId, QStringLiteral("copy of ") + label(id));
    return rc;
  }
  qint32 DeleteWorkspace(qint32 id) override {
    calls << QStringLiteral("Delete ") + label(id);
    return QxdesignCalls::DeleteWorkspace(id);
  }
  qint32 MergeWS(qint32 copyB, const QByteArray& change, const QByteArray& deletion, const QByteArray& log,
                 qint32 flag) override {
    calls << QStringLiteral("MergeWS ") + label(copyB);
    changePath = QString::fromUtf8(change);
    deletionPath = QString::fromUtf8(deletion);
    logPath = QString::fromUtf8(log);
    mergeFlag = flag;
    // The files have to be read during the call: the pane removes them before its merge command
    // returns, which the tests check by comparing the folder before and after.
    changeBytes = readAll(changePath);
    deletionBytes = readAll(deletionPath);
    // The presence of the key decides, not its value. A scripted 0 therefore skips the library and
    // still reports success, which lets a test look at the files without a real merge.
    if (fail.contains(QStringLiteral("MergeWS"))) {
      // A report is written even for a scripted answer, so that the pane has a log to show
      // whatever the result is.
      QFile f(logPath);
      if (f.open(QIODevice::WriteOnly)) f.write("Merge refused by the test.\r\n");
      return fail.value(QStringLiteral("MergeWS"));
    }
    const qint32 rc = QxdesignCalls::MergeWS(copyB, change, deletion, log, flag);
    // Kept so that a failed expectation after a real merge can print what the library said.
    logBytes = readAll(logPath);
    return rc;
  }
  qint32 ReplaceWorkspace(qint32 copy, qint32 target) override {
    // The key names the target only, as in "Replace A", while the logged entry names the copy and
    // the target: "Replace copy of A A".
    const QString key = QStringLiteral("Replace %1").arg(label(target));
    calls << QStringLiteral("Replace %1 %2").arg(label(copy), label(target));
    if (fail.contains(key)) return fail.value(key);
    return QxdesignCalls::ReplaceWorkspace(copy, target);
  }
  static QByteArray readAll(const QString& path) {
    // An empty path or a file that cannot be opened gives empty bytes, the same as an empty file.
    // Tests that need the difference also check the path.
    QFile f(path);
    return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// The exclusive-access check of the ADO utilities, answering as the test says.
class FakeAdoUtilities : public qx::com::Object {
  Q_OBJECT
 public:
  // The answer and the log are static because the pane obtains its object through the class
  // registry, so the test holds no instance to ask. They outlive a single test for the same
  // reason.
  static inline bool answer = true;
  static inline QStringList asked;
  Q_INVOKABLE bool QX_ADO_ExclusiveAccessCheckPlusConnStr(QString& connect, bool ignoreSameUser, qint32 accept) {
    // Booleans are logged as 1 or 0, so a call reads "Provider=SQLite|x 1 1".
    asked << QStringLiteral("%1 %2 %3").arg(connect).arg(ignoreSameUser).arg(accept);
    return answer;
  }
};

// An IMF engine that only knows the connection text (for the gate's cases).
class ConnectionTextImf : public qx::com::Object {
  Q_OBJECT
 public:
  // The text and the return code are set separately, so a case can pair usable text with an engine
  // error.
  QString text;
  qint32 rc = 0;
  Q_INVOKABLE qint32 QXGetEncyConnectionString(QString& out, qint32) {
    out = text;
    return rc;
  }
};

// The merge dialog as the pane shows it before a merge, answering from a script.
class ScriptedMergeDialog : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool CloneMode READ CloneMode WRITE setCloneMode)
  Q_PROPERTY(qint16 WorkspaceAID READ WorkspaceAID)
  Q_PROPERTY(qint16 WorkspaceBID READ WorkspaceBID)
 public:
  // The defaults describe a confirmed merge: not cancelled, action 4, switch to B. A script entry
  // need name only the leading fields it changes, so {true} is a cancel.
  struct Answer {
    bool cancel = false;
    qint32 action = 4;
    qint16 switchToB = -1;
    int clone = -1;  // -1: as the pane set it
  };
  static inline QList<Answer> script;
  static inline QStringList shown;
  static inline qint16 workspaceA = 0, workspaceB = 0;
  Q_INVOKABLE void ShowMergeDialog(bool& Cancel, qint32& A, qint32& B, QString& Name, const QString& Caption,
                                   qint16& SwitchToB, qint32& Action) {
    // The arguments are recorded as the pane passed them, before the answer overwrites them. The
    // fields are cancel, A, B, name, caption, switch and action, in that order.
    shown << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(Cancel).arg(A).arg(B).arg(Name, Caption).arg(SwitchToB).arg(Action);
    // With the script used up the dialog answers as cancelled, so an unplanned showing cannot
    // start a merge.
    const Answer a = script.isEmpty() ? Answer{true} : script.takeFirst();
    Cancel = a.cancel;
    Action = a.action;
    SwitchToB = a.switchToB;
    if (a.clone >= 0) m_clone = a.clone != 0;
  }
  // The pane sets this before it shows the dialog and can read it afterwards; the answer replaces
  // it only when its clone field is 0 or more.
  bool CloneMode() const { return m_clone; }
  void setCloneMode(bool on) { m_clone = on; }
  qint16 WorkspaceAID() const { return workspaceA; }
  qint16 WorkspaceBID() const { return workspaceB; }

 private:
  bool m_clone = false;
};

// The merge dialog of the engine's merge component, answered as a user would.
class AnsweringDialogs : public qx::engine::QuietConnectionDialogs {
 public:
  // One function is used up per showing. With none left the dialog reports a cancel, which the
  // abandoned merge at the end of startMergeRoad relies on.
  QList<std::function<bool(qx::engine::MergeDialogRequest&)>> answers;
  QStringList conflicts;  // "A's name: item property A's value | B's name: B's value"
  bool chooseMerge(const QList<qx::engine::Workspace>&, qx::engine::MergeDialogRequest& request) override {
    if (answers.isEmpty()) return false;
    return answers.takeFirst()(request);
  }
  // B keeps its side of every conflict, as a user who reads both values and keeps B's.
  bool resolveConflicts(const QString& nameA, const QString& nameB, QList<qx::engine::MergeConflict>& shown) override {
    for (qx::engine::MergeConflict& c : shown) {
      // One line is logged for each differing property, while the choice of side is made once for
      // the whole item.
      for (const qx::engine::MergeConflict::Value& v : c.values)
        conflicts << QStringLiteral("%1: %2 %3 %4 | %5: %6").arg(nameA, c.name, v.property, v.inA, nameB, v.inB);
      c.keepA = false;
    }
    return true;
  }
};

// The scripted dialog is registered under this class id, with a program id of the tests' own, so a
// pane that creates the dialog by class id gets the scripted one.
const QString kMergeDialogClsid = QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}");

class HistoryMergeTest : public HistoryPaneFixture {
 protected:
  // Works on a database copy with its own file name. The engine calls are set in the constructor
  // because the fixture's SetUp runs after it.
  HistoryMergeTest() : HistoryPaneFixture(QStringLiteral("SampleHistoryMerge.qxe")) {
    engineCalls = std::make_shared<ProgramEngineCalls>();
  }
  void SetUp() override {
    HistoryPaneFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before the encyclopedia is used.
    if (HasFatalFailure()) return;
    // The recorder replaces a program-wide object, so the former one is kept and put back in
    // releaseNeighbours.
    previousQxdesign = setQxdesignCalls(recorder);
    // The workspace that is current at the start; a reset is expected to come back to it when
    // MergeInit2 is called directly.
    top = ency->GetWorkspaceID();
    ASSERT_GT(top, 0);
    ASSERT_EQ(ency->BaselineWorkspace(top, false, QStringLiteral("SAMPLE")), 0);
    // A clone stands beside its workspace, so B is below the top: Top > Release > Feature.
    ASSERT_EQ(ency->CreateWorkspace(top, QStringLiteral("Release"), QStringLiteral("SAMPLE"), QString(), b), 0);
    // Feature is created under Release, so a is the child and b the parent, and a merge carries
    // changes from a towards b.
    ASSERT_EQ(ency->CreateWorkspace(b, QStringLiteral("Feature"), QStringLiteral("SAMPLE"), QString(), a), 0);
    ASSERT_GT(a, 0);
    // Assigning the whole table drops any labels that the two creations above may have added, so
    // that a and b read as plain "A" and "B".
    recorder->labels = {{a, QStringLiteral("A")}, {b, QStringLiteral("B")}};
    MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    // The qxdesign calls, the dialogs and the test clock are all program-wide, so each is put back
    // here, or the next test would inherit it. This runs before the base class lets go of its own
    // neighbours.
    setQxdesignCalls(previousQxdesign);
    qx::engine::setConnectionDialogs(nullptr);
    qx::vb::setClockForTesting({});
    HistoryPaneFixture::releaseNeighbours();
  }

  // A definition saved under a name in the current workspace; its id.
  qint32 makeDefinition(const QString& name) {
    // Creates, saves and closes in that order: the save needs the open handle and yields the id.
    // The type found is also left in definitionType, which entry() writes, so a definition must be
    // made before an entry is built.
    const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
    QString typeName;
    qint32 handle = 0, id = 0;
    EXPECT_EQ(imf->QXGetSupportedTypeName(3, 1, typeName, 200), 0);
    EXPECT_EQ(imf->QXGetTypeId2(3, typeName, 65535, definitionType), 0);
    EXPECT_EQ(imf->QXCreateDefinition(name, definitionType, handle), 0);
    EXPECT_EQ(imf->QXSaveDefinition(handle, id), 0);
    EXPECT_EQ(imf->QXCloseDefinition(handle), 0);
    return id;
  }
  // A new description of the item in the current workspace, saved through the store.
  static void describe(qint32 id, const QString& text) {
    // Reads the whole record, changes one property and saves it back, so the item's other
    // properties stay as they were. It acts on whichever workspace is current, so callers switch
    // first.
    qx::engine::ModelStore& store = qx::engine::EngineState::instance().encyclopedia()->store();
    qx::engine::ItemRecord rec;
    ASSERT_TRUE(store.read(id, &rec));
    rec.properties.set(QStringLiteral("Description"), text);
    ASSERT_TRUE(store.save(rec));
  }
  // The item's description in a workspace, read from the store.
  static QString descriptionIn(qint32 wid, qint32 id) {
    // Asks the tables directly with the workspace id, so the current workspace does not matter and
    // need not be changed. An item without a description there compares equal to an empty string.
    return qx::engine::EngineState::instance()
        .encyclopedia()
        ->connection()
        .value(QStringLiteral("SELECT Value FROM Properties WHERE WID = ? AND ddId = ? AND Name = 'Description'"),
               {wid, id})
        .toString();
  }
  // The workspaces as "id:baseline" from the tree, in tree order.
  QStringList workspaces() {
    // The result shows both which workspaces exist and which are baselines, for example "12:b" or
    // "12:-". Comparing two such lists therefore catches a leftover copy as well as a baseline
    // that was not taken back.
    qx::xml::Document tree = qx::xml::Document::create();
    EXPECT_TRUE(tree.loadXML(ency->GetWorkspaceTree()));
    QStringList out;
    const qx::xml::NodeList all = tree.selectNodes(QStringLiteral("//Workspace"));
    for (qint32 i = 0; i < all.length(); ++i)
      out << all.item(i).getAttribute(QStringLiteral("ID")) + u':' +
                 (all.item(i).getAttribute(QStringLiteral("Baseline")).toInt() != 0 ? u'b' : u'-');
    return out;
  }
  QStringList messages() {
    // Each message becomes "text [title]", so one comparison checks both.
    QStringList out;
    for (const qx::win::MessageBoxRecord& r : MessageBoxService::recorded())
      out << r.request.text + QStringLiteral(" [") + r.request.title + QStringLiteral("]");
    return out;
  }
  // A log window shows the text.
  static bool logShows(const QString& text) {
    // Looks through all display forms that are open, so the caller need not know which window the
    // pane used.
    for (frmDisplay* f : displayForms())
      if (f->RTFBox()->Text().contains(text)) return true;
    return false;
  }
  static bool enabled(frmObjectHistory* p, qint32 id) {
    // A command that is not found counts as disabled.
    qx::ui::CommandBarControl* c = p->commandBars()->FindControl(QVariant(), id);
    return c && c->Enabled();
  }
  static bool toggleItemEnabled(frmObjectHistory* p) {
    // The same id is used twice: for the control on the bar and for the item in its popup. The
    // outer one is found first and the item is then looked up in its popup.
    qx::ui::CommandBarControl* c = p->commandBars()->FindControl(QVariant(), frmObjectHistory::CmdMergeToggle);
    return c && c->popupBar() && c->popupBar()->FindControl(QVariant(), frmObjectHistory::CmdMergeToggle)->Enabled();
  }
  // Merge mode as the pane shows it: caption, the four commands and the toggle item, and the
  // three merge columns shown.
  // The caption is the docking pane's title.
  QString mergeLook(frmObjectHistory* p) {
    // Builds one string for the whole look, so that a mismatch shows at once which part differs.
    // The parts follow a fixed order: caption, four commands, toggle item, three columns.
    qx::ui::DockingPane* docked = form->Dock()->GetPaneByID(form->Dock()->FindLastPaneByType(PaneTypeObjectHistory));
    const QString title = docked ? docked->Title() : QStringLiteral("<not docked>");
    // The localized caption is shortened to its number, which keeps the expected constant free of
    // the text itself.
    QString out = title == LocalString(797) ? QStringLiteral("797") : title;
    // Appears only when the form carries a title of its own; the expected strings have none, so
    // such a title fails the comparison.
    if (!p->windowTitle().isEmpty()) out += QStringLiteral(" (form: ") + p->windowTitle() + u')';
    for (qint32 id : {10060, 10061, 10062, 10063}) out += enabled(p, id) ? QStringLiteral(" +") : QStringLiteral(" -");
    out += toggleItemEnabled(p) ? QStringLiteral(" +") : QStringLiteral(" -");
    for (qint32 key : {56448, 56449, 56443}) {
      // Columns are found by their localized heading, so moving a column does not matter. A
      // missing one shows as "?", and an alignment other than 4 adds "!".
      const qint32 col = p->grid()->ColIndex(LocalString(key));
      out += col < 0 ? QStringLiteral(" ?") : p->grid()->ColHidden(col) ? QStringLiteral(" h") : QStringLiteral(" v");
      if (col >= 0 && p->grid()->grid()->ColAlignment(col) != 4) out += QStringLiteral("!");
    }
    return out;
  }
  // The entry of a definition as the merge choices write it.
  void startMergeRoad();
  QString entry(frmObjectHistory* p, qint32 id, const QString& name) {
    // Uses the pane's current separator, so a test that changes the separator must do so before it
    // builds an entry. With ", ", type 5 and id 40, the entry for X is "3, 5, 40, X, N".
    const QString sep = MergeTestAccess::separator(p);
    return QStringList{QStringLiteral("3"), QString::number(definitionType), QString::number(id), name,
                       QStringLiteral("N")}
        .join(sep);
  }

  // The calls that were in place before the recorder; held here so that they live until they are
  // restored.
  std::shared_ptr<QxdesignCalls> previousQxdesign;
  std::shared_ptr<RecordingQxdesign> recorder = std::make_shared<RecordingQxdesign>();
  // A id of 0 means not yet created; SetUp requires real ids to be above 0.
  qint32 top = 0, a = 0, b = 0;
  qint32 definitionType = 0;
};

// Reads as caption 797, the four commands and the toggle item enabled, and all three merge columns
// visible. The next constant is the exact opposite, with the normal caption.
const QString kOn = QStringLiteral("797 + + + + + v v v");
const QString kOff = QStringLiteral("Item History - - - - - h h h");

// Each case starts from the same repository, sets up a merge and then goes back. Successful cases
// are reset by the test; failing ones have to undo themselves inside MergeInit2. The workspace
// list is compared after both.
TEST_F(HistoryMergeTest, SetUpBaselinesCopiesAndNarrowsOrUndoesEverythingItDidWithTheStepsText) {
  qx::com::registerClass(QStringLiteral("QXUtils.QX_ADO_Utilities"),
                         [] { return qx::com::Ptr<qx::com::Object>(new FakeAdoUtilities); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  // A fixed clock makes the clone names predictable: 14:05:09 gives the suffix "[Merge-140509]".
  qx::vb::setClockForTesting([] { return QDateTime(QDate(2026, 12, 17), QTime(14, 5, 9)); });
  frmObjectHistory* p = openPane();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mergeLook(p), kOff);
  const QString title = QStringLiteral(" [") + LocalString(55023) + u']';
  const QStringList before = workspaces();
  qx::xml::Document tree = qx::xml::Document::create();
  ASSERT_TRUE(tree.loadXML(ency->GetWorkspaceTree()));
  // Despite the variable's name this is the name of workspace b, which the messages about B quote.
  const QString topName = GetWorkspaceNameById(tree, b);
  ASSERT_FALSE(topName.isEmpty());
  // This is the recorder's whole entry for cloning B: the key "Clone B", a space, and the name the
  // clone is given.
  const QString topClone = QStringLiteral("Clone B ") + topName + QStringLiteral(" [Merge-140509]");

  const struct Case {
    const char* what;
    bool clone;
    bool baselineA;  // A a baseline before set-up
    QHash<QString, qint32> fail;
    // For a case with a message the list covers set-up and undoing together. For a successful one
    // it covers set-up only, since the reset's calls are checked separately.
    QStringList calls;  // the calls of set-up, then those of the reset
    QStringList messages;
  } cases[] = {
      {"neither a baseline: both made baselines, copies created under each",
       false, false, {},
       {"Baseline B -1", "Baseline A -1", "Create B Merge 1", "Create A Merge 1"}, {}},
      {"A a baseline already: only B is made one", false, true, {},
       {"Baseline B -1", "Create B Merge 1", "Create A Merge 1"}, {}},
      {"clone mode: no baselines, clones named from the clock", true, false, {},
       {topClone, "Clone A Feature [Merge-140509]"}, {}},
      {"B refused with -5: text 778 names B; the reset takes back B only", false, true, {{"Baseline B", -5}},
       {"Baseline B -1", "Baseline B 0"}, {FormatLocalString(LocalString(778), {topName}) + title}},
      {"B fails with -6: text 778", false, false, {{"Baseline B", -6}},
       {"Baseline B -1", "Baseline B 0"}, {FormatLocalString(LocalString(778), {topName}) + title}},
      {"A fails with 9: text 777 names A; both baselines taken back", false, false, {{"Baseline A", 9}},
       {"Baseline B -1", "Baseline A -1", "Baseline A 0", "Baseline B 0"},
       {FormatLocalString(LocalString(777), {"Feature"}) + title}},
      {"the copy of A fails after B's was made: 779, B's copy deleted", false, false, {{"Create A", 3}},
       {"Baseline B -1", "Baseline A -1", "Create B Merge 1", "Create A Merge 1", "Delete copy of B", "Baseline A 0",
        "Baseline B 0"},
       {LocalString(779) + title}},
      {"the clone of B fails: the code in a sentence", true, false, {{"Clone B", 12}},
       {topClone, "Baseline A 0", "Baseline B 0"},
       {FormatLocalString(LocalString(57167), {topName, FormatLocalString(LocalString(57174), {12})}) + title}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Done before the snapshot and before the log is cleared, so A's baseline belongs to the state
    // to be restored and its making does not count as a call of set-up.
    if (c.baselineA) ASSERT_EQ(ency->BaselineWorkspace(a, true, QStringLiteral("SAMPLE")), 0);
    const QStringList start = workspaces();
    recorder->calls.clear();
    recorder->fail = c.fail;
    MessageBoxService::reset();
    // A date filter left set in the search pane.
    p->GetHistoryFilter().WhenSet(5, QStringLiteral("2020/01/01 00:00:00"), QStringLiteral("2020/01/01 23:59:59"));
    // The last argument selects clone mode, with -1 for on and 0 for off. B is handled before A
    // throughout set-up, which fixes the order of the expected calls.
    p->MergeInit2(a, b, QStringLiteral("Merge 1"), true, c.clone ? -1 : 0);
    // The flag that marks a set-up in progress has to be cleared on failure too, since QueryUnload
    // does not ask while it is set.
    EXPECT_FALSE(MergeTestAccess::setUp(p));
    EXPECT_EQ(messages(), c.messages);
    if (c.messages.isEmpty()) {
      // Merge mode: the copy of A current, the filter narrowed to the two copies.
      EXPECT_EQ(recorder->calls, c.calls);
      EXPECT_TRUE(p->MergeMode());
      EXPECT_EQ(mergeLook(p), kOn);
      // The copy of A, not A itself, is current from here on, so edits made in merge mode land in
      // the working copy.
      EXPECT_EQ(ency->GetWorkspaceID(), MergeTestAccess::copyA(p));
      HistoryFilter& f = p->GetHistoryFilter();
      // The two copies take the filter's two workspace places, A's copy first and B's second.
      EXPECT_EQ(f.Where(), 2);
      EXPECT_EQ(f.WhereTo(), QString::number(MergeTestAccess::copyA(p)));
      EXPECT_EQ(f.WhereTo2(), QString::number(MergeTestAccess::copyB(p)));
      EXPECT_EQ(f.DataSet(), 1);
      EXPECT_EQ(f.When(), 0) << "merge mode shows every change: the date filter is cleared";
      EXPECT_TRUE(p->searchPane()->MergeMode());
      {
        // Disabled, or waiting for the pending tool updates (a slow run may have applied them).
        const auto t164 = tool(QStringLiteral("QXIDM_164"), 164);
        EXPECT_TRUE((t164->UpdateFlags() & kToolDisablePending) != 0 || !t164->Enabled());
      }
      // Nothing changed in the copies yet.
      EXPECT_FALSE(p->CheckForMergeWorkspaceChanges(MergeTestAccess::copyA(p)));
      // Drops the set-up calls so that the comparison below sees only those of the reset.
      recorder->calls.clear();
      p->ResetWorkspaces();
      // The copies are deleted before the baselines are taken back. A baseline that A had before
      // set-up is left alone outside clone mode, while a clone-mode reset calls for both although
      // set-up made none.
      QStringList reset{"Delete copy of A", "Delete copy of B"};
      if (c.clone) reset << "Baseline A 0" << "Baseline B 0";
      else if (!c.baselineA) reset << "Baseline A 0" << "Baseline B 0";
      else reset << "Baseline B 0";
      EXPECT_EQ(recorder->calls, reset);
    } else {
      // No reset is called here: the list already contains the undoing that MergeInit2 did itself,
      // for example "Baseline B -1" followed by "Baseline B 0".
      EXPECT_EQ(recorder->calls, c.calls);
    }
    EXPECT_FALSE(p->MergeMode());
    EXPECT_EQ(mergeLook(p), kOff);
    // The copy of A was current in a successful case, so this also shows that the reset left it.
    EXPECT_EQ(ency->GetWorkspaceID(), top);
    EXPECT_EQ(workspaces(), start) << "the reset leaves the repository as it found it";
    // Puts A back to no baseline so that the next case starts from the common state.
    if (c.baselineA) ASSERT_EQ(ency->BaselineWorkspace(a, false, QStringLiteral("SAMPLE")), 0);
  }
  EXPECT_EQ(workspaces(), before);

  // The gate: nothing baselined or created, text 799, merge mode untouched.
  {
    // Keeps the real engine alive while a fake stands in for it.
    const qx::com::Ptr<qx::com::Object> imf = state().gImfEngine;
    const auto fake = qx::com::makePtr<ConnectionTextImf>();
    // The first two cases must fail before the access check is asked, hence their empty logs. The
    // third gets as far as the check. Only the text up to the first bar is cut off:
    // "2|Provider=SQLite|x" is asked as "Provider=SQLite|x".
    const struct {
      const char* what;
      QString text;
      qint32 rc;
      bool check;
      QStringList asked;
    } gates[] = {
        {"no bar", QStringLiteral("Provider=SQLite"), 0, true, {}},
        {"engine error", QStringLiteral("2|Provider=SQLite"), 5, true, {}},
        {"check refused", QStringLiteral("2|Provider=SQLite|x"), 0, false, {"Provider=SQLite|x 1 1"}},
    };
    for (const auto& g : gates) {
      SCOPED_TRACE(g.what);
      fake->text = g.text;
      fake->rc = g.rc;
      FakeAdoUtilities::answer = g.check;
      FakeAdoUtilities::asked.clear();
      // The fake is in place only for the one call. The real engine returns right after it, before
      // the checks and whatever else needs it.
      state().gImfEngine = fake;
      recorder->calls.clear();
      MessageBoxService::reset();
      p->MergeInit2(a, b, QStringLiteral("Merge 1"), true, 0);
      state().gImfEngine = imf;
      EXPECT_EQ(messages(), QStringList{LocalString(799) + title});
      EXPECT_EQ(recorder->calls, QStringList());
      EXPECT_EQ(FakeAdoUtilities::asked, g.asked);
      EXPECT_FALSE(p->MergeMode());
      EXPECT_FALSE(MergeTestAccess::setUp(p));
    }
    // The answer is static, so a refusal left here would also apply to later tests in the same
    // process.
    FakeAdoUtilities::answer = true;
  }

  // An unexpected error (a workspace the tree does not hold) after B was baselined: the reset
  // takes the baseline back and the user is told.
  recorder->calls.clear();
  MessageBoxService::reset();
  // B is handled first, so its baseline exists when the lookup of workspace 9999 fails. That
  // leaves something to undo, and the log shows exactly one pair of calls for it.
  p->MergeInit2(9999, b, QStringLiteral("Merge 1"), true, 0);
  EXPECT_EQ(recorder->calls, QStringList({"Baseline B -1", "Baseline B 0"}));
  ASSERT_EQ(messages().size(), 1);
  // Formatting with an empty argument yields the fixed beginning of the text, so only that part is
  // compared; the check after it looks for the id in the detail.
  EXPECT_TRUE(messages()[0].startsWith(FormatLocalString(LocalString(57165), {QString()}))) << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].contains(QStringLiteral("9999")));
  EXPECT_EQ(workspaces(), before);
  EXPECT_FALSE(p->MergeMode());

  // Merge mode set twice ends as once; off again as before.
  MergeTestAccess::setMergeMode(p, true);
  // Guards anything that setting the mode saves or adds: a second call must not do it again, or
  // switching off once would not restore the normal look.
  MergeTestAccess::setMergeMode(p, true);
  EXPECT_EQ(mergeLook(p), kOn);
  MergeTestAccess::setMergeMode(p, false);
  EXPECT_EQ(mergeLook(p), kOff);
}

TEST_F(HistoryMergeTest, ChangesOfAWorkspaceAreFoundOnlyWhereThereAreRecords) {
  frmObjectHistory* p = openPane();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->CheckForMergeWorkspaceChanges(a));
  // The definition is made while a is current, so the record of the change belongs to that
  // workspace.
  ASSERT_EQ(ency->SetWorkspaceID(qint16(a)), 0);
  makeDefinition(QStringLiteral("Only in the feature"));
  EXPECT_TRUE(p->CheckForMergeWorkspaceChanges(a));
  // An unknown id is answered with false and does not raise an error.
  EXPECT_FALSE(p->CheckForMergeWorkspaceChanges(-7)) << "no such workspace";
}

// The merge proper over a scripted merge dialog.
class HistoryMergeRunTest : public HistoryMergeTest {
 protected:
  void SetUp() override {
    HistoryMergeTest::SetUp();
    qx::com::registerClass(QStringLiteral("Test.MergeDialog"),
                           [] { return qx::com::Ptr<qx::com::Object>(new ScriptedMergeDialog); },
                           QUuid(kMergeDialogClsid));
    qx::com::registerClass(QStringLiteral("QXUtils.QX_ADO_Utilities"),
                           [] { return qx::com::Ptr<qx::com::Object>(new FakeAdoUtilities); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    // The script and the log are static and would otherwise carry over from the test before.
    ScriptedMergeDialog::script.clear();
    ScriptedMergeDialog::shown.clear();
    // Both definitions are made in A, so a merge towards B has something real to carry. The top is
    // made current again afterwards, because that is where a reset is expected to return.
    ASSERT_EQ(ency->SetWorkspaceID(qint16(a)), 0);
    x = makeDefinition(QStringLiteral("X"));
    y = makeDefinition(QStringLiteral("Y, with \"quotes\""));
    ASSERT_EQ(ency->SetWorkspaceID(qint16(top)), 0);
  }
  frmObjectHistory* setUp(bool clone) {
    // Reuses the open pane, so a test can go through several merges in a row with the same object.
    frmObjectHistory* p = historyPane() ? historyPane() : openPane();
    p->MergeInit2(a, b, QStringLiteral("Run"), true, clone ? -1 : 0);
    // On failure the messages and the recorded calls are printed, which shows the step at which
    // set-up stopped.
    EXPECT_TRUE(p->MergeMode()) << messages().join(u'\n').toStdString() << recorder->calls.join(u'\n').toStdString();
    // The dialog reports the ids of A and B themselves, not those of their working copies.
    ScriptedMergeDialog::workspaceA = qint16(a);
    ScriptedMergeDialog::workspaceB = qint16(b);
    return p;
  }
  static QStringList tempFiles() {
    // Lists the names that begin with QX and then C, D or L. Tests compare the list before and
    // after a merge and do not expect it to be empty, since other files may lie in the same
    // folder.
    const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 268, false}).toString();
    return QDir(folder).entryList({QStringLiteral("QX[CDL]*")}, QDir::Files);
  }
  qint32 x = 0, y = 0;
};

TEST_F(HistoryMergeRunTest, TheDialogCancelledAsksThenAbandonsOrReopensAndOtherActionsKeepMergeMode) {
  frmObjectHistory* p = setUp(false);
  // The filter as merge mode narrowed it, not the user's own; after the merge is abandoned the
  // filter has to differ from it.
  const QString saved = p->GetHistoryFilter().xml();
  const qint32 copyA = MergeTestAccess::copyA(p);
  // One entry makes it visible whether the lists survive an answer that does not start the merge.
  MergeTestAccess::changes(p).insert(QStringLiteral("$1"), QStringLiteral("3, 1, 1, One, N"));

  // An action code other than 4: nothing written, merge mode and the lists stay.
  ScriptedMergeDialog::script = {{false, 1}};
  recorder->calls.clear();
  MergeTestAccess::execute(p);
  EXPECT_TRUE(p->MergeMode());
  EXPECT_EQ(MergeTestAccess::changes(p).size(), 1);
  EXPECT_EQ(recorder->calls, QStringList());
  EXPECT_EQ(ScriptedMergeDialog::shown.size(), 1);
  // The pane passes cancel as 1 on entry, and the ids and the name given to MergeInit2. The next
  // check covers the end of the entry: switch to B as -1 and action 4 as the starting values.
  EXPECT_TRUE(ScriptedMergeDialog::shown[0].startsWith(QStringLiteral("1|%1|%2|Run|").arg(a).arg(b)));
  EXPECT_TRUE(ScriptedMergeDialog::shown[0].endsWith(QStringLiteral("|-1|4")));
  EXPECT_EQ(p->GetHistoryFilter().xml(), saved);

  // Cancelled, No: the dialog again with the same caption; cancelled, Yes: abandoned.
  ScriptedMergeDialog::shown.clear();
  // Two cancels meet the answers No and Yes below: No brings the dialog back, and Yes ends the
  // merge.
  ScriptedMergeDialog::script = {{true}, {true}};
  MessageBoxService::reset();
  MessageBoxService::queueAnswers({qx::win::vbNo, qx::win::vbYes});
  MergeTestAccess::execute(p);
  ASSERT_EQ(ScriptedMergeDialog::shown.size(), 2);
  // The whole entry is compared, so the reopened dialog must get the same ids, name, caption and
  // starting values as the first time.
  EXPECT_EQ(ScriptedMergeDialog::shown[0], ScriptedMergeDialog::shown[1]);
  ASSERT_EQ(MessageBoxService::recorded().size(), 2);
  for (const qx::win::MessageBoxRecord& r : MessageBoxService::recorded()) {
    EXPECT_EQ(r.request.text, LocalString(788));
    EXPECT_TRUE(r.request.title.endsWith(LocalString(789))) << r.request.title.toStdString();
    EXPECT_EQ(r.request.style, 308);
  }
  EXPECT_FALSE(p->MergeMode());
  // Abandoning gives the same calls as a reset: both copies first, then both baselines, A before B
  // each time.
  EXPECT_EQ(recorder->calls, QStringList({"Delete copy of A", "Delete copy of B", "Baseline A 0", "Baseline B 0"}));
  EXPECT_EQ(ency->GetWorkspaceID(), top);
  EXPECT_NE(p->searchPane()->Filter()->xml(), saved) << "the filter from before merge mode is back";
  EXPECT_EQ(p->searchPane()->Filter()->Where(), 0);
  (void)copyA;
}

// The cases vary clone mode, the workspace to end in, the option, the separator and which lists
// are filled, and the library's merge is left out. What is checked is the files handed over, the
// calls around the merge and the state left behind.
TEST_F(HistoryMergeRunTest, AMergeWritesTheListsRunsMergeWSAndEndsMergeModeWhereTheUserAsked) {
  const struct Case {
    const char* what;
    bool clone;
    // -1 asks to end in B's result, 0 to go back.
    qint16 switchToB;
    bool option;
    QString separator;
    bool changes, deletions;
  } cases[] = {
      {"copies, switch to B, comma", false, -1, false, QStringLiteral(", "), true, false},
      {"copies, back to the start, semicolon, option", false, 0, true, QStringLiteral("; "), true, true},
      {"clones, switch to B", true, -1, false, QStringLiteral(", "), false, true},
      {"clones, A's place", true, 0, true, QStringLiteral("; "), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before set-up narrows the filter; the same text must be back once the merge has ended.
    const QString filterBefore = (historyPane() ? historyPane() : openPane())->GetHistoryFilter().xml();
    frmObjectHistory* p = setUp(c.clone);
    const qint32 copyA = MergeTestAccess::copyA(p), copyB = MergeTestAccess::copyB(p);
    // Written through the reference, and before any entry is built, because entries are joined
    // with it.
    MergeTestAccess::separator(p) = c.separator;
    const QString sep = c.separator;
    if (c.changes) {
      MergeTestAccess::changes(p).insert(QStringLiteral("$%1").arg(x), entry(p, x, QStringLiteral("X")));
      // An entry without text must add no line, so the expected file holds the header and the line
      // for X only.
      MergeTestAccess::changes(p).insert(QStringLiteral("$0"), QString());  // skipped
    }
    if (c.deletions)
      MergeTestAccess::deletions(p).insert(QStringLiteral("$%1").arg(y), entry(p, y, QStringLiteral("Y") + sep + "\"q\""));
    qx::ui::CommandBarControl* item = p->commandBars()
                                          ->FindControl(QVariant(), frmObjectHistory::CmdMergeToggle)
                                          ->popupBar()
                                          ->FindControl(QVariant(), frmObjectHistory::CmdMergeToggle);
    // The check mark on this item is what reaches the library as the flag: -1 when checked, 0 when
    // not.
    item->setChecked(c.option);
    ScriptedMergeDialog::script = {{false, 4, c.switchToB}};
    // Set-up has logged its own calls by now; clearing them leaves the merge's calls alone in the
    // list.
    recorder->calls.clear();
    recorder->fail = {{QStringLiteral("MergeWS"), 0}};  // the library is not asked: the files are read here
    const QStringList filesBefore = tempFiles();
    p->CommandBars_Execute(frmObjectHistory::CmdMergeRun);

    // The header uses the same separator as the lines and ends with CR and LF: with a comma it is
    // "Class, Type, Identity, Name, Flag".
    const QString header = QStringList{"Class", "Type", "Identity", "Name", "Flag"}.join(sep) + "\r\n";
    const QByteArray changeFile =
        c.changes ? (header + QStringList{"3", QString::number(definitionType), QString::number(x), "X", "N"}.join(sep) +
                     "\r\n")
                        .toUtf8()
                  : QByteArray();
    // A name that contains the separator or quotes is put in quotes, with its own quotes doubled.
    // With "; " the name Y; "q" becomes "Y; ""q""" in the file.
    const QByteArray deletionFile =
        c.deletions ? (header +
                       QStringList{"3", QString::number(definitionType), QString::number(y),
                                   "\"Y" + sep + "\"\"q\"\"\"", "N"}
                           .join(sep) +
                       "\r\n")
                          .toUtf8()
                    : QByteArray();
    EXPECT_EQ(recorder->changeBytes, changeFile);
    EXPECT_EQ(recorder->deletionBytes, deletionFile);
    // A list with no entries produces no file at all, and its path is passed as empty text. The
    // log path is always given.
    EXPECT_EQ(recorder->changePath.isEmpty(), !c.changes);
    EXPECT_EQ(recorder->deletionPath.isEmpty(), !c.deletions);
    EXPECT_FALSE(recorder->logPath.isEmpty());
    EXPECT_EQ(recorder->mergeFlag, c.option ? -1 : 0);
    // In clone mode the copies first take the places of A and B and only then are deleted. With
    // working copies nothing follows the merge, so both copies remain as its result.
    QStringList expected{"MergeWS copy of B"};
    if (c.clone)
      expected << "Replace copy of A A" << "Replace copy of B B" << "Delete copy of A" << "Delete copy of B";
    EXPECT_EQ(recorder->calls, expected);
    EXPECT_EQ(tempFiles(), filesBefore) << "the temporary files are gone";
    EXPECT_FALSE(p->MergeMode());
    EXPECT_EQ(p->searchPane()->Filter()->xml(), filterBefore) << "the filter from before merge mode is back";
    // Both lists must be empty afterwards, or the next case would send these choices a second
    // time.
    EXPECT_TRUE(MergeTestAccess::changes(p).isEmpty());
    EXPECT_TRUE(MergeTestAccess::deletions(p).isEmpty());
    const qint32 current = ency->GetWorkspaceID();
    // In clone mode the copies are gone, so the end is B or A itself. Otherwise it is the copy of
    // B, or the workspace that was current when the merge was set up.
    if (c.clone) EXPECT_EQ(current, c.switchToB ? b : a);
    else EXPECT_EQ(current, c.switchToB ? copyB : MergeTestAccess::start(p));
    // The log window, floating.
    EXPECT_TRUE(logShows(QStringLiteral("Merge refused by the test.")));
    // Tidy up what a real merge would have left: the copies outside clone mode.
    if (!c.clone) {
      // The copy of B may be the current workspace, so the test moves to the top before deleting
      // it.
      ASSERT_EQ(ency->SetWorkspaceID(qint16(top)), 0);
      // A plain QxdesignCalls object goes straight to the library and leaves the recorder's log
      // alone.
      QxdesignCalls().DeleteWorkspace(copyA);
      QxdesignCalls().DeleteWorkspace(copyB);
    }
    ASSERT_EQ(ency->SetWorkspaceID(qint16(top)), 0);
    (void)copyA;
  }
}

TEST_F(HistoryMergeRunTest, AFailedMergeReplacesNothingShowsTheLogAndKeepsMergeModeForAnotherTry) {
  frmObjectHistory* p = setUp(true);
  MergeTestAccess::changes(p).insert(QStringLiteral("$%1").arg(x), entry(p, x, QStringLiteral("X")));
  const QStringList filesBefore = tempFiles();
  ScriptedMergeDialog::script = {{false, 4, -1}};
  recorder->calls.clear();
  // The recorder writes its report and answers 7 without asking the library, so no data has
  // changed when the pane handles the failure.
  recorder->fail = {{QStringLiteral("MergeWS"), 7}};
  MessageBoxService::reset();
  MergeTestAccess::execute(p);
  // Clone mode is the stricter case here: after success, calls to replace and delete would follow.
  EXPECT_EQ(recorder->calls, QStringList{"MergeWS copy of B"}) << "neither A nor B is replaced";
  EXPECT_EQ(messages(), QStringList{LocalString(57163) + QStringLiteral(" [") + LocalString(55023) + u']'});
  EXPECT_TRUE(p->MergeMode());
  EXPECT_TRUE(logShows(QStringLiteral("Merge refused by the test.")));
  // The choice is still listed, so the user can run the merge again without making it anew.
  EXPECT_EQ(MergeTestAccess::changes(p).size(), 1);
  EXPECT_EQ(tempFiles(), filesBefore);
  // The running flag must be cleared on failure as well, since closing the pane asks nothing while
  // it is set.
  EXPECT_FALSE(MergeTestAccess::running(p));

  // An error on the way (no folder for the temporary files): told, files gone, merge mode on.
  const QString home = qEnvironmentVariable("HOME");
  recorder->calls.clear();
  recorder->fail.clear();
  MessageBoxService::reset();
  ScriptedMergeDialog::script = {{false, 4, -1}};
  // The class is registered again with an object that has no folder method, so the pane's request
  // for the temporary folder raises an error. tempFiles() uses the same class and is therefore not
  // called after this.
  qx::com::registerClass(QStringLiteral("QXUtils.QX_File_Utils"),
                         [] { return qx::com::Ptr<qx::com::Object>(new FakeAdoUtilities); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  MergeTestAccess::execute(p);
  // The error comes before the library is reached, so not even MergeWS is logged.
  EXPECT_EQ(recorder->calls, QStringList());
  ASSERT_EQ(messages().size(), 1);
  // Compares only the fixed beginning of the text, as the detail of the error follows it.
  EXPECT_TRUE(messages()[0].startsWith(FormatLocalString(LocalString(57164), {QString()})));
  EXPECT_TRUE(p->MergeMode());
  EXPECT_FALSE(MergeTestAccess::running(p));
  (void)home;
}

TEST_F(HistoryMergeRunTest, AReplaceRefusedInCloneModeStopsKeepsTheCopiesAndSaysWhatFailed) {
  const QString title = QStringLiteral(" [") + LocalString(55023) + u']';
  const struct Case {
    const char* what;
    const char* refused;  // the workspace whose place the engine refuses
    // The result code selects the reason in the message: 107 leads to text 57171 and 61 to text
    // 57172.
    qint32 rc;
    // A's place is taken first. If that is refused, B is not tried; if B is refused, A has already
    // been replaced, and so the second message adds a sentence naming Feature.
    QStringList calls;
    QString message;
  } cases[] = {
      {"A refused: nothing replaced", "Replace A", 107, {"MergeWS copy of B", "Replace copy of A A"},
       FormatLocalString(LocalString(57169), {"Feature", LocalString(57171)})},
      {"B refused after A took its copy: both said", "Replace B", 61,
       {"MergeWS copy of B", "Replace copy of A A", "Replace copy of B B"},
       FormatLocalString(LocalString(57169), {"Release", LocalString(57172)}) + u' ' +
           FormatLocalString(LocalString(57170), {"Feature"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmObjectHistory* p = setUp(true);
    const qint32 copyA = MergeTestAccess::copyA(p), copyB = MergeTestAccess::copyB(p);
    MergeTestAccess::changes(p).insert(QStringLiteral("$%1").arg(x), entry(p, x, QStringLiteral("X")));
    ScriptedMergeDialog::script = {{false, 4, -1}};
    recorder->calls.clear();
    // Only the replacement is scripted, so the merge itself is done by the library in this test.
    recorder->fail = {{QString::fromLatin1(c.refused), c.rc}};
    MessageBoxService::reset();
    const QStringList filesBefore = tempFiles();
    MergeTestAccess::execute(p);
    EXPECT_EQ(recorder->calls, c.calls) << "no working copy is deleted";
    EXPECT_EQ(messages(), QStringList{c.message + title});
    EXPECT_FALSE(logShows(QStringLiteral("Merge complete"))) << "no report of a complete merge";
    EXPECT_TRUE(p->MergeMode());
    // The pane stays in the copy of A, as during merge mode, so the user can look at the state and
    // decide.
    EXPECT_EQ(ency->GetWorkspaceID(), copyA);
    // The suffix ":-" also shows that the copies were not made baselines on the way.
    EXPECT_TRUE(workspaces().contains(QString::number(copyA) + QStringLiteral(":-")));
    EXPECT_TRUE(workspaces().contains(QString::number(copyB) + QStringLiteral(":-")));
    EXPECT_EQ(tempFiles(), filesBefore);
    EXPECT_FALSE(MergeTestAccess::running(p));
    // The user abandons the merge: the copies go then.
    recorder->fail.clear();
    // With the scripted refusal gone, the reset is free to delete the copies, and the next case
    // can set up again.
    p->ResetWorkspaces();
    EXPECT_EQ(ency->GetWorkspaceID(), top);
  }
}

TEST_F(HistoryMergeRunTest, ClosingThePaneInMergeModeAsksUnlessSetUpOrTheMergeRuns) {
  frmObjectHistory* p = setUp(false);
  ASSERT_EQ(ency->GetWorkspaceID(), MergeTestAccess::copyA(p));
  // Puts a change into the working copy, so the cases run with work that a reset would throw away.
  makeDefinition(QStringLiteral("Made in the copy"));
  const struct {
    const char* what;
    // These two flags are forced from the test to stand for a set-up or a merge in progress
    // without running either one.
    bool setUpFlag, running;
    QList<int> answers;
    // 1 means that the unload was refused and the pane stays; 0 lets it go on.
    int cancel;
    QStringList messages;
    bool mergeMode;
  } cases[] = {
      {"during set-up: nothing asked", true, false, {}, 0, {}, true},
      {"during the merge: nothing asked", false, true, {}, 0, {}, true},
      {"No keeps the pane and merge mode", false, false, {qx::win::vbNo}, 1, {LocalString(790)}, true},
      {"Yes ends merge mode and resets", false, false, {qx::win::vbYes}, 0, {LocalString(790)}, false},
  };
  // All four cases share one pane and one merge, so the case that ends merge mode has to stand
  // last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MergeTestAccess::setUp(p) = c.setUpFlag;
    MergeTestAccess::running(p) = c.running;
    MessageBoxService::reset();
    MessageBoxService::queueAnswers(c.answers);
    recorder->calls.clear();
    // The cancel value goes in as 0 and is changed by the pane only to refuse the unload.
    QVariant cancel = 0, mode = 1;
    p->QueryUnload(cancel, mode);
    EXPECT_EQ(cancel.toInt(), c.cancel);
    QStringList texts;
    for (const auto& r : MessageBoxService::recorded()) texts << r.request.text;
    EXPECT_EQ(texts, c.messages);
    EXPECT_EQ(p->MergeMode(), c.mergeMode);
    // A flag left set would silence the question in the next case.
    MergeTestAccess::setUp(p) = false;
    MergeTestAccess::running(p) = false;
  }
  // The log is cleared at the start of each case, so these are the calls of the last one, where
  // the user said Yes.
  EXPECT_EQ(recorder->calls, QStringList({"Delete copy of A", "Delete copy of B", "Baseline A 0", "Baseline B 0"}));

  // The unload in merge mode resets without asking.
  setUp(false);
  recorder->calls.clear();
  MessageBoxService::reset();
  QPointer<frmObjectHistory> watch(p);
  // Closing the dock system unloads the pane without a chance to refuse, so the reset has to
  // happen there.
  form->Dock()->CloseDockSystem();
  // Delivers the pending deletions now; otherwise the pane might still be waiting for its
  // destruction when the checks run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(recorder->calls, QStringList({"Delete copy of A", "Delete copy of B", "Baseline A 0", "Baseline B 0"}));
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  EXPECT_EQ(ency->GetWorkspaceID(), top);
}

// From Tools > Start Merge to the merged workspace, with the engine's merge component and the
// library doing the work.
void HistoryMergeTest::startMergeRoad() {
  // Runs the same road twice: once with working copies and dialogs answered in code, once with
  // clones and the real dialog windows. The first pass has to clean up after itself, because the
  // second starts from the same top workspace.
  for (const bool clone : {false, true}) {
    SCOPED_TRACE(clone ? "clone mode" : "working copies");
    // Two definitions of the parent, both changed in the child, one changed in the parent too.
    // The parent is the top workspace, as on the sample: its clone sits below it.
    ASSERT_EQ(ency->SetWorkspaceID(qint16(top)), 0);
    // Keeps the names of the two passes apart, as "X w" and "X c".
    const QString tag = clone ? QStringLiteral("c") : QStringLiteral("w");
    const qint32 parent = top;
    // Made in the parent before the child exists, so that both workspaces hold the same two items
    // and can change them separately.
    const qint32 x = makeDefinition(QStringLiteral("X ") + tag), y = makeDefinition(QStringLiteral("Y ") + tag);
    qint32 child = 0;
    ASSERT_EQ(ency->CreateWorkspace(parent, QStringLiteral("Child ") + tag, QStringLiteral("SAMPLE"), QString(), child), 0);
    // The labels now follow this merge: A is the new child and B the parent, not the fixture's a
    // and b.
    recorder->labels = {{child, QStringLiteral("A")}, {parent, QStringLiteral("B")}};
    ASSERT_EQ(ency->SetWorkspaceID(qint16(child)), 0);
    // X is changed in the child only and so merges without a question. Y is changed in the child
    // and in the parent, which makes it the one conflict.
    describe(x, QStringLiteral("from the child"));
    describe(y, QStringLiteral("from the child"));
    ASSERT_EQ(ency->SetWorkspaceID(qint16(parent)), 0);
    describe(y, QStringLiteral("in the parent"));
    // Taken after the child was created, so it counts the child but not the copies that set-up
    // will add.
    const QStringList before = workspaces();

    auto dialogs = std::make_shared<AnsweringDialogs>();
    const auto confirm = [=](qx::engine::MergeDialogRequest& r) {
      r.workspaceA = child;
      r.workspaceB = parent;
      r.mergeName = QStringLiteral("Merge ") + tag;
      r.cloneMode = clone;
      r.switchToB = true;
      return true;
    };
    // Two answers, because the dialog is shown at set-up and again before the merge itself.
    dialogs->answers = {confirm, confirm};
    qx::engine::setConnectionDialogs(dialogs);
    // Clone mode goes through the dialogs' own windows, worked as a user works them: the merge
    // dialog at set-up and again before the merge, then the conflicts with both values.
    QString question, questionTitle;
    QStringList conflictRows;
    if (clone) {
      // Replaces the scripted dialogs set just above, so their answers are not used in this pass.
      qx::engine::setConnectionDialogs(std::make_shared<qx::engine::WindowedConnectionDialogs>());
      // The handler copies the ids and the tag but refers to the two strings, which are read after
      // the merge.
      const auto fill = [=, &question, &questionTitle](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmWorkspaceMerge"));
        // The label is looked for and not required, because the same handler serves both showings
        // and the question is kept from one that has it.
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("question"))) {
          question = label->text();
          questionTitle = d->windowTitle();
        }
        auto* boxA = d->findChild<QComboBox*>(QStringLiteral("workspaceA"));
        auto* boxB = d->findChild<QComboBox*>(QStringLiteral("workspaceB"));
        // Selects by the workspace id stored with the entry, so the order and the wording of the
        // list do not matter.
        boxA->setCurrentIndex(boxA->findData(child));
        boxB->setCurrentIndex(boxB->findData(parent));
        d->findChild<QLineEdit*>(QStringLiteral("mergeName"))->setText(QStringLiteral("Merge ") + tag);
        d->findChild<QCheckBox*>(QStringLiteral("cloneMode"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("switchToB"))->setChecked(true);
        d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
      };
      // The handlers are used one per dialog in the order given, so the two fillings of the merge
      // dialog must be queued before the one for the conflicts.
      qx::ui::onNextModalDialog(fill);
      qx::ui::onNextModalDialog(fill);
      qx::ui::onNextModalDialog([&conflictRows](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmMergeConflicts"));
        auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("conflicts"));
        // Visits the item rows and the value rows below them. Only an item row has a combo box, so
        // the cast lets the value rows through untouched.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
          QStringList cells;
          for (int col = 0; col < tree->columnCount(); ++col) cells << (*it)->text(col);
          conflictRows << cells.join(u'|');
          // Each item: take A's side.
          if (auto* keep = qobject_cast<QComboBox*>(tree->itemWidget(*it, 1))) keep->setCurrentIndex(1);
        }
        d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
      });
    }
    MessageBoxService::reset();
    // Goes through the toolbar command, so the dialog, set-up and the opening of the pane all run
    // as they do for a user.
    form->ATB_Click(tool(QStringLiteral("QXIDM_421"), 421));
    frmObjectHistory* p = historyPane();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->MergeMode()) << messages().join('\n').toStdString();
    EXPECT_EQ(mergeLook(p), kOn);
    {
      // Disabled, or waiting for the pending tool updates (a slow run may have applied them).
      const auto t164 = tool(QStringLiteral("QXIDM_164"), 164);
      EXPECT_TRUE((t164->UpdateFlags() & kToolDisablePending) != 0 || !t164->Enabled());
    }
    const qint32 copyA = MergeTestAccess::copyA(p), copyB = MergeTestAccess::copyB(p);

    // Each changed object once, with both sides; Y changed on both.
    vsfGroup* g = p->grid();
    // The columns are found by heading because the layout decides their position.
    const qint32 idCol = g->ColIndex(LocalString(56358));
    const qint32 side0 = g->ColIndex(LocalString(56448)), side1 = g->ColIndex(LocalString(56449));
    QHash<qint32, QPair<qint32, qint32>> rows;
    QHash<qint32, QString> shownNames;
    const qint32 nameCol = g->ColIndex(LocalString(56337));
    // Row 0 is the heading. The merge preparation leaves one record per object, so an id met twice
    // means that its group was not reduced.
    for (qint32 r = 1; r < g->rows(); ++r) {
      const qint32 id = g->TextMatrix(r, idCol).toInt();
      shownNames.insert(id, g->TextMatrix(r, nameCol));
      EXPECT_FALSE(rows.contains(id)) << "row of " << id << " twice";
      rows.insert(id, {g->TextMatrix(r, side0).toInt(), g->TextMatrix(r, side1).toInt()});
    }
    ASSERT_TRUE(rows.contains(x)) << p->historyDocument().xml().toStdString();
    ASSERT_TRUE(rows.contains(y));
    // The first of the pair is A's side and the second B's. X has a change on the first only,
    // while Y has one on both.
    EXPECT_NE(rows[x].first, 0);
    EXPECT_EQ(rows[x].second, 0);
    EXPECT_NE(rows[y].first, 0);
    EXPECT_NE(rows[y].second, 0) << "a conflict: both sides changed Y";

    // QX_MERGE_SHOT=<file.png>: a picture of the main window with the pane in merge mode.
    if (const QString shot = qEnvironmentVariable("QX_MERGE_SHOT"); !shot.isEmpty() && !clone) {
      form->resize(1280, 800);
      form->show();
      QCoreApplication::processEvents();
      form->grab().save(shot);
    }
    // X and Y chosen; then the merge. Y, changed on both sides, is shown with both values first:
    // with working copies the user keeps B's side, in clone mode takes A's.
    // The entry as the merge choices build it from the row: the name the row shows.
    EXPECT_EQ(shownNames[x], QStringLiteral("X ") + tag);
    // Puts the choices straight into the list in the form the pane uses, keyed by "$" and the id.
    MergeTestAccess::changes(p).insert(QStringLiteral("$%1").arg(x), entry(p, x, shownNames[x]));
    MergeTestAccess::changes(p).insert(QStringLiteral("$%1").arg(y), entry(p, y, shownNames[y]));
    recorder->calls.clear();
    p->CommandBars_Execute(frmObjectHistory::CmdMergeRun);
    EXPECT_FALSE(p->MergeMode()) << messages().join('\n').toStdString();
    EXPECT_TRUE(messages().isEmpty()) << recorder->logBytes.toStdString() << recorder->changeBytes.toStdString();
    const QString childName = QStringLiteral("Child ") + tag;
    qx::xml::Document tree = qx::xml::Document::create();
    ASSERT_TRUE(tree.loadXML(ency->GetWorkspaceTree()));
    const QString parentName = GetWorkspaceNameById(tree, parent);
    // The place where the result is expected: the parent itself once its clone has taken its
    // place, or else the copy of B.
    const qint32 target = clone ? parent : copyB;
    EXPECT_EQ(descriptionIn(target, x), QStringLiteral("from the child"));
    if (clone) {
      // The question stands whole in the dialog; the conflict shows both values.
      EXPECT_EQ(question, FormatLocalString(LocalString(766), {0, 2, 0}));
      EXPECT_EQ(questionTitle, QStringLiteral("Merge Workspaces"));
      // Two rows for one conflict: the item, and below it the one property that differs with A's
      // value before B's.
      ASSERT_EQ(conflictRows.size(), 2) << conflictRows.join(u'\n').toStdString();
      EXPECT_TRUE(conflictRows[0].endsWith(QStringLiteral("\"Y c\"|||"))) << conflictRows[0].toStdString();
      EXPECT_EQ(conflictRows[1], QStringLiteral("|Description|from the child|in the parent"));
      EXPECT_EQ(descriptionIn(target, y), QStringLiteral("from the child")) << "A's side taken";
      // A handler still waiting would mean that one of the three dialogs never appeared.
      EXPECT_EQ(qx::ui::pendingModalHandlers(), 0) << "every dialog was shown";
    } else {
      // One entry for Y and none for X, which only the child had changed.
      EXPECT_EQ(dialogs->conflicts, QStringList{childName + QStringLiteral(": Y w Description from the child | ") +
                                                parentName + QStringLiteral(": in the parent")});
      EXPECT_EQ(descriptionIn(target, y), QStringLiteral("in the parent")) << "B's side kept";
    }
    if (!clone) {
      // The change went into the copy of B, so the parent still has no description for X.
      EXPECT_EQ(descriptionIn(top, x), QString()) << "the parent itself is untouched";
      EXPECT_EQ(ency->GetWorkspaceID(), copyB);
    } else {
      EXPECT_EQ(ency->GetWorkspaceID(), parent);
      // Only the number is compared: the clones are gone again, and A and B are still there.
      EXPECT_EQ(workspaces().size(), before.size()) << "the clones took the places of A and B";
    }
    EXPECT_TRUE(logShows(QString::number(x))) << "the engine's report names the merged item";
    // The working copies remain after this kind of merge. They are deleted from the top workspace,
    // and the baselines that set-up made are taken off, so that the clone pass starts clean.
    if (!clone) {
      ASSERT_EQ(ency->SetWorkspaceID(qint16(top)), 0);
      EXPECT_EQ(QxdesignCalls().DeleteWorkspace(copyA), 0);
      EXPECT_EQ(QxdesignCalls().DeleteWorkspace(copyB), 0);
      EXPECT_EQ(ency->BaselineWorkspace(child, false, QStringLiteral("SAMPLE")), 0);
      EXPECT_EQ(ency->BaselineWorkspace(top, false, QStringLiteral("SAMPLE")), 0);
    }
  }

  // A second merge, abandoned: no working copy and no baseline of its making left.
  ASSERT_EQ(ency->SetWorkspaceID(qint16(top)), 0);
  const QStringList before = workspaces();
  auto dialogs = std::make_shared<AnsweringDialogs>();
  // Merges the fixture's a into the top. Only one answer is queued, and it is used up by set-up.
  dialogs->answers = {[=](qx::engine::MergeDialogRequest& r) {
    r.workspaceA = a;
    r.workspaceB = top;
    r.mergeName = QStringLiteral("Abandoned");
    r.cloneMode = false;
    return true;
  }};  // the second showing cancels
  qx::engine::setConnectionDialogs(dialogs);
  form->ATB_Click(tool(QStringLiteral("QXIDM_421"), 421));
  frmObjectHistory* p = historyPane();
  ASSERT_TRUE(p->MergeMode());
  // Shows that set-up really changed the repository; otherwise the equality after the merge is
  // abandoned would prove nothing.
  EXPECT_NE(workspaces(), before);
  MessageBoxService::reset();
  // Answers the question that follows the cancelled dialog; Yes abandons the merge.
  MessageBoxService::queueAnswer(qx::win::vbYes);
  p->CommandBars_Execute(frmObjectHistory::CmdMergeRun);
  EXPECT_FALSE(p->MergeMode());
  EXPECT_EQ(workspaces(), before);
  // The expected workspace is a, the one chosen as A in the dialog, even though the top was made
  // current before the command was clicked.
  EXPECT_EQ(ency->GetWorkspaceID(), a) << "the workspace current when the merge began";
}

// The body is shared with the server fixture below, so both kinds of database go through exactly
// the same steps.
TEST_F(HistoryMergeTest, StartMergeThenMergeCarriesExactlyTheChosenChangesIntoTheTarget) { startMergeRoad(); }

// The same road over an encyclopedia in a database on the private PostgreSQL server of the tests.
class HistoryMergeServerTest : public HistoryMergeTest {
 protected:
  void SetUp() override {
    QX_REQUIRE_PG();
    // Builds the usual fixture over the sample file first; the encyclopedia is exchanged for one
    // on the server afterwards.
    HistoryMergeTest::SetUp();
    database = std::make_unique<qx::ado::test::PgTestDatabase>();
    ASSERT_TRUE(database->ok()) << database->error().toStdString();
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("ALICE");
    qx::engine::Error err;
    auto server = qx::engine::Encyclopedia::create(database->connectionString(), options, &err);
    ASSERT_TRUE(server) << err.message.toStdString();
    // Makes sure that the road really runs over a server database and not over a file again.
    ASSERT_TRUE(server->isServer());
    // The sample has to be closed before the engine takes over the new encyclopedia, whose
    // ownership moves with the call.
    qx::engine::EngineState::instance().closeEncyclopedia();
    ASSERT_TRUE(qx::engine::EngineState::instance().adoptEncyclopedia(std::move(server), &err)) << err.message.toStdString();
    ency->InitEncyclopedia();
    // The ids taken from the sample mean nothing in the new database, so top, b and a are all set
    // again. The recorder's labels are not, as startMergeRoad assigns its own.
    top = ency->GetWorkspaceID();
    ASSERT_GT(top, 0);
    ASSERT_EQ(ency->CreateWorkspace(top, QStringLiteral("Release"), QStringLiteral("SAMPLE"), QString(), b), 0);
    ASSERT_EQ(ency->CreateWorkspace(b, QStringLiteral("Feature"), QStringLiteral("SAMPLE"), QString(), a), 0);
  }
  void releaseNeighbours() override {
    // The database is dropped last, after the base fixture has released its neighbours.
    HistoryMergeTest::releaseNeighbours();
    database.reset();
  }
  std::unique_ptr<qx::ado::test::PgTestDatabase> database;
};

// Runs the road with the same expectations, so a difference between the file and the server shows
// up as a failure here alone.
TEST_F(HistoryMergeServerTest, StartMergeThenMergeCarriesExactlyTheChosenChangesIntoTheTarget) { startMergeRoad(); }

}  // namespace
}  // namespace test
}  // namespace qx::main

#include "test_history_merge_pane.moc"
