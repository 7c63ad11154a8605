// Bands and the bands collection: types and docking areas, adding (also from a toolbar file),
// finding and removing bands, tools below a band, replacing and unchecking tools, and the
// default layout of the standard toolbars.
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/commandbars/CommandBars.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;
using qx::ui::CommandBar;
using qx::ui::CommandBarControl;

namespace {

// Names in band order, read by position from 0, so a comparison with the result checks the order
// as well as the content.
QStringList namesOn(QXToolbarBand* band) {
  QStringList names;
  for (qint32 i = 0; i < band->Tools()->Count(); ++i) names << band->Tools()->itemAt(i)->name();
  return names;
}

}  // namespace

// ---- types and docking areas ---------------------------------------------------------------

TEST_F(ToolbarTest, BandTypesFollowTheBarsType) {
  // The type is derived from the bar: the menu bar gives 1, a toolbar 0 and a pop-up bar 2. A band
  // without a bar counts as a pop-up, 2.
  const struct {
    CommandBar* bar;
    qint32 typeX;
  } cases[] = {
      {bars->ActiveMenuBar(), 1},
      {bars->Add("Standard", 0), 0},
      {bars->Add("Popup", qx::ui::PositionPopup), 2},
      {nullptr, 2},
  };
  for (const auto& c : cases) {
    Ptr<QXToolbarBand> band = qx::com::makePtr<QXToolbarBand>();
    band->Init("B", c.bar);
    EXPECT_EQ(band->TypeX(), c.typeX) << (c.bar ? c.bar->Title().toStdString() : "no bar");
    // Setting the type is accepted but has no effect. 5 is none of the expected values, so a
    // stored value would show up in the next check.
    band->setTypeX(5);
    EXPECT_EQ(band->TypeX(), c.typeX);
  }
}

TEST_F(ToolbarTest, DockingAreasAreFlagsOfTheBarsPosition) {
  // For positions 0 to 5 the area is 1 shifted left by the position, so 3 gives 8. A position
  // outside that range, such as 9, gives 1, the same as the top.
  const struct {
    qint32 position, area;
  } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {9, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DockingAreaForPosition(c.position), c.area) << c.position;
    // Position 9 shares area 1 with position 0, so the way back can only be checked up to 5.
    if (c.position <= 5) {
      EXPECT_EQ(PositionForDockingArea(c.area), c.position) << c.area;
    }
  }
  // None of these is a single flag in the range 1 to 32: 3 combines two flags and 64 lies one past
  // the last. They give position 0.
  for (qint32 other : {0, 3, 64, -1}) EXPECT_EQ(PositionForDockingArea(other), 0) << other;

  QXToolbarBand* band = bands()->Add("Standard", 0);
  band->setDockingArea(8);
  EXPECT_EQ(band->Band()->Position(), qx::ui::PositionRight);
  EXPECT_EQ(band->DockingArea(), 8);
  band->setDockingArea(3);  // not a single flag: the top
  EXPECT_EQ(band->DockingArea(), 1);
}

TEST_F(ToolbarTest, ABandWithoutABarAnswersDefaults) {
  Ptr<QXToolbarBand> band = qx::com::makePtr<QXToolbarBand>();
  // Without a bar the setters do nothing and do not fail, and the getters answer fixed values:
  // visible, the band's name as caption, and area 32, which is the flag of position 5.
  band->Init("Lost", nullptr);
  band->setVisible(false);
  band->setCaption("Other");
  band->setDockingArea(2);
  band->setIsCustomizable(true);
  band->setCloseable(true);
  band->Refresh();
  EXPECT_TRUE(band->Visible());
  EXPECT_EQ(band->Caption(), "Lost");
  EXPECT_EQ(band->DockingArea(), 32);
  EXPECT_FALSE(band->IsCustomizable());
  EXPECT_FALSE(band->Closeable());
  EXPECT_FALSE(band->Wrappable());
  EXPECT_EQ(band->BarID(), 0);
  EXPECT_EQ(band->Tools()->Count(), 0);
  // Customizable needs the bar and raises an error without one, whereas IsCustomizable above
  // answers false. The two are not interchangeable for a band whose bar may be absent.
  EXPECT_EQ(errorOf([&] { band->Customizable(); }), qx::com::ObjectVariableNotSet);

  QXToolbarBand* withBar = bands()->Add("Standard", 0);
  // Wrappable stays false even when there is a bar to set it on, unlike the two settings that
  // follow, which reach the bar.
  withBar->setWrappable(true);
  EXPECT_FALSE(withBar->Wrappable());
  withBar->setCloseable(false);
  withBar->setIsCustomizable(false);
  EXPECT_FALSE(withBar->Band()->Closeable());
  EXPECT_FALSE(withBar->Customizable());
  EXPECT_EQ(withBar->Caption(), "Standard");
  EXPECT_EQ(withBar->BarID(), withBar->Band()->BarID());
}

// ---- adding --------------------------------------------------------------------------------

TEST_F(ToolbarTest, AddGivesAnExistingBandWhateverItsType) {
  QXToolbarBand* standard = bands()->Add("Standard", 0);
  EXPECT_EQ(standard->Band()->Title(), "Standard");
  EXPECT_TRUE(standard->Band()->isListed());
  EXPECT_EQ(qx::ui::CommandBarsGlobalSettings::instance()->property("BandName").toString(), "Standard");
  // The name lookup ignores case and comes before the type and id are used. Asking for a pop-up
  // with id 77 therefore gives back the toolbar band, and neither a band nor a bar is added.
  EXPECT_EQ(bands()->Add("standard", 2, 77), standard);
  EXPECT_EQ(bands()->Count(), 1);
  EXPECT_EQ(bars->Count(), 2);  // the menu bar and Standard

  // The main menu's name gives the menu bar; any other menu-bar band a new bar.
  QXToolbarBand* menu = bands()->Add(LocalString(55910), 1);
  EXPECT_EQ(menu->BandName(), "Main Menu");
  EXPECT_EQ(menu->Band(), bars->ActiveMenuBar());
  EXPECT_NE(bands()->Add("Other Menu", 1)->Band(), bars->ActiveMenuBar());
}

TEST_F(ToolbarTest, PopupBandsNeedAToolId) {
  bands()->Add("id_File", 2, 201);
  for (bool qa : {false, true}) {
    // Messages recorded in one pass must not count in the next. Both calls fail in either pass,
    // but only QA reporting shows a box for them, hence 2 or 0.
    qx::win::MessageBoxService::reset();
    commandLineOptions().gQAReporting = qa;
    // The missing id is refused before the name is looked up, the opposite of what a toolbar band
    // gets when its name is taken.
    EXPECT_FALSE(bands()->Add("id_File", 2, 0));  // even though the band exists
    EXPECT_FALSE(bands()->Add("id_Edit", 2, 0));
    EXPECT_EQ(messages().size(), qa ? 2 : 0);
  }
  // This reads the messages of the last pass, so it depends on true being the second value of the
  // loop.
  EXPECT_EQ(messages().first(), "Toolbar error - MUST SPECIFY A TOOL ID FOR POPUPS");
  EXPECT_EQ(bands()->Count(), 1);
}

TEST_F(ToolbarTest, APopupBandGetsAPopupControlThatItsToolTakesOver) {
  QXToolbarBand* file = bands()->Add("id_File", 2, 201);
  // The fourth argument chooses the kind of control: left out, as for id_File, it gives a plain
  // pop-up button, and 1 gives a split button.
  QXToolbarBand* split = bands()->Add("id_Split", 2, 202, 1);
  CommandBarControl* fileControl = bars->DesignerControls()->Find(qx::ui::ControlAny, 201);
  ASSERT_TRUE(fileControl);
  EXPECT_EQ(fileControl->Type(), qx::ui::ControlButtonPopup);
  EXPECT_EQ(fileControl->Caption(), "id_File");
  // The control is made for the band before its tool exists. Its Parameter stays empty until the
  // tool of the same id arrives and writes its name there.
  EXPECT_EQ(fileControl->Parameter(), "");
  EXPECT_EQ(file->Band(), fileControl->popupBar());
  EXPECT_EQ(file->TypeX(), 2);
  EXPECT_EQ(bars->DesignerControls()->Find(qx::ui::ControlAny, 202)->Type(), qx::ui::ControlSplitButtonPopup);
  EXPECT_EQ(split->TypeX(), 2);

  // The pop-up tool of that id takes the control over and names it.
  Ptr<QXToolbarTool> tool = tools()->add(201, "id_File", true);
  EXPECT_EQ(tool->Control(), fileControl);
  EXPECT_EQ(fileControl->Parameter(), "id_File");
  EXPECT_EQ(bars->DesignerControls()->Count(), 2);
  // A band made again for a named pop-up control uses that control.
  bands()->Remove("id_File");
  // Removing the band took the control of id 201 with it; the one left is the split button 202.
  EXPECT_EQ(bars->DesignerControls()->Count(), 1);
  tools()->RemoveAll();
  CommandBarControl* named = bars->DesignerControls()->Add(qx::ui::ControlButtonPopup, 203, "&View");
  named->setParameter("id_View");
  // The control is matched by its Parameter, not by id: the control has id 203 and the call passes
  // 999, yet the existing pop-up bar is used.
  EXPECT_EQ(bands()->Add("id_View", 2, 999)->Band(), named->popupBar());
}

TEST_F(ToolbarTest, TheToolCheckHearsOfPopupBandsWithCommandIds) {
  // The hook is tested with the switch on, so the bands that are not reported below are held back
  // by their id, name or type and not by the switch.
  commandLineOptions().gToolCheck = true;
  bands()->Add("id_File", 2, 201);
  bands()->Add("id_Draw", 2, 12000);       // a shell-internal id
  bands()->Add("id_None", 2, 35001);       // an id without a command
  bands()->Add("COLOR_Fill", 2, 1600);      // a colour picker
  bands()->Add("Standard", 0);              // not a pop-up band
  EXPECT_EQ(toolCheck->calls, QStringList{"AddBand id_File"});
}

TEST_F(ToolbarTest, AddFromFileBindsBandsToTheBarsThatExist) {
  CommandBar* bar = bars->Add("Standard Bar", 0);
  CommandBarControl* popup = bars->DesignerControls()->Add(qx::ui::ControlButtonPopup, 301, "&File");
  popup->setParameter("id_File");

  // A toolbar band is tied to the bar whose title equals the second argument, while a pop-up band
  // is tied to the control whose Parameter equals the band name.
  QXToolbarBand* standard = bands()->AddFromFile("Standard", "Standard Bar", false);
  EXPECT_EQ(standard->Band(), bar);
  EXPECT_EQ(bands()->AddFromFile("STANDARD", "Other", true), standard);  // existing: unchanged
  EXPECT_EQ(standard->Caption(), "Standard Bar");
  EXPECT_EQ(bands()->AddFromFile("id_File", "File", true)->Band(), popup->popupBar());
  // The title from the file is written to the pop-up bar; the band keeps id_File as its name.
  EXPECT_EQ(popup->popupBar()->Title(), "File");
  EXPECT_EQ(bands()->AddFromFile(LocalString(55910), "Menu Bar", false)->Band(), bars->ActiveMenuBar());
  // A toolbar band whose bar is not found is still made, only without a bar, so callers must check
  // Band() before using it. Its caption falls back to the band name.
  QXToolbarBand* lost = bands()->AddFromFile("Lost", "No Such Bar", false);
  ASSERT_TRUE(lost);
  EXPECT_FALSE(lost->Band());
  EXPECT_EQ(lost->Caption(), "Lost");

  for (bool qa : {false, true}) {
    qx::win::MessageBoxService::reset();
    commandLineOptions().gQAReporting = qa;
    // A pop-up band without a control is not made at all and the result is null, unlike the
    // toolbar band above. The message depends on QA reporting, the null result does not.
    EXPECT_FALSE(bands()->AddFromFile("id_Empty", "Empty", true));
    EXPECT_EQ(messages(), qa ? QStringList({"A popup band is being added which has no tool - it may be empty\r\nid_Empty"})
                             : QStringList());
  }
  // Standard, id_File, the main menu and Lost. The second call for STANDARD and both tries with
  // id_Empty added nothing.
  EXPECT_EQ(bands()->Count(), 4);
}

// ---- finding and removing ------------------------------------------------------------------

TEST_F(ToolbarTest, BandsAreFoundByNameInAnyCaseByPositionAndByExactTitle) {
  QXToolbarBand* standard = bands()->Add("Standard", 0);
  QXToolbarBand* zoom = bands()->Add("Zoom", 0);
  QXToolbarBand* numbered = bands()->Add("7", 0);
  EXPECT_EQ(bands()->Item("ZOOM"), zoom);
  EXPECT_EQ(bands()->Item(0), standard);
  // A text that reads as a number is taken as a position from 0. With three bands "2" gives the
  // third, which is named 7, while "7" is out of range although a band has that name.
  EXPECT_EQ(bands()->Item("2"), numbered);
  EXPECT_EQ(errorOf([&] { bands()->Item("7"); }), qx::com::SubscriptOutOfRange);  // a position, not a name
  EXPECT_EQ(errorOf([&] { bands()->Item("Missing"); }), qx::com::InvalidProcedureCall);
  EXPECT_EQ(qx::com::get(qx::com::call(bands(), "", {"zoom"}), "BandName").toString(), "Zoom");

  zoom->setCaption("Zoom Bar");
  // The title lookup compares the current caption and respects case. After setCaption the old text
  // Zoom finds nothing here, while Item still finds the band by that name.
  EXPECT_EQ(bands()->GetBandFromCommandBarTitle("Zoom Bar"), zoom);
  EXPECT_FALSE(bands()->GetBandFromCommandBarTitle("zoom bar"));
  EXPECT_FALSE(bands()->GetBandFromCommandBarTitle("Zoom"));
  EXPECT_EQ(qx::com::enumerate(qx::com::toVariant(Ptr<QXToolbarBands>(bands()))).size(), 3);
}

TEST_F(ToolbarTest, RemoveTakesPopupBandsAlwaysAndOtherBandsOnlyWithTheirBar) {
  Ptr<QXToolbarBand> standard(bands()->Add("Standard", 0));  // held: Remove lets go of it
  bands()->Add("id_File", 2, 201);
  tools()->add(201, "id_File", true);  // names the pop-up control
  bands()->Add("Zoom", 0);

  bands()->Remove("Standard", false);  // a toolbar band without deleteBar: nothing changes
  EXPECT_EQ(bands()->Count(), 3);
  EXPECT_TRUE(standard->Band()->isListed());

  bands()->Remove("ID_FILE", false);  // a pop-up band goes, with its pop-up control
  EXPECT_EQ(bands()->Count(), 2);
  // The control went although deleteBar was false; for pop-up bands that argument makes no
  // difference.
  EXPECT_FALSE(bars->DesignerControls()->Find(qx::ui::ControlAny, 201));

  bands()->Remove("0", true);  // a numeric text is a position: Standard, with its bar
  EXPECT_EQ(bands()->Count(), 1);
  EXPECT_TRUE(standard->Band()->isDeleted());
  // An unknown name or a position past the end is ignored without an error, whereas Item raises
  // one for the same input.
  bands()->Remove("Missing", true);
  bands()->Remove(5, true);
  EXPECT_EQ(bands()->Item(0)->BandName(), "Zoom");
}

TEST_F(ToolbarTest, FindToolInSubBandsReportsThePopupToolAbove) {
  // Menu: A, id_File -> (B, id_Recent -> (C))
  for (auto [id, name, kind] : {std::tuple{0, "A", 0}, {0, "B", 0}, {0, "C", 0}, {401, "id_File", 5},
                                {402, "id_Recent", 5}})
    mainTool(id, name, kind);
  QXToolbarBand* file = bands()->Add("id_File", 2, 401);
  QXToolbarBand* recent = bands()->Add("id_Recent", 2, 402);
  // The search goes down through the sub-band set on the main tool, so these links must be made as
  // well as the bands themselves.
  tools()->item("id_File")->setSubBand(file);
  tools()->item("id_Recent")->setSubBand(recent);
  file->Tools()->add(0, "B");
  file->Tools()->add(402, "id_Recent");
  recent->Tools()->add(0, "C");
  QXToolbarBand* menu = toolbarBand("Menu", {"A", "id_File"});

  Ptr<QXToolbarTool> parent = tools()->item("A");  // a stale value is cleared
  Ptr<QXToolbarTool> hit = menu->findToolInSubBands("A", &parent, false);
  EXPECT_EQ(hit->name(), "A");
  // A tool found on the band itself has no pop-up above it, so the parent is set to null and the
  // old value is not kept.
  EXPECT_FALSE(parent);
  hit = menu->findToolInSubBands("C", &parent, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Control()->parentBar(), recent->Band());
  ASSERT_TRUE(parent);
  // C sits two levels down, under id_File and then id_Recent. The parent reported is the tool on
  // the band where the search began, not the pop-up directly above C.
  EXPECT_EQ(parent->name(), "id_File");
  EXPECT_EQ(parent->Control()->parentBar(), menu->Band());
  EXPECT_FALSE(menu->findToolInSubBands("D", &parent, false));
  EXPECT_FALSE(parent);

  // The late-bound form hands the parent back through a variant, which starts empty here; the
  // result must match that of the typed form.
  QVariant lateParent;
  const qx::com::ObjectRef late = menu->FindToolInSubBands("B", lateParent, false);
  EXPECT_EQ(late.as<QXToolbarTool>()->name(), "B");
  EXPECT_EQ(qx::com::toPtr<QXToolbarTool>(lateParent)->name(), "id_File");
}

// ---- replacing and unchecking ---------------------------------------------------------------

TEST_F(ToolbarTest, ReplaceToolsCopiesTheOtherBandExceptTwoIds) {
  for (auto [id, name] : {std::pair{501, "A"}, {9400, "Skip1"}, {502, "B"}, {9401, "Skip2"}, {503, "Old"}})
    mainTool(id, name);
  QXToolbarBand* source = toolbarBand("Source", {"A", "Skip1", "B", "Skip2"});
  // Icon and style are set on the source band's own B, not on the main tool, so finding them on
  // the target shows that the settings of a band's tool are copied too.
  source->Tools()->lookup("B")->Control()->setIconId(777);
  source->Tools()->lookup("B")->setStyle(3);
  QXToolbarBand* target = toolbarBand("Target", {"Old"});

  target->ReplaceTools(nullptr);
  EXPECT_EQ(namesOn(target), QStringList{"Old"});
  // The target is emptied first, so Old goes, and then the source's tools are added in order
  // without ids 9400 and 9401. Passing null leaves the target as it was.
  target->ReplaceTools(source);
  EXPECT_EQ(namesOn(target), QStringList({"A", "B"}));
  Ptr<QXToolbarTool> b = target->Tools()->lookup("B");
  EXPECT_EQ(b->Control()->IconId(), 777);
  EXPECT_EQ(b->Style(), 3);
  EXPECT_EQ(namesOn(source).size(), 4);
}

TEST_F(ToolbarTest, UncheckAllClearsTheBandAndMarksTheToolsBelow) {
  // Draw: P1, P2, id_Shapes -> (S1, S2)
  for (auto [id, name, kind] : {std::tuple{701, "P1", 0}, {702, "P2", 0}, {703, "S1", 0}, {704, "S2", 0},
                                {705, "id_Shapes", 5}})
    mainTool(id, name, kind);
  QXToolbarBand* shapes = bands()->Add("id_Shapes", 2, 705);
  tools()->item("id_Shapes")->setSubBand(shapes);
  shapes->Tools()->add(0, "S1");
  shapes->Tools()->add(0, "S2");

  const struct {
    bool firstOnly;
    QStringList pending;  // check requests of the tools below
    QStringList unchecked;
  } cases[] = {
      {false, {"Check S1 0", "Check S2 0"}, {"P1", "P2", "id_Shapes"}},
      {true, {}, {"P1"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstOnly);
    engine->checkRequests.clear();
    // A new band for each case, Draw1 and then Draw2, so that tools left unchecked by one case do
    // not affect the next.
    QXToolbarBand* draw = toolbarBand(QString("Draw%1").arg(++n), {"P1", "P2", "id_Shapes"});
    for (qint32 i = 0; i < 3; ++i) {
      // The tool on the band and its main tool are both checked beforehand, so the comparison
      // below shows that the two are changed together.
      draw->Tools()->itemAt(i)->setChecked(true);
      draw->Tools()->itemAt(i)->mainTool()->setChecked(true);
    }
    QVariant collected;
    draw->UncheckAll(-1, c.firstOnly, 2, collected);
    EXPECT_EQ(engine->checkRequests, c.pending);
    QStringList unchecked;
    for (qint32 i = 0; i < 3; ++i) {
      Ptr<QXToolbarTool> tool = draw->Tools()->itemAt(i);
      EXPECT_EQ(tool->Checked(), tool->mainTool()->Checked()) << tool->name().toStdString();
      if (!tool->Checked()) unchecked << tool->name();
    }
    EXPECT_EQ(unchecked, c.unchecked);
    // UncheckAll puts a collection into the variant. It holds the band's own unchecked tools, 3 or
    // 1; S1 and S2 are not counted, as they are only requested from the engine.
    EXPECT_EQ(qx::com::toPtr<qx::com::Collection>(collected)->Count(), c.unchecked.size());
  }

  // With the first tool a pop-up, firstOnly goes down to the first tool of the band below.
  engine->checkRequests.clear();
  QXToolbarBand* nested = toolbarBand("Nested", {"id_Shapes", "P1"});
  QVariant collected;
  nested->UncheckAll(-1, true, 2, collected);
  // Only S1 is requested: the search for the first tool stops there and does not go on to S2.
  EXPECT_EQ(engine->checkRequests, QStringList{"Check S1 0"});
}

// ---- the default layout ----------------------------------------------------------------------

TEST_F(ToolbarTest, TheDefaultLayoutDocksTheStandardToolbarsSideBySide) {
  bands()->ConfigureDefaultBandLayout();  // none of the bars: nothing, no message
  EXPECT_TRUE(messages().isEmpty());

  // Titles are the US-English texts; "Zoom" is missing, so Search stays where it is.
  QList<CommandBar*> made;
  for (const char* title : {"Standard", "Diagram", "Edit", "Search", "Visual Basic"})
    made << bars->Add(title, 0);
  for (CommandBar* b : made) b->Controls()->Add(qx::ui::ControlButton, 1, "x");
  bars->RecalcLayout();
  const auto rect = [](CommandBar* b) {
    QVariant l, t, r, bt;
    b->GetWindowRect(l, t, r, bt);
    // QRect counts its bottom-right corner as inside, so 1 is taken from the right and bottom
    // edges. A bar from 0 to 100 gives right() 99, and a neighbour starting at 100 passes the
    // comparisons below.
    return QRect(QPoint(l.toInt(), t.toInt()), QPoint(r.toInt() - 1, bt.toInt() - 1));
  };
  bands()->ConfigureDefaultBandLayout();
  bars->RecalcLayout();
  const QRect standard = rect(made[0]), diagram = rect(made[1]), edit = rect(made[2]), macros = rect(made[4]);
  EXPECT_EQ(diagram.top(), standard.top());
  EXPECT_GE(diagram.left(), standard.right());
  EXPECT_EQ(edit.top(), standard.top());
  EXPECT_GE(edit.left(), diagram.right());
  EXPECT_EQ(macros.top(), standard.top());
  EXPECT_GE(macros.left(), edit.right());
  EXPECT_NE(rect(made[3]).top(), standard.top());
  EXPECT_TRUE(messages().isEmpty());
}
