// The toolbar's tools and bands as the user sees them: built through the toolbar's model and
// shown by the command bars on a main window (offscreen; the screenshot goes to
// QX_SCREENSHOT_DIR, or the temporary folder).
#include "ToolbarFixture.h"

#include "MainStrings.h"

#include "Events.h"
#include "ModalDialogs.h"
#include "commandbars/CommandBarsFrame.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QToolBar>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

TEST_F(ToolbarTest, ToolsAndBandsShowInTheMainWindow) {
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(QColor(200, 40, 40));
  atb->iconCollection()->addImage(1150, red);

  // Main tools, then the bands that show them.
  Ptr<QXToolbarTool> file = mainTool(201, "id_File", 5, "&File");
  mainTool(101, "QXIDM_101", 0, "&New")->SetPicture(1150);
  mainTool(102, "QXIDM_102", 0, "&Open");
  Ptr<QXToolbarTool> zoom = mainTool(10033, "QXIDM_10033", 2, "Zoom");
  for (const char* z : {"50%", "100%", "200%"}) zoom->CBListAddItem(z);
  zoom->setCBWidth(90);

  QXToolbarBand* fileBand = bands()->Add("id_File", 2, 201);
  file->setSubBand(fileBand);
  fileBand->Tools()->add(101, "QXIDM_101");
  fileBand->Tools()->add(102, "QXIDM_102");
  bands()->Add(LocalString(55910), 1)->Tools()->add(201, "id_File");
  QXToolbarBand* standard = toolbarBand("Standard", {"QXIDM_101", "QXIDM_102", "QXIDM_10033"});
  standard->Tools()->lookup("QXIDM_10033")->setText("100%");

  QMainWindow window;
  window.setCentralWidget(new QMdiArea);
  window.resize(520, 240);
  qx::ui::CommandBarsFrame* frame = bars->attach(&window);
  window.show();
  bars->RecalcLayout();

  QStringList executed;
  qx::com::connectEvent(bars.get(), &qx::ui::CommandBars::Execute, &window,
                        [&](qx::com::ObjectRef c) { executed << c.as<qx::ui::CommandBarControl>()->Parameter(); });
  standard->Tools()->lookup("QXIDM_102")->Control()->Execute();
  EXPECT_EQ(executed, QStringList{"QXIDM_102"});

  QToolBar* bar = frame->toolBar(standard->Band());
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());

  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  const QString path = QDir(dir).filePath("toolbar.png");
  ASSERT_TRUE(qx::ui::saveScreenshot(&window, path));
  const QImage shot(path);
  bool pictureShown = false;
  for (int y = 0; y < 90 && !pictureShown; ++y)
    for (int x = 0; x < 200 && !pictureShown; ++x) pictureShown = shot.pixelColor(x, y) == QColor(200, 40, 40);
  EXPECT_TRUE(pictureShown);
}
