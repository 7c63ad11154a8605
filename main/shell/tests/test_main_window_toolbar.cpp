// The toolbar events at the main window: the draw toolbox band shown and hidden, the edit-dialog
// popup rebuilt from the engine, popup refresh; the toolbar file under -ToolCheck; the reset
// question.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/MenusState.h"

#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::ObjectRef;

namespace {

// Raises toolbar events on a loaded main window and checks what reaches the engine, the tool lists
// and the user's toolbar file. SetUp loads the window and then empties the neighbours' journal, so
// a test starts with the calls made during loading out of the way. The tests emit the toolbar's
// signals or call the form directly, then compare menusState, commandBarsState,
// shell->engineRequests and the journal with exact expected values.
class MainWindowToolbarTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    loadWindow();
    neighbours->journal.clear();
  }
  QXToolbarBand* band(const QString& name) const { return form->ATB()->Bands()->find(name); }
  // Names come back in band order, so comparing two lists also catches a changed order. The band
  // must exist, because its tools are read straight away.
  QStringList bandTools(const QString& name) const {
    QStringList names;
    QXToolbarTools* tools = band(name)->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i) names << tools->itemAt(i)->name();
    return names;
  }
};

}  // namespace

TEST_F(MainWindowToolbarTest, TheDrawToolboxBandTellsTheEngine) {
  QXToolbarBand* draw = band("Draw");
  ASSERT_TRUE(draw);
  // A hide counts only once the draw bands are created: the first case keeps the flag true and
  // sends nothing, the second turns it false and sends a request ending in 0. A show counts either
  // way and sends one ending in 1.
  const struct {
    bool bandsCreated;
    bool show;
    bool shownBefore;
    bool shownAfter;
    QStringList engine;
  } cases[] = {
      {false, false, true, true, {}},
      {true, false, true, false, {"QXPokeDWord 0 100 0"}},
      {false, true, false, true, {"QXPokeDWord 0 100 1"}},
      {true, true, false, true, {"QXPokeDWord 0 100 1"}},
  };
  for (const auto& c : cases) {
    menusState().gDrawBandsCreated = c.bandsCreated;
    menusState().gShowDrawToolbox = c.shownBefore;
    shell->engineRequests.clear();
    // Raised by the toolbar system as its bars are shown and hidden.
    if (c.show)
      emit form->ATB()->BandShow(ObjectRef(draw));
    else
      emit form->ATB()->BandHide(ObjectRef(draw));
    EXPECT_EQ(menusState().gShowDrawToolbox, c.shownAfter) << c.bandsCreated << c.show;
    EXPECT_EQ(shell->engineRequests, c.engine) << c.bandsCreated << c.show;
  }
  // Other bands are not the draw toolbox.
  shell->engineRequests.clear();
  // Set to true so that a hide is not ignored as in the first case above; only the band's identity
  // can then keep the request list empty.
  menusState().gDrawBandsCreated = true;
  emit form->ATB()->BandHide(ObjectRef(band("Standard")));
  emit form->ATB()->BandShow(ObjectRef(band("Standard")));
  EXPECT_TRUE(shell->engineRequests.isEmpty());
}

TEST_F(MainWindowToolbarTest, TheEditDialogPopupIsRebuiltFromTheEngine) {
  QXToolbarBand* dialogs = band("id_EditDialogs");
  ASSERT_TRUE(dialogs);
  QXToolbarTools* tools = form->ATB()->Tools();
  // The names sit on both edges of the range that is cleared: 600 and 699 go, 599 and 700 stay,
  // and "QXIDM_" has no number and stays too.
  for (const char* name : {"QXIDM_599", "QXIDM_600", "QXIDM_699", "QXIDM_700", "QXIDM_"}) {
    tools->AddWithCaption(45000, name, name, 0);
    dialogs->Tools()->add(0, name);
  }
  const QStringList before = bandTools("id_EditDialogs");
  QStringList duringRebuild;
  bool heldDuringRebuild = false;
  // Runs inside the engine call, so it sees the popup after the old entries are gone and before
  // the new ones are in.
  shell->onUpdateEditDialogs = [&] {
    duringRebuild = bandTools("id_EditDialogs");
    heldDuringRebuild = form->SQXtbUpdating() && commandBarsState().gMenuUpdateBusy;
    // The engine adds its current entries again.
    tools->AddWithCaption(45001, "QXIDM_601", "Entry", 0);
    dialogs->Tools()->add(0, "QXIDM_601");
  };
  emit form->ATB()->PopupBandOpen(ObjectRef(dialogs));

  // Built from the list read beforehand, so entries the band already had are expected to survive
  // in their order.
  QStringList expected = before;
  expected.removeAll("QXIDM_600");
  expected.removeAll("QXIDM_699");
  EXPECT_EQ(duringRebuild, expected);
  EXPECT_TRUE(heldDuringRebuild);
  // The old entry must leave the toolbar's own tool list as well, not just the band.
  EXPECT_FALSE(tools->item("QXIDM_600"));
  EXPECT_TRUE(tools->item("QXIDM_599"));
  EXPECT_TRUE(tools->item("QXIDM_"));
  EXPECT_EQ(bandTools("id_EditDialogs"), expected + QStringList({"QXIDM_601"}));
  EXPECT_FALSE(form->SQXtbUpdating());
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  // The order matters: pending updates are applied before the popup is refreshed.
  EXPECT_EQ(neighbours->journal, QStringList({"ApplyPendingToolUpdates", "RefreshPopupBandTools id_EditDialogs 0"}));

  // An engine that fails leaves neither clicks ignored nor updates held.
  neighbours->journal.clear();
  shell->failEngineCall = true;
  emit form->ATB()->PopupBandOpen(ObjectRef(dialogs));
  EXPECT_FALSE(form->SQXtbUpdating());
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
}

TEST_F(MainWindowToolbarTest, OtherPopupsAreRefreshedUnlessUpdatesAreHeld) {
  emit form->ATB()->PopupBandOpen(ObjectRef(band("id_File")));
  EXPECT_EQ(neighbours->journal, QStringList({"RefreshPopupBandTools id_File 0"}));
  neighbours->journal.clear();
  // Set by hand to imitate an update in progress; the same event that was journalled above must
  // now do nothing.
  commandBarsState().gMenuUpdateBusy = true;
  emit form->ATB()->PopupBandOpen(ObjectRef(band("id_File")));
  EXPECT_TRUE(neighbours->journal.isEmpty());
  EXPECT_TRUE(shell->engineRequests.isEmpty());
}

TEST_F(MainWindowToolbarTest, TheToolCheckAlwaysStartsFromTheDefinitionFile) {
  // A user toolbar file in which the Matrix toolbar is shown.
  band("Matrix")->setVisible(true);
  startedWithEncyclopedia();
  // Closing is what writes the user's toolbar file, with Matrix shown, that the next two loads
  // depend on.
  ASSERT_TRUE(closeWindow());
  ASSERT_TRUE(QFile::exists(userToolbarFile()));

  state().gStartupDone = false;
  loadWindow();
  EXPECT_TRUE(form->ATB()->IsUserTBFile());
  EXPECT_TRUE(band("Matrix")->Visible()) << "the user's own file keeps the Matrix toolbar";
  EXPECT_TRUE(neighbours->only({"StartToolCheck"}).isEmpty());

  // The user's file still exists here, so the option alone makes this load take the definition
  // file.
  commandLineOptions().gToolCheck = true;
  neighbours->journal.clear();
  loadWindow();
  EXPECT_FALSE(form->ATB()->IsUserTBFile());
  EXPECT_FALSE(band("Matrix")->Visible());
  EXPECT_EQ(neighbours->only({"StartToolCheck", "ResetDrawMenus"}),
            QStringList({"StartToolCheck " + definitionFile(), "ResetDrawMenus"}));
}

TEST_F(MainWindowToolbarTest, TheResetQuestionComesOnlyAfterStartUp) {
  QDir().mkpath(QFileInfo(userToolbarFile()).path());
  // Puts a user file in place so that its removal can be observed; its folder has to exist first.
  form->ATB()->Save(userToolbarFile(), QString());

  // Before start-up is done the call asks nothing and leaves the file alone.
  form->ConfirmResetToolbars();
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_TRUE(QFile::exists(userToolbarFile()));

  state().gStartupDone = true;
  state().gQuietMode = true;  // the question is asked in the quiet mode too
  // Queued before the call, because the message box takes its answer from the queue.
  qx::win::MessageBoxService::queueAnswer(qx::win::vbNo);
  form->ConfirmResetToolbars();
  EXPECT_EQ(messages(), QStringList({LocalString(315)}));
  EXPECT_TRUE(QFile::exists(userToolbarFile()));
  EXPECT_FALSE(form->bGetDoNotSaveToolbar());

  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  // Yes deletes the file and raises the do-not-save flag, while No above changed neither.
  form->ConfirmResetToolbars();
  EXPECT_FALSE(QFile::exists(userToolbarFile()));
  EXPECT_TRUE(form->bGetDoNotSaveToolbar());
}
