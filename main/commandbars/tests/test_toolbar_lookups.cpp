// The toolbar's lookups (names, ids, the selected control of the keyboard-tracking bar), its
// recalculation switch, and what it shows outside the menus and toolbars: bands as pop-ups,
// the workspace tab pop-up, running a tool by id, the Customize dialog, the theme and the font.
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CustomizeDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <memory>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::ui::CommandBar;
using qx::ui::CommandBarControl;

namespace {

// The entries of a menu as the user sees them: captions, "-" for a separator, "Caption[...]"
// for a sub-menu.
QStringList entriesOf(QMenu* menu) {
  QStringList entries;
  for (QAction* a : menu->actions()) {
    // Hidden entries are skipped before the separator test, so a hidden separator leaves no "-" in
    // the list.
    if (!a->isVisible()) continue;
    if (a->isSeparator())
      entries << "-";
    else if (QMenu* sub = a->menu()) {
      emit sub->aboutToShow();  // sub-menus fill as they open
      // The sub-menu is read by the same function, so deeper levels nest in the brackets, as in
      // "More[Five]".
      entries << a->text() + "[" + entriesOf(sub).join(",") + "]";
      emit sub->aboutToHide();
    }
    else
      entries << a->text();
  }
  return entries;
}

// Answers the next pop-up: records its entries, then runs the entry with that text (none: closes).
std::shared_ptr<QStringList> answerNextPopup(const QString& choose = QString()) {
  // The handler runs after this function has returned, so the list is shared between the handler
  // and the caller. It stays empty until a pop-up opens, and the caller reads it only after the
  // call that shows one.
  auto seen = std::make_shared<QStringList>();
  qx::ui::CommandBars::onNextPopupMenu([seen, choose](QMenu* menu) {
    *seen = entriesOf(menu);
    // Separators usually have an empty text, so without the isEmpty test a call that chooses
    // nothing would trigger them.
    for (QAction* a : menu->actions())
      if (!choose.isEmpty() && a->text() == choose) a->trigger();
    menu->close();
  });
  return seen;
}

// Drops pop-up handlers that no pop-up used.
int dropUnusedPopupHandlers() {
  int dropped = 0;
  // The loop ends because taking a handler removes it from the pending ones. The count returned
  // lets a test prove that no pop-up opened: with one handler queued and no menu shown, the result
  // is 1.
  while (qx::ui::CommandBars::pendingPopupHandlers() > 0) {
    qx::ui::CommandBars::takePopupHandler();
    ++dropped;
  }
  return dropped;
}

// Collects the names of the tools for which Click is raised while the action runs, in the order of
// the events. A Click that carries no tool is recorded as "<nothing>", so it still counts as an
// event.
QStringList clicks(QXToolbar* atb, QObject* context, std::function<void()> action) {
  QStringList names;
  auto connection = qx::com::connectEvent(atb, &QXToolbar::Click, context, [&](ObjectRef tool) {
    names << (tool ? tool.as<QXToolbarTool>()->name() : QString("<nothing>"));
  });
  action();
  // The slot writes to the local list by reference, so the connection must end before this
  // function returns. A later Click would otherwise write to a dead list.
  QObject::disconnect(connection);
  return names;
}

}  // namespace

// ---- lookups --------------------------------------------------------------------------------

TEST_F(ToolbarTest, NamesAndIdsAreFoundInTheCatalogueExactly) {
  mainTool(101, "QXIDM_101");
  mainTool(102, "QXIDM_102");
  // An id of 0 means that the name is unknown. The comparison here is case-sensitive, whereas the
  // lookup of the main collection also accepts "qxidm_102".
  EXPECT_EQ(atb->GetIDFromName("QXIDM_102"), 102);
  EXPECT_EQ(atb->GetIDFromName("qxidm_102"), 0);
  EXPECT_EQ(atb->GetIDFromName("QXIDM_999"), 0);
  // Despite its name, GetToolFromName returns the catalogue's control and not the QXToolbarTool
  // around it.
  EXPECT_EQ(atb->GetToolFromName("QXIDM_101"), tools()->item("QXIDM_101")->Control());
  EXPECT_EQ(atb->GetToolFromName("Qxidm_101"), nullptr);
  EXPECT_TRUE(atb->IsTool(101));
  EXPECT_FALSE(atb->IsTool(103));
  // Late-bound, as macros and the menu code call them.
  EXPECT_EQ(qx::com::call(atb.get(), "GetIDFromName", {"QXIDM_101"}).toInt(), 101);
  // The collections are made once.
  EXPECT_EQ(atb->Bands(), atb->Bands());
  EXPECT_EQ(atb->Tools(), atb->Tools());
  EXPECT_EQ(atb->ExtensionTools(), atb->ExtensionTools());
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(atb.get(), "ExtensionTools")).get(), atb->ExtensionTools());
  // Localise changes no caption; the docking layout is kept as given.
  tools()->item("QXIDM_101")->setCaption("&New");
  atb->Localise();
  EXPECT_EQ(tools()->item("QXIDM_101")->Caption(), "&New");
  // The dock state is empty until UpdateLastLoadedState has been given a layout.
  EXPECT_EQ(atb->GetDockState(), "");
  atb->UpdateLastLoadedState("layout");
  EXPECT_EQ(atb->GetDockState(), "layout");
  EXPECT_FALSE(atb->IsUserTBFile());
}

// Covers both questions about the tracking bar: whether it takes the keys, and which type its
// selected control has. A tracking bar with nothing selected does take the keys. Combo boxes, edit
// boxes and custom controls leave them alone, so that the user can type.
TEST_F(ToolbarTest, TheSelectedControlOfTheTrackingBarDecidesWhoTakesTheKeys) {
  using namespace qx::ui;
  CommandBar* bar = bars->Add("Boxes", 0);
  // The tool types here are not those of ToolTypeForControlType. A plain pop-up gives -1 in this
  // table but 0 there, and a split button gives -1 although its tool's ControlType is 1. The value
  // -1 also stands for no selection and for no tracking bar.
  const struct {
    int type;  // 0: nothing selected; -1: no bar tracks the keyboard
    bool eating;
    qint32 toolType;
  } cases[] = {
      {-1, false, -1},
      {0, true, -1},
      {ControlButton, true, 0},
      {ControlPopup, true, -1},
      {ControlButtonPopup, true, 5},
      {ControlSplitButtonPopup, true, -1},
      {ControlComboBox, false, 2},
      {ControlEdit, false, 3},
      {ControlCustom, false, 8},
  };
  qint32 id = 500;
  for (const auto& c : cases) {
    bars->setTrackingBar(c.type < 0 ? nullptr : bar);
    // Both 0 and -1 clear the selection, so the control of the case before does not carry over.
    // The controls themselves pile up on the bar, which is why each gets an id of its own, from
    // 501 on.
    bar->setSelectedControl(c.type > 0 ? bar->Controls()->Add(c.type, ++id, "x") : nullptr);
    EXPECT_EQ(atb->IsEatingKeypresses(), c.eating) << c.type;
    EXPECT_EQ(atb->GetCurrentSelectedToolType(), c.toolType) << c.type;
  }
}

TEST_F(ToolbarTest, TheActiveToolIsTheSelectedControlsTool) {
  mainTool(101, "QXIDM_101");
  mainTool(300, "QXIDM_300", 3);
  QXToolbarBand* standard = toolbarBand("Standard", {"QXIDM_101"});
  QXToolbarBand* search = toolbarBand("Search", {"QXIDM_300"});
  // With no selection on the bars and no tracking bar, both calls answer with null.
  EXPECT_EQ(atb->ActiveTool(), nullptr);
  EXPECT_EQ(atb->GetCurrentSelectedTool(), nullptr);

  // No bar tracks the keyboard: the first bar, in order, with a selected control.
  search->Band()->setSelectedControl(search->Tools()->lookup(0)->Control());
  // Search got its selection first, yet the tool on Standard is the active one. The order of the
  // bars decides, not the order in which the selections were made.
  standard->Band()->setSelectedControl(standard->Tools()->lookup(0)->Control());
  EXPECT_EQ(atb->ActiveTool(), tools()->item("QXIDM_101").get());
  // An edit box of a tracking bar: not eating keys, so again the first bar's.
  bars->setTrackingBar(search->Band());
  // The two calls differ here: GetCurrentSelectedTool stays with the tracking bar and gives the
  // edit box, while ActiveTool goes on to the first bar with a selection.
  EXPECT_EQ(atb->GetCurrentSelectedTool(), tools()->item("QXIDM_300").get());
  EXPECT_EQ(atb->ActiveTool(), tools()->item("QXIDM_101").get());
  // A menu that takes the keys: its selected control's tool, or nothing.
  bars->setTrackingBar(standard->Band());
  EXPECT_EQ(atb->ActiveTool(), tools()->item("QXIDM_101").get());
  // Search still has a selected control, but ActiveTool does not fall back to it. A tracking bar
  // that takes the keys has the last word even when nothing is selected on it.
  standard->Band()->setSelectedControl(nullptr);
  EXPECT_EQ(atb->ActiveTool(), nullptr);
}

TEST_F(ToolbarTest, RecalculationCanBeSwitchedOff) {
  int refreshes = 0;
  QObject context;
  // RecalcLayout has no result to test, so the notice from the tab workspace serves as the sign
  // that a recalculation took place.
  bars->TabWorkspace()->addListener(&context, [&] { ++refreshes; });
  EXPECT_TRUE(qx::com::get(atb.get(), "AllowRecalc").toBool());
  atb->setAllowRecalc(false);
  atb->RecalcLayout();
  EXPECT_EQ(refreshes, 0);
  atb->setAllowRecalc(true);  // does not recalculate by itself
  EXPECT_EQ(refreshes, 0);
  atb->RecalcLayout();
  // The count is 1 and not 2: the call made while recalculation was off is dropped, not kept for
  // later.
  EXPECT_EQ(refreshes, 1);
}

// ---- bands as pop-ups -------------------------------------------------------------------------

TEST_F(ToolbarTest, ABandShownAsPopupHoldsItsShownToolsWithTheirSeparators) {
  mainTool(1, "QXIDM_1", 0, "One");
  // A disabled tool is left out of the pop-up altogether, not shown greyed.
  mainTool(2, "QXIDM_2", 0, "Two")->setEnabled(false);
  mainTool(3, "QXIDM_3", 0, "Three");
  mainTool(4, "QXIDM_4", 0, "Four")->setVisible(false);
  mainTool(5, "QXIDM_5", 0, "Five");
  Ptr<QXToolbarTool> hidden = mainTool(11001, "id_Hidden", 5, "Hidden");
  Ptr<QXToolbarTool> more = mainTool(11002, "id_More", 5, "More");
  hidden->setSubBand(bands()->Add("id_Hidden", 2, 11001));
  // The only tool on this band is invisible, so the sub-menu would be empty and its entry is left
  // out of the pop-up.
  bands()->find("id_Hidden")->Tools()->add(0, "QXIDM_4");
  more->setSubBand(bands()->Add("id_More", 2, 11002));
  bands()->find("id_More")->Tools()->add(0, "QXIDM_5");
  more->setEnabled(false);
  QXToolbarBand* context = bands()->Add("id_Context", 2, 11000);
  for (const char* name : {"QXIDM_1", "QXIDM_2", "id_Hidden", "QXIDM_3", "id_More"}) context->Tools()->add(0, name);
  context->Tools()->lookup("QXIDM_2")->setBeginGroup(true);  // passes its separator on
  // The count is compared after each round to show that a pop-up leaves no bar behind.
  const qint32 barCount = bars->Count();

  auto seen = answerNextPopup("Three");
  const QStringList clicked = clicks(atb.get(), this->bars.get(), [&] { EXPECT_TRUE(atb->ShowBandAsPopup("id_Context")); });
  // "Two" is disabled and "Hidden" has no entries, so both drop out. The separator that stood
  // before "Two" moves on to the next entry shown, which is "Three". "More" was disabled but holds
  // "Five", so it appears.
  EXPECT_EQ(*seen, (QStringList{"One", "-", "Three", "More[Five]"}));
  EXPECT_EQ(clicked, QStringList{"QXIDM_3"});
  EXPECT_TRUE(more->Enabled());  // a sub-menu with entries is made usable
  EXPECT_EQ(bars->Count(), barCount);

  // Nothing to show: no pop-up.
  tools()->item("QXIDM_1")->setEnabled(false);
  // These changes are made on the main tools after the band was filled, and the pop-up still
  // follows them. With "Two" already disabled, no command is left, and both sub-menus are empty.
  tools()->item("QXIDM_3")->setVisible(false);
  tools()->item("QXIDM_5")->setVisible(false);
  answerNextPopup();
  EXPECT_FALSE(atb->ShowBandAsPopup("id_Context"));
  EXPECT_FALSE(atb->ShowBandAsPopup("id_Missing"));
  EXPECT_FALSE(atb->ShowBandAsPopup(""));
  // One handler was queued for three calls and is still there, so none of them opened a menu. An
  // empty band, an unknown name and an empty name all just return false.
  EXPECT_EQ(dropUnusedPopupHandlers(), 1);
  EXPECT_EQ(bars->Count(), barCount);
}

// While a band is open as a pop-up, a second request is refused with false and the open one
// carries on. The guard is lifted once the first has closed, as the later pop-up of the looping
// band shows.
TEST_F(ToolbarTest, ABandPopupIsNotShownAgainWhileOneIsOpen) {
  mainTool(1, "QXIDM_1", 0, "One");
  bands()->Add("id_Context", 2, 11000)->Tools()->add(0, "QXIDM_1");
  // Starts as true, so the test also fails if the handler never runs.
  bool nested = true;
  qx::ui::CommandBars::onNextPopupMenu([&](QMenu* menu) {
    nested = atb->ShowBandAsPopup("id_Context");
    menu->close();
  });
  EXPECT_TRUE(atb->ShowBandAsPopup("id_Context"));
  EXPECT_FALSE(nested);
  EXPECT_EQ(dropUnusedPopupHandlers(), 0);
  // A band that holds itself through a pop-up tool shows its entries once.
  Ptr<QXToolbarTool> loop = mainTool(11005, "id_Loop", 5, "Loop");
  QXToolbarBand* band = bands()->Add("id_Loop", 2, 11005);
  loop->setSubBand(band);
  band->Tools()->add(0, "QXIDM_1");
  // The band now contains the very tool whose sub-band it is. Following that link without a check
  // would never end.
  band->Tools()->add(0, "id_Loop");
  auto seen = answerNextPopup();
  EXPECT_TRUE(atb->ShowBandAsPopup("id_Loop"));
  // The entry that leads back to the band is left out, so just "One" remains.
  EXPECT_EQ(*seen, QStringList{"One"});
}

// ---- the workspace tabs -----------------------------------------------------------------------

TEST_F(ToolbarTest, TheWorkspaceTabPopupOffersWhatTheTabsWindowAllows) {
  auto diagram = std::make_unique<QWidget>();
  // This property is how the toolbar tells a diagram window from others. The second widget has
  // none and so counts as no diagram.
  diagram->setProperty(qx::ui::kWindowClassProperty, "FQXDgmWnd");
  auto other = std::make_unique<QWidget>();
  const qint32 diagramHandle = qint32(qx::ui::handleOf(diagram.get()));
  const qint32 otherHandle = qint32(qx::ui::handleOf(other.get()));
  Ptr<QXToolbarTool> save = mainTool(157, "QXIDM_157", 0, "Save");
  qx::ui::TabWorkspace* workspace = bars->TabWorkspace();
  atb->setWorkspace(workspace);
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(atb.get(), "m_objWorkspace")).get(), workspace);
  const qint32 barCount = bars->Count();
  // The expected captions come from the same string table as the program's, so the test does not
  // depend on their wording.
  const QString saveText = LocalString(377), closeText = LocalString(378), windowText = LocalString(379);

  // One tab that is no diagram: no pop-up.
  qx::ui::TabWorkspaceItem* otherTab = workspace->addItem(otherHandle, "Matrix");
  // This check must come before the diagram tab is added: with two tabs the same right-click does
  // open a pop-up, as the first case below shows.
  answerNextPopup();
  workspace->raiseRClick(otherTab);
  EXPECT_EQ(dropUnusedPopupHandlers(), 1);

  qx::ui::TabWorkspaceItem* diagramTab = workspace->addItem(diagramHandle, "Diagram");
  // Save and close are offered for a diagram tab only, with a separator before the window entry.
  // Save also needs a usable tool 157: when that is disabled the entry goes, while close and the
  // separator stay.
  const struct {
    qx::ui::TabWorkspaceItem* tab;
    bool saveUsable;
    QStringList entries;
  } cases[] = {
      {otherTab, true, {windowText}},
      {diagramTab, true, {saveText, closeText, "-", windowText}},
      {diagramTab, false, {closeText, "-", windowText}},
  };
  for (const auto& c : cases) {
    save->setEnabled(c.saveUsable);
    auto seen = answerNextPopup();
    workspace->raiseRClick(c.tab);
    EXPECT_EQ(*seen, c.entries) << c.tab->Caption().toStdString();
    // A right-click also selects the tab it lands on.
    EXPECT_TRUE(c.tab->Selected());
  }
  EXPECT_EQ(bars->Count(), barCount);  // the pop-up's bar is gone again

  // Choosing save runs the program's tool.
  save->setEnabled(true);
  answerNextPopup(saveText);
  EXPECT_EQ(clicks(atb.get(), bars.get(), [&] { workspace->raiseRClick(diagramTab); }), QStringList{"QXIDM_157"});
}

TEST_F(ToolbarTest, ChoosingADiagramTabMakesItTheActiveDiagramForm) {
  auto diagram = std::make_unique<QWidget>();
  // This class name ends in 2, unlike the one in the test before, and is still taken for a diagram
  // window.
  diagram->setProperty(qx::ui::kWindowClassProperty, "FQXDgmWnd2");
  auto other = std::make_unique<QWidget>();
  const qint32 diagramHandle = qint32(qx::ui::handleOf(diagram.get()));
  qx::ui::TabWorkspace* workspace = bars->TabWorkspace();
  atb->setWorkspace(workspace);
  qx::ui::TabWorkspaceItem* otherTab = workspace->addItem(qint32(qx::ui::handleOf(other.get())), "Other");
  qx::ui::TabWorkspaceItem* diagramTab = workspace->addItem(diagramHandle, "Diagram");
  workspace->selectItem(otherTab);
  // Selecting a tab whose window is no diagram sends no request to the main window.
  EXPECT_TRUE(engine->mainWindowRequests.isEmpty());
  workspace->selectItem(diagramTab);
  EXPECT_EQ(engine->mainWindowRequests, QStringList{QString("ActiveDiagramForm %1").arg(diagramHandle)});
  // A workspace no longer bound reports nothing.
  atb->setWorkspace(nullptr);
  // The diagram tab is still selected from above. Moving away first makes the next selection a
  // real change, so the silence is due to the missing binding.
  workspace->selectItem(otherTab);
  workspace->selectItem(diagramTab);
  EXPECT_EQ(engine->mainWindowRequests.size(), 1);
}

// ---- running tools, the Customize dialog ------------------------------------------------------

TEST_F(ToolbarTest, ExecuteToolIDRaisesClickAlsoForUnknownIds) {
  mainTool(101, "QXIDM_101");
  // This control is in the catalogue but was not added as a main tool, so its Click carries no
  // tool. An id that does not exist at all, such as 999, gives the same result.
  bars->DesignerControls()->Add(qx::ui::ControlButton, 102, "Nameless");
  EXPECT_EQ(clicks(atb.get(), bars.get(),
                   [&] {
                     atb->ExecuteToolID(101);
                     atb->ExecuteToolID(102);
                     atb->ExecuteToolID(999);
                   }),
            (QStringList{"QXIDM_101", "<nothing>", "<nothing>"}));
}

TEST_F(ToolbarTest, TheCustomizeDialogOpensThroughTheKitsEntryAfterTheMenusTookTheCatalogueVisibility) {
  EXPECT_NE(errorOf([&] { atb->ShowCustomizeToolbarsDialog(); }), 0);  // no entry 35001

  // The dialog is reached through this catalogue entry. Without it the call above fails with an
  // error.
  bars->DesignerControls()->Add(qx::ui::ControlButton, qx::ui::CustomizeCommandId, "Customize");
  Ptr<QXToolbarTool> file = mainTool(201, "id_File", 5, "&File");
  mainTool(101, "QXIDM_101", 0, "New");
  mainTool(102, "QXIDM_102", 0, "Open");
  QXToolbarBand* fileBand = bands()->Add("id_File", 2, 201);
  file->setSubBand(fileBand);
  fileBand->Tools()->add(0, "QXIDM_101");
  fileBand->Tools()->add(0, "QXIDM_102");
  bands()->Add(LocalString(55910), 1)->Tools()->add(201, "id_File");
  tools()->item("QXIDM_102")->setVisible(false);  // the catalogue's control; the menu's copy is shown
  CommandBarControl* openInMenu = fileBand->Tools()->lookup("QXIDM_102")->Control();
  // If the menu's copy were hidden already, the later check that it became hidden would prove
  // nothing.
  ASSERT_TRUE(openInMenu->Visible());

  bool opened = false;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    opened = qobject_cast<qx::ui::CustomizeDialog*>(d) != nullptr;
    // The dialog is modal, so it has to be dismissed here for ShowCustomizeToolbarsDialog to
    // return.
    d->reject();
  });
  atb->ShowCustomizeToolbarsDialog();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(openInMenu->Visible());
  // The kit's entry is only a means to open the dialog: afterwards it is neither on the menu bar
  // nor visible in the catalogue.
  EXPECT_EQ(bars->ActiveMenuBar()->FindControl(qx::ui::ControlAny, qx::ui::CustomizeCommandId), nullptr);
  EXPECT_FALSE(bars->DesignerControls()->Find(qx::ui::ControlAny, qx::ui::CustomizeCommandId)->Visible());
}

// ---- theme and font ---------------------------------------------------------------------------

TEST_F(ToolbarTest, TheThemeComesFromTheSettings) {
  // The rows build on each other, because a setting that was written stays for the rows after it.
  // Only the first row therefore tests unset values, and it must stay first. At depth 32 an unset
  // theme and "-1" both give 2, while "3" and "1" are taken as they are. Only a capital "F" turns
  // the Luna colours off; "f" does not. At depth 8 the theme is 0 and the colours stay on,
  // whatever the settings say.
  const struct {
    qint32 depth;
    const char* theme;  // nullptr: not set
    const char* luna;
    qint32 visualTheme;
    bool lunaColors;
  } cases[] = {
      {32, nullptr, nullptr, 2, true}, {32, "-1", "T", 2, true}, {32, "3", "F", 3, false},
      {32, "1", "f", 1, true},         {24, "abc", "", 0, true}, {8, "3", "F", 0, true},
  };
  const QString section = QString::fromLatin1(kUserInterfaceSection);
  for (const auto& c : cases) {
    setScreenColourDepthOverride(c.depth);
    if (c.theme) WriteIni(section, "ToolbarTheme", c.theme);
    if (c.luna) WriteIni(section, "UseLuna", c.luna);
    // No row expects 7, so a matching result must have been written by ApplyToolbarTheme and not
    // left over from the row before.
    bars->setVisualTheme(7);
    bars->Options()->setLunaColors(true);
    atb->ApplyToolbarTheme();
    EXPECT_EQ(bars->VisualTheme(), c.visualTheme) << c.depth << (c.theme ? c.theme : "unset");
    EXPECT_EQ(bars->Options()->LunaColors(), c.lunaColors) << c.depth << (c.luna ? c.luna : "unset");
  }
}

TEST_F(ToolbarTest, TheComboBoxFontIsTheCommandBarsFont) {
  QString name;
  qint32 size = 0;
  qint16 charset = 0;
  // The three values come back through the arguments.
  atb->GetComboBoxFont(name, size, charset);
  EXPECT_EQ(name, QApplication::font().family());  // without a font of their own

  auto font = qx::com::makePtr<qx::ui::StdFont>();
  font->setName("DejaVu Sans");
  // The size is fractional on purpose: GetComboBoxFont gives whole points and rounds, so 9.6
  // becomes 10, where cutting off would give 9.
  font->setSize(9.6);
  font->setCharset(238);
  bars->Options()->setFont(qx::com::toVariant(font));
  // A late-bound caller passes variants by reference, and the results must arrive in them just as
  // in the typed call.
  QVariant vName, vSize, vCharset;
  qx::com::call(atb.get(), "GetComboBoxFont",
                {qx::com::byRef(vName), qx::com::byRef(vSize), qx::com::byRef(vCharset)});
  EXPECT_EQ(vName.toString(), "DejaVu Sans");
  EXPECT_EQ(vSize.toInt(), 10);
  EXPECT_EQ(vCharset.toInt(), 238);
}
