// The lifecycle-link commands on the program's real main window: a scripted consumer under the
// consumer's ProgID, a diagram window of the test's own whose selection the test sets, the
// engine's journal for the link marks and the recent links menu, and the real output windows
// for the failure reports.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ToolStates.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/links/OSLCUpdate.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/controls/ViewBrowser.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// Each case sets a selection and scripted replies, fires a command by toolbar click or direct
// call, and compares the consumer's call log, the engine journal and the report windows. The
// program builds the consumer itself through the class registry, so test and consumer share state
// through the static behind links(). SetUp registers the class before loading the link session,
// then clears the traces so that start-up traffic is not counted. Cases with several steps clear
// the log and journal between them, but report windows stay open until teardown, so their number
// grows within a case.
const QString kProgId = QStringLiteral("QXOSLCConsumer.ConsumerExport");
// Comes first in the logged arguments of diagram and symbol calls, and is also a key in
// LinkScript::failures when a recent link goes to the diagram, so keep it distinct from the symbol
// handles and definition ids in use.
constexpr qint32 kDiagram = 4711;

// What the scripted consumer answers and what it was asked.
struct LinkScript {
  // The presence of a key refuses the item, whatever its text: {501, QString()} fails item 501
  // without giving a reason.
  QMap<qint32, QString> failures;  // symbol handle or definition id -> reason (may be empty)
  // Read by many() alone, so it affects the multi-selection members and no others.
  bool dropContext = false;        // the link context comes back empty
  bool answer = true;              // single-item, diagram and unlink members
  QStringList recent;              // titles
  // One entry per logged call, "Member a,b,c". The two recent-list readers do not log, so reading
  // that list leaves whole-log comparisons undisturbed.
  QStringList log;
};

// A function-local static, because the registry's factory creates the consumer and the test holds
// no pointer to it. It outlives each case, so SetUp assigns a fresh LinkScript.
LinkScript& links() {
  static LinkScript s;
  return s;
}

// Stands in for the lifecycle-link component. Members are reached by name, so spellings such as
// ForMultipeSel and Identifer are part of the interface and must stay. Those that go through one()
// alone return the scripted answer, while those with an error argument decide per item through
// verdict().
class LinkConsumer : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE bool CreateDiagramAMOSLCLink(qint32 d) { return one("CreateDiagramAMOSLCLink", {d}); }
  Q_INVOKABLE bool CreateDiagramCMOSLCLink(qint32 d) { return one("CreateDiagramCMOSLCLink", {d}); }
  Q_INVOKABLE bool CreateDiagramRMOSLCLink(qint32 d) { return one("CreateDiagramRMOSLCLink", {d}); }
  Q_INVOKABLE bool ShowDiagramIncomingLinks(qint32 d) { return one("ShowDiagramIncomingLinks", {d}); }
  Q_INVOKABLE bool CreateSymbolAMOSLCLink(qint32 d, qint32 s) { return one("CreateSymbolAMOSLCLink", {d, s}); }
  Q_INVOKABLE bool CreateSymbolCMOSLCLink(qint32 d, qint32 s) { return one("CreateSymbolCMOSLCLink", {d, s}); }
  Q_INVOKABLE bool CreateSymbolRMOSLCLink(qint32 d, qint32 s) { return one("CreateSymbolRMOSLCLink", {d, s}); }
  Q_INVOKABLE bool CreateSymbolAMOSLCLinkForMultipleSel(qint32 d, qint32 s, QVariant& c, QVariant& e) {
    return many("CreateSymbolAMOSLCLinkForMultipleSel", d, s, c, e);
  }
  Q_INVOKABLE bool CreateSymbolCMOSLCLinkForMultipleSel(qint32 d, qint32 s, QVariant& c, QVariant& e) {
    return many("CreateSymbolCMOSLCLinkForMultipleSel", d, s, c, e);
  }
  Q_INVOKABLE bool CreateSymbolRMOSLCLinkForMultipleSel(qint32 d, qint32 s, QVariant& c, QVariant& e) {
    return many("CreateSymbolRMOSLCLinkForMultipleSel", d, s, c, e);
  }
  // The comma operator logs the call, drops its bool and returns the name: context "ctx" gives
  // "Link of ctx", the text in brackets in a report's heading. This extra log entry is why the
  // multi-selection checks filter with calls() instead of comparing the whole log.
  Q_INVOKABLE QString GetLinkName(const QVariant& c) { return one("GetLinkName", {c}), QStringLiteral("Link of ") + c.toString(); }
  Q_INVOKABLE bool ShowSymbolIncomingLinks(qint32 d, qint32 s) { return one("ShowSymbolIncomingLinks", {d, s}); }
  Q_INVOKABLE bool ShowIncomingLinksOfSymbols(qint32 d, const QVariant& s) {
    // The handles are joined with spaces so that the list stays one argument in the
    // comma-separated log: "4711,11 12 13".
    QStringList handles;
    for (const QVariant& h : s.toList()) handles << h.toString();
    return one("ShowIncomingLinksOfSymbols", {d, handles.join(u' ')});
  }
  Q_INVOKABLE bool PerformOSLCUnlinkForSymbol(qint32 d, qint32 s) { return one("PerformOSLCUnlinkForSymbol", {d, s}); }
  Q_INVOKABLE bool PerformOSLCUnlinkForDiagram(qint32 d) { return one("PerformOSLCUnlinkForDiagram", {d}); }
  Q_INVOKABLE bool CreateOSLCLinkFromRecent(qint32 d, qint32 i, QVariant& e) {
    // The result of one() is ignored here: the call is logged even when refused, and the outcome
    // comes from the failures entry for the diagram handle, not from answer.
    one("CreateOSLCLinkFromRecent", {d, i});
    return verdict(d, e);
  }
  Q_INVOKABLE bool CreateSymbolOSLC(qint32 d, qint32 s, qint32 i, QVariant& e) {
    // The failure key is the symbol s here, not the diagram, so one symbol of a selection can fail
    // while the others succeed.
    one("CreateSymbolOSLC", {d, s, i});
    return verdict(s, e);
  }
  Q_INVOKABLE bool CreateAMOSLCLink(qint32 k, qint32 id) { return one("CreateAMOSLCLink", {k, id}); }
  Q_INVOKABLE bool CreateAMOSLCLinkForMultipeSel(qint32 k, qint32 id, QVariant& c, QVariant& e) {
    return many("CreateAMOSLCLinkForMultipeSel", k, id, c, e);
  }
  Q_INVOKABLE bool CreateOSLCLinkFromRecentForDDID(qint32 k, qint32 id, qint32 i, QVariant& e) {
    one("CreateOSLCLinkFromRecentForDDID", {k, id, i});
    return verdict(id, e);
  }
  Q_INVOKABLE bool PerformOSLCUnlinkForExplorer(const QVariant& id) { return one("PerformOSLCUnlinkForExplorer", {id}); }
  Q_INVOKABLE void ShowIncomingLinks(qint32 a, qint32 b) { one("ShowIncomingLinks", {a, b}); }
  Q_INVOKABLE bool ShowOSLCLink(qint32 d, qint32 s, qint32 x, qint32 y) { return one("ShowOSLCLink", {d, s, x, y}); }
  Q_INVOKABLE bool ShowOSLCLinkForIdentifer(const QVariant& i, qint32 x, qint32 y) {
    return one("ShowOSLCLinkForIdentifer", {i, x, y});
  }
  Q_INVOKABLE bool ShowOSLCLinkForExplorerIdentifier(const QVariant& i, qint32 x, qint32 y) {
    return one("ShowOSLCLinkForExplorerIdentifier", {i, x, y});
  }
  Q_INVOKABLE bool ShowOSLCLinkForCRObjectHistory(const QString& a, const QString& b, const QString& c, qint32 x,
                                                  qint32 y) {
    return one("ShowOSLCLinkForCRObjectHistory", {a, b, c, x, y});
  }
  Q_INVOKABLE qint32 GetRecentOSLCLinkCount() { return qint32(links().recent.size()); }
  Q_INVOKABLE bool GetRecentOSLCTitleAtIndex(qint32 index, QVariant& title, QVariant& domain) {
    // An index outside the list returns false and leaves title and domain as the caller passed
    // them.
    if (index < 0 || index >= links().recent.size()) return false;
    title = links().recent[index];
    domain = QStringLiteral("AM");
    return true;
  }

 private:
  // Writes each argument as text. An invalid QVariant becomes an empty string but keeps its comma,
  // so a first multi-selection call reads "4711,11," and shows that no context was passed yet.
  bool one(const char* member, const QVariantList& args) {
    QStringList parts;
    for (const QVariant& a : args) parts << a.toString();
    links().log << QLatin1String(member) + QLatin1Char(' ') + parts.join(QLatin1Char(','));
    return links().answer;
  }
  bool verdict(qint32 item, QVariant& error) {
    // Tests for the key rather than for a non-empty value, since an empty reason is still a
    // failure. On success error is left untouched.
    if (!links().failures.contains(item)) return true;
    error = links().failures.value(item);
    return false;
  }
  bool many(const char* member, qint32 a, qint32 b, QVariant& context, QVariant& error) {
    // Must log before context is overwritten, so that the entry shows what the caller handed in
    // and not what this call returns.
    one(member, {a, b, context});
    // The context is set even when the item then fails. With 12 failing out of 11, 12, 13, the
    // call for 13 therefore still receives "ctx".
    context = links().dropContext ? QVariant() : QVariant(QStringLiteral("ctx"));
    return verdict(b, error);
  }
};

// The test's diagram window: its selection is the list the test sets.
class LinkDiagramWindow : public QWidget, public DiagramWindowSelection {
 public:
  // Handles in selection order; an empty list gives an empty collection, not a null variant.
  QList<qint32> symbols;
  QVariant selectedSymbols() const override {
    // Builds a new collection on every read, so a change to symbols takes effect with the next
    // command.
    auto col = qx::com::makePtr<qx::com::Collection>();
    for (qint32 s : symbols) col->Add(s);
    return qx::com::toVariant(col);
  }
};

// The diagram that the commands find active. Its Handle becomes the logged diagram argument, and
// its name appears in the report when a link to the diagram itself fails.
class LinkDiagram : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Handle READ Handle)
  Q_PROPERTY(QString name READ name)
 public:
  qint32 Handle() const { return kDiagram; }
  QString name() const { return QStringLiteral("Order flow"); }
};

// Supplies an active diagram regardless of LinkServices::window, so the step without a window
// depends on the program looking at the window and not on a missing diagram.
class LinkEncyclopedia : public Encyclopedia {
  Q_OBJECT
 public:
  qx::com::ObjectRef GetActiveDiagram() override { return qx::com::ObjectRef(qx::com::makePtr<LinkDiagram>()); }
};

// The IMF engine's symbol names: "Symbol <handle>".
class LinkImf : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qint32 QXGetSymbolField(qint32&, qint32& symbol, qint32 field, QString& value, qint32) {
    // Field 23 yields the text, so symbol 12 gives "Symbol 12". Other fields leave value as it was
    // passed and still return 0.
    if (field == 23) value = QStringLiteral("Symbol %1").arg(symbol);
    return 0;
  }
};

// The shell's services with the test's window as the active diagram window.
class LinkServices : public ProgramQXUIServiceCalls {
 public:
  // Not owned: it points at the fixture's window. Null plays the state in which no diagram window
  // is active.
  QWidget* window = nullptr;
  QWidget* ActiveDiagramForm() override { return window; }
};

// The failure reports shown: each output window's pane title and text.
QList<std::pair<QString, QString>> reports() {
  // Entries follow the order of QApplication::allWidgets(), which Qt does not tie to creation
  // order. Do not rely on the position of a report once windows with different texts are open.
  QList<std::pair<QString, QString>> out;
  QXDockSystem* dock = state().gMainForm ? state().gMainForm->Dock() : nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* display = qobject_cast<frmDisplay*>(w))
      if (auto* edit = display->findChild<QTextEdit*>())
        if (!edit->toPlainText().isEmpty()) {
          // Without a dock or a pane for this window, the window's own title is used, so the
          // report is still counted.
          qx::ui::DockingPane* pane = dock ? dock->GetPaneByhWnd(display->hWnd()) : nullptr;
          out.append({pane ? pane->Title() : display->windowTitle(), edit->toPlainText()});
        }
  return out;
}

// Swaps the program's global services and command handlers for the length of one case and keeps
// the earlier ones for teardown. Each trace it reads is process-wide, so whatever SetUp installs
// or enables has to be undone in releaseNeighbours.
class OSLCLinksTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    links() = LinkScript();
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gEncyclopedia = qx::com::makePtr<LinkEncyclopedia>();
    state().gImfEngine = qx::com::makePtr<LinkImf>();
    startupSettings().gOSLCHoverEnabled = true;
    state().gStartupDone = true;
    services = std::make_shared<LinkServices>();
    services->window = &window;
    previousServices = setQXUIServiceCalls(services);
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    // Has to come before LoadOSLCSession, which creates the consumer from whatever class is
    // registered under the ProgID at that moment.
    qx::com::registerClass(kProgId, [] { return qx::com::Ptr<qx::com::Object>(qx::com::makePtr<LinkConsumer>()); });
    oslc::LoadOSLCSession();  // a fresh consumer of the test's class
    // Drops the calls made while the session loaded; several cases compare the complete log with
    // an exact list.
    links().log.clear();
    qx::win::MessageBoxService::reset();
    // Emptied before recording is switched on, so marks() and menuRebuilds() count from the first
    // command of the case.
    journal().clear();
    journal().setEnabled(true);
  }
  void releaseNeighbours() override {
    // Uses deleteLater rather than delete, so that pointers later in the list stay valid while the
    // loop runs.
    for (QWidget* w : QApplication::allWidgets())
      if (qobject_cast<frmDisplay*>(w)) w->deleteLater();
    // Carries out the deletions now. Without it the windows would wait for an event loop, and
    // reports() in the next case could still find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qx::com::unregisterClass(kProgId);
    setCommandHandlers(previousHandlers);
    setQXUIServiceCalls(previousServices);
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    journal().setEnabled(false);
  }
  static qx::engine::CallJournal& journal() { return qx::engine::EngineState::instance().journal(); }
  // The engine's link-mark calls with their arguments, and the recent-menu rebuilds.
  QStringList marks() {
    // Entries read "call diagram,second". In the cases below the second argument is -1 for symbol
    // commands and 0 for diagram commands.
    QStringList out;
    for (const qx::engine::JournalEntry& e : journal().entries())
      if (e.call == u"InvalidateOSLCSelectedEntity" || e.call == u"RemoveOSLCLinkForDiagramSymbol")
        out << e.call + QLatin1Char(' ') + e.arguments.value(0).toString() + QLatin1Char(',') + e.arguments.value(1).toString();
    return out;
  }
  // Counts the deletion of the old menu entries as the sign of one rebuild.
  qsizetype menuRebuilds() { return journal().calls().count(QStringLiteral("DeleteOSLCMenuEntry")); }
  // The start anchor and the trailing space match the whole member name, so CreateSymbolAMOSLCLink
  // does not also pick up CreateSymbolAMOSLCLinkForMultipleSel.
  QStringList calls(const QString& member) { return links().log.filter(QRegularExpression(u'^' + member + u' ')); }
  // Clicks the command's tool in the main window, as the user does.
  void run(const char* command) {
    // Maps the command names used in the cases to toolbar tool names. A command missing here gives
    // an empty name and is caught by the assertion below.
    static const QHash<QString, QString> tools = {
        {"CreateSymbolCMLinks", "QXIDM_826"},          {"CreateDiagramCMLink", "QXIDM_827"},
        {"CreateSymbolAMLinks", "QXIDM_828"},          {"CreateDiagramAMLink", "QXIDM_829"},
        {"CreateSymbolRMLinks", "QXIDM_831"},          {"CreateDiagramRMLink", "QXIDM_832"},
        {"ShowSymbolIncomingOSLCLinks", "QXIDM_833"},  {"ShowDiagramIncomingOSLCLinks", "QXIDM_834"},
        {"RemoveSymbolOSLCLinks", "QXIDM_836"},        {"RemoveDiagramOSLCLinks", "QXIDM_837"}};
    const qx::com::Ptr<QXToolbarTool> tool = MainTool(tools.value(QLatin1String(command)));
    // ASSERT_TRUE leaves run() only. The calling test goes on with its next statement, with the
    // failure already recorded.
    ASSERT_TRUE(tool) << command;
    form->ATB_Click(tool.get());
  }

  // Lent to services as a raw pointer, so it has to live as long as the services are installed.
  LinkDiagramWindow window;
  std::shared_ptr<LinkServices> services;
  std::shared_ptr<QXUIServiceCalls> previousServices;
  std::shared_ptr<CommandHandlers> previousHandlers;
};

// The three symbol families: one symbol takes the single member; three with the second failing
// take the multi-selection member each, one mark, one menu rebuild and one report.
TEST_F(OSLCLinksTest, SymbolFamiliesLinkOneOrSeveralAndReportTheFailures) {
  struct Case {
    const char* command;
    const char* single;
    const char* multiple;
  };
  const Case cases[] = {
      {"CreateSymbolAMLinks", "CreateSymbolAMOSLCLink", "CreateSymbolAMOSLCLinkForMultipleSel"},
      {"CreateSymbolCMLinks", "CreateSymbolCMOSLCLink", "CreateSymbolCMOSLCLinkForMultipleSel"},
      {"CreateSymbolRMLinks", "CreateSymbolRMOSLCLink", "CreateSymbolRMOSLCLinkForMultipleSel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    links().log.clear();
    journal().clear();
    window.symbols = {11};
    run(c.command);
    // The complete log is compared, so one symbol must cause exactly one call, with no GetLinkName
    // beside it.
    EXPECT_EQ(links().log, QStringList{QStringLiteral("%1 %2,11").arg(c.single).arg(kDiagram)});
    EXPECT_EQ(marks(), QStringList{QStringLiteral("InvalidateOSLCSelectedEntity %1,-1").arg(kDiagram)});

    links().log.clear();
    journal().clear();
    links().failures = {{12, QStringLiteral("reason")}};
    window.symbols = {11, 12, 13};
    // Reports of the earlier families are still open, so this is 0, 1 and 2 in the three rounds;
    // the check is for one more.
    const qsizetype before = reports().size();
    run(c.command);
    // The context passes from call to call: empty for 11, then "ctx" for 12 and 13. The refusal of
    // 12 does not stop the loop.
    EXPECT_EQ(calls(QLatin1String(c.multiple)),
              (QStringList{QStringLiteral("%1 %2,11,").arg(c.multiple).arg(kDiagram),
                           QStringLiteral("%1 %2,12,ctx").arg(c.multiple).arg(kDiagram),
                           QStringLiteral("%1 %2,13,ctx").arg(c.multiple).arg(kDiagram)}));
    EXPECT_TRUE(calls(QLatin1String(c.single)).isEmpty());
    EXPECT_EQ(marks(), QStringList{QStringLiteral("InvalidateOSLCSelectedEntity %1,-1").arg(kDiagram)});
    EXPECT_EQ(menuRebuilds(), 1);
    const auto shown = reports();
    ASSERT_EQ(shown.size(), before + 1);
    // All three families produce the same title and text, so it does not matter which window comes
    // last.
    EXPECT_EQ(shown.last().first, QStringLiteral("Lifecycle Link Failures"));
    // The number counts failures, not selected symbols: 12 is second in the selection but first in
    // the report.
    EXPECT_EQ(shown.last().second,
              QStringLiteral("These items could not be linked (Link of ctx):\n\n 1 ) Symbol 12 :- reason"));
    links().failures.clear();
  }
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

// A context the consumer empties ends the command: nothing refreshed; a reason it gave is still
// told (a failure never passes in silence), a cancel without a reason is not. No symbol: nothing.
TEST_F(OSLCLinksTest, AnEmptiedContextEndsTheCommandAndNoSelectionDoesNothing) {
  links().dropContext = true;
  window.symbols = {11, 12, 13};
  // Symbol 11 fails without a reason and its context comes back empty, which together look like a
  // user's cancel. One call instead of three shows that the loop stopped there.
  links().failures = {{11, QString()}};
  run("CreateSymbolAMLinks");
  EXPECT_EQ(calls("CreateSymbolAMOSLCLinkForMultipleSel").size(), 1);
  EXPECT_TRUE(marks().isEmpty());
  EXPECT_EQ(menuRebuilds(), 0);
  EXPECT_TRUE(reports().isEmpty());

  links().log.clear();
  // dropContext is still set, so the command ends after symbol 11 again; the reason text is all
  // that differs from the step above.
  links().failures = {{11, QStringLiteral("No item identity for this symbol.")}};
  run("CreateSymbolRMLinks");
  EXPECT_EQ(calls("CreateSymbolRMOSLCLinkForMultipleSel").size(), 1);
  EXPECT_TRUE(marks().isEmpty());
  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports().value(0).second.endsWith(" 1 ) Symbol 11 :- No item identity for this symbol."));

  links().log.clear();
  window.symbols.clear();
  for (const char* c : {"CreateSymbolCMLinks", "ShowSymbolIncomingOSLCLinks", "RemoveSymbolOSLCLinks"}) run(c);
  EXPECT_TRUE(links().log.isEmpty()) << links().log.join('\n').toStdString();

  // No active diagram window: no command calls the consumer.
  services->window = nullptr;
  for (const char* c : {"CreateDiagramAMLink", "CreateSymbolAMLinks", "RemoveDiagramOSLCLinks", "ShowDiagramIncomingOSLCLinks"})
    run(c);
  oslc::CreateOSLCLinkFromRecentItem(1, 0);
  EXPECT_TRUE(links().log.isEmpty()) << links().log.join('\n').toStdString();
  // The one report left is from the step with a reason; the steps without a selection or a window
  // added none.
  EXPECT_EQ(reports().size(), 1);
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

// Diagram links mark the diagram (flag 0); removals mark per symbol and rebuild after each; the
// incoming links go to the consumer per symbol.
TEST_F(OSLCLinksTest, DiagramLinksRemovalsAndIncomingLinks) {
  const std::pair<const char*, const char*> diagramCases[] = {{"CreateDiagramAMLink", "CreateDiagramAMOSLCLink"},
                                                              {"CreateDiagramCMLink", "CreateDiagramCMOSLCLink"},
                                                              {"CreateDiagramRMLink", "CreateDiagramRMOSLCLink"}};
  for (const auto& [command, member] : diagramCases) {
    journal().clear();
    links().log.clear();
    run(command);
    EXPECT_EQ(links().log, QStringList{QStringLiteral("%1 %2").arg(member).arg(kDiagram)});
    EXPECT_EQ(marks(), QStringList{QStringLiteral("InvalidateOSLCSelectedEntity %1,0").arg(kDiagram)});
  }
  // one() still logs the call, so it is the false result that has to keep the mark away.
  links().answer = false;  // a refused diagram link marks nothing
  journal().clear();
  run("CreateDiagramAMLink");
  EXPECT_TRUE(marks().isEmpty());
  // Put back because the removals below read the same flag through PerformOSLCUnlinkForSymbol and
  // PerformOSLCUnlinkForDiagram.
  links().answer = true;

  window.symbols = {11, 12, 13};
  journal().clear();
  links().log.clear();
  run("RemoveSymbolOSLCLinks");
  EXPECT_EQ(calls("PerformOSLCUnlinkForSymbol").size(), 3);
  // Three identical entries, because the mark carries the diagram handle and -1 but not the
  // symbol's handle.
  EXPECT_EQ(marks(), QStringList(3, QStringLiteral("RemoveOSLCLinkForDiagramSymbol %1,-1").arg(kDiagram)));
  EXPECT_EQ(menuRebuilds(), 3);

  journal().clear();
  run("RemoveDiagramOSLCLinks");
  EXPECT_EQ(marks(), QStringList{QStringLiteral("RemoveOSLCLinkForDiagramSymbol %1,0").arg(kDiagram)});

  // Several symbols' incoming links are asked for together (one answer for the user), one
  // symbol's alone.
  links().log.clear();
  run("ShowSymbolIncomingOSLCLinks");
  run("ShowDiagramIncomingOSLCLinks");
  window.symbols = {12};
  run("ShowSymbolIncomingOSLCLinks");
  EXPECT_EQ(links().log, (QStringList{QStringLiteral("ShowIncomingLinksOfSymbols %1,11 12 13").arg(kDiagram),
                                      QStringLiteral("ShowDiagramIncomingLinks %1").arg(kDiagram),
                                      QStringLiteral("ShowSymbolIncomingLinks %1,12").arg(kDiagram)}));
}

// Explorer items: two failing with empty reasons give a report under "AM" with the numbering
// only; the incoming links pass the first and third number; a recent link failing for the
// diagram reports "<diagram> :- " under the recent title.
TEST_F(OSLCLinksTest, ExplorerItemsAndRecentLinks) {
  ProgramViewsExplorerCalls explorer;
  auto items = qx::com::makePtr<qx::com::Collection>();
  // The id 501 and the following 1 reach the consumer in reverse order, as "1,501"; the final 7 is
  // not passed on.
  items->Add(qx::com::toVariant(qx::com::makePtr<qx::engine::ViewBrowserItem>(QStringLiteral("Customer"), 501, 1, 7)));
  items->Add(qx::com::toVariant(qx::com::makePtr<qx::engine::ViewBrowserItem>(QStringLiteral("Order"), 502, 1, 7)));
  links().failures = {{501, QString()}, {502, QString()}};
  explorer.CreateExplorerAMLinks(qx::com::toVariant(items));
  // As with symbols, the second item gets the first one's context although the first failed.
  // GetLinkName does not appear in the log; the heading is the plain "AM".
  EXPECT_EQ(links().log, (QStringList{"CreateAMOSLCLinkForMultipeSel 1,501,", "CreateAMOSLCLinkForMultipeSel 1,502,ctx"}));
  EXPECT_EQ(menuRebuilds(), 0);
  ASSERT_EQ(reports().size(), 1);
  // Explorer failures keep their number even without a reason, unlike symbol failures, where an
  // empty reason adds no line. The trailing blanks belong to the text.
  EXPECT_EQ(reports().value(0).second, QStringLiteral("These items could not be linked (AM):\n\n 1 ) \n 2 ) "));

  links().log.clear();
  explorer.ShowExplorerIncomingOSLCLinks(5, 6, 7);
  EXPECT_EQ(links().log, QStringList{"ShowIncomingLinks 5,7"});

  links().recent = {QStringLiteral("REQ-12 Checkout")};
  // No symbol is selected in this case, so the recent link goes to the diagram and its handle is
  // the key that fails.
  links().failures = {{kDiagram, QString()}};
  links().log.clear();
  // The second argument, 0, is the one that arrives at the consumer as the index of the recent
  // link.
  qxuiServiceCalls().CreateOSLCLinkFromRecentItem(1, 0);
  EXPECT_EQ(links().log, QStringList{QStringLiteral("CreateOSLCLinkFromRecent %1,0").arg(kDiagram)});
  ASSERT_EQ(reports().size(), 2);
  // Two different reports are open and their order is not fixed, so either end may hold the new
  // one; the loop below searches for the heading for the same reason.
  EXPECT_TRUE(reports().last().second.endsWith(" 1 ) Order flow :- ") || reports().first().second.endsWith(" 1 ) Order flow :- "));
  bool underTitle = false;
  for (const auto& r : reports()) underTitle |= r.second.startsWith("These items could not be linked (REQ-12 Checkout):");
  EXPECT_TRUE(underTitle);
}

// Hovers: the arguments reach the consumer unchanged and in order; the switch off calls none.
TEST_F(OSLCLinksTest, HoversFollowTheSwitch) {
  ProgramViewsExplorerCalls explorer;
  // Runs the same four calls for both switch positions. The numbers all differ, so a swapped or
  // dropped argument would show in the log.
  auto hoverAll = [&] {
    qxuiServiceCalls().ShowOSLCLinkHover(1, 2, 3, 4);
    qxuiServiceCalls().ShowOSLCLinkHoverForIdentifier(5, 6, 7);
    explorer.ShowOSLCLinkHoverForExplorerItem(8, 9, 10);
    qxuiServiceCalls().ShowOSLCLinkForHistoryCR("CR-1", "https://cm.example/CR-1", "urn:CR-1", 11, 12);
  };
  hoverAll();
  EXPECT_EQ(links().log, (QStringList{"ShowOSLCLink 1,2,3,4", "ShowOSLCLinkForIdentifer 5,6,7",
                                      "ShowOSLCLinkForExplorerIdentifier 8,9,10",
                                      "ShowOSLCLinkForCRObjectHistory CR-1,https://cm.example/CR-1,urn:CR-1,11,12"}));
  links().log.clear();
  // Changed after the session was loaded, so the hover calls have to read the switch each time.
  startupSettings().gOSLCHoverEnabled = false;
  hoverAll();
  EXPECT_TRUE(links().log.isEmpty());
}

// Ten failures number " 1" to " 10" unpadded; an empty symbol reason adds no line.
TEST_F(OSLCLinksTest, ReportNumbersTheFailures) {
  QStringList failures;
  oslc::AddOSLCLinkFailure(kDiagram, 11, failures, QString());
  EXPECT_TRUE(failures.isEmpty());
  for (int i = 1; i <= 10; ++i) oslc::AddOSLCLinkFailure(kDiagram, i, failures, QStringLiteral("why %1").arg(i));
  oslc::ReportOSLCLinkFailures(QStringLiteral("RM"), failures);
  ASSERT_EQ(reports().size(), 1);
  const QStringList lines = reports().value(0).second.split('\n');
  // Heading, blank line and ten failures make 12 lines, so failure i stands at index i + 1: the
  // first at 2, the tenth at 11.
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines.value(2), " 1 ) Symbol 1 :- why 1");
  EXPECT_EQ(lines.value(11), " 10 ) Symbol 10 :- why 10");
  // An empty failure list must open no window, so the count stays at 1.
  oslc::ReportOSLCLinkFailures(QStringLiteral("RM"), {});
  EXPECT_EQ(reports().size(), 1);
}

}  // namespace
}  // namespace qx::main::test

#include "test_oslc_links.moc"
