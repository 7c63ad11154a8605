// The toolbar definition file the program ships (installed beside the program): it loads
// without a problem, builds every band it lists in full, gives its tools the captions of the
// string table and their pictures, and survives a save and a load of the user toolbar file.
// The screenshot of the main window's command bars goes to QX_SCREENSHOT_DIR, or the
// temporary folder.
#include "main/commandbars/tests/ToolbarFileFixture.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/xml/NodeList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;
using qx::xml::Node;

namespace {

QString shippedDefinition() { return binFolder() + "/qxmodeler.tbf"; }

class ShippedDefinitionTest : public ToolbarFileTest {
 protected:
  void SetUp() override {
    ToolbarFileTest::SetUp();
    // The pictures of the tools, as the installed program has them in its data folder.
    const QString from = binFolder() + "/data/resources";
    const QString to = installFolder() + "/data/resources";
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files)) QFile::copy(f.filePath(), to + "/" + f.fileName());
    definition = loadXml(shippedDefinition());
  }
  qx::xml::Document definition;
};

// The file's entries of a band definition: tool names, in order.
QStringList fileEntries(const Node& band) {
  QStringList names;
  for (const Node& e : band.selectNodes("QXTool")) names << e.getAttribute("Name");
  return names;
}

}  // namespace

TEST_F(ShippedDefinitionTest, LoadsCompletelyWithoutAProblem) {
  commandLineOptions().gQAReporting = true;  // every problem of the file is shown
  atb->Load(shippedDefinition(), QString());
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  EXPECT_FALSE(atb->IsUserTBFile());

  // Every tool, with its id and caption.
  for (const Node& e : definition.selectNodes("//QXTools/QXTool")) {
    const QString name = e.getAttribute("Name");
    Ptr<QXToolbarTool> tool = tools()->item(name);
    ASSERT_TRUE(tool) << name.toStdString();
    if (e.getAttribute("ControlType") != "7") {
      EXPECT_EQ(tool->toolID(), e.getAttribute("ToolID").toInt()) << name.toStdString();
    }
    EXPECT_EQ(tool->Caption(), e.getAttribute("Caption")) << name.toStdString();
    EXPECT_FALSE(tool->Caption().isEmpty()) << name.toStdString();
  }
  // Every band with all its entries (an entry for a tool that is not defined would end it).
  for (const Node& b : definition.selectNodes("//QXBands/QXBand")) {
    const QString name = b.getAttribute("Name");
    QXToolbarBand* band = bands()->find(name);
    ASSERT_TRUE(band) << name.toStdString();
    EXPECT_EQ(bandToolNames(band), fileEntries(b)) << name.toStdString();
  }
  // The ids of the tool-id pool lie above the file's.
  EXPECT_GT(tools()->item("QXVersion")->toolID(), 60210);
}

TEST_F(ShippedDefinitionTest, CaptionsComeFromTheStringTable) {
  atb->Load(shippedDefinition(), QString());
  // Tools of the caption table, by the ids the menu building's localisation looks up.
  const struct {
    const char* tool;
    qint32 stringId;  // the program's own numbering
  } samples[] = {{"QXIDM_157", 45923}, {"QXIDM_83", 45943},    {"id_File", 46060},     {"id_Help", 46350},
                 {"QXIDM_1", 46359},   {"QXIDM_10036", 47196}, {"COLOR_PEN", 46362},   {"QXIDM_10008", 45893},
                 {"QXIDM_421", 47282}, {"QXIDM_2090", 46544},  {"QXIDM_10053", 47263}, {"QXIDM_840", 47482}};
  for (const auto& s : samples) {
    Ptr<QXToolbarTool> tool = tools()->item(s.tool);
    ASSERT_TRUE(tool) << s.tool;
    EXPECT_EQ(tool->Caption(), LocalString(s.stringId)) << s.tool;
    EXPECT_FALSE(LocalString(s.stringId).isEmpty()) << s.tool;
  }
  // The toolbars that the default layout places, by their US-English titles.
  for (qint32 id : {47537, 47539, 47540, 47542, 47551, 47552, 47553, 47564, 47565}) {
    const QString title = USEnglishString(id);
    ASSERT_FALSE(title.isEmpty()) << id;
    EXPECT_TRUE(bands()->GetBandFromCommandBarTitle(title)) << title.toStdString();
  }
}

TEST_F(ShippedDefinitionTest, TheMenusAndToolbarsAUserExpects) {
  atb->Load(shippedDefinition(), QString());
  QStringList menus;
  QXToolbarBand* menuBar = bands()->find(LocalString(55910));
  ASSERT_TRUE(menuBar);
  for (qint32 i = 0; i < menuBar->Tools()->Count(); ++i) {
    Ptr<QXToolbarTool> entry = menuBar->Tools()->itemAt(i);
    if (entry->Visible()) menus << entry->Caption();
  }
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Insert", "&Diagram", "&Tools", "&Window", "&Help"}));
  // The standard, drawing and search toolbars are shown; the command bars' own Customize entry
  // and the program's are there.
  for (const char* name : {"Standard", "Draw", "Search"}) {
    QXToolbarBand* band = bands()->find(name);
    ASSERT_TRUE(band) << name;
    EXPECT_TRUE(band->Visible()) << name;
    EXPECT_GT(band->Tools()->Count(), 2) << name;
  }
  EXPECT_TRUE(bars->DesignerControls()->Find(qx::ui::ControlAny, qx::ui::CustomizeCommandId));
  EXPECT_EQ(tools()->item("QXIDM_10036")->ControlType(), 2);
  EXPECT_EQ(bars->KeyBindings()->FindCommand(8, 'S'), 157);
  EXPECT_EQ(bars->KeyBindings()->FindCommand(0, 112), 173);

  // The buttons of the standard, edit and drawing toolbars show pictures of their own.
  for (const char* name : {"Standard", "Edit", "Draw", "Zoom"}) {
    QXToolbarBand* band = bands()->find(name);
    for (qint32 i = 0; i < band->Tools()->Count(); ++i) {
      Ptr<QXToolbarTool> tool = band->Tools()->itemAt(i);
      if (tool->ControlType() != 0 || tool->name().startsWith("COLOR_")) continue;
      Ptr<QXToolbarTool> main = tools()->item(tool->name());
      EXPECT_EQ(main->Style(), 2) << tool->name().toStdString();
      EXPECT_TRUE(atb->iconCollection()->HasIcon(main->Control()->effectiveIconId())) << tool->name().toStdString();
    }
  }
}

TEST_F(ShippedDefinitionTest, SavedAndLoadedAgainItGivesTheSameBands) {
  atb->Load(shippedDefinition(), QString());
  const QString path = engine->userToolbarFile;
  atb->Save(path, "layout");

  auto toolbar = freshToolbar();
  commandLineOptions().gQAReporting = true;
  toolbar->Load(shippedDefinition(), path);
  ASSERT_TRUE(toolbar->IsUserTBFile());
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  for (const char* name : {"Standard", "Draw", "Search", "id_File", "id_Tools", "Symbol Style", "Main Menu"})
    EXPECT_EQ(bandToolNames(toolbar->Bands()->find(name)), bandToolNames(bands()->find(name))) << name;
  EXPECT_EQ(toolbar->Tools()->item("id_File")->SubBand(), toolbar->Bands()->find("id_File"));
  EXPECT_EQ(toolbar->Tools()->item("QXIDM_157")->Caption(), tools()->item("QXIDM_157")->Caption());
}

TEST_F(ShippedDefinitionTest, TheMainWindowShowsTheMenusAndToolbars) {
  auto images = qx::com::makePtr<qx::ui::ImageManager>();
  atb->setImageManager(images.get());
  QMainWindow window;
  window.setCentralWidget(new QMdiArea);
  window.resize(1100, 420);
  qx::ui::CommandBarsFrame* frame = bars->attach(&window);
  atb->Load(shippedDefinition(), QString());
  window.show();
  bars->RecalcLayout();

  QToolBar* standard = frame->toolBar(bands()->find("Standard")->Band());
  ASSERT_TRUE(standard);
  EXPECT_TRUE(standard->isVisible());
  QStringList menuTitles;
  for (QAction* a : window.menuBar()->actions())
    if (a->isVisible()) menuTitles << a->text();
  EXPECT_EQ(menuTitles.size(), 8) << menuTitles.join(",").toStdString();

  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  ASSERT_TRUE(qx::ui::saveScreenshot(&window, QDir(dir).filePath("shipped-toolbars.png")));
}
