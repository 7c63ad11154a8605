// Colour pickers: the colour table, the picker tool with its pop-up band of swatches and the
// automatic and more-colours entries, and what it takes from the tool-id pool.
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/ui/commandbars/CommandBars.h"

#include <QColor>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

QColor pixelOf(qx::ui::ImageManagerIcons* icons, qint32 id, int x, int y) {
  const auto sets = icons->sets();
  if (!sets.contains(id) || sets[id].isEmpty()) return QColor();
  return sets[id].first().image.pixelColor(x, y);
}

constexpr qint32 kSeed = 61000;

}  // namespace

TEST_F(ToolbarTest, TheColourTableIsFilledOncePerToolbar) {
  EXPECT_TRUE(atb->InitColorTable());
  const auto& table = commandBarsState().gColorTable;
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 153 + 256 * 51);
  EXPECT_EQ(table[3], 255 * 65536);
  EXPECT_EQ(table[9], 192 + 256 * 192 + 65536 * 192);
  EXPECT_EQ(table[14], 0xFFFFFF);
  commandBarsState().gColorTable[0] = 7;
  EXPECT_FALSE(atb->InitColorTable());
  EXPECT_EQ(commandBarsState().gColorTable[0], 7);
}

TEST_F(ToolbarTest, AColourPickerHoldsFifteenSwatchesAutomaticAndMoreColours) {
  atb->InitColorTable();
  atb->toolIdPool().setCounter(kSeed);
  QXToolbarTool* picker = atb->AddColorPicker(10100, "COLOR_PEN", "Pen");
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->toolID(), 10100);
  EXPECT_EQ(picker->Control()->Type(), qx::ui::ControlSplitButtonPopup);
  EXPECT_EQ(atb->toolIdPool().counter(), kSeed + 18);

  QXToolbarBand* band = bands()->find("COLOR_PEN");
  ASSERT_TRUE(band);
  EXPECT_EQ(band->TypeX(), 2);
  EXPECT_FALSE(band->IsCustomizable());
  QStringList names;
  for (qint32 i = 0; i < band->Tools()->Count(); ++i) names << band->Tools()->itemAt(i)->name();
  QStringList expected;
  for (int k = 0; k < 15; ++k) expected << QString("COLOR_PEN_%1").arg(k);
  expected << "COLOR_PEN_AUTOMATIC" << "COLOR_PEN_MORECOLOR";
  EXPECT_EQ(names, expected);

  // Every entry: a plain button with a pool id, update flags 320, the colours' category.
  for (int i = 0; i < expected.size(); ++i) {
    Ptr<QXToolbarTool> tool = tools()->item(expected[i]);
    ASSERT_TRUE(tool) << expected[i].toStdString();
    EXPECT_EQ(tool->ControlType(), 0);
    EXPECT_EQ(tool->UpdateFlags(), 320);
    EXPECT_EQ(tool->Category(), LocalString(426));
    EXPECT_TRUE(tool->Enabled() && tool->Visible());
    EXPECT_EQ(tool->toolID(), kSeed + (i < 15 ? i : i + 1)) << expected[i].toStdString();  // the tear-off bar's id between
  }
  Ptr<QXToolbarTool> swatch9 = tools()->item("COLOR_PEN_9");
  EXPECT_EQ(swatch9->Caption(), "Pen 9");
  EXPECT_EQ(swatch9->Style(), 2);
  EXPECT_EQ(pixelOf(atb->iconCollection(), swatch9->toolID(), 8, 8), QColor(192, 192, 192));
  EXPECT_EQ(pixelOf(atb->iconCollection(), swatch9->toolID(), 0, 0), QColor(92, 92, 92));
  EXPECT_EQ(pixelOf(atb->iconCollection(), tools()->item("COLOR_PEN_14")->toolID(), 8, 8), QColor(Qt::white));

  Ptr<QXToolbarTool> automatic = tools()->item("COLOR_PEN_AUTOMATIC");
  Ptr<QXToolbarTool> more = tools()->item("COLOR_PEN_MORECOLOR");
  EXPECT_TRUE(automatic->Checked());
  EXPECT_FALSE(more->Checked());
  EXPECT_EQ(automatic->Caption(), LocalString(373));
  EXPECT_EQ(automatic->Description(), LocalString(374));
  EXPECT_EQ(more->Caption(), LocalString(375));
  EXPECT_EQ(more->Description(), LocalString(376));
  EXPECT_EQ(automatic->Style(), 1);

  // The pop-up can be torn off as a floating bar with the picker's caption.
  qx::ui::CommandBar* popup = picker->Control()->popupBar();
  EXPECT_TRUE(popup->isTearOff());
  EXPECT_EQ(popup->tearOffCaption(), "Pen");
  EXPECT_EQ(popup->tearOffId(), kSeed + 15);
  EXPECT_EQ(popup->tearOffWidth(), 135);

  // A second call finds the picker and takes no ids.
  EXPECT_EQ(atb->AddColorPicker(10101, "COLOR_PEN", "Other"), picker);
  EXPECT_EQ(atb->toolIdPool().counter(), kSeed + 18);
  EXPECT_EQ(band->Tools()->Count(), 17);
}

TEST_F(ToolbarTest, AColourPickerWithoutPoolIdsStaysWithoutEntries) {
  atb->InitColorTable();
  QXToolbarTool* picker = atb->AddColorPicker(10102, "COLOR_FILL", "Fill");
  ASSERT_TRUE(picker);
  EXPECT_EQ(bands()->find("COLOR_FILL")->Tools()->Count(), 0);
  EXPECT_FALSE(tools()->item("COLOR_FILL_0"));
  EXPECT_FALSE(atb->IsTool(-1));
  // The tool-id pool's last ids end the building where they run out.
  atb->toolIdPool().setCounter(ToolIdPool::kUpperBound - 3);
  atb->AddColorPicker(10103, "COLOR_FONT", "Font");
  EXPECT_EQ(bands()->find("COLOR_FONT")->Tools()->Count(), 3);
}
