// The toolbar's tools and bands as the user sees them: built through the toolbar's model and
// shown by the command bars on a main window (offscreen; the screenshot goes to
// QX_SCREENSHOT_DIR, or the temporary folder).
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/com/Events.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMdiArea>
#include <QToolBar>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

TEST_F(ToolbarTest, ToolsAndBandsShowInTheMainWindow) {
  // A plain image in a colour unlikely to occur elsewhere in the window, so that finding it in the
  // screenshot proves that the icon was drawn.
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(QColor(200, 40, 40));
  atb->iconCollection()->addImage(1150, red);

  // Main tools, then the bands that show them.
  Ptr<QXToolbarTool> file = mainTool(201, "id_File", 5, "&File");
  // Picture 1150 is not this tool's own id, so SetPicture just points the control at the image
  // registered above.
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
  // Sets the text on the band's combo box, not on the main tool.
  standard->Tools()->lookup("QXIDM_10033")->setText("100%");

  QMainWindow window;
  window.setCentralWidget(new QMdiArea);
  window.resize(520, 240);
  qx::ui::CommandBarsFrame* frame = bars->attach(&window);
  window.show();
  // The layout is recalculated once the window is shown and before anything is measured or
  // captured.
  bars->RecalcLayout();

  QStringList executed;
  qx::com::connectEvent(bars.get(), &qx::ui::CommandBars::Execute, &window,
                        [&](qx::com::ObjectRef c) { executed << c.as<qx::ui::CommandBarControl>()->Parameter(); });
  // Runs the bar's copy of the control. Execute reports that control, and its Parameter carries
  // the tool's name.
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
  // Only the top left 200 by 90 pixels are searched, where the bars lie. Both loops stop at the
  // first exact match of the colour.
  for (int y = 0; y < 90 && !pictureShown; ++y)
    for (int x = 0; x < 200 && !pictureShown; ++x) pictureShown = shot.pixelColor(x, y) == QColor(200, 40, 40);
  EXPECT_TRUE(pictureShown);
}

TEST_F(ToolbarTest, AColourPickerOnAToolbarAndItsBandAsAPopup) {
  atb->InitColorTable();
  atb->toolIdPool().setCounter(61000);
  // The picker's name also becomes the name of a band, which is why ShowBandAsPopup finds
  // "COLOR_FILL" below although no band is added here.
  QXToolbarTool* picker = atb->AddColorPicker(10100, "COLOR_FILL", "Fill");
  picker->SetPicture();
  mainTool(101, "QXIDM_101", 0, "&New");
  QXToolbarBand* drawing = toolbarBand("Drawing", {"QXIDM_101", "COLOR_FILL"});

  QMainWindow window;
  window.setCentralWidget(new QMdiArea);
  window.resize(420, 320);
  bars->attach(&window);
  window.show();
  bars->RecalcLayout();
  ASSERT_TRUE(drawing->Band()->Visible());

  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  QStringList entries;
  bool shot = false;
  qx::ui::CommandBars::onNextPopupMenu([&](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) entries << a->text();
    // The menu is put on screen before it is captured, and closed afterwards so that
    // ShowBandAsPopup can return.
    menu->popup(QPoint(20, 60));
    shot = qx::ui::saveScreenshot(menu, QDir(dir).filePath("colour-picker.png"));
    menu->close();
  });
  EXPECT_TRUE(atb->ShowBandAsPopup("COLOR_FILL"));
  EXPECT_TRUE(shot);
  // An assertion and not an expectation, because the lines below index into the list. Separators
  // are not counted among the 17.
  ASSERT_EQ(entries.size(), 17);
  EXPECT_EQ(entries[9], "Fill 9");
  EXPECT_EQ(entries[15], LocalString(373));
  EXPECT_TRUE(qx::ui::saveScreenshot(&window, QDir(dir).filePath("colour-picker-toolbar.png")));
}
