#pragma once
// The heat-map manager form (frmHMMgr): the toolbar "First" with the seven manager commands
// (and the same commands in a context popup), the enable rules over the form's three flags, the
// dispatch of a command to its handler, and the writers of the activity pane. The task panel of
// heat maps, the results grids and the handlers' work are filled in by the manager's later
// parts; until a handler exists (HandlerAvailable), its command stays disabled.
#include "main/heatmaps/modHeatMap.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "platform/com/Object.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QMainWindow;
class QPlainTextEdit;

namespace qx::ui {
class Grid;
class GridView;
class TaskPanelGroup;
class TaskPanelItem;
class CommandBar;
class CommandBarControl;
class CommandBars;
class ImageManager;
class TaskPanel;
class TaskPanelView;
}  // namespace qx::ui

namespace qx::main::heatmaps {

// Column widths of a results grid of the given width (twips): unit u = width / columns; column
// 0 gets u, column 1 3u, columns 2, 3, 5 and 6 min(u, 300); column 4 keeps its width (-1).
QList<qint32> ResultsGridColumnWidths(qint32 widthTwips, qint32 columns);

class frmHMMgr : public QWidget, public HeatMapManagerPane {
  Q_OBJECT

 public:
  // The command ids, in the toolbar's order.
  enum Command : qint32 { CmdApply = 1, CmdReopen = 2, CmdRefresh = 3, CmdLegendRefresh = 8, CmdWizard = 4,
                          CmdWizardEdit = 6, CmdRemove = 5 };
  static const QList<qint32>& commandOrder();

  explicit frmHMMgr(QWidget* parent = nullptr);
  ~frmHMMgr() override;

  // Writes the text to the activity pane while it is open (and logs that it does).
  Q_INVOKABLE void UpdateActivityLog(const QString& text);
  Q_INVOKABLE void RefreshUI() override;
  Q_INVOKABLE void SetStateofMenuAndCommandbar() override;
  Q_INVOKABLE void ResizeControls();
  Q_INVOKABLE void RememberSelection() override;
  Q_INVOKABLE bool IsThisDgmInCollection() override;

  // The dated banner block in the activity pane.
  void WriteActivityBanner();
  void WriteActivityBanner(const QString& what);
  // Builds the context popup anew and shows it at the mouse.
  void ShowManagerPopup();
  // The popup ShowManagerPopup builds (tests look at it without showing it).
  qx::ui::CommandBar* buildManagerPopup();
  // Runs the command of the id as a click on its button does.
  void OnCommandExecute(qint32 id);

  bool bNoHeatMaps = true;
  bool bNoDiagram = true;
  bool bHasDepiction = false;
  QString m_strSelectedItemTag;
  qint32 m_lngDiagramId = 0;

  qx::ui::CommandBars* ctlCommandBars() const { return m_bars.get(); }
  qx::ui::CommandBar* toolbar() const { return m_toolbar; }
  qx::ui::CommandBarControl* command(qint32 id) const;
  QPlainTextEdit* txtMsg() const { return m_txtMsg; }
  // The area under the toolbar (the command bars' client rectangle).
  QWidget* clientArea() const { return m_client; }

 protected:
  // Whether the handler of the command exists; a command without one stays disabled.
  virtual bool HandlerAvailable(qint32 id) const;
  // The commands' handlers.
  virtual void ApplyCheckedAnalytics();
  virtual void ReopenDiagram();
  virtual void RunWizard(qint32 mode);
  virtual void RemoveFromHeatMap();
  virtual void RemoveThisDgmFromCollection(qint32 diagramId);
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateCommandBars();
  void EnableAllCommands();
  void setCommand(qint32 id, qx::ui::CommandBarControl* control);

  qx::com::Ptr<qx::ui::CommandBars> m_bars;
  qx::com::Ptr<qx::ui::ImageManager> m_images;
  QMainWindow* m_barsHost = nullptr;
  QWidget* m_client = nullptr;
  qx::ui::CommandBar* m_toolbar = nullptr;
  qx::ui::TaskPanel* m_taskPanel = nullptr;
  qx::ui::TaskPanelView* m_taskPanelView = nullptr;
  QPlainTextEdit* m_txtMsg = nullptr;
  QList<QPair<qint32, QPointer<qx::ui::CommandBarControl>>> m_commands;

  // ---- applying analytics to the open diagram (frmHMMgrApply.cpp)
 public:
  // A ticked analytic of the results grids: the grid's index, the row, the analytic's name
  // (the row's column 1) and its definition id when the grid knows it (0: found by name).
  struct CheckedAnalytic {
    qint32 grid = 0;
    qint32 row = 0;
    QString name;
    qint32 analyticId = 0;
  };
  // The ticked analytics, grid by grid from 0 and row by row from 0. An apply run takes this
  // list once, before it may rebuild the manager, and applies from it.
  virtual QList<CheckedAnalytic> CheckedAnalytics() const;
  // The click on a task-panel item: tag "Ana" applies the analytic named by the caption, the
  // report tags ("ExpObj", "ExpRel", "ExpComplex") drop that report on the diagram.
  void RunTaskPanelItem(QString& caption, QString& tag);
  bool bAnalyticOpen = false;    // ApplyAnalytic holds the analytic open and locked
  bool bUnapplyPending = false;  // a run of this form found analytics waiting to be unapplied

 protected:
  // One analytic applied: >= 0 success (a report-based analytic's object count, 0 for a
  // macro), negative failure (the text in g_sHMErrText, the banner in the activity pane).
  qint32 ApplyAnalytic(QString& name);
  // The ids of every record of g_colApplyAssoc (which) or g_colUnapplyAssoc, appended to ids;
  // False when there is none or a record holds no ids.
  bool CollectAssocAnalyticIds(bool& which, QList<qint32>& ids);

 private:
  bool m_retired = false;  // replaced by a rebuilt manager during an apply run

  // ---- the heat maps and reports of the active diagram (frmHMMgrActive.cpp)
 public:
  // The heat-map list of the last refresh: the heat maps valid for the diagram, then one record
  // per report kind listed.
  QList<clsHeatMap> m_colHeatMaps;
  qint32 m_lngDiagramHandle = 0;
  QString m_strDiagramType;
  QString m_strMessage;
  bool bWizardCancelled = false;

  qx::ui::TaskPanel* taskPanel() const { return m_taskPanel; }
  qx::ui::TaskPanelView* taskPanelView() const { return m_taskPanelView; }
  // The results grids VSFlexGrid1(k) and their frames fraGrids(k); element 0 always exists.
  qint32 gridCount() const { return qint32(m_grids.size()); }
  qx::ui::Grid* VSFlexGrid1(qint32 k) const;
  qx::ui::GridView* gridView(qint32 k) const;
  QFrame* fraGrids(qint32 k) const;

  void ClearManager();
  void GetHeatMaps();
  void AddExplorerReports();
  void BuildHeatMapGroups();
  bool AllAnalyticsOfKind(const QStringList& analytics, qint32 kind);
  void FillResultsGrid(qint32 k, const QStringList& analytics);
  void ToggleAnalyticSelection(qint32 k, qint32 keyCode, qint32 shift, bool fromKeyboard);
  void MarkCurrentGroup(qint32 groupId);
  void SetGridTabOrder();
  static bool IsSupportedPictureFile(const QString& fileName);
  // Removes the results of the report-based analytics of the ids from the diagram.
  virtual void UnapplyAnalytic(const QList<qint32>& analyticIds);
  bool AnyAnalyticChecked();
  void ShowAnalyticWizard(qint32 mode);
  // Whether the engine has a current diagram; else message 535 and the message view.
  bool CheckActiveDiagram();
  // The same, keeping the current diagram's object in `diagram`.
  bool CheckActiveDiagram(qx::com::ObjectRef& diagram);
  void ShowMessageOnly();
  void ShowManagerControls();
  void DisplayMessage();

 private:
  void PrepareGridFrame();
  void loadGrid(qint32 k);
  void connectGrid(qint32 k);
  void connectTaskPanel();
  qx::ui::TaskPanelGroup* groupOfGrid(qint32 k) const;
  void markGroupOfGrid(qint32 k);
  void sizeGridColumns(qint32 k);
  qint32 analyticDepiction(const QString& name, Depictions& depictions, AnalyticFacts* facts = nullptr);
  qint32 gridIndexOf(QObject* sender) const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QList<qx::com::Ptr<qx::ui::Grid>> m_grids;
  QList<qx::ui::GridView*> m_gridViews;
  QList<QFrame*> m_frames;
  qint32 m_gridsPlaced = 0;  // frames shown by the build under way
  QImage m_imgPen;
  // During a build of the groups: each analytic's depiction mask and values, id and description.
  struct AnalyticRead {
    qint32 mask = 0;
    Depictions depictions;
    AnalyticFacts facts;
  };
  QHash<QString, AnalyticRead> m_depictions;
  // Grids, views and frames of earlier refreshes beyond element 0, hidden, kept to be loaded
  // again rather than made anew (as element 0 is).
  QList<qx::com::Ptr<qx::ui::Grid>> m_spareGrids;
  QList<qx::ui::GridView*> m_spareGridViews;
  QList<QFrame*> m_spareFrames;
};

}  // namespace qx::main::heatmaps
