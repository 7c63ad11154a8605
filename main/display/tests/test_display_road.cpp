// The output windows driven as a user in the real main window (offscreen): a docked log with
// plain lines and a bold, coloured run, a grid window docked beside it at the right, and an
// owned log shown modally with its Close button and size grip; screenshots of each, and the
// log printed to a PDF file.
#include "main/commandbars/QXDockSystem.h"
#include "main/display/QXDisplay.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/FQXMain.h"
#include "main/tests/RealMainWindowFixture.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/richtext/RichText.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSizeGrip>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;

class DisplayRoadTest : public RealMainWindowTest {};

TEST_F(DisplayRoadTest, LogAndGridDockedAtTheRightAndAModalOwnedLog) {
  ASSERT_TRUE(form);
  form->resize(1100, 700);
  form->show();
  QApplication::processEvents();

  // A log as the file drop and the history pane write one.
  const auto log = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  ASSERT_EQ(call(log, "StartLog", {QStringLiteral("Merge log"), QString(), 0, 16, 0}).toInt(), 0);
  call(log, "LogText", {QStringLiteral("Merging workspace Development into Release\r\n")});
  call(log, "LogText", {QStringLiteral("12 objects compared\r\n")});
  call(log, "LogRTF", {QStringLiteral("{\\rtf1\\ansi 3 conflicts need attention\\par}")});
  call(log, "SetFormat", {QStringLiteral("Sans Serif"), 10, true, false, false, 0x0000C0});
  call(log, "LogText", {QStringLiteral("Done.\r\n")});
  auto* logForm = static_cast<QXDisplay*>(log.get())->currentWindow();
  ASSERT_TRUE(logForm);
  call(log, "StopLog", {1});

  // A grid as the report loader fills one.
  const auto grid = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  ASSERT_EQ(call(grid, "StartGrid", {QStringLiteral("Search results"), QString(), 1, 2, 0, QString(), QString(), 0, 1,
                                      false})
                .toInt(),
            0);
  const QStringList titles = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Changed")};
  for (int c = 0; c < 3; ++c) call(grid, "SetGridTextAt", {0, c, titles[c]});
  const QList<QStringList> rows = {{"Customer", "Entity", "2026-12-01"},
                                   {"Order", "Entity", "2026-12-03"},
                                   {"Place order", "Process", "2026-12-10"}};
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c) call(grid, "SetGridTextAt", {r + 1, c, rows[r][c]});
  call(grid, "SetGridContext", {1});
  auto* gridForm = static_cast<QXDisplay*>(grid.get())->currentWindow();
  ASSERT_TRUE(gridForm);
  call(grid, "StopGrid", {1});
  QApplication::processEvents();

  QXDockSystem& dock = *form->Dock();
  qx::ui::DockingPane* logPane = dock.GetPaneByhWnd(logForm->hWnd());
  qx::ui::DockingPane* gridPane = dock.GetPaneByhWnd(gridForm->hWnd());
  ASSERT_TRUE(logPane);
  ASSERT_TRUE(gridPane);
  EXPECT_EQ(logPane->Title(), QStringLiteral("Merge log"));
  EXPECT_EQ(gridPane->Title(), QStringLiteral("Search results"));
  EXPECT_EQ(logPane->group(), gridPane->group()) << "the grid is attached to the log's pane";
  EXPECT_EQ(logForm->RTFBox()->Text(),
            QStringLiteral("Merging workspace Development into Release\n12 objects compared\n3 conflicts need "
                           "attention\nDone.\n"));
  EXPECT_EQ(gridForm->fgGrid()->TextMatrix(3, 0), QStringLiteral("Place order"));
  EXPECT_TRUE(gridForm->isVisible());
  gridPane->Select();
  QApplication::processEvents();
  saveShot(form, "display-grid-docked.png");
  logPane->Select();
  QApplication::processEvents();
  EXPECT_TRUE(logForm->isVisible());
  EXPECT_FALSE(logForm->cmdClose()->isVisible()) << "a docked window has no Close button";
  saveShot(form, "display-log-docked.png");

  // Printing the log to a PDF printer.
  const QString pdf = qx::test::testRoot() + QStringLiteral("/log.pdf");
  logForm->setPrintToFile(pdf);
  logForm->CommandBars_Execute(frmDisplay::CmdPrint);
  EXPECT_GT(QFileInfo(pdf).size(), 0);

  // An owned log: shown modally when it stops, closed with its button.
  const auto owned = qx::com::createObject(QStringLiteral("QXModeler.QXDisplay"));
  ASSERT_EQ(call(owned, "StartLog", {QString(), QString(), 1, -1, qint32(qx::ui::handleOf(form))}).toInt(), 0);
  call(owned, "LogText", {QStringLiteral("The link to REQ-17 could not be resolved.\r\n")});
  bool shown = false;
  QTimer::singleShot(50, [&] {
    for (frmDisplay* f : displayForms()) {
      if (!f->IsModal() || !f->isVisible()) continue;
      shown = true;
      EXPECT_TRUE(f->cmdClose()->isVisible());
      EXPECT_TRUE(f->picResize()->isVisible());
      EXPECT_EQ(f->windowTitle(), QStringLiteral("Log"));
      f->resize(480, 260);
      QApplication::processEvents();
      saveShot(f, "display-owned-modal.png");
      f->cmdClose()->click();
    }
  });
  call(owned, "StopLog", {1});
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace qx::main::test
