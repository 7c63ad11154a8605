// The special panes: the settings that record which of them were open, selected and titled,
// the clean-up of keys left from earlier runs, and the restore modes that reopen them through
// the pane openers.
#include "main/commandbars/tests/DockTestSupport.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Counts the control's refresh calls.
class RefreshCounter : public qx::ui::DockingObserver {
 public:
  int refreshes = 0;
  void dockingChanged() override {}
  void dockingRefresh() override { ++refreshes; }
  void dockingCapture() override {}
  void dockingDestroyed() override {}
};

// Puts an encyclopedia into the shared object model state on top of the dock fixture, because
// saving and restoring the special panes skip every pane while none is open. The tests build a
// layout, preset settings, run the save or load, and then compare either the settings or the
// opener calls recorded by the services.
class SpecialPanesTest : public DockTest {
 protected:
  void SetUp() override {
    DockTest::SetUp();
    objectModelState().gEncyclopedia = qx::com::makePtr<Encyclopedia>();
  }
  void TearDown() override {
    // The restore-modes test registers an observer that lives on its own stack and is gone once
    // the test body ends. The pointer must be dropped before the base class tears down, so that no
    // notification can go through it.
    if (control) control->setObserver(nullptr);
    DockTest::TearDown();
  }
  // The default tells a key that was never written, or was removed, from one stored as "F".
  static QString ui(const QString& key) { return GetIni(kUserInterfaceSection, key, "(none)"); }
  static void set(const QMap<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it) WriteIni(kUserInterfaceSection, it.key(), it.value());
  }

  // Panes 1..13: views explorer, properties, views explorer, three framework viewers, preview,
  // an output pane (not special), referenced-by, picture browser, menu browser, classic explorer.
  const QList<qint32> kTypes{PaneTypeViewsExplorer,   PaneTypeProperties,      PaneTypeViewsExplorer,
                             PaneTypeFrameworkViewer, PaneTypeFrameworkViewer, PaneTypeFrameworkViewer,
                             PaneTypePreview,         PaneTypeOutput,          PaneTypeReferencedBy,
                             PaneTypePictureBrowser,  PaneTypeMenuBrowser,     PaneTypeClassicExplorer};
};

TEST_F(SpecialPanesTest, SaveWritesEachSpecialPanesStateUnderItsKeyAndClearsStaleKeys) {
  rebuild(layoutWith(kTypes));
  set({{"ShowExplorer3", "T"}, {"ShowExplorer3Selected", "T"}, {"ShowExplorer5", "T"},
       {"ShowFramework4", "T"}, {"ShowFramework4Title", "Old"}, {"ShowFramework6", "T"}});
  // Pane 3 is the second views explorer and pane 7 the preview, so ShowExplorer2 and
  // ShowDgmPreview must change to "F". Pane 4 is the first framework viewer, so its title goes
  // under ShowFramework1Title.
  pane(3)->setClosed(true);
  pane(4)->setTitle("Frame A");
  pane(7)->setClosed(true);
  control->attachPane(pane(10), pane(9));  // the picture browser becomes the shown tab of the group
  pane(2)->Select();                       // active pane 2
  dock->SaveSpecialPanesState(true);

  // The first views explorer's key has no number and the second's ends in 2, while framework
  // viewers count from 1. The clean-up starts after the last number in use: with two explorers it
  // clears ShowExplorer3, finds ShowExplorer4 empty and stops, so ShowExplorer5 survives. With
  // three viewers it clears ShowFramework4 and stops at 5, so ShowFramework6 survives.
  const QMap<QString, QString> expected{
      {"ShowExplorer", "T"},         {"ShowExplorerSelected", "T"},    {"ShowExplorerActive", "(none)"},
      {"ShowProperties", "T"},       {"ShowPropertiesSelected", "T"},  {"ShowExplorer2", "F"},
      {"ShowExplorer2Selected", "F"}, {"ShowFramework1", "T"},         {"ShowFramework1Title", "Frame A"},
      {"ShowFramework2Title", "Pane 5"}, {"ShowFramework3", "T"},      {"ShowDgmPreview", "F"},
      {"ShowReferenceBy", "T"},      {"ShowReferenceBySelected", "F"}, {"ShowPicBrowser", "T"},
      {"ShowPicBrowserSelected", "T"}, {"ShowMatrixBrowser", "T"},     {"ShowClassicExplorer", "T"},
      {"ActivePane", "2"},
      // left from an earlier run: cleared up to and including the first empty key
      {"ShowExplorer3", "(none)"},   {"ShowExplorer3Selected", "(none)"}, {"ShowExplorer5", "T"},
      {"ShowFramework4", "(none)"},  {"ShowFramework4Title", "(none)"}, {"ShowFramework5", "(none)"},
      {"ShowFramework6", "T"},
  };
  for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(ui(it.key()), it.value()) << it.key().toStdString();

  // The output pane has no key; without saveActive ActivePane stays.
  pane(1)->Select();
  // Pane 1 is active now, so a stored "1" would show that the flag was ignored.
  dock->SaveSpecialPanesState(false);
  EXPECT_EQ(ui("ActivePane"), "2");
}

TEST_F(SpecialPanesTest, WithoutAnEncyclopediaNoPaneIsSpecial) {
  rebuild(layoutWith(kTypes));
  // All panes of kTypes count except the output pane. The count goes by pane type alone, which is
  // why dropping the encyclopedia below does not change it.
  EXPECT_EQ(dock->GetSpecialPanesCount(), 11) << "counted whether an encyclopedia is open or not";
  objectModelState().gEncyclopedia.reset();
  EXPECT_EQ(dock->GetSpecialPanesCount(), 11);
  set({{"ShowProperties", "F"}, {"ShowExplorer1", "T"}, {"ShowExplorer2", "T"}, {"ShowFramework1", "T"}});
  pane(2)->Select();
  dock->SaveSpecialPanesState(true);
  EXPECT_EQ(ui("ShowProperties"), "F") << "no pane keys written";
  EXPECT_EQ(ui("ShowExplorer"), "(none)");
  EXPECT_EQ(ui("ActivePane"), "2");
  // With no special pane recorded, the clean-up starts at number 1 instead of after the last pane
  // in use, so even ShowExplorer1 goes. ShowProperties has no number and is left alone.
  for (const char* key : {"ShowExplorer1", "ShowExplorer2", "ShowFramework1"}) EXPECT_EQ(ui(key), "(none)") << key;

  // Forgets earlier calls, so the empty result below speaks for the load alone, even though
  // ShowProperties asks for a pane.
  services->calls.clear();
  set({{"ShowProperties", "T"}});
  dock->LoadSpecialPanesState(0);
  EXPECT_EQ(services->take(), "");
}

TEST_F(SpecialPanesTest, RestoreModesReopenThroughTheOpeners) {
  rebuild(layoutWith(kTypes));
  set({{"ShowExplorer", "T"},       {"ShowProperties", "T"},    {"ShowExplorer2", "T"},     {"ShowFramework1", "T"},
       {"ShowFramework1Title", "Frame A"}, {"ShowFramework2", "T"}, {"ShowFramework3", "T"},
       {"ShowFramework3Title", "Frame C"}, {"ShowDgmPreview", "F"}, {"ShowReferenceBy", "T"}, {"ShowPicBrowser", "T"},
       {"ShowMatrixBrowser", "T"},  {"ShowClassicExplorer", "T"}});
  int tags = 0;
  // Plays the macro that looks up a tag by title and returns it through its first argument. The
  // loader passes that value on to the open macro, so "tag1" in the expected calls proves the
  // hand-over.
  services->macro = [&tags](const QString& name, QVariantList* args) {
    if (name == "MAC_QXAUTO.Framework.GetTag") (*args)[0] = QStringLiteral("tag%1").arg(++tags);
  };
  // Mode 0 reopens every pane whose key is "T", mode 3 only the picture browser, mode 4 only the
  // views explorers. ShowFramework2 is "T" but has no title, so no tag is looked up for it. The
  // second lookup starts with "tag1" because the argument still holds the previous result. The
  // second explorer is asked for with 3, which matches its pane id in the layout.
  const struct {
    qint16 mode;
    const char* calls;
  } cases[] = {
      {0,
       "OpenViewsExplorer 0; OpenPropertiesPane; OpenViewsExplorer 3; "
       "ExecuteMacro MAC_QXAUTO.Framework.GetTag [||Frame A|T]; "
       "ExecuteMacro MAC_QXAUTO.FRAMEWORK.VIEWERMANUALOPENTAG [|tag1]; "
       "ExecuteMacro MAC_QXAUTO.Framework.GetTag [tag1||Frame C|T]; "
       "ExecuteMacro MAC_QXAUTO.FRAMEWORK.VIEWERMANUALOPENTAG [|tag2]; "
       "OpenReferencedByPane; OpenPictureBrowser; ExecuteMacro MAC_QXAUTO.MatrixBrowser.Show -; OpenClassicExplorer 0"},
      {3, "OpenPictureBrowser"},
      {4, "OpenViewsExplorer 0; OpenViewsExplorer 3"},
      {5, ""},
  };
  RefreshCounter counter;
  control->setObserver(&counter);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Restarts the numbering so that the expected tags do not depend on which cases ran before.
    tags = 0;
    counter.refreshes = 0;
    dock->LoadSpecialPanesState(c.mode);
    EXPECT_EQ(services->take(), c.calls);
    const bool explorers = c.mode == 0 || c.mode == 4;
    EXPECT_EQ(counter.refreshes, explorers ? 3 : 0) << "the three refresh calls after the second explorer only";
  }
  EXPECT_EQ(LocalString(55912), "MAC_QXAUTO.MatrixBrowser.Show");

  // Read after the whole loop, so the flags must still be true once modes 3, 4 and 5 have run.
  EXPECT_TRUE(commandBarsState().gShowExplorerSetting);
  EXPECT_TRUE(commandBarsState().gShowExplorer);
  EXPECT_TRUE(startupSettings().gEnableClassicExplorer);
  EXPECT_TRUE(commandBarsState().gShowClassicExplorerSetting);
  EXPECT_TRUE(commandBarsState().gShowClassicExplorer);

  // The first views explorer reopens only while "ShowExplorer" says so; a disabled classic
  // explorer keeps its setting copy.
  set({{"ShowExplorer", "F"}, {"ShowClassicExplorer", "T"}});
  WriteIni(MainSection(), "EnableClassicExplorer", "N");
  commandBarsState().gShowClassicExplorerSetting = false;
  dock->LoadSpecialPanesState(0);
  EXPECT_FALSE(services->calls.contains("OpenViewsExplorer 0"));
  EXPECT_TRUE(services->calls.contains("OpenViewsExplorer 3")) << "further explorers follow their own key";
  EXPECT_FALSE(startupSettings().gEnableClassicExplorer);
  EXPECT_FALSE(commandBarsState().gShowClassicExplorer);
  EXPECT_TRUE(services->calls.contains("OpenClassicExplorer 0")) << "the opener decides";
}

// Every mode is tried with keys that would otherwise have an effect: two panes to reopen and one
// to select. The missing active pane at the end shows that the selecting modes are held back as
// well as the opening ones.
TEST_F(SpecialPanesTest, NothingIsRestoredOnAMinimalStart) {
  rebuild(layoutWith(kTypes));
  set({{"ShowProperties", "T"}, {"ShowPicBrowser", "T"}, {"ShowPropertiesSelected", "T"}});
  commandLineOptions().gMinimalStart = true;
  for (qint16 mode : {0, 1, 2, 3, 4}) dock->LoadSpecialPanesState(mode);
  EXPECT_EQ(services->take(), "");
  EXPECT_EQ(control->activePane(), nullptr);
}

TEST_F(SpecialPanesTest, ModesOneAndTwoSelectTheSavedPanes) {
  rebuild(layoutWith({PaneTypeProperties, PaneTypePreview, PaneTypeReferencedBy, PaneTypePictureBrowser}));
  pane(2)->setClosed(true);
  set({{"ShowPropertiesSelected", "T"}, {"ShowDgmPreviewSelected", "T"}, {"ShowReferenceBy", "T"},
       {"ShowPicBrowser", "T"}, {"ActivePane", "3"}});
  // Mode 1 goes by the "Selected" keys. Both Properties and the preview are marked, but a closed
  // pane is passed over, so pane 1 ends up active.
  dock->LoadSpecialPanesState(1);
  ASSERT_TRUE(control->activePane());
  EXPECT_EQ(control->activePane()->Id(), 1) << "the closed preview pane is not selected";

  const struct {
    const char* active;
    qint32 selected;
  } cases[] = {{"3", 3}, {"F", 1}, {"4", 1}};
  // Mode 2 goes by ActivePane. "3" names the referenced-by pane, whose own key is "T", so it is
  // selected. "F" is no pane number, and "4" names the picture browser, whose key each round sets
  // to "F", so both leave the selection alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    // Gives each case a known start, so an unchanged selection shows up as 1.
    pane(1)->Select();
    set({{"ActivePane", c.active}, {"ShowPicBrowser", "F"}});
    dock->LoadSpecialPanesState(2);
    EXPECT_EQ(control->activePane()->Id(), c.selected);
  }
}

TEST_F(SpecialPanesTest, RestoredFormsLandInTheirPlaceholders) {
  rebuild(layoutWith({PaneTypeViewsExplorer, PaneTypeOutput, PaneTypeProperties}));
  set({{"ShowExplorer", "T"}, {"ShowProperties", "T"}});
  QMap<QString, TestForm*> opened;
  // Lets the recorded opener calls really dock a form, as the openers would. Properties passes
  // pane id 0 and relies on Dock to find the placeholder of its type, while the explorer looks up
  // its closed pane first and passes that id. Both ways must end in the pane from the layout.
  services->onCall = [&](const QString& call) {
    TestForm* f = form(call);
    opened[call] = f;
    if (call == "OpenPropertiesPane")
      dock->Dock(f, QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0);
    else if (call == "OpenViewsExplorer 0")
      dock->Dock(f, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, true, false,
                 dock->FindFirstClosedPaneByType(PaneTypeViewsExplorer));
  };
  dock->LoadSpecialPanesState(0);
  EXPECT_EQ(control->Count(), 3) << "no new panes";
  EXPECT_EQ(hosted(1), opened.value("OpenViewsExplorer 0"));
  EXPECT_EQ(hosted(3), opened.value("OpenPropertiesPane"));
  // The output pane lies between the two restored ones and has no key, so it must stay without a
  // window.
  EXPECT_EQ(pane(2)->Handle(), 0);
}

}  // namespace
