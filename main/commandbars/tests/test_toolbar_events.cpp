// The toolbar's set-up and how it answers the command bars' notifications: Click on
// execution, the hide-command entry, the forced refresh pass, the selection walk, the band
// events, the harvesting of typed texts with the work-reference follow-up, and the toolbar
// pop-up's entries.
#include "main/commandbars/tests/ToolbarFixture.h"
#include "platform/ui/Timer.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QDir>
#include <QFile>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::ui::CommandBar;
using qx::ui::CommandBarControl;

namespace {

// What the toolbar raised, one line per event: "Click QXIDM_101", "Click <nothing>",
// "BandHide Standard" ...
struct EventLog {
  QStringList lines;
  QObject context;

  explicit EventLog(QXToolbar* atb) {
    const auto toolLine = [this](const char* event) {
      return [this, event](ObjectRef tool) {
        lines << QStringLiteral("%1 %2").arg(event, tool ? tool.as<QXToolbarTool>()->name() : "<nothing>");
      };
    };
    const auto bandLine = [this](const char* event) {
      return [this, event](ObjectRef band) { lines << QStringLiteral("%1 %2").arg(event, band.as<QXToolbarBand>()->BandName()); };
    };
    qx::com::connectEvent(atb, &QXToolbar::Click, &context, toolLine("Click"));
    qx::com::connectEvent(atb, &QXToolbar::BandHide, &context, bandLine("BandHide"));
    qx::com::connectEvent(atb, &QXToolbar::BandShow, &context, bandLine("BandShow"));
    qx::com::connectEvent(atb, &QXToolbar::PopupBandOpen, &context, bandLine("PopupBandOpen"));
  }
  QStringList take() { return std::exchange(lines, {}); }
};

void setLocale(const QString& value) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {"Locale", value, MainSection()});
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------

TEST_F(ToolbarTest, SetUpBindsTheControlItsOptionsAndTheInitialDesignerFile) {
  // An initial designer file with a toolbar and a catalogue entry (and no options).
  {
    auto designer = qx::com::makePtr<qx::ui::CommandBars>();
    designer->PersistOptions()->put_Option(2, false);
    designer->Add("Initial", 0)->Controls()->Add(qx::ui::ControlButton, 101, "New");
    designer->DesignerControls()->Add(qx::ui::ControlButton, 101, "New")->setParameter("QXIDM_101");
    QFile file(installFolder() + "/initial.xcb");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(designer->SaveStateToXMLString("DesignerFile").toUtf8());
  }
  auto control = qx::com::makePtr<qx::ui::CommandBars>();
  auto toolbar = qx::com::makePtr<QXToolbar>(control.get());
  QFile::remove(installFolder() + "/initial.xcb");

  EXPECT_EQ(toolbar->m_objToolBar(), control.get());
  EXPECT_EQ(control->Options()->AnimationType(), 5);
  EXPECT_EQ(control->Options()->KeyboardCues(), 5);
  EXPECT_TRUE(control->TabWorkspace()->Enabled());
  EXPECT_EQ(toolbar->toolIdPool().counter(), -1);
  EXPECT_FALSE(toolbar->Update());
  EXPECT_TRUE(toolbar->AllowRecalc());
  // The designer file was loaded before the collections were bound: the catalogue holds its
  // control, the main tools start empty over it, the bands over the control.
  ASSERT_EQ(control->Count(), 2);
  EXPECT_EQ(control->Item(2)->Title(), "Initial");
  EXPECT_EQ(toolbar->GetIDFromName("QXIDM_101"), 101);
  EXPECT_EQ(toolbar->Tools()->catalogue(), control->DesignerControls());
  EXPECT_EQ(toolbar->Tools()->Count(), 0);
  EXPECT_EQ(toolbar->Bands()->commandBars(), control.get());
  // Notifications reach the toolbar bound last only.
  auto other = qx::com::makePtr<qx::ui::CommandBars>();
  toolbar->setToolBar(other.get());
  control->raiseUpdateRequest();
  EXPECT_FALSE(toolbar->Update());
  other->raiseUpdateRequest();
  EXPECT_TRUE(toolbar->Update());
}

TEST_F(ToolbarTest, TheKitResourceFileFollowsTheLocaleSetting) {
  const struct {
    const char* setting;  // nullptr: none
    const char* file;
  } cases[] = {
      {nullptr, "SuitePro.Resource409.dll"},
      {"407", "SuitePro.Resource407.dll"},
      {"40712", "SuitePro.Resource407.dll"},
      {"", "SuitePro.Resource409.dll"},
  };
  const QString folder =
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 260, false}).toString();
  ASSERT_FALSE(folder.isEmpty());
  for (const auto& c : cases) {
    if (c.setting) setLocale(c.setting);
    auto control = qx::com::makePtr<qx::ui::CommandBars>();
    auto toolbar = qx::com::makePtr<QXToolbar>(control.get());
    EXPECT_EQ(control->GlobalSettings()->m_resourceFile, folder + c.file) << (c.setting ? c.setting : "none");
  }
}

// ---- execution ------------------------------------------------------------------------------

TEST_F(ToolbarTest, ExecutionRaisesClickWithTheToolAndCopiesTypedText) {
  EventLog log(atb.get());
  mainTool(101, "QXIDM_101");
  mainTool(300, "QXIDM_300", 3);  // edit box
  Ptr<QXToolbarTool> zoom = mainTool(301, "QXIDM_301", 2);
  for (const char* z : {"50%", "100%", "200%"}) zoom->CBListAddItem(z);
  QXToolbarBand* band = toolbarBand("Standard", {"QXIDM_101", "QXIDM_300", "QXIDM_301"});
  const auto control = [&](const char* name) { return band->Tools()->lookup(name)->Control(); };

  commandBarsState().gCurrentMenuPopupName = "id_File";
  control("QXIDM_101")->Execute();
  EXPECT_EQ(log.take(), QStringList{"Click QXIDM_101"});
  EXPECT_EQ(commandBarsState().gExecutedMenuPopupName, "id_File");
  EXPECT_EQ(commandBarsState().gExecutedToolName, "QXIDM_101");
  EXPECT_FALSE(commandBarsState().gMenusDirty);

  control("QXIDM_300")->setTextFromView("typed", 0);
  control("QXIDM_300")->Execute();
  EXPECT_EQ(log.take(), QStringList{"Click QXIDM_300"});
  EXPECT_EQ(tools()->item("QXIDM_300")->Text(), "typed");
  EXPECT_TRUE(commandBarsState().gMenusDirty);

  // A combo's text goes into the tool, its list index does not (the tool's follows its text).
  commandBarsState().gMenusDirty = false;
  control("QXIDM_301")->setListIndex(2);
  control("QXIDM_301")->setTextFromView("150%", 2);
  control("QXIDM_301")->Execute();
  EXPECT_EQ(log.take(), QStringList{"Click QXIDM_301"});
  EXPECT_EQ(zoom->Text(), "150%");
  EXPECT_EQ(zoom->CBListIndex(), 0);
  EXPECT_TRUE(commandBarsState().gMenusDirty);

  // A control without a name finds its tool through its twin in the catalogue (same type and
  // id); without a twin nothing is raised.
  bars->ActiveMenuBar()->Controls()->Add(qx::ui::ControlButton, 101, "New")->Execute();
  bars->ActiveMenuBar()->Controls()->Add(qx::ui::ControlEdit, 101, "Not a twin")->Execute();
  bars->ActiveMenuBar()->Controls()->Add(qx::ui::ControlButton, 999, "Nobody")->Execute();
  EXPECT_EQ(log.take(), QStringList{"Click QXIDM_101"});
  EXPECT_EQ(commandBarsState().gExecutedToolName, "");
}

TEST_F(ToolbarTest, TheHideEntryOfAContextPopupHidesTheCommandWithoutClick) {
  EventLog log(atb.get());
  mainTool(101, "QXIDM_101");
  QXToolbarBand* band = toolbarBand("Standard", {"QXIDM_101"});
  CommandBarControl* target = band->Tools()->lookup("QXIDM_101")->Control();

  Ptr<CommandBar> popup = bars->buildContextPopup(target);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(atb->Update());  // the refresh of every control is requested
  EXPECT_EQ(bars->Options()->UpdatePeriod(), 100);
  ASSERT_EQ(popup->Controls()->Count(), 1);
  CommandBarControl* hide = popup->Controls()->Item(1);
  EXPECT_EQ(hide->Id(), 505);
  EXPECT_EQ(hide->Type(), qx::ui::ControlButton);
  EXPECT_EQ(hide->Caption(), LocalString(372));
  EXPECT_FALSE(hide->Caption().isEmpty());

  hide->Execute();
  EXPECT_TRUE(bars->Options()->IsHiddenCommand(101));
  EXPECT_TRUE(log.take().isEmpty());
}

// ---- refresh --------------------------------------------------------------------------------

TEST_F(ToolbarTest, AForcedRefreshPassCoversEveryBarOnceAndEndsAfterAsManyFallsAsBars) {
  // Three listed bars: the menu bar and two toolbars, two controls each.
  Ptr<QXToolbarTool> file = mainTool(201, "id_File", 5, "&File");
  mainTool(202, "id_Edit", 5, "&Edit");
  for (qint32 id : {101, 102, 103, 104}) mainTool(id, QString("QXIDM_%1").arg(id));
  QXToolbarBand* fileBand = bands()->Add("id_File", 2, 201);
  file->setSubBand(fileBand);
  fileBand->Tools()->add(0, "QXIDM_104");
  bars->ActiveMenuBar()->Controls()->Add(qx::ui::ControlButtonPopup, 201, "&File")->setParameter("id_File");
  bars->ActiveMenuBar()->Controls()->Add(qx::ui::ControlButtonPopup, 202, "&Edit")->setParameter("id_Edit");
  QXToolbarBand* standard = toolbarBand("Standard", {"QXIDM_101", "QXIDM_102"});
  toolbarBand("Format", {"QXIDM_103", "QXIDM_101"});
  ASSERT_EQ(bars->Count(), 3);

  // The tools change after their controls were placed.
  tools()->item("QXIDM_101")->setChecked(true);
  tools()->item("QXIDM_102")->setEnabled(false);
  tools()->item("QXIDM_104")->setCaption("&Print");
  CommandBarControl* onStandard = standard->Tools()->lookup("QXIDM_101")->Control();
  CommandBarControl* second = standard->Tools()->lookup("QXIDM_102")->Control();
  CommandBarControl* inMenu = fileBand->Tools()->lookup("QXIDM_104")->Control();

  // Without a request only the controls of pop-up menus are refreshed.
  bars->runUpdatePass();
  EXPECT_FALSE(onStandard->Checked());
  bars->updatePopup(fileBand->Band());
  EXPECT_EQ(inMenu->Caption(), "&Print");

  // A request waits for a control in the first position.
  atb->setUpdate(true);
  EXPECT_EQ(bars->Options()->UpdatePeriod(), 100);
  emit bars->Update(ObjectRef(second));
  EXPECT_TRUE(second->Enabled());
  EXPECT_TRUE(atb->Update());

  // The pass: every control of every bar; it falls twice within the first round ...
  bars->runUpdatePass();
  EXPECT_TRUE(onStandard->Checked());
  EXPECT_FALSE(second->Enabled());
  EXPECT_FALSE(atb->Update());
  EXPECT_EQ(bars->Options()->UpdatePeriod(), 100);
  // ... and ends at the third fall, at the start of the next round, without refreshing.
  tools()->item("QXIDM_101")->setChecked(false);
  bars->runUpdatePass();
  EXPECT_EQ(bars->Options()->UpdatePeriod(), 600000);
  EXPECT_TRUE(onStandard->Checked());
  bars->runUpdatePass();
  EXPECT_TRUE(onStandard->Checked());

  // Nothing at all while the user interface is held back.
  commandBarsState().gMenuUpdateBusy = true;
  tools()->item("QXIDM_104")->setCaption("&Print...");
  bars->updatePopup(fileBand->Band());
  EXPECT_EQ(inMenu->Caption(), "&Print");
  commandBarsState().gMenuUpdateBusy = false;
  bars->updatePopup(fileBand->Band());
  EXPECT_EQ(inMenu->Caption(), "&Print...");

  // Setting Update False slows the period but does not end a running pass.
  atb->setUpdate(true);
  bars->runUpdatePass();
  atb->setUpdate(false);
  EXPECT_EQ(bars->Options()->UpdatePeriod(), 600000);
  tools()->item("QXIDM_101")->setChecked(false);
  emit bars->Update(ObjectRef(onStandard));
  EXPECT_FALSE(onStandard->Checked());
}

// A requested refresh shows the tools' new states on the next turn of the event loop, not an
// update period (100 ms) later: what a click changed in the tools is painted with the click.
TEST_F(ToolbarTest, ARequestedRefreshRunsOnTheNextTurnNotAPeriodLater) {
  qx::ui::ManualClock clock;
  for (qint32 id : {101, 102}) mainTool(id, QString("QXIDM_%1").arg(id));
  QXToolbarBand* standard = toolbarBand("Standard", {"QXIDM_101", "QXIDM_102"});
  CommandBarControl* first = standard->Tools()->lookup("QXIDM_101")->Control();
  CommandBarControl* second = standard->Tools()->lookup("QXIDM_102")->Control();
  tools()->item("QXIDM_101")->setChecked(true);
  tools()->item("QXIDM_102")->setEnabled(false);

  // Refused while a tool-state pass runs (it is left to the period), taken on the next turn.
  commandBarsState().gMenuUpdateBusy = true;
  atb->setUpdate(true);
  clock.advance(1);
  EXPECT_TRUE(second->Enabled());
  commandBarsState().gMenuUpdateBusy = false;
  atb->setUpdate(true);
  EXPECT_TRUE(second->Enabled());  // not within the call: the pass that asked is still running
  clock.advance(1);
  EXPECT_TRUE(first->Checked());
  EXPECT_FALSE(second->Enabled());
  EXPECT_FALSE(atb->Update());
}

TEST_F(ToolbarTest, ComboControlsTakeTheToolsTextOrListIndexByTheirStyle) {
  const struct {
    bool dropDownListStyle;
    const char* toolText;
    qint32 toolIndex;
    const char* controlText;
    qint32 controlIndex;
  } cases[] = {
      {true, "75%", 0, "75%", 0},    // a box that can be typed in shows any text
      {true, "", 2, "100%", 2},      // no text: the list index
      {false, "200%", 0, "200%", 3},  // a pure list selects the item of the text
      {false, "", 1, "50%", 1},
  };
  Ptr<QXToolbarTool> zoom = mainTool(301, "QXIDM_301", 2);
  for (const char* z : {"50%", "100%", "200%"}) zoom->CBListAddItem(z);
  QXToolbarBand* fileBand = bands()->Add("id_View", 2, 202);
  fileBand->Tools()->add(0, "QXIDM_301");
  CommandBarControl* box = fileBand->Tools()->lookup("QXIDM_301")->Control();
  for (const auto& c : cases) {
    box->setDropDownListStyle(c.dropDownListStyle);
    box->setListIndex(0);
    box->setText(QString());
    zoom->setCBListIndex(c.toolIndex);
    if (*c.toolText) zoom->setText(c.toolText);
    bars->updatePopup(fileBand->Band());
    EXPECT_EQ(box->Text(), c.controlText) << c.dropDownListStyle << c.toolText;
    EXPECT_EQ(box->ListIndex(), c.controlIndex) << c.dropDownListStyle << c.toolText;
  }
}

// ---- selection ------------------------------------------------------------------------------

TEST_F(ToolbarTest, SelectionRecordsTheOutermostShellPopupAbove) {
  // id_File (11001) > id_Recent (11002) > 11003 and the engine command 57; id_Draw (11010) >
  // id_DrawLine (11011) > 11012.
  using qx::ui::ControlButton;
  using qx::ui::ControlButtonPopup;
  CommandBarControl* fileMenu = bars->ActiveMenuBar()->Controls()->Add(ControlButtonPopup, 11001, "&File");
  fileMenu->setParameter("id_File");
  CommandBarControl* recent = fileMenu->popupBar()->Controls()->Add(ControlButtonPopup, 11002, "Recent");
  recent->setParameter("id_Recent");
  CommandBarControl* recentEntry = recent->popupBar()->Controls()->Add(ControlButton, 11003, "One");
  CommandBarControl* engineCommand = recent->popupBar()->Controls()->Add(ControlButton, 57, "Two");
  CommandBarControl* drawMenu = bars->ActiveMenuBar()->Controls()->Add(ControlButtonPopup, 11010, "&Draw");
  drawMenu->setParameter("id_Draw");
  CommandBarControl* lines = drawMenu->popupBar()->Controls()->Add(ControlButtonPopup, 11011, "Lines");
  lines->setParameter("id_DrawLine");
  CommandBarControl* line = lines->popupBar()->Controls()->Add(ControlButton, 11012, "Line");
  CommandBarControl* plain = bars->ActiveMenuBar()->Controls()->Add(ControlButton, 11020, "Plain");

  const struct {
    CommandBarControl* selected;
    const char* popupName;
  } cases[] = {
      {recentEntry, "id_File"}, {recent, "id_File"}, {fileMenu, "id_File"},  {engineCommand, ""},
      {line, "id_DrawLine"},    {lines, "id_DrawLine"}, {plain, ""},
  };
  for (const auto& c : cases) {
    commandBarsState().gCurrentMenuPopupName = "stale";
    bars->raiseControlSelected(c.selected);
    EXPECT_EQ(commandBarsState().gCurrentMenuPopupName, c.popupName) << c.selected->Caption().toStdString();
  }
  // The name at the time of an execution stays until the next one.
  bars->raiseControlSelected(recentEntry);
  recentEntry->Execute();
  bars->raiseControlSelected(plain);
  EXPECT_EQ(commandBarsState().gExecutedMenuPopupName, "id_File");
  EXPECT_EQ(commandBarsState().gCurrentMenuPopupName, "");
}

// ---- bands ------------------------------------------------------------------------------------

TEST_F(ToolbarTest, BarsWithABandReportOpeningShowingAndHiding) {
  EventLog log(atb.get());
  mainTool(101, "QXIDM_101");
  mainTool(201, "id_File", 5, "&File");
  QXToolbarBand* standard = toolbarBand("Standard", {"QXIDM_101"});
  QXToolbarBand* fileBand = bands()->Add("id_File", 2, 201);
  ASSERT_TRUE(fileBand->Band());
  CommandBar* loose = bars->Add("No band", 0);

  standard->Band()->setVisible(false);
  standard->Band()->setVisible(true);
  bars->raiseInitCommandsPopup(fileBand->Band());
  loose->setVisible(false);
  bars->raiseInitCommandsPopup(loose);
  EXPECT_EQ(log.take(), (QStringList{"BandHide Standard", "BandShow Standard", "PopupBandOpen id_File"}));
}

// ---- keyboard tracking ----------------------------------------------------------------------

TEST_F(ToolbarTest, LeavingABarCopiesTypedTextsIntoToolsThatWantThem) {
  const struct {
    const char* name;
    qint32 kind;
    bool ignoreControlText;
    const char* typed;
    qint32 listIndex;
    const char* text;  // the tool's afterwards
    qint32 toolIndex;
  } cases[] = {
      {"QXIDM_300", 3, false, "find me", 0, "find me", 0},
      {"QXIDM_301", 2, false, "100%", 2, "100%", 2},  // both the text and the list index
      {"QXIDM_302", 2, false, "150%", 0, "150%", 0},  // typed, in no list: the text stays
      {"QXIDM_303", 2, true, "100%", 2, "", 0},       // the tool ignores its control's text
      {"QXIDM_304", 3, true, "x", 0, "", 0},
  };
  QStringList names;
  for (const auto& c : cases) {
    Ptr<QXToolbarTool> tool = mainTool(QString(c.name).mid(6).toInt(), c.name, c.kind);
    tool->setIgnoreControlText(c.ignoreControlText);
    if (c.kind == 2)
      for (const char* z : {"50%", "100%", "200%"}) tool->CBListAddItem(z);
    names << c.name;
  }
  QXToolbarBand* band = toolbarBand("Search", names);
  bars->setTrackingBar(band->Band());
  for (const auto& c : cases) band->Tools()->lookup(c.name)->Control()->setTextFromView(c.typed, c.listIndex);
  EXPECT_FALSE(commandBarsState().gMenusDirty);
  bars->setTrackingBar(nullptr);
  for (const auto& c : cases) {
    EXPECT_EQ(tools()->item(c.name)->Text(), c.text) << c.name;
    EXPECT_EQ(tools()->item(c.name)->CBListIndex(), c.toolIndex) << c.name;
  }
  EXPECT_TRUE(commandBarsState().gMenusDirty);

  // The bar is forgotten once harvested: leaving again changes nothing.
  commandBarsState().gMenusDirty = false;
  tools()->item("QXIDM_300")->setText("changed");
  bars->setTrackingBar(nullptr);
  emit bars->TrackingModeChanged(ObjectRef(Ptr<CommandBar>(band->Band())), false);
  EXPECT_EQ(tools()->item("QXIDM_300")->Text(), "changed");
  EXPECT_FALSE(commandBarsState().gMenusDirty);
}

TEST_F(ToolbarTest, TheWorkReferenceComboTellsTheMainWindowAtEveryLeaveUntilAnotherToolIsTracked) {
  mainTool(10055, "QXIDM_10055", 2);
  mainTool(300, "QXIDM_300", 3);
  QXToolbarBand* workReference = toolbarBand("Work Reference", {"QXIDM_10055"});
  QXToolbarBand* search = toolbarBand("Search", {"QXIDM_300"});
  const auto enter = [&](QXToolbarBand* band, const char* name) {
    if (name) bars->raiseControlSelected(band->Tools()->lookup(name)->Control());
    bars->setTrackingBar(band->Band());
  };

  enter(workReference, "QXIDM_10055");
  EXPECT_EQ(atb->trackedToolName(), "QXIDM_10055");
  bars->setTrackingBar(nullptr);
  EXPECT_EQ(engine->mainWindowRequests, QStringList{"OSLCCR2_Change"});
  // A bar entered with nothing selected keeps the name.
  search->Band()->setSelectedControl(nullptr);
  enter(search, nullptr);
  bars->setTrackingBar(nullptr);
  EXPECT_EQ(engine->mainWindowRequests.size(), 2);
  enter(search, "QXIDM_300");
  bars->setTrackingBar(nullptr);
  EXPECT_EQ(engine->mainWindowRequests.size(), 2);
  EXPECT_EQ(atb->trackedToolName(), "QXIDM_300");
}

// ---- the toolbar pop-up -----------------------------------------------------------------------

TEST_F(ToolbarTest, TheToolbarPopupGetsTheResetEntryAndTheProgramsCustomizeEntry) {
  bars->DesignerControls()->Add(qx::ui::ControlButton, qx::ui::CustomizeCommandId, "Customize")->setVisible(false);
  mainTool(10008, "QXIDM_10008", 0, "&Customize...");
  mainTool(10009, "QXIDM_10009", 0, "&Reset Toolbars");
  toolbarBand("Standard", {"QXIDM_10008"});

  Ptr<CommandBar> popup = bars->buildToolbarPopup(bars->ActiveMenuBar());
  QStringList entries;
  for (const auto& c : popup->controls())
    entries << QStringLiteral("%1%2%3").arg(c->BeginGroup() ? "|" : "", QString::number(c->Id()), c->Visible() ? "" : " hidden");
  EXPECT_EQ(entries, (QStringList{"0", "|35001 hidden", "|10009", "|10008"}));
  EXPECT_TRUE(tools()->item("QXIDM_10008")->Visible());

  // Without the kit's entry only -QAReporting says so; the reset entry is still appended.
  commandLineOptions().gQAReporting = true;
  Ptr<CommandBar> bare = bars->createPopupBar("Toolbars");
  emit bars->CustomizePopupBuilt(ObjectRef(Ptr<CommandBar>(bars->ActiveMenuBar())), ObjectRef(bare));
  EXPECT_EQ(messages(), QStringList{"The Customize tool of the command bars was not found"});
  ASSERT_EQ(bare->Controls()->Count(), 1);
  EXPECT_EQ(bare->Controls()->Item(1)->Id(), 10009);
}
