// The heat-map routines over a copy of the sample encyclopedia in the real engine, with the
// program's main window, Application and Encyclopedia: analytics and their parameters saved
// through the IMF members and read back as depictions, types and parameter tables; the
// depiction parameter kept in step with the depiction; stored pictures copied to temporary
// files; the diagram filter and the legend rows of a diagram shown in its window.
#include "main/diagram/Symbol.h"
#include "main/diagram/tests/DiagramEngineFixture.h"
#include "main/heatmaps/HMMgrRoutines.h"
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/modHeatMap.h"
#include "main/heatmaps/tests/HeatMapTestSupport.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/engine/CallJournal.h"
#include "platform/engine/FaultInjection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::engine::FaultInjector;

// Each test writes its own definitions into the open encyclopedia with defineSaved, calls the
// routine under test, and compares what comes back through handles, maps or the shared state. The
// routines reach the program through objectModelState() and heatMapState(), so the fixture fills
// both before a test and releases the first one's objects afterwards. Most tests run a table of
// cases in one loop, with SCOPED_TRACE naming the failing row. Definitions made by one row are
// still there for the next, which is why rows use different names.
const QString kCrLf = QStringLiteral("\r\n");

class HeatMapRepositoryTest : public DiagramEngineTest {
 protected:
  // The base SetUp has to come first: ency, which it provides, is handed to the shared state here.
  // The heat-map state is replaced by a fresh one so that a parameter table left by an earlier
  // test cannot satisfy this one. The sink captures this fixture, so it must not outlive it.
  void SetUp() override {
    DiagramEngineTest::SetUp();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    heatMapState() = HeatMapState{};
    previousSink = setHeatMapLogSink([this](const QString& line) { log << line; });
  }
  // Undoes SetUp from the inside out. Injected faults go first, so that an engine call made during
  // the remaining teardown does not fail on a test's behalf, and the globals let go of the
  // encyclopedia before the base class takes its engine down.
  void TearDown() override {
    FaultInjector::instance().clear();
    setHeatMapLogSink(previousSink);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    DiagramEngineTest::TearDown();
  }

  // Reads through a handle of its own, so a test sees what was saved and not what another open
  // handle holds. Return codes are dropped: a failed open or read shows up only as an unexpected
  // value in the caller's comparison.
  static QString attribute(qint32 id, const QString& name) {
    qint32 handle = -1;
    OpenLockDefinition(false, id, &handle);
    QString value;
    GetAttribute(handle, name, 4000, &value);
    CloseDefinition(handle);
    return value;
  }

  // Lines in the order the routines wrote them, so log.last() is the message of the latest call.
  QStringList log;
  HeatMapLogSink previousSink;
};

TEST_F(HeatMapRepositoryTest, DepictionsAreReadFromTheAnalytic) {
  struct Case {
    const char* analytic;
    Properties properties;
    // One bit for each kind found: 1 icon, 2 fill colour, 4 font, 8 pen, 16 symbol selection. The
    // collection is keyed by the decimal text of the bit.
    qint32 mask;
    std::map<QString, QString> values;
  };
  // "Fills" gives 2 + 16 = 18 but only one entry, since symbol selection sets a bit and stores no
  // value; its " 255 " is also trimmed to "255". In "Pens" the font content is ignored because the
  // Font flag is "F".
  const Case cases[] = {
      {"Icons", {{"Icon File to use", " red.ico\r\nblue.ico"}}, 1, {{"1", "red.ico\r\n"}}},  // first line kept with its CR LF
      {"Fills", {{"Fill Color", " 255 "}, {"Select Symbols", "T"}}, 2 | 16, {{"2", "255"}}},
      {"Fonts", {{"Font", " true"}, {"Font Content", "STYLE,2 "}}, 4, {{"4", "STYLE,2"}}},
      {"Fonts Empty", {{"Font", "t"}, {"Font Content", ""}}, 0, {}},  // no content: no font bit
      {"Pens", {{"Pen", "T"}, {"Pen Content", "COLOR,9"}, {"Font", "F"}, {"Font Content", "SIZE,8"}}, 8,
       {{"8", "COLOR,9"}}},
      {"Plain", {{"Description", "no depiction"}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analytic);
    defineSaved(QString::fromLatin1(c.analytic), kAnalyticType, c.properties);
    // Starts unset; the read must create the collection even when it finds nothing, as in "Plain".
    Depictions depictions;
    EXPECT_EQ(ReadAnalyticDepiction(QString::fromLatin1(c.analytic), depictions), c.mask);
    ASSERT_TRUE(depictions);
    EXPECT_EQ(depictions->toStdMap(), c.values);
    for (const auto& [key, value] : c.values) EXPECT_EQ(GetDepictionValue(key.toInt(), depictions), value);
  }
  Depictions none;
  EXPECT_EQ(ReadAnalyticDepiction("No Such Analytic", none), 0);
  EXPECT_EQ(GetDepictionValue(2, none), "");
  // A key the collection holds already: the read fails, what it added before stays.
  Depictions filled = QMap<QString, QString>{{"2", "old"}};
  defineSaved("Both", kAnalyticType, {{"Icon File to use", "a.ico"}, {"Fill Color", "7"}});
  // The icon goes in under "1", then the fill colour meets the existing "2". The result is 0
  // although one entry was added, so a caller must not take 0 to mean an untouched collection.
  EXPECT_EQ(ReadAnalyticDepiction("Both", filled), 0);
  EXPECT_EQ(filled->value("1"), "a.ico");
  EXPECT_EQ(filled->value("2"), "old");
}

TEST_F(HeatMapRepositoryTest, ReportBasedAnalyticsAreTheOnesMarkedSo) {
  defineSaved("By Report", kAnalyticType, {{"Analytic Type", "Report-based"}});
  defineSaved("By Macro", kAnalyticType, {{"Analytic Type", "Macro"}});
  defineSaved("Untyped", kAnalyticType, {});
  EXPECT_TRUE(IsReportBasedAnalyticDef("By Report"));
  EXPECT_FALSE(IsReportBasedAnalyticDef("By Macro"));
  EXPECT_FALSE(IsReportBasedAnalyticDef("Untyped"));
  EXPECT_TRUE(IsReportBasedAnalyticDef("Missing"));  // cannot be opened
  EXPECT_EQ(GetAnalyticAttribute("By Macro", "Analytic Type"), "Macro");
  EXPECT_EQ(GetAnalyticAttribute("Missing", "Analytic Type"), "");
  qint32 handle = -1;
  OpenLockDefinition(false, FoundDefinitionId("By Report", kAnalyticType), &handle);
  // With an open handle the name plays no part: no definition is called "ignored", yet the answer
  // comes from the handle.
  EXPECT_TRUE(IsReportBasedAnalytic("ignored", handle));
  CloseDefinition(handle);
  // The opposite of the look-up by name above, where a missing analytic counts as report-based.
  EXPECT_FALSE(IsReportBasedAnalytic("Missing", -1));
}

TEST_F(HeatMapRepositoryTest, ParametersAreReadInListOrderUnderBothNamings) {
  const qint32 cost = defineSaved("Cost", kAnalyticType, {{"Parameters", "Alpha\r\nBeta\r\nGamma"}});
  // Alpha as parameters are created now (the analytic's name unquoted), Beta as earlier
  // releases named them; Gamma has no definition.
  defineSaved(AnalyticParameterName("Cost", "Alpha"), kAnalyticParameterType,
         {{"Parameter Type", "Number"}, {"Default Value", "12"}});
  defineSaved("\"Cost\".Beta", kAnalyticParameterType, {{"Parameter Type", "Text"}, {"Default Value", "b"}});
  // Guards the setup: if the naming changed to the quoted form, Alpha and Beta would both test the
  // same one.
  ASSERT_EQ(AnalyticParameterName("Cost", "Alpha"), "Cost.Alpha");

  ASSERT_EQ(ParseAnalyticParameters(cost), 0);
  HeatMapState& hm = heatMapState();
  EXPECT_EQ(hm.g_lAnalParmCnt, 3);
  // Fatal on a mismatch, because the rows are indexed next.
  ASSERT_EQ(hm.g_AnalParams.size(), 3);
  const QStringList rows = {hm.g_AnalParams[0].name + "|" + hm.g_AnalParams[0].type + "|" + hm.g_AnalParams[0].defaultValue,
                            hm.g_AnalParams[1].name + "|" + hm.g_AnalParams[1].type + "|" + hm.g_AnalParams[1].defaultValue,
                            hm.g_AnalParams[2].name + "|" + hm.g_AnalParams[2].type + "|" + hm.g_AnalParams[2].defaultValue};
  // Gamma keeps its place with empty type and default, so positions in the table still agree with
  // the list.
  EXPECT_EQ(rows, (QStringList{"Alpha|Number|12", "Beta|Text|b", "Gamma||"}));
  EXPECT_TRUE(log.contains("g_lAnalParmCnt - 3"));

  // No parameters: the count is 0 and the table is left as it was.
  const qint32 bare = defineSaved("Bare", kAnalyticType, {});
  ASSERT_EQ(ParseAnalyticParameters(bare), 0);
  EXPECT_EQ(hm.g_lAnalParmCnt, 0);
  // The table still holds Cost's three rows while the count is 0, so readers must go by
  // g_lAnalParmCnt and not by the table's size.
  EXPECT_EQ(hm.g_AnalParams.size(), 3);

  // An analytic that cannot be opened.
  FaultInjector::instance().failCall("QXOpenLockDefinition", 61);
  EXPECT_EQ(ParseAnalyticParameters(cost), -1);
  EXPECT_TRUE(log.last().startsWith("===> Error in parse parms - ")) << log.last().toStdString();
}

TEST_F(HeatMapRepositoryTest, TheDepictionParameterFollowsTheDepiction) {
  struct Case {
    const char* analytic;
    Properties depiction;
    const char* list;
    QStringList existing;      // parameter definitions before
    const char* listAfter;
    QStringList present;       // parameter definitions after
    QStringList absent;
    // Null skips the check of the default and also says that no parameter is to be created.
    const char* defaultValue;  // of the kind's parameter
  };
  const Case cases[] = {
      // An icon replaces the colour parameter; the other parameters keep their places.
      {"Iconic", {{"Icon File to use", "x.ico"}}, "Limit\r\nColor\r\nScope", {"Color", "Limit"}, "Limit\r\nIcon\r\nScope",
       {"Icon", "Limit"}, {"Color"}, ""},
      // A fill colour replaces the icon parameter and carries the colour.
      {"Colourful", {{"Fill Color", "65280"}}, "Icon", {"Icon"}, "Color", {"Color"}, {"Icon"}, "65280"},
      // A font keeps its list; its parameter gets an empty default.
      {"Fonty", {{"Font", "T"}, {"Font Content", "SIZE,9"}}, "Font", {"Font"}, "Font", {"Font"}, {}, ""},
      // An empty list gains the colour parameter, created.
      {"Fresh", {{"Fill Color", "255"}}, "", {}, "Color", {"Color"}, {}, "255"},
      // Combined kinds: nothing changes.
      {"Mixed", {{"Fill Color", "1"}, {"Select Symbols", "T"}}, "Limit", {"Limit"}, "Limit", {"Limit"}, {""}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analytic);
    const QString name = QString::fromLatin1(c.analytic);
    Properties properties = c.depiction;
    properties["Parameters"] = QString::fromLatin1(c.list);
    qint32 id = defineSaved(name, kAnalyticType, properties);
    // The default "before" makes an untouched parameter visible: "Fonty" expects it to be emptied.
    for (const QString& p : c.existing)
      defineSaved(AnalyticParameterName(name, p), kAnalyticParameterType, {{"Default Value", "before"}});

    qint32 handle = -1;
    OpenLockDefinition(true, id, &handle);
    ASSERT_GE(handle, 0);
    bool open = true;
    Depictions depictions;
    qx::engine::CallJournal& journal = qx::engine::EngineState::instance().journal();
    // Recording covers the update alone; the definitions created above would otherwise be counted
    // as its work.
    journal.clear();
    journal.setEnabled(true);
    UpdateAnalyticParameters(name, id, handle, 0, depictions, open);
    journal.setEnabled(false);
    // The handle is still the caller's after the update, so it is closed here, and the attributes
    // are read only after that close.
    EXPECT_TRUE(open);
    EXPECT_EQ(CloseDefinition(handle), 0);

    EXPECT_EQ(attribute(id, "Parameters"), QString::fromLatin1(c.listAfter));
    for (const QString& p : c.present) EXPECT_NE(FindAnalyticParameter(name, p), 0) << p.toStdString();
    for (const QString& p : c.absent) EXPECT_EQ(FindAnalyticParameter(name, p), 0) << p.toStdString();
    // Emptied before the read because a collection that already holds the kind's key makes
    // ReadAnalyticDepiction return 0. The assignment yields the variable itself, which the
    // reference parameter needs.
    const QString kind = DepictionKindName(ReadAnalyticDepiction(name, depictions = std::nullopt));
    if (c.defaultValue) {
      EXPECT_EQ(attribute(FindAnalyticParameter(name, kind), "Default Value"), QString::fromLatin1(c.defaultValue));
    }
    // A created parameter is made inside region 8301, entered and left.
    const QStringList calls = journal.calls();
    // True for "Iconic", "Colourful" and "Fresh". "Fonty" already has its Font parameter, and
    // "Mixed" has no default to check.
    const bool created = !c.existing.contains(kind) && c.defaultValue;
    const qsizetype create = calls.indexOf("QXCreateDefinition");
    EXPECT_EQ(create >= 0, created) << calls.join(' ').toStdString();
    if (created) {
      QList<QVariantList> regions;
      for (const qx::engine::JournalEntry& e : journal.entries())
        if (e.call == u"QXCriticalRegion") regions << e.arguments;
      ASSERT_EQ(regions.size(), 2);
      // The first argument is non-zero on entering and 0 on leaving; the second is the region's
      // number, which must be the same both times.
      EXPECT_NE(regions[0].value(0).toInt(), 0);
      EXPECT_EQ(regions[0].value(1).toInt(), 8301);
      EXPECT_EQ(regions[1].value(0).toInt(), 0);
      EXPECT_EQ(regions[1].value(1).toInt(), 8301);
      EXPECT_LT(calls.indexOf("QXCriticalRegion"), create);
      EXPECT_GT(calls.lastIndexOf("QXCriticalRegion"), create);
    }
    journal.clear();
  }
}

TEST_F(HeatMapRepositoryTest, StoredPicturesComeBackInTheTemporaryFolder) {
  QTemporaryDir outside;
  // 308 bytes with CR LF, a lone LF and 0x1A among them, so a copy made in text mode would not
  // compare equal.
  const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x07');
  const QString source = outside.filePath("picture.png");
  {
    // The inner block closes the file, which flushes it before the import reads it.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(picture);
  }
  // Only the first and last names have a usable extension. The others have none, a dot in the
  // folder part only, one that is too long, one containing a slash, and an empty one.
  const QString names[] = {"legend.icon.png", "legend", "icons.v2\\legend", "pic.averyverylongext", "pic.p/ng",
                           "pic.", "sub\\dir\\pic.png"};
  QString folder;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QVariantList import{source, name};
    ASSERT_EQ(ImfCall("QXFileImport", import), 0);
    const QString copy = GetHeatMapTempFile(name);
    ASSERT_FALSE(copy.isEmpty());
    const QFileInfo info(copy);
    if (folder.isEmpty()) folder = info.absolutePath();
    // Folder parts of a stored name must not carry over: "sub\dir\pic.png" lands beside "legend".
    EXPECT_EQ(info.absolutePath(), folder) << copy.toStdString();
    // Canonical paths resolve links and "..", so a copy that merely looks as if it were in the
    // folder fails here.
    EXPECT_EQ(QFileInfo(info.canonicalFilePath()).absolutePath(), QFileInfo(folder).canonicalFilePath());
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), picture);
    const QString extension = info.fileName().section(u'.', -1);
    EXPECT_EQ(extension, name == u"legend.icon.png" || name == u"sub\\dir\\pic.png" ? "png" : "tmp");
  }
  EXPECT_TRUE(GetHeatMapTempFile("not stored.png").isEmpty());
}

TEST_F(HeatMapRepositoryTest, FiltersAndLegendRowsLookAtTheCurrentDiagram) {
  const qint32 platform = itemId(qx::engine::kDiagramClass, 2, "Order Platform");
  ASSERT_NE(platform, 0);
  auto dgm = diagramById(platform);
  ASSERT_TRUE(dgm);
  dgm->SetReadOnly(false);
  dgm->Show();
  // Lets Qt deliver the events of showing the window before the current diagram is asked for.
  QApplication::processEvents();
  // Held in a variable so that the reference outlives the raw pointer taken from it.
  const qx::com::ObjectRef currentRef = ency->GetCurrentDiagram();
  auto* current = currentRef.as<Diagram>();
  ASSERT_TRUE(current);
  ASSERT_EQ(current->ddId(), platform);
  const QString typeName = current->TypeName();
  const QString typeNumber = QString::number(current->QXType());

  struct Case {
    const char* name;
    Properties filter;
    bool matches;
  };
  // Values are split at ";" and one exact match is enough. Type values may be the name or the
  // number, but a trailing blank or other capitals do not match, while the property name itself is
  // accepted as "QxDiagramType" and "QXDIAGRAMTYPE". An unset property does not match an empty
  // value.
  const Case cases[] = {
      {"No Filter", {}, true},
      {"By Type Name", {{"Filter Property Name", "QxDiagramType"}, {"Filter Property Values", "Other;" + typeName}}, true},
      {"By Type Number", {{"Filter Property Name", "QXDIAGRAMTYPE"}, {"Filter Property Values", typeNumber + ";9"}}, true},
      {"Trailing Blank", {{"Filter Property Name", "qxdiagramtype"}, {"Filter Property Values", typeName + " "}}, false},
      {"Other Case", {{"Filter Property Name", "QXDIAGRAMTYPE"}, {"Filter Property Values", typeName.toUpper()}}, false},
      {"By Scope", {{"Filter Property Name", "Scope"}, {"Filter Property Values", "Finance;Sales"}}, true},
      {"Other Scope", {{"Filter Property Name", "Scope"}, {"Filter Property Values", "Finance"}}, false},
      {"Unset Property", {{"Filter Property Name", "Lifecycle Status"}, {"Filter Property Values", ""}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint32 id = defineSaved(QString::fromLatin1(c.name), kHeatMapType, c.filter);
    qint32 handle = -1;
    OpenLockDefinition(false, id, &handle);
    EXPECT_EQ(MatchesDiagramFilter(handle), c.matches);
    CloseDefinition(handle);
  }

  // A legend row names its analytic in field 24, the symbol's Description.
  const qint32 analytic = defineSaved("Lifecycle Check", kAnalyticType, {});
  qx::com::Ptr<Symbol> legend = dgm->CreateSymbol(QString(), 1).ptr<Symbol>();
  ASSERT_TRUE(legend);
  legend->SetProperty("LegendFromHeatMap", "Yes");
  legend->SetField(24, "Lifecycle Check");
  EXPECT_EQ(legend->GetProperty("Description"), "Lifecycle Check");
  qx::com::Ptr<Symbol> other = dgm->CreateSymbol(QString(), 1).ptr<Symbol>();
  ASSERT_TRUE(other);
  // Names an analytic just as the legend row does but lacks the LegendFromHeatMap mark, so only
  // the mark can tell the two apart.
  other->SetProperty("Description", "By Macro");
  EXPECT_EQ(other->GetField(24), "By Macro");
  const qint32 unlisted = defineSaved("By Macro", kAnalyticType, {});

  AssocCollection empty;
  QString text;
  EXPECT_TRUE(CheckAssocAnalytics(platform, 5, analytic, text, empty, false));
  EXPECT_FALSE(CheckAssocAnalytics(platform, 5, unlisted, text, empty, false));  // not a legend row
  EXPECT_FALSE(CheckAssocAnalytics(platform, 5, analytic, text, empty, true));   // removing: no legend
  // Another diagram's id finds nothing, although the shown diagram has the legend row.
  EXPECT_FALSE(CheckAssocAnalytics(platform + 1, 5, analytic, text, empty, false));
  // A diagram with records is answered from them alone.
  AssocCollection records;
  bCheckAndAddDgm(platform, 6, 99, "", records);
  bCheckAndAddDgm(platform, 6, 98, "recorded", records);  // the text goes to the records visited
  // The same question was answered true with no records; once the diagram has some, its legend is
  // no longer consulted.
  EXPECT_FALSE(CheckAssocAnalytics(platform, 5, analytic, text, records, false));
  EXPECT_EQ(text, "recorded");
}

}  // namespace
}  // namespace qx::main::test
