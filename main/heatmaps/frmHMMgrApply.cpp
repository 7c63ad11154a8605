// The heat-map manager's working end: applying the ticked analytics (command 1) or one
// analytic (a task-panel command link) to the diagram open in the main window, dropping an
// Explorer report on it, and reopening the diagram as saved (command 2).
//
// An apply run brackets its work: the engine's repository-connection refresh off and on (when
// it was on), the read-only override on and off (for a read-only diagram), the five engine
// modes of the run and their five counterparts, the hourglass and gOpeningEncyclopedia (which
// keeps the browser panes from adding the objects an analytic creates). Every bracket is
// closed on every way out. A floating manager is rebuilt docked during the run; the run keeps
// working from the list of ticked analytics it took before, and the replaced form is deleted
// only once the run is over.
#include "main/heatmaps/frmHMMgr.h"

#include "main/heatmaps/HMMgrRoutines.h"
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLegend.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/heatmaps/modHeatMap.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/diagram/Diagram.h"
#include "main/display/DisplayCalls.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/taskpanel/TaskPanel.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>

#include <exception>

namespace qx::main::heatmaps {
namespace {

// The report-analytic component, one instance per analytic handled.
const QString kReportAnalyticRunner = QStringLiteral("ReportAnalyticRunner");

// IMF engine modes of an apply run.
enum : qint32 {
  IMF_SET_REFRESH_ON = 4,
  IMF_SET_REFRESH_OFF = 8,
  IMF_SET_APP_ENABLE = 16,
  IMF_SET_APP_DISABLE = 32,
  IMF_SET_WAIT_ENABLE = 64,
  IMF_SET_WAIT_DISABLE = 128,
  IMF_SET_REFRESHREPCON_ENABLE = 16777216,
  IMF_SET_REFRESHREPCON_DISABLE = 33554432,
  IMF_SET_APP_ENABLE_COUNT_ON = 67108864,
  IMF_SET_APP_ENABLE_COUNT_OFF = 134217728,
  IMF_SET_REFRESH_COUNT_ON = 268435456,
  IMF_SET_REFRESH_COUNT_OFF = 536870912,
};
// The bit of QXGetIMFMode's answer that says the repository-connection refresh is on.
constexpr qint32 kRepConRefreshBit = 128;
constexpr qint32 kRedrawCommand = 310;
constexpr qint32 kStringNoDiagram = 535;
constexpr qint32 kStringApplyFailed = 633;
constexpr qint32 kStringErrorHint = 597;
constexpr qint32 kStringUnsavedChanges = 699;
constexpr qint32 kStringQuestionTitle = 55022;
constexpr qint32 kQuestionStyle = 52;  // Yes and No, exclamation
const QString kCrLf = QStringLiteral("\r\n");

// Explorer report item tags and their definition types.
struct ReportTag {
  const char* tag;
  qint32 type;
};
constexpr ReportTag kReportTags[] = {{"ExpObj", 697}, {"ExpRel", 696}, {"ExpComplex", 1323}};

void setImfMode(qint32 mode) {
  QVariantList args{mode};
  ImfCall("QXSetIMFMode", args);
}

qint32 imfMode() {
  QVariantList args{0};
  ImfCall("QXGetIMFMode", args);
  return args.value(0).toInt();
}

// The services engine's switches of a diagram (1 on, 0 off).
void servicesSwitch(const char* member, qint32 handle, qint32 flag) {
  QVariantList args{handle, flag};
  qx::com::call(EnsureServicesEngine(), member, args);
}

Encyclopedia* encyclopedia() {
  const qx::com::Ptr<Application>& app = objectModelState().gApplication;
  return app ? app->encyclopedia().as<Encyclopedia>() : nullptr;
}

// The diagram current in the engine (null when there is none); the reference keeps it alive.
qx::com::ObjectRef currentDiagramRef() {
  Encyclopedia* ency = encyclopedia();
  return ency ? ency->GetCurrentDiagram() : qx::com::ObjectRef();
}

qint32 currentDiagramHandle() {
  const qx::com::ObjectRef ref = currentDiagramRef();
  auto* d = ref.as<Diagram>();
  return d ? d->Handle() : 0;
}

void setOpenedFromHM(const QString& value) {
  const qx::com::ObjectRef ref = currentDiagramRef();
  if (auto* d = ref.as<Diagram>()) d->SetProperty(QStringLiteral("OpenedFromHM"), value);
}

// The text of a failed report-analytic result; other negative results keep the text there is.
void storeReportFailure(qint32 result) {
  qint32 id = 0;
  switch (result) {
    case -999: id = 8202; break;
    case -998: id = 8201; break;
    case -997: id = 8200; break;
    case -996: id = 8217; break;
    default: return;
  }
  macroState().g_sHMErrText = LocalString(id);
}

QString errorText(const std::exception& e) {
  if (const auto* com = dynamic_cast<const qx::com::ComError*>(&e)) return com->description();
  return QString::fromUtf8(e.what());
}

// The question about unsaved changes: True when the user answers Yes.
bool confirmUnsavedChanges() {
  return qx::win::MsgBox(LocalString(kStringUnsavedChanges), kQuestionStyle, LocalString(kStringQuestionTitle)) ==
         qx::win::vbYes;
}

}  // namespace

// The ticked rows of the results grids: the box in column 0, the analytic's name in column 1.
QList<frmHMMgr::CheckedAnalytic> frmHMMgr::CheckedAnalytics() const {
  QList<CheckedAnalytic> checked;
  for (qint32 k = 0; k < gridCount(); ++k) {
    qx::ui::Grid* grid = VSFlexGrid1(k);
    for (qint32 r = 0; r < grid->Rows(); ++r)
      if (grid->cellChecked(r, 0) == qx::ui::GridChecked) checked.append({k, r, grid->TextMatrix(r, 1), 0});
  }
  return checked;
}

bool frmHMMgr::CollectAssocAnalyticIds(bool& which, QList<qint32>& ids) {
  HeatMapState& hm = heatMapState();
  const AssocCollection& source = which ? hm.g_colApplyAssoc : hm.g_colUnapplyAssoc;
  if (!source || source->isEmpty()) return false;
  for (const AssocRecord& record : *source) {
    hm.g_objCurrentAssoc = record;
    if (!record || record->colAnalDDIDs.isEmpty()) return false;
    ids += record->colAnalDDIDs;
  }
  return true;
}

qint32 frmHMMgr::ApplyAnalytic(QString& name) {
  MacroState& s = macroState();
  HeatMapState& hm = heatMapState();
  bAnalyticOpen = false;
  qint32 handle = 0;
  qx::com::Ptr<qx::com::Object> runner;
  try {
    const qint32 id = FoundDefinitionId(name, kAnalyticType);
    WriteHeatMapLog(QStringLiteral("ApplyAnalytic ") + name);
    // Made for every analytic; a macro analytic does not need it.
    runner = qx::com::tryCreateObject(kReportAnalyticRunner);
    Depictions depictions = QMap<QString, QString>();
    // The depiction and the analytic's type from one open of the definition found above.
    AnalyticFacts facts;
    facts.forRun = true;
    const qint32 mask = ReadAnalyticDepictionOf(id, depictions, &facts);
    qint32 result = 0;
    if (facts.reportBased) {
      if (!runner) throw qx::com::ComError(429, {}, kReportAnalyticRunner);
      result = qx::com::call(runner, "ApplyReportAnalytic", {id}).toInt();
      if (result >= 0) {
        hm.g_bAnalyticApplied = true;
      } else {
        storeReportFailure(result);
        if (ShowHeatMapErrors() && result != -998)
          ShowMessage(LocalString(kStringApplyFailed) + u' ' + LocalString(kStringErrorHint), qx::win::vbInformation);
      }
    } else {
      OpenLockDefinition(true, id, &handle);
      bAnalyticOpen = true;
      if (handle < 0) throw std::runtime_error("The analytic could not be opened.");
      hm.g_bAnalyticApplied = false;
      qint32 analyticId = id;
      UpdateAnalyticParameters(name, analyticId, handle, mask, depictions, bAnalyticOpen);
      WriteHeatMapLog(QStringLiteral("Updated Analytic Parameters for ") + name);
      setOpenedFromHM(QStringLiteral("T"));
      result = lAnalyticRun(id);
      setOpenedFromHM(QStringLiteral("F"));
      QVariantList none;
      ImfCall("QXCloseUnlockEncyclopedia", none);
    }
    if (result >= 0) {
      if (mask != 0) {
        const qx::com::ObjectRef active = encyclopedia() ? encyclopedia()->GetActiveDiagram() : qx::com::ObjectRef();
        if (auto* diagram = active.as<Diagram>()) CreateHeatMapLegend(*diagram, name, depictions, mask);
      }
      WriteHeatMapLog(QStringLiteral("Redrawing the diagram"));
      QVariantList redraw{kRedrawCommand};
      ImfCall("QXExecuteMenuCommand", redraw);
    } else {
      WriteHeatMapLog(QStringLiteral("Returned to Applyanalytic with error"));
      if (!heatMapManagerState().bActClosed) {
        WriteActivityBanner(QStringLiteral("applying ") + QuoteName(name));
        UpdateActivityLog(s.g_sHMErrText);
      }
    }
    if (bAnalyticOpen) {
      CloseDefinition(handle);
      bAnalyticOpen = false;
    }
    WriteHeatMapLog(QStringLiteral("Completed ApplyAnalytic"));
    return result;
  } catch (const std::exception& e) {
    if (bAnalyticOpen) {
      if (handle > 0) CloseDefinition(handle);
      bAnalyticOpen = false;
    }
    runner = nullptr;
    WriteHeatMapLog(QStringLiteral("===> Error in ApplyAnalytic ") + errorText(e));
    qx::com::ignoreComError([] { setOpenedFromHM(QStringLiteral("F")); });
    return -1;
  }
}

void frmHMMgr::ApplyCheckedAnalytics() {
  qx::com::ObjectRef diagramRef;
  if (!CheckActiveDiagram(diagramRef)) return;
  ObjectModelState& s = objectModelState();
  HeatMapState& hm = heatMapState();
  HeatMapManagerState& ms = heatMapManagerState();

  const bool repcon = (imfMode() & kRepConRefreshBit) != 0;
  if (repcon) setImfMode(IMF_SET_REFRESHREPCON_DISABLE);
  bool noneApplied = true;
  // The override is switched off again on the diagram it was switched on for.
  bool override = false;
  qint32 overridden = 0;
  {
    auto* d = diagramRef.as<Diagram>();
    if (d && d->ReadOnly()) {
      override = true;
      overridden = d->Handle();
      servicesSwitch("SetDiagramEditOverride", overridden, 1);
    }
    diagramRef = {};
  }
  QList<qint32> ids;
  bool unapplyList = false;
  if (CollectAssocAnalyticIds(unapplyList, ids)) {
    bUnapplyPending = true;
  } else if (s.g_bDiagramEdited && !confirmUnsavedChanges()) {
    if (override) servicesSwitch("SetDiagramEditOverride", overridden, 0);
    if (repcon) setImfMode(IMF_SET_REFRESHREPCON_ENABLE);
    return;
  }

  const qint16 pointer = qx::ui::screenMousePointer();
  qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
  bool modesOff = false;
  bool reloaded = false;
  qint32 taskPanelState = 0;
  // The ticked analytics, taken before the manager may be rebuilt below.
  const QList<CheckedAnalytic> checked = CheckedAnalytics();
  QString text;
  bool failed = false;  // an error ends the run: only its brackets are closed
  try {
    for (qint32 mode : {IMF_SET_APP_ENABLE_COUNT_ON, IMF_SET_REFRESH_COUNT_ON, IMF_SET_APP_DISABLE, IMF_SET_REFRESH_OFF,
                        IMF_SET_WAIT_DISABLE})
      setImfMode(mode);
    modesOff = true;

    // Without a main window (no docking system) there is no pane to rebuild.
    QXDockSystem* dock = nullptr;
    qx::com::ignoreComError([&] { dock = displayCalls().Dock(); });
    const qint32 pane = dock ? dock->FindLastPaneByType(kHeatMapPaneType) : 0;
    if (dock && ms.gHMManagerForm == this && !dock->IsPaneDocked(pane)) {
      taskPanelState = m_taskPanel->stateValue();
      ms.gHMApplying = true;
      RememberSelection();
      // This form leaves the host before the host goes and is deleted after the run.
      m_retired = true;
      ms.gHMManagerForm = nullptr;
      hide();
      setParent(nullptr);
      CloseHeatMapManager();
      // The docking system keeps the last pane of a type as a placeholder where it was; a
      // floating one is let go, so that the manager comes back docked.
      if (qx::ui::DockingPane* placeholder = dock->GetPaneByID(pane); placeholder && placeholder->Floating()) {
        qx::com::ignoreComError([&] {
          dock->control()->DestroyPane(QVariant::fromValue(qx::com::ObjectRef(placeholder)));
          dock->FreeDockId(pane);
        });
      }
      LoadHeatMapManager();
      if (frmHMMgr* rebuilt = ms.gHMManagerForm.data()) rebuilt->SetStateofMenuAndCommandbar();
      QCoreApplication::processEvents();
      reloaded = true;
    }
    if (bUnapplyPending) {
      UnapplyAnalytic(ids);
      QCoreApplication::processEvents();
    }

    s.gOpeningEncyclopedia = true;
    for (const CheckedAnalytic& entry : checked) {
      QString name = entry.name;
      noneApplied = false;
      hm.g_bAnalyticReturned = false;
      const qint32 n = ApplyAnalytic(name);
      if (n < 0) continue;
      text += name + kCrLf;
      if (hm.g_bAnalyticReturned)
        text += QStringLiteral("The analytic macro returned :") + hm.g_sAnalyticReturn + kCrLf;
      else if (hm.g_bAnalyticApplied)
        text += QStringLiteral("The analytic was applied on ") + QString::number(n) + QStringLiteral(" objects") + kCrLf;
    }
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("===> Error in ApplyCheckedAnalytics ") + errorText(e));
    failed = true;
  }

  if (reloaded) {
    if (frmHMMgr* rebuilt = ms.gHMManagerForm.data()) rebuilt->m_taskPanel->setStateValue(taskPanelState);
    ms.gHMApplying = false;
  }
  s.gOpeningEncyclopedia = false;
  auto closeRun = [&] {
    if (modesOff)
      for (qint32 mode : {IMF_SET_WAIT_ENABLE, IMF_SET_APP_ENABLE, IMF_SET_REFRESH_ON, IMF_SET_APP_ENABLE_COUNT_OFF,
                          IMF_SET_REFRESH_COUNT_OFF})
        setImfMode(mode);
    qx::ui::setScreenMousePointer(pointer);
  };
  try {
    closeRun();
    modesOff = false;
    if (!failed) {
      if (!ms.bActClosed && !text.isEmpty()) {
        WriteActivityBanner();
        UpdateActivityLog(text);
      }
      frmHMMgr* live = ms.gHMManagerForm ? ms.gHMManagerForm.data() : this;
      if (live->CheckedAnalytics().isEmpty() && !LegendHasContents()) DeleteHeatMapLegend();
    }
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("===> Error in ApplyCheckedAnalytics ") + errorText(e));
    if (modesOff) qx::com::ignoreComError(closeRun);
    failed = true;
  }
  qx::com::ignoreComError([&] {
    if (override) servicesSwitch("SetDiagramEditOverride", overridden, 0);
  });
  if (hm.g_colUnapplyAssoc)
    while (!hm.g_colUnapplyAssoc->isEmpty()) hm.g_colUnapplyAssoc->removeLast();
  if (!failed) {
    qx::com::ignoreComError([] {
      const qx::com::ObjectRef ref = currentDiagramRef();
      if (auto* d = ref.as<Diagram>()) d->SetFocus();
    });
    if (!noneApplied) s.g_bDiagramEdited = false;
  }
  qx::com::ignoreComError([&] {
    if (repcon) setImfMode(IMF_SET_REFRESHREPCON_ENABLE);
  });
  if (m_retired) deleteLater();
}

void frmHMMgr::RunTaskPanelItem(QString& caption, QString& tag) {
  if (!CheckActiveDiagram()) return;
  if (tag == QLatin1String("Ana")) {
    if (ApplyAnalytic(caption) >= 0) {
      WriteActivityBanner();
      UpdateActivityLog(caption);
    }
    return;
  }
  qint32 type = 0, id = 0;
  for (const ReportTag& t : kReportTags)
    if (tag == QLatin1String(t.tag)) type = t.type;
  if (type) id = FoundDefinitionId(caption, type);
  const QByteArray drop = QByteArray("001;") + QByteArray::number(id).rightJustified(10, '0') + ",03," +
                          QByteArray::number(type).rightJustified(4, '0');
  servicesSwitch("SetDiagramDropMode", currentDiagramHandle(), 1);
  qxdesign().DropFromBroswer508(drop);
  servicesSwitch("SetDiagramDropMode", currentDiagramHandle(), 0);
}

void frmHMMgr::ReopenDiagram() {
  if (!CheckActiveDiagram()) return;
  QVariantList none;
  if (ImfCall("QXCurrentDiagramIsClean", none) != 0 && !confirmUnsavedChanges()) return;
  QVariantList close{m_lngDiagramHandle};
  ImfCall("QXCloseDiagram", close);
  QVariantList open{m_lngDiagramId, 0};
  ImfCall("QXOpenDiagram", open);
  m_lngDiagramHandle = open.value(1).toInt();
  objectModelState().g_bDiagramEdited = false;
}

}  // namespace qx::main::heatmaps
