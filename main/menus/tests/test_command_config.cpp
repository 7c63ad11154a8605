// The command configuration tables (captions of bands, tools and categories, tool tips) and the
// localisation of command bars built from the toolbar definition file.
#include "main/tests/MainTestSupport.h"

#include "main/menus/CommandConfig.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/ToolbarLocalisation.h"

#include "platform/ui/commandbars/CommandBars.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

class CommandConfigTest : public MainTest {};

}  // namespace

TEST_F(CommandConfigTest, KeysGiveTheTextsOfTheirStringIds) {
  const struct {
    QString (*lookup)(const QString&, bool);
    const char* key;
    qint32 stringId;  // 0: no row, the empty text
  } cases[] = {
      {GetBandCaption, "Standard", 47537},      {GetBandCaption, "standard", 0},
      {GetBandCaption, "Standard ", 0},         {GetBandCaption, "", 0},
      {GetBandCaption, "Edit", 47540},          {GetCategoryCaption, "Edit", 45929},
      {GetCategoryCaption, "General", 45856},   {GetToolCaption, "QXIDM_64", 46031},
      {GetToolCaption, "Zoom_QXIDM_64", 47543}, {GetToolCaption, "QXIDM_10049", 0},
      {GetToolDescription, "QXIDM_10049", 45971}, {GetToolDescription, "Zoom_QXIDM_64", 0},
      {GetToolDescription, "QXIDM_10", 0},      {GetToolCaption, "QXIDM_10", 45861},
      {GetToolCaption, "QXIDM_420_QXIDM_421", 47573}, {GetToolCaption, "QXIDM_421", 47282},
      {GetToolDescription, "QXIDM_421", 47283}, {GetToolCaption, "id_OSLCCMMangament", 47272},
  };
  for (const auto& c : cases) {
    const QString expected = c.stringId ? LocalString(c.stringId) : QString();
    EXPECT_EQ(c.lookup(c.key, false), expected) << c.key;
  }
  // Texts that exist, so that the rows above are not compared empty with empty.
  for (qint32 id : {47537, 47540, 45929, 46031, 47543}) EXPECT_FALSE(LocalString(id).isEmpty()) << id;
  EXPECT_EQ(GetBandCaption("Standard", true), USEnglishString(47537));
}

TEST_F(CommandConfigTest, LocalisingGivesBandsToolsAndCategoriesTheirTexts) {
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  auto atb = qx::com::makePtr<QXToolbar>(bars.get());
  QXToolbarTools* tools = atb->Tools();
  tools->AddWithCaption(64, "QXIDM_64", "old zoom", 0)->setCategory("View");
  tools->AddWithCaption(503, "QXIDM_503", "old workspace", 0)->setCategory("no such category");
  tools->AddWithCaption(12001, "MY_TOOL", "mine", 0)->setToolTipText("my tip");
  QXToolbarBand* zoom = atb->Bands()->Add("Zoom", 0);
  zoom->Tools()->add(0, "QXIDM_64");
  zoom->Tools()->add(0, "MY_TOOL");
  QXToolbarBand* window = atb->Bands()->Add("id_Window", 2, 12345);
  window->Tools()->add(0, "QXIDM_503");
  QXToolbarBand* empty = atb->Bands()->Add("Symbol Align", 0);

  LocaliseToolbar(atb.get());

  EXPECT_EQ(zoom->Caption(), LocalString(47542));
  EXPECT_EQ(window->Caption(), "id_Window");  // a band the table does not name keeps its name
  EXPECT_EQ(empty->Caption(), LocalString(47553));
  // On its band a tool takes the band-qualified caption; its tip falls back to the plain key.
  Ptr<QXToolbarTool> onZoom = zoom->Tools()->itemAt(0);
  EXPECT_EQ(onZoom->Caption(), LocalString(47543));
  EXPECT_EQ(onZoom->ToolTipText(), LocalString(46032));
  EXPECT_EQ(window->Tools()->itemAt(0)->Caption(), LocalString(47580));
  // The main collection uses plain keys only.
  EXPECT_EQ(tools->item("QXIDM_64")->Caption(), LocalString(46031));
  EXPECT_EQ(tools->item("QXIDM_64")->Category(), LocalString(45892));
  EXPECT_EQ(tools->item("QXIDM_503")->Category(), "no such category");
  // A tool no table names keeps its texts.
  EXPECT_EQ(tools->item("MY_TOOL")->Caption(), "mine");
  EXPECT_EQ(tools->item("MY_TOOL")->ToolTipText(), "my tip");
  EXPECT_NE(LocalString(47543), LocalString(46031));

  // A key that names no band changes nothing.
  EXPECT_NO_THROW(LocaliseBand(atb.get(), "no such band"));
}
