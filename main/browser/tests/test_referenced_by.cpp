// The referenced-by panes (FIsReferencedBy) and the new-item dialog (FNewRequested) against a
// scripted menu control, a scripted encyclopedia, recording main-module calls and a real
// docking system.
#include "main/browser/BrowserCalls.h"
#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/ShellCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/browser/FIsReferencedBy.h"
#include "main/browser/FNewRequested.h"
#include "main/browser/tests/DetailFakes.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/Twips.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"

#include <QPointer>
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qx::main::test {

// Checks the referenced-by form and the new-item dialog by comparing the calls they make with
// expected lists of text lines. The fakes append a line per recorded call to one shared journal,
// so both the calls and their order are tested. The fixture installs the fakes and a real dock
// first; load() then builds the form and empties the journal, so a test sees just what its own
// steps cause. Answers and failures are scripted through fields of the fakes, and settings that
// the form reads while loading must be set before load().
QStringList& detailJournal() {
  static QStringList journal;
  return journal;
}

// The scripted answer comes back twice, through rc and as the return value, and param is emptied
// so that no text of the caller's survives the call.
qint32 FakeServices::GetSymbolStyle(qint32, qint32, QString& param, qint32& rc) {
  param.clear();
  rc = answer;
  return rc;
}

namespace {

// Expected texts are looked up by the same id the form uses, so the tests do not depend on the
// wording of the string library.
QString S(qint32 id) { return LocalString(id); }

QStringList& journal() { return detailJournal(); }

// The menu control as a script: what its builds answer, what fails.
class ScriptedMenuCtrl : public qx::engine::MenuCtrl {
 public:
  // The defaults describe a successful build: two items in either display and status 0. A test
  // changes a field after or before load(), as the control is shared by reference and is asked
  // anew on each call.
  qint32 treeCount = 2, gridCount = 2, initStatus = 0, initCount = 2, available53 = 0;
  bool menuAnswer = true;
  // An empty optional means that the call succeeds. A set one is thrown before anything is
  // journaled, so a failed call leaves no line.
  std::optional<qx::com::ComError> failExecute, failMenuData, failSelection;
  bool enabled = true, visible = true;
  // 99 is neither of the two modes the tests expect (-1 and 0), so a form that never set the mode
  // would be noticed.
  qint32 buildMode = 99;
  bool selectionAsked = false;

  // Each call makes a new widget without a parent and the fake keeps no pointer to it, so its
  // lifetime is up to the caller.
  QWidget* controlWidget() override { return new QWidget; }
  void setEvents(qx::engine::MenuCtrlEvents*) override {}
  void setMenuMode(qint16 mode) override { journal() << QStringLiteral("MenuMode %1").arg(mode); }
  bool SetMenuData(QString& text, qint32& request, qint32& second, qint32& third) override {
    if (failMenuData) throw *failMenuData;
    journal() << QStringLiteral("SetMenuData %1 %2 %3 %4").arg(text).arg(request).arg(second).arg(third);
    return menuAnswer;
  }
  // The flag is raised before the scripted failure is thrown, so a failing request still counts as
  // asked. The answers 1, 14 and 3 are what the dialog tests look for in the Selected fields.
  void GetSelection(bool& accepted, qint32& itemClass, qint32& type, qint32& extra) override {
    selectionAsked = true;
    if (failSelection) throw *failSelection;
    accepted = true;
    itemClass = 1;
    type = 14;
    extra = 3;
  }
  // Kept in a field and not journaled, because load() clears the journal after the form's
  // constructor has run and a line written there would be lost.
  void setBuildMode(qint32 mode) override { buildMode = mode; }
  qint32 command53Available() override { return available53; }
  void setHostMenuClosed(bool closed) override { journal() << QStringLiteral("HostMenuClosed %1").arg(closed); }
  // Status and count are separate answers: the status is returned, the count goes out through the
  // reference. Tests can therefore pair a bad status with any count.
  qint32 InitializeReverseTree(qint32& id, qint32& count, bool& tree) override {
    journal() << QStringLiteral("InitializeReverseTree %1 %2").arg(id).arg(tree);
    count = initCount;
    return initStatus;
  }
  void SetRootItem(qint32& id) override { journal() << QStringLiteral("SetRootItem %1").arg(id); }
  // The command code is ignored, so one field answers for all commands at once; differences
  // between popup entries then come from the form and not from the control.
  bool IsCommandEnabled(qint16) override { return enabled; }
  bool IsCommandVisible(qint16) override { return visible; }
  void ExecuteCommand(qint16 code) override {
    if (failExecute) throw *failExecute;
    journal() << QStringLiteral("ExecuteCommand %1").arg(code);
  }
  qint32 BuildReverseTree(qint32& id) override {
    journal() << QStringLiteral("BuildReverseTree %1").arg(id);
    return treeCount;
  }
  qint32 BuildReverseGrid(qint32& id) override {
    journal() << QStringLiteral("BuildReverseGrid %1").arg(id);
    return gridCount;
  }
  void GridToolAction1() override { journal() << QStringLiteral("GridToolAction1"); }
  void GridToolAction2() override { journal() << QStringLiteral("GridToolAction2"); }
  void SetTreeDisplay(bool& tree) override { journal() << QStringLiteral("SetTreeDisplay %1").arg(tree); }
};

class RecordingBrowserCalls : public BrowserCalls {
 public:
  // The second argument is not journaled: an open request for 3, 13, 42 with option 7 reads "3 42
  // 1 0 7". Returning true is what lets the caller report the item as opened.
  bool OpenItemFromBrowser(qint32 kind, qint32, qint32 id, bool remind, bool edit, qint32 option) override {
    journal() << QStringLiteral("OpenItemFromBrowser %1 %2 %3 %4 %5").arg(kind).arg(id).arg(remind).arg(edit).arg(option);
    return true;
  }
  void SetPendingSelection(qint32 major, qint32 minor, qint32 id) override {
    journal() << QStringLiteral("SetPendingSelection %1 %2 %3").arg(major).arg(minor).arg(id);
  }
  void SetPendingRefBy(qint32 id) override { journal() << QStringLiteral("SetPendingRefBy %1").arg(id); }
  void ClearPanesNotice1() override { journal() << QStringLiteral("ClearPanesNotice1"); }
  void ClearPanesNotice2() override { journal() << QStringLiteral("ClearPanesNotice2"); }
  void ClearPanesForDeletedObject() override { journal() << QStringLiteral("ClearPanesForDeletedObject"); }
};

// The string library, with its one-value formatting.
class FormattingStrings : public NumberedStrings {
  Q_OBJECT
 public:
  // Puts the value in braces after the source text, so "abc" with 5 gives "abc{5}". A caption that
  // was formatted can thus be told from the bare string.
  Q_INVOKABLE QString FormatLocalString(const QString& source, const QVariant& value) {
    return source + QStringLiteral("{") + value.toString() + QStringLiteral("}");
  }
};

// The settings: "UseOptimized" of "OptimizedRefBy" as the test sets it (absent: the default).
class FakeSettings : public qx::com::Object {
  Q_OBJECT
 public:
  // The settings object is created by the class factory, out of the tests' reach, so the value is
  // static. It outlives a test, which is why SetUp() resets it.
  static std::optional<QString>& useOptimized() {
    static std::optional<QString> value;
    return value;
  }
  // Answers only for an empty file name and this exact section and key; other requests get the
  // caller's own fallback. An unset value also yields the fallback, which makes the form's default
  // testable.
  Q_INVOKABLE QString QXDUtilsVB_ReadSetting(const QString& file, const QString& section, const QString& key,
                                             const QString& fallback) {
    if (!file.isEmpty() || section != u"OptimizedRefBy" || key != u"UseOptimized") return fallback;
    return useOptimized().value_or(fallback);
  }
};

// A bidirectional build where names starting with "rtl" read right to left.
class RtlDesign : public FakeQxdesign {
 public:
  // Yes is -1 and no is 0. The test is case-sensitive and looks at the start of the text alone:
  // "rtlName" gives -1, "Customer" gives 0.
  qint16 bIsRightToLeftTextDir(char* text, qint32, qint32 direction) override {
    journal() << QStringLiteral("bIsRightToLeftTextDir %1").arg(direction);
    return QByteArray(text).startsWith("rtl") ? -1 : 0;
  }
};

// Slot 7 holds the name and slot 8 the type, the two parts from which the pane title "Customer
// (Entity)" is made.
qx::com::Ptr<FakeDefinition> definition(const QString& name, const QString& type) {
  auto i = qx::com::makePtr<FakeDefinition>();
  i->fields[7] = name;
  i->fields[8] = type;
  return i;
}

class RefByTest : public MainTest {
 protected:
  // Base set-up runs first, then the two classes are replaced, the globals and call tables are
  // installed, and the dock is built last. The setters return the former call tables, which
  // TearDown() puts back.
  void SetUp() override {
    MainTest::SetUp();
    journal().clear();
    FakeSettings::useOptimized().reset();
    // An existing registration under this name is dropped first, so that the formatting strings
    // are the ones created from here on.
    qx::com::unregisterClass(QStringLiteral("QXXRes.Resource"));
    qx::com::registerClass(QStringLiteral("QXXRes.Resource"),
                           [] { return qx::com::Ptr<qx::com::Object>(new FormattingStrings); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    qx::com::unregisterClass(QStringLiteral("QXUtils.QXDUtilsVB"));
    qx::com::registerClass(QStringLiteral("QXUtils.QXDUtilsVB"),
                           [] { return qx::com::Ptr<qx::com::Object>(new FakeSettings); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    ency = qx::com::makePtr<FakeEncyclopedia>();
    app = qx::com::makePtr<FakeApplication>();
    app->ency = ency;
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = app;
    ency->definitions[42] = definition(QStringLiteral("Customer"), QStringLiteral("Entity"));
    ency->definitions[43] = definition(QStringLiteral("rtlName"), QStringLiteral("Entity"));
    previousShell = setShellCalls(shell);
    previousDesign = setQxdesignCalls(design);
    previousCalls = setBrowserCalls(calls);
    bars = qx::com::makePtr<qx::ui::CommandBars>();
    images = qx::com::makePtr<qx::ui::ImageManager>();
    control = qx::com::makePtr<qx::ui::DockingControl>();
    // The dock receives plain pointers to the command bars and images, so both have to outlive it;
    // they are declared before it in the fixture.
    dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
    dock->Init(control.get());
    docked = new QWidget;
    // A plain widget stands in the first referenced-by pane under the title "before". The form
    // under test is not docked itself; tests see its effect on this pane through the title.
    dock->Dock(docked, QXDOCKState_Right, PaneTypeReferencedBy, QStringLiteral("before"), nullptr, true, true, 0);
    pane = dock->GetPaneByID(dock->FindLastPaneByType(PaneTypeReferencedBy));
    ASSERT_TRUE(pane);
    shell->dock = dock.get();
  }
  // The form goes first, while the dock, the shell and the fakes it may call are still in place.
  // The shell's plain pointer is cleared before the dock is released, so it never points at a
  // destroyed dock.
  void TearDown() override {
    form.reset();
    shell->dock = nullptr;
    dock.reset();
    control.reset();
    setBrowserCalls(previousCalls);
    setShellCalls(previousShell);
    setQxdesignCalls(previousDesign);
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    qx::com::unregisterClass(QStringLiteral("QXUtils.QXDUtilsVB"));
    MainTest::TearDown();
    delete docked.data();  // a docked form outlives the dock; the case owns it
  }
  // A QPointer turns null if the widget is destroyed elsewhere, so the delete in TearDown() cannot
  // hit it a second time.
  QPointer<QWidget> docked;

  // Builds a fresh form on the shared control and, if asked, enters it as the default instance.
  // The new form is constructed before the assignment destroys an earlier one; the journal is
  // cleared after both, so neither leaves lines for the test.
  FIsReferencedBy& load(bool asDefault) {
    form = std::make_unique<FIsReferencedBy>(&ctl);
    form->resize(400, 300);
    if (asDefault) browserState().defaultForms[QStringLiteral("FIsReferencedBy")] = form.get();
    journal().clear();
    return *form;
  }
  QStringList calls_() const { return journal(); }
  // isHidden() tells whether the widget itself was hidden. isVisible() would be false for both
  // widgets here, as the form around them is not shown.
  bool textShown() const { return !form->messageBox()->isHidden(); }
  bool listShown() const { return !form->listWidget()->isHidden(); }
  QList<qx::win::MessageBoxRecord> boxes() const { return qx::win::MessageBoxService::recorded(); }

  // Declared before the form, which keeps a pointer to it: members are destroyed in reverse order,
  // so the control is still there when the form goes.
  ScriptedMenuCtrl ctl;
  qx::com::Ptr<FakeEncyclopedia> ency;
  qx::com::Ptr<FakeApplication> app;
  std::shared_ptr<DockShell> shell = std::make_shared<DockShell>();
  std::shared_ptr<ShellCalls> previousShell;
  std::shared_ptr<RtlDesign> design = std::make_shared<RtlDesign>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  std::shared_ptr<RecordingBrowserCalls> calls = std::make_shared<RecordingBrowserCalls>();
  std::shared_ptr<BrowserCalls> previousCalls;
  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars;
  qx::com::Ptr<qx::ui::ImageManager> images;
  qx::com::Ptr<qx::ui::DockingControl> control;
  qx::com::Ptr<QXDockSystem> dock;
  qx::ui::DockingPane* pane = nullptr;
  std::unique_ptr<FIsReferencedBy> form;
};

// ---- ChangeReferencedBy ----------------------------------------------------------------------

TEST_F(RefByTest, ChangeReferencedByTable) {
  // The ids 0, -1 and -2 each lead to their own clearing call and leave the title alone. Id 777
  // names no definition and ends like -2, down to the id the pane keeps. Id 42 is built and then
  // made the root, but only the default form retitles the first pane.
  struct Row {
    const char* what;
    bool asDefault;
    qint32 id;
    QStringList calls;
    QString title;  // the type-14 pane's title afterwards
    qint32 ddId;    // the id the pane keeps
  };
  const QString before = QStringLiteral("before");
  // Name, type in brackets, two spaces, a hyphen and string 281; the double space is part of the
  // expected title.
  const QString title42 = QStringLiteral("Customer (Entity)  - ") + S(281);
  const QList<Row> rows = {
      {"0 on the default", true, 0, {"SetPendingRefBy 0", "ClearPanesNotice1"}, before, 0},
      {"-1 on the default", true, -1, {"SetPendingRefBy -1", "ClearPanesNotice2"}, before, -1},
      {"-2 on the default", true, -2, {"ClearPanesForDeletedObject"}, before, -2},
      {"0 on a further pane", false, 0, {"SetPendingRefBy 0", "ClearPanesNotice1"}, before, 0},
      {"-1 on a further pane", false, -1, {"SetPendingRefBy -1", "ClearPanesNotice2"}, before, -1},
      {"-2 on a further pane", false, -2, {"ClearPanesForDeletedObject"}, before, -2},
      {"an id naming nothing", true, 777, {"ClearPanesForDeletedObject"}, before, -2},
      {"a definition on the default", true, 42, {"BuildReverseTree 42", "SetRootItem 42"}, title42, 42},
      {"a definition on a further pane", false, 42, {"BuildReverseTree 42", "SetRootItem 42"}, before, 42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The pane is shared by all rows, so the title left by one row has to be undone before the
    // next.
    pane->setTitle(before);
    ency->readOnlyValue = false;
    load(row.asDefault);
    form->ChangeReferencedBy(row.id);
    EXPECT_EQ(calls_(), row.calls);
    EXPECT_EQ(form->ddId(), row.ddId);
    EXPECT_EQ(pane->Title(), row.title);
    EXPECT_FALSE(ency->readOnlyValue) << "the read-only switch is back as it was";
    // The form is destroyed and its entry in the default forms removed, since that entry is a
    // plain pointer; a following row for a further pane must not find an old default.
    form.reset();
    browserState().defaultForms.clear();
  }
}

// The table starts with the switch at false, which a form that simply cleared it would also pass.
// Starting at true shows that the earlier value is restored, here on the path for an id without a
// definition.
TEST_F(RefByTest, ReadOnlySwitchKeepsAnEarlierTrue) {
  ency->readOnlyValue = true;
  load(true).ChangeReferencedBy(777);
  EXPECT_TRUE(ency->readOnlyValue);
}

// With bidi on, the name is stored already converted, so the title and the popup captions 850 and
// 851 both carry the "<rtl>" mark. Name 42 in the same build shows that the conversion depends on
// the text and not on the build alone.
TEST_F(RefByTest, RightToLeftNameIsConvertedBeforeTitleAndCaptions) {
  design->bidi = true;
  load(true).ChangeReferencedBy(43);
  EXPECT_EQ(form->itemName(), QStringLiteral("<rtl>rtlName"));
  EXPECT_TRUE(pane->Title().startsWith(QStringLiteral("<rtl>rtlName (Entity)")));
  std::unique_ptr<QMenu> popup(form->BuildTreePopup());
  QStringList texts;
  for (QAction* a : popup->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains(FormatLocalString(S(850), {QStringLiteral("<rtl>rtlName")})));
  EXPECT_TRUE(texts.contains(FormatLocalString(S(851), {QStringLiteral("<rtl>rtlName")})));

  // The popup is released before load() destroys the form that built it.
  popup.reset();

  // A left-to-right name in the same build stays as it is.
  load(true).ChangeReferencedBy(42);
  EXPECT_EQ(form->itemName(), QStringLiteral("Customer"));
}

// ---- builds ----------------------------------------------------------------------------------

// A name of megabytes is cut before the pane's title and its popup take it.
TEST_F(RefByTest, ALongNameIsCutInTheTitleAndThePopup) {
  // 4,194,304 characters, far above the length that shownText() keeps.
  const QString longName(4 * 1024 * 1024, QLatin1Char('n'));
  ency->definitions[44] = definition(longName, QStringLiteral("Entity"));
  load(true).ChangeReferencedBy(44);
  EXPECT_EQ(form->itemName(), longName);  // the name itself is kept whole
  EXPECT_TRUE(pane->Title().startsWith(qx::gfx::shownText(longName) + QStringLiteral(" (Entity)")));
  // The 100 extra characters leave room for the type, the separators and the fixed words around
  // the shortened name.
  EXPECT_LT(pane->Title().size(), qx::gfx::kShownTextLength + 100);
  std::unique_ptr<QMenu> popup(form->BuildTreePopup());
  QStringList texts;
  for (QAction* a : popup->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains(FormatLocalString(S(850), {qx::gfx::shownText(longName)})));
  for (const QString& t : texts) EXPECT_LT(t.size(), qx::gfx::kShownTextLength + 100);
}

TEST_F(RefByTest, BuildOutcomes) {
  // The count alone decides the outcome: 3 shows the list and returns 0, 0 shows string 284 and
  // returns 1, and -4 shows string 40678 and returns 1. List and message box replace each other.
  struct Row {
    const char* what;
    qint32 count;
    qint32 result;
    bool list;
    QString text;
  };
  const QList<Row> rows = {
      {"items found", 3, 0, true, {}},
      {"nothing refers to it", 0, 1, false, S(284)},
      {"the control failed", -4, 1, false, S(40678)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    load(true);
    // The three ways to build read different counts of the control, so all are set alike and one
    // row covers them.
    ctl.treeCount = ctl.gridCount = ctl.initCount = row.count;
    EXPECT_EQ(form->BuildTree(42), row.result);
    EXPECT_EQ(listShown(), row.list);
    EXPECT_EQ(textShown(), !row.list);
    if (!row.list) EXPECT_EQ(form->messageBox()->toPlainText(), row.text);
    // The display flags follow the build that was asked for, even when it found nothing or failed.
    EXPECT_TRUE(form->treeView());
    EXPECT_FALSE(form->gridView());

    EXPECT_EQ(form->BuildGrid(42), row.result);
    EXPECT_EQ(listShown(), row.list);
    EXPECT_FALSE(form->treeView());
    EXPECT_TRUE(form->gridView());

    // The second argument sets whether items may be opened, the third chooses the tree. Passing
    // false has to undo the permission, whatever the count was.
    EXPECT_EQ(form->InitializeRevTreeDDID(42, false, true), row.result);
    EXPECT_EQ(listShown(), row.list);
    EXPECT_FALSE(form->allowOpen());
  }
}

// The count of 0 is paired with status 5 on purpose: the earlier message has to survive, so the
// status is judged before the count. The result is still 1, and the permission to open passed in
// is kept.
TEST_F(RefByTest, StatusNotZeroChangesNothing) {
  load(true);
  ctl.initStatus = 5;
  ctl.initCount = 0;
  form->ClearRefBy(QStringLiteral("earlier"));
  EXPECT_EQ(form->InitializeRevTreeDDID(42, true, true), 1);
  EXPECT_EQ(form->messageBox()->toPlainText(), QStringLiteral("earlier"));
  EXPECT_TRUE(form->allowOpen());
}

// Id 0 builds nothing: the calls are those of ChangeReferencedBy(0), the result is 0, and the grid
// flag stays off because no grid was made.
TEST_F(RefByTest, BuildForNoIdClearsTheFirstPane) {
  load(true);
  EXPECT_EQ(form->BuildGrid(0), 0);
  EXPECT_EQ(calls_(), (QStringList{"SetPendingRefBy 0", "ClearPanesNotice1"}));
  EXPECT_FALSE(form->gridView());
}

// Only a capital "T" turns the optimized build on; "t" and "True" do not, while an absent setting
// does. On gives mode -1 with BuildReverseTree and SetRootItem; off gives mode 0 with a single
// InitializeReverseTree.
TEST_F(RefByTest, UseOptimizedSetting) {
  struct Row {
    std::optional<QString> value;
    bool optimized;
  };
  const QList<Row> rows = {{QStringLiteral("T"), true},
                           {QStringLiteral("t"), false},
                           {QStringLiteral("True"), false},
                           {std::nullopt, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value.value_or(QStringLiteral("(absent)")).toStdString());
    // Set before load(), because the control's build mode is written while the form loads.
    FakeSettings::useOptimized() = row.value;
    load(true);
    EXPECT_EQ(form->UseOptimizedRefBy(), row.optimized);
    EXPECT_EQ(ctl.buildMode, row.optimized ? -1 : 0);
    form->ChangeReferencedBy(42);
    EXPECT_EQ(calls_(), (row.optimized ? QStringList{"BuildReverseTree 42", "SetRootItem 42"}
                                       : QStringList{"InitializeReverseTree 42 1"}));
  }
}

// Two readings of one setting: the control's mode is written once, at load, and stays -1, while
// ChangeReferencedBy() reads the setting again and takes the other path as soon as it is "F".
TEST_F(RefByTest, BuildModeIsFixedAtLoad) {
  FakeSettings::useOptimized() = QStringLiteral("T");
  load(true);
  FakeSettings::useOptimized() = QStringLiteral("F");
  form->ChangeReferencedBy(42);
  EXPECT_EQ(calls_(), QStringList{"InitializeReverseTree 42 1"});
  EXPECT_EQ(ctl.buildMode, -1);
}

// ---- toolbar, popups and commands ------------------------------------------------------------

TEST_F(RefByTest, GridToolsOnlyInGridDisplay) {
  load(true);
  // Gives the pane an id to work with; a grid build for id 0 would only clear the pane and never
  // reach the grid display.
  form->ChangeReferencedBy(42);
  for (qint32 id : {5, 6, 7}) EXPECT_FALSE(form->toolbarAction(id)->isVisible()) << id;
  ctl.available53 = 0;
  form->CommandBars1_Execute(FIsReferencedBy::CmdGridBuild);
  for (qint32 id : {5, 6, 7}) EXPECT_TRUE(form->toolbarAction(id)->isVisible()) << id;
  EXPECT_FALSE(form->toolbarAction(7)->isEnabled());
  // The changed answer alone does not alter the button; the update handler has to ask the control
  // again before action 7 becomes enabled.
  ctl.available53 = 1;
  form->CommandBars1_Update(form->toolbarAction(7));
  EXPECT_TRUE(form->toolbarAction(7)->isEnabled());
  form->CommandBars1_Execute(FIsReferencedBy::CmdTreeBuild);
  for (qint32 id : {5, 6, 7}) EXPECT_FALSE(form->toolbarAction(id)->isVisible()) << id;
}

// Entry 15 is visible only if opening is allowed, whatever the control answers. Entries other than
// 12 need both the permission and the control's consent, while 12, the change to the grid, is
// usable in all three rows.
TEST_F(RefByTest, TreePopupFollowsOpeningAllowed) {
  struct Row {
    bool allowOpen;
    bool enabled;   // the control's answer
    QList<qint32> usable;
    bool furtherVisible;
  };
  const QList<Row> rows = {
      {false, true, {12}, false},
      {true, true, {1, 15, 2, 13, 14, 12}, true},
      {true, false, {12}, true},
  };
  for (const Row& row : rows) {
    load(true);
    ctl.enabled = row.enabled;
    form->InitializeRevTreeDDID(42, row.allowOpen, true);
    std::unique_ptr<QMenu> popup(form->BuildTreePopup());
    QList<qint32> ids, usable;
    bool furtherVisible = false;
    for (QAction* a : popup->actions()) {
      if (a->isSeparator()) continue;
      ids << a->data().toInt();
      if (a->isEnabled()) usable << a->data().toInt();
      if (a->data().toInt() == 15) furtherVisible = a->isVisible();
    }
    EXPECT_EQ(ids, (QList<qint32>{1, 15, 2, 13, 14, 12}));
    EXPECT_EQ(usable, row.usable);
    EXPECT_EQ(furtherVisible, row.furtherVisible);
  }
}

// With opening forbidden and the control refusing, the tree popup would keep entry 12 alone, but
// the grid popup loses just 10 and 15. Entry 10 waits for a run of CmdGrid51, which sets
// gridCommandActive().
TEST_F(RefByTest, GridPopupIgnoresOpeningAllowed) {
  load(true);
  form->InitializeRevTreeDDID(42, false, false);
  ctl.enabled = false;
  std::unique_ptr<QMenu> popup(form->BuildGridPopup());
  QList<qint32> ids, usable;
  for (QAction* a : popup->actions()) {
    if (a->isSeparator()) continue;
    ids << a->data().toInt();
    if (a->isEnabled()) usable << a->data().toInt();
  }
  EXPECT_EQ(ids, (QList<qint32>{8, 9, 10, 1, 15, 2, 13, 14, 11}));
  EXPECT_EQ(usable, (QList<qint32>{8, 9, 1, 2, 13, 14, 11}));
  form->CommandBars1_Execute(FIsReferencedBy::CmdGrid51);
  EXPECT_TRUE(form->gridCommandActive());
  // The popup is built anew because its entries take their enabled state when it is made.
  popup.reset(form->BuildGridPopup());
  for (QAction* a : popup->actions())
    if (a->data().toInt() == 10) EXPECT_TRUE(a->isEnabled());
}

// Each command first tells the control that the host menu is closed, then makes exactly one call.
// Toolbar id 7 and popup id 10 both end in command 53. Ids 11 and 12 ask for the tree and the
// grid, each offered in the popup of the other display.
TEST_F(RefByTest, CommandsReachTheControl) {
  struct Row {
    qint32 id;
    QString call;
  };
  const QList<Row> rows = {{1, "ExecuteCommand 0"},  {2, "ExecuteCommand 20"}, {5, "GridToolAction1"},
                           {6, "GridToolAction2"},   {7, "ExecuteCommand 53"}, {8, "ExecuteCommand 51"},
                           {9, "ExecuteCommand 52"}, {10, "ExecuteCommand 53"}, {11, "SetTreeDisplay 1"},
                           {12, "SetTreeDisplay 0"}, {13, "ExecuteCommand 56"}, {14, "ExecuteCommand 55"},
                           {15, "ExecuteCommand 1"}};
  load(true);
  for (const Row& row : rows) {
    journal().clear();
    form->CommandBars1_Execute(row.id);
    EXPECT_EQ(calls_(), (QStringList{"HostMenuClosed 1", row.call})) << row.id;
  }
}

// The error does not leave the handler: it becomes one message box with the description, an empty
// line, string 314 and the number.
TEST_F(RefByTest, FailingCommandShowsDescriptionAndNumber) {
  load(true);
  ctl.failExecute = qx::com::ComError(1234, QStringLiteral("it broke"));
  form->CommandBars1_Execute(FIsReferencedBy::CmdRefresh);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes().first().request.text, QStringLiteral("it broke\r\n\r\n") + S(314) + QStringLiteral("1234"));
  // The mask 0xF0 keeps the icon bits of a Win32 message box style, and 16 is the stop icon.
  EXPECT_EQ(boxes().first().request.style & 0xF0, 16);
}

// A freshly loaded form ignores open requests and leaves the caller's flag untouched; a build
// turns opening on. Selection changes are passed on with all three values, while the open call's
// journal line leaves out the 13.
TEST_F(RefByTest, OpeningFollowsOpeningAllowed) {
  load(true);
  bool opened = false;
  form->ViewTreeBrowser_OpenObject(3, 13, 42, opened, 7);
  EXPECT_TRUE(calls_().isEmpty());
  EXPECT_FALSE(opened);
  form->BuildTree(42);
  journal().clear();
  form->ViewTreeBrowser_OpenObject(3, 13, 42, opened, 7);
  EXPECT_EQ(calls_(), QStringList{"OpenItemFromBrowser 3 42 1 0 7"});
  EXPECT_TRUE(opened);
  journal().clear();
  form->SelectionChange(3, 13, 42);
  EXPECT_EQ(calls_(), QStringList{"SetPendingSelection 3 13 42"});
}

TEST_F(RefByTest, NewPaneDocksAFurtherPaneAndClosingItKeepsTheFlag) {
  // The further pane makes its own control by ProgID. The scripted control stands for the
  // program's (which lives in the engine library this test does not load): the case is about
  // the further pane's docking; the program's control is walked by test_referenced_by_road.cpp.
  qx::com::registerClass(QStringLiteral("QXViewBrowser.uctMenuCtrl"), [] {
    struct Ctl : qx::com::Object, ScriptedMenuCtrl {};
    return qx::com::Ptr<qx::com::Object>(new Ctl);
  });
  // Raised by hand before the form loads, so the test can tell which closing clears it: that of
  // the further pane must not, that of the default form must.
  commandBarsState().gReferencedByPaneOpen = true;
  load(true);
  form->NewPaneRequest(3, 13, 42, QStringLiteral("Customer refs"), 0, 0);
  const qint32 id = dock->FindLastPaneByType(PaneTypeFurtherReferencedBy);
  ASSERT_NE(id, 0);
  qx::ui::DockingPane* further = dock->GetPaneByID(id);
  ASSERT_TRUE(further);
  EXPECT_EQ(further->Title(), QStringLiteral("Customer refs"));
  EXPECT_EQ(pane->Title(), QStringLiteral("before")) << "the first pane's title is left alone";
  QWidget* hosted = further->window();
  ASSERT_TRUE(hosted);
  // The pane's window may be the form itself or a container around it, so both are tried.
  auto* furtherForm = qobject_cast<FIsReferencedBy*>(hosted);
  if (!furtherForm) furtherForm = hosted->findChild<FIsReferencedBy*>();
  ASSERT_TRUE(furtherForm);
  EXPECT_EQ(furtherForm->ddId(), 42);
  EXPECT_FALSE(furtherForm->isDefaultInstance());
  dock->DestroyPaneByID(id);
  EXPECT_TRUE(commandBarsState().gReferencedByPaneOpen) << "closing a further pane keeps the first one refreshed";
  form.reset();
  EXPECT_FALSE(commandBarsState().gReferencedByPaneOpen);
  qx::com::unregisterClass(QStringLiteral("QXViewBrowser.uctMenuCtrl"));
}

// After a clear the title is string 281 alone; the name and type put there by the build for 42
// must be gone.
TEST_F(RefByTest, ClearRefByShowsTheMessageAndResetsTheTitle) {
  load(true).ChangeReferencedBy(42);
  form->ClearRefBy(QStringLiteral("gone"));
  EXPECT_EQ(form->messageBox()->toPlainText(), QStringLiteral("gone"));
  EXPECT_TRUE(textShown());
  EXPECT_FALSE(listShown());
  EXPECT_EQ(pane->Title(), S(281));
}

// ---- the new-item dialog ---------------------------------------------------------------------

class NewRequestedTest : public RefByTest {
 protected:
  // Created together with the fixture object, so before SetUp() has registered the string library;
  // button captions are therefore checked only after SetFormData().
  std::unique_ptr<FNewRequested> dialog = std::make_unique<FNewRequested>(&ctl);
  void TearDown() override {
    // The dialog goes before the base class takes down the fakes and globals it may still use.
    dialog.reset();
    RefByTest::TearDown();
  }
};

// The last argument becomes the menu mode, which has to be set before the data is handed over. The
// control's answer is returned unchanged, and title, class and type are stored even if it is
// false. OK stays disabled until the control reports a choice.
TEST_F(NewRequestedTest, SetFormDataHandsTheControlItsParameters) {
  for (bool answer : {true, false}) {
    journal().clear();
    ctl.menuAnswer = answer;
    EXPECT_EQ(dialog->SetFormData(QStringLiteral("text"), QStringLiteral("title"), 5, 6, 7, 1), answer);
    EXPECT_EQ(journal(), (QStringList{"MenuMode 1", "SetMenuData text 5 6 7"}));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("title"));
    EXPECT_EQ(dialog->SelectedClass, 5);
    EXPECT_EQ(dialog->SelectedType, 6);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_EQ(dialog->okButton()->text(), S(40585));
    EXPECT_EQ(dialog->cancelButton()->text(), S(40584));
  }
}

// The chooser's title is the question it asks: it is shown whole, and a second question
// replaces the first.
TEST_F(NewRequestedTest, TheWholeQuestionFitsInTheTitle) {
  const QString question = QStringLiteral("Choose the kind of New item to create:");
  dialog->SetFormData(QStringLiteral("New item"), question, 1, 0, 0, 1);
  dialog->show();
  EXPECT_EQ(dialog->windowTitle(), question);
  // The dialog must be wider than the question measured in its own font, or the title could be cut
  // off.
  EXPECT_GT(dialog->width(), QFontMetrics(dialog->font()).horizontalAdvance(question));
  dialog->SetFormData(QStringLiteral("New item"), QStringLiteral("Another question"), 1, 0, 0, 1);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Another question"));
}

// A confirming close counts only while OK is enabled. Here the dialog unloads, but the control is
// not asked for a selection and OKPressed stays false.
TEST_F(NewRequestedTest, CloseContainerWhileOkDisabledDoesNotAskTheControl) {
  dialog->SetFormData({}, {}, 1, 0, 0, 1);
  dialog->uctMenuCtrlObj_CloseContainer(true);
  EXPECT_FALSE(ctl.selectionAsked);
  EXPECT_FALSE(dialog->OKPressed);
  EXPECT_TRUE(dialog->unloaded());
}

TEST_F(NewRequestedTest, ConfirmedChoiceAndEscape) {
  dialog->SetFormData({}, {}, 1, 0, 0, 1);
  dialog->uctMenuCtrlObj_EnableOK(true);
  // 27 is the Esc key. It unloads the dialog without reading the selection, although OK is already
  // enabled.
  dialog->Form_KeyPress(27);
  EXPECT_TRUE(dialog->unloaded());
  EXPECT_FALSE(dialog->OKPressed) << "Esc after a choice creates nothing";
  EXPECT_FALSE(ctl.selectionAsked);

  // OK is still enabled after Esc, so this close reads the selection: type 14 and extra 3 come
  // from the control, not from SetFormData(). The later close with false takes OKPressed back.
  dialog->uctMenuCtrlObj_CloseContainer(true);
  EXPECT_TRUE(dialog->OKPressed);
  EXPECT_EQ(dialog->SelectedClass, 1);
  EXPECT_EQ(dialog->SelectedType, 14);
  EXPECT_EQ(dialog->SelectedExtra, 3);
  dialog->uctMenuCtrlObj_CloseContainer(false);
  EXPECT_FALSE(dialog->OKPressed);
}

// At 96 dots per inch a pixel is 15 twips, so 2500 twips are about 167 pixels, well above the 20
// asked for. After the enlargement OK must lie left of Cancel and the menu above the buttons.
TEST_F(NewRequestedTest, SmallSizesAreEnlarged) {
  dialog->SetFormData({}, {}, 1, 0, 0, 1);
  dialog->resize(20, 20);
  dialog->Form_Resize();
  EXPECT_GE(dialog->width(), qx::ui::pixelsX(2500));
  EXPECT_GE(dialog->height(), qx::ui::pixelsY(2500));
  EXPECT_LT(dialog->okButton()->geometry().right(), dialog->cancelButton()->geometry().left());
  EXPECT_LE(dialog->menuWidget()->geometry().bottom(), dialog->okButton()->geometry().top());
}

TEST_F(NewRequestedTest, HandlersPassFailuresOnWithTheirName) {
  const qx::com::ComError failure(5, QStringLiteral("bad"), QStringLiteral("ctl"), QStringLiteral("h.chm"), 9);
  // Runs a body that has to throw and compares the whole error. Number, description and help data
  // must pass through unchanged; only the source may grow. A body that returns normally is
  // reported as a failure.
  auto check = [](const std::function<void()>& body, const QString& source) {
    try {
      body();
      ADD_FAILURE() << "no error for " << source.toStdString();
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
      EXPECT_EQ(e.description(), QStringLiteral("bad"));
      EXPECT_EQ(e.source(), source);
      EXPECT_EQ(e.helpFile(), QStringLiteral("h.chm"));
      EXPECT_EQ(e.helpContext(), 9);
    }
  };
  ctl.failMenuData = failure;
  check([&] { dialog->SetFormData({}, {}, 1, 0, 0, 1); }, QStringLiteral("ctl\r\nNewTypeDlg.SetFormData"));
  ctl.failSelection = failure;
  // OK must be enabled, or the confirming close below would unload without asking the control and
  // no error would arise.
  dialog->uctMenuCtrlObj_EnableOK(true);
  check([&] { dialog->OKButton_Click(); }, QStringLiteral("ctl\r\nNewTypeDlg.OKButton_Click"));
  // The close handler goes through OKButton_Click(), so two names are appended after "ctl", the
  // inner handler first, separated by line breaks.
  check([&] { dialog->uctMenuCtrlObj_CloseContainer(true); },
        QStringLiteral("ctl\r\nNewTypeDlg.OKButton_Click\r\nNewTypeDlg.uctMenuCtrlObj_CloseContainer"));
}

}  // namespace
}  // namespace qx::main::test

#include "test_referenced_by.moc"
