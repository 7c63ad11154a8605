// The command handlers' services that need no engine: the classes of tool ids, the version
// comparison of the toolbar files and the user toolbar file's path.
#include "main/tests/MainTestSupport.h"
#include "main/commands/CommandTable.h"
#include "main/commands/ConnectText.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolbarFileHelpers.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/ToolCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

using namespace qx::main;
using namespace qx::main::test;

TEST(CommandServices, ToolIdClassesFollowTheRanges) {
  // The classes are not exclusive: 35000 to 35002 are macro tools and non-command tools at once,
  // while 13999, 16999 and 59999, each one past a range of internal tools, belong to no class.
  const struct {
    qint32 id;
    bool macro, internal, nonCommand;
  } cases[] = {
      {-1, false, false, true},     {0, false, false, true},        {299, false, true, false},
      {11000, false, true, false},  {13998, false, true, false},    {13999, false, false, false},
      {14000, false, true, false},  {16998, false, true, false},    {16999, false, false, false},
      {31000, true, false, false},  {39000, true, false, false},    {39001, false, true, false},
      {59998, false, true, false},  {59999, false, false, false},   {35000, true, false, true},
      {35001, true, false, true},   {35002, true, false, true},     {35003, true, false, false},
      {60000, false, false, false}, {60001, false, false, true},    {60002, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsMacroToolID(c.id), c.macro) << c.id;
    EXPECT_EQ(IsInternalToolID(c.id), c.internal) << c.id;
    EXPECT_EQ(IsNonCommandToolID(c.id), c.nonCommand) << c.id;
  }
  // The prefix must stand at the very start and in capitals.
  EXPECT_TRUE(IsColorTool("COLOR_PEN"));
  EXPECT_FALSE(IsColorTool("color_PEN"));
  EXPECT_FALSE(IsColorTool("QXIDM_COLOR_"));
}

TEST(CommandServices, VersionTextsCompareByNumbersFromTheLeft) {
  // Parts are compared as numbers, so 9 is less than 10, and the first difference decides:
  // "V12_x_0" against "V13_0_0" ends at 12 < 13 without reading the x. Against "V12_0_0" the x is
  // reached and raises. Equal leading parts ask for a third one, which "V12_0" lacks. The letter
  // in front does not count.
  const struct {
    const char* first;
    const char* second;
    int expected;  // 1 True, 0 False, -1 raises
  } cases[] = {
      {"V11_9_9", "V12_0_0", 1}, {"V12_0_0", "V11_9_9", 0}, {"V12_1_3", "V12_1_3", 0},
      {"V12_0", "V12_1", 1},     {"V12_0", "V12_0", -1},    {"X12_0_1", "V12_0_2", 1},
      {"V12_9_0", "V12_10_0", 1}, {"V12_x_0", "V13_0_0", 1}, {"V12_x_0", "V12_0_0", -1},
      {"V", "V1_0_0", -1},
  };
  for (const auto& c : cases) {
    if (c.expected < 0) {
      EXPECT_THROW(IsVersionGreater(c.first, c.second), qx::com::ComError) << c.first << " " << c.second;
    } else {
      EXPECT_EQ(IsVersionGreater(c.first, c.second), c.expected == 1) << c.first << " " << c.second;
    }
  }
}

class CommandServicesTest : public MainTest {};

TEST_F(CommandServicesTest, TheUserToolbarFileLiesInTheProductFolderOfTheUser) {
  const QString folder =
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 267, false}).toString();
  // With an empty folder the next check would compare nothing but the file name.
  ASSERT_FALSE(folder.isEmpty());
  // No separator is put between the two, so the folder's text has to end with one.
  EXPECT_EQ(GetUserToolbarFile(), folder + "qxuser.tbf");
  // With no engine installed the tool seam answers by the same rules.
  setEngineCalls(nullptr);
  EXPECT_EQ(toolCalls().GetUserToolbarFile(), GetUserToolbarFile());
  EXPECT_TRUE(toolCalls().IsInternalToolID(299));
  EXPECT_TRUE(toolCalls().IsVersionGreater("V1_0_0", "V1_0_1"));
}

TEST(CommandServices, SelectedConnectTextsAreCutAfterTheirKey) {
  // The cut is made after the first "|" behind the first "=", or behind the second "=" when the
  // key is ConnectionName. A text with no "=" is cut after its first "|", as "512|server" shows.
  // Where no such "|" exists the text comes back whole.
  const struct {
    const char* connect;
    const char* expected;
  } cases[] = {
      {"ConnectionName=Team=x|QXDB3=/r.qxe", "QXDB3=/r.qxe"},
      {"ConnectionName=Team|a=b|c", "c"},  // the "|" before the second "=" does not count
      {"ConnectionName=Team", "ConnectionName=Team"},
      {"QXDB3=/r.qxe|extra", "extra"},
      {"UDL=a|b|c", "b|c"},
      {"2|Provider=SQLite", "2|Provider=SQLite"},  // the "|" lies before the first "="
      {"512|server", "server"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutSelectedConnectText(QLatin1String(c.connect)), c.expected) << c.connect;
}

namespace {
// Shared by the two handlers below. The letter tells which handler ran and the rest which name the
// click carried.
QStringList ran;
void runA(CommandClick& c) { ran << "A " + c.name; }
void runB(CommandClick& c) { ran << "B " + c.name; }
}  // namespace

TEST(CommandServices, TheCommandIndexFindsEachToolInItsTablesAndNamesRepeatedOnes) {
  // QXIDM_1 stands in both tables with different handlers, so the recorded letter shows which row
  // was used.
  static constexpr CommandRow first[] = {{"QXIDM_1", runA}, {"id_Two", runA}};
  static constexpr CommandRow second[] = {{"QXIDM_3", runB}, {"QXIDM_1", runB}};
  const CommandIndex index{first, second};
  // The list lives as long as the program, so it is emptied before it is counted on.
  ran.clear();
  for (const char* name : {"QXIDM_1", "id_Two", "QXIDM_3"}) {
    CommandClick click;
    click.name = QLatin1String(name);
    ASSERT_TRUE(index.find(click.name)) << name;
    index.find(click.name)(click);
  }
  EXPECT_EQ(ran, QStringList({"A QXIDM_1", "A id_Two", "B QXIDM_3"}));  // the first row wins
  // A name found in more than one row is listed once, though its first row stays in use.
  EXPECT_EQ(index.repeated(), QStringList{"QXIDM_1"});
  // Names are exact: another case or an unknown tool has no command.
  for (const char* name : {"qxidm_1", "QXIDM_10", ""}) {
    EXPECT_FALSE(index.contains(QLatin1String(name))) << name;
    EXPECT_EQ(index.find(QLatin1String(name)), nullptr) << name;
  }
}
