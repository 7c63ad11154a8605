// The heat-map engine's own records and parsers, without a repository: splitting lists,
// the font and pen depiction texts, the association records of diagrams, heat maps and
// analytics, the depiction kind names, the filter list test and the pending messages.
#include "main/commandbars/CommandBarsState.h"
#include "main/heatmaps/HMMgrRoutines.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/modHeatMap.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"

#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::win::MessageBoxService;

class HeatMapRecordsTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    heatMapState() = HeatMapState{};
    previousSink = setHeatMapLogSink([this](const QString& line) { log << line; });
  }
  void TearDown() override {
    setHeatMapLogSink(previousSink);
    MainTest::TearDown();
  }
  QStringList log;
  HeatMapLogSink previousSink;
};

TEST_F(HeatMapRecordsTest, SplitIntoCollectionKeepsEmptyPartsAsTheListHasThem) {
  const QString crlf = QStringLiteral("\r\n");
  struct Case {
    QString text, delimiter;
    QStringList parts;
  };
  const Case cases[] = {
      {"", crlf, {}},
      {"Alpha", crlf, {"Alpha"}},
      {"Alpha\r\nBeta", crlf, {"Alpha", "Beta"}},
      {"Alpha\r\n", crlf, {"Alpha", ""}},  // a two-character delimiter at the end gives an empty part
      {"Alpha;", ";", {"Alpha"}},          // a one-character one does not
      {"\r\nAlpha", crlf, {"", "Alpha"}},
      {"a;;b", ";", {"a", "", "b"}},
      {"a.b", ";", {"a.b"}},
      {"aXbxc", "X", {"a", "bxc"}},  // the delimiter is compared with case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QStringList parts{"kept"};
    SplitIntoCollection(c.text, parts, c.delimiter);
    EXPECT_EQ(parts, QStringList{"kept"} + c.parts);
  }
}

TEST_F(HeatMapRecordsTest, SplitIntoCollectionStopsAtTheLastSixteenBitPosition) {
  // 400 parts of 99 characters and a delimiter: parts end every 100 characters.
  QStringList all;
  for (int i = 0; i < 400; ++i) all << QString(99, QChar(u'a' + i % 26));
  const QString text = all.join(u';');
  ASSERT_GT(text.size(), 32767);
  QStringList parts;
  SplitIntoCollection(text, parts, QStringLiteral(";"));
  // The delimiter of part n (from 1) sits at position 100 n; the last one at or below 32767 is
  // that of part 327.
  ASSERT_EQ(parts.size(), 327);
  EXPECT_EQ(parts, all.mid(0, 327));
}

TEST_F(HeatMapRecordsTest, FontContentSetsWhatItsKeysHold) {
  struct Case {
    const char* content;
    bool result;
    qint32 color;
    QString name;
    qint32 size;
    const char* styles;  // b(old) i(talic) u(nderline) s(trikethrough)
  };
  const Case cases[] = {
      {"", false, -7, "Base", 9, ""},
      {"STYLE,6,COLOR,255,SIZE,12,Selected Font,Serif", true, 255, "Serif", 12, "bi"},
      {"<<<style>>>\r\n24\r\ncolor\r\n-5", true, -5, "Base", 9, "us"},  // marks dropped, lines as parts
      {"STYLE,0", true, -7, "Base", 9, ""},           // zero sets no style but counts as read
      {"SIZE,0,Selected Font,   ", true, -7, "", 0, ""},  // a size below 1 is 0, a blank face empty
      {"SIZE,10,COLOR", true, -7, "Base", 10, ""},    // a last key sets nothing
      {"COLOR,red,SIZE,14", false, -7, "Base", 9, ""},  // not a number: the walk ends
      {"Weight,700,Other", false, -7, "Base", 9, ""},
      {"STYLE,1,SIZE,11", true, -7, "Base", 11, ""},  // bit 1 is no style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    qint32 color = -7;
    DepictionFont font{QStringLiteral("Base"), 9};
    EXPECT_EQ(ParseFontContent(QString::fromLatin1(c.content), color, font), c.result);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(font.name, c.name);
    EXPECT_EQ(font.size, c.size);
    const QString styles = QString::fromLatin1(c.styles);
    EXPECT_EQ(font.bold, styles.contains(u'b'));
    EXPECT_EQ(font.italic, styles.contains(u'i'));
    EXPECT_EQ(font.underline, styles.contains(u'u'));
    EXPECT_EQ(font.strikethrough, styles.contains(u's'));
  }
}

TEST_F(HeatMapRecordsTest, PenContentTakesOnlyPositiveValues) {
  struct Case {
    const char* content;
    bool result;
    qint32 color, style;
  };
  const Case cases[] = {
      {"", false, 1, 1},
      {"STYLE", false, 1, 1},  // a single part reads nothing
      {"STYLE,3,COLOR,65280", true, 65280, 3},
      {"<<<Color>>>\r\n255\r\nstyle\r\n2", true, 255, 2},
      {"STYLE,0,COLOR,-1", false, 1, 1},  // zero and negative values are ignored
      {"COLOR,12,STYLE", true, 12, 1},
      {"Width,4,COLOR,9", true, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    qint32 color = 1, style = 1;
    EXPECT_EQ(ParsePenContent(QString::fromLatin1(c.content), color, style), c.result);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(style, c.style);
  }
}

TEST_F(HeatMapRecordsTest, AssociationsAreRecordedPerDiagramAndHeatMap) {
  HeatMapState& hm = heatMapState();
  AssocCollection& apply = hm.g_colApplyAssoc;
  // A new pair makes the collection and one record; the same call again adds nothing and logs.
  EXPECT_TRUE(bCheckAndAddDgm(1204, 77, 5, "first", apply));
  ASSERT_TRUE(apply);
  ASSERT_EQ(apply->size(), 1);
  EXPECT_FALSE(bCheckAndAddDgm(1204, 77, 5, "second", apply));
  EXPECT_EQ(log, QStringList{"Dgm ddid = 1204 *** HM ddid = 77 *** AnalDDID = 5"});
  EXPECT_EQ(apply->at(0)->AssocText, "second");
  // A second analytic of the pair joins the same record.
  EXPECT_TRUE(bCheckAndAddDgm(1204, 77, 6, "third", apply));
  ASSERT_EQ(apply->size(), 1);
  EXPECT_EQ(apply->at(0)->colAnalDDIDs, (QList<qint32>{5, 6}));
  EXPECT_EQ(hm.g_objCurrentAssoc, apply->at(0));

  // Pairs whose ids written one after the other are the same text stay apart.
  EXPECT_TRUE(bCheckAndAddDgm(12, 345, 1, "", apply));
  EXPECT_TRUE(bCheckAndAddDgm(123, 45, 2, "", apply));
  ASSERT_EQ(apply->size(), 3);
  QString text;
  EXPECT_TRUE(CheckAssocAnalytics(12, 345, 1, text, apply, false));
  EXPECT_FALSE(CheckAssocAnalytics(12, 345, 2, text, apply, false));
  EXPECT_TRUE(CheckAssocAnalytics(123, 45, 2, text, apply, false));

  // Found text, removal of the entry found.
  text.clear();
  EXPECT_TRUE(CheckAssocAnalytics(1204, 77, 5, text, apply, true));
  EXPECT_EQ(text, "third");
  EXPECT_FALSE(CheckAssocAnalytics(1204, 77, 5, text, apply, true));
  EXPECT_EQ(apply->at(0)->colAnalDDIDs, QList<qint32>{6});
  // A missing collection finds nothing (and, removing, looks at no diagram).
  AssocCollection none;
  EXPECT_FALSE(CheckAssocAnalytics(1204, 77, 6, text, none, true));
  EXPECT_FALSE(none);
}

TEST_F(HeatMapRecordsTest, ExpandedStateDefaultsToTrueAndMakesItsRecord) {
  AssocCollection& unapply = heatMapState().g_colUnapplyAssoc;
  struct Step {
    qint32 dgm, hm;
    int set;  // -1: only read
    bool expected;
    qsizetype records;
  };
  const Step steps[] = {
      {1, 2, -1, true, 0},  // no record: expanded, and none made
      {1, 2, 0, false, 1},  // set makes the record
      {1, 3, -1, true, 1},
      {1, 2, 1, true, 1},   // set again changes the same record
      {2, 2, 0, false, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.dgm << "/" << s.hm << " set " << s.set);
    if (s.set >= 0) SetItemExpanded(s.dgm, s.hm, s.set == 1, unapply);
    EXPECT_EQ(IsItemExpanded(s.dgm, s.hm, unapply), s.expected);
    EXPECT_EQ(unapply ? unapply->size() : 0, s.records);
  }
  EXPECT_TRUE(unapply->at(0)->colAnalDDIDs.isEmpty());
}

TEST_F(HeatMapRecordsTest, DiagramRecordsCountOnlyWhileTheManagerIsOpen) {
  HeatMapState& hm = heatMapState();
  bCheckAndAddDgm(10, 1, 1, "", hm.g_colApplyAssoc);
  bCheckAndAddDgm(11, 1, 1, "", hm.g_colApplyAssoc);
  bCheckAndAddDgm(10, 2, 1, "", hm.g_colApplyAssoc);
  commandBarsState().bDVMOpen = false;
  EXPECT_FALSE(IsThisDgmInCollection(10));
  RemoveThisDgmFromCollection(10);
  EXPECT_EQ(hm.g_colApplyAssoc->size(), 3);
  commandBarsState().bDVMOpen = true;
  EXPECT_TRUE(IsThisDgmInCollection(10));
  RemoveThisDgmFromCollection(10);
  EXPECT_FALSE(IsThisDgmInCollection(10));
  EXPECT_TRUE(IsThisDgmInCollection(11));
  ASSERT_EQ(hm.g_colApplyAssoc->size(), 1);
}

TEST_F(HeatMapRecordsTest, KindNamesAndFilterLists) {
  const std::pair<qint32, const char*> kinds[] = {{0, ""},       {1, "Icon"}, {2, "Color"}, {4, "Font"},
                                                  {8, "Pen"},    {16, "Select"}, {3, ""}, {18, ""},
                                                  {32, ""},      {-1, ""}};
  for (const auto& [mask, name] : kinds) EXPECT_EQ(DepictionKindName(mask), QString::fromLatin1(name)) << mask;

  struct Case {
    const char* name;
    const char* list;
    bool in;
  };
  const Case cases[] = {
      {"Run", "Plan;Build;Run", true},
      {"\"Run\"", "Plan;Run", true},   // the name's quotes do not count
      {"Run", "Plan;Run ", false},     // nor are blanks trimmed
      {"run", "Plan;Run", false},      // case counts
      {"Run", "", false},
      {"", "Plan;;Run", true},         // an empty part holds the empty name
      {"Plan;Run", "Plan;Run", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsNameInList(QString::fromLatin1(c.name), QString::fromLatin1(c.list)), c.in) << c.name << " in " << c.list;
}

TEST_F(HeatMapRecordsTest, PendingMessagesShowOnceInOneBox) {
  ShowPendingMessages();  // nothing collected yet: no box
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  AddPendingMessage("Heat map A has no analytics.");
  AddPendingMessage("Heat map B is not found.");
  AddPendingMessage("Heat map A has no analytics.");
  ShowPendingMessages();
  const auto boxes = MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  const QString list = "\r\n\r\nHeat map A has no analytics.\r\nHeat map B is not found.\r\n";
  EXPECT_EQ(boxes[0].request.text, FormatLocalString(LocalString(671), {list}) + "\r\n " + LocalString(597));
  EXPECT_TRUE(boxes[0].request.text.contains(list)) << boxes[0].request.text.toStdString();
  EXPECT_EQ(boxes[0].request.title, ProductTitle());
  EXPECT_EQ(boxes[0].request.style, qx::win::vbInformation);
  // Showing does not clear; clearing does.
  ShowPendingMessages();
  EXPECT_EQ(MessageBoxService::recorded().size(), 2);
  ClearPendingMessages();
  ShowPendingMessages();
  EXPECT_EQ(MessageBoxService::recorded().size(), 2);
}

}  // namespace
}  // namespace qx::main::test
