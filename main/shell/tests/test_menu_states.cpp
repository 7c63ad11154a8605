// The Modes and change-management bands and the initial tool states, on the main window loaded
// from the shipped toolbar file, over small fakes of the encyclopedia, diagram and metamodel.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/diagram/Diagram.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaList.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXCollection.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/browser/BrowserState.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/diagram/Diagram.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/FQXMain.h"

#include "platform/com/ComError.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <optional>

namespace qx::main::test {
namespace {

using qx::com::makePtr;
using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;

// A property of a diagram type: the mode property when asked, with the value list given.
Ptr<qx::main::MetaProperty> metaProperty(bool mode = false, const QString& defaultValue = QString(),
                                         const std::optional<QStringList>& values = std::nullopt) {
  // Mode number 1 marks the mode property and 0 a plain one. With no value list given, the edit
  // flags and the list are left alone, which lets a test build a mode property without a list. An
  // empty QStringList is different: it still sets a list, one with no entries.
  auto p = makePtr<qx::main::MetaProperty>();
  p->setModeNumber(mode ? 1 : 0);
  p->setDefault(defaultValue);
  if (values) {
    auto list = makePtr<qx::main::MetaList>();
    list->setValues(*values);
    p->setEditFlags(2);  // a value list
    p->setList(list);
  }
  return p;
}

// A diagram whose type, read-only state and properties are plain members that a test sets
// directly. Properties may be added after construction, because the meta item was given the same
// collection that addProperty fills.
class FakeDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  FakeDiagram() {
    SetHandle(9);
    // Both objects exist by now, since default member initialisers run before the constructor
    // body.
    item->setMetaProperties(properties);
  }
  qint32 type = 0;
  bool readOnly = false;
  Ptr<qx::main::MetaItem> item = makePtr<qx::main::MetaItem>();
  Ptr<qx::main::QXCollection> properties = makePtr<qx::main::QXCollection>();
  void addProperty(const Ptr<qx::main::MetaProperty>& p) { properties->add(qx::com::ObjectRef(p)); }
  qint32 QXType() override { return type; }
  bool ReadOnly() override { return readOnly; }
  qx::com::ObjectRef MetaItem() override { return qx::com::ObjectRef(item); }
};

// Keeps the current and the active diagram apart, so a test can set one without the other. Either
// pointer left null stands for having no such diagram.
class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  Ptr<FakeDiagram> current, active;
  bool plainText = false;
  Q_INVOKABLE qx::com::ObjectRef GetCurrentDiagram() override { return qx::com::ObjectRef(current); }
  Q_INVOKABLE qx::com::ObjectRef GetActiveDiagram() override { return qx::com::ObjectRef(active); }
  Q_INVOKABLE bool IsCRRefPlainText() override { return plainText; }
};

// Routines by name, recorded as "Name arg1 arg2"; those not in `installed` fail as a missing
// owner does (91).
class RoutineRecorder : public CommandHandlers {
 public:
  QStringList calls;
  QSet<QString> installed{QStringLiteral("SetActiveChangeRequest"), QStringLiteral("UpdateSymbolStyleToolStates")};
  bool HasRoutine(const QString& routine) override { return installed.contains(routine); }
  void RunRoutine(const QString& routine, const QVariantList& arguments) override {
    // Thrown before anything is recorded, so a failed call leaves no entry in calls.
    if (!installed.contains(routine)) throw qx::com::ComError(91);
    QStringList parts{routine};
    // Booleans are written as 0 or 1, where toString would give "false" or "true". An empty
    // argument still adds its separator, so SetActiveChangeRequest with an empty text is recorded
    // with a trailing space.
    for (const QVariant& a : arguments) parts << (a.typeId() == QMetaType::Bool ? QString::number(a.toBool()) : a.toString());
    calls << parts.join(' ');
  }
};

// Loads the main window over a recording services engine and a routine recorder, and gives the
// tests helpers to read the pending marks of tools. The marks say what a later pass will do to a
// tool; they are not its present state.
class MenuStatesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = makePtr<RecordingServicesEngine>();
    // The engine and the command handlers are put in place before loadWindow, so that whatever
    // loading asks of them meets the fakes.
    state().gServicesEngine = services;
    // The third argument is an output: each command is reported as shown and enabled, and the call
    // returns 0.
    services->answer("QueryCommandState", [](QVariantList& a) {
      a[2] = kCommandStateShown | kCommandStateEnabled;
      return 0;
    });
    setCommandHandlers(handlers);
    loadWindow();
    atb = form->ATB();
    // Loading may mark tools and set the dirty flag, so both are cleared before a test looks at
    // them.
    clearMarks();
    ency = makePtr<FakeEncyclopedia>();
  }
  // The program's state outlives a single test, so the fakes are taken out of it before the base
  // fixture is torn down.
  void TearDown() override {
    objectModelState().gEncyclopedia = nullptr;
    setCommandHandlers(nullptr);
    MainWindowTest::TearDown();
  }
  // Only the pending bits are masked out; other update flags keep their values. The dirty flag is
  // cleared too, so a test can tell whether the code it calls sets it.
  void clearMarks() {
    QXToolbarTools* tools = atb->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i)
      if (const auto t = tools->itemAt(i)) t->setUpdateFlags(t->UpdateFlags() & ~kToolPendingBits);
    commandBarsState().gMenusDirty = false;
  }
  Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->item(name); }
  QXToolbarBand* band(const QString& name) const { return atb->Bands()->find(name); }
  // "E" enable, "D" disable, "S" show, "H" hide marks of a tool, or "" for none.
  QString marks(const QString& name) const {
    // Letters are added in the fixed order E, D, S, H, so a tool marked enabled and shown reads
    // "ES" and one marked disabled and hidden reads "DH".
    const qint32 f = tool(name)->UpdateFlags();
    QString m;
    if (f & kToolEnablePending) m += 'E';
    if (f & kToolDisablePending) m += 'D';
    if (f & kToolShowPending) m += 'S';
    if (f & kToolHidePending) m += 'H';
    return m;
  }
  // A diagram of type 12 whose second property is the mode property.
  Ptr<FakeDiagram> diagramWithModes(const QStringList& modes, const QString& defaultMode) {
    auto d = makePtr<FakeDiagram>();
    d->type = 12;
    d->addProperty(metaProperty());
    // Only an empty mode list together with the default "nolist" leaves the property without a
    // list; {"Logical", "Physical"} with "Physical" gets one.
    const bool listed = !modes.isEmpty() || defaultMode != "nolist";
    d->addProperty(metaProperty(true, defaultMode, listed ? std::optional<QStringList>(modes) : std::nullopt));
    d->addProperty(metaProperty(true));  // a later mode property is not looked at
    return d;
  }
  QStringList comboItems(const QString& name) const {
    QStringList l;
    const auto c = tool(name);
    // Items are read from 0, whereas CBListIndex counts from 1 and uses 0 for no selection.
    for (qint32 i = 0; i < c->CBListCount(); ++i) l << c->CBListItem(i);
    return l;
  }

  Ptr<RecordingServicesEngine> services;
  std::shared_ptr<RoutineRecorder> handlers = std::make_shared<RoutineRecorder>();
  QXToolbar* atb = nullptr;
  // Created in SetUp but not installed there; a test that needs an encyclopedia assigns it to
  // objectModelState itself.
  Ptr<FakeEncyclopedia> ency;
};

const QString kCombo = QStringLiteral("QXIDM_10051");
const QString kModeTool = QStringLiteral("QXIDM_10052");

TEST_F(MenuStatesTest, TheModesBandFollowsTheCurrentDiagram) {
  const QString modeKey = LocalString(56389) + QStringLiteral("12");
  // Ties the settings key to type 12, the type diagramWithModes gives its diagrams.
  ASSERT_EQ(modeKey, "DiagramMode12");
  // There are three outcomes. Without an encyclopedia, a diagram or a value list, nothing is
  // touched and "old" stays. Without a mode property, or on a read-only diagram, the combo is
  // emptied and the band hidden. Otherwise the list is filled and the stored mode selected, or the
  // default when nothing is stored: "" gives "Physical", "Logical" gives "Logical".
  const struct {
    const char* what;
    bool encyclopedia;
    int diagram;  // 0 none, 1 without a mode property, 2 with modes, 3 mode property without a list
    bool readOnly;
    const char* stored;
    // expected
    bool touched;
    bool bandVisible;
    QStringList items;
    const char* text;
    const char* toolMarks;
  } cases[] = {
      {"no encyclopedia", false, 2, false, "", false, true, {"old"}, "old", ""},
      {"no diagram", true, 0, false, "", false, true, {"old"}, "old", ""},
      {"no mode property", true, 1, false, "", true, false, {}, "", "DH"},
      {"no list", true, 3, false, "", false, true, {"old"}, "old", ""},
      {"nothing stored", true, 2, false, "", true, true, {"Logical", "Physical"}, "Physical", "ES"},
      {"stored mode", true, 2, false, "Logical", true, true, {"Logical", "Physical"}, "Logical", "ES"},
      {"read-only", true, 2, true, "", true, false, {}, "", "DH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearMarks();
    const auto combo = tool(kCombo);
    // Each case starts with one selected entry and a visible band, so being left alone can be told
    // from being emptied and hidden.
    combo->CBListClear();
    combo->CBListAddItem("old");
    combo->setCBListIndex(1);
    band("id_Modes")->setVisible(true);
    // Written for each case, even when empty, so a mode stored by an earlier case cannot carry
    // over.
    WriteIni(LocalString(55025), modeKey, c.stored);
    objectModelState().gEncyclopedia = c.encyclopedia ? ency : nullptr;
    ency->current = nullptr;
    if (c.diagram == 1) {
      ency->current = makePtr<FakeDiagram>();
      ency->current->addProperty(metaProperty());
    } else if (c.diagram == 2) {
      ency->current = diagramWithModes({"Logical", "Physical"}, "Physical");
    } else if (c.diagram == 3) {
      ency->current = diagramWithModes({}, "nolist");
    }
    if (ency->current) ency->current->readOnly = c.readOnly;

    UpdateModesMenu();

    EXPECT_EQ(commandBarsState().gMenusDirty, c.touched);
    EXPECT_EQ(band("id_Modes")->Visible(), c.bandVisible);
    EXPECT_EQ(comboItems(kCombo), c.items);
    EXPECT_EQ(combo->Text(), c.text);
    EXPECT_EQ(GetSelectedModeText(), c.text);
    // Index 0 means no selection, which is right only when the combo was touched and the band
    // hidden.
    if (!c.touched || c.bandVisible) EXPECT_NE(combo->CBListIndex(), 0) << "not emptied";
    else EXPECT_EQ(combo->CBListIndex(), 0);
    EXPECT_EQ(marks(kCombo), c.toolMarks);
    EXPECT_EQ(marks(kModeTool), c.toolMarks);
  }
}

// The properties pane's form: counts its refreshes.
class CountingDetail : public QWidget, public DetailPane {
  Q_OBJECT
 public:
  int refreshed = 0;
  void ChangeDetail(qint32, qint32, qint32) override {}
  void ClearDetail(const QString&) override {}
  void RefreshPropertyEditor() override { ++refreshed; }
  QObject* propertyGrid1() const override { return nullptr; }
  QObject* frame1() const override { return nullptr; }
  QObject* ctlRTF() const override { return nullptr; }
  QObject* ctlImage() const override { return nullptr; }
};

TEST_F(MenuStatesTest, TheModeTheDispatcherStoresIsShownNextTime) {
  CountingDetail detail;
  // Registered under the name of the properties form, so the refresh caused by the click reaches
  // this counter.
  browserState().defaultForms[QStringLiteral("FDetail")] = &detail;
  objectModelState().gEncyclopedia = ency;
  ency->current = diagramWithModes({"Logical", "Physical", "Design"}, "Logical");
  UpdateModesMenu();
  ASSERT_EQ(GetSelectedModeText(), "Logical");
  // The index counts from 1, so 3 is the third mode.
  tool(kCombo)->setCBListIndex(3);  // the user picks "Design"
  services->answer("DiagramModeChanged", [](QVariantList&) { return 0; });
  state().gStartupDone = true;
  state().gHoldBackUI = false;
  form->ATB_Click(tool(kModeTool).get());
  // The fallback is an empty text, so "Design" can only come from the stored setting.
  EXPECT_EQ(GetIni(LocalString(55025), QStringLiteral("DiagramMode12"), QString()), "Design");
  EXPECT_EQ(detail.refreshed, 1);  // the properties show the new mode's attributes
  // The widget lives on this test's stack, so its entry must leave the shared map before the test
  // returns.
  browserState().defaultForms.remove(QStringLiteral("FDetail"));
  // Selects "Logical" first, so "Design" after the update must come from the stored mode and not
  // from a selection left standing.
  tool(kCombo)->setCBListIndex(1);
  UpdateModesMenu();
  EXPECT_EQ(GetSelectedModeText(), "Design");
}

TEST_F(MenuStatesTest, TheActiveDiagramTypeIsZeroWithoutADiagram) {
  // Zero covers two situations: no encyclopedia here, and below an encyclopedia whose active
  // diagram is null.
  EXPECT_EQ(GetActiveDiagramType(), 0);
  objectModelState().gEncyclopedia = ency;
  EXPECT_EQ(GetActiveDiagramType(), 0);
  ency->active = makePtr<FakeDiagram>();
  ency->active->type = 7;
  EXPECT_EQ(GetActiveDiagramType(), 7);
  // With the combo tool removed altogether, the selected text is empty and the call does not fail.
  atb->Tools()->Remove(kCombo);
  EXPECT_EQ(GetSelectedModeText(), "");
}

TEST_F(MenuStatesTest, ChangeManagementToolsFollowThePlainTextModeAndTheFlags) {
  // Plain-text mode forces show to true, so {true, false, false} ends with show set. The combo and
  // the band are visible when show ends true. Tool 10054 is marked "ES" only when shown outside
  // plain-text mode, while 10055 and 10056 are marked only in that mode. Reset, whatever the other
  // two are, empties the list and clears the active request.
  const struct {
    bool plainText, show, reset;
    bool showAfter;
    bool comboVisible, bandHidden;
    const char* combo;  // marks of 10053, 10054, 10055, 10056
    const char* tool54;
    const char* tool55;
    bool clearsRequest;
  } cases[] = {
      {false, false, false, false, false, true, "", "DH", "", false},
      {false, true, false, true, true, false, "", "ES", "", false},
      {false, true, true, true, true, false, "", "ES", "", true},
      {false, false, true, false, false, true, "", "DH", "", false},
      {true, false, false, true, true, false, "DH", "DH", "ES", false},
      {true, false, true, true, true, false, "DH", "DH", "ES", true},
      {true, true, false, true, true, false, "DH", "DH", "ES", false},
  };
  objectModelState().gEncyclopedia = ency;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("plain %1 show %2 reset %3").arg(c.plainText).arg(c.show).arg(c.reset).toStdString());
    clearMarks();
    handlers->calls.clear();
    ency->plainText = c.plainText;
    const auto combo = tool("QXIDM_10053");
    combo->CBListClear();
    combo->CBListAddItem("CR-1");
    combo->setCBListIndex(1);
    // Starts opposite to the expected result, so the call has to change it.
    combo->setVisible(!c.comboVisible);
    band("id_OSLCCMMangament")->setVisible(true);
    // Copied into variables because the call can change what it is given; show is read back below.
    bool show = c.show, reset = c.reset;

    UpdateChangeManagementMenu(show, reset);

    EXPECT_EQ(show, c.showAfter);
    EXPECT_EQ(combo->Visible(), c.comboVisible);
    EXPECT_EQ(band("id_OSLCCMMangament")->Visible(), !c.bandHidden);
    // The one entry "CR-1" survives unless reset is asked for.
    EXPECT_EQ(combo->CBListCount(), c.reset ? 0 : 1);
    EXPECT_EQ(marks("QXIDM_10053"), c.combo);
    EXPECT_EQ(marks("QXIDM_10054"), c.tool54);
    EXPECT_EQ(marks("QXIDM_10055"), c.tool55);
    EXPECT_EQ(marks("QXIDM_10056"), c.tool55);
    EXPECT_EQ(handlers->calls, c.clearsRequest ? QStringList{"SetActiveChangeRequest "} : QStringList{});
    EXPECT_TRUE(commandBarsState().gMenusDirty);
  }
}

// These tools follow the argument of SetInitialToolStates both ways: false marks them disabled,
// true marks them enabled.
const char* const kFixed[] = {"QXIDM_10033", "QXIDM_64", "QXIDM_271", "QXIDM_267", "QXIDM_268"};
// These are marked disabled by false, but true leaves them without a mark.
const char* const kDiagramOnly[] = {"QXIDM_514", "QXIDM_220", "QXIDM_221", "QXIDM_222",
                                    "QXIDM_515", "QXIDM_97",  "QXIDM_98",  "QXIDM_99"};

TEST_F(MenuStatesTest, InitialToolStatesDisableEveryDiagramTool) {
  // Shown first, so that finding it hidden afterwards is the work of the call.
  band("id_Modes")->setVisible(true);
  // Draw tools of a diagram type, as the draw bands add them.
  for (qint32 id : {299, 11012, 14012}) atb->Tools()->add(id, QStringLiteral("QXIDM_%1").arg(id));
  SetInitialToolStates(false);
  QXToolbarTools* tools = atb->Tools();
  qint32 internal = 0;
  for (qint32 i = 0; i < tools->Count(); ++i) {
    const auto t = tools->itemAt(i);
    // Tools outside the internal ids are passed over here; the ones that matter are checked by
    // name below.
    if (!IsInternalToolID(t->toolID())) continue;
    ++internal;
    EXPECT_TRUE(t->UpdateFlags() & kToolDisablePending) << t->name().toStdString();
  }
  for (const char* n : kFixed) EXPECT_EQ(marks(n), "D") << n;
  for (const char* n : kDiagramOnly) EXPECT_EQ(marks(n), "D") << n;
  EXPECT_EQ(marks("id_Draw"), "D");
  EXPECT_FALSE(band("id_Modes")->Visible());
  // The recorder keeps call order, so the four styles must come in this sequence; the 0 is the
  // false passed in.
  EXPECT_EQ(handlers->calls, QStringList({"UpdateSymbolStyleToolStates 0 Symbol Style",
                                          "UpdateSymbolStyleToolStates 0 COLOR_FILL",
                                          "UpdateSymbolStyleToolStates 0 COLOR_FONT",
                                          "UpdateSymbolStyleToolStates 0 COLOR_PEN"}));
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  // Guards the loop above, which would also pass if it matched nothing; the three draw tools added
  // at the start must be counted.
  EXPECT_GE(internal, 3);
}

TEST_F(MenuStatesTest, InitialToolStatesWithTrueLeaveTheDiagramOnlyToolsAndTheModesBand) {
  // Hidden beforehand and still hidden at the end: true does not bring the band back.
  band("id_Modes")->setVisible(false);
  SetInitialToolStates(true);
  for (const char* n : kFixed) EXPECT_EQ(marks(n), "E") << n;
  for (const char* n : kDiagramOnly) EXPECT_EQ(marks(n), "") << n;
  EXPECT_EQ(marks("id_Draw"), "E");
  EXPECT_FALSE(band("id_Modes")->Visible());
  EXPECT_EQ(handlers->calls.size(), 4);
  EXPECT_EQ(handlers->calls.first(), "UpdateSymbolStyleToolStates 1 Symbol Style");
}

TEST_F(MenuStatesTest, AMissingSymbolStyleOwnerIsSkipped) {
  // With nothing installed, HasRoutine answers false and RunRoutine throws 91. The remaining tools
  // must still be marked, and the routine's name must reach the log.
  handlers->installed.clear();
  SetInitialToolStates(false);
  EXPECT_EQ(marks("id_Draw"), "D");
  EXPECT_TRUE(log().contains("UpdateSymbolStyleToolStates"));
}

// The pass works out once which tools start a module that is not installed; each pass asks
// afresh, so a routine that comes or goes between passes is seen at the next one.
TEST_F(MenuStatesTest, EachPassSeesWhetherATooledRoutineIsInstalled) {
  const QString name = QStringLiteral("QXIDM_10053");
  // Added only if the loaded bars lack it, since each step below needs the tool.
  if (!tool(name)) atb->Tools()->add(10053, name);
  const QString notBuilt = LocalString(kStringCommandNotBuilt);
  struct Step {
    bool installed;
    bool enabled;
  };
  // Covers a routine going away, staying away, coming back and going again, so an answer kept from
  // an earlier pass would give a wrong result.
  const Step steps[] = {{true, true}, {false, false}, {false, false}, {true, true}, {false, false}};
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    if (step.installed)
      handlers->installed.insert(QStringLiteral("SetActiveChangeRequest"));
    else
      handlers->installed.remove(QStringLiteral("SetActiveChangeRequest"));
    const auto t = tool(name);
    // Set to the opposite of the expected state, so that the pass itself must change it.
    t->setEnabled(!step.enabled);
    t->setDisabledReason(QString());
    // The mark asks for the tool to be enabled. When its routine is missing, the pass must disable
    // it instead and give the "not built" reason.
    t->setUpdateFlags((t->UpdateFlags() & ~kToolPendingBits) | kToolEnablePending | kToolVerifyPending);
    // Set by hand because the marks were written straight to the tool.
    commandBarsState().gMenusDirty = true;
    ApplyPendingToolUpdates();
    EXPECT_EQ(t->Enabled(), step.enabled);
    EXPECT_EQ(t->DisabledReason(), step.enabled ? QString() : notBuilt);
  }
}

// The missing components worked out at once agree with the one-tool check for every tool of
// the shipped bars and every special case, with some modules present and others not.
TEST_F(MenuStatesTest, TheMissingComponentsAtOnceAgreeWithTheCheckOfOneTool) {
  // Leaves a single routine installed, so both present and missing components occur among the
  // tools.
  handlers->installed = {QStringLiteral("SetActiveChangeRequest")};
  // The special cases are listed by name so that they are checked even if the loaded bars do not
  // hold them. A name that comes up twice is merely compared twice.
  QStringList names{QStringLiteral("QXIDM_173"), QStringLiteral("QXIDM_421"), QStringLiteral("QXIDM_422"),
                    QStringLiteral("QXIDM_423"), QStringLiteral("QXIDM_731"), QStringLiteral("QXIDM_257"),
                    QStringLiteral("QXIDM_10048"), QStringLiteral("QXIDM_10053"), QStringLiteral("QXIDM_10055")};
  for (qint32 i = 0; i < atb->Tools()->Count(); ++i) names << atb->Tools()->nameAt(i);
  const QMap<QString, QString> missing = FQXMain::MissingComponents();
  int found = 0;
  for (const QString& name : names) {
    const QString one = FQXMain::MissingComponentOf(name);
    // QMap::value gives an empty text for a name it does not hold, which matches the one-tool
    // check when nothing is missing.
    EXPECT_EQ(missing.value(name), one) << name.toStdString();
    found += !one.isEmpty();
  }
  // Without this, two checks that both found nothing would agree and pass.
  EXPECT_GT(found, 3);  // the fixture leaves several components out
  EXPECT_EQ(missing.value(QStringLiteral("QXIDM_10048")), QStringLiteral("LoadHeatMapManager"));
  // Asks for the key itself, because value would return the same empty text for an absent entry
  // and for an empty one.
  EXPECT_FALSE(missing.contains(QStringLiteral("QXIDM_10053")));
}


// The program's tool-state services in place of the recording ones.
class ProgramToolStates : public RecordingNeighbours {
 public:
  // The qualified name reaches the free function; unqualified, the call would find this method and
  // recurse without end.
  void SetInitialToolStates(bool e) override { qx::main::SetInitialToolStates(e); }
  void ApplyPendingToolUpdates() override { qx::main::ApplyPendingToolUpdates(); }
};

class DiagramWindowToolsTest : public MenuStatesTest {
 protected:
  void SetUp() override {
    // Replaced before the base SetUp, because that loads the window and the window must work with
    // the program's own services.
    neighbours = std::make_shared<ProgramToolStates>();
    MenuStatesTest::SetUp();
    form->show();
    QApplication::processEvents();
  }
  // Calls the timer's handler directly, so pending marks are carried out without waiting for real
  // time.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) form->MenuTimer_Timer();
  }
  // With QX_MENU_SCREENSHOTS set to a folder, the main window is saved there as <name>.png.
  void screenshot(const char* name) {
    const QString folder = qEnvironmentVariable("QX_MENU_SCREENSHOTS");
    // Does nothing unless the variable names a folder, so an ordinary run writes no pictures.
    if (!folder.isEmpty()) form->grab().save(QStringLiteral("%1/%2.png").arg(folder, QLatin1String(name)));
  }
};

TEST_F(DiagramWindowToolsTest, ZoomToolsFollowTheActiveDiagramWindow) {
  SetInitialToolStates(false);
  // SetInitialToolStates only leaves marks; the ticks turn them into the enabled state read next.
  ticks(2);
  ASSERT_FALSE(tool("QXIDM_64")->Enabled());
  auto* diagram = new FQXDgmWnd;
  // addSubWindow wraps the diagram in a QMdiSubWindow, which becomes its parent. That is why
  // activating and closing below go through parentWidget.
  form->mdiArea()->addSubWindow(diagram)->show();
  form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(diagram->parentWidget()));
  QApplication::processEvents();
  // Called directly after the window events are processed, so the tools are marked for the window
  // that is active now; the ticks then apply the marks.
  form->MDIChild_ActivateDeactivateTests();
  ticks(2);
  EXPECT_TRUE(tool("QXIDM_64")->Enabled());
  EXPECT_TRUE(tool("QXIDM_10033")->Enabled());
  EXPECT_FALSE(tool("QXIDM_514")->Enabled()) << "left to the engine's own report";
  screenshot("diagram-active");
  // Closes the wrapping subwindow, not just the diagram inside it, so no diagram window is active
  // at the next check.
  diagram->parentWidget()->close();
  QApplication::processEvents();
  form->MDIChild_ActivateDeactivateTests();
  ticks(2);
  EXPECT_FALSE(tool("QXIDM_64")->Enabled());
  EXPECT_FALSE(tool("QXIDM_10033")->Enabled());
  screenshot("no-diagram");
}

}  // namespace
}  // namespace qx::main::test

#include "test_menu_states.moc"
