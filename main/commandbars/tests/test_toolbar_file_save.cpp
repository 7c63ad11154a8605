// Saving the user toolbar file (what is left out, the program's tags) and loading it again
// (the tools' own data, the pop-up links and the docking layout come back).
#include "main/commandbars/tests/ToolbarFileFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"

#include "platform/ui/commandbars/CommandBars.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QColor>
#include <QFile>
#include <QImage>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;
using qx::xml::Node;

namespace {

const QString kTools = QStringLiteral(
    "<QXTool Name='QXIDM_157' ToolID='157' Caption='Save'/>"
    "<QXTool Name='TB_12000' ToolID='12000' Caption='A run-time tool'/>"  // an internal id
    "<QXTool Name='QXIDM_10036' ToolID='10036' ControlType='3' Caption='Find' Text='needle'/>"
    "<QXTool Name='QXIDM_10011' ToolID='10011' ControlType='2' Caption='Size' Text='12'/>"
    "<QXTool Name=\"id_O'Brien\" ToolID='60101' SubBand='1' Caption='&amp;Quotes'/>"
    "<QXTool Name='id_Empty' ToolID='60102' SubBand='1' Caption='Empty'/>"
    "<QXTool Name='id_Unshown' ToolID='60104' SubBand='1' Caption='Unshown'/>"
    "<QXTool Name='id_DrawLine' ToolID='60103' SubBand='1' Caption='Lines'/>");
const QString kBands = QStringLiteral(
    "<QXBand Type='2' Name=\"id_O'Brien\"><QXTool Name='QXIDM_157'/></QXBand>"
    "<QXBand Type='2' Name='id_Empty'/>"
    "<QXBand Type='2' Name='id_Unshown'/>"
    "<QXBand Type='2' Name='id_DrawLine'/>"
    "<QXBand Type='1' Name='Main Menu' Visible='True' Wrappable='False' Caption='Menu Bar'>"
    "  <QXTool Name=\"id_O'Brien\" SubBand='1'/><QXTool Name='id_Empty' SubBand='1'/>"
    "  <QXTool Name='id_DrawLine' SubBand='1'/><QXTool Name='id_Unshown' SubBand='1'/></QXBand>"
    "<QXBand Type='0' Name='Standard' Visible='True' Wrappable='False' Caption='Standard'>"
    "  <QXTool Name='QXIDM_157'/><QXTool Name='QXIDM_10036'/><QXTool Name='QXIDM_10011'/></QXBand>");
const QString kLayout = QStringLiteral("<DockingPanes><Pane Id=\"7\" Title=\"A &amp; B\"/></DockingPanes>\n& < >");

QImage filled(int width, const QColor& colour) {
  QImage image(width, width, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

Node catalogueControl(const qx::xml::Document& doc, const QString& name) {
  for (const Node& c : doc.selectNodes("//CommandBar[@Title='Controls']/Controls/Control"))
    if (c.getAttribute("Parameter") == name) return c;
  return {};
}

class ToolbarFileSaveTest : public ToolbarFileTest {
 protected:
  void SetUp() override {
    ToolbarFileTest::SetUp();
    definition = definitionFile(kTools, kBands);
    atb->Load(definition, QString());
    path = engine->userToolbarFile;
  }
  QString definition;
  QString path;
};

}  // namespace

TEST_F(ToolbarFileSaveTest, SavingLeavesOutHideFlagsWideIconsLooseControlsAndEmptyPopups) {
  commandLineOptions().gQAReporting = true;
  tools()->item("QXIDM_157")->Control()->setHideFlags(2);
  bands()->find("Standard")->Band()->Controls()->Item(1)->setHideFlags(1);
  bars->DesignerControls()->Add(qx::ui::ControlButton, 999, "Loose");  // no tool name
  qx::ui::ImageManagerIcons* icons = atb->iconCollection();
  icons->addImage(70001, filled(16, Qt::red));
  icons->addImage(70001, filled(48, Qt::red));
  icons->addImage(70001, filled(64, Qt::red));
  icons->addImage(70002, filled(32, Qt::blue));
  const qint32 emptyBarId = tools()->item("id_Empty")->Control()->popupBar()->BarID();
  const qint32 unshownBarId = tools()->item("id_Unshown")->Control()->popupBar()->BarID();
  bands()->find("Main Menu")->Tools()->Remove(QVariant("id_Unshown"));  // the menu shows it no longer

  atb->Save(path, kLayout);
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  const qx::xml::Document doc = loadXml(path);

  EXPECT_EQ(doc.selectNodes("//*[@HideFlags]").length(), 0);
  // The set with wide icons goes (one message per wide icon); a set of 32 pixels stays.
  EXPECT_EQ(doc.selectNodes("//Images/IconSet[@Id='70001']").length(), 0);
  EXPECT_EQ(doc.selectNodes("//Images/IconSet[@Id='70002']").length(), 1);
  const QString wide = "Icons in the toolbar file exceed 32 pixels in width and have been removed.\r\nIcon ID = 70001";
  EXPECT_EQ(messages(), QStringList({wide, wide}));
  EXPECT_EQ(doc.selectNodes("//CommandBar[@Title='Controls']/Controls/Control[not(@Parameter)]").length(), 0);
  // An empty pop-up that no bar shows goes with its bar; one the menu shows stays with its bar
  // (the menu building fills it at run time), as do the draw bands.
  EXPECT_TRUE(catalogueControl(doc, "id_Unshown").isNull());
  EXPECT_EQ(doc.selectNodes(QString("//CommandBar[@BarID='%1']").arg(unshownBarId)).length(), 0);
  EXPECT_FALSE(catalogueControl(doc, "id_Empty").isNull());
  EXPECT_EQ(doc.selectNodes(QString("//CommandBar[@BarID='%1']").arg(emptyBarId)).length(), 1);
  EXPECT_FALSE(catalogueControl(doc, "id_DrawLine").isNull());
  // Every pop-up bar written is opened by a control, and every control opens a bar written.
  for (const Node& bar : doc.selectNodes("//CommandBar[@Type='2' and @Listed='0' and not(@Catalogue='1')]"))
    EXPECT_GT(doc.selectNodes(QString("//Control[@CommandBarId='%1']").arg(bar.getAttribute("BarID"))).length(), 0)
        << bar.getAttribute("Title").toStdString();
  for (const Node& control : doc.selectNodes("//Control[@CommandBarId]"))
    EXPECT_EQ(doc.selectNodes(QString("//CommandBar[@BarID='%1']").arg(control.getAttribute("CommandBarId"))).length(), 1)
        << control.getAttribute("Parameter").toStdString();
  // The layout is the document element's last child.
  const Node last = doc.documentElement().lastChild();
  EXPECT_EQ(last.nodeName(), "DockSystemState");
  EXPECT_EQ(last.text(), kLayout);
}

TEST_F(ToolbarFileSaveTest, TagsGoOnTheProgramsToolsAndBands) {
  Ptr<QXToolbarTool> save = tools()->item("QXIDM_157");
  save->setUpdateFlags(0x210);
  save->setMacroArgument("a'b");
  save->setHelpContextID(4711);
  save->setROState(3);
  save->setExecCommandID("1234");

  atb->Save(path, kLayout);
  const qx::xml::Document doc = loadXml(path);

  const Node tags = catalogueControl(doc, "QXIDM_157").selectSingleNode("QXTags");
  ASSERT_FALSE(tags.isNull());
  QStringList attributes;
  for (int i = 0; i < tags.attributes().length(); ++i) attributes << tags.attributes().item(i).nodeName();
  EXPECT_EQ(attributes, QStringList({"IsQXTool", "UpdateFlags", "SubBandName", "MacroArgs", "HelpContextID", "ROState",
                                     "ExecCommandID"}));
  EXPECT_EQ(tags.getAttribute("UpdateFlags"), "528");
  EXPECT_EQ(tags.getAttribute("MacroArgs"), "a'b");
  EXPECT_EQ(tags.getAttribute("HelpContextID"), "4711");
  EXPECT_EQ(tags.getAttribute("ROState"), "3");
  EXPECT_EQ(tags.getAttribute("ExecCommandID"), "1234");
  // Boxes carry their text; a tool with an internal id gets no tags, whatever came before it.
  EXPECT_EQ(catalogueControl(doc, "QXIDM_10036").selectSingleNode("QXTags").getAttribute("Text"), "needle");
  EXPECT_EQ(catalogueControl(doc, "QXIDM_10011").selectSingleNode("QXTags").getAttribute("Text"), "12");
  EXPECT_TRUE(catalogueControl(doc, "TB_12000").selectSingleNode("QXTags").isNull());
  EXPECT_EQ(catalogueControl(doc, "id_O'Brien").selectSingleNode("QXTags").getAttribute("SubBandName"), "id_O'Brien");

  // Bands with a bar carry their name; the bar of each band once.
  QStringList bandNames;
  for (const Node& t : doc.selectNodes("//CommandBar/QXTags[@IsQXBand='True']")) bandNames << t.getAttribute("Name");
  bandNames.sort();
  EXPECT_EQ(bandNames, QStringList({"Main Menu", "Standard", "id_DrawLine", "id_Empty", "id_O'Brien", "id_Unshown"}));
}

TEST_F(ToolbarFileSaveTest, SaveAndLoadGiveBackTheToolsTheirLinksAndTheLayout) {
  Ptr<QXToolbarTool> save = tools()->item("QXIDM_157");
  save->setUpdateFlags(0x210);
  save->setMacroArgument("argument");
  save->setHelpContextID(4711);
  save->setROState(3);
  save->setExecCommandID("1234");
  tools()->item("id_O'Brien")->setMacroArgument("quoted");
  atb->Save(path, kLayout);

  auto toolbar = freshToolbar();
  toolbar->Load(definition, path);
  ASSERT_TRUE(toolbar->IsUserTBFile());
  EXPECT_EQ(toolbar->GetDockState(), kLayout);

  Ptr<QXToolbarTool> restored = toolbar->Tools()->item("QXIDM_157");
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->UpdateFlags(), 0x210);
  EXPECT_EQ(restored->MacroArgument(), "argument");
  EXPECT_EQ(restored->HelpContextID(), 4711);
  EXPECT_EQ(restored->ROState(), 3);
  EXPECT_EQ(restored->ExecCommandID(), "1234");
  // A name with an apostrophe finds its tags and its pop-up band.
  Ptr<QXToolbarTool> quotes = toolbar->Tools()->item("id_O'Brien");
  ASSERT_TRUE(quotes);
  EXPECT_EQ(quotes->MacroArgument(), "quoted");
  ASSERT_TRUE(quotes->SubBand());
  EXPECT_EQ(quotes->SubBand(), toolbar->Bands()->find("id_O'Brien"));
  EXPECT_EQ(bandToolNames(toolbar->Bands()->find("id_O'Brien")), QStringList({"QXIDM_157"}));
  EXPECT_EQ(bandToolNames(toolbar->Bands()->find("Standard")),
            QStringList({"QXIDM_157", "QXIDM_10036", "QXIDM_10011"}));
  // The run-time tool is made anew by the menu building: it is not in the file's tools.
  EXPECT_FALSE(toolbar->Tools()->item("TB_12000"));
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);

  // Saving what was loaded gives the same layout text again.
  toolbar->Save(path, toolbar->GetDockState());
  auto third = freshToolbar();
  third->Load(definition, path);
  EXPECT_EQ(third->GetDockState(), kLayout);
}

TEST_F(ToolbarFileSaveTest, AFailingWriteReachesTheCallerAndReleasesTheHold) {
  const QString blocked = folder + "/no-such-folder/qxuser.tbf";
  EXPECT_EQ(errorOf([&] { atb->Save(blocked, kLayout); }), 75);
  EXPECT_FALSE(QFile::exists(blocked));
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
}
