// The texts of the command bars after the main window has loaded the shipped toolbar
// definition file: the tools' tool tips, captions that differ on one band, and bands that the
// caption table does not name.
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/CommandConfig.h"

#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include <QAction>
#include <QToolBar>

using namespace qx::main;
using namespace qx::main::test;

TEST_F(MainWindowTest, TheShippedToolbarsShowTheirCaptionsAndToolTips) {
  FQXMain* window = loadWindow();
  ASSERT_FALSE(window->loadEnded()) << messages().join("\n").toStdString();
  ASSERT_FALSE(window->ATB()->IsUserTBFile());
  window->show();
  qx::ui::CommandBarsFrame* frame = window->ctlCommandBar()->frame();
  ASSERT_TRUE(frame);
  frame->flush();

  // Every tool of the Edit toolbar shows its description as its tool tip.
  QXToolbarBand* edit = window->ATB()->Bands()->find("Edit");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Caption(), USEnglishString(47540));
  QToolBar* editBar = frame->toolBar(edit->Band());
  ASSERT_TRUE(editBar);
  const qint32 count = edit->Tools()->Count();
  ASSERT_GE(count, 5);
  for (qint32 i = 0; i < count; ++i) {
    const qx::com::Ptr<QXToolbarTool> tool = edit->Tools()->itemAt(i);
    const QString tip = GetToolDescription(tool->name(), false);
    ASSERT_FALSE(tip.isEmpty()) << tool->name().toStdString();
    EXPECT_EQ(tool->ToolTipText(), tip) << tool->name().toStdString();
    QAction* action = frame->actionFor(tool->Control());
    ASSERT_TRUE(action) << tool->name().toStdString();
    EXPECT_EQ(action->toolTip(), tip) << tool->name().toStdString();
  }

  // On the Zoom toolbar "QXIDM_64" has its band's caption and the tool's tip; the main
  // collection has the tool's own caption.
  QXToolbarBand* zoom = window->ATB()->Bands()->find("Zoom");
  ASSERT_TRUE(zoom);
  qx::com::Ptr<QXToolbarTool> zoomTool;
  for (qint32 i = 0; i < zoom->Tools()->Count(); ++i)
    if (zoom->Tools()->itemAt(i)->name() == "QXIDM_64") zoomTool = zoom->Tools()->itemAt(i);
  ASSERT_TRUE(zoomTool);
  EXPECT_EQ(zoomTool->Caption(), USEnglishString(47543));
  EXPECT_EQ(zoomTool->ToolTipText(), USEnglishString(46032));
  EXPECT_EQ(window->ATB()->Tools()->item("QXIDM_64")->Caption(), USEnglishString(46031));
  EXPECT_NE(USEnglishString(47543), USEnglishString(46031));

  // A band the table does not name shows its own name; its tools still get their texts.
  QXToolbarBand* windowMenu = window->ATB()->Bands()->find("id_Window");
  ASSERT_TRUE(windowMenu);
  EXPECT_EQ(windowMenu->Caption(), "id_Window");
  qx::com::Ptr<QXToolbarTool> hideWorkspace;
  for (qint32 i = 0; i < windowMenu->Tools()->Count(); ++i)
    if (windowMenu->Tools()->itemAt(i)->name() == "QXIDM_503") hideWorkspace = windowMenu->Tools()->itemAt(i);
  ASSERT_TRUE(hideWorkspace);
  EXPECT_EQ(hideWorkspace->Caption(), USEnglishString(47580));

  // Categories are the category table's captions.
  EXPECT_EQ(window->ATB()->Tools()->item("QXIDM_111")->Category(), GetCategoryCaption("Edit", false));
}
