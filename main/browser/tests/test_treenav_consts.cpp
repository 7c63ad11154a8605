// Browser command codes and menu ids, both ways, and the QUILL codes.
#include "main/browser/QXTreenavConsts.h"
#include "main/commands/BrowserCommands.h"

#include <gtest/gtest.h>

#include <utility>

using namespace qx::main;

namespace {

// Each pair holds a browser command code and its menu id, such as 8 and 10034. The ids follow no
// formula, so a new command needs its own row and a new count in the size check.
const std::pair<qint32, qint32> kPairs[] = {
    {0, 775},   {1, 849},   {2, 747},   {3, 748},   {5, 749},   {7, 751},   {8, 10034}, {9, 753},
    {11, 10007}, {12, 754}, {14, 755},  {15, 756},  {16, 738},  {17, 757},  {18, 759},  {19, 760},
    {20, 761},  {22, 762},  {23, 763},  {24, 764},  {25, 765},  {26, 766},  {28, 744},  {29, 745},
    {31, 822},  {32, 840},  {34, 811},  {36, 742},  {37, 743},  {39, 767},  {41, 347},  {42, 407},
    {43, 405},  {45, 406},  {46, 234},  {47, 404},  {48, 235},  {49, 793},  {51, 30005}, {52, 829},
    {56, 832},  {57, 834},  {58, 837},  {59, 900},  {61, 842},  {62, 843},  {67, 847},
};

// These codes translate to an id but not back: 52 gives 829, while 829 gives -1.
bool oneWay(qint32 code) { return code == 52 || code == 56 || code == 57 || code == 58 || code == 59; }

}  // namespace

TEST(TreenavConsts, EveryPairTranslatesBothWaysButTheFiveOneWayCodes) {
  ASSERT_EQ(std::size(kPairs), 47u);
  for (const auto& [code, id] : kPairs) {
    EXPECT_EQ(BrowserCommandToMenuID(code), id) << code;
    EXPECT_EQ(MenuIDToBrowserCommand(id), oneWay(code) ? -1 : code) << id;
  }
}

TEST(TreenavConsts, CodesAndIdsOutsideTheTableHaveNoCounterpart) {
  // The codes up to 66 are the gaps between 0 and 67 in kPairs; 68, 100 and -1 lie outside it.
  for (qint32 code : {4, 6, 10, 13, 21, 27, 30, 33, 35, 38, 40, 44, 50, 53, 54, 55, 60, 63, 64, 65, 66, 68, 100, -1})
    EXPECT_EQ(BrowserCommandToMenuID(code), -1) << code;
  // 10008 and 30006 sit right beside real ids, so a lookup by range would fail here.
  for (qint32 id : {0, 1, 739, 740, 10008, 30006, -1}) EXPECT_EQ(MenuIDToBrowserCommand(id), -1) << id;
}

TEST(TreenavConsts, QuillCodesAreFortyOneToFortyNine) {
  for (qint16 code = 35; code <= 55; ++code) {
    qint16 c = code;
    EXPECT_EQ(IsQUILLMenuCommand(c), code >= 41 && code <= 49) << code;
  }
  // Code 44 lies within 41 to 49 yet has no menu id, so the range check cannot be replaced by a
  // table lookup.
  qint16 c44 = 44;
  EXPECT_TRUE(IsQUILLMenuCommand(c44));
  EXPECT_EQ(BrowserCommandToMenuID(44), -1);
}

// The sweep goes past 30005, the highest id in kPairs.
TEST(TreenavConsts, BrowserCommandToolsSendTheCodeOfTheirMenuId) {
  // The command handlers keep their own table of the browser command tools; it must say what
  // the menu-id table says.
  for (qint32 id = 0; id <= 40000; ++id)
    if (IsBrowserCommandID(id)) EXPECT_EQ(BrowserCommandCodeOfTool(id), MenuIDToBrowserCommand(id)) << id;
}
