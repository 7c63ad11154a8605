#pragma once
// frmObjectHistory: the object-history pane, docked in the main window as pane type 11. A
// toolbar of fourteen controls across its top, the search pane (frmObjectHistorySearchPane) in
// one inner docking pane on the left, and the grouping grid (vsfGroup) with one row per history
// record that the services engine answers for the pane's filter. The grid's columns come from
// the user's column layout (LoadObjectHistoryColumns) and go back to it when the pane unloads.
//
// The object model reaches the pane through ObjectHistoryPane (Redraw, Update, MergeMode), the
// selection through HistorySelectionPane; the docking system asks QueryUnload by name.
#include "main/history/HistoryFilter.h"
#include "main/history/HistoryPaneCalls.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/objectmodel/ObjectHistoryPane.h"

#include "platform/com/Object.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QMainWindow;

namespace qx::ui {
class CommandBars;
class CommandBarControl;
class DockingControl;
class CommandBarControls;
class ImageManager;
class Timer;
}  // namespace qx::ui

namespace qx::main {
class IQXImf;
}  // namespace qx::main

namespace qx::main {

class frmObjectHistorySearchPane;
class vsfGroup;
class Definition;
class QXDisplay;

// The element, attribute and column names of the history XML and of the column layout, read
// from the string table once when the pane loads.
struct HistoryNames {
  QString record;         // 56344: a history record
  QString recordNumber;   // 56346: the hidden record-number column and attribute
  QString className;      // 56363: "Class"
  QString column;         // 56336: a property element, a layout column element
  QString name;           // 56337: the name attribute
  QString internalValue;  // 56333: the raw-value attribute
  QString type;           // 56332: "Type", the layout's data-type attribute
  QString workspace;      // 56368
  QString changeKind;     // 56367
  QString value;          // 56334: the display-value attribute
  QString mergeOption;    // 56443
  QString mergeSide;      // 56447
  QString mergeCount;     // 56452
  QString id;             // 56358: "ID"
  QString mergeChange0;   // 56448
  QString mergeChange1;   // 56449
  QString progress;       // 650
  QString crLink;         // 56440: the change-request link property
  QString crName;         // 56369: the column drawn as a link
  QString crId;           // 56441
  QString guid;           // 56379
  static HistoryNames load();
};

// The header caption and the description of a column key: the text of the first table row
// whose key text equals it, else the key itself.
QString HistoryColumnCaption(const QString& key);
QString HistoryColumnDescription(const QString& key);

// What a working copy did to an object, from the first record of the list: deleted and counted
// (third), changed and not counted (first), changed and counted (second); all false for none.
void MergeModeActivityTest(const HistoryNames& names, const qx::xml::NodeList& records, bool& first, bool& second,
                           bool& third);

// The working copies' change and deletion lists of a merge, keyed "$" + object id.
using MergeList = QHash<QString, QString>;

// Prepares a merge query's answer for the grid: each object (records grouped by their ID
// value, in the order of their first record) keeps only its first record, which gets the
// merge-change codes of both sides and the option code, or loses every record when both sides
// deleted it or side 0 did nothing to it. `progress` is told the index reached and the number
// of records left after each object. A record without an ID, or with a quote in it, raises an
// error (the pane then leaves the grid unfilled).
void PrepareHistoryForMerge(const HistoryNames& names, const qx::xml::Document& history, const MergeList& deleted,
                            const MergeList& changed, const std::function<void(qint32 index, qint32 count)>& progress);

class frmObjectHistory : public QWidget, public ObjectHistoryPane, public HistorySelectionPane {
  Q_OBJECT
  Q_PROPERTY(bool MergeMode READ MergeMode)

 public:
  // Toolbar control ids.
  enum Command : qint32 {
    CmdVersionProperties = 10047,
    CmdOpen = 164,
    CmdRefresh = 10007,
    CmdExport = 157,
    CmdPrint = 72,
    CmdCompare = 378,
    CmdCompareVersions = 33146,
    CmdCompareEntity = 33147,
    CmdMergeInclude = 10062,
    CmdMergeExclude = 10061,
    CmdMergeRun = 10060,
    CmdMergeToggle = 10063,
    CmdFilterBySelection = 10053,
    CmdFilterExclude = 10054,
    CmdFilterRemove = 10055,
    CmdStatusLabel = 191519
  };

  // Makes and loads the pane over the application's open encyclopedia. A failing load step
  // shows text 519 and leaves the pane with what was built.
  explicit frmObjectHistory(QWidget* parent = nullptr);
  ~frmObjectHistory() override;

  // ---- ObjectHistoryPane
  void Redraw() override { ResizeDockingPane(); }
  bool MergeMode() override { return m_mergeMode; }
  // Applies the Filters XML (when not empty) and reloads the history.
  void Update(const QString& filter) override;
  void ShowItem(qint32 ddId) override;
  // Merge set-up (frmObjectHistoryMerge.cpp): workspace A's changes into workspace B, on
  // working copies of both (clones that later take their places when cloneMode is not 0).
  void MergeInit2(qint32 workspaceA, qint32 workspaceB, const QString& mergeName, bool switchToB,
                  qint16 cloneMode) override;
  void ActiveCRChanged(const QString& crId) override;
  // ---- HistorySelectionPane
  void SelectedItemChanged(qint32 id) override;

  Q_INVOKABLE void ResizeDockingPane();
  Q_INVOKABLE void QueryUnload(QVariant& Cancel, QVariant& UnloadMode);
  void MergeModeActivityTest(const qx::xml::NodeList& records, bool& first, bool& second, bool& third) const {
    qx::main::MergeModeActivityTest(m_names, records, first, second, third);
  }

  // ---- for the program's own code and tests
  vsfGroup* grid() const { return VSFlexGrid1; }
  frmObjectHistorySearchPane* searchPane() const { return m_frmHistorySearch; }
  qx::ui::CommandBars* commandBars() const { return m_bars.get(); }
  qx::ui::DockingControl* dockingPaneManager() const { return m_dock; }
  const HistoryNames& names() const { return m_names; }
  // The last answer as a document (read from its text when the fill read it without one).
  const qx::xml::Document& historyDocument() const;
  const qx::xml::Document& layoutDocument() const { return m_layout; }
  bool loading() const { return m_loading; }
  bool historyEntity() const { return m_historyEntity; }
  HistoryFilter& GetHistoryFilter();
  void LoadHistoryView();
  void LoadWorkspaceTree();
  void LoadGridColumns();
  QString SaveGridColumns();
  // Opens the object of a grid row: a diagram's window, a definition's editor, or text 524.
  void OpenHistoryObject(qint32 row);
  void CommandBars_Execute(qint32 id);
  // Called once for each record the fill writes (tests cancel or close from here).
  void setFillObserver(std::function<void(qint32 row)> observer) { m_fillObserver = std::move(observer); }

  // ---- restoring old versions of definitions (frmObjectHistoryRestore.cpp)
  // The history record a grid row shows: its record number (0 or less when the row has none,
  // then no record) and its element (null when none).
  qx::xml::Node HistoryRecordOfRow(qint32 row, qint32* recordNumber = nullptr) const;
  // Whether the selection holds a definition record that the Restore command applies to.
  bool CanRestoreSelection();
  // The Restore command: each selected definition record brought back to its version, reported
  // in an output log window.
  void RestoreSelectedVersions();
  // Restores one object to a version; 1 when the user chose Cancel, else 0.
  qint32 RestoreObjectVersion(QXDisplay& log, const QString& name, qint32 typeNumber, qint32 workspaceId,
                              const QString& guid, qint32 version);
  // Writes a version's property list into a definition ("GUID" only with withGuid); a property
  // that cannot be written is reported in the log and the others still come.
  void ApplyPropertyMemo(QXDisplay& log, Definition* definition, const QString& versionData, bool withGuid);
  // The next free version number of an object in the history; raises when the history cannot
  // be read (a guessed number could collide with a stored version).
  qint32 GetNextVersionNumber(const QString& name, qint32 ddId);
  // The values of the type's key properties in the version data, then the name, each quoted
  // where needed and joined by "."; the name alone without data or on a failure.
  QString BuildQualifiedName(qint32 typeNumber, const QString& name, const QString& versionData);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void buildToolbar();
  QString convertValue(const QString& property, qint32 majorClass, const QString& raw);
  qx::ui::CommandBarControl* statusLabel() const;

  HistoryNames m_names;
  QMainWindow* m_barsHost = nullptr;
  qx::com::Ptr<qx::ui::CommandBars> m_bars;
  qx::ui::DockingControl* m_dock = nullptr;
  vsfGroup* VSFlexGrid1 = nullptr;
  QPointer<frmObjectHistorySearchPane> m_frmHistorySearch;
  qx::com::Ptr<HistoryFilter> m_filter;
  qx::xml::Document m_history;
  qx::xml::Document m_wsTree;
  qx::xml::Document m_layout;
  bool m_loading = false;
  bool m_closeRequested = false;
  bool m_historyEntity = false;
  bool m_mergeMode = false;
  MergeList m_mergeDeleted, m_mergeChanged;  // filled when a merge starts (MergeInit2)
  bool m_unloaded = false;
  bool m_innerSized = false;
  QString m_decimalSeparator;
  QString m_listSeparator;
  std::function<void(qint32)> m_fillObserver;

  // ---- workspace merge (frmObjectHistoryMerge.cpp)
 public:
  // MergeInit2 outside clone mode.
  void MergeInit(qint32 workspaceA, qint32 workspaceB, const QString& mergeName, bool switchToB);
  // True when the history of the workspace holds at least one record; false also on any error.
  bool CheckForMergeWorkspaceChanges(qint32 workspaceId);
  // Undoes a set-up: merge mode off, working copies deleted, baselines that set-up set taken
  // back, the starting workspace current again. Errors reach the caller.
  void ResetWorkspaces();

 private:
  // The private half of MergeMode: caption, merge commands and columns, the search pane.
  void setMergeMode(bool value);
  void ConfigureMergeControls();
  void DisableTool164();
  // The merge proper (command 10060): the merge dialog again, then the change files, MergeWS,
  // the log window and the end of merge mode; cancelling the dialog offers to abandon.
  void ExecuteMerge();
  // In clone mode the merged working copies take the places of A and B and are deleted; on a
  // refusal nothing more is done and the answer says what failed (empty: all done).
  QString ReplaceMergedWorkspaces(const qx::com::Ptr<qx::com::Object>& dialog);
  // The merge branches of QueryUnload (true: keep the pane) and of the unload.
  bool queryUnloadMerge();
  void unloadMerge();

  bool m_mergeSetUp = false;    // while MergeInit2 runs
  bool m_mergeRunning = false;  // while ExecuteMerge merges
  qint32 m_mergeA = 0, m_mergeB = 0;
  QString m_mergeNameA, m_mergeNameB;
  bool m_mergeBaselineA = true, m_mergeBaselineB = true;  // false: set-up made it a baseline
  qint32 m_mergeCopyA = 0, m_mergeCopyB = 0;               // working copies, 0 = none
  QString m_mergeName;
  bool m_mergeSwitchToB = false;
  bool m_mergeClone = false;
  qint32 m_mergeStartWorkspace = 0;
  QString m_mergeSavedFilter;
  friend struct MergeTestAccess;


  // ---- commands, grid events, hover tips, menus, version windows and merge choices
  // (frmObjectHistoryCommands.cpp, frmObjectHistoryMenus.cpp, frmObjectHistoryVersions.cpp)
 public:
  static constexpr qint32 CmdRestore = 165;  // the grid popup's restore entry
  // Enables the pane's commands for the grid's selection; nothing while the view loads.
  void UpdatePaneCommandStates();
  void ExportHistoryGrid();
  void PrintHistoryGrid();
  void ApplyPaneThemes();
  void frmObjectHistory_ConfigureForLocalisation();
  // The caption of a change kind: C, D and A (blanks trimmed) give texts 496, 497 and 498.
  static QString ChangeKindText(const QString& changeKind);
  // One properties window per selected record; text 524 for a selected row without a record.
  void ShowSelectedVersionProperties();
  // Compares the first two selected records, or one record with its other side (378, 33146,
  // 33147).
  void CompareSelectedVersions(qint32 commandId);
  // The arguments CompareSelectedVersions passes to the comparison window; false when it opens
  // none.
  struct VersionComparison {
    qint32 compareWs = 0, compareVersion = 0, withWs = 0, withVersion = 0;
    QString compareGuid, withGuid;
  };
  bool SelectedVersionComparison(qint32 commandId, VersionComparison& out);
  void ShowGridPopupMenu();
  void LoadCommandImages();
  void AddCommandImage(qint32 commandId);
  void SetOptionButtonColumn(qint32 col, bool on);
  void SetMergeChangeColumn(qint32 col, bool on);
  void RegroupGrid(bool keepState);
  // Records a row's merge choice (bit 0 of value: included) in the change or deletion list.
  void UpdateMergeSelection(qint32 row, qint32 value);
  // name + " [Merge-hhmmss]" at the time of day of the pane's clock.
  QString MakeMergeWorkspaceName(const QString& name) const;
  MergeList& MergeChangeList() { return m_mergeChanged; }
  MergeList& MergeDeletionList() { return m_mergeDeleted; }
  // Selection counters 1 to 3, counted from the two lists: included changes whose row showed
  // an addition on side A or a deletion on side B (1), the other changes (2), deletions (3).
  qint32 MergeSelectionCount(int counter) const;
  void FillColumnChooser(qx::ui::CommandBarControls* controls);
  void ShowColumnChooser();
  bool SelectionHasObjects();
  // Grid and timer events.
  void VSFlexGrid1_Click();
  void VSFlexGrid1_MouseMove(qint16 button, qint16 shift, float x, float y);
  void VSFlexGrid1_KeyUp(qint16 keyCode, qint16 shift);
  void VSFlexGrid1_MouseUp(qint16 button, qint16 shift, float x, float y);
  void HoverTimer_Timer();
  qx::ui::Timer* hoverTimer() const { return HoverTimer; }
  qx::ui::ImageManager* imageManager() const { return m_ctlImageMgr.get(); }

 private:
  friend struct HistoryPaneTestAccess;
  void connectPaneEvents();
  void openSelectedObjects();
  void setMergeChoice(qint32 choice);
  void filterCommand(void (vsfGroup::*command)());
  qx::xml::Node findHistoryRecord(qint32 recordNumber) const;
  qint32 rowRecordNumber(qint32 row) const;
  QString hoverTooltip(qint32 row, qint32 col);
  qx::ui::CommandBarControl* mergeToggleEntry() const;
  qx::ui::Timer* HoverTimer = nullptr;
  QString m_hoverText[3];
  qint32 m_hoverNumber[2] = {0, 0};
  qx::com::Ptr<qx::ui::ImageManager> m_ctlImageMgr;
  QHash<QString, int> m_mergeCounterOf;  // counter 1 or 2 of each change-list key
  // The history records by record number, for the document they were read from.
  mutable qx::xml::Document m_indexedHistory;
  mutable QHash<qint32, qx::xml::Node> m_recordIndex;
  // What one fill looks up again and again, asked for once per fill: type names by class and
  // type code, workspace names by code, and the engine object that names types.
  QHash<qint64, QString> m_fillTypeNames;
  QHash<QString, QString> m_fillWorkspaceNames;
  qx::com::Ptr<IQXImf> m_fillImf;

  // ---- the answer read straight into the grid (frmObjectHistoryAnswer.cpp)
 public:
  // Whether the pane holds the records of its last answer (as a document or as its text).
  bool hasHistory() const { return !m_history.isNull() || !m_answer.isNull(); }

 private:
  // One property element of a record, as the fill reads it.
  struct FillProperty {
    QString name, internalValue, value;
  };
  using FillProperties = std::vector<FillProperty>;
  // Fills the grid with `count` records; `read` gives the properties of record `index` (its
  // record number is index + 1) in the first `size` entries of the list.
  void fillGrid(qint32 count, const std::function<void(qint32 index, FillProperties& properties, size_t& size)>& read);
  void fillGridFromDocument();
  // A plain answer (elements, attributes and text, no record within a record) is kept as text
  // with where each record stands (true); anything else is left to the document (false).
  bool takePlainAnswer(QString& text);
  void fillGridFromAnswer();
  // The element of a record of the kept text, read on its own and numbered.
  qx::xml::Node readAnswerRecord(qint32 recordNumber) const;
  void dropAnswer();
  QString m_answer;  // the last answer's text when the fill read it without a document
  std::vector<std::pair<qsizetype, qsizetype>> m_answerRecords;  // each record's start and end
  qint32 m_answerNumbered = 0;                                   // records the fill reached
  mutable qx::xml::Document m_answerDocument;                    // read when first asked for
};

}  // namespace qx::main
