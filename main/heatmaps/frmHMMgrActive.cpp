// The heat-map manager's content for the active diagram: the refresh that lists the heat maps
// and Explorer reports valid for the diagram, the task-panel groups (results grids, command
// links or a note), the grids' and the panel's events that record the user's choices per
// diagram, the removal of analytics or of the diagram type from heat maps, unapplying report
// analytics, the analytic wizard and the message box of the form.
#include "main/heatmaps/frmHMMgr.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/diagram/Diagram.h"
#include "main/heatmaps/HMMgrRoutines.h"
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLegend.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/heatmaps/HeatMapManager.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/MainModuleCalls.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/com/Events.h"
#include "platform/ui/Twips.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/grid/GridView.h"
#include "platform/ui/taskpanel/TaskPanel.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace qx::main::heatmaps {
namespace {

using qx::ui::pixelsX;
using qx::ui::pixelsY;
using qx::ui::twipsX;
using qx::ui::twipsY;

// Separates the entries of the stored lists "Assoc Analytics" and "Possible Diagram Types". They
// are split on it and written back with it, so reader and writer must keep the same value.
const QString kCrLf = QStringLiteral("\r\n");
constexpr qint32 kDefinitionClass = 3;
constexpr qint32 kListMax = 32765;
constexpr qint32 kNameMax = 1024;
constexpr qint32 kShowAnalyticDepiction = 308;
// Column 0 is the tick box, 1 the analytic's name, 2 the fill colour, 3 the font sample, 4 the
// hidden description, 5 the pen and 6 the icon. The code addresses them by number, so a change of
// order must reach every use.
constexpr qint32 kResultColumns = 7;
constexpr qint32 kRowHeight = 300;  // twips
constexpr qint32 kLinkIcon = 4;

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }
QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// An OLE colour (red in the low byte) of a Qt colour.
qint32 oleColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The report kinds the manager lists, in order.
struct ReportKind {
  // The minor type of the report definitions, used to list them and to look up the group's
  // caption.
  qint32 type;
  // Set on each link of this kind. A click hands it back to RunTaskPanelItem, which tells the
  // report kinds apart by it.
  const char* tag;
  const char* countLine;
};
constexpr ReportKind kReportKinds[] = {
    {697, "ExpObj", "Count of filtered reports "},
    {696, "ExpRel", "Count of filtered relationship reports "},
    {1323, "ExpComplex", "Count of filtered Complex Explorer Reports "},
};

// The returned pointer is borrowed from keep, so keep must live as long as the pointer is used.
// Without an application keep is emptied and the result is null.
Encyclopedia* mainEncyclopedia(qx::com::ObjectRef& keep) {
  const qx::com::Ptr<Application>& app = objectModelState().gApplication;
  keep = app ? app->encyclopedia() : qx::com::ObjectRef();
  return keep.as<Encyclopedia>();
}

// The diagram current in the engine (null without one); keep holds it.
Diagram* currentDiagram(qx::com::ObjectRef& keep) {
  // The encyclopedia is needed just for this one call, so its reference may end here; the diagram
  // is held by the caller's keep.
  qx::com::ObjectRef encyRef;
  Encyclopedia* ency = mainEncyclopedia(encyRef);
  keep = ency ? ency->GetCurrentDiagram() : qx::com::ObjectRef();
  return keep.as<Diagram>();
}

// The name quoted when it needs quotes (blanks alone do not).
QString QuoteIfNeeded(const QString& name) {
  return qx::vb::CStr(qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {name, false}));
}

// The class name of a window without its namespace.
QString windowClassName(const QWidget* window) {
  // Section -1 is the part after the last "::", so "qx::main::fqxDgmWnd" gives "fqxDgmWnd"; a name
  // without a namespace comes back whole.
  return QString::fromLatin1(window->metaObject()->className()).section(QStringLiteral("::"), -1);
}

void setDiagramCommandFlag(qint32 handle, bool flag) {
  // byRef needs a variable to refer to, hence the local copy of the handle. The flag travels as
  // the COM boolean values, -1 for true and 0 for false.
  QVariant h = handle;
  qx::com::call(state().gServicesEngine, "SetDiagramCommandFlag", {qx::com::byRef(h), flag ? -1 : 0});
}

qint32 typeIdOf(const QString& typeName) {
  QVariantList args{1, typeName, 65535, 0};
  ImfCall("QXGetTypeId2", args);  // the result code is not looked at: a failed lookup gives 0
  return args[3].toInt();
}

QString minorTypeName(qint32 type) {
  // The name comes back in args[2], which starts empty, so a call that writes nothing there yields
  // an empty name.
  QVariantList args{kDefinitionClass, type, QString(), 129};
  ImfCall("QXGetMinorTypeName2", args);
  return args[2].toString();
}

// The icon depiction names the picture file; a final line break is not part of the name.
QString iconFileName(const QString& depiction) {
  QString name = depiction;
  // For example "a.bmp" followed by a line break becomes "a.bmp"; the trim then removes blanks
  // around the name, which would otherwise be taken as part of the path.
  if (name.endsWith(kCrLf)) name.chop(2);
  return name.trimmed();
}

// The picture of the manager's pen column: a short diagonal stroke.
QImage penPicture() {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it is cleared before the stroke is drawn.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 2.0));
  p.drawLine(QPointF(3, 13), QPointF(13, 3));
  return image;
}

}  // namespace

// ---- the grids and frames

qx::ui::Grid* frmHMMgr::VSFlexGrid1(qint32 k) const { return k >= 0 && k < m_grids.size() ? m_grids[k].get() : nullptr; }
// An index out of range, including the -1 of gridIndexOf, gives null. The grid, view and frame
// lists grow and shrink together, so loops up to gridCount() may use all three results without a
// test.
qx::ui::GridView* frmHMMgr::gridView(qint32 k) const { return k >= 0 && k < m_gridViews.size() ? m_gridViews[k] : nullptr; }
QFrame* frmHMMgr::fraGrids(qint32 k) const { return k >= 0 && k < m_frames.size() ? m_frames[k] : nullptr; }

// Loads element k of the grid and frame arrays (the grid placed in its frame).
void frmHMMgr::loadGrid(qint32 k) {
  if (m_imgPen.isNull()) m_imgPen = penPicture();
  // Grows the three parallel lists in step until element k exists. If it is there already, the
  // loop does nothing, so asking twice for the same k is harmless.
  while (m_grids.size() <= k) {
    // ClearManager fills the three spare lists in step, so the last entry of each belongs to the
    // same frame, grid and view. Taking from one list without the others would pair a view with a
    // foreign grid.
    if (!m_spareGrids.isEmpty()) {
      // A grid of an earlier refresh: its events are connected already.
      m_frames << m_spareFrames.takeLast();
      m_grids << m_spareGrids.takeLast();
      m_gridViews << m_spareGridViews.takeLast();
      continue;
    }
    auto* frame = new QFrame(m_client);
    frame->setObjectName(QStringLiteral("fraGrids"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAutoFillBackground(true);
    // Without tracking, Qt reports mouse moves only while a button is down, and eventFilter needs
    // plain moves to follow which heat map is under the mouse.
    frame->setMouseTracking(true);
    frame->installEventFilter(this);
    frame->hide();
    auto grid = qx::com::makePtr<qx::ui::Grid>();
    // The view is a child of the frame and is deleted with it by Qt, while the grid is kept by the
    // reference in m_grids.
    auto* view = new qx::ui::GridView(grid.get(), frame);
    view->setObjectName(QStringLiteral("VSFlexGrid1"));
    // The grid fills its frame's width; the frame is as wide as the panel gives its item.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 0, Qt::AlignTop);
    m_frames << frame;
    m_grids << grid;
    m_gridViews << view;
    // connectGrid reads m_grids by index, so it runs after the append. It runs once in a grid's
    // life, as a second run would make each event act twice.
    connectGrid(qint32(m_grids.size()) - 1);
  }
}

// A grid lying in the spare list is not found and gives -1; the handlers that look up their index
// drop its events that way.
qint32 frmHMMgr::gridIndexOf(QObject* sender) const {
  for (qint32 k = 0; k < m_grids.size(); ++k)
    if (m_grids[k].get() == sender) return k;
  return -1;
}

void frmHMMgr::connectGrid(qint32 k) {
  using qx::ui::Grid;
  // The handlers keep the grid itself and not k, and look up the index when the event arrives,
  // because a refresh moves grids in and out of the list.
  Grid* grid = m_grids[k].get();
  qx::com::connectEvent(grid, &Grid::Click, this, [this, grid] {
    const qint32 i = gridIndexOf(grid);
    if (i >= 0) m_strSelectedItemTag = gridView(i)->property("Tag").toString();
  });
  // The grid flips its box after KeyDown: the selection is recorded once it has.
  qx::com::connectEvent(grid, &Grid::KeyDown, this, [this, grid](qint16& key, qint16& shift) {
    // key and shift are references into the event and are gone when the timer fires, so their
    // values are copied. The timer has the form as its context and is dropped if the form is
    // destroyed first.
    const qint32 code = key, state = shift;
    QTimer::singleShot(0, this, [this, grid, code, state] {
      const qint32 i = gridIndexOf(grid);
      if (i >= 0) ToggleAnalyticSelection(i, code, state, true);
    });
  });
  qx::com::connectEvent(grid, &Grid::MouseMove, this, [grid](qint16&, qint16&, float&, float&) {
    // The tooltip is the description in the hidden column 4. Off the rows it is emptied, so that
    // the last row's text does not linger.
    const qint32 row = grid->MouseRow();
    grid->setToolTipText(row >= 0 && row < grid->Rows() ? grid->TextMatrix(row, 4) : QString());
  });
  qx::com::connectEvent(grid, &Grid::MouseUp, this, [this, grid](qint16& button, qint16&, float&, float&) {
    const qint32 i = gridIndexOf(grid);
    if (i < 0) return;
    // Key code 32 is the space bar: a left click on the tick box is recorded by the same path as a
    // key press.
    if (button == 1) ToggleAnalyticSelection(i, 32, 0, false);
    else if (button == 2) ShowManagerPopup();
  });
  qx::com::connectEvent(grid, &Grid::RowColChange, this, [grid] {
    const qint32 col = grid->Col();
    if (col < 0 || col >= grid->Cols()) return;
    // No highlight over the font sample, so that its colour shows.
    grid->setProperty("HighlightMode", col == 3 ? 0 : 1);
  });
  qx::com::connectEvent(grid, &Grid::BeforeEdit, this, [](qint32, qint32 col, bool& cancel) {
    // With edits refused beyond column 0, the tick box is the one cell the user can change in
    // place.
    if (col > 0) cancel = true;
  });
}

void frmHMMgr::connectTaskPanel() {
  connect(m_taskPanel, &qx::ui::TaskPanel::itemClicked, this, [this](qx::ui::TaskPanelItem* item) {
    // RunTaskPanelItem takes both by non-const reference, so they are put into locals first. After
    // a click the remembered selection is the item's tag, such as "Ana", and not a heat map's id.
    QString tag = item->tag().toString();
    QString caption = item->caption();
    WriteHeatMapLog(QStringLiteral("Got item with caption -> ") + caption + QStringLiteral(" and tag -> ") + tag);
    m_strSelectedItemTag = tag;
    RunTaskPanelItem(caption, tag);
  });
  connect(m_taskPanel, &qx::ui::TaskPanel::groupActivated, this, [this](qx::ui::TaskPanelGroup* group) {
    // MarkCurrentGroup only takes the mark off the other groups, so the group itself has to be
    // marked here.
    group->setMarked(true);
    MarkCurrentGroup(group->id());
  });
  connect(m_taskPanel, &qx::ui::TaskPanel::groupNotified, this, [this](qx::ui::TaskPanelGroup* group, int, int) {
    group->setMarked(true);
    MarkCurrentGroup(group->id());
    // The group's heat map is the tag of its grid (grids and groups carry the same id).
    m_strSelectedItemTag = group->tag().isValid() ? group->tag().toString() : QString();
  });
}

bool frmHMMgr::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The frames are watched without taking events from them: every path ends in the base class, so
  // the frame still receives the event.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::Resize)
    return QWidget::eventFilter(watched, event);
  // Frames are found by address alone: a frame may be part way through its destruction.
  qint32 k = -1;
  for (qint32 i = 0; i < qint32(m_frames.size()) && k < 0; ++i)
    if (static_cast<const void*>(m_frames[i]) == static_cast<const void*>(watched)) k = i;
  if (k >= 0) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) ShowManagerPopup();
      else if (mouse->button() == Qt::LeftButton) markGroupOfGrid(k);
    } else if (event->type() == QEvent::MouseMove) {
      // Moving over a frame is enough to select its heat map for the remove command; no click is
      // needed.
      m_strSelectedItemTag = gridView(k)->property("Tag").toString();
    } else if (event->type() == QEvent::Resize) {
      // The frame's width is an upper bound for the grid, so the columns are shared out anew when
      // the panel resizes the frame.
      sizeGridColumns(k);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The group that hosts grid k: the one whose heat map is the grid's.
qx::ui::TaskPanelGroup* frmHMMgr::groupOfGrid(qint32 k) const {
  qx::ui::GridView* view = gridView(k);
  if (!view) return nullptr;
  // The group's tag holds the heat map's id as a number and the grid's Tag property the same id as
  // text, so both are compared as text. Report groups have no tag and are passed over.
  const QString tag = view->property("Tag").toString();
  for (int g = 0; g < m_taskPanel->groupCount(); ++g) {
    qx::ui::TaskPanelGroup* group = m_taskPanel->group(g);
    if (group->tag().isValid() && group->tag().toString() == tag) return group;
  }
  return nullptr;
}

void frmHMMgr::markGroupOfGrid(qint32 k) {
  if (qx::ui::TaskPanelGroup* group = groupOfGrid(k)) {
    group->setMarked(true);
    MarkCurrentGroup(group->id());
  }
}

// ---- the refresh

void frmHMMgr::RefreshUI() {
  // The order of the steps matters. The panel is emptied before groups are added, the diagram's
  // type is stored before GetHeatMaps filters by it, and the reports come last because they can
  // turn bNoHeatMaps back to false. An error anywhere is logged and ends the refresh.
  try {
    bNoDiagram = false;
    // The subtraction is done in twips: at 15 twips to the pixel a client of 400 pixels is 6000
    // twips, 5900 after it, so about 393 pixels. A very low client gives 0 instead of a negative
    // height.
    m_txtMsg->resize(m_txtMsg->width(), std::max(0, pixelsY(twipsY(m_client->height()) - 100)));
    m_txtMsg->hide();
    ClearManager();
    ClearPendingMessages();

    qx::com::ObjectRef diagramRef;
    Diagram* diagram = currentDiagram(diagramRef);
    QWidget* window = qxuiServiceCalls().ActiveDiagramForm();
    // The engine's current diagram alone is not enough: the active window must be a diagram window
    // as well, recognised by the start of its class name without regard to case.
    if (!diagram || !window || !windowClassName(window).startsWith(QStringLiteral("fqxDgmWnd"), Qt::CaseInsensitive)) {
      m_strMessage = LocalString(535);
      bNoDiagram = true;
      ShowMessageOnly();
      DisplayMessage();
      return;
    }
    WriteHeatMapLog(QStringLiteral("Found an open diagram.. Proceeding to Menuclicked"));
    const qint32 handle = diagram->Handle();
    setDiagramCommandFlag(handle, true);
    qint32 command = kShowAnalyticDepiction;
    mainModuleCalls().ExecuteMenuCommand(command);
    setDiagramCommandFlag(handle, false);
    WriteHeatMapLog(QStringLiteral("Clicked Show Analytic Depiction"));

    // Ticks and expanded groups are later recorded under this stored id and not under whichever
    // diagram is current then, so the choices stay with the diagram the panel was built for.
    m_lngDiagramId = diagram->ddId();
    m_lngDiagramHandle = handle;
    m_strDiagramType = QString::number(diagram->QXType());

    WriteHeatMapLog(QStringLiteral("Getting HeatMaps"));
    GetHeatMaps();
    // Reset before the build, which sets it again as soon as one heat map gets a results grid.
    bHasDepiction = false;
    WriteHeatMapLog(QStringLiteral("Value for bNoHeatMaps = ") + trueFalse(bNoHeatMaps));
    if (!bNoHeatMaps) BuildHeatMapGroups();
    AddExplorerReports();
    // Tested again because AddExplorerReports may have found reports for a diagram without heat
    // maps; the panel is then shown after all. If it is still true, the message written by
    // GetHeatMaps stays in view and the rest is hidden.
    if (bNoHeatMaps) {
      ShowMessageOnly();
      return;
    }
    SetGridTabOrder();
    // From here on RememberSelection does its work; while this is false it returns at once.
    commandBarsState().bDVMOpen = true;
    m_txtMsg->hide();
    ShowManagerControls();
    m_taskPanel->setStateValue(0);
    m_taskPanel->reposition();
    ShowPendingMessages();
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("==> Error in Form Load - ") + errorText(e));
  }
}

void frmHMMgr::ClearManager() {
  m_taskPanel->clear();
  const qint32 grids = gridCount();
  // Grids beyond element 0 are unloaded: hidden and kept for the next build to load again.
  for (qint32 i = grids - 1; i >= 1; --i) {
    // Going down from the end keeps the lower indexes valid. With three grids the spares receive 2
    // and then 1, and since loadGrid takes the last spare first, grid 1 comes back as element 1
    // and grid 2 as element 2.
    m_spareGridViews << m_gridViews.takeAt(i);
    m_spareGrids << m_grids.takeAt(i);
    m_spareFrames << m_frames.takeAt(i);
    m_spareFrames.last()->hide();
  }
  m_gridsPlaced = 0;
}

void frmHMMgr::GetHeatMaps() {
  qint32 list = 0;
  QList<qint32> handedOut;
  // Closes the handles of the list's items and then the list. It resets what it closed, so a
  // second call, such as the one after an error, does not close anything twice.
  auto closeAll = [&] {
    for (qint32 h : std::as_const(handedOut)) CloseDefinition(h);
    handedOut.clear();
    if (list) {
      QVariantList args{list};
      ImfCall("QXCloseDefinitionList", args);
      list = 0;
    }
  };
  try {
    // The panel's redraw stays locked while the list is read, so each way out of this method, the
    // error path included, has to unlock it.
    m_taskPanel->setRedrawLocked(true);
    m_colHeatMaps.clear();
    // ImfCall writes its results back into the argument list: element 8 becomes the number of
    // definitions and element 9 the handle of the open list.
    QVariantList open{QString(), kDefinitionClass, kHeatMapType, 0, -1, -1, QString(), 0, 0, 0};
    const qint32 rc = ImfCall("QXOpenDefinitionList", open);
    const qint32 count = open[8].toInt();
    list = open[9].toInt();
    if (rc != 0 || count < 1) {
      m_taskPanel->setRedrawLocked(false);
      m_strMessage = LocalString(537);
      DisplayMessage();
      bNoHeatMaps = true;
      closeAll();
      return;
    }
    WriteHeatMapLog(QStringLiteral("Got %1 heat maps in the db").arg(count));
    QList<QPair<qint32, qint32>> items;
    for (qint32 i = 0; i < count; ++i) {
      QVariantList extract{list, i, 0, 0};
      if (ImfCall("QXExtractDefinitionListItem", extract) != 0) continue;
      items.append({extract[2].toInt(), extract[3].toInt()});
      // Each handle obtained is noted here, because heat maps that are later passed over as not
      // valid for the diagram must be closed too.
      handedOut << extract[3].toInt();
    }
    bNoHeatMaps = false;
    bool noneValid = true;
    const qint32 diagramType = m_strDiagramType.toInt();
    for (const auto& [id, handle] : std::as_const(items)) {
      clsHeatMap record;
      bool matched = false;
      QString types;
      if (GetAttribute(handle, QStringLiteral("Possible Diagram Types"), kListMax, &types) != 0) continue;
      QStringList names;
      SplitIntoCollection(types, names, kCrLf);
      for (const QString& name : std::as_const(names)) {
        // The stored type names may be quoted, the lookup wants them plain. The first name of the
        // diagram's type settles the matter, so the heat map's diagram filter is evaluated at most
        // once.
        if (typeIdOf(StripQuotes(name)) == diagramType) {
          matched = MatchesDiagramFilter(handle);
          break;
        }
      }
      if (!matched) continue;
      QString analytics;
      // A heat map without analytics is not listed and does not count as valid. If no other one
      // is, the user sees message 537.
      if (GetAttribute(handle, QStringLiteral("Assoc Analytics"), kListMax, &analytics) != 0 || analytics.isEmpty())
        continue;
      noneValid = false;
      QString name;
      if (GetDefinitionName(handle, kNameMax, &name) == 0) {
        WriteHeatMapLog(QStringLiteral("Adding ") + name + QStringLiteral(" to the collection"));
        record.HMName = name;
        record.HMDDID = id;
      }
      record.HMAssAna_Name = analytics;
      m_colHeatMaps.append(record);
    }
    closeAll();
    if (noneValid) {
      m_taskPanel->setRedrawLocked(false);
      m_strMessage = LocalString(537);
      DisplayMessage();
      bNoHeatMaps = true;
    } else {
      bNoHeatMaps = false;
      m_taskPanel->setRedrawLocked(false);
    }
  } catch (const std::exception& e) {
    // An error while closing is ignored so that the first error still gets logged and the redraw
    // lock is still released below.
    qx::com::ignoreComError(closeAll);
    WriteHeatMapLog(QStringLiteral("Error in GetHeatMaps   ") + errorText(e));
    m_taskPanel->setRedrawLocked(false);
  }
}

void frmHMMgr::AddExplorerReports() {
  qx::com::ObjectRef encyRef;
  Encyclopedia* ency = mainEncyclopedia(encyRef);
  if (!ency) return;
  // Without valid heat maps the list starts empty and then holds report records only.
  if (bNoHeatMaps) m_colHeatMaps.clear();
  // The encyclopedia's setting is switched for the time of the listing. It is put back at the end,
  // which the error path reaches too because the catch does not rethrow.
  const bool readOnly = ency->openObjectsAsReadOnly();
  qint32 open = -1;
  try {
    ency->setOpenObjectsAsReadOnly(true);
    m_taskPanel->setRedrawLocked(true);
    // Counts the links over all kinds and supplies the ids. With three reports of the first kind,
    // its group gets id 0 and its links 2, 3 and 4; the next group gets id 3 and its first link 5.
    qint32 counter = 0;
    for (const ReportKind& kind : kReportKinds) {
      QString all = QStringLiteral("*");
      qint32 type = kind.type;
      const qx::com::ObjectRef listRef = ency->GetFilteredDefinitions(all, type);
      auto* reports = listRef.as<QXObjects>();
      if (!reports) continue;
      reports->ReadAll();
      if (!reports->IsMoreThan(0)) continue;
      const QString typeName = minorTypeName(kind.type);
      // Kinds 696 and 1323 get their record as soon as definitions of the kind exist, even if none
      // suits the diagram. Kind 697 gets its record further down, once at least one report is
      // really listed.
      if (kind.type != 697) {
        clsHeatMap record;
        record.HMName = typeName;
        m_colHeatMaps.append(record);
        if (kind.type == 696) bNoHeatMaps = false;
      }
      QStringList listed;
      for (const QVariant& entry : reports->NewEnum()) {
        auto* definition = qx::com::toObjectRef(entry).as<Definition>();
        if (!definition) continue;
        OpenLockDefinition(false, definition->ddId(), &open);
        if (open < 0) continue;
        bool skip = false;
        // Of kind 697 the generated reports, those whose IsGenerated is "T", are left out; the
        // other kinds are not asked.
        if (kind.type == 697) {
          QString generated;
          GetAttribute(open, QStringLiteral("IsGenerated"), kNameMax, &generated);
          skip = generated == u"T";
        }
        if (!skip && MatchesDiagramFilter(open)) listed << definition->name();
        CloseDefinition(open);
        // Marks the definition as closed, so that an error later in the loop does not make the
        // catch close it a second time.
        open = -1;
      }
      WriteHeatMapLog(QString::fromLatin1(kind.countLine) + QString::number(listed.size()));
      if (listed.isEmpty()) continue;
      if (kind.type == 697) {
        clsHeatMap record;
        record.HMName = typeName;
        m_colHeatMaps.append(record);
        WriteHeatMapLog(QStringLiteral("Adding to collection ") + typeName);
      }
      bNoHeatMaps = false;
      qx::ui::TaskPanelGroup& group = m_taskPanel->addGroup(counter, typeName);
      WriteHeatMapLog(QStringLiteral("Added a new group"));
      for (const QString& name : std::as_const(listed)) {
        ++counter;
        WriteHeatMapLog(QStringLiteral("Adding item ") + StripQuotes(name));
        qx::ui::TaskPanelItem& item = group.addItem(counter + 1, StripQuotes(name), qx::ui::TaskPanelItemType::Link);
        item.setIconIndex(kLinkIcon);
        // The tag tells RunTaskPanelItem the kind of report on a click, and the caption, stored
        // without quotes, names the report.
        item.setTag(QString::fromLatin1(kind.tag));
      }
    }
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in adding reports ") + errorText(e));
    if (open >= 0) qx::com::ignoreComError([&] { CloseDefinition(open); });
  }
  ency->setOpenObjectsAsReadOnly(readOnly);
  m_taskPanel->setRedrawLocked(false);
}

// ---- the groups

// An analytic's depiction, read once per build of the groups (the kind of a heat map and the
// rows of its grid both need it).
// The same read gives the analytic's id and description for its grid row.
qint32 frmHMMgr::analyticDepiction(const QString& name, Depictions& depictions, AnalyticFacts* facts) {
  // The key is the name without quotes, as each caller passes it; a quoted name would miss the
  // entry and be read again. The results are copied out, so they stay valid when the table is
  // cleared.
  auto found = m_depictions.constFind(name);
  if (found == m_depictions.cend()) {
    AnalyticRead read;
    read.mask = ReadAnalyticDepiction(name, read.depictions, &read.facts);
    found = m_depictions.insert(name, read);
  }
  depictions = found->depictions;
  if (facts) *facts = found->facts;
  return found->mask;
}

void frmHMMgr::BuildHeatMapGroups() {
  // Cleared before and after the build, so an analytic edited between two refreshes is read
  // afresh.
  m_depictions.clear();
  m_taskPanel->setRedrawLocked(true);
  // k counts the grids used, item supplies the item ids over the grid and link groups, and i below
  // is both the position in m_colHeatMaps and the group's id. A heat map with an empty list is
  // skipped and leaves a gap in the group ids.
  qint32 k = 0, item = 1;
  m_gridsPlaced = 0;
  try {
    for (qint32 i = 1; i <= m_colHeatMaps.size(); ++i) {
      const clsHeatMap& h = m_colHeatMaps[i - 1];
      QStringList analytics;
      SplitIntoCollection(h.HMAssAna_Name, analytics, kCrLf);
      if (analytics.isEmpty()) continue;
      qx::ui::TaskPanelGroup& group = m_taskPanel->addGroup(i, h.HMName);
      QString line;
      // One kind must hold for the whole heat map. Two analytics with a fill colour give a grid,
      // two that only select give links, and one of each satisfies neither test and gives a note.
      if (AllAnalyticsOfKind(analytics, 1)) {
        bHasDepiction = true;
        // This loads and shows element m_gridsPlaced, which advances together with k. For the
        // second grid, k is 1 and element 1 is loaded here, so the loadGrid that follows finds it
        // present.
        PrepareGridFrame();
        if (k > 0) loadGrid(k);
        qx::ui::TaskPanelItem& gridItem = group.addControlItem(item + 1, fraGrids(k), analytics.first());
        ++item;
        // Group and grid carry the same heat map id; groupOfGrid pairs them by it. The grid's Tag
        // has to be set before FillResultsGrid, which reads it to find the remembered ticks.
        group.setTag(h.HMDDID);
        gridView(k)->setProperty("Tag", QString::number(h.HMDDID));
        gridView(k)->show();
        FillResultsGrid(k, analytics);
        // FillResultsGrid has just given the frame its final height, so the frame is handed to the
        // item once more.
        gridItem.setControl(fraGrids(k));
        group.setExpanded(IsItemExpanded(m_lngDiagramId, h.HMDDID, heatMapState().g_colApplyAssoc));
        ++k;
        line = QStringLiteral("Added a grid");
      } else if (AllAnalyticsOfKind(analytics, 2)) {
        for (const QString& a : std::as_const(analytics)) {
          const QString s = StripQuotes(a);
          qx::ui::TaskPanelItem& link = group.addItem(item + 1, s, qx::ui::TaskPanelItemType::Link);
          group.setTag(h.HMDDID);
          group.setExpanded(IsItemExpanded(m_lngDiagramId, h.HMDDID, heatMapState().g_colApplyAssoc));
          // The description came with the depiction read that chose the group's kind.
          Depictions depictions;
          AnalyticFacts facts;
          analyticDepiction(s, depictions, &facts);
          link.setTooltip(facts.description);
          ++item;
          link.setIconIndex(kLinkIcon);
          // A click on a link with this tag applies the analytic named by its caption, which is
          // why the caption carries no quotes.
          link.setTag(QStringLiteral("Ana"));
        }
        line = QStringLiteral("Added command links");
      } else {
        // Mixed kinds get a note instead of choices, and the activity pane tells more. The group
        // gets no tag, so RememberSelection passes over it.
        group.addItem(i + 1, LocalString(604), qx::ui::TaskPanelItemType::Text);
        WriteActivityBanner(QStringLiteral("displaying ") + QuoteName(h.HMName));
        UpdateActivityLog(LocalString(605));
        UpdateActivityLog(LocalString(606));
        continue;
      }
      WriteHeatMapLog(line);
    }
    // Element 0 is never unloaded, so when no heat map needs a grid it has to be hidden here.
    if (k == 0) {
      gridView(0)->hide();
      fraGrids(0)->hide();
    }
    m_taskPanel->setRedrawLocked(false);
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in BuildHeatMapGroups ") + errorText(e));
    m_taskPanel->setRedrawLocked(false);
  }
  m_depictions.clear();
}

// The columns of a results grid over its width: the form's inner width less 1000 twips, and no
// more than its frame gives it.
void frmHMMgr::sizeGridColumns(qint32 k) {
  qx::ui::Grid* grid = VSFlexGrid1(k);
  // A resize can arrive before FillResultsGrid has given the grid its seven columns; there is
  // nothing to share out yet.
  if (!grid || grid->Cols() != kResultColumns) return;
  // At 15 twips to the pixel a form of 400 pixels gives 6000 - 1000 = 5000 twips. A frame of 300
  // pixels limits that to 4500, a unit of about 642: the box gets one unit, the name three, and
  // the narrow columns 300 each.
  qint32 width = std::max(0, qint32(twipsX(this->width())) - 1000);
  if (QFrame* frame = fraGrids(k); frame && frame->width() > 0) width = std::min(width, qint32(twipsX(frame->width())));
  const QList<qint32> widths = ResultsGridColumnWidths(width, kResultColumns);
  // A negative width means the column is left alone, as the hidden description is. Equal widths
  // are not written again, so a resize without effect does not touch the grid.
  for (qint32 c = 0; c < kResultColumns; ++c)
    if (widths[c] >= 0 && grid->ColWidth(c) != widths[c]) grid->put_ColWidth(c, widths[c]);
}

bool frmHMMgr::AllAnalyticsOfKind(const QStringList& analytics, qint32 kind) {
  // An analytic without any depiction counts as one that only selects. If a read fails the answer
  // is false for either kind, and the heat map ends up with the note.
  try {
    for (const QString& name : analytics) {
      Depictions depictions;
      // Names are listed quoted where they need it; the definition is found without the quotes,
      // as the grid's rows find it.
      const qint32 mask = analyticDepiction(StripQuotes(name), depictions);
      const bool selectOnly = mask == 0 || mask == kDepictSelect;
      if (kind == 2 && !selectOnly) return false;
      if (kind == 1 && selectOnly) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void frmHMMgr::PrepareGridFrame() {
  // m counts from 1 while the elements count from 0: the first call prepares the existing element
  // 0, the second loads element 1.
  const qint32 m = m_gridsPlaced + 1;
  if (m > 1) loadGrid(m - 1);
  QFrame* frame = fraGrids(m - 1);
  QPalette palette = frame->palette();
  // The frame fills its own background, so it takes the panel's group colour to blend in with the
  // group around it.
  palette.setColor(QPalette::Window, m_taskPanel->groupBackColor());
  frame->setPalette(palette);
  frame->show();
  m_gridsPlaced = m;
}

bool frmHMMgr::IsSupportedPictureFile(const QString& fileName) {
  try {
    if (fileName.isEmpty()) return false;
    const QString extension =
        qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetExtension", {fileName})).toUpper();
    // Only the beginning of the extension counts: four letters for JPEG, three for the others, so
    // an extension such as BMPX passes as BMP. An error in the lookup makes the file unsupported.
    if (extension.left(4) == u"JPEG") return true;
    static const QStringList kThree{QStringLiteral("BMP"), QStringLiteral("EMF"), QStringLiteral("JPG"),
                                    QStringLiteral("PNG"), QStringLiteral("SVG"), QStringLiteral("WMF")};
    return kThree.contains(extension.left(3));
  } catch (const std::exception&) {
    return false;
  }
}

void frmHMMgr::FillResultsGrid(qint32 k, const QStringList& analytics) {
  qx::ui::Grid* grid = VSFlexGrid1(k);
  qx::ui::GridView* view = gridView(k);
  HeatMapManagerState& manager = heatMapManagerState();
  try {
    // If any part of this set-up fails, the grid is left unfilled and redraw is turned on again.
    // The columns are sized only after setCols, since sizeGridColumns ignores a grid without seven
    // columns.
    grid->setRedraw(false);
    grid->setCols(kResultColumns);
    sizeGridColumns(k);
    grid->put_ColDataType(0, qx::ui::kGridBooleanType);
    grid->put_ColAlignment(1, 1);  // left, centred vertically
    grid->put_ColHidden(4, true);
    for (qint32 c : {2, 3, 5, 6}) grid->put_ColAlignment(c, 4);
    grid->setProperty("CellPictureAlignment", 9);
    grid->setProperty("AllowUserResizing", 2);
    // One empty row is kept at the end: an analytic fills it and then adds the next. With three
    // analytics of which one is refused, the count goes from 1 to 2 to 3, and the final step drops
    // it to 2.
    grid->setRows(1);
    grid->setFixedRows(0);
    grid->setFixedCols(0);
    grid->setCol(0);
    grid->Clear();
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in FillResultsGrid ") + errorText(e));
    grid->setRedraw(true);
    return;
  }
  const qint32 hm = view->property("Tag").toInt();
  // Each cell is written under its own guard, so a failure is logged and costs that cell, not the
  // row. A return inside such a block leaves the block only.
  auto step = [](auto&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      WriteHeatMapLog(QStringLiteral("Error in FillResultsGrid ") + errorText(e));
    }
  };
  for (const QString& a : analytics) {
    const QString n = StripQuotes(a);
    WriteHeatMapLog(QStringLiteral("Adding to grid = ") + n);
    Depictions d;
    AnalyticFacts facts;
    const qint32 mask = analyticDepiction(n, d, &facts);
    if (mask == 0) continue;
    const qint32 r = grid->Rows() - 1;
    step([&] { grid->put_RowHeight(r, kRowHeight); });
    step([&] { grid->put_TextMatrix(r, 1, n); });
    step([&] { grid->put_TextMatrix(r, 4, facts.description); });
    step([&] {
      QString text;
      // The tick comes from what g_colApplyAssoc holds for this diagram, heat map and analytic, so
      // a choice outlives the rebuilding of the grid.
      const bool checked =
          CheckAssocAnalytics(m_lngDiagramId, hm, facts.id, text, heatMapState().g_colApplyAssoc, false);
      grid->put_Cell(qx::ui::CellChecked, r, 0, checked ? qx::ui::GridChecked : qx::ui::GridUnchecked);
    });
    bool skipped = false;
    if (mask & kDepictIcon) {
      const QString p = GetDepictionValue(kDepictIcon, d);
      // Notes the analytic for the messages RefreshUI shows at its end and, unless bActClosed is
      // set, explains the reason in the activity pane. It can run inside a guarded block, so the
      // result is passed on through skipped.
      auto refuse = [&](qint32 stringId) {
        AddPendingMessage(QuoteName(n));
        if (!manager.bActClosed) {
          WriteActivityBanner(QStringLiteral("displaying ") + QuoteName(n));
          UpdateActivityLog(LocalString(stringId));
        }
        skipped = true;
      };
      if (!IsSupportedPictureFile(iconFileName(p))) {
        refuse(672);
      } else {
        WriteHeatMapLog(QStringLiteral("Image file returned is :") + p);
        QString q = iconFileName(p);
        // A temporary file takes precedence when one is supplied. Otherwise the name itself must
        // be an existing file, or the analytic is refused with text 698.
        const QString t = GetHeatMapTempFile(q);
        QString file = t;
        if (t.isEmpty()) {
          QVariant exists = q;
          if (!qx::com::call(FileUtilsObject(), "QX_File_Exists", {qx::com::byRef(exists)}).toBool()) refuse(698);
          else file = q;
        }
        if (!skipped) {
          step([&] {
            const QVariant picture = qx::com::call(FileUtilsObject(), "QX_File_LoadPicture", {file});
            if (!qx::com::toObjectRef(picture)) {
              // Not a picture after all: the same as an unsupported file.
              refuse(672);
              return;
            }
            grid->put_Cell(qx::ui::CellPicture, r, 6, picture);
          });
          // Removed after loading, whether or not it was a picture. Only the temporary file goes;
          // a picture file used directly stays on disk.
          if (!t.isEmpty()) QFile::remove(t);
        }
      }
      if (skipped) {
        // The row stays the last, empty one, and the next analytic takes it.
        step([&] {
          // Name, description and tick were written before the icon was checked, so they are wiped
          // here. Should no analytic follow, the row goes with the final removal of the last row.
          for (qint32 c = 0; c < kResultColumns; ++c) grid->put_TextMatrix(r, c, QString());
          grid->put_Cell(qx::ui::CellChecked, r, 0, qx::ui::GridUnchecked);
        });
        continue;
      }
    } else {
      step([&] { grid->put_Cell(qx::ui::CellPicture, r, 6, QVariant()); });
    }
    step([&] {
      if (mask & kDepictFillColor) {
        const qint32 v = qx::vb::CLng(GetDepictionValue(kDepictFillColor, d));
        // A black fill, value 0, is written as 1, which is practically the same colour.
        grid->put_Cell(qx::ui::CellBackColor, r, 2, v == 0 ? 1 : v);
      } else {
        // -1 stands for "no fill colour"; after the loop these cells get the panel's background
        // colour.
        grid->put_Cell(qx::ui::CellBackColor, r, 2, -1);
      }
    });
    step([&] {
      grid->put_TextMatrix(r, 3, QString());
      if (!(mask & kDepictFont)) return;
      qint32 colour = 0;
      DepictionFont font;
      // Font content that cannot be parsed leaves the sample cell empty. With valid content, an
      // empty font name or a size of 0 keeps the grid's own setting.
      if (!ParseFontContent(GetDepictionValue(kDepictFont, d), colour, font)) return;
      grid->put_TextMatrix(r, 3, QStringLiteral("A"));
      if (!font.name.isEmpty()) grid->put_Cell(qx::ui::CellFontName, r, 3, font.name);
      if (font.size > 0) grid->put_Cell(qx::ui::CellFontSize, r, 3, font.size);
      grid->put_Cell(qx::ui::CellFontBold, r, 3, font.bold);
      grid->put_Cell(qx::ui::CellFontItalic, r, 3, font.italic);
      grid->put_Cell(qx::ui::CellFontUnderline, r, 3, font.underline);
      grid->put_Cell(qx::ui::CellFontStrikethru, r, 3, font.strikethrough);
      grid->put_Cell(qx::ui::CellForeColor, r, 3, colour);
    });
    step([&] { grid->put_Cell(qx::ui::CellPicture, r, 5, (mask & kDepictPen) ? QVariant(m_imgPen) : QVariant()); });
    grid->setRows(grid->Rows() + 1);
  }
  try {
    // Drops the empty row kept at the end. If every analytic was refused, no rows remain, which is
    // why the steps below test for that.
    grid->setRows(grid->Rows() - 1);
    // Five rows of 300 twips make 1500, or 100 pixels at 15 twips to the pixel: the view becomes
    // 102 pixels high and the frame, with 200 twips more, about 113.
    const qint32 rowHeight = grid->Rows() > 0 ? std::max(grid->RowHeight(0), kRowHeight) : kRowHeight;
    const qint32 height = grid->Rows() * rowHeight;
    if (grid->Rows() > 0) grid->setCol(0);
    const QColor back = m_taskPanel->groupBackColor();
    grid->setBackColorAlternate(oleColour(back));
    grid->setProperty("FrameColor", oleColour(back));
    if (grid->Rows() > 0) {
      grid->put_Cell(qx::ui::CellForeColor, 0, 1, grid->Rows() - 1, 1,
                     m_taskPanel->itemTextColor().isValid() ? oleColour(m_taskPanel->itemTextColor()) : -1);
      for (qint32 r = 0; r < grid->Rows(); ++r)
        if (grid->Cell(qx::ui::CellBackColor, r, 2).toInt() == -1) grid->put_Cell(qx::ui::CellBackColor, r, 2, oleColour(back));
    }
    grid->setRedraw(true);
    view->setFixedHeight(pixelsY(height) + 2);
    fraGrids(k)->setFixedHeight(pixelsY(height + 200));
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in FillResultsGrid ") + errorText(e));
    grid->setRedraw(true);
  }
}

void frmHMMgr::ToggleAnalyticSelection(qint32 k, qint32 keyCode, qint32, bool) {
  try {
    qx::ui::Grid* grid = VSFlexGrid1(k);
    if (!grid) return;
    // 13 is Enter and 32 the space bar or a left click. The box is not flipped here: the grid has
    // done that already, and its new state is recorded only when the current cell lies in column
    // 0.
    if ((keyCode == 13 || keyCode == 32) && grid->Col() == 0 && grid->Row() >= 0 && grid->Row() < grid->Rows()) {
      const QString name = grid->TextMatrix(grid->Row(), 1);
      const qint32 id = FoundDefinitionId(name, kAnalyticType);
      // An id of 0 means no analytic of that name was found, and nothing is recorded.
      if (id) {
        const qint32 hm = gridView(k)->property("Tag").toInt();
        HeatMapState& hs = heatMapState();
        QString text;
        // A tick is added to g_colApplyAssoc and an untick to g_colUnapplyAssoc; each branch then
        // turns to the opposite collection for the same diagram, heat map and analytic.
        if (grid->cellChecked(grid->Row(), 0) == qx::ui::GridChecked) {
          bCheckAndAddDgm(m_lngDiagramId, hm, id, QString(), hs.g_colApplyAssoc);
          CheckAssocAnalytics(m_lngDiagramId, hm, id, text, hs.g_colUnapplyAssoc, true);
        } else {
          bCheckAndAddDgm(m_lngDiagramId, hm, id, QString(), hs.g_colUnapplyAssoc);
          CheckAssocAnalytics(m_lngDiagramId, hm, id, text, hs.g_colApplyAssoc, true);
        }
      }
    }
    markGroupOfGrid(k);
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in ToggleAnalyticSelection ") + errorText(e));
  }
}

void frmHMMgr::MarkCurrentGroup(qint32 groupId) {
  for (int g = 0; g < m_taskPanel->groupCount(); ++g) {
    qx::ui::TaskPanelGroup* group = m_taskPanel->group(g);
    // The group of the given id is left as it is, so callers mark it themselves.
    if (group->id() != groupId) group->setMarked(false);
  }
}

void frmHMMgr::SetGridTabOrder() {
  QWidget* previous = nullptr;
  for (qint32 k = 0; k < gridCount(); ++k) {
    QWidget* cells = gridView(k)->cells();
    // Chains the cell areas in the order of the grids: with three of them Tab goes from 0 to 1 to
    // 2.
    if (previous) QWidget::setTabOrder(previous, cells);
    previous = cells;
  }
}

// ---- the remove command

void frmHMMgr::RemoveFromHeatMap() {
  bool asked1 = false, asked2 = false, saved = false;
  int answer1 = 0, answer2 = 0;
  qint32 handle = -1;
  try {
    // With ticks present the user is asked once, before the loop, and the answer holds for all
    // grids. Without ticks the loop asks instead whether the diagram's type shall leave the
    // selected heat map. 36 is Yes/No (4) with the question icon (32).
    if (!m_strSelectedItemTag.isEmpty() && AnyAnalyticChecked()) {
      answer1 = qx::win::MsgBox(LocalString(45339), 36, LocalString(55022));
      asked1 = true;
    }
    for (qint32 k = 0; k < gridCount(); ++k) {
      qx::ui::Grid* grid = VSFlexGrid1(k);
      const QString tag = gridView(k)->property("Tag").toString();
      bool someChecked = false;
      handle = -1;
      OpenLockDefinition(true, tag.toInt(), &handle);
      if (handle < 0) continue;
      // Resets the handle, so the call at the end of the pass and the one in the catch do nothing
      // when a branch has closed the definition already.
      auto closeIt = [&] {
        if (handle >= 0) CloseDefinition(handle);
        handle = -1;
      };
      QString name, stored;
      if (GetDefinitionName(handle, kNameMax, &name) != 0 ||
          GetAttribute(handle, QStringLiteral("Assoc Analytics"), kListMax, &stored) != 0 || stored.isEmpty()) {
        closeIt();
        continue;
      }
      // The checked analytics leave the list; every other entry stays as it was stored (also
      // those the grid shows no row for: no depiction, a missing or unsupported icon).
      QString newList = stored;
      if (asked1 && answer1 == qx::win::vbYes) {
        QStringList remove;
        for (qint32 r = 0; r < grid->Rows(); ++r) {
          grid->setRow(r);
          grid->setCol(0);
          if (grid->cellChecked(r, 0) == qx::ui::GridChecked) {
            someChecked = true;
            remove << grid->TextMatrix(r, 1);
          }
        }
        QStringList entries;
        SplitIntoCollection(stored, entries, kCrLf);
        QStringList kept;
        // The grid shows names without quotes while the list may hold them quoted, so they are
        // compared plain but kept in their stored form.
        for (const QString& entry : std::as_const(entries))
          if (!remove.contains(StripQuotes(entry))) kept << entry;
        newList = kept.join(kCrLf);
      }
      if (!m_strSelectedItemTag.isEmpty() && !someChecked && !asked1) {
        // Only the heat map that is selected may lose the diagram's type; the others are closed
        // unchanged.
        if (tag != m_strSelectedItemTag) {
          closeIt();
          continue;
        }
        answer2 = qx::win::MsgBox(FormatLocalString(LocalString(45340), {name}), 36, LocalString(55022));
        asked2 = true;
        if (answer2 != qx::win::vbYes) {
          closeIt();
          continue;
        }
        QString types;
        if (GetAttribute(handle, QStringLiteral("Possible Diagram Types"), kListMax, &types) != 0) {
          closeIt();
          continue;
        }
        qx::com::ObjectRef diagramRef;
        Diagram* diagram = currentDiagram(diagramRef);
        // Both sides of the comparison go through the same quoting, so a name matches whether or
        // not it was stored with quotes. Without a current diagram q is empty and no type is
        // dropped.
        const QString q = diagram ? QuoteIfNeeded(diagram->TypeName()) : QString();
        QStringList typeNames;
        SplitIntoCollection(types, typeNames, kCrLf);
        QString newTypes;
        for (const QString& t : std::as_const(typeNames)) {
          const QString qt = QuoteIfNeeded(t);
          WriteHeatMapLog(QStringLiteral("sQuotedAnalColName = ") + qt);
          // Every kept name is preceded by a break, so A, B and C less B give a text that begins
          // with a break, then A, a break and C.
          if (!qt.isEmpty() && qt != q) newTypes += kCrLf + qt;
        }
        WriteHeatMapLog(QStringLiteral("Writing DgmTypeNames to analytic collection as ==> ") + newTypes);
        SetAttribute(handle, QStringLiteral("Possible Diagram Types"), newTypes);
        qint32 id = tag.toInt();
        SaveDefinition(handle, &id);
        closeIt();
        saved = true;
      } else if (!m_strSelectedItemTag.isEmpty()) {
        WriteHeatMapLog(QStringLiteral("Writing analytic names to analytic collection as ==> ") + newList);
        SetAttribute(handle, QStringLiteral("Assoc Analytics"), newList);
        qint32 id = tag.toInt();
        SaveDefinition(handle, &id);
        closeIt();
        saved = true;
      }
      closeIt();
    }
    // The refresh waits until the loop is over because it unloads the grids the loop walks
    // through. The selection is cleared first, as its heat map may no longer be listed.
    if (saved && (answer1 == qx::win::vbYes || answer2 == qx::win::vbYes)) {
      m_strSelectedItemTag.clear();
      RefreshUI();
    } else if (!saved && !asked1 && !asked2) {
      // Shown only when nothing was asked and nothing saved, for instance without a selection; a
      // user who answered No gets no further message.
      qx::win::MsgBox(LocalString(45341), 64, LocalString(55023));
    }
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("==> Error in Remove - ") + errorText(e));
    if (handle >= 0) qx::com::ignoreComError([&] { CloseDefinition(handle); });
  }
}

// ---- unapplying, the remembered selection, the wizard

void frmHMMgr::UnapplyAnalytic(const QList<qint32>& analyticIds) {
  qx::com::Ptr<qx::com::Object> runner;
  bool analyticOpen = false;
  qint32 handle = -1;
  try {
    for (qint32 id : analyticIds) {
      runner = qx::com::createObject(QStringLiteral("ReportAnalyticRunner"));
      analyticOpen = false;
      OpenLockDefinition(false, id, &handle);
      QString name;
      GetDefinitionName(handle, kNameMax, &name);
      WriteHeatMapLog(QStringLiteral("Going to unapply = ") + name);
      // Remembers that the definition still has to be closed: leaving the loop early or by an
      // error skips the close inside it, and the one after the loop takes over.
      analyticOpen = handle >= 0;
      // The first analytic that is not report-based ends the run, so the ids after it are not
      // handled.
      if (!IsReportBasedAnalytic(name, handle)) {
        qx::win::MsgBox(LocalString(45342), 64, LocalString(55023));
        break;
      }
      const qint32 r = qx::com::call(runner.get(), "UnapplyReportAnalytic", {id}).toInt();
      if (r < 0) {
        // The four known codes put their text into g_sHMErrText; with any other negative code the
        // text there stays as it was.
        switch (r) {
          case -999: macroState().g_sHMErrText = LocalString(8202); break;
          case -998: macroState().g_sHMErrText = LocalString(8201); break;
          case -997: macroState().g_sHMErrText = LocalString(8200); break;
          case -996: macroState().g_sHMErrText = LocalString(8217); break;
          default: break;
        }
        // Code -998 sets its error text but brings up no message box. The legend is removed only
        // in the other branch, after success.
        if (ShowHeatMapErrors() && r != -998)
          qx::win::MsgBox(LocalString(633) + u' ' + LocalString(597), 64, LocalString(55023));
      } else {
        RemoveHeatMapLegend(name);
      }
      if (analyticOpen) {
        CloseDefinition(handle);
        analyticOpen = false;
      }
    }
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in UnapplyAnalytic ") + errorText(e));
  }
  // The runner is released before a definition that is still open gets closed.
  runner.reset();
  if (analyticOpen) qx::com::ignoreComError([&] { CloseDefinition(handle); });
}

void frmHMMgr::RememberSelection() {
  if (!commandBarsState().bDVMOpen) return;
  try {
    // What is stored for the diagram is dropped first and then rebuilt from the grids, so ticks
    // taken away since do not survive. The qualifier picks the free function, as the form has a
    // member of the same name.
    heatmaps::RemoveThisDgmFromCollection(m_lngDiagramId);
    WriteHeatMapLog(QStringLiteral("Removed the diagram"));
    HeatMapState& hs = heatMapState();
    for (qint32 k = 0; k < gridCount(); ++k) {
      qx::ui::Grid* grid = VSFlexGrid1(k);
      const qint32 hm = gridView(k)->property("Tag").toInt();
      for (qint32 r = 0; r < grid->Rows(); ++r) {
        WriteHeatMapLog(QStringLiteral("Inside second for %1").arg(grid->Rows() - 1));
        grid->setRow(r);
        grid->setCol(0);
        // Without an engine the analytic's id cannot be looked up, so no ticks are recorded.
        if (grid->cellChecked(r, 0) != qx::ui::GridChecked || !state().gImfEngine) continue;
        const qint32 id = FoundDefinitionId(grid->TextMatrix(r, 1), kAnalyticType);
        if (id) bCheckAndAddDgm(m_lngDiagramId, hm, id, QString(), hs.g_colApplyAssoc);
      }
    }
    for (int g = 0; g < m_taskPanel->groupCount(); ++g) {
      qx::ui::TaskPanelGroup* group = m_taskPanel->group(g);
      // Report groups carry no heat map: nothing of theirs is remembered.
      if (!group->tag().isValid()) continue;
      // BuildHeatMapGroups reads this state back with IsItemExpanded, so groups open and close as
      // the user left them.
      SetItemExpanded(m_lngDiagramId, group->tag().toInt(), group->expanded(), hs.g_colApplyAssoc);
    }
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in RememberSelection ") + errorText(e));
  }
}

bool frmHMMgr::IsThisDgmInCollection() { return heatmaps::IsThisDgmInCollection(m_lngDiagramId); }

// Without the qualifier the call would find this member again and never return.
void frmHMMgr::RemoveThisDgmFromCollection(qint32 diagramId) { heatmaps::RemoveThisDgmFromCollection(diagramId); }

bool frmHMMgr::AnyAnalyticChecked() {
  for (qint32 k = 0; k < gridCount(); ++k) {
    qx::ui::Grid* grid = VSFlexGrid1(k);
    for (qint32 r = 0; r < grid->Rows(); ++r) {
      // Looking at a row moves the grid's current cell; after the search it stays in column 0 of
      // the last row visited.
      grid->setRow(r);
      grid->setCol(0);
      if (grid->cellChecked(r, 0) == qx::ui::GridChecked) return true;
    }
  }
  return false;
}

void frmHMMgr::RunWizard(qint32 mode) { ShowAnalyticWizard(mode); }

void frmHMMgr::ShowAnalyticWizard(qint32 mode) {
  ProgramState& s = state();
  // Held for as long as the wizard runs and released below on success and on failure alike, since
  // the catch does not rethrow.
  s.gHoldBackUI = true;
  bool ran = false;
  try {
    qx::com::Ptr<qx::com::Object> wizard = qx::com::createObject(QStringLiteral("QXAnalyticWizard.MainClass"));
    qx::com::ObjectRef diagramRef;
    Diagram* diagram = currentDiagram(diagramRef);
    qx::com::call(wizard.get(), "SetDgmTypeName", {diagram ? diagram->TypeName() : QString()});
    qx::com::call(wizard.get(), "RunThisWizard", {mode});
    bWizardCancelled = qx::com::call(wizard.get(), "GetUserCancelled").toBool();
    ran = true;
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in ShowAnalyticWizard ") + errorText(e));
  }
  s.gHoldBackUI = false;
  // After a failed or cancelled wizard the panel stays untouched. Otherwise the ticks are recorded
  // before the refresh, because it unloads the grids that hold them.
  if (ran && !bWizardCancelled) {
    RememberSelection();
    RefreshUI();
    SetStateofMenuAndCommandbar();
  }
}

bool frmHMMgr::CheckActiveDiagram() {
  qx::com::ObjectRef diagramRef;
  return CheckActiveDiagram(diagramRef);
}

bool frmHMMgr::CheckActiveDiagram(qx::com::ObjectRef& diagramRef) {
  if (currentDiagram(diagramRef)) return true;
  // 64 is the information icon with just an OK button.
  qx::win::MsgBox(LocalString(535), 64, LocalString(55023));
  ShowMessageOnly();
  return false;
}

// ---- the message box of the form

void frmHMMgr::ShowMessageOnly() {
  // Under the command bars the form holds the task panel (with the grids) and the message box.
  for (QWidget* child : m_client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The message box is neither hidden nor shown here; it keeps its state, and DisplayMessage is
    // what brings it up.
    if (child == m_txtMsg) continue;
    child->hide();
  }
}

void frmHMMgr::ShowManagerControls() {
  for (QWidget* child : m_client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QString name = child->objectName();
    // Frames are created as children of the client area, so unused and spare ones can turn up here
    // and must stay hidden. Those in use were shown when they were prepared.
    if (child == m_txtMsg || name == u"VSFlexGrid1" || name == u"fraGrids") continue;
    child->show();
  }
}

void frmHMMgr::DisplayMessage() {
  try {
    m_txtMsg->show();
    m_txtMsg->raise();
    const QRect client = m_client->rect();
    // The client area starts under the toolbar, where the box's top belongs.
    m_txtMsg->setGeometry(client.left(), client.top(), client.width(), client.height());
    m_txtMsg->clear();
    WriteHeatMapLog(QStringLiteral("MY HEIGHT : %1 SCALEHEIGHT : %2")
                        .arg(qint32(twipsY(height())))
                        .arg(qint32(twipsY(m_client->height()))));
    const double boxHeight = twipsY(m_txtMsg->height());
    WriteHeatMapLog(QStringLiteral("Text box HEIGHT : %1").arg(qint32(boxHeight)));
    // One blank line for each 500 twips of height pushes the text down: a box of 6000 twips gets
    // 12. It is measured after setGeometry, so the count fits the new size.
    const qint32 lines = qint32(std::nearbyint(boxHeight / 500.0));
    m_txtMsg->setPlainText(QString(std::max(lines, 0), u'\n') + m_strMessage);
  } catch (const std::exception& e) {
    WriteHeatMapLog(QStringLiteral("Error in DisplayMessage ") + errorText(e));
  }
}

}  // namespace qx::main::heatmaps
