// Tool lookups, the immediate tool states (HideBandTools, the popup refresh) and the removal of
// a tool from the bands, on the main window loaded from the shipped toolbar file with a services
// engine that answers from memory.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/CommandsState.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/ComError.h"
#include "platform/com/Dictionary.h"
#include "platform/ui/commandbars/CommandBarTypes.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {
namespace {

using qx::com::makePtr;
using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;

// The names of the menu bar's band and of the custom category come from the string table, so the
// tests look them up by these numbers instead of spelling them out.
constexpr qint32 kStringMainMenuBand = 55910;
constexpr qint32 kStringCustomCategory = 431;

// What the popup refresh asks of the active child, per plain tool: recorded with whether the
// menu updates were held meanwhile; a tool named in `failOn` raises.
struct ChildRefreshLog {
  QStringList tools;
  bool allHeld = true;
  QString failOn;
};
// The refresh hook is set as a plain function, which can carry no state of its own, so it reaches
// the current test's log through this pointer. While it is null, nothing is recorded.
ChildRefreshLog* childLog = nullptr;
void recordChildRefresh(QXToolbarTool* tool) {
  if (!childLog) return;
  childLog->tools << tool->name();
  // Once a single call arrives without the hold, the flag stays false for the rest of the log.
  childLog->allHeld = childLog->allHeld && commandBarsState().gMenuUpdateBusy;
  // The name is recorded before the error is raised, so the failing tool is the last entry of the
  // log.
  if (tool->name() == childLog->failOn) qx::com::raiseError(qx::com::E_FAIL, "lookup failed", "Test");
}

class MenusubsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The draw-menu state is global and outlives a window, so it is reset before the window loads
    // and again at teardown.
    resetDrawMenuState();
    services = makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    // Installed before the window loads, so that queries made during loading also hear that the
    // command is shown and enabled.
    services->answer("QueryCommandState", [](QVariantList& a) {
      a[2] = kCommandStateShown | kCommandStateEnabled;
      return 0;
    });
    loadWindow();
    atb = form->ATB();
    mainMenu = LocalString(kStringMainMenuBand);
    // Both flags start cleared whatever loading left in them, so a test that finds one set knows
    // that its own call did it.
    commandBarsState().gMenusDirty = false;
    commandBarsState().gMenuUpdateBusy = false;
  }
  void TearDown() override {
    setActiveChildToolRefresh(nullptr);
    // The log is a local variable of the test and is already gone here, so the hook and the
    // pointer are dropped before the base class takes the window down.
    childLog = nullptr;
    setCommandHandlers(nullptr);
    resetDrawMenuState();
    MainWindowTest::TearDown();
  }

  // Answers null for an unknown name, whereas place() below uses the result unchecked and so needs
  // bands that exist.
  QXToolbarBand* band(const QString& name) const { return atb->Bands()->find(name); }
  Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->item(name); }
  // A tool in the main collection and on each of the bands.
  Ptr<QXToolbarTool> place(qint32 id, const QString& name, const QStringList& bands) {
    Ptr<QXToolbarTool> t = atb->Tools()->add(id, name);
    // Each band gets an instance of its own. The caller receives the one in the main collection,
    // so flags or a category set on the result belong to the main tool and not to the instances on
    // the bands.
    for (const QString& b : bands) band(b)->Tools()->add(id, name);
    return t;
  }
  // A popup consists of a tool in the main collection and a band of the same name and id, joined
  // by setSubBand. The caller still has to place the popup tool on a band from which it can be
  // opened.
  QXToolbarBand* popupBand(const QString& name, qint32 id) {
    atb->Tools()->add(id, name, true);
    QXToolbarBand* b = atb->Bands()->Add(name, 2, id);
    tool(name)->setSubBand(b);
    return b;
  }

  Ptr<RecordingServicesEngine> services;
  QXToolbar* atb = nullptr;
  QString mainMenu;
};

TEST_F(MenusubsTest, LookupsFindTheFirstExactMatchOrAnswerNothing) {
  QXToolbarTools* tools = atb->Tools();
  const qint32 file = FindMenuBandIndex(atb, "id_File");
  ASSERT_GE(file, 0);
  EXPECT_EQ(atb->Bands()->Item(file)->BandName(), "id_File");
  ASSERT_TRUE(band(mainMenu));
  EXPECT_EQ(band(mainMenu)->TypeX(), BandTypeForBarType(qx::ui::BarMenuBar));
  EXPECT_EQ(FindMenuBandIndex(atb, mainMenu), -1);  // the menu bar is never found
  EXPECT_GE(FindMenuBandIndex(atb, "Standard"), 0);
  EXPECT_EQ(FindMenuBandIndex(atb, "ID_FILE"), -1);
  EXPECT_EQ(FindMenuBandIndex(atb, "id_Nowhere"), -1);

  const QString printCaption = band("id_File")->Tools()->item("QXIDM_6")->Caption();
  ASSERT_FALSE(printCaption.isEmpty());
  EXPECT_EQ(GetToolNameByCaption(atb, file, printCaption), "QXIDM_6");
  // An empty caption answers no name, and captions compare by exact case, as the upper-case query
  // shows.
  EXPECT_EQ(GetToolNameByCaption(atb, file, ""), "");
  EXPECT_EQ(GetToolNameByCaption(atb, file, printCaption.toUpper()), "");
  EXPECT_EQ(GetToolNameByCaptionInTools(atb, tool("QXIDM_1")->Caption()), "QXIDM_1");
  EXPECT_EQ(GetToolNameByCaptionInTools(atb, ""), "");
  EXPECT_EQ(GetToolNameByCaptionInTools(atb, "No such caption"), "");
  // A band index past the end raises an error, unlike an unknown caption, which just answers an
  // empty name.
  EXPECT_THROW(GetToolNameByCaption(atb, atb->Bands()->Count() + 5, printCaption), qx::com::ComError);

  const qint32 print = FindToolIndexByName(tools, "QXIDM_6");
  ASSERT_GE(print, 0);
  EXPECT_EQ(tools->itemAt(print)->name(), "QXIDM_6");
  // Both lookups return a position in the collection and not an id, so searching by name and by id
  // must arrive at the same index.
  EXPECT_EQ(FindToolIndexByID(tools, 6), print);
  EXPECT_EQ(FindToolIndexByName(tools, "qxidm_6"), -1);
  EXPECT_EQ(FindToolIndexByName(tools, "QXIDM_999999"), -1);
  EXPECT_EQ(FindToolIndexByID(tools, 999999), -1);
  EXPECT_TRUE(ToolExists(tools, "QXIDM_6"));
  EXPECT_FALSE(ToolExists(tools, "QXIDM_999999"));
  EXPECT_TRUE(BandExists(atb->Bands(), "id_File"));
  EXPECT_FALSE(BandExists(atb->Bands(), "id_Nowhere"));
  EXPECT_FALSE(BandExists(atb->Bands(), "id_file"));  // names compare exactly

  Ptr<QXToolbarTool> variable = tool("QXIDM_1");
  EXPECT_FALSE(GetTool("QXIDM_999999", &variable));
  EXPECT_EQ(variable->name(), "QXIDM_1");  // the caller's variable untouched
  EXPECT_TRUE(GetTool("QXIDM_6", &variable));
  EXPECT_EQ(variable->name(), "QXIDM_6");
  // The variable for the result is optional; without it the call only tells whether the tool
  // exists.
  EXPECT_TRUE(GetTool("QXIDM_6"));
}

TEST_F(MenusubsTest, RemoveToolByIdRemovesOrLogsAndAlwaysEndsTheToolbarUpdate) {
  place(4701, "QXIDM_4701", {});
  // The result is 0 for a removed tool and -1 for a failure, which is also logged with the id.
  EXPECT_EQ(RemoveToolByID(atb->Tools(), 4701), 0);
  EXPECT_FALSE(ToolExists(atb->Tools(), "QXIDM_4701"));
  EXPECT_FALSE(form->SQXtbUpdating());
  EXPECT_FALSE(log().contains("Error removing menu ID by Tool ID"));

  const qint32 count = atb->Tools()->Count();
  // The same id a second time is now missing: the call logs it, answers -1 and leaves the number
  // of tools as it was.
  EXPECT_EQ(RemoveToolByID(atb->Tools(), 4701), -1);
  EXPECT_TRUE(log().contains("Error removing menu ID by Tool ID - 4701"));
  EXPECT_FALSE(form->SQXtbUpdating());
  EXPECT_EQ(atb->Tools()->Count(), count);
  // The flag is raised by hand and the collection is null, so this checks that the failing path
  // clears it too and does not leave the toolbar in its updating state.
  form->setSQXtbUpdating(true);
  EXPECT_EQ(RemoveToolByID(nullptr, 12), -1);
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenusubsTest, FindDrawSubBandByRegisteredKey) {
  const QString key = DrawToolKey("QXIDM_39003");
  // The key joins diagram type, mode text and tool name, so the same tool has separate entries for
  // different diagram types and modes.
  EXPECT_EQ(key, QString::number(GetActiveDiagramType()) + GetSelectedModeText() + "QXIDM_39003");
  EXPECT_EQ(FindDrawSubBand(key), nullptr);  // no map yet
  drawMenuState().gDrawToolIds = makePtr<qx::com::Dictionary>();
  // The lookup takes two steps: the key gives the group, here 39001, and the group gives the
  // band's name, "TB_", type and mode, then "TB_39001". The popup's own id, 39002, plays no part
  // in it.
  drawMenuState().gDrawToolIds->Add(key, 39001);
  drawMenuState().gDrawToolIds->Add(DrawToolKey("QXIDM_39004"), 39555);  // group without a band
  const QString subBandName = "TB_" + QString::number(GetActiveDiagramType()) + GetSelectedModeText() + "TB_39001";
  QXToolbarBand* subBand = popupBand(subBandName, 39002);
  EXPECT_EQ(FindDrawSubBand(key), subBand);
  // This key is registered, but its group 39555 leads to no band, so the answer is the same null
  // as for the unregistered key on the next line.
  EXPECT_EQ(FindDrawSubBand(DrawToolKey("QXIDM_39004")), nullptr);
  EXPECT_EQ(FindDrawSubBand(DrawToolKey("QXIDM_39999")), nullptr);
  EXPECT_EQ(drawMenuState().gDrawToolIds->Count(), 2);  // looking adds no key
}

// Where a tool (and the band named like it) stands: "<band> <tool> shown|hidden[,disabled]" for
// each band holding it, "main <tool> ... flags 0x.." for the main collection, "band <name>" for
// a band of that name, "key <tool>" for its draw-group entry.
QStringList whereIs(QXToolbar* atb, const QStringList& names) {
  auto stateOf = [](const Ptr<QXToolbarTool>& t) {
    return QString(t->Visible() ? "shown" : "hidden") + (t->Enabled() ? "" : ",disabled");
  };
  QStringList facts;
  QXToolbarBands* bands = atb->Bands();
  // Every band is walked by index, so a tool standing on several bands yields one line for each
  // instance, with that instance's own state.
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarBand* band = bands->Item(b);
    for (qint32 t = 0; t < band->Tools()->Count(); ++t) {
      const Ptr<QXToolbarTool> instance = band->Tools()->itemAt(t);
      if (instance && names.contains(instance->name()))
        facts << band->BandName() + " " + instance->name() + " " + stateOf(instance);
    }
  }
  for (const QString& name : names) {
    if (const Ptr<QXToolbarTool> main = atb->Tools()->item(name))
      facts << "main " + name + " " + stateOf(main) + " flags 0x" + QString::number(main->UpdateFlags(), 16);
    if (bands->find(name)) facts << "band " + name;
    // Group 0 means that no entry exists for the key.
    if (DrawToolGroupId(DrawToolKey(name)) != 0) facts << "key " + name;
  }
  // Sorted, so the comparison does not depend on the order of the bands; the expected lists are
  // sorted before comparing as well.
  facts.sort();
  return facts;
}

TEST_F(MenusubsTest, RemoveToolFromBandsTakesToolsOutByTheirKind) {
  const QString subBand = "TB_" + QString::number(GetActiveDiagramType()) + GetSelectedModeText() + "TB_39001";
  const QString menuBar = LocalString(kStringMainMenuBand);
  // A draw sub-band holding one draw tool, opened by its popup tool in the Draw popup.
  auto drawSubBand = [&] {
    // Builds the whole chain: the key of 39003 points to group 39001, the sub-band holds 39003,
    // and popup tool 39002 on the Draw band opens it. Both names are watched, so anything left of
    // either shows up in the result.
    drawMenuState().gDrawToolIds = makePtr<qx::com::Dictionary>();
    drawMenuState().gDrawToolIds->Add(DrawToolKey("QXIDM_39003"), 39001);
    popupBand(subBand, 39002);
    place(39003, "QXIDM_39003", {});
    band("id_Draw")->Tools()->add(39002, subBand);
    band(subBand)->Tools()->add(39003, "QXIDM_39003");
    return QStringList{"QXIDM_39003", subBand};
  };
  const struct Case {
    const char* name;
    std::function<QStringList()> setUp;  // the tool to remove first, then names to watch
    // For an ordinary tool, remove takes the instances off the bands instead of hiding them.
    // keepDrawKeys spares a draw tool's key, and with it the sub-band and its popup, while the
    // tool itself still goes.
    bool remove, keepDrawKeys;
    QStringList expected;
  } cases[] = {
      {"ordinary tool, hidden everywhere",
       [&] {
         // The pending show and hide bits are set to see them cleared, and 0x40 to see that an
         // unrelated bit survives: the flags end as 0x40.
         place(4601, "QXIDM_4601", {menuBar, "Standard"})->setUpdateFlags(0x40 | kToolHidePending | kToolShowPending);
         return QStringList{"QXIDM_4601"};
       },
       false, false,
       {menuBar + " QXIDM_4601 hidden", "Standard QXIDM_4601 hidden", "main QXIDM_4601 hidden flags 0x40"}},
      {"ordinary tool, removed from the bands",
       [&] {
         place(4601, "QXIDM_4601", {menuBar, "Standard"})->setUpdateFlags(0x40 | kToolHidePending);
         return QStringList{"QXIDM_4601"};
       },
       true, false,
       {"main QXIDM_4601 hidden flags 0x40"}},
      {"draw tool in a band that draws nothing",
       [&] {
         // The draw tool leaves the Draw band and the main collection although remove is false;
         // the instance on the Standard bar stays visible but disabled.
         place(39050, "QXIDM_39050", {"id_Draw", "Standard"});
         return QStringList{"QXIDM_39050"};
       },
       false, false,
       {"Standard QXIDM_39050 shown,disabled"}},
      {"draw tool of the custom category stays, marked disabled",
       [&] {
         // Only the category differs from the case above, and it keeps the main tool. That tool
         // still reads as enabled, since the change is noted in its flags (0x2) and not made at
         // once.
         place(39050, "QXIDM_39050", {"id_Draw", "Standard"})->setCategory(LocalString(kStringCustomCategory));
         return QStringList{"QXIDM_39050"};
       },
       false, false,
       {"Standard QXIDM_39050 shown,disabled", "main QXIDM_39050 shown flags 0x2"}},
      {"last tool of a draw sub-band takes the sub-band and its popup along", drawSubBand, false, false, {}},
      {"last tool of a draw sub-band, draw keys kept", drawSubBand, false, true,
       {"band " + subBand, "id_Draw " + subBand + " shown", "key QXIDM_39003", "main " + subBand + " shown flags 0x0"}},
      {"registered draw popup goes with its band",
       [&] {
         // The band is not empty, so it goes because its name is registered as a draw band, not
         // because its last tool was taken.
         popupBand("id_1ModeShapes", 60500)->Tools()->add(6, "QXIDM_6");
         DrawBandNames().Add("id_1ModeShapes", "id_1ModeShapes");
         band("id_Draw")->Tools()->add(60500, "id_1ModeShapes");
         band("Standard")->Tools()->add(60500, "id_1ModeShapes");
         return QStringList{"id_1ModeShapes"};
       },
       false, false,
       {"Standard id_1ModeShapes shown,disabled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removal changes the toolbar for good, so each case gets a new window. The toolbar pointer
    // must be fetched again before setUp runs, since the setup functions build on it.
    loadWindow();
    atb = form->ATB();
    resetDrawMenuState();
    const QStringList watched = c.setUp();
    // The main tools start enabled and visible, so a main tool reported as hidden got that way
    // through the call.
    for (const QString& name : watched)
      if (const Ptr<QXToolbarTool> t = tool(name)) t->setEnabled(true), t->setVisible(true);
    commandBarsState().gMenusDirty = false;
    commandBarsState().gMenuUpdateBusy = true;  // cleared at the end whatever it was before
    RemoveToolFromBands(atb, watched.first(), c.remove, c.keepDrawKeys);
    QStringList expected = c.expected;
    expected.sort();
    EXPECT_EQ(whereIs(atb, watched), expected);
    EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
    EXPECT_TRUE(commandBarsState().gMenusDirty);
  }
}

TEST_F(MenusubsTest, RemoveToolFromBandsEndsItsHoldOnAnError) {
  commandBarsState().gMenusDirty = false;
  // The null toolbar makes the work fail; the error stays inside the call, and the two flags still
  // end as they do after a success.
  RemoveToolFromBands(nullptr, "QXIDM_6", false, false);
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  // A name that is nowhere changes nothing but the two flags.
  const QStringList before = whereIs(atb, {"QXIDM_6"});
  RemoveToolFromBands(atb, "QXIDM_NOWHERE", true, false);
  EXPECT_EQ(whereIs(atb, {"QXIDM_6"}), before);
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
}

TEST_F(MenusubsTest, HideBandToolsKeepsTheMenuBarAndTheLayoutsTools) {
  for (const bool keepMacroTools : {true, false}) {
    SCOPED_TRACE(keepMacroTools ? "macro tools kept" : "macro tools hidden");
    loadWindow();
    atb = form->ATB();
    // Macro tools are the one kind whose fate depends on the argument: the layout does not show
    // this one, so it stays visible only when macro tools are kept.
    const Ptr<QXToolbarTool> macro = place(31001, "MAC_REPORT", {"Standard"});
    macro->setCategory("Macros");
    macro->setVisible(true);
    // A tool shown in the layout that something hid meanwhile comes back.
    const Ptr<QXToolbarTool> shownInLayout = band("Standard")->Tools()->itemAt(0);
    // Without this bit the tool would rightly stay hidden, and the check that it comes back would
    // prove nothing.
    ASSERT_TRUE(tool(shownInLayout->name())->UpdateFlags() & kToolShownInLayout);
    shownInLayout->setVisible(false);

    auto menuBarStates = [&] {
      QStringList states;
      QXToolbarTools* tools = band(mainMenu)->Tools();
      for (qint32 i = 0; i < tools->Count(); ++i)
        states << tools->itemAt(i)->name() + (tools->itemAt(i)->Visible() ? " shown" : " hidden");
      return states;
    };
    auto allFlags = [&] {
      QList<qint32> flags;
      for (qint32 i = 0; i < atb->Tools()->Count(); ++i) flags << atb->Tools()->itemAt(i)->UpdateFlags();
      return flags;
    };
    // The menu bar's states and the flags of all main tools are captured before the call, because
    // it must leave both as they are.
    const QStringList menuBarBefore = menuBarStates();
    const QList<qint32> flagsBefore = allFlags();
    // Cleared here so the check below can tell that the tools were changed at once and no later
    // pass was asked for.
    commandBarsState().gMenusDirty = false;

    HideBandTools(keepMacroTools);

    EXPECT_EQ(menuBarStates(), menuBarBefore);
    EXPECT_EQ(allFlags(), flagsBefore);
    EXPECT_FALSE(commandBarsState().gMenusDirty);
    // Hiding the macro tools also takes the main tool out of its category, while keeping them
    // leaves the category alone.
    EXPECT_EQ(macro->Category(), keepMacroTools ? "Macros" : "");
    QXToolbarBands* bands = atb->Bands();
    qint32 checked = 0;
    for (qint32 b = 0; b < bands->Count(); ++b) {
      QXToolbarBand* bandToCheck = bands->Item(b);
      // The menu bar does not follow the rule below and has already been compared as a whole.
      if (bandToCheck->BandName() == mainMenu) continue;
      for (qint32 t = 0; t < bandToCheck->Tools()->Count(); ++t) {
        const Ptr<QXToolbarTool> instance = bandToCheck->Tools()->itemAt(t);
        const Ptr<QXToolbarTool> main = tool(instance->name());
        ASSERT_TRUE(main);
        // A tool ends up shown if the layout shows it, or if it is a macro tool and those are
        // kept. The band's instance and the main tool must both agree with this.
        const bool shown = (main->UpdateFlags() & kToolShownInLayout) ||
                           (keepMacroTools && IsMacroToolID(main->toolID()));
        EXPECT_EQ(instance->Visible(), shown) << bandToCheck->BandName().toStdString() << " " << instance->name().toStdString();
        EXPECT_EQ(main->Visible(), shown) << instance->name().toStdString();
        ++checked;
      }
    }
    // Guards against a walk over empty bands, in which none of the checks in the loop would have
    // run.
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(shownInLayout->Visible());
  }
}

TEST_F(MenusubsTest, OpeningAPopupDisablesItsPopupToolsWithoutAnyUsableTool) {
  // The program's own services replace the recording ones, so that the window's handler for an
  // opening popup reaches the real refresh.
  setMainWindowServices(std::make_shared<ProgramMainWindowServices>());
  ChildRefreshLog refreshed;
  childLog = &refreshed;
  setActiveChildToolRefresh(&recordChildRefresh);
  // With these three disabled, the Import sub-band has no usable tool left, while QXIDM_345 gives
  // the Export sub-band one.
  for (const char* name : {"QXIDM_344", "QXIDM_10069", "QXIDM_340"}) tool(name)->setEnabled(false);
  tool("QXIDM_345")->setEnabled(true);
  tool("QXIDM_345")->setVisible(true);
  // Both popup tools start in the opposite of their expected state, so the refresh has to change
  // each of them.
  tool("id_Import")->setEnabled(true);
  tool("id_Export")->setEnabled(false);

  emit atb->PopupBandOpen(qx::com::ObjectRef(band("id_File")));

  EXPECT_FALSE(tool("id_Import")->Enabled());
  EXPECT_TRUE(tool("id_Export")->Enabled());
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  EXPECT_TRUE(refreshed.allHeld);
  // Plain tools of the opened band and of the sub-bands asked (the query stops at the first
  // usable tool: QXIDM_341 is not reached).
  EXPECT_TRUE(refreshed.tools.contains("QXIDM_145"));
  EXPECT_TRUE(refreshed.tools.contains("QXIDM_251"));
  EXPECT_TRUE(refreshed.tools.contains("QXIDM_344"));
  EXPECT_TRUE(refreshed.tools.contains("QXIDM_345"));
  EXPECT_FALSE(refreshed.tools.contains("QXIDM_341"));
}

TEST_F(MenusubsTest, PopupRefreshEndsItsHoldWhenALookupFails) {
  ChildRefreshLog refreshed;
  refreshed.failOn = "QXIDM_145";
  childLog = &refreshed;
  setActiveChildToolRefresh(&recordChildRefresh);
  tool("id_Import")->setEnabled(true);
  // A completed walk would now disable id_Import. That it is still enabled at the end shows that
  // the error stopped the walk before that popup was judged.
  for (const char* name : {"QXIDM_344", "QXIDM_10069", "QXIDM_340"}) tool(name)->setEnabled(false);

  // The error does not reach the caller: the call answers false and gives up the hold it took.
  EXPECT_FALSE(RefreshPopupBandTools(band("id_File"), false));
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  EXPECT_EQ(refreshed.tools, QStringList{"QXIDM_145"});  // the walk ended at the error
  EXPECT_TRUE(tool("id_Import")->Enabled());

  // Query mode leaves the hold to its caller.
  refreshed.failOn.clear();
  // Run with the hold both set and clear, since a query that always set or always cleared it would
  // pass with one of the two values.
  for (const bool held : {true, false}) {
    commandBarsState().gMenuUpdateBusy = held;
    // In query mode the result tells whether the band has any usable tool: Export has one, Import
    // has none after the three were disabled above.
    EXPECT_TRUE(RefreshPopupBandTools(band("id_Export"), true));
    EXPECT_FALSE(RefreshPopupBandTools(band("id_Import"), true));
    EXPECT_EQ(commandBarsState().gMenuUpdateBusy, held);
  }
  commandBarsState().gMenuUpdateBusy = false;
  EXPECT_FALSE(RefreshPopupBandTools(nullptr, false));
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
}

TEST_F(MenusubsTest, ProgramServicesHideTheBandTools) {
  // This local object hides the fixture's engine member of the same name for the rest of the test.
  ProgramMainWindowServices services;
  const Ptr<QXToolbarTool> macro = place(31001, "MAC_REPORT", {"Standard"});
  macro->setCategory("Macros");
  // Passing false has to arrive as false: the macro tool loses its category and its visibility, as
  // in the direct call with macro tools not kept.
  services.HideBandTools(false);
  EXPECT_EQ(macro->Category(), "");
  EXPECT_FALSE(macro->Visible());
}

// The matrix and edit refreshes of the pending-update pass learn whether the active child
// hosts such a control.
class ChildControlHandlers : public CommandHandlers {
 public:
  QStringList calls;
  void RunRoutine(const QString& routine, const QVariantList& arguments) override {
    // The second argument carries the answer about the child. For a shorter list, value(1) gives
    // an invalid variant, which reads as false and is recorded as 0 instead of failing.
    calls << routine + " " + QString::number(arguments.value(1).toBool());
  }
};

TEST_F(MenusubsTest, PendingPassTellsTheRefreshesWhichChildControlIsActive) {
  const auto handlers = std::make_shared<ChildControlHandlers>();
  setCommandHandlers(handlers);
  // Plain objects are enough, because the cases differ only in whether each pointer is set.
  QObject matrix, editor;
  const struct {
    bool matrix, editor;
    QStringList calls;
  } cases[] = {
      {false, false, {"EnableMatrixTools 0", "UpdateEditToolStates 0"}},
      {true, false, {"EnableMatrixTools 1", "UpdateEditToolStates 0"}},
      {false, true, {"EnableMatrixTools 0", "UpdateEditToolStates 1"}},
  };
  for (const auto& c : cases) {
    handlers->calls.clear();
    commandsState().gActiveMatrixForm = c.matrix ? &matrix : nullptr;
    commandsState().gActiveEditorChild = c.editor ? &editor : nullptr;
    // Marked anew for each case, so that the pass has work to do every time.
    commandBarsState().gMenusDirty = true;
    ApplyPendingToolUpdates();
    // The comparison covers order and number as well: one matrix refresh, then one edit refresh,
    // and no other routine. Both run even when neither kind of child is active, so they also learn
    // of its absence.
    EXPECT_EQ(handlers->calls, c.calls);
    EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  }
}

}  // namespace
}  // namespace qx::main::test
