// The properties pane: ChangeDetail over the editor road and the legacy grid, ClearDetail,
// RefreshPropertyEditor, the grid's resource library and the editor's three events, against a
// recording editor, a scripted encyclopedia and a real docking system.
#include "main/browser/BrowserCalls.h"
#include "main/browser/BrowserState.h"
#include "main/browser/FDetail.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShellCalls.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/browser/tests/DetailFakes.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/tests/MainTestSupport.h"

#include "platform/gfx/ShownText.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/engine/params/ParamText.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/vb/Conversions.h"

#include <QDate>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTime>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qx::main::test {

// One journal is shared by the fakes and the fixture. Tests clear it just before the step they
// examine, and since calls are appended as they happen, comparing the whole list checks order as
// well as content.
QStringList& detailJournal() {
  static QStringList journal;
  return journal;
}

// The answer is built as a parameter text, the form a style reader has to parse, with the
// direction a test stored under the symbol's handle. A handle without an entry gives an empty
// direction. The return value and rc carry the same number.
qint32 FakeServices::GetSymbolStyle(qint32, qint32 hSym, QString& param, qint32& rc) {
  param.clear();
  qx::engine::ParamText::set(QStringLiteral("TextDirection"), directions.value(hSym), &param);
  rc = answer;
  return rc;
}

namespace {

// The lookup errors in the ChangeDetail table are offsets from this base: +18 leads to text 278,
// +107 to text 277, and +61 stands for an error without a notice of its own.
constexpr int kObjectError = int(qx::com::objectErrorBase) + 4096;

QString S(qint32 id) { return LocalString(id); }


// A definition, diagram or symbol (Item) with its id, engine handle, name and type fields.
template <class Item>
qx::com::Ptr<Item> item(qint32 id, const QString& name, qint32 nameField, const QString& type, qint32 typeField,
                        qint32 handle = 0) {
  // The field numbers are passed in because they differ by kind: name and type are 7 and 8 for a
  // definition, 18 and 20 for a diagram, 23 and 81 for a symbol.
  auto i = qx::com::makePtr<Item>();
  i->SetDdId(id);
  i->SetHandle(handle);
  i->fields[nameField] = name;
  i->fields[typeField] = type;
  return i;
}

// The main module's reminder of the work reference after a definition was opened for editing.
class ReminderCalls : public BrowserCalls {
 public:
  void WorkReferenceReminder() override { detailJournal() << QStringLiteral("WorkReferenceReminder"); }
};

// Replaces the services around the pane with recording or scripted ones and keeps the previous
// ones for TearDown. The form is not made here, so a test can still change switches, items or
// calls before load(). The window is declared before the docking objects, so it is destroyed after
// them.
class DetailTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    detailJournal().clear();
    qx::com::unregisterClass(QStringLiteral("QXXRes.Resource"));
    qx::com::registerClass(QStringLiteral("QXXRes.Resource"),
                           [] { return qx::com::Ptr<qx::com::Object>(new NumberedStrings); }, {},
                           qx::com::Instancing::GlobalMultiUse);
    qx::com::registerClass(QStringLiteral("QXPropertyEditor.QXPropertyEditor"),
                           [] { return qx::com::Ptr<qx::com::Object>(new FakeEditor); });
    previousQXUI = setQXUIFactory([] { return qx::com::Ptr<QXUI>(new RecordingQXUI); });
    ProgramState& s = state();
    ency = qx::com::makePtr<FakeEncyclopedia>();
    app = qx::com::makePtr<FakeApplication>();
    app->ency = ency;
    services = qx::com::makePtr<FakeServices>();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = app;
    s.gServicesEngine = services;
    // Editable is the starting point, which is why tests that do not touch the switch expect
    // SaveEnabled=1 and ApplyEnabled=1.
    browserState().gDetailEditable = true;
    s.gAppRunning = true;

    ency->definitions[42] = item<FakeDefinition>(42, QStringLiteral("Customer"), 7, QStringLiteral("Entity"), 8);
    ency->diagrams[300] =
        item<FakeDiagram>(300, QStringLiteral("Order to Cash"), 18, QStringLiteral("Process"), 20, 9001);
    diagram = ency->diagrams[300];
    // The symbol's handle 5, not its id 77, is the key under which the text direction is scripted.
    diagram->symbols[77] = item<FakeSymbol>(77, QStringLiteral("A"), 23, QStringLiteral("T"), 81, 5);
    // ChangeDetail takes the containing diagram from here, so the editor is told 300 until a test
    // resets it.
    ency->current = diagram;

    previousShell = setShellCalls(shell);
    previousDesign = setQxdesignCalls(design);
    previousBrowser = setBrowserCalls(std::make_shared<ReminderCalls>());
    window.resize(800, 600);
    bars = qx::com::makePtr<qx::ui::CommandBars>();
    images = qx::com::makePtr<qx::ui::ImageManager>();
    control = qx::com::makePtr<qx::ui::DockingControl>();
    dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
    dock->Init(control.get());
    // Number and tag are both 1, the number by which the tests later show the pane and ask whether
    // it is visible.
    pane = control->createPane(1, 200, 300, qx::ui::DockSide::Right);
    pane->setTag(1);
    shell->dock = dock.get();
  }
  void TearDown() override {
    // The form goes first, while the dock, the shell calls and the encyclopedia it works with are
    // still in place. The shell then lets go of the dock before the dock itself is released.
    form.reset();
    shell->dock = nullptr;
    dock.reset();
    control.reset();
    setShellCalls(previousShell);
    setQxdesignCalls(previousDesign);
    setBrowserCalls(previousBrowser);
    ProgramState& s = state();
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    s.gServicesEngine.reset();
    qx::com::unregisterClass(QStringLiteral("QXPropertyEditor.QXPropertyEditor"));
    setQXUIFactory(previousQXUI);
    MainTest::TearDown();
  }

  // Each call replaces the form, so texts and item data of an earlier one do not carry over. The
  // new form is built before the old one is destroyed. The pane's title, the journal and the
  // global state do carry over, so a test that depends on them sets them again.
  FDetail& load() {
    form = std::make_unique<FDetail>();
    form->resize(400, 300);
    return *form;
  }
  FakeEditor* editor() { return qobject_cast<FakeEditor*>(form->editor()); }
  // Keeps the entries made by the editor, in order, and cuts the seven characters of the prefix:
  // "editor SelectedId=77" becomes "SelectedId=77". Entries of the other fakes are left out, so a
  // test can compare the editor's sequence exactly.
  QStringList editorCalls() {
    QStringList out;
    for (const QString& s : detailJournal())
      if (s.startsWith(u"editor ")) out << s.mid(7);
    return out;
  }
  bool editorVisible() { return form->editorExtender()->visible(); }
  // load() does not show the form, and Qt reports a child of an unshown window as not visible.
  // isHidden() tells whether the box itself was hidden, which is what the tests ask.
  bool textVisible() { return !form->messageBox()->isHidden(); }
  QString text() { return form->messageBox()->toPlainText(); }

  qx::com::Ptr<FakeEncyclopedia> ency;
  qx::com::Ptr<FakeApplication> app;
  qx::com::Ptr<FakeServices> services;
  qx::com::Ptr<FakeDiagram> diagram;
  std::shared_ptr<DockShell> shell = std::make_shared<DockShell>();
  std::shared_ptr<ShellCalls> previousShell;
  QXUIFactory previousQXUI;
  std::shared_ptr<FakeQxdesign> design = std::make_shared<FakeQxdesign>();
  std::shared_ptr<QxdesignCalls> previousDesign;
  std::shared_ptr<BrowserCalls> previousBrowser;
  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars;
  qx::com::Ptr<qx::ui::ImageManager> images;
  qx::com::Ptr<qx::ui::DockingControl> control;
  qx::com::Ptr<QXDockSystem> dock;
  qx::ui::DockingPane* pane = nullptr;
  std::unique_ptr<FDetail> form;
};

// ---- ChangeDetail ----------------------------------------------------------------------------

TEST_F(DetailTest, TheNoticesAreTextsOfTheirOwn) {
  // The table below tells the notices apart by their texts.
  const QStringList texts{S(602), S(277), S(278), S(348), S(265)};
  // The set drops equal texts, so the sizes agree only if all five differ. If two were equal, a
  // table row could pass with the wrong notice.
  EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << texts.join('|').toStdString();
}

TEST_F(DetailTest, ChangeDetailTable) {
  struct Row {
    const char* what;
    qint32 cls, type, id;
    std::optional<int> lookupError;  // the encyclopedia's lookup raises it
    bool readOnlyBefore;
    bool editorShown;
    bool textShown;
    QString text;     // the text box's text when shown
    QString title;    // the pane's title afterwards
  };
  const QString before = QStringLiteral("before");
  // The title of the item shown before; a change to no item does not leave it standing.
  const QString title0 = QStringLiteral("Earlier (Entity) - ") + S(348);
  // A name of megabytes is cut before the title takes it; the type and the pane's name stay.
  const QString longName(4 * 1024 * 1024, QLatin1Char('n'));
  ency->definitions[46] = item<FakeDefinition>(46, longName, 7, QStringLiteral("Entity"), 8);
  // An item that is found shows the editor and is titled name, type, pane name, as in "A (T) - "
  // and text 348. Id 0 shows notice 602, ids below zero hide both editor and text, and all three
  // reset the title to text 265. A failed lookup shows the text box and leaves the title alone.
  // Without a notice of its own, as for symbol 78, which diagram 300 does not hold, the box keeps
  // the text it had.
  const QList<Row> rows = {
      {"a definition", 3, 13, 42, {}, false, true, false, {}, "Customer (Entity) - " + S(348)},
      {"a definition with a long name", 3, 13, 46, {}, false, true, false, {},
       qx::gfx::shownText(longName) + " (Entity) - " + S(348)},
      {"a diagram", 1, 7, 300, {}, true, true, false, {}, "Order to Cash (Process) - " + S(348)},
      {"a symbol", 2, 5, 77, {}, false, true, false, {}, "A (T) - " + S(348)},
      {"nothing selected", 3, 13, 0, {}, true, false, true, S(602), S(265)},
      {"cleared", 3, 13, -1, {}, false, false, false, {}, S(265)},
      {"below zero", 3, 13, -2, {}, false, false, false, {}, S(265)},
      {"unknown id", 3, 13, 43, kObjectError + 18, true, false, true, S(278), title0},
      {"no permission", 3, 13, 44, kObjectError + 107, false, false, true, S(277), title0},
      {"another engine error", 3, 13, 45, kObjectError + 61, false, false, true, before, title0},
      {"a symbol on another diagram", 2, 5, 78, {}, true, false, true, before, title0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    detailJournal().clear();
    ency->errors.clear();
    // The error is keyed by id, so only the lookup of this row's item fails.
    if (r.lookupError) ency->errors[r.id] = *r.lookupError;
    ency->readOnlyValue = r.readOnlyBefore;
    pane->setTitle(title0);
    load();
    form->messageBox()->setPlainText(before);
    form->ChangeDetail(r.cls, r.type, r.id);
    // ChangeDetail has to leave the read-only setting as it found it, on failing rows too. The
    // rows start from both true and false, so code that always ended with one fixed value would be
    // caught.
    EXPECT_EQ(ency->readOnlyValue, r.readOnlyBefore);
    EXPECT_EQ(editorVisible(), r.editorShown);
    EXPECT_EQ(textVisible(), r.textShown);
    if (r.textShown) {
      EXPECT_EQ(text(), r.text);
    }
    EXPECT_EQ(pane->Title(), r.title);
    // For -1 the editor is told to drop its selection and nothing more: no encyclopedia, no other
    // property and no Refresh.
    if (r.id == -1) {
      EXPECT_EQ(editorCalls(), QStringList({"SelectedId=-1"}));
    }
    if (r.editorShown) {
      EXPECT_EQ(form->itemId(), r.id);
    }
  }
}

TEST_F(DetailTest, TheEditorGetsItsPropertiesInOrderThenRefresh) {
  commandsState().gOpenReadOnly = true;
  load().ChangeDetail(2, 5, 77);
  // The full list is compared, so an added, missing or moved call fails the test.
  // ContainingDiagram is the current diagram's id, bIsBrowserReadOnly comes from gOpenReadOnly,
  // and Refresh comes last, when the properties are set.
  EXPECT_EQ(editorCalls(), QStringList({"Encyclopedia=set", "SelectedId=77", "SaveEnabled=1", "ApplyEnabled=1",
                                        "dClass=2", "dType=5", "ContainingDiagram=300", "bIsBrowserReadOnly=1",
                                        "Refresh"}));
}

TEST_F(DetailTest, SaveAndApplyFollowTheSelectionsEditability) {
  for (bool editable : {false, true}) {
    browserState().gDetailEditable = editable;
    detailJournal().clear();
    load().ChangeDetail(3, 13, 42);
    const QString v = editable ? "1" : "0";
    EXPECT_TRUE(editorCalls().contains("SaveEnabled=" + v));
    EXPECT_TRUE(editorCalls().contains("ApplyEnabled=" + v));
  }
}

TEST_F(DetailTest, WithoutADiagramTheContainingDiagramIsKept) {
  load().ChangeDetail(3, 13, 42);
  ASSERT_EQ(editor()->diagram, 300);
  // The second change runs on the same form and editor. With no current diagram the property must
  // not be sent at all, so the 300 from the first change stays.
  ency->current.reset();
  detailJournal().clear();
  form->ChangeDetail(3, 13, 42);
  EXPECT_EQ(editor()->diagram, 300);
  EXPECT_FALSE(editorCalls().join(' ').contains("ContainingDiagram"));
}

TEST_F(DetailTest, AFailingRestoreOfTheReadOnlySettingShowsTheIds) {
  // The item itself can be read here; only putting back the read-only setting fails. Even so the
  // editor must be hidden and the text shown.
  ency->failRestore = true;
  load().ChangeDetail(3, 13, 42);
  // The message gives id, class, type, here 42, 3, 13, while ChangeDetail takes class, type, id.
  EXPECT_EQ(text(), S(129) + "42" + S(130) + "3" + S(131) + "13");
  EXPECT_TRUE(textVisible());
  EXPECT_FALSE(editorVisible());
}

TEST_F(DetailTest, BidirectionalCodesFollowTheSymbolsTextDirection) {
  design->bidi = true;
  struct Row {
    qint32 cls, id;
    QString direction;
    QString expected;  // the direction test made
    bool rtl;
  };
  diagram->symbols[77]->SetHandle(5);
  // A symbol's direction reaches the test as a number: LTR is 1, RTL is 2, CONTEXTUAL is 3.
  // Definition 42 and diagram 300 pass 0 although RTL is scripted, since no symbol's style applies
  // to them.
  const QList<Row> rows = {
      {2, 77, "RTL", "bIsRightToLeftTextDir A 2", true},
      {2, 77, "CONTEXTUAL", "bIsRightToLeftTextDir A 3", true},
      {2, 77, "LTR", "bIsRightToLeftTextDir A 1", false},
      {3, 42, "RTL", "bIsRightToLeftTextDir Customer 0", false},
      {1, 300, "RTL", "bIsRightToLeftTextDir Order to Cash 0", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected.toStdString());
    // The text stored here comes back through GetSymbolStyle for handle 5, is turned into the
    // number, and the answer to that decides both the editor's direction and the "<rtl>" mark on
    // the item name.
    services->directions[5] = r.direction;
    // A definition or diagram id is no symbol of the current diagram.
    detailJournal().clear();
    load().ChangeDetail(r.cls, 1, r.id);
    EXPECT_TRUE(detailJournal().contains(r.expected)) << detailJournal().join('\n').toStdString();
    EXPECT_TRUE(editorCalls().contains(QStringLiteral("IsRtlDirection=%1").arg(r.rtl)));
    EXPECT_EQ(form->itemName().startsWith(u"<rtl>"), r.rtl);
  }
  // Without the switch the editor's direction is not touched.
  design->bidi = false;
  detailJournal().clear();
  load().ChangeDetail(2, 5, 77);
  EXPECT_FALSE(editorCalls().join(' ').contains("IsRtlDirection"));
}

// ---- ClearDetail, RefreshPropertyEditor, the resource library --------------------------------

TEST_F(DetailTest, ClearDetailWithAndWithoutAnEncyclopedia) {
  load().ChangeDetail(3, 13, 42);
  detailJournal().clear();
  // With an encyclopedia the selection is dropped, the given text replaces the old one, and the
  // text box takes the editor's place.
  form->ClearDetail(QStringLiteral("nothing here"));
  EXPECT_EQ(pane->Title(), S(265));
  EXPECT_EQ(editorCalls(), QStringList({"SelectedId=-1"}));
  EXPECT_EQ(text(), "nothing here");
  EXPECT_TRUE(textVisible());
  EXPECT_FALSE(editorVisible());

  form->messageBox()->setPlainText(QStringLiteral("held"));
  pane->setTitle(QStringLiteral("x"));
  // Without an encyclopedia the title is still reset and the text box still shown, but the new
  // text is not taken: "held" stays.
  objectModelState().gEncyclopedia.reset();
  form->ClearDetail(QStringLiteral("new text"));
  EXPECT_EQ(pane->Title(), S(265));
  EXPECT_EQ(text(), "held");
  EXPECT_TRUE(textVisible());
  EXPECT_FALSE(editorVisible());
}

TEST_F(DetailTest, ChangeDetailWithoutAnEncyclopediaFailsToItsCaller) {
  // The form is made while the encyclopedia still exists, so the error checked below can come only
  // from ChangeDetail.
  load();
  objectModelState().gEncyclopedia.reset();
  EXPECT_THROW(form->ChangeDetail(3, 13, 42), qx::com::ComError);
}

TEST_F(DetailTest, RefreshPropertyEditorOnlyWhileThePaneIsVisible) {
  load();
  for (bool visible : {false, true}) {
    detailJournal().clear();
    if (visible) dock->ShowPane(1);
    else pane->Close();
    form->RefreshPropertyEditor();
    // Confirms that the pane really was in the intended state, and that the refresh did not show
    // or close it. Without this the next check could pass for the wrong reason.
    EXPECT_EQ(dock->IsPaneVisible(1), visible);
    EXPECT_EQ(editorCalls().contains("Refresh"), visible);
  }
}

TEST_F(DetailTest, TheGridResourceLibraryIsNamedForTheLocale) {
  // The expected folder is asked from the same file utilities at run time, with its closing slash,
  // so the test does not depend on where it is run.
  const QString folder = qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded",
                                                    {qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation",
                                                                   {0, 260, true})}));
  EXPECT_EQ(load().gridResourceFile(), folder + "SuitePro.Resource409.dll");
  // With "4071" stored the file name carries 407, so the last digit of the setting plays no part.
  // Before it is stored the name carries 409.
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {QStringLiteral("Locale"), QStringLiteral("4071"), QStringLiteral("Modelhall")});
  EXPECT_EQ(load().gridResourceFile(), folder + "SuitePro.Resource407.dll");
}

// ---- the editor's events ----------------------------------------------------------------------

TEST_F(DetailTest, EditorEvents) {
  load().ChangeDetail(3, 13, 42);
  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  // The factory hands out the one recorder it captured, so calls made on any engine object created
  // through this class id can be read from imf.
  qx::com::registerClass(QString(), [imf] { return qx::com::Ptr<qx::com::Object>(imf); },
                         QUuid::fromString(QLatin1String("{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}")));

  // Rename: the pane is retitled with the stored type, the read-only setting ends False.
  ency->definitions[42]->fields[7] = QStringLiteral("Client");
  // Set to true first, so that false afterwards must come from the event. ChangeDetail, by
  // contrast, puts back the value it found.
  ency->readOnlyValue = true;
  emit editor()->DoUpdateAfterRename();
  EXPECT_EQ(pane->Title(), "Client (Entity) - " + S(348));
  EXPECT_FALSE(ency->readOnlyValue);
  // Only the pane's title follows the rename. The stored name stays as ChangeDetail left it, and
  // the referenced-by check at the end relies on that.
  EXPECT_EQ(form->itemName(), "Customer");

  struct Row {
    qint32 cls, id;
    bool readOnly;
    QString expected;  // in the journal, or in the engine's calls
  };
  // The class the editor reports picks the dialog: 1 a diagram's attributes, 2 a symbol's dialog,
  // 3 the definition's. The last number of QXEditDefinition is the read-only flag, with -1 for
  // True. A definition id of 0 opens nothing.
  const QList<Row> rows = {
      {1, 300, false, "EditDiagramAttributes"},
      {2, 77, false, "StartQXEditDialog 77"},
      {3, 42, false, "QXEditDefinition 42 0"},
      {3, 42, true, "QXEditDefinition 42 -1"},
      {3, 0, false, ""},
  };
  // Only a definition opened for editing reminds of the work reference.
  const QList<bool> reminded = {false, false, true, false, false};
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected.toStdString());
    detailJournal().clear();
    imf->clear();
    // Changed between events with no new ChangeDetail, so the switch has to be read when the event
    // arrives.
    commandsState().gOpenReadOnly = r.readOnly;
    editor()->cls = r.cls;
    editor()->id = r.id;
    emit editor()->DoAdvancedEdit();
    QString calls = detailJournal().join('\n');
    // The definition dialog is opened through the engine, not through a fake that writes to the
    // journal, so its calls are added to the text searched below.
    for (const auto& c : imf->calls())
      if (c.member == u"QXEditDefinition")
        calls += QStringLiteral("\nQXEditDefinition %1 %2").arg(c.arguments.value(0).toInt()).arg(c.arguments.value(1).toInt());
    // An empty expectation needs its own branch, because every string contains the empty string
    // and the other check would always pass.
    if (r.expected.isEmpty()) EXPECT_FALSE(calls.contains("QXEditDefinition")) << calls.toStdString();
    else EXPECT_TRUE(calls.contains(r.expected)) << calls.toStdString();
    // The macro evaluates its arguments once, so row moves on by exactly one per pass and stays in
    // step with the table.
    EXPECT_EQ(detailJournal().contains(QStringLiteral("WorkReferenceReminder")), reminded[row++]) << calls.toStdString();
  }

  // Referenced-by passes the name ChangeDetail stored, not the new one.
  detailJournal().clear();
  // The last row left id 0 in the editor, so the id is set again before this event.
  editor()->id = 42;
  emit editor()->DoReferencedBy();
  EXPECT_EQ(detailJournal(), QStringList({"ShowBrowserReferencedBy 42 Customer 1"}));
}

}  // namespace
}  // namespace qx::main::test

namespace qx::main::test {
namespace {

// ---- the legacy grid ---------------------------------------------------------------------------

class LegacyDetailTest : public DetailTest {
 protected:
  // Switches the pane to the grid before any form is loaded and gives definition 42 a scripted
  // attribute walk. The engine is reachable both by class id and through gImfEngine, and both lead
  // to the same recorder.
  void SetUp() override {
    DetailTest::SetUp();
    commandLineOptions().gOldPropertyGrid = true;
    // As after start-up without -fulldetails.
    state().gDetailKnownOnly = true;
    state().gDetailFormatted = true;
    imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
    qx::com::registerClass(QString(), [this] { return qx::com::Ptr<qx::com::Object>(imf); },
                           QUuid::fromString(QLatin1String("{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}")));
    state().gImfEngine = imf;
    definition = ency->definitions[42];
    // The scripted walk knows only handle 61, so of the fixture's items only this definition has
    // attributes.
    definition->SetHandle(61);
    // The assignment replaces the whole map, so name and type are listed again beside the fields
    // the grid also reads.
    definition->fields = {{7, "Customer"}, {6, "Entity kind"}, {8, "Entity"}, {0, "f0"}, {5, "f5"},
                          {10, "f10"}, {11, "f11"}, {3, "f3"}};
    auto meta = qx::com::makePtr<FakeMetaItem>();
    definition->meta = qx::com::ObjectRef(meta);
    // 300 attributes: the first-category one, a date, a time, then A1..A297.
    names << S(55503) << S(55888) << S(55891);
    for (int n = 1; n <= 297; ++n) names << QStringLiteral("A%1").arg(n);
    for (const QString& name : names) {
      if (name == u"A4") continue;  // no metamodel property
      auto p = qx::com::makePtr<FakeMetaProperty>();
      // Attributes without a label appear under their own name, as S(55503) does in the first
      // category; A1 appears as "LA1".
      p->label = name.startsWith(u'A') ? u'L' + name : QString();
      if (name == u"A2") p->label = QStringLiteral("~A2");
      if (name == u"A3") p->editFlags = 32;
      meta->add(name, p);
    }
    // Argument 0 is the handle, 1 the name found last, and the answer goes into 2 (name), 4
    // (value) and 10 (key flag). A name not in the list, such as an empty one, has index -1, so
    // the walk starts at 0; after "A1" at index 3 comes "A2" at 4. 0 means found, 1 the end of the
    // list, 9 a handle without attributes. Names must be unique, or the walk would jump back.
    imf->answer(QStringLiteral("QXFindAttrNameAndValueExt"), [this](QVariantList& a) {
      ++walked;
      if (a.value(0).toInt() != 61) return 9;
      const qsizetype next = names.indexOf(a.value(1).toString()) + 1;
      if (next >= names.size()) return 1;
      const QString name = names.at(next);
      a[2] = name;
      a[4] = name == S(55888) ? QStringLiteral("20240131") : name == S(55891) ? QStringLiteral("123456")
                                                                               : QStringLiteral("v") + name;
      a[10] = name == u"A1" ? 1 : 0;
      return 0;
    });
  }
  const qx::ui::PropertyGrid::Category& category(int i) { return form->grid()->categories().at(i); }
  QStringList titles(int i) {
    QStringList out;
    for (const auto& item : category(i).items) out << item.title;
    return out;
  }

  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  qx::com::Ptr<FakeDefinition> definition;
  QStringList names;
  int walked = 0;
};

TEST_F(LegacyDetailTest, OfThreeHundredAttributesTheFirst255AreConsidered) {
  load().ChangeDetail(3, 13, 42);
  EXPECT_FALSE(form->grid()->isHidden());
  // Counts engine calls, so the 256th attribute is not even asked for. Attributes that are then
  // left out of the grid count towards the 255 too.
  EXPECT_EQ(walked, 255);
  ASSERT_EQ(form->grid()->categories().size(), 3);
  EXPECT_EQ(titles(0), QStringList({S(266), S(267), S(268), S(269), S(270), S(271), S(55503)}));
  EXPECT_EQ(category(0).items.at(0).value.toString(), "Customer");
  EXPECT_EQ(category(0).items.at(1).value.toInt(), 42);
  EXPECT_EQ(titles(1), QStringList({S(55888), S(55891), S(272), S(273), S(274)}));
  // The grid formats for the system locale, so the expected text is made the same way and not
  // written out.
  EXPECT_EQ(category(1).items.at(0).value.toString(),
            QLocale::system().toString(QDate(2024, 1, 31), QLocale::ShortFormat));
  EXPECT_EQ(category(1).items.at(1).value.toString(),
            QLocale::system().toString(QTime(12, 34, 56), QLocale::LongFormat));
  // A1..A252 were considered; A2 ("~" label), A3 (invisible) and A4 (unknown) are not shown.
  const QStringList third = titles(2);
  // 255 attributes less the three that belong to the first two categories leave A1 to A252; less
  // A2, A3 and A4 that makes 249.
  EXPECT_EQ(third.size(), 249);
  EXPECT_EQ(third.first(), "LA1");
  EXPECT_EQ(third.last(), "LA252");
  EXPECT_FALSE(third.contains("~A2") || third.contains("LA3") || third.contains("A4"));
  EXPECT_TRUE(category(2).items.first().key);
  for (const auto& c : form->grid()->categories()) {
    EXPECT_TRUE(c.expanded);
    for (const auto& i : c.items) {
      EXPECT_TRUE(i.readOnly);
      EXPECT_EQ(i.description, i.value.toString());
    }
  }
  ASSERT_EQ(form->grid()->commandLinks().size(), 2);
  EXPECT_EQ(form->grid()->commandLinks().at(0).id, 100);
  EXPECT_EQ(form->grid()->commandLinks().at(1).id, 101);
}

TEST_F(LegacyDetailTest, FullDetailsShowsEveryAttributeUnderItsEngineName) {
  state().gDetailKnownOnly = false;
  state().gDetailFormatted = false;
  load().ChangeDetail(3, 13, 42);
  const QStringList third = titles(2);
  // With the filter off nothing is dropped, so all of A1 to A252 appear: 255 less the three in the
  // other categories. The limit of 255 still holds.
  EXPECT_EQ(third.size(), 252);
  EXPECT_TRUE(third.contains("A2") && third.contains("A3") && third.contains("A4"));
  const QVariantList first = imf->calls().first().arguments;
  // Both switches are off, and the engine is accordingly asked with 0 in arguments 6 and 7.
  EXPECT_EQ(first.value(6).toInt(), 0);
  EXPECT_EQ(first.value(7).toInt(), 0);
}

TEST_F(LegacyDetailTest, ADiagramShowsEmptyFieldsAndNoAttributes) {
  load().ChangeDetail(1, 7, 300);
  EXPECT_EQ(titles(0), QStringList({S(266), S(267), S(268), S(269), S(270), S(271)}));
  // The name row stays empty although the diagram has a name in field 18; the id row is still
  // filled.
  EXPECT_EQ(category(0).items.at(0).value.toString(), "");
  EXPECT_EQ(category(0).items.at(1).value.toInt(), 300);
  EXPECT_TRUE(titles(2).isEmpty());
  EXPECT_EQ(titles(1), QStringList({S(272), S(273), S(274)}));
}

TEST_F(LegacyDetailTest, DateAndTimeTexts) {
  const struct {
    const char* text;
    bool date;
    QString expected;
  } rows[] = {
      {"20240131", true, QLocale::system().toString(QDate(2024, 1, 31), QLocale::ShortFormat)},
      {"2024O131", true, ""},
      {"", true, ""},
      {"20241331", true, ""},
      {"235959", false, QLocale::system().toString(QTime(23, 59, 59), QLocale::LongFormat)},
      {"23x959", false, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.date ? FDetail::FormatDateText(r.text) : FDetail::FormatTimeText(r.text), r.expected);
  }
}

TEST_F(LegacyDetailTest, CommandLinks) {
  struct Row {
    QString kind;  // field 6
    qint32 link;
    QString expected;
  };
  // Field 6 decides what link 100 does: with text 43621 the definition is opened as a diagram,
  // otherwise it is edited. Link 101 asks for the references, and an id the pane does not know,
  // such as 102, does nothing.
  const QList<Row> rows = {
      {S(43621), 100, "QXOpenDiagram 42"},
      {"Entity kind", 100, "QXEditDefinition 42 0"},
      {"Entity kind", 101, "ShowBrowserReferencedBy 42 Customer 1"},
      {"Entity kind", 102, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected.toStdString());
    definition->fields[6] = r.kind;
    load().ChangeDetail(3, 13, 42);
    // Filling the grid has already recorded the attribute walk, so both recorders are cleared to
    // leave only what the click causes.
    imf->clear();
    detailJournal().clear();
    form->grid()->clickCommandLink(r.link);
    QStringList calls = detailJournal();
    for (const auto& c : imf->calls()) {
      if (c.member == u"QXOpenDiagram") calls << QStringLiteral("QXOpenDiagram %1").arg(c.arguments.value(0).toInt());
      if (c.member == u"QXEditDefinition")
        calls << QStringLiteral("QXEditDefinition %1 %2").arg(c.arguments.value(0).toInt()).arg(c.arguments.value(1).toInt());
    }
    // The whole list is compared, so the click may cause only this one call. For the edit link
    // that also means no work reference reminder, unlike the editor's DoAdvancedEdit.
    EXPECT_EQ(calls, r.expected.isEmpty() ? QStringList() : QStringList({r.expected}));
  }
}

}  // namespace
}  // namespace qx::main::test
