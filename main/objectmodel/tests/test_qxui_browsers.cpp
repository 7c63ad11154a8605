// QXUI's browser members over loaded forms in a known order (classic browsers, a views
// explorer, generic windows hosting a browser control or another control), a recording shell,
// scripted settings and a scripted engine switch; and the auto-refresh question.
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace qx::main::test {
namespace {

// One list shared by all parts, so the order of calls across different browsers can be checked,
// not just the calls each one received. It is static and outlives a test; SetUp empties it.
QStringList& journal() {
  static QStringList calls;
  return calls;
}

// A browser form or control: its window class is given; every member records "<name> <member>
// <arguments>". `failing` names a member that raises error 5.
class BrowserPart : public QWidget,
                    public ClassicExplorerPane,
                    public ViewsExplorerPane,
                    public GenericWindow,
                    public BrowserControl,
                    public BrowserTreeUpdates {
  Q_OBJECT

 public:
  // The window class is stored as a dynamic property, while the name merely labels journal lines.
  // Each part implements all the interfaces at once, so a successful cast says nothing about the
  // kind of form it plays; that comes from the property alone.
  BrowserPart(const QString& windowClass, const QString& name) : m_name(name) {
    setProperty(qx::ui::kWindowClassProperty, windowClass);
  }
  QString failing;
  // What a generic window hands out as its hosted control. It is a borrowed pointer, null unless
  // SetUp fills it in, as it does for the two generic windows.
  QObject* user = nullptr;
  QObject* ctlUser() const override { return user; }

  void AdjustForDeletedObject(qint32& key) override { record("AdjustForDeletedObject", {key}); }
  void AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) override {
    record("AdjustForRekeyedObject", {oldKey, newKey});
  }
  void AdjustForNewObject(qint32& key) override { record("AdjustForNewObject", {key}); }
  void OpenCloseNode(qint32& block, qint32& lineage, qint32& open) override {
    record("OpenCloseNode", {block, lineage, open});
  }
  void BrowserCloseUnlockEncy() override { record("BrowserCloseUnlockEncy", {}); }
  void AutoRefreshViewBrowser() override { record("AutoRefreshViewBrowser", {}); }
  void RefreshDetail() override { record("RefreshDetail", {}); }
  // The members of the panes the browser walk does not call raise 438.
  QString Title() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* ctlBrowse() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void NewRequested(qint32&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshAllTabs() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* uctViewBrowserctl() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void SetFocusToBrowserTree() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Force_FocusChangeEvent() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool TabHasBrowser() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool TabHasDiagrams() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool MenuVisible(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool MenuEnabled(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  bool MenuChecked(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QString MenuText(qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }

 private:
  // Builds the line from name, member and arguments: for "control" with 7 and 9 it gives "control
  // AdjustForRekeyedObject 7 9", and without arguments there is no trailing space. The line is
  // written before the error is raised, so a failing call still shows up as the last entry.
  void record(const QString& member, const QList<qint32>& args) {
    QString line = m_name + u' ' + member;
    for (qint32 a : args) line += u' ' + QString::number(a);
    journal() << line;
    // An empty `failing` matches no member name, so a part raises nothing by default.
    if (member == failing) qx::com::raiseError(5);
  }
  QString m_name;
};

// Keeps its calls apart from the journal, so requests to the shell and calls to the browsers are
// compared separately. The forms are borrowed pointers, returned in exactly the order the test put
// them in.
class BrowserShell : public NotificationShell {
 public:
  QList<QWidget*> forms;
  QStringList calls;
  QList<QWidget*> LoadedForms() override { return forms; }
  void SetPendingSelection(qint32 major, qint32 minor, qint32 id) override {
    calls << QStringLiteral("SetPendingSelection %1 %2 %3").arg(major).arg(minor).arg(id);
  }
  void SetPendingRefBy(qint32 id) override { calls << QStringLiteral("SetPendingRefBy %1").arg(id); }
  void ShowBrowserPanes() override { calls << "ShowBrowserPanes"; }
  void CloseExplorers() override { calls << "CloseExplorers"; }
  void ClearPanesForDeletedObject() override { calls << "ClearPanesForDeletedObject"; }
  void RefreshAllBrowsers() override { calls << "RefreshAllBrowsers"; }
};

// The engine's auto-refresh switch; reading it may fail.
class SwitchDesign : public QxdesignCalls {
 public:
  qint32 on = 0;
  // Lets a test prove that the switch was not even consulted, which the value of `on` could not
  // show.
  int reads = 0;
  // Makes SetAutoRefresh raise before it assigns, so `on` keeps its old value after a refused
  // switch.
  bool failSet = false;
  qint32 GetAutoRefresh() override {
    ++reads;
    return on;
  }
  void SetAutoRefresh(qint32 value) override {
    if (failSet) qx::com::raiseError(5);
    on = value;
  }
};

// The settings forwarder: values by "section|key"; reading or writing may fail.
class ScriptedSettings : public qx::com::Object {
  Q_OBJECT
 public:
  // The values, the counter and the failure flag are static because the class registry's factory
  // creates the object and the tests hold no pointer to it. They are thus shared by all instances
  // and must be reset for each test.
  static QHash<QString, QString>& values() {
    static QHash<QString, QString> v;
    return v;
  }
  static int& reads() {
    static int n = 0;
    return n;
  }
  static bool& failRead() {
    static bool f = false;
    return f;
  }
  // Returns the length of the value, so a stored "Y" gives 1 and fills the buffer. A missing entry
  // gives 0 and leaves the buffer as it was. The unnamed arguments play no part in the lookup.
  Q_INVOKABLE qint32 QXDUtilsVB_ReadSettingNTS(const QString& section, const QString& key, const QString&,
                                               QString& buffer, qint32, const QString&) {
    // Counted ahead of the scripted failure, so an attempt that raises counts as a read too.
    ++reads();
    if (failRead()) qx::com::raiseError(75);
    const auto found = values().constFind(section + u'|' + key);
    if (found == values().cend()) return 0;
    buffer = *found;
    return qint32(found->size());
  }
  Q_INVOKABLE void QXDUtilsVB_WriteSetting(const QString& section, const QString& key, const QString& value,
                                          const QString&) {
    // Uses the same "section|key" form as the lookup and as setting() and setSetting(); changing
    // one means changing them all. An earlier value is overwritten.
    values()[section + u'|' + key] = value;
  }
};

// Puts a scripted shell, engine and settings class in place of the real ones around each test. The
// parts, shell and design are members and therefore new for each test, whereas the journal and the
// settings are static and need the explicit clearing in SetUp.
class QXUIBrowserTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    journal().clear();
    ScriptedSettings::values().clear();
    ScriptedSettings::reads() = 0;
    ScriptedSettings::failRead() = false;
    qx::com::unregisterClass(QStringLiteral("QXUtils.QXDUtilsVB"));
    qx::com::registerClass(QStringLiteral("QXUtils.QXDUtilsVB"),
                           [] { return qx::com::Ptr<qx::com::Object>(new ScriptedSettings); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    // The previous shell and engine are kept so that TearDown can put them back; otherwise later
    // tests would run against this fixture's objects.
    previousShell = setNotificationShell(shell);
    previousDesign = setQxdesignCalls(design);
    // The control is not in the list of loaded forms itself, so a "control ..." line in the
    // journal proves that it was reached through its host window.
    generic.user = &control;
    otherGeneric.user = &other;
    // Load order: classic, views explorer, generic with a browser control, a window that is no
    // browser, generic MDI window with another control, the second classic browser.
    shell->forms = {&classic1, &views, &generic, &plain, &otherGeneric, &classic2};
    // Created last, when the settings class, shell and engine it works with are already in place.
    ui = qx::com::makePtr<QXUI>();
  }
  // Drops handlers that no dialog used up, since many tests queue one to show that no question
  // came. The replaced services are then restored before the base class cleans up.
  void TearDown() override {
    qx::ui::clearModalHandlers();
    setQxdesignCalls(previousDesign);
    setNotificationShell(previousShell);
    qx::com::unregisterClass(QStringLiteral("QXUtils.QXDUtilsVB"));
    MainTest::TearDown();
  }
  static QString setting() {
    return ScriptedSettings::values().value(MainSection() + u'|' + LocalString(55164), QStringLiteral("<none>"));
  }
  static void setSetting(const QString& value) { ScriptedSettings::values()[MainSection() + u'|' + LocalString(55164)] = value; }
  // Answers the next question with yes or no; returns a flag that is set when it was asked.
  std::shared_ptr<bool> answer(bool yes) {
    // Shared between the caller and the handler, because the handler runs after this method has
    // returned, or not at all.
    auto asked = std::make_shared<bool>(false);
    qx::ui::onNextModalDialog([asked, yes](QDialog* d) {
      *asked = true;
      // The buttons are found by object name, so renaming them in the dialog breaks these tests.
      // The option is clicked first so that OK confirms the wanted answer and not the preselected
      // one.
      d->findChild<QRadioButton*>(yes ? "Option_Yes" : "Option_No")->click();
      d->findChild<QPushButton*>("OKButton")->click();
    });
    return asked;
  }

  std::shared_ptr<BrowserShell> shell = std::make_shared<BrowserShell>();
  std::shared_ptr<NotificationShell> previousShell;
  std::shared_ptr<SwitchDesign> design = std::make_shared<SwitchDesign>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  // The class names decide the outcome. FBrowse, FViewBrowser and an FGeneric window hosting a
  // QXBrowser are expected to be reached; FQXDgmWnd and the FGenericMDI window with its
  // QXAddinControl are expected to be passed over.
  BrowserPart classic1{"FBrowse", "classic1"};
  BrowserPart classic2{"FBrowse", "classic2"};
  BrowserPart views{"FViewBrowser", "views"};
  BrowserPart generic{"FGeneric", "generic"};
  BrowserPart control{"QXBrowser", "control"};
  BrowserPart plain{"FQXDgmWnd", "plain"};
  BrowserPart otherGeneric{"FGenericMDI", "otherGeneric"};
  BrowserPart other{"QXAddinControl", "other"};
  qx::com::Ptr<QXUI> ui;
};

// ---- broadcasts -------------------------------------------------------------------------------

TEST_F(QXUIBrowserTest, EachBrowserGetsItsMemberInLoadOrder) {
  design->on = 1;  // no question in this table
  struct Case {
    const char* member;
    QVariantList args;
    QStringList calls;
  };
  // The views explorer does not get the key of a changed object, just a general refresh, and it
  // hears nothing of OpenCloseNode or RefreshDetails. Six forms are loaded, yet at most four calls
  // result, because the plain window and the window with another control are skipped.
  const QList<Case> cases = {
      {"AdjustForDeletedObject", {7},
       {"classic1 AdjustForDeletedObject 7", "views AutoRefreshViewBrowser", "control AdjustForDeletedObject 7",
        "classic2 AdjustForDeletedObject 7"}},
      {"AdjustForRekeyedObject", {7, 9},
       {"classic1 AdjustForRekeyedObject 7 9", "views AutoRefreshViewBrowser", "control AdjustForRekeyedObject 7 9",
        "classic2 AdjustForRekeyedObject 7 9"}},
      {"AdjustForNewObject", {11},
       {"classic1 AdjustForNewObject 11", "views AutoRefreshViewBrowser", "control AdjustForNewObject 11",
        "classic2 AdjustForNewObject 11"}},
      {"OpenCloseNode", {3, 4, 1},
       {"classic1 OpenCloseNode 3 4 1", "control OpenCloseNode 3 4 1", "classic2 OpenCloseNode 3 4 1"}},
      {"BrowserCloseEncy", {},
       {"classic1 BrowserCloseUnlockEncy", "views BrowserCloseUnlockEncy", "control BrowserCloseUnlockEncy",
        "classic2 BrowserCloseUnlockEncy"}},
      {"FViewBrowserCloseEncy", {}, {"views BrowserCloseUnlockEncy"}},
      {"RefreshDetails", {}, {"classic1 RefreshDetail", "classic2 RefreshDetail"}},
  };
  for (const Case& c : cases) {
    journal().clear();
    // By name, as the engine calls them (keys by reference).
    QVariantList args = c.args;
    qx::com::call(ui, c.member, args);
    // Comparing the whole list checks the order and also that neither "plain", "otherGeneric" nor
    // "other" was called.
    EXPECT_EQ(journal(), c.calls) << c.member;
  }
}

TEST_F(QXUIBrowserTest, AnErrorInOneBrowserEndsTheWalkAndReachesTheCaller) {
  // With the switch already on, no question comes up and the walk alone is tested.
  design->on = 1;
  // The failing browser stands second, third and first in load order. Each expected list ends with
  // the failing call, so a walk that went on to the next browser would be noticed.
  const struct {
    const char* member;
    BrowserPart* failing;
    const char* failingMember;
    QStringList calls;
  } cases[] = {
      {"AdjustForNewObject", &views, "AutoRefreshViewBrowser",
       {"classic1 AdjustForNewObject 5", "views AutoRefreshViewBrowser"}},
      {"AdjustForDeletedObject", &control, "AdjustForDeletedObject",
       {"classic1 AdjustForDeletedObject 5", "views AutoRefreshViewBrowser", "control AdjustForDeletedObject 5"}},
      {"BrowserCloseEncy", &classic1, "BrowserCloseUnlockEncy", {"classic1 BrowserCloseUnlockEncy"}},
  };
  for (const auto& c : cases) {
    journal().clear();
    c.failing->failing = c.failingMember;
    QVariantList args{5};
    // This member takes no arguments, unlike the other two.
    if (QString(c.member) == u"BrowserCloseEncy") args.clear();
    try {
      qx::com::call(ui, c.member, args);
      // Records the failure without leaving the test, so the journal is still compared and
      // `failing` is still cleared.
      ADD_FAILURE() << c.member << ": no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), 5) << c.member;
    }
    EXPECT_EQ(journal(), c.calls) << c.member;
    // Without this, the views explorer from the first case would also fail in the second, and the
    // walk would end before it reached the control.
    c.failing->failing.clear();
  }
}

TEST_F(QXUIBrowserTest, AFormOfABrowsersClassThatIsNoBrowserRaises438) {
  design->on = 1;
  // Carries the class name of a classic browser but has none of the interfaces, so the walk
  // selects it and then cannot call it.
  QWidget impostor;
  impostor.setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FBrowse"));
  shell->forms = {&classic1, &impostor, &classic2};
  qint32 key = 5;
  try {
    ui->AdjustForDeletedObject(key);
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::ObjectDoesntSupport);
  }
  // The first browser was served before the error, and the second classic browser after the
  // impostor was not reached.
  EXPECT_EQ(journal(), QStringList{"classic1 AdjustForDeletedObject 5"});
}

TEST_F(QXUIBrowserTest, NewObjectsWaitWhileAnEncyclopediaOpens) {
  // Stays set for the whole test, so the deletion further down shows that the flag does not hold
  // back that kind of change.
  objectModelState().gOpeningEncyclopedia = true;
  qint32 key = 11;
  ui->AdjustForNewObject(key);
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_EQ(design->reads, 0) << "no auto-refresh question either";
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  // The other changes still reach the browsers.
  design->on = 1;
  ui->AdjustForDeletedObject(key);
  // One call each for classic1, views, control and classic2.
  EXPECT_EQ(journal().size(), 4);
}

// ---- selection, explorers ----------------------------------------------------------------------

TEST_F(QXUIBrowserTest, SelectionAndReferencesGoToThePendingState) {
  ui->UpdateSelection(3, 17, 42);
  ui->UpdateRefBy(43);
  // Set by hand because the recording shell notes SetPendingSelection without changing the program
  // state. Deleting 41 then leaves the panes alone, while deleting 42, the pending object, clears
  // them; hence the single ClearPanesForDeletedObject.
  state().gPendingSelection.Id = 42;
  ui->AdjustForDeletedObjectDDID(41);
  ui->AdjustForDeletedObjectDDID(42);
  EXPECT_EQ(shell->calls, QStringList({"SetPendingSelection 3 17 42", "SetPendingRefBy 43", "ClearPanesForDeletedObject"}));
  shell->calls.clear();
  ui->RefreshBrowser();
  EXPECT_EQ(shell->calls, QStringList({"RefreshAllBrowsers"}));
}

// The result is the state found on entry: showing with nothing open returns 0 although the panes
// are then requested. In the table, 0 closes, 1 shows and 2 merely reports. A loaded or wanted
// classic explorer, a wanted views explorer or an entry in the explorer list each count as open.
TEST_F(QXUIBrowserTest, ShowBrowserReportsTheStateBeforeItActs) {
  const struct {
    const char* name;
    qint32 doWhat;
    std::function<void(CommandBarsState&)> set;
    qint32 result;
    QStringList calls;
  } cases[] = {
      {"nothing open, report only", 2, [](CommandBarsState&) {}, 0, {}},
      {"nothing open, show", 1, [](CommandBarsState&) {}, 0, {"ShowBrowserPanes"}},
      {"classic loaded, close", 0, [](CommandBarsState& s) { s.gClassicExplorerLoaded = true; }, 1, {"CloseExplorers"}},
      {"classic wanted", 2, [](CommandBarsState& s) { s.gShowClassicExplorer = true; }, 1, {}},
      {"views explorer wanted", 2, [](CommandBarsState& s) { s.gShowExplorer = true; }, 1, {}},
      {"a views explorer in the list", 1,
       [](CommandBarsState& s) { s.gViewsExplorers->Add(1, QStringLiteral("1hWnd")); },
       1, {"ShowBrowserPanes"}},
  };
  for (const auto& c : cases) {
    // Each case sets one condition, so what the previous case set must be gone first; otherwise a
    // leftover flag could produce the 1.
    resetProgramState();
    shell->calls.clear();
    c.set(commandBarsState());
    EXPECT_EQ(ui->ShowBrowser(c.doWhat), c.result) << c.name;
    EXPECT_EQ(shell->calls, c.calls) << c.name;
  }
  // The state of the last case is still in place, with a views explorer in the list, and the
  // answer is 0 all the same.
  EXPECT_EQ(ui->ShowNewBrowser(1), 0);
}

// ---- auto-refresh question -----------------------------------------------------------------------

TEST_F(QXUIBrowserTest, TheQuestionIsAskedOnlyWhileNoAnswerIsStored) {
  // The first three cases end before the setting is read: quiet mode, a switch that is on, or no
  // browser is reason enough not to ask. After that the stored value decides. "Y", "N" and
  // lower-case "y" count as answers, while a missing entry, "A" or an unknown value such as "X"
  // leads to the question.
  const struct {
    const char* name;
    bool quiet;
    qint32 switchOn;
    bool browsers;
    std::optional<QString> stored;
    bool asked;
    bool settingRead;
  } cases[] = {
      {"quiet mode", true, 0, true, std::nullopt, false, false},
      {"switch already on", false, 1, true, std::nullopt, false, false},
      {"no browser", false, 0, false, std::nullopt, false, false},
      {"no setting", false, 0, true, std::nullopt, true, true},
      {"A", false, 0, true, QString("A"), true, true},
      {"Y", false, 0, true, QString("Y"), false, true},
      {"N", false, 0, true, QString("N"), false, true},
      {"y", false, 0, true, QString("y"), false, true},
      {"X", false, 0, true, QString("X"), true, true},
  };
  for (const auto& c : cases) {
    ScriptedSettings::values().clear();
    ScriptedSettings::reads() = 0;
    // Removes the handler left by a case that asked nothing; it would otherwise take the next
    // case's dialog and set the wrong flag.
    qx::ui::clearModalHandlers();
    journal().clear();
    state().gQuietMode = c.quiet;
    design->on = c.switchOn;
    // A generic window hosting a browser control is enough to count as a browser. The other list
    // also holds a generic window, but one with a different control.
    shell->forms = c.browsers ? QList<QWidget*>{&plain, &generic} : QList<QWidget*>{&plain, &otherGeneric};
    if (c.stored) setSetting(*c.stored);
    // Queued even where no question is expected, so that an unexpected one is answered and
    // reported through the flag.
    const std::shared_ptr<bool> asked = answer(false);
    qint32 key = 3;
    ui->AdjustForNewObject(key);
    EXPECT_EQ(*asked, c.asked) << c.name;
    EXPECT_EQ(ScriptedSettings::reads() > 0, c.settingRead) << c.name;
    // Where the question was asked, the stored value has been replaced by the answer, so the
    // comparison is limited to the other cases.
    if (!c.asked) EXPECT_EQ(setting(), c.stored.value_or("<none>")) << c.name << ": the setting stays";
    EXPECT_EQ(journal().size(), c.browsers ? 1 : 0) << c.name << ": the broadcast follows either way";
  }
}

TEST_F(QXUIBrowserTest, TheAnswerIsStoredAndSwitchesTheEngine) {
  // The settings key comes from the string table. If its text changed, answers already stored
  // under the old key would not be found and the question would come back.
  ASSERT_EQ(LocalString(55164), "AutoRefreshBrowsers") << "the key must stay the same between runs";
  const struct {
    bool yes;
    const char* stored;
    qint32 switchOn;
  } cases[] = {{true, "Y", 1}, {false, "N", 0}};
  // The second change stays silent for a different reason in each case. After yes the engine
  // switch is 1, which ends the check early; after no the switch is still 0 and the stored "N"
  // prevents the question.
  for (const auto& c : cases) {
    ScriptedSettings::values().clear();
    design->on = 0;
    const std::shared_ptr<bool> asked = answer(c.yes);
    qint32 oldKey = 1, newKey = 2;
    ui->AdjustForRekeyedObject(oldKey, newKey);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(setting(), c.stored);
    EXPECT_EQ(design->on, c.switchOn);
    // Asked once: the next change asks nothing.
    const std::shared_ptr<bool> again = answer(c.yes);
    ui->AdjustForDeletedObject(oldKey);
    EXPECT_FALSE(*again);
    // The second handler was not used and would otherwise take the question of the next case.
    qx::ui::clearModalHandlers();
  }
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

// The change arrives from within the dialog's handler, when no answer is stored and the switch is
// still off. By those two conditions alone a second question would be due; the one already showing
// has to prevent it.
TEST_F(QXUIBrowserTest, AChangeWhileTheQuestionIsUpAsksNothingMore) {
  int questions = 0;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    ++questions;
    // The engine reports another new item while the user reads the question.
    qint32 inner = 8;
    ui->AdjustForNewObject(inner);
    // OK without choosing an option, so the "Y" expected below shows that yes is preselected.
    d->findChild<QPushButton*>("OKButton")->click();
  });
  // Catches a second question if one appears, making the count 2. If none does, the handler stays
  // queued until TearDown.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    ++questions;
    d->findChild<QPushButton*>("OKButton")->click();
  });
  qint32 key = 7;
  ui->AdjustForNewObject(key);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(setting(), "Y");
  EXPECT_EQ(journal().count("classic1 AdjustForNewObject 8"), 1) << "the inner change still reaches the browsers";
}

TEST_F(QXUIBrowserTest, AFailureShowsAPlainMessageAndKeepsWhatWasThere) {
  // A failed read ends the matter before the question, so nothing is stored. When the engine
  // refuses the switch, the answer has already been saved: "Y" stays in the settings although `on`
  // is still 0.
  const struct {
    const char* name;
    bool failRead, failSet;
    bool asked;
    const char* stored;
  } cases[] = {
      {"the setting cannot be read", true, false, false, "<none>"},
      {"the engine refuses the switch", false, true, true, "Y"},
  };
  for (const auto& c : cases) {
    // Starts the record of message boxes afresh, so the count of one below belongs to this case
    // alone.
    qx::win::MessageBoxService::reset();
    qx::ui::clearModalHandlers();
    ScriptedSettings::values().clear();
    ScriptedSettings::failRead() = c.failRead;
    design->failSet = c.failSet;
    design->on = 0;
    journal().clear();
    const std::shared_ptr<bool> asked = answer(true);
    qint32 key = 4;
    ui->AdjustForNewObject(key);
    EXPECT_EQ(*asked, c.asked) << c.name;
    EXPECT_EQ(setting(), c.stored) << c.name;
    EXPECT_EQ(design->on, 0) << c.name;
    const QList<qx::win::MessageBoxRecord> boxes = qx::win::MessageBoxService::recorded();
    // An assertion that ends the test, because the following lines read the first box and need it
    // to exist.
    ASSERT_EQ(boxes.size(), 1) << c.name;
    EXPECT_EQ(boxes[0].request.style, qx::win::vbExclamation) << c.name;
    EXPECT_EQ(boxes[0].request.title, LocalString(55022)) << c.name << ": a plain box, without the product title";
    EXPECT_FALSE(boxes[0].request.text.isEmpty()) << c.name;
    // Neither failure reaches the caller or stops the broadcast: classic1, views, control and
    // classic2 each get their call.
    EXPECT_EQ(journal().size(), 4) << c.name << ": the browsers still hear of the change";
  }
  ScriptedSettings::failRead() = false;
  design->failSet = false;
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_browsers.moc"
