// The heat-map manager over the active diagram, on the real main window with the real engines
// and a copy of the sample: which heat maps and reports a diagram gets and how their groups
// are built (results grid, links, note), the user's clicks and keys in the grids kept per
// diagram while windows are switched, the remove command, unapplying through the report
// runner, the wizard, the message box, and failures of the engine's list.
#include "main/diagram/Diagram.h"
#include "main/heatmaps/HeatMapLegend.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/frmHMMgr.h"
#include "main/heatmaps/modHeatMap.h"
#include "main/heatmaps/tests/HeatMapTestSupport.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/ReportAnalyticRunner.h"
#include "platform/ui/Twips.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/taskpanel/TaskPanel.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::com::byRef;
using qx::engine::EngineState;
using qx::engine::FaultInjector;
using qx::win::MessageBoxService;

constexpr qint32 kApplicationArchitecture = 2;
const QString kCrLf = QStringLiteral("\r\n");

void settle() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QTest::qWait(10);
  }
}

class HeatMapActiveTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleActive.qxe"));
    objectModelState().gApplication = qx::com::makePtr<Application>();
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    previousServiceCalls = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    previousWindowServices = setMainWindowServices(std::make_shared<ProgramMainWindowServices>());
    state().gAppRunning = true;
    state().gStartupDone = true;
    qx::com::makePtr<QXUI>()->EncyOpen();
    ASSERT_TRUE(objectModelState().gEncyclopedia);
    heatMapState() = HeatMapState{};
    MessageBoxService::reset();
    previousSink = setHeatMapLogSink([this](const QString& line) { log << line; });
    form->resize(1300, 900);
    form->show();
    settle();
  }
  void releaseNeighbours() override {
    FaultInjector::instance().clear();
    CloseHeatMapManager();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setHeatMapLogSink(previousSink);
    setCommandHandlers(previousHandlers);
    setQXUIServiceCalls(previousServiceCalls);
    setMainWindowServices(previousWindowServices);
    heatMapState() = HeatMapState{};
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    MessageBoxService::reset();
  }

  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  static qint32 diagramId(const char* name) {
    const QList<qint32> ids = store().find(qx::engine::ItemFilter{1, kApplicationArchitecture, QString::fromLatin1(name)});
    return ids.isEmpty() ? 0 : ids.first();
  }
  // Opens the stored diagram in its window (the window becomes the active one).
  qint32 open(const char* name) {
    QVariant id = diagramId(name), window = 0;
    EXPECT_EQ(qx::com::call(state().gImfEngine, "QXOpenDiagram", {byRef(id), byRef(window)}).toInt(), 0) << name;
    settle();
    return window.toInt();
  }
  qint32 create(const char* name) {
    QVariant window = 0;
    EXPECT_EQ(qx::com::call(state().gImfEngine, "QXCreateDiagram",
                            {QString::fromLatin1(name), kApplicationArchitecture, byRef(window)})
                  .toInt(),
              0);
    settle();
    return window.toInt();
  }
  void activate(QWidget* window) {
    ASSERT_TRUE(window);
    qxuiServiceCalls().ActivateDiagramForm(window);
    settle();
  }
  void openManager() {
    const qx::com::Ptr<QXToolbarTool> tool = form->ATB()->Tools()->item(QStringLiteral("QXIDM_10048"));
    ASSERT_TRUE(tool);
    form->ATB_Click(tool.get());
    settle();
    ASSERT_TRUE(manager());
  }
  static frmHMMgr* manager() { return heatMapManagerState().gHMManagerForm.data(); }
  static qx::ui::TaskPanel* panel() { return manager()->taskPanel(); }
  static QStringList groupCaptions() {
    QStringList captions;
    for (int g = 0; g < panel()->groupCount(); ++g) captions << panel()->group(g)->caption();
    return captions;
  }
  static qx::ui::TaskPanelGroup* group(const QString& caption) {
    for (int g = 0; g < panel()->groupCount(); ++g)
      if (panel()->group(g)->caption() == caption) return panel()->group(g);
    return nullptr;
  }
  // The grid of the heat map of that name: the one in the frame its group hosts.
  static qx::ui::Grid* gridOf(const QString& heatMap) {
    qx::ui::TaskPanelGroup* g = group(heatMap);
    if (!g) return nullptr;
    for (int i = 0; i < g->itemCount(); ++i)
      for (qint32 k = 0; k < manager()->gridCount(); ++k)
        if (g->item(i)->control() && g->item(i)->control() == manager()->fraGrids(k)) return manager()->VSFlexGrid1(k);
    return nullptr;
  }
  static qx::ui::GridView* viewOf(qx::ui::Grid* grid) {
    for (qint32 k = 0; k < manager()->gridCount(); ++k)
      if (manager()->VSFlexGrid1(k) == grid) return manager()->gridView(k);
    return nullptr;
  }
  static QStringList rowsOf(qx::ui::Grid* grid) {
    QStringList rows;
    for (qint32 r = 0; r < grid->Rows(); ++r) rows << grid->TextMatrix(r, 1);
    return rows;
  }
  // A left click in a cell (in its check box for column 0).
  static void clickCell(qx::ui::Grid* grid, qint32 row, qint32 col) {
    qx::ui::GridView* view = viewOf(grid);
    QTableView* cells = view->cells();
    const QRect cell = cells->visualRect(cells->model()->index(row, col));
    const QPoint at = col == 0 ? qx::ui::checkBoxRect(cells, cell).center() : cell.center();
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, at);
    settle();
  }
  // The analytics recorded for the diagram and heat map in a collection.
  static QList<qint32> recorded(const AssocCollection& collection, qint32 dgm, qint32 hm) {
    if (!collection) return {};
    for (const AssocRecord& r : *collection)
      if (r->DgmDDID == dgm && r->HMDDID == hm) return r->colAnalDDIDs;
    return {};
  }
  static QList<qint32> applied(qint32 dgm, const char* hm) {
    return recorded(heatMapState().g_colApplyAssoc, dgm, FoundDefinitionId(QString::fromLatin1(hm), kHeatMapType));
  }
  static QList<qint32> unapplied(qint32 dgm, const char* hm) {
    return recorded(heatMapState().g_colUnapplyAssoc, dgm, FoundDefinitionId(QString::fromLatin1(hm), kHeatMapType));
  }
  static qint32 analytic(const char* name) { return FoundDefinitionId(QString::fromLatin1(name), kAnalyticType); }

  QStringList log;
  HeatMapLogSink previousSink;
  std::shared_ptr<CommandHandlers> previousHandlers;
  std::shared_ptr<QXUIServiceCalls> previousServiceCalls;
  std::shared_ptr<MainWindowServices> previousWindowServices;
};

TEST_F(HeatMapActiveTest, SwitchingDiagramWindowsKeepsEachOnesChecksAndGroups) {
  const qint32 first = diagramId("Order Platform");
  open("Order Platform");
  QWidget* firstWindow = form->ActiveDiagramForm();
  create("Second Platform");
  QWidget* secondWindow = form->ActiveDiagramForm();
  ASSERT_TRUE(firstWindow && secondWindow && firstWindow != secondWindow);
  activate(firstWindow);
  openManager();
  frmHMMgr* m = manager();
  EXPECT_FALSE(m->bNoDiagram);
  EXPECT_FALSE(m->bNoHeatMaps);
  EXPECT_TRUE(m->bHasDepiction);
  EXPECT_EQ(m->m_lngDiagramId, first);
  // The sample's heat map, as a grid of both its analytics, then the complex reports.
  ASSERT_TRUE(groupCaptions().contains("Application Lifecycle")) << groupCaptions().join('|').toStdString();
  EXPECT_TRUE(groupCaptions().contains("Complex Report")) << groupCaptions().join('|').toStdString();
  qx::ui::Grid* grid = gridOf("Application Lifecycle");
  ASSERT_TRUE(grid);
  EXPECT_EQ(rowsOf(grid), (QStringList{"Lifecycle Colours", "Retiring Systems"}));
  EXPECT_EQ(grid->Cell(qx::ui::CellBackColor, 0, 2).toInt(), 65535);
  EXPECT_EQ(grid->Cell(qx::ui::CellBackColor, 1, 2).toInt(), 8421631);
  EXPECT_EQ(grid->cellChecked(0, 0), qx::ui::GridUnchecked);
  EXPECT_TRUE(grid->ColHidden(4));
  EXPECT_EQ(grid->TextMatrix(1, 4), "Marks the application systems whose lifecycle status is Retire.");

  // The row's tooltip is its description.
  {
    QTableView* cells = viewOf(grid)->cells();
    const QRect r1 = cells->visualRect(cells->model()->index(1, 1));
    QTest::mouseMove(cells->viewport(), r1.center());
    settle();
    EXPECT_EQ(grid->ToolTipText(), "Marks the application systems whose lifecycle status is Retire.");
  }

  // A click in the box of row 0 chooses it for this diagram; a click elsewhere only marks the group.
  clickCell(grid, 0, 0);
  EXPECT_EQ(grid->cellChecked(0, 0), qx::ui::GridChecked);
  EXPECT_EQ(applied(first, "Application Lifecycle"), QList<qint32>{analytic("Lifecycle Colours")});
  group("Application Lifecycle")->setMarked(false);
  clickCell(grid, 1, 1);
  EXPECT_EQ(grid->cellChecked(1, 0), qx::ui::GridUnchecked);
  EXPECT_EQ(applied(first, "Application Lifecycle"), QList<qint32>{analytic("Lifecycle Colours")});
  EXPECT_TRUE(group("Application Lifecycle")->marked());
  // The heat map's group collapsed for this diagram (report groups always open expanded).
  group("Application Lifecycle")->setExpanded(false);
  saveShot(form, "heatmap-manager-first-diagram.png");

  // The second diagram: nothing chosen yet; Space chooses row 1, Enter takes it back.
  log.clear();
  activate(secondWindow);
  ASSERT_NE(manager()->m_lngDiagramId, first) << log.join("\n").toStdString();
  const qint32 secondId = manager()->m_lngDiagramId;
  grid = gridOf("Application Lifecycle");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->cellChecked(0, 0), qx::ui::GridUnchecked);
  EXPECT_TRUE(group("Application Lifecycle")->expanded());
  viewOf(grid)->cells()->setFocus();
  grid->setRow(1);
  grid->setCol(0);
  QTest::keyClick(viewOf(grid)->cells(), Qt::Key_Space);
  settle();
  EXPECT_EQ(applied(secondId, "Application Lifecycle"), QList<qint32>{analytic("Retiring Systems")});
  QTest::keyClick(viewOf(grid)->cells(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(applied(secondId, "Application Lifecycle").isEmpty());
  EXPECT_EQ(unapplied(secondId, "Application Lifecycle"), QList<qint32>{analytic("Retiring Systems")});
  QTest::keyClick(viewOf(grid)->cells(), Qt::Key_Space);
  settle();
  EXPECT_EQ(applied(secondId, "Application Lifecycle"), QList<qint32>{analytic("Retiring Systems")});
  EXPECT_TRUE(unapplied(secondId, "Application Lifecycle").isEmpty());

  // Back to the first: its choice and its collapsed group come back.
  activate(firstWindow);
  ASSERT_EQ(manager()->m_lngDiagramId, first);
  grid = gridOf("Application Lifecycle");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->cellChecked(0, 0), qx::ui::GridChecked);
  EXPECT_EQ(grid->cellChecked(1, 0), qx::ui::GridUnchecked);
  EXPECT_FALSE(group("Application Lifecycle")->expanded());
  EXPECT_TRUE(group("Complex Report")->expanded());
  // And the second's again.
  activate(secondWindow);
  grid = gridOf("Application Lifecycle");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->cellChecked(0, 0), qx::ui::GridUnchecked);
  EXPECT_EQ(grid->cellChecked(1, 0), qx::ui::GridChecked);
}

TEST_F(HeatMapActiveTest, WhichHeatMapsAndReportsADiagramGetsAndHowTheirGroupsAreBuilt) {
  using P = Properties;
  // Analytics: visual ones, select-only ones, one without depiction, bad icons.
  defineSaved("Fill A", kAnalyticType, P{{"Fill Color", "0"}, {"Description", "Fill a"}});
  defineSaved("Font B", kAnalyticType,
              P{{"Font", "T"}, {"Font Content", "<<<Selected Font>>>\r\nCourier New\r\n<<<SIZE>>>\r\n12\r\n<<<COLOR>>>\r\n255"}});
  defineSaved("Pen C", kAnalyticType, P{{"Pen", "T"}, {"Pen Content", "<<<COLOR>>>\r\n255\r\n<<<STYLE>>>\r\n2"}});
  defineSaved("Select D", kAnalyticType, P{{"Select Symbols", "T"}, {"Description", "Selects d"}});
  defineSaved("Plain E", kAnalyticType, P{{"Description", "No depiction"}});
  defineSaved("Icon Text", kAnalyticType, P{{"Icon File to use", "notes.txt"}});
  defineSaved("Icon Missing", kAnalyticType, P{{"Icon File to use", "/nowhere/missing.png"}});
  defineSaved("Icon And Select", kAnalyticType, P{{"Icon File to use", "/nowhere/gone.bmp"}, {"Select Symbols", "T"}});
  // Icons on disk: a value of one line is the whole file name (nothing of it is cut); of
  // several lines, the first line.
  QImage dot(8, 8, QImage::Format_RGB32);
  dot.fill(Qt::green);
  const QString iconFile = qx::test::testRoot() + QStringLiteral("/dot.bmp");
  ASSERT_TRUE(dot.save(iconFile));
  defineSaved("Icon One Line", kAnalyticType, P{{"Icon File to use", iconFile}});
  defineSaved("Icon Two Lines", kAnalyticType, P{{"Icon File to use", iconFile + QStringLiteral("\r\nsecond line")}});
  // A file named as a picture that holds none.
  const QString garbageFile = qx::test::testRoot() + QStringLiteral("/garbage.png");
  {
    QFile f(garbageFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  defineSaved("Icon Garbage", kAnalyticType, P{{"Icon File to use", garbageFile}});
  const QString type = QStringLiteral("Application Architecture");
  struct Case {
    const char* name;
    QString types, analytics, filterName, filterValues;
    bool listed;
  };
  const Case cases[] = {
      {"Twice", type + kCrLf + type, "Fill A", {}, {}, true},
      {"Quoted", u'"' + type + u'"', "Font B\r\nPen C", {}, {}, true},
      {"Without Depiction", type, "Fill A\r\nPlain E", {}, {}, true},
      {"Refused", type + kCrLf + type, "Fill A", "QXDIAGRAMTYPE", "Business Process", false},
      {"Admitted", type, "Select D", "QXDIAGRAMTYPE", "2", true},
      {"No Analytics", type, "", {}, {}, false},
      {"Other Type", QStringLiteral("Business Process"), "Fill A", {}, {}, false},
      {"Mixed", type, "Fill A\r\nSelect D", {}, {}, true},
      {"Bad Icons", type, "Icon Text\r\nIcon Missing\r\nFill A", {}, {}, true},
      {"Good Icons", type, "Icon One Line\r\nIcon Garbage\r\nIcon Two Lines", {}, {}, true},
  };
  for (const Case& c : cases) {
    P p{{"Possible Diagram Types", c.types}, {"Assoc Analytics", c.analytics}};
    if (!c.filterName.isEmpty()) p[QStringLiteral("Filter Property Name")] = c.filterName, p[QStringLiteral("Filter Property Values")] = c.filterValues;
    defineSaved(QString::fromLatin1(c.name), kHeatMapType, p);
  }
  // Reports: a generated object report is never listed, a plain one is.
  defineSaved("Generated Report", 697, P{{"IsGenerated", "T"}});
  defineSaved("Systems Report", 697, P{{"IsGenerated", "F"}});

  open("Order Platform");
  MessageBoxService::reset();
  openManager();
  frmHMMgr* m = manager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(groupCaptions().count(QString::fromLatin1(c.name)), c.listed ? 1 : 0);
  }
  // The heat-map list: heat maps in repository order, then the report kinds.
  QStringList names;
  for (const clsHeatMap& h : m->m_colHeatMaps) names << h.HMName;
  EXPECT_EQ(names.first(), "Application Lifecycle");
  EXPECT_TRUE(names.contains("Explorer Object Report")) << names.join('|').toStdString();
  EXPECT_TRUE(names.contains("Complex Report"));

  // Grids: "Twice" with its fill colour 0 shown as 1; "Quoted" with the font sample and the
  // pen picture. An analytic without depiction among visual ones makes the heat map mixed.
  qx::ui::Grid* twice = gridOf("Twice");
  ASSERT_TRUE(twice);
  EXPECT_EQ(rowsOf(twice), QStringList{"Fill A"});
  EXPECT_EQ(twice->Cell(qx::ui::CellBackColor, 0, 2).toInt(), 1);
  qx::ui::Grid* quoted = gridOf("Quoted");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(rowsOf(quoted), (QStringList{"Font B", "Pen C"}));
  EXPECT_EQ(quoted->TextMatrix(0, 3), "A");
  EXPECT_EQ(quoted->cellFont(0, 3).family(), "Courier New");
  EXPECT_EQ(quoted->cellFont(0, 3).pointSize(), 12);
  EXPECT_EQ(quoted->cellForeColor(0, 3), 255);
  EXPECT_TRUE(quoted->cellOwnPicture(0, 5).isNull());
  EXPECT_FALSE(quoted->cellOwnPicture(1, 5).isNull()) << "the pen picture";
  EXPECT_EQ(quoted->TextMatrix(1, 3), "");
  // Links: the select-only heat map, tagged "Ana", with the description as tooltip.
  qx::ui::TaskPanelGroup* links = group("Admitted");
  ASSERT_TRUE(links);
  ASSERT_EQ(links->itemCount(), 1);
  EXPECT_EQ(links->item(0)->type(), qx::ui::TaskPanelItemType::Link);
  EXPECT_EQ(links->item(0)->caption(), "Select D");
  EXPECT_EQ(links->item(0)->tag().toString(), "Ana");
  EXPECT_EQ(links->item(0)->tooltip(), "Selects d");
  EXPECT_EQ(links->item(0)->iconIndex(), 4);
  // The mixed heat map gets the note alone.
  for (const char* name : {"Mixed", "Without Depiction"}) {
    qx::ui::TaskPanelGroup* mixed = group(QString::fromLatin1(name));
    ASSERT_TRUE(mixed) << name;
    ASSERT_EQ(mixed->itemCount(), 1);
    EXPECT_EQ(mixed->item(0)->type(), qx::ui::TaskPanelItemType::Text);
    EXPECT_EQ(mixed->item(0)->caption(), LocalString(604));
  }
  // Unsupported and missing icons: no rows, and one pending message naming both.
  qx::ui::Grid* bad = gridOf("Bad Icons");
  ASSERT_TRUE(bad);
  EXPECT_EQ(rowsOf(bad), QStringList{"Fill A"});
  EXPECT_EQ(bad->cellChecked(0, 0), qx::ui::GridUnchecked);
  const QList<qx::win::MessageBoxRecord> boxes = MessageBoxService::recorded();
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_TRUE(boxes.last().request.text.contains("\"Icon Text\"") || boxes.last().request.text.contains("Icon Text"));
  EXPECT_TRUE(boxes.last().request.text.contains("Icon Missing"));
  EXPECT_TRUE(boxes.last().request.text.contains("Icon Garbage"));
  qx::ui::Grid* good = gridOf("Good Icons");
  ASSERT_TRUE(good);
  EXPECT_EQ(rowsOf(good), (QStringList{"Icon One Line", "Icon Two Lines"}));
  for (qint32 r = 0; r < 2; ++r) {
    EXPECT_EQ(good->cellOwnPicture(r, 6).size(), QSize(8, 8)) << r;
    EXPECT_EQ(QColor(good->cellOwnPicture(r, 6).pixel(4, 4)), QColor(Qt::green)) << r;
  }
  // The reports: the plain object report as a link tagged "ExpObj", the generated one not.
  qx::ui::TaskPanelGroup* objects = group("Explorer Object Report");
  ASSERT_TRUE(objects);
  QStringList reports;
  for (int i = 0; i < objects->itemCount(); ++i) {
    reports << objects->item(i)->caption();
    EXPECT_EQ(objects->item(i)->tag().toString(), "ExpObj");
  }
  EXPECT_TRUE(reports.contains("Systems Report"));
  EXPECT_FALSE(reports.contains("Generated Report"));
  // Ids: the first report group takes the counter's 0, its items 2, 3, ...
  EXPECT_EQ(objects->id(), 0);
  EXPECT_EQ(objects->item(0)->id(), 2);
  EXPECT_FALSE(m->m_strDiagramType.isEmpty());
  manager()->resize(420, 900);
  settle();
  saveShot(form, "heatmap-manager-groups.png");

  // The next refresh loads the grids of this one again. With "Twice" no longer listed, each
  // later heat map takes the grid of the one before it and shows its own cells only: "Bad
  // Icons" takes the grid that held the font sample and the pen picture of "Quoted".
  qx::ui::Grid* quotedBefore = quoted;
  const qint32 twiceId = FoundDefinitionId(QStringLiteral("Twice"), kHeatMapType);
  qint32 handle = -1;
  ASSERT_EQ(OpenLockDefinition(true, twiceId, &handle), 0);
  ASSERT_EQ(SetAttribute(handle, QStringLiteral("Possible Diagram Types"), QStringLiteral("Business Process")), 0);
  qint32 saved = twiceId;
  ASSERT_EQ(SaveDefinition(handle, &saved), 0);
  CloseDefinition(handle);
  const qint32 grids = m->gridCount();
  m->RefreshUI();
  settle();
  EXPECT_EQ(m->gridCount(), grids - 1);
  EXPECT_EQ(groupCaptions().count(QStringLiteral("Twice")), 0);
  quoted = gridOf("Quoted");
  ASSERT_TRUE(quoted);
  EXPECT_EQ(rowsOf(quoted), (QStringList{"Font B", "Pen C"}));
  EXPECT_EQ(quoted->cellFont(0, 3).family(), "Courier New");
  EXPECT_FALSE(quoted->cellOwnPicture(1, 5).isNull());
  bad = gridOf("Bad Icons");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad, quotedBefore);
  EXPECT_EQ(rowsOf(bad), QStringList{"Fill A"});
  EXPECT_EQ(bad->TextMatrix(0, 3), "");
  EXPECT_NE(bad->cellFont(0, 3).family(), "Courier New");
  EXPECT_TRUE(bad->cellOwnPicture(0, 5).isNull());
  EXPECT_TRUE(bad->cellOwnPicture(0, 6).isNull());
  EXPECT_EQ(bad->cellChecked(0, 0), qx::ui::GridUnchecked);
  good = gridOf("Good Icons");
  ASSERT_TRUE(good);
  EXPECT_EQ(rowsOf(good), (QStringList{"Icon One Line", "Icon Two Lines"}));
  for (qint32 r = 0; r < 2; ++r) EXPECT_EQ(good->cellOwnPicture(r, 6).size(), QSize(8, 8)) << r;
  for (qint32 k = 0; k < m->gridCount(); ++k) EXPECT_FALSE(m->fraGrids(k)->isHidden()) << k;
}

TEST_F(HeatMapActiveTest, RemoveTakesOutOnlyTheCheckedAnalyticsOrTheDiagramType) {
  using P = Properties;
  defineSaved("Fill A", kAnalyticType, P{{"Fill Color", "255"}});
  defineSaved("Fill B", kAnalyticType, P{{"Fill Color", "65280"}});
  defineSaved("Icon Text", kAnalyticType, P{{"Icon File to use", "notes.txt"}});
  const QString type = QStringLiteral("Application Architecture");
  const qint32 hm = defineSaved("Removal", kHeatMapType,
                                P{{"Possible Diagram Types", QStringLiteral("Business Process\r\n") + type},
                                  {"Assoc Analytics", "Fill A\r\nIcon Text\r\n\"Fill B\""}});
  open("Order Platform");
  openManager();
  auto stored = [&](const char* attribute) {
    qint32 handle = -1;
    OpenLockDefinition(false, hm, &handle);
    QString value;
    GetAttribute(handle, QString::fromLatin1(attribute), 32765, &value);
    CloseDefinition(handle);
    return value;
  };

  // Nothing selected: message 45341, nothing written.
  manager()->m_strSelectedItemTag.clear();
  MessageBoxService::reset();
  manager()->OnCommandExecute(frmHMMgr::CmdRemove);
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded().first().request.text, LocalString(45341));

  // Fill B checked, the user says Yes: it leaves; the analytic without a row (its icon is no
  // picture) stays as stored.
  qx::ui::Grid* grid = gridOf("Removal");
  ASSERT_TRUE(grid) << groupCaptions().join('|').toStdString() << log.join('\n').toStdString();
  EXPECT_EQ(rowsOf(grid), (QStringList{"Fill A", "Fill B"}));
  clickCell(grid, 1, 0);
  manager()->m_strSelectedItemTag = QString::number(hm);
  MessageBoxService::reset();
  MessageBoxService::queueAnswer(qx::win::vbYes);
  manager()->OnCommandExecute(frmHMMgr::CmdRemove);
  EXPECT_EQ(stored("Assoc Analytics"), "Fill A\r\nIcon Text");
  EXPECT_EQ(MessageBoxService::recorded().first().request.text, LocalString(45339));
  EXPECT_TRUE(manager()->m_strSelectedItemTag.isEmpty()) << "refreshed";
  ASSERT_TRUE(gridOf("Removal"));
  EXPECT_EQ(rowsOf(gridOf("Removal")), QStringList{"Fill A"});

  // Nothing checked, the heat map's grid selected, Yes: the diagram's type leaves its types.
  manager()->m_strSelectedItemTag = QString::number(hm);
  MessageBoxService::reset();
  MessageBoxService::queueAnswer(qx::win::vbYes);
  manager()->OnCommandExecute(frmHMMgr::CmdRemove);
  EXPECT_EQ(stored("Possible Diagram Types"), "\r\n\"Business Process\"");  // each type as QXQuoteIfNeeded gives it
  EXPECT_EQ(stored("Assoc Analytics"), "Fill A\r\nIcon Text");
  EXPECT_FALSE(groupCaptions().contains("Removal"));
}

TEST_F(HeatMapActiveTest, UnapplyRestoresTheSymbolsAndStopsAtAMacroAnalytic) {
  open("Order Platform");
  openManager();
  const qint32 retiring = analytic("Retiring Systems");
  const qint32 macro = analytic("Lifecycle Colours");
  // Applied through the runner as the apply command does, with its legend row.
  auto runner = qx::com::createObject(QStringLiteral("ReportAnalyticRunner"));
  ASSERT_EQ(qx::com::call(runner.get(), "ApplyReportAnalytic", {retiring}).toInt(), 1) << "CRM alone is retiring";
  const qint32 dgm = EngineState::instance().currentDiagram();
  auto crm = [&]() -> const qx::engine::DiagramSymbol* {
    for (const qx::engine::DiagramSymbol& s : EngineState::instance().diagram(dgm)->document.symbols())
      if (s.record.item.name == u"CRM") return &s;
    return nullptr;
  };
  ASSERT_TRUE(crm());
  EXPECT_EQ(crm()->data.fill.value, 8421631);
  qx::com::ObjectRef encyRef = objectModelState().gApplication->encyclopedia();
  qx::com::Ptr<Diagram> diagram = encyRef.as<Encyclopedia>()->GetCurrentDiagram().ptr<Diagram>();
  ASSERT_TRUE(diagram);
  Depictions d{QMap<QString, QString>{{QStringLiteral("2"), QStringLiteral("8421631")}}};
  CreateHeatMapLegend(*diagram, QStringLiteral("Retiring Systems"), d, kDepictFillColor);
  ASSERT_TRUE(LegendHasContents());

  // The second analytic is a macro: the first is unapplied, 45342 shown once, the third not touched.
  const qint32 applied = qx::com::call(runner.get(), "ApplyReportAnalytic", {retiring}).toInt();
  EXPECT_EQ(applied, 1);
  MessageBoxService::reset();
  manager()->UnapplyAnalytic({retiring, macro, retiring});
  EXPECT_NE(crm()->data.fill.value, 8421631);
  EXPECT_FALSE(LegendHasContents());
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded().first().request.text, LocalString(45342));
  EXPECT_TRUE(log.contains("Going to unapply = Retiring Systems"));
  EXPECT_EQ(log.count("Going to unapply = Retiring Systems"), 1);

  // An id that is no analytic: -999, its text stored; the box only with the setting on.
  macroState().g_sHMErrText.clear();
  MessageBoxService::reset();
  manager()->UnapplyAnalytic({diagramId("Order Platform")});
  EXPECT_EQ(MessageBoxService::recorded().size(), 1) << "45342: it is no report-based analytic";
  EXPECT_EQ(qx::com::call(runner.get(), "UnapplyReportAnalytic", {diagramId("Order Platform")}).toInt(), -999);
  // Without a current diagram: -997.
  EngineState::instance().setCurrentDiagram(0);
  EXPECT_EQ(qx::com::call(runner.get(), "ApplyReportAnalytic", {retiring}).toInt(), -997);
  EXPECT_EQ(qx::com::call(runner.get(), "UnapplyReportAnalytic", {retiring}).toInt(), -997);
  EngineState::instance().setCurrentDiagram(dgm);
}

// A wizard that does not cancel.
class FinishingWizard : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void SetDgmTypeName(const QString& name) { typeName = name; }
  Q_INVOKABLE void RunThisWizard(qint32) {}
  Q_INVOKABLE bool GetUserCancelled() const { return false; }
  static inline QString typeName;
};

TEST_F(HeatMapActiveTest, TheWizardRefreshesOnlyWhenNotCancelled) {
  open("Order Platform");
  openManager();
  const int groups = panel()->groupCount();
  // The engine's wizard cancels: nothing is refreshed, the hold-back flag is off again.
  log.clear();
  manager()->OnCommandExecute(frmHMMgr::CmdWizard);
  EXPECT_TRUE(manager()->bWizardCancelled);
  EXPECT_FALSE(state().gHoldBackUI);
  EXPECT_FALSE(log.contains("Getting HeatMaps"));
  // One that finishes: the manager is refreshed for the diagram's type.
  qx::com::registerClass<FinishingWizard>(QStringLiteral("QXAnalyticWizard.MainClass"));
  manager()->OnCommandExecute(frmHMMgr::CmdWizardEdit);
  qx::com::registerClass<qx::engine::AnalyticWizard>(QStringLiteral("QXAnalyticWizard.MainClass"));
  EXPECT_FALSE(manager()->bWizardCancelled);
  EXPECT_EQ(FinishingWizard::typeName, "Application Architecture");
  EXPECT_TRUE(log.contains("Getting HeatMaps"));
  EXPECT_EQ(panel()->groupCount(), groups);
}

TEST_F(HeatMapActiveTest, NoDiagramAFailingListAndTheMessageBox) {
  // No diagram window: message 535 alone.
  openManager();
  EXPECT_TRUE(manager()->bNoDiagram);
  EXPECT_TRUE(manager()->txtMsg()->isVisible());
  EXPECT_TRUE(manager()->txtMsg()->toPlainText().endsWith(LocalString(535)));
  EXPECT_FALSE(manager()->taskPanelView()->isVisible());

  // With a diagram: the panel. A window of another class active counts as none.
  const qint32 window = open("Order Platform");
  log.clear();
  manager()->RefreshUI();
  EXPECT_FALSE(manager()->bNoDiagram);
  // The command flag was raised around the depiction command, and is down again.
  EXPECT_TRUE(log.contains("Clicked Show Analytic Depiction"));
  ASSERT_TRUE(EngineState::instance().diagram(window));
  EXPECT_EQ(EngineState::instance().diagram(window)->view.value("CommandFlag"), QVariant(false));
  QVariant unknown = 4711;
  EXPECT_NE(qx::com::call(state().gServicesEngine, "SetDiagramCommandFlag", {byRef(unknown), -1}).toInt(), 0);
  EXPECT_TRUE(manager()->taskPanelView()->isVisible());
  QWidget other;
  other.setObjectName(QStringLiteral("fqxOther"));
  QWidget* was = form->ActiveDiagramForm();
  form->setActiveDiagramForm(&other);
  manager()->RefreshUI();
  EXPECT_TRUE(manager()->bNoDiagram);
  EXPECT_EQ(panel()->groupCount(), 0);
  form->setActiveDiagramForm(was);

  // The engine's list fails: message 537; the stored heat maps are as they were.
  FaultInjector::instance().failCall("QXOpenDefinitionList", 1);
  manager()->RefreshUI();
  FaultInjector::instance().clear();
  EXPECT_TRUE(manager()->m_strMessage == LocalString(537));
  EXPECT_TRUE(manager()->m_colHeatMaps.isEmpty() || manager()->m_colHeatMaps.first().HMDDID == 0);
  EXPECT_TRUE(groupCaptions().contains("Complex Report")) << "the reports are still listed";
  manager()->RefreshUI();
  EXPECT_TRUE(groupCaptions().contains("Application Lifecycle"));
  // A heat map whose diagram types cannot be read is skipped (here the only one: message 537).
  FaultInjector::instance().failCall("QXGetAttribute", 73);
  manager()->RefreshUI();
  FaultInjector::instance().clear();
  EXPECT_FALSE(groupCaptions().contains("Application Lifecycle"));
  EXPECT_EQ(manager()->m_strMessage, LocalString(537));
  manager()->RefreshUI();
  EXPECT_TRUE(groupCaptions().contains("Application Lifecycle")) << "nothing stored changed";

  // The message sits about the middle of the box: one line break per 500 twips of its height.
  struct Row {
    int pixels;
    int breaks;
  };
  manager()->m_strMessage = QStringLiteral("Hello");
  for (const Row& r : {Row{qx::ui::pixelsY(2000), 4}, Row{qx::ui::pixelsY(1240), 2}}) {
    manager()->clientArea()->setFixedHeight(r.pixels);
    settle();
    manager()->DisplayMessage();
    const QString text = manager()->txtMsg()->toPlainText();
    EXPECT_EQ(text.count(u'\n'), r.breaks) << r.pixels;
    EXPECT_TRUE(text.endsWith("Hello"));
  }
}

// The user's road: tick the report-based analytic in the manager and run Apply; the diagram's
// retiring system takes the analytic's fill through the real runner, the legend shows it and the
// rebuilt manager keeps the tick; Reopen asks about the unsaved colours and brings the diagram
// back as saved.
TEST_F(HeatMapActiveTest, ApplyingTheTickedReportAnalyticColoursTheDiagramAndReopenUndoesIt) {
  open("Order Platform");
  openManager();
  qx::ui::Grid* grid = gridOf("Application Lifecycle");
  ASSERT_TRUE(grid);
  ASSERT_EQ(rowsOf(grid).value(1), "Retiring Systems");
  clickCell(grid, 1, 0);
  ASSERT_EQ(grid->cellChecked(1, 0), qx::ui::GridChecked);
  auto crmFill = [] {
    const qint32 dgm = EngineState::instance().currentDiagram();
    for (const qx::engine::DiagramSymbol& s : EngineState::instance().diagram(dgm)->document.symbols())
      if (s.record.item.name == u"CRM") return s.data.fill.value;
    return qint32(-1);
  };
  const qint32 before = crmFill();
  ASSERT_NE(before, -1);
  ASSERT_NE(before, 8421631);
  // The manager floats; the run rebuilds it docked.
  QXDockSystem& dock = *form->Dock();
  const qint32 paneId = dock.FindLastPaneByType(kHeatMapPaneType);
  qx::ui::DockingPane* pane = dock.GetPaneByID(paneId);
  ASSERT_TRUE(pane);
  dock.control()->FloatPane(QVariant::fromValue(qx::com::ObjectRef(pane)), 100, 100, 500, 700);
  settle();
  ASSERT_FALSE(dock.IsPaneDocked(paneId));

  manager()->OnCommandExecute(frmHMMgr::CmdApply);
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(crmFill(), 8421631);
  EXPECT_TRUE(LegendHasContents());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  ASSERT_TRUE(manager());
  grid = gridOf("Application Lifecycle");
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->cellChecked(1, 0), qx::ui::GridChecked) << "the tick survives the run";
  EXPECT_TRUE(dock.IsPaneDocked(dock.FindLastPaneByType(kHeatMapPaneType)));
  saveShot(form, "heatmap-applied.png");

  // Reopen: the coloured diagram is unsaved, so the user is asked; Yes brings it back as saved.
  MessageBoxService::queueAnswer(qx::win::vbYes);
  manager()->OnCommandExecute(frmHMMgr::CmdReopen);
  settle();
  EXPECT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(crmFill(), before);
}

}  // namespace
}  // namespace qx::main::test

#include "test_heatmap_active.moc"
