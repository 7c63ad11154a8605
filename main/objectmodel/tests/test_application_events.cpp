// The Application events: fan-out to the clients, cancel values and values carried back,
// suppression, the raisers' own work; QXUI's notifications, busy members and definition-dialog
// notifications.
#include "main/objectmodel/tests/EventFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;

// ---- cancellable events ----------------------------------------------------------------------

struct CancelCase {
  // Its length also decides how many client instances a case creates, so an empty list means that
  // the main instance is alone.
  QList<qint32> answers;     // one per client, in registration order
  qint32 callerValue;
  // A client that is missing here was not reached, because an earlier answer ended the walk.
  QStringList ran;           // handlers that ran, in order ("c0", "c1", ..., "main")
  qint32 finalValue;
};

// The table gives the rule for both cancellable events. With answers {0, -1, 0}, c0 leaves 0, c1
// writes -1, and neither c2 nor the main instance runs, so the caller gets -1. With {0, 1, 0} the
// walk also ends at c1, but the main instance still raises and the caller gets 1. With {0, 0, 0}
// and a caller value of 3 all of them run and the 3 is replaced by 0. The list is built once and
// lives until the program ends, so the returned reference stays valid.
const QList<CancelCase>& cancelCases() {
  static const QList<CancelCase> cases = {
      {{}, 5, {"main"}, 5},                       // no clients: the caller's value stays
      {{}, -1, {}, -1},                           // ... and -1 keeps the main instance quiet
      {{0}, 7, {"c0", "main"}, 0},                // a client starts from 0, whatever the caller had
      {{-1}, 0, {"c0"}, -1},
      {{1}, 0, {"c0", "main"}, 1},                // 1 stops the walk, the main instance still raises
      {{0, -1, 0}, 0, {"c0", "c1"}, -1},
      {{0, 1, 0}, 0, {"c0", "c1", "main"}, 1},
      {{0, 0, 0}, 3, {"c0", "c1", "c2", "main"}, 0},
      {{0, 0, -1}, 0, {"c0", "c1", "c2"}, -1},
  };
  return cases;
}

// The parameter is the event name, so each event runs as a test of its own on the EventTest
// fixture.
class CancelEvents : public EventTest, public ::testing::WithParamInterface<const char*> {};

// Plays each row of cancelCases() against newly created clients and compares three things: who
// ran, what the caller gets back and what each client found in the argument on entry.
TEST_P(CancelEvents, ClientsAnswerInTurnAndMinusOneSilencesTheMainInstance) {
  const QString event = QString::fromLatin1(GetParam());
  auto* main = objectModelState().gApplication.get();
  for (const CancelCase& c : cancelCases()) {
    SCOPED_TRACE(QStringLiteral("answers %1 caller %2")
                     .arg(QString::number(c.answers.size()))
                     .arg(c.callerValue)
                     .toStdString());
    // The main instance outlives the pass, while its handler writes to this pass's list by
    // reference. A new sink object drops the handlers tied to the old one. Without that, the next
    // raise would also run old handlers whose captured locals are gone.
    sinks = std::make_unique<QObject>();
    // These pointers keep the clients alive during the raise. They go out of scope with the pass,
    // so that the next case is not walked by clients left over from this one.
    QList<Ptr<Application>> clients;
    QStringList ran;
    QList<qint32> seen;
    for (int i = 0; i < c.answers.size(); ++i) {
      clients << newApplication();
      const qint32 answer = c.answers[i];
      // The index and the answer are captured by value because both are gone when the raise
      // happens, after the loop. The rest is captured by reference and lives until the end of the
      // pass.
      qx::com::connectEventHandler(clients.last().get(), sinks.get(),
                                   [&, i, answer, event](const QString& e, QVariantList& args) {
                                     if (e != event) return;
                                     ran << QStringLiteral("c%1").arg(i);
                                     // The value is noted before the answer overwrites it, so the
                                     // list holds what the raiser handed over and not what the
                                     // handler wrote.
                                     seen << args[0].toInt();
                                     args[0] = answer;
                                   });
    }
    qx::com::connectEventHandler(main, sinks.get(), [&, event](const QString& e, QVariantList&) {
      if (e == event) ran << QStringLiteral("main");
    });
    qint32 value = c.callerValue;
    // A name other than EncyAboutToChange falls through to RaiseWorkspaceBeforeOpen, so a further
    // event in the suite's value list needs a branch of its own here.
    if (event == u"EncyAboutToChange")
      main->RaiseEncyAboutToChange(value);
    else
      main->RaiseWorkspaceBeforeOpen(value);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(value, c.finalValue);
    // The rows with caller values 7 and 3 matter here: their first client must find 0, not the
    // caller's number. Later clients find 0 as well, since an answer of 1 or -1 ends the walk
    // before another client is asked.
    for (qint32 v : seen) EXPECT_EQ(v, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, CancelEvents, ::testing::Values("EncyAboutToChange", "WorkspaceBeforeOpen"));

// ---- values carried along the chain ----------------------------------------------------------

TEST_F(EventTest, ShowNodePassesTheReturnCodeAlongTheChain) {
  // Unlike a cancel value, the return code is not reset to 0 for the first client, and a 1 does
  // not end the walk: each handler finds what the one before it wrote.
  auto* main = objectModelState().gApplication.get();
  Ptr<Application> first = newApplication(), second = newApplication();
  QStringList seen;
  // Builds one handler per listener. The name and the value to write are copied into the inner
  // lambda because they are parameters of the outer one and end when it returns; the shared list
  // can be held by reference since it belongs to the test.
  auto handler = [&](const QString& who, qint32 next) {
    return [&seen, who, next](const QString& e, QVariantList& args) {
      if (e != u"ShowNode") return;
      seen << QStringLiteral("%1 saw %2 (tab %3, %4)").arg(who).arg(args[8].toInt()).arg(args[0].toInt()).arg(args[5].toString());
      args[8] = next;
    };
  };
  qx::com::connectEventHandler(first.get(), sinks.get(), handler("first", 1));
  qx::com::connectEventHandler(second.get(), sinks.get(), handler("second", 0));
  qx::com::connectEventHandler(main, sinks.get(), handler("main", 2));
  // The code goes 2 to the first client, which writes 1, then 1 to the second, which writes 0,
  // then 0 to the main instance, which writes 2. The caller ends with the number it started with,
  // so the recorded list is what proves that the value travelled.
  qint32 rc = 2;
  main->RaiseShowNode(3, "Tab", 4711, 1, 2, "Customer", "memo", 0, rc);
  EXPECT_EQ(seen, QStringList({"first saw 2 (tab 3, Customer)", "second saw 1 (tab 3, Customer)",
                               "main saw 0 (tab 3, Customer)"}));
  EXPECT_EQ(rc, 2);
}

// Each client changes different arguments: the first the id and the caption, the second the flags.
// The caller must receive all three, so a later client's write may not undo an earlier one's.
TEST_F(EventTest, InsertBrowserMenuItemValuesSetByClientsReachTheCaller) {
  auto* main = objectModelState().gApplication.get();
  Ptr<Application> first = newApplication(), second = newApplication();
  QStringList seen;
  qx::com::connectEventHandler(first.get(), sinks.get(), [&](const QString& e, QVariantList& args) {
    if (e != u"InsertBrowserMenuItem") return;
    seen << QStringLiteral("first %1 %2 %3").arg(args[1].toInt()).arg(args[2].toString()).arg(args[3].toInt());
    args[1] = 900;
    args[2] = QStringLiteral("Impact analysis");
  });
  qx::com::connectEventHandler(second.get(), sinks.get(), [&](const QString& e, QVariantList& args) {
    if (e != u"InsertBrowserMenuItem") return;
    seen << QStringLiteral("second %1 %2 %3").arg(args[1].toInt()).arg(args[2].toString()).arg(args[3].toInt());
    args[3] = 4;
  });
  qx::com::ObjectRef items(qx::com::makePtr<qx::com::Collection>());
  qint32 menuId = 0, flags = 0;
  QString caption;
  main->RaiseInsertBrowserMenuItem(items, menuId, caption, flags);
  // The two spaces in the first entry are right: the caption between them is still empty when the
  // first client is called.
  EXPECT_EQ(seen, QStringList({"first 0  0", "second 900 Impact analysis 0"}));
  EXPECT_EQ(menuId, 900);
  EXPECT_EQ(caption, "Impact analysis");
  EXPECT_EQ(flags, 4);
}

// ---- suppression -----------------------------------------------------------------------------

struct RaiseCase {
  // Must equal the name the raiser emits, since the expected entries are put together from it.
  const char* event;
  std::function<void(Application&)> raise;
  // False for three events: WorkspaceOpen, WorkspaceBeforeOpen and EncyAboutToChange. These stay
  // silent while gProcessingObjectHistory is set, the others are raised regardless.
  bool raisedInObjectHistory;
};

// One row per raiser, wrapped in a lambda so that they can all be called the same way. Raisers
// that write back through a reference need a variable, so those lambdas declare one. The cancel
// values start at 0 because -1 would keep the main instance quiet and look like suppression.
const QList<RaiseCase>& raiseCases() {
  static const QList<RaiseCase> cases = {
      {"MainMenuUpdate", [](Application& a) { a.RaiseMainMenuUpdate(); }, true},
      {"ToolsMenuUpdate", [](Application& a) { a.RaiseToolsMenuUpdate(); }, true},
      {"MethodMenuUpdate", [](Application& a) { a.RaiseMethodMenuUpdate(); }, true},
      {"ReportsMenuUpdate", [](Application& a) { a.RaiseReportsMenuUpdate(); }, true},
      {"EncyOpen", [](Application& a) { a.RaiseEncyOpen(); }, true},
      {"EncyClose", [](Application& a) { a.RaiseEncyClose(); }, true},
      {"DiagramSave", [](Application& a) { a.RaiseDiagramSave(); }, true},
      {"SymbolEvent", [](Application& a) { a.RaiseSymbolEvent(1, 2, 3, 12, 0); }, true},
      {"DiagramOpen", [](Application& a) { a.RaiseDiagramOpen(1); }, true},
      {"DiagramClose", [](Application& a) { a.RaiseDiagramClose(1); }, true},
      {"Startup", [](Application& a) { a.RaiseStartup(); }, true},
      {"ShutDown", [](Application& a) { a.RaiseShutDown(); }, true},
      {"AuditIDChanged", [](Application& a) { QString id = "JDOE"; a.RaiseAuditIDChanged(id); }, true},
      {"ShowNode", [](Application& a) { qint32 rc = 2; a.RaiseShowNode(0, "", 1, 1, 1, "", "", 0, rc); }, true},
      {"EditDefinitionPostOK", [](Application& a) { a.RaiseEditDefinitionPostOK(1, 2, 3); }, true},
      {"WorkspaceOpen", [](Application& a) { a.RaiseWorkspaceOpen(); }, false},
      {"WorkspaceBeforeOpen", [](Application& a) { qint32 c = 0; a.RaiseWorkspaceBeforeOpen(c); }, false},
      {"EditDefinitionPostApply", [](Application& a) { a.RaiseEditDefinitionPostApply(1, 2, 3); }, true},
      {"InsertBrowserMenuItem",
       [](Application& a) {
         qx::com::ObjectRef items;
         qint32 id = 0, flags = 0;
         QString name;
         a.RaiseInsertBrowserMenuItem(items, id, name, flags);
       },
       true},
      {"UserBrowserMenuItem", [](Application& a) { a.RaiseUserBrowserMenuItem(qx::com::ObjectRef(), 5); }, true},
      {"EncyAboutToChange", [](Application& a) { qint32 c = 0; a.RaiseEncyAboutToChange(c); }, false},
      {"Progress", [](Application& a) { a.RaiseProgress(50); }, true},
      {"InitProgress", [](Application& a) { a.RaiseInitProgress(0, 100); }, true},
  };
  return cases;
}

// Runs the 23 raisers under the four combinations of the two flags and checks both delivery and
// order, the client before the main instance.
TEST_F(EventTest, SuppressionKeepsEventsFromClientsAndMainInstance) {
  auto* main = objectModelState().gApplication.get();
  Ptr<Application> client = newApplication();
  record(*main, "main");
  record(*client, "client");
  // Ties the table to a fixed count, so a row that is added or dropped has to be matched here on
  // purpose.
  ASSERT_EQ(raiseCases().size(), 23);
  struct Flags {
    bool suppressed, history;
  };
  for (const Flags f : {Flags{false, false}, Flags{true, false}, Flags{false, true}, Flags{true, true}}) {
    for (const RaiseCase& c : raiseCases()) {
      SCOPED_TRACE(QStringLiteral("%1 suppressed %2 history %3").arg(c.event).arg(f.suppressed).arg(f.history).toStdString());
      // Both flags are written before each raise and not once per combination, so a raiser that
      // touched them could not change the outcome of the next row.
      objectModelState().gEventsSuppressed = f.suppressed;
      objectModelState().gProcessingObjectHistory = f.history;
      events.clear();
      c.raise(*main);
      // Suppression silences all rows, object history only those marked false. With history alone
      // set, WorkspaceOpen gives true && (false || false), so nothing is expected, while
      // MainMenuUpdate gives true && (false || true) and is heard twice.
      const bool raised = !f.suppressed && (!f.history || c.raisedInObjectHistory);
      const QStringList expected =
          raised ? QStringList({QStringLiteral("client:") + c.event, QStringLiteral("main:") + c.event}) : QStringList();
      EXPECT_EQ(events, expected);
    }
  }
}

// Suppression stops the delivery of the events but not the work of the raiser: the encyclopedia
// object must still appear and go away, and the shell must still be told.
TEST_F(EventTest, SuppressedEncyOpenAndCloseStillMakeAndFreeTheEncyclopedia) {
  auto* main = objectModelState().gApplication.get();
  objectModelState().gEventsSuppressed = true;
  main->RaiseEncyOpen();
  // An assertion that ends the test, since the next check dereferences the pointer.
  ASSERT_TRUE(objectModelState().gEncyclopedia);
  // className() returns a plain character pointer; the QByteArray on the other side makes this a
  // comparison of text and not of addresses.
  EXPECT_EQ(objectModelState().gEncyclopedia->metaObject()->className(), QByteArray("qx::main::Encyclopedia"));
  main->RaiseEncyClose();
  EXPECT_FALSE(objectModelState().gEncyclopedia);
  // UpdateMainCaption is in the filter although it is not expected: its absence shows that the
  // caption refresh is skipped along with the suppressed events.
  EXPECT_EQ(shell->only({"SetEncyOpenStatus", "UpdateMainCaption"}),
            QStringList({"SetEncyOpenStatus 1", "SetEncyOpenStatus 0"}));
}

// ---- the raisers' work -----------------------------------------------------------------------

TEST_F(EventTest, ClientsSeeTheEncyclopediaAtEncyOpenAndNothingAtEncyClose) {
  auto* main = objectModelState().gApplication.get();
  Ptr<Application> client = newApplication();
  QStringList seen;
  qx::com::connectEventHandler(client.get(), sinks.get(), [&](const QString& e, QVariantList&) {
    // Read inside the handler, so it shows the state at the moment of delivery. The object must be
    // in place before EncyOpen goes out and already gone when EncyClose does; moving either step
    // to the other side of the fan-out would change the recorded words.
    const bool has = !qx::com::get(client, "Encyclopedia").value<qx::com::ObjectRef>().isNothing();
    seen << e + (has ? " set" : " Nothing");
  });
  main->RaiseEncyOpen();
  main->RaiseEncyClose();
  EXPECT_EQ(seen, QStringList({"EncyOpen set", "EncyClose Nothing"}));
  // The caption is refreshed once per instance; the encyclopedia's own work only by the main one.
  EXPECT_EQ(shell->only({"UpdateMainCaption", "SetEncyOpenStatus", "UpdateWorkspaceTools"}),
            QStringList({"SetEncyOpenStatus 1", "UpdateWorkspaceTools", "UpdateMainCaption", "UpdateMainCaption",
                         "SetEncyOpenStatus 0", "UpdateMainCaption", "UpdateMainCaption"}));
}

TEST_F(EventTest, EncyCloseIsDeliveredWhenItsOwnWorkFails) {
  auto* main = objectModelState().gApplication.get();
  Ptr<Application> client = newApplication();
  record(*client, "client");
  // A browser-tab file that cannot be deleted (a folder with content) and a caption that fails.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("tabs/inner"));
  objectModelState().gEncyTabsTempFile = dir.filePath("tabs");
  // The caption refresh fails on opening as well as on closing, which is why the log is searched
  // for it under both event names. None of the failures may keep the client from hearing the event
  // or the encyclopedia from being freed.
  shell->failing = {"UpdateMainCaption", "ReleaseConnTuplesCache"};
  main->RaiseEncyOpen();
  main->RaiseEncyClose();
  EXPECT_EQ(events, QStringList({"client:EncyOpen", "client:EncyClose"}));
  EXPECT_FALSE(objectModelState().gEncyclopedia);
  // The file stays named so that a later close tries again; every failure is in the log.
  EXPECT_EQ(objectModelState().gEncyTabsTempFile, dir.filePath("tabs"));
  const QString text = log();
  EXPECT_TRUE(text.contains("AppEvent EncyClose: deleting the browser-tab file failed")) << text.toStdString();
  EXPECT_TRUE(text.contains("AppEvent EncyClose: the caption refresh failed"));
  EXPECT_TRUE(text.contains("AppEvent EncyOpen: the caption refresh failed"));
}

TEST_F(EventTest, EncyCloseDropsTheConnectionRulesOfTheClosedEncyclopedia) {
  auto* main = objectModelState().gApplication.get();
  // Also when the shell's own release fails.
  for (const bool failing : {false, true}) {
    // The set is replaced in each pass, so the first one runs with no failing call at all.
    shell->failing = failing ? std::set<QString>{"ReleaseConnTuplesCache"} : std::set<QString>{};
    main->RaiseEncyOpen();
    // Filled between opening and closing, so that it is the close that has to drop it. The second
    // pass shows that the pointer is cleared even when ReleaseConnTuplesCache fails.
    objectModelState().gConnTuplesCache = qx::com::makePtr<qx::com::Collection>();
    objectModelState().gConnTuplesCache->Add(QStringLiteral("<Connections symTypeNum=\"35\"/>"),
                                             QStringLiteral("2_35_1"));
    main->RaiseEncyClose();
    EXPECT_FALSE(objectModelState().gConnTuplesCache) << failing;
  }
}

TEST_F(EventTest, EncyCloseDeletesTheBrowserTabFile) {
  auto* main = objectModelState().gApplication.get();
  QTemporaryDir dir;
  const QString file = dir.filePath("EncyBrowserTabs.xml");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Closed before the raise, because some platforms refuse to delete a file that is still open.
  f.close();
  objectModelState().gEncyTabsTempFile = file;
  // Raised with no RaiseEncyOpen before it in this test: deleting the file does not depend on one.
  main->RaiseEncyClose();
  EXPECT_FALSE(QFile::exists(file));
  // The path is forgotten once the file is gone, in contrast to a failed delete, after which it
  // stays set.
  EXPECT_TRUE(objectModelState().gEncyTabsTempFile.isEmpty());
}

// A handler may release instances or suppress the events while the main instance hands an event
// to its clients: released clients hear no more, the one running is kept until its handlers are
// done, and after a suppression the clients left hear nothing (the main instance, past its own
// check, still raises).
TEST_F(EventTest, TheFanOutGoesOnWhenAHandlerReleasesInstancesOrSuppressesEvents) {
  auto* main = objectModelState().gApplication.get();
  enum Action { Nothing, ReleaseItself, ReleaseNext, Suppress };
  struct Case {
    Action action;
    QStringList heard;
  };
  // ReleaseNext drops c1 before its turn, so it is missing while c2 is still reached. Suppress
  // leaves out c1 and c2 but not the main instance.
  const QList<Case> cases = {
      {Nothing, {"c0", "c1", "c2", "main"}},
      {ReleaseItself, {"c0", "c1", "c2", "main"}},
      {ReleaseNext, {"c0", "c2", "main"}},
      {Suppress, {"c0", "main"}},
  };
  // One raiser that carries arguments and one that has none, both held to the same four outcomes.
  const QList<std::pair<QString, std::function<void()>>> raisers = {
      {"SymbolEvent", [&] { main->RaiseSymbolEvent(1, 2, 0, 256, 0); }},
      {"MainMenuUpdate", [&] { main->RaiseMainMenuUpdate(); }},
  };
  for (const auto& [name, raise] : raisers) {
    const QString event = name;  // a plain variable, for the handlers to capture
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 action %2").arg(event).arg(int(c.action)).toStdString());
      // The Suppress case leaves this set, and without the reset the next raiser's first case
      // would hear nothing.
      objectModelState().gEventsSuppressed = false;
      sinks = std::make_unique<QObject>();
      QList<Ptr<Application>> clients{newApplication(), newApplication(), newApplication()};
      QStringList heard;
      for (int i = 0; i < clients.size(); ++i)
        qx::com::connectEventHandler(clients[i].get(), sinks.get(), [&, i, event](const QString& e, QVariantList&) {
          if (e != event) return;
          heard << QStringLiteral("c%1").arg(i);
          // Only the first client acts. It does so while the walk is under way, with two clients
          // still to come.
          if (i != 0) return;
          // Lets go of the list's pointer to the very instance whose handler is running.
          if (c.action == ReleaseItself) clients[0] = nullptr;
          if (c.action == ReleaseNext) clients[1] = nullptr;
          if (c.action == Suppress) objectModelState().gEventsSuppressed = true;
        });
      qx::com::connectEventHandler(main, sinks.get(), [&, event](const QString& e, QVariantList&) {
        if (e == event) heard << QStringLiteral("main");
      });
      raise();
      EXPECT_EQ(heard, c.heard);
      // Confirms that the release took effect: the first pointer is empty after ReleaseItself and
      // still set after the other three actions.
      EXPECT_EQ(clients[0].get() == nullptr, c.action == ReleaseItself);
    }
  }
  // The last case of the last raiser suppressed the events, so the flag is put back here.
  objectModelState().gEventsSuppressed = false;
}

// Follows g_bDiagramEdited through the raisers. Each case sets the flag itself, so the order of
// the rows does not matter.
TEST_F(EventTest, SymbolAndDefinitionEventsMarkTheModelAndASaveClearsIt) {
  auto* main = objectModelState().gApplication.get();
  struct Case {
    std::function<void()> raise;
    bool before;
    bool after;
  };
  // SymbolEvent is told apart by its fourth argument: 256 and 257 leave the flag alone, 12 sets
  // it. EditDefinitionPostApply goes by its first: 1 sets the flag, 2 does not. Only the save
  // starts from true, because it is the one that has to clear it.
  const QList<Case> cases = {
      {[&] { main->RaiseSymbolEvent(1, 2, 0, 256, 0); }, false, false},
      {[&] { main->RaiseSymbolEvent(1, 2, 0, 257, 0); }, false, false},
      {[&] { main->RaiseSymbolEvent(1, 2, 0, 12, 7); }, false, true},
      {[&] { main->RaiseDiagramSave(); }, true, false},
      {[&] { main->RaiseEditDefinitionPostOK(1, 5, 9); }, false, true},
      {[&] { main->RaiseEditDefinitionPostApply(2, 5, 9); }, false, false},
      {[&] { main->RaiseEditDefinitionPostApply(1, 5, 9); }, false, true},
  };
  for (int i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    objectModelState().g_bDiagramEdited = cases[i].before;
    cases[i].raise();
    EXPECT_EQ(objectModelState().g_bDiagramEdited, cases[i].after);
  }
  // The two numbers in the text are the fourth and fifth arguments of the third case, 12 and 7.
  EXPECT_TRUE(shell->calls.contains(
      "WriteHeatMapLog (((((((((++++++++++++++++++++++)))))))))))))))))))))) == 12 ====== 7"));
}

// ---- QXUI ------------------------------------------------------------------------------------

Ptr<QXUI> newQXUI() { return qx::com::createObject<QXUI>(QStringLiteral("qxmodeler.QXUI")); }

// The order of the members is the order of the columns in the table of
// QXIsBusySetsAndClearsItsFlags and of the list in busyFlags(). All are bool, so a swap would
// compile and compare the wrong flags.
struct BusyFlags {
  bool delayed, diagramLogic, suppressed, genericOpen, objModelOpen, history;
  bool operator==(const BusyFlags&) const = default;
};

// Takes a copy of the flags, which are spread over the state of the menus and of the object model,
// so that they can be compared in one go.
BusyFlags busyFlags() {
  return {menusState().gMenusDelayed,
          menusState().gEngineInDiagramLogic,
          objectModelState().gEventsSuppressed,
          objectModelState().gProcessingGenericOpen,
          objectModelState().gProcessingObjModelDgmOpen,
          objectModelState().gProcessingObjectHistory};
}

// Gives all six flags the same value; a flag added to BusyFlags has to be added here too, or it
// would carry over from the case before.
void setAllBusy(bool on) {
  menusState().gMenusDelayed = menusState().gEngineInDiagramLogic = objectModelState().gEventsSuppressed =
      objectModelState().gProcessingGenericOpen = objectModelState().gProcessingObjModelDgmOpen =
          objectModelState().gProcessingObjectHistory = on;
}

// Starting from all clear shows which flags a code sets, starting from all set shows which it
// clears; neither run alone would tell "sets" from "leaves as it was".
TEST_F(EventTest, QXIsBusySetsAndClearsItsFlags) {
  // From all clear, and from all set: which flags each code leaves.
  struct Case {
    qint32 code;
    BusyFlags fromClear, fromSet;
  };
  const bool T = true, F = false;
  // The first column is true throughout: each code sets gMenusDelayed, unknown ones such as 42 and
  // -1 included, and none clears it. Otherwise 1 and 2 set and clear the diagram logic, 3 and 4
  // the generic open, 5 and 6 the diagram logic together with suppression, 7 and 9 the object
  // model open, 10 and 11 the object history. Code 8 touches nothing else, so 7 is ended by 9 and
  // not by the code after it.
  const QList<Case> cases = {
      {0, {T, F, F, F, F, F}, {T, T, T, T, T, T}},  {1, {T, T, F, F, F, F}, {T, T, T, T, T, T}},
      {2, {T, F, F, F, F, F}, {T, F, T, T, T, T}},  {3, {T, F, F, T, F, F}, {T, T, T, T, T, T}},
      {4, {T, F, F, F, F, F}, {T, T, T, F, T, T}},  {5, {T, T, T, F, F, F}, {T, T, T, T, T, T}},
      {6, {T, F, F, F, F, F}, {T, F, F, T, T, T}},  {7, {T, F, F, F, T, F}, {T, T, T, T, T, T}},
      {8, {T, F, F, F, F, F}, {T, T, T, T, T, T}},  {9, {T, F, F, F, F, F}, {T, T, T, T, F, T}},
      {10, {T, F, F, F, F, T}, {T, T, T, T, T, T}}, {11, {T, F, F, F, F, F}, {T, T, T, T, T, F}},
      {12, {T, F, F, F, F, F}, {T, T, T, T, T, T}}, {42, {T, F, F, F, F, F}, {T, T, T, T, T, T}},
      {-1, {T, F, F, F, F, F}, {T, T, T, T, T, T}},
  };
  Ptr<QXUI> ui = newQXUI();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    setAllBusy(false);
    EXPECT_EQ(ui->QXIsBusy(c.code), 0);
    EXPECT_TRUE(busyFlags() == c.fromClear);
    setAllBusy(true);
    EXPECT_EQ(ui->QXIsBusy(c.code), 0);
    EXPECT_TRUE(busyFlags() == c.fromSet);
  }
  // Plain flags, not counters: 5 then 2 leaves the events suppressed; one 6 ends it all.
  setAllBusy(false);
  ui->QXIsBusy(5);
  ui->QXIsBusy(5);
  ui->QXIsBusy(2);
  EXPECT_TRUE(objectModelState().gEventsSuppressed);
  EXPECT_FALSE(menusState().gEngineInDiagramLogic);
  ui->QXIsBusy(6);
  EXPECT_FALSE(objectModelState().gEventsSuppressed);
  EXPECT_FALSE(menusState().gEngineInDiagramLogic);
}

// Two holds are ended by a single release, and both flags follow. Callers can't nest the pair: an
// inner UnleashUI ends the outer hold too.
TEST_F(EventTest, HoldBackUIAndUnleashUIDoNotNest) {
  Ptr<QXUI> ui = newQXUI();
  ui->HoldBackUI();
  ui->HoldBackUI();
  EXPECT_TRUE(state().gHoldBackUI);
  EXPECT_TRUE(commandBarsState().gMenuUpdateBusy);
  ui->UnleashUI();
  EXPECT_FALSE(state().gHoldBackUI);
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  commandsState().gOpenReadOnly = true;
  // The flag comes back as the number 1, not as -1.
  EXPECT_EQ(ui->bReadOnlyFlag(), 1);
  commandsState().gOpenReadOnly = false;
  EXPECT_EQ(ui->bReadOnlyFlag(), 0);
}

TEST_F(EventTest, QXEventRaisesProgressAndInitProgressOnly) {
  auto* main = objectModelState().gApplication.get();
  Ptr<Application> client = newApplication();
  QStringList seen;
  qx::com::connectEventHandler(client.get(), sinks.get(), [&](const QString& e, QVariantList& args) {
    QStringList values;
    for (const QVariant& v : args) values << v.toString();
    seen << e + ' ' + values.join(',');
  });
  Ptr<QXUI> ui = qx::com::createObject<QXUI>(QStringLiteral("qxmodeler.QXUI"));
  // Code 22 passes on only its last number, so the 1 is dropped and the client sees 40. Code 23
  // passes on both, and 21 raises nothing.
  ui->QXEvent(22, 1, 40);
  ui->QXEvent(23, 5, 90);
  ui->QXEvent(21, 5, 90);
  EXPECT_EQ(seen, QStringList({"Progress 40", "InitProgress 5,90"}));
  // Without the main Application nothing is raised.
  objectModelState().gApplication = nullptr;
  ui->QXEvent(22, 1, 40);
  EXPECT_EQ(seen.size(), 2);
  Q_UNUSED(main);
}

TEST_F(EventTest, TheFirstAuditIdIsSwallowedThenEveryOneIsRaised) {
  Ptr<Application> client = newApplication();
  QStringList seen;
  qx::com::connectEventHandler(client.get(), sinks.get(),
                               [&](const QString& e, QVariantList& args) { seen << e + '=' + args[0].toString(); });
  Ptr<QXUI> ui = newQXUI();
  // The first id goes through the late-bound call by name, the later ones through the method
  // itself. Both routes have to share the gAuditIDSeen mark for the second id to be raised.
  QVariantList first{QStringLiteral("JDOE")};
  qx::com::call(ui, "AuditIDChanged", first);
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_TRUE(menusState().gAuditIDSeen);
  ui->AuditIDChanged(QStringLiteral("ASMITH"));
  // A number instead of a text: 0 arrives at the client as an empty id, and the event is still
  // raised.
  ui->AuditIDChanged(0);
  EXPECT_EQ(seen, QStringList({"AuditIDChanged=ASMITH", "AuditIDChanged="}));
}

// The clients are asked first, and the windows are closed only if the answer is 0. If the close is
// refused, that turns the result into -1.
TEST_F(EventTest, EncyAboutToChangeClosesTheWindowsUnlessCancelled) {
  auto* main = objectModelState().gApplication.get();
  Ptr<QXUI> ui = newQXUI();
  Ptr<Application> client = newApplication();
  // The handler reads this by reference, so one connection serves all the cases and each only has
  // to set the number before its call.
  qint32 clientAnswer = 0;
  qx::com::connectEventHandler(client.get(), sinks.get(), [&](const QString& e, QVariantList& args) {
    if (e == u"EncyAboutToChange" || e == u"WorkspaceBeforeOpen") args[0] = clientAnswer;
  });
  struct Case {
    qint32 clientAnswer;
    bool open;
    bool doNotSave;
    bool refused;
    QStringList calls;
    qint32 result;
  };
  // The first number after CloseAllWindows is 1 only when an encyclopedia is open and doNotSave is
  // false, as the first three rows show. With a client answer of 1 or -1 no window is closed and
  // the answer goes back to the caller unchanged.
  const QList<Case> cases = {
      {0, false, false, false, {"CloseAllWindows 0 1"}, 0},
      {0, true, false, false, {"CloseAllWindows 1 1"}, 0},
      {0, true, true, false, {"CloseAllWindows 0 1"}, 0},
      {0, true, false, true, {"CloseAllWindows 1 1"}, -1},
      {1, true, false, false, {}, 1},
      {-1, true, false, false, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.clientAnswer).arg(c.open).arg(c.doNotSave).arg(c.refused).toStdString());
    if (c.open)
      main->RaiseEncyOpen();
    else
      objectModelState().gEncyclopedia = nullptr;
    // Emptied after the encyclopedia is set up, so that only the calls of EncyAboutToChange are
    // compared.
    shell->calls.clear();
    clientAnswer = c.clientAnswer;
    shell->doNotSaveToolbar = c.doNotSave;
    shell->closeRefused = c.refused;
    qint32 cancel = 0;
    ui->EncyAboutToChange(cancel);
    EXPECT_EQ(shell->only({"CloseAllWindows"}), c.calls);
    EXPECT_EQ(cancel, c.result);
  }
}

// Both passes expect the same shell calls: a refused close does not keep SaveOSLCSession from
// running and shows only in the cancel value, -1 instead of 0.
TEST_F(EventTest, WorkspaceBeforeOpenResetsTheCachesOnlyWhenNothingRefused) {
  auto* main = objectModelState().gApplication.get();
  Ptr<QXUI> ui = newQXUI();
  main->RaiseEncyOpen();
  for (const bool refused : {false, true}) {
    shell->calls.clear();
    shell->closeRefused = refused;
    qint32 cancel = 0;
    ui->WorkspaceBeforeOpen(cancel);
    EXPECT_EQ(cancel, refused ? -1 : 0);
    EXPECT_EQ(shell->only({"CloseAllWindows", "SaveOSLCSession"}),
              QStringList({"CloseAllWindows 1 1", "SaveOSLCSession"}));
  }
}

TEST_F(EventTest, EncyOpenAndCloseRunTheShellStepsInOrder) {
  Ptr<QXUI> ui = newQXUI();
  shell->settingAnswer = "t";  // case-sensitive: only "T" caches the draw menus
  // Set beforehand, so that finding it false later proves that EncyOpen wrote it.
  menusState().gCacheDrawMenus = true;
  ui->EncyOpen();
  // The whole list is compared, not a selection, so an added, missing or moved shell step fails
  // here. The caption appears once because no client instance exists in this test.
  EXPECT_EQ(shell->calls,
            QStringList({"UpdateReadOnlyToolStates", "SetEncyOpenStatus 1", "UpdateWorkspaceTools", "UpdateMainCaption",
                         "LoadOSLCSession", "UpdateSymbolStyleToolStates 1 id_SearchContext",
                         "ReadSetting QXUIDiagramsCacheDrawMenus T", "BackupBand id_Draw", "BackupBand Draw",
                         "BackupBand id_DrawLine", "BackupBand id_DrawNode"}));
  EXPECT_FALSE(menusState().gCacheDrawMenus);
  EXPECT_EQ(menusState().gDrawMenuBand, "id_Draw");
  shell->calls.clear();
  shell->failing = {"CloseClassicExplorer"};  // a failing step does not stop the close
  ui->EncyClose();
  // CloseClassicExplorer is listed although it fails, since the call is recorded either way.
  // HideBandTools and InitSymbolStyleBand are expected twice, once before SetEncyOpenStatus 0 and
  // once after ReleaseConnTuplesCache.
  EXPECT_EQ(shell->calls,
            QStringList({"UpdateSymbolStyleToolStates 0 id_SearchContext", "CloseAllWindows 0 1",
                         "CloseClassicExplorer", "ClosePropertiesPane", "CloseReferencedByPane",
                         "ViewBrowsersCloseEncy", "ClearDrawMenuTools", "CloseHeatMapManager", "SaveOSLCSession",
                         "ClearDrawMenuCache", "HideBandTools 1", "InitSymbolStyleBand", "SetEncyOpenStatus 0",
                         "ReleaseConnTuplesCache", "HideBandTools 1", "InitSymbolStyleBand", "UpdateMainCaption"}));
  EXPECT_FALSE(objectModelState().gEncyclopedia);
}

TEST_F(EventTest, WorkspaceOpenAndViewChangeRunTheShellSteps) {
  Ptr<QXUI> ui = newQXUI();
  ui->WorkspaceOpen();
  EXPECT_EQ(shell->calls, QStringList({"UpdateReadOnlyToolStates", "UpdateMainCaption", "ClearPanesForDeletedObject",
                                       "RefreshAllBrowsers", "UpdateTool10048State", "ShowMatrixBrowserOnOpen",
                                       "LoadOSLCSession"}));
  shell->calls.clear();
  ui->DiagramViewChanged(12);
  ui->SymbolEvent(12, 3, 0, 256, 0);
  // The filter also accepts part of a call's name: "ShowZoom" picks out ShowZoomPercentage.
  // ShowObjectIdentifier gets the first, second and fourth arguments of the symbol event, 12, 3
  // and 256.
  EXPECT_EQ(shell->only({"ShowZoom", "UpdateModes", "ShowObject"}),
            QStringList({"ShowZoomPercentage 12", "UpdateModesMenu", "ShowObjectIdentifier 12 3 256"}));
  // Without the main instance DiagramViewChanged must not reach the shell at all.
  objectModelState().gApplication = nullptr;
  shell->calls.clear();
  ui->DiagramViewChanged(12);
  EXPECT_TRUE(shell->calls.isEmpty());
}

// ---- definition dialogs and service callbacks --------------------------------------------------

TEST_F(EventTest, DefinitionDialogNotificationsRunInOrder) {
  Ptr<Application> client = newApplication();
  auto services = qx::com::makePtr<RecordingServicesEngine>();
  // With a recording engine already in place, the notifications go to it and can be read back.
  state().gServicesEngine = services;
  QStringList order;
  qx::com::connectEventHandler(client.get(), sinks.get(), [&](const QString& e, QVariantList& args) {
    order << QStringLiteral("%1 %2 %3 %4").arg(e).arg(args[0].toInt()).arg(args[1].toInt()).arg(args[2].toInt());
  });
  Ptr<QXUI> ui = newQXUI();
  ui->EditDefinitionPostOK(1, 30, 4711);
  ui->EditDefinitionPostApply(1, 30, 4712);
  EXPECT_EQ(order, QStringList({"EditDefinitionPostOK 1 30 4711", "EditDefinitionPostApply 1 30 4712"}));
  EXPECT_EQ(shell->only({"RefreshPropertyEditor"}).size(), 2);
  // For each dialog the three PostEditNotify members come before the member named after the event.
  // The application events are kept in a separate list, so each list shows the order within
  // itself.
  EXPECT_EQ(services->members(), QStringList({"PostEditNotify1", "PostEditNotify2", "PostEditNotify3",
                                              "EditDefinitionPostOK", "PostEditNotify1", "PostEditNotify2",
                                              "PostEditNotify3", "EditDefinitionPostApply"}));
  // Before the main Application exists: nothing at all.
  objectModelState().gApplication = nullptr;
  // The engine stays set and only the records are emptied, so that the empty lists below come from
  // the missing main instance alone.
  services->clear();
  shell->calls.clear();
  order.clear();
  ui->EditDefinitionPostOK(1, 30, 4711);
  ui->EditDefinitionPostApply(1, 30, 4711);
  EXPECT_TRUE(order.isEmpty());
  EXPECT_TRUE(shell->calls.isEmpty());
  EXPECT_TRUE(services->calls().isEmpty());
}

TEST_F(EventTest, EditInternalReportExtMakesTheServicesEngineWhenThereIsNone) {
  // The opposite start to the dialog test above: no engine is there, and the call itself has to
  // make one and leave it in the state. The text is a variable because the method takes it as a
  // value to write back.
  state().gServicesEngine = nullptr;
  Ptr<QXUI> ui = newQXUI();
  QString newValue = "old";
  ui->EditInternalReportExt(1, 2, 3, "current", newValue, 0);
  EXPECT_TRUE(state().gServicesEngine);
}

}  // namespace
}  // namespace qx::main::test
