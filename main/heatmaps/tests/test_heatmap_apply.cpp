// Applying analytics to the diagram open in the main window, on a copy of the sample in the
// real engines: the brackets an apply run puts around its work as the engine's call journal
// records them (also after a failing analytic and after an error), the activity texts of a
// run, the waiting unapplies and the question about unsaved changes, the report drop of a task
// panel item and the reopen. The report-analytic component is a small fake registered under
// the component's ProgID that answers scripted results.
#include "main/diagram/Symbol.h"
#include "main/diagram/tests/DiagramEngineFixture.h"
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLegend.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/frmActivity.h"
#include "main/heatmaps/frmHMMgr.h"
#include "main/heatmaps/modHeatMap.h"
#include "main/heatmaps/tests/HeatMapTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/MacroState.h"
#include "main/macros/tests/MacroFakes.h"
#include "main/tests/MainTestSupport.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/engine/CallJournal.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/FaultInjection.h"
#include "platform/ui/Pointer.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPlainTextEdit>

#include <functional>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using namespace qx::main::heatmaps;
using qx::engine::EngineState;
using qx::engine::FaultInjector;
using qx::win::MessageBoxService;

// What the fake component answers for an analytic id (0 when not scripted).
QMap<qint32, qint32>& runnerResults() {
  static QMap<qint32, qint32> results;
  return results;
}
// The analytic whose apply colours every node of the current diagram red, as its report would.
qint32& paintingAnalytic() {
  static qint32 id = 0;
  return id;
}

qint32 paintCurrentDiagram() {
  EngineState& s = EngineState::instance();
  qx::engine::OpenDiagram* d = s.diagram(s.currentDiagram());
  if (!d) return -999;
  QList<qint32> nodes;
  for (const qx::engine::DiagramSymbol& symbol : d->document.symbols())
    if (!symbol.isLine()) nodes << symbol.handle;
  const bool ok = qx::engine::DiagramOps::changeSymbols(
      s.currentDiagram(), nodes,
      [](qx::engine::DiagramSymbol& symbol, qx::engine::Error*) {
        symbol.data.fill = {true, 255};
        return true;
      },
      QStringLiteral("Analytic"));
  return ok ? qint32(nodes.size()) : -996;
}

}  // namespace

// The report-analytic component as the manager calls it; each call goes into the engine's call
// journal so that it shows inside the run's brackets.
class FakeReportAnalyticRunner : public qx::com::Object {
  Q_OBJECT
 public:
  // What the analytic's report does besides its result (none unless a test sets it).
  static std::function<void()>& alsoDoes() {
    static std::function<void()> does;
    return does;
  }
  Q_INVOKABLE qint32 ApplyReportAnalytic(qint32 id) {
    EngineState::instance().journal().hostCall(QStringLiteral("ApplyReportAnalytic"), {id});
    if (alsoDoes()) alsoDoes()();
    if (id == paintingAnalytic()) return paintCurrentDiagram();
    return runnerResults().value(id);
  }
  Q_INVOKABLE qint32 UnapplyReportAnalytic(qint32 id) {
    EngineState::instance().journal().hostCall(QStringLiteral("UnapplyReportAnalytic"), {id});
    return 0;
  }
};

namespace {

// The manager with its ticked analytics and its unapply given by the test.
class ApplyingManager : public frmHMMgr {
 public:
  QList<CheckedAnalytic> checked;
  QList<QList<qint32>> unapplied;
  bool unapplyRaises = false;

  QList<CheckedAnalytic> CheckedAnalytics() const override { return checked; }
  void UnapplyAnalytic(const QList<qint32>& ids) override {
    EngineState::instance().journal().hostCall(QStringLiteral("UnapplyAnalytic"), {ids.size()});
    unapplied << ids;
    if (unapplyRaises) throw qx::com::ComError(5, QStringLiteral("unapply failed"));
  }
  using frmHMMgr::ApplyAnalytic;
  using frmHMMgr::ApplyCheckedAnalytics;
  using frmHMMgr::CollectAssocAnalyticIds;
  using frmHMMgr::ReopenDiagram;
};

class HeatMapApplyTest : public DiagramEngineTest {
 protected:
  void SetUp() override {
    DiagramEngineTest::SetUp();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    heatMapState() = HeatMapState{};
    runnerResults().clear();
    paintingAnalytic() = 0;
    qx::com::registerClass<FakeReportAnalyticRunner>(QStringLiteral("ReportAnalyticRunner"));
    previousSink = setHeatMapLogSink([this](const QString& line) { hmLog << line; });
    activity = new frmActivity;
    heatMapManagerState().gActivityForm = activity;
    heatMapManagerState().bActClosed = false;
    manager = new ApplyingManager;
    MessageBoxService::reset();
    WriteIni(MainSection(), QStringLiteral("ShowErrorMsgsOnHMManager"), QStringLiteral("Y"));
  }
  void TearDown() override {
    FaultInjector::instance().clear();
    FakeReportAnalyticRunner::alsoDoes() = nullptr;
    EngineState::instance().journal().setEnabled(false);
    EngineState::instance().journal().clear();
    delete manager;
    delete activity;
    heatMapManagerState() = HeatMapManagerState{};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qx::com::unregisterClass(QStringLiteral("ReportAnalyticRunner"));
    setHeatMapLogSink(previousSink);
    macroState().gHMManagerLoaded = false;
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    DiagramEngineTest::TearDown();
  }

  qx::com::Ptr<Diagram> show(bool readOnly = false) {
    const qint32 id = itemId(qx::engine::kDiagramClass, 2, "Order Platform");
    auto dgm = diagramById(id);
    if (!dgm) return {};
    dgm->SetReadOnly(readOnly);
    dgm->Show();
    QApplication::processEvents();
    manager->m_lngDiagramId = id;
    manager->m_lngDiagramHandle = dgm->Handle();
    return dgm;
  }
  // A report-based analytic whose fake result is scripted; with a fill colour depiction.
  static qint32 reportAnalytic(const QString& name, qint32 result) {
    const qint32 id = defineSaved(name, kAnalyticType, {{"Analytic Type", "Report-based"}, {"Fill Color", "255"}});
    runnerResults()[id] = result;
    return id;
  }
  void tick(const QList<QString>& names) {
    manager->checked.clear();
    qint32 row = 0;
    for (const QString& name : names) manager->checked << frmHMMgr::CheckedAnalytic{0, row++, name, 0};
  }
  static void setRepCon(bool on) {
    QVariantList args{on ? 16777216 : 33554432};
    ImfCall("QXSetIMFMode", args);
  }
  static void watch() {
    EngineState::instance().journal().clear();
    EngineState::instance().journal().setEnabled(true);
  }
  // The run's brackets and what ran inside them, as the journal has them.
  static QStringList brackets() {
    static const QStringList kept{"QXGetIMFMode", "QXSetIMFMode", "SetDiagramEditOverride", "host:ApplyReportAnalytic",
                                  "host:UnapplyAnalytic", "QXExecuteMenuCommand"};
    QStringList out;
    for (const qx::engine::JournalEntry& e : EngineState::instance().journal().entries()) {
      const QString name = e.hostCall ? QStringLiteral("host:") + e.call : e.call;
      if (!kept.contains(name)) continue;
      // The legend's own bracket (the duplicate check, which it reads first) is not the run's.
      if (name == "QXGetIMFMode" && out.contains(name)) continue;
      if (name == "QXSetIMFMode" && (e.arguments.value(0).toInt() == 65536 || e.arguments.value(0).toInt() == 131072))
        continue;
      if (name == "QXSetIMFMode" || name == "QXExecuteMenuCommand") out << name + ' ' + e.arguments.value(0).toString();
      else if (name == "SetDiagramEditOverride") out << name + ' ' + e.arguments.value(1).toString();
      else out << name;
    }
    return out;
  }
  QString activityText() const { return activity->txtMessages()->toPlainText().remove(u'\r'); }
  static QStringList boxTexts() {
    QStringList texts;
    for (const qx::win::MessageBoxRecord& r : MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }

  ApplyingManager* manager = nullptr;
  frmActivity* activity = nullptr;
  QStringList hmLog;
  HeatMapLogSink previousSink;
};

const QStringList kModesOff{"QXSetIMFMode 67108864", "QXSetIMFMode 268435456", "QXSetIMFMode 32", "QXSetIMFMode 8",
                            "QXSetIMFMode 128"};
const QStringList kModesOn{"QXSetIMFMode 64", "QXSetIMFMode 16", "QXSetIMFMode 4", "QXSetIMFMode 134217728",
                           "QXSetIMFMode 536870912"};

TEST_F(HeatMapApplyTest, ARunIsBracketedOnEveryRoad) {
  reportAnalytic("Cost", 12);
  reportAnalytic("Broken", -999);
  defineSaved("Macro", kAnalyticType, {{"Analytic Type", "Macro"}, {"Project", "P"}, {"Module", "M"}, {"Function", "F"}});
  const struct {
    const char* what;
    bool readOnly, repcon;
    QStringList ticked;
    bool unapplyRaises;
    int lockFault;  // the QXOpenLockDefinition that fails (0: none)
  } cases[] = {
      {"editable, refresh on", false, true, {"Cost"}, false, 0},
      {"read-only, refresh off", true, false, {"Cost"}, false, 0},
      {"read-only, refresh on, failing analytic", true, true, {"Broken"}, false, 0},
      {"editable, refresh off, an error", false, false, {"Cost"}, true, 0},
      {"read-only, a macro analytic that cannot be locked", true, true, {"Macro"}, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lockFault) FaultInjector::instance().failCall("QXOpenLockDefinition", 61, c.lockFault - 1);
    auto dgm = show(c.readOnly);
    ASSERT_TRUE(dgm);
    tick(c.ticked);
    setRepCon(c.repcon);
    // One analytic waits to be unapplied: the error case raises from the unapply.
    heatMapState().g_colUnapplyAssoc = QList<AssocRecord>{std::make_shared<clsHMDgmAssoc>()};
    heatMapState().g_colUnapplyAssoc->first()->colAnalDDIDs = {77};
    manager->unapplyRaises = c.unapplyRaises;
    qx::ui::setScreenMousePointer(qx::ui::vbArrow);
    watch();
    manager->ApplyCheckedAnalytics();

    QStringList want{"QXGetIMFMode"};
    if (c.repcon) want << "QXSetIMFMode 33554432";
    if (c.readOnly) want << "SetDiagramEditOverride 1";
    want += kModesOff;
    want << "host:UnapplyAnalytic";
    if (!c.unapplyRaises && !c.lockFault) {
      want << "host:ApplyReportAnalytic";
      if (c.ticked.first() == "Cost") want << "QXExecuteMenuCommand 310";
    }
    want += kModesOn;
    if (c.readOnly) want << "SetDiagramEditOverride 0";
    if (c.repcon) want << "QXSetIMFMode 16777216";
    EXPECT_EQ(brackets(), want);
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbArrow);
    EXPECT_FALSE(objectModelState().gOpeningEncyclopedia);
    EXPECT_TRUE(heatMapState().g_colUnapplyAssoc->isEmpty());
    EXPECT_FALSE(heatMapManagerState().gHMApplying);
    EXPECT_TRUE(manager->bUnapplyPending);
    EXPECT_EQ(manager->unapplied.last(), QList<qint32>{77});
    EXPECT_TRUE(EngineState::instance().openDefinitions().isEmpty()) << "no analytic is left open";
    EXPECT_EQ(dgm->GetProperty("OpenedFromHM"), c.lockFault ? "F" : "");
    FaultInjector::instance().clear();
    // The override is off again: the read-only diagram refuses changes.
    EXPECT_FALSE(EngineState::instance().diagram(dgm->Handle())->view.value("EditOverride").toBool());
    qx::engine::DiagramWindows::closeAll();
  }
}

// An analytic whose report makes another diagram current: the read-only diagram the run
// opened for changes is closed to them again, and the other diagram was never opened to them.
TEST_F(HeatMapApplyTest, TheOverrideEndsOnTheDiagramItWasSwitchedOnFor) {
  reportAnalytic("Cost", 12);
  auto dgm = show(/*readOnly*/ true);
  ASSERT_TRUE(dgm);
  qint32 other = 0;
  FakeReportAnalyticRunner::alsoDoes() = [&] {
    qx::engine::Error err;
    other = EngineState::instance().openDiagram(itemId(qx::engine::kDiagramClass, 1, "Order to Cash"), false, 0, &err);
    ASSERT_GT(other, 0) << err.message.toStdString();
    EngineState::instance().setCurrentDiagram(other);
  };
  tick({"Cost"});
  watch();
  manager->ApplyCheckedAnalytics();
  ASSERT_GT(other, 0);
  EXPECT_FALSE(EngineState::instance().diagram(dgm->Handle())->view.value("EditOverride").toBool());
  EXPECT_FALSE(EngineState::instance().diagram(other)->view.value("EditOverride").toBool());
  EXPECT_EQ(brackets().filter("SetDiagramEditOverride"),
            (QStringList{"SetDiagramEditOverride 1", "SetDiagramEditOverride 0"}));
  qx::engine::DiagramWindows::closeAll();
  EngineState::instance().closeDiagram(other, nullptr);
}

TEST_F(HeatMapApplyTest, AReadOnlyDiagramShowsTheColouredSymbolsAndTheLegend) {
  paintingAnalytic() = reportAnalytic("Cost", 0);
  auto dgm = show(/*readOnly*/ true);
  ASSERT_TRUE(dgm);
  ASSERT_TRUE(dgm->ReadOnly());
  tick({"Cost"});
  manager->ApplyCheckedAnalytics();
  QApplication::processEvents();

  qx::engine::OpenDiagram* open = EngineState::instance().diagram(dgm->Handle());
  ASSERT_TRUE(open);
  qint32 red = 0, frames = 0;
  for (const qx::engine::DiagramSymbol& s : open->document.symbols()) {
    if (!s.isLine() && s.data.fill.enabled && s.data.fill.value == 255) ++red;
    if (s.record.item.name == "Legend" && s.type() == kLegendFrameType) ++frames;
  }
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(activityText().endsWith(QString("Cost\nThe analytic was applied on %1 objects\n").arg(red - 1)))
      << activityText().toStdString() << " (the legend's sample is red too)";
  EXPECT_FALSE(open->view.value("EditOverride").toBool()) << "the override ends with the run";

  FQXDgmWnd* window = windowOf(dgm->Handle());
  ASSERT_TRUE(window);
  form->resize(1280, 900);
  window->showMaximized();
  QApplication::processEvents();
  const QImage shot = window->QXDgmCtl1()->viewport()->grab().toImage();
  saveShot(shot, "heatmap-apply.png");
  qint64 redPixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) redPixels += shot.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_GT(redPixels, 2000) << "the coloured symbols show";
}

TEST_F(HeatMapApplyTest, ActivityTextsTellEachAnalyticsOwnOutcome) {
  reportAnalytic("Cost", 12);
  reportAnalytic("Risk", 0);
  reportAnalytic("Quiet", -998);
  reportAnalytic("Unknown code", -5);
  const struct {
    const char* name;
    qint32 result;
    qint32 textId;  // g_sHMErrText after it (0: unchanged)
    bool box;
  } failures[] = {{"F999", -999, 8202, true}, {"F998", -998, 8201, false}, {"F997", -997, 8200, true},
                  {"F996", -996, 8217, true}, {"F5", -5, 0, true}};
  for (const auto& f : failures) reportAnalytic(f.name, f.result);
  auto dgm = show();
  ASSERT_TRUE(dgm);

  // Two that apply, one macro analytic that fails (no such project) between them.
  defineSaved("Macro", kAnalyticType, {{"Analytic Type", "Macro"}, {"Project", "Nowhere"}, {"Module", "M"}, {"Function", "F"}});
  tick({"Cost", "Macro", "Risk"});
  objectModelState().g_bDiagramEdited = true;
  heatMapState().g_bAnalyticReturned = false;
  manager->ApplyCheckedAnalytics();
  const QString text = activityText();
  EXPECT_TRUE(text.contains("Cost\nThe analytic was applied on 12 objects\nRisk\nThe analytic was applied on 0 objects"))
      << text.toStdString();
  // The failing macro analytic is left out of the run's text and has its own banner.
  EXPECT_FALSE(text.contains("Macro\n")) << text.toStdString();
  EXPECT_EQ(text.count(LocalString(815).section('{', 0, 0)), 2) << text.toStdString();
  EXPECT_FALSE(objectModelState().g_bDiagramEdited) << "a run that applied clears the flag";
  EXPECT_EQ(boxTexts().value(0), LocalString(699)) << "asked first, answered Yes (the default)";

  // Each failure code: its text, the box but for -998, nothing in the run's text.
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    MessageBoxService::reset();
    macroState().g_sHMErrText = "before";
    QString name = f.name;
    EXPECT_EQ(manager->ApplyAnalytic(name), f.result);
    EXPECT_EQ(macroState().g_sHMErrText, f.textId ? LocalString(f.textId) : QString("before"));
    EXPECT_FALSE(macroState().g_sHMErrText.isEmpty());
    EXPECT_EQ(boxTexts(), f.box ? QStringList{LocalString(633) + ' ' + LocalString(597)} : QStringList{});
    EXPECT_TRUE(activityText().endsWith(macroState().g_sHMErrText)) << activityText().toStdString();
  }
}

TEST_F(HeatMapApplyTest, NothingTickedWritesNothingAndClearsAnEmptyLegend) {
  auto dgm = show();
  ASSERT_TRUE(dgm);
  tick({});
  for (bool edited : {false, true}) {
    objectModelState().g_bDiagramEdited = edited;
    if (edited) MessageBoxService::queueAnswer(qx::win::vbYes);
    manager->ApplyCheckedAnalytics();
    EXPECT_EQ(objectModelState().g_bDiagramEdited, edited);
  }
  EXPECT_TRUE(activityText().isEmpty());
  EXPECT_EQ(boxTexts(), QStringList{LocalString(699)});

  // A legend frame with nothing left in it goes.
  MessageBoxService::reset();
  Depictions d{QMap<QString, QString>{{"2", "255"}}};
  CreateHeatMapLegend(*dgm, "Cost", d, kDepictFillColor);
  DeleteLegendRow({}, "Cost");  // the frame alone stays
  objectModelState().g_bDiagramEdited = false;
  manager->ApplyCheckedAnalytics();
  EXPECT_TRUE(activityText().isEmpty());
  qint32 frames = 0;
  for (const qx::engine::DiagramSymbol& s : EngineState::instance().diagram(dgm->Handle())->document.symbols())
    if (s.record.item.name == "Legend" && s.type() == kLegendFrameType) ++frames;
  EXPECT_EQ(frames, 0) << "the empty frame is deleted";
}

TEST_F(HeatMapApplyTest, UnsavedChangesAreAskedAboutOnlyWhenNothingWaits) {
  reportAnalytic("Cost", 3);
  auto dgm = show();
  ASSERT_TRUE(dgm);
  tick({"Cost"});
  // Edited and nothing waiting: No ends the run with nothing done.
  objectModelState().g_bDiagramEdited = true;
  MessageBoxService::queueAnswer(qx::win::vbNo);
  watch();
  manager->ApplyCheckedAnalytics();
  EXPECT_EQ(boxTexts(), QStringList{LocalString(699)});
  EXPECT_EQ(MessageBoxService::recorded().value(0).request.title, LocalString(55022));
  EXPECT_EQ(brackets(), (QStringList{"QXGetIMFMode", "QXSetIMFMode 33554432", "QXSetIMFMode 16777216"}));
  EXPECT_TRUE(objectModelState().g_bDiagramEdited);

  // A record without ids does not count as waiting: the question comes; Yes runs.
  MessageBoxService::reset();
  heatMapState().g_colUnapplyAssoc = QList<AssocRecord>{std::make_shared<clsHMDgmAssoc>()};
  MessageBoxService::queueAnswer(qx::win::vbYes);
  manager->ApplyCheckedAnalytics();
  EXPECT_EQ(boxTexts(), QStringList{LocalString(699)});
  EXPECT_TRUE(manager->unapplied.isEmpty());
  EXPECT_FALSE(objectModelState().g_bDiagramEdited);
  EXPECT_TRUE(heatMapState().g_colUnapplyAssoc->isEmpty());

  // Waiting analytics of two diagrams: unapplied first, no question.
  MessageBoxService::reset();
  objectModelState().g_bDiagramEdited = true;
  auto a = std::make_shared<clsHMDgmAssoc>();
  a->DgmDDID = 1;
  a->colAnalDDIDs = {5, 6};
  auto b = std::make_shared<clsHMDgmAssoc>();
  b->DgmDDID = 2;
  b->colAnalDDIDs = {7};
  heatMapState().g_colUnapplyAssoc = QList<AssocRecord>{a, b};
  manager->ApplyCheckedAnalytics();
  EXPECT_TRUE(boxTexts().isEmpty());
  EXPECT_EQ(manager->unapplied, (QList<QList<qint32>>{{5, 6, 7}}));
  EXPECT_TRUE(heatMapState().g_colUnapplyAssoc->isEmpty());

  // The collector: a record without ids answers False, keeping what it appended.
  heatMapState().g_colUnapplyAssoc = QList<AssocRecord>{a, std::make_shared<clsHMDgmAssoc>(), b};
  QList<qint32> ids;
  bool which = false;
  EXPECT_FALSE(manager->CollectAssocAnalyticIds(which, ids));
  EXPECT_EQ(ids, (QList<qint32>{5, 6}));
  heatMapState().g_colUnapplyAssoc.reset();
  ids.clear();
  EXPECT_FALSE(manager->CollectAssocAnalyticIds(which, ids));
}

TEST_F(HeatMapApplyTest, NoCurrentDiagramRefusesEveryAction) {
  QString caption = "Cost", tag = "Ana";
  watch();
  manager->ApplyCheckedAnalytics();
  manager->ReopenDiagram();
  manager->RunTaskPanelItem(caption, tag);
  EXPECT_EQ(boxTexts(), (QStringList{LocalString(535), LocalString(535), LocalString(535)}));
  EXPECT_TRUE(brackets().isEmpty());
}

TEST_F(HeatMapApplyTest, AReportItemDropsItsReportInDropMode) {
  auto dgm = show();
  ASSERT_TRUE(dgm);
  const qint32 report = defineSaved("Systems", 697, {{"Query", "TABULAR 1 { SELECT \"Name\" WHERE \"Type Number\" = 40 }"}});
  watch();
  QString caption = "Systems", tag = "ExpObj";
  manager->RunTaskPanelItem(caption, tag);
  QStringList calls;
  for (const qx::engine::JournalEntry& e : EngineState::instance().journal().entries())
    if (e.call == "SetDiagramDropMode") calls << QString("%1 %2").arg(e.call).arg(e.arguments.value(1).toInt());
    else if (e.call == "DropFromBroswer508") calls << e.call + ' ' + e.arguments.value(0).toString();
  EXPECT_EQ(calls, (QStringList{"SetDiagramDropMode 1",
                                QString("DropFromBroswer508 001;%1,03,0697").arg(report, 10, 10, QChar('0')),
                                "SetDiagramDropMode 0"}));
  // The application systems of the diagram are selected.
  const QList<qint32> selected = EngineState::instance().diagram(dgm->Handle())->selection;
  EXPECT_FALSE(selected.isEmpty());
  for (qint32 h : selected)
    EXPECT_EQ(EngineState::instance().diagram(dgm->Handle())->document.symbol(h)->record.item.type, 50)
        << "an application system symbol";

  // A report that is not there drops id 0: nothing selected, no box.
  qx::engine::DiagramOps::clearSelection(dgm->Handle());
  caption = "No such report";
  manager->RunTaskPanelItem(caption, tag);
  EXPECT_TRUE(EngineState::instance().diagram(dgm->Handle())->selection.isEmpty());
  EXPECT_TRUE(boxTexts().isEmpty());
}

TEST_F(HeatMapApplyTest, ReopenAsksOnlyWhenTheEngineReportsChanges) {
  auto dgm = show();
  ASSERT_TRUE(dgm);
  const qint32 before = manager->m_lngDiagramHandle;
  objectModelState().g_bDiagramEdited = true;
  manager->ReopenDiagram();
  EXPECT_TRUE(boxTexts().isEmpty()) << "a clean diagram";
  EXPECT_FALSE(objectModelState().g_bDiagramEdited);
  EXPECT_NE(manager->m_lngDiagramHandle, 0);
  EXPECT_NE(EngineState::instance().diagram(manager->m_lngDiagramHandle), nullptr);
  Q_UNUSED(before);

  // Changed: No keeps it open as it is; Yes reopens it as saved.
  QVariantList none;
  ImfCall("QXSetDiagramDirty", none);
  MessageBoxService::queueAnswer(qx::win::vbNo);
  const qint32 open = manager->m_lngDiagramHandle;
  manager->ReopenDiagram();
  EXPECT_EQ(boxTexts(), QStringList{LocalString(699)});
  EXPECT_EQ(manager->m_lngDiagramHandle, open);
  EXPECT_TRUE(EngineState::instance().diagram(open)->document.isDirty());
  MessageBoxService::queueAnswer(qx::win::vbYes);
  manager->ReopenDiagram();
  ASSERT_NE(EngineState::instance().diagram(manager->m_lngDiagramHandle), nullptr);
  EXPECT_FALSE(EngineState::instance().diagram(manager->m_lngDiagramHandle)->document.isDirty());
}

// Macro analytics run in a project of the program's macro host, loaded as the main window
// loads it: the macro gets the analytic's parameter values and hands back its text.
class HeatMapApplyMacroTest : public HeatMapApplyTest {
 protected:
  void SetUp() override {
    HeatMapApplyTest::SetUp();
    macros::installProgramMacroHost();
    macroState().gHostContainer = {};
    qx::com::registerClass<QXUI>(QStringLiteral("qxmodeler.QXUI"));
    const QString path = installFolder() + QStringLiteral("/Tools.mac");
    qx::vba::ProjectData data;
    data.name = QStringLiteral("Tools");
    data.modules = {qx::vba::ModuleData{
        QStringLiteral("Main"), 0,
        QStringLiteral("Public Function Score(a, b)\n  Score = \"limit \" & a & \" in \" & b\nEnd Function\n"
                       "Public Sub Plain()\nEnd Sub\n")}};
    qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(data));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"),
             path + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive"));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("BlockAutoMacros"), QStringLiteral("T"));
    form->LoadVBA();
    ASSERT_EQ(macroHost().MacroProjects().size(), 1) << messages().join("|").toStdString();
  }
  void TearDown() override {
    macroState().g_bRunningAnalytic = false;
    macros::setMacroRunner(nullptr);
    qx::com::unregisterClass(QStringLiteral("qxmodeler.QXUI"));
    HeatMapApplyTest::TearDown();
  }
};

TEST_F(HeatMapApplyMacroTest, MacroAnalyticsGetTheirParametersAndTheirTextReachesTheActivityPane) {
  defineSaved("Scored", kAnalyticType,
              {{"Analytic Type", "Macro"}, {"Project", "Tools"}, {"Module", "Main"}, {"Function", "Score"},
               {"Parameters", "Limit\r\nScope"}});
  defineSaved("Scored.Limit", kAnalyticParameterType, {{"Default Value", "12"}});
  defineSaved("Scored.Scope", kAnalyticParameterType, {{"Default Value", "Sales"}});
  defineSaved("Plain", kAnalyticType,
              {{"Analytic Type", "Macro"}, {"Project", "Tools"}, {"Module", "Main"}, {"Function", "Plain"}});
  reportAnalytic("Cost", 4);
  auto dgm = show();
  ASSERT_TRUE(dgm);

  // Each analytic is told by its own outcome: the report after the macro's text by its count,
  // the macro without a text by its name alone.
  const struct {
    QStringList ticked;
    const char* text;
  } runs[] = {
      {{"Scored", "Cost"}, "Scored\nThe analytic macro returned :limit 12 in Sales\nCost\nThe analytic was applied on 4 objects\n"},
      {{"Cost", "Plain"}, "Cost\nThe analytic was applied on 4 objects\nPlain\n"},
  };
  for (const auto& run : runs) {
    activity->txtMessages()->clear();
    tick(run.ticked);
    manager->ApplyCheckedAnalytics();
    const QString text = activityText();
    EXPECT_TRUE(text.endsWith(QString::fromLatin1(run.text))) << text.toStdString();
    EXPECT_FALSE(macroState().g_bRunningAnalytic);
    EXPECT_EQ(dgm->GetProperty("OpenedFromHM"), "F") << "T only while the macro runs";
  }
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty()) << boxTexts().join('|').toStdString();

  // A task-panel command link applies one analytic and writes its name.
  activity->txtMessages()->clear();
  QString caption = "Scored", tag = "Ana";
  manager->RunTaskPanelItem(caption, tag);
  EXPECT_TRUE(activityText().endsWith("\nScored")) << activityText().toStdString();
}

// The sample's macro analytic with the macro project shipped beside the sample, loaded as a user
// loads a project: it runs its macro, which colours the diagram's application systems.
class SampleMacroAnalyticTest : public HeatMapApplyTest {
 protected:
  void SetUp() override {
    HeatMapApplyTest::SetUp();
    macros::installProgramMacroHost();
    macroState().gHostContainer = {};
    qx::com::registerClass<QXUI>(QStringLiteral("qxmodeler.QXUI"));
    // A copy: the project is opened for writing and locked.
    const QString path = installFolder() + QStringLiteral("/SampleMacros.mac");
    QDir().mkpath(installFolder());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(binFolder() + QStringLiteral("/data/sample/SampleMacros.mac"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"),
             path + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive"));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));
    WriteIni(QStringLiteral("Macros"), QStringLiteral("BlockAutoMacros"), QStringLiteral("T"));
    form->LoadVBA();
    ASSERT_EQ(macroHost().MacroProjects().size(), 1) << messages().join("|").toStdString();
  }
  void TearDown() override {
    macroState().g_bRunningAnalytic = false;
    macros::setMacroRunner(nullptr);
    qx::com::unregisterClass(QStringLiteral("qxmodeler.QXUI"));
    HeatMapApplyTest::TearDown();
  }
};

TEST_F(SampleMacroAnalyticTest, LifecycleColoursFindsAndRunsItsMacro) {
  auto dgm = show();
  ASSERT_TRUE(dgm);
  tick({"Lifecycle Colours"});
  manager->ApplyCheckedAnalytics();
  const QString text = activityText();
  EXPECT_TRUE(text.contains("Lifecycle Colours\nThe analytic macro returned :")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(" application systems coloured by their lifecycle status\n")) << text.toStdString();
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty()) << boxTexts().join('|').toStdString();
}

}  // namespace
}  // namespace qx::main::test

#include "test_heatmap_apply.moc"
