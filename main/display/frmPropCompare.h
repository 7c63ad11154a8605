#pragma once
// The property comparison window (frmPropCompare): the properties of one object version in a
// docked grid (list mode), or of two versions or workspaces side by side with the differences
// marked (comparison mode). QXUI makes a new window for every call and calls one entry
// (PropertyCompareWindow); the window then lives in its docking pane. Its bar offers export, print, "differences
// only" and two workspace pickers that refill the grid with another workspace's version.
//
// The object versions come from the property-history reader (an engine component created by
// class id), labels, visibility and formats from the open encyclopedia's metamodel. What the
// window needs of the engine goes through PropCompareCalls, which tests replace.
#include "main/infrastructure/PaneInterfaces.h"
#include "platform/com/Object.h"
#include "platform/xml/Document.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QMainWindow;
class QPushButton;
class QSizeGrip;

namespace qx::com {
class Collection;
class ComError;
}

namespace qx::ui {
class CommandBar;
class CommandBarControl;
class CommandBars;
class Grid;
class GridView;
}  // namespace qx::ui

namespace qx::main {

class MetaItem;

// The engine parts the comparison reads through: a new property-history reader and the
// database control block of the open encyclopedia.
class PropCompareCalls {
 public:
  virtual ~PropCompareCalls() = default;
  // A new reader (class {5506F481-61D7-4D41-94E4-347C4DE4F911}); raises 429 when it cannot.
  virtual qx::com::Ptr<qx::com::Object> NewPropertyHistoryReader();
  // QXDBIO_GetControlBlock of the engine library qxdbio (bound by name at the first call).
  virtual qint32 ControlBlock();
};

PropCompareCalls& propCompareCalls();
// Installs an implementation (null: the default); returns the one installed before.
std::shared_ptr<PropCompareCalls> setPropCompareCalls(std::shared_ptr<PropCompareCalls> calls);

class frmPropCompare : public QWidget, public PropertyCompareWindow {
  Q_OBJECT

 public:
  // Results of the entries (QXUI_PROPCOMPARERET).
  enum Result : qint32 {
    PROPCOMPARERET_OK = 0,
    PROPCOMPARERET_CANTSETCOMPAREWS = 1,
    PROPCOMPARERET_CANTSETWITHWS = 2,
    PROPCOMPARERET_ERRORONREADINGCOMPARE = 5,
    PROPCOMPARERET_ERRORONREADINGWITH = 6,
    PROPCOMPARERET_NOENCY = 7,
  };
  // Options of the entries (QXUI_PROPCOMPARE): only the picker bit counts.
  static constexpr qint32 PROPCOMPARE_SHOWWORKSPACEPICKERS = 1;
  // Command-bar control ids of the window.
  enum Command : qint32 {
    CmdExport = 157,
    CmdPrint = 72,
    CmdCopy = 84,
    CmdDifferencesOnly = 12,
    CmdLeftPicker = 13,
    CmdRightPicker = 14,
    CmdLeftPickerButton = 15,
    CmdRightPickerButton = 16,
  };

  explicit frmPropCompare(QWidget* parent = nullptr);
  ~frmPropCompare() override;

  // ---- the entries (PropertyCompareWindow) -------------------------------------------------
  Q_INVOKABLE qint32 ShowPropertyComparisonAcrossWorkspaces(const QString& caption, qint32 compareWsId,
                                                             const QString& compareGUID, qint32 compareVersion,
                                                             qint32 withWsId, const QString& withGUID,
                                                             qint32 withVersion, qint32 options) override;
  Q_INVOKABLE qint32 ShowProperties(const QString& caption, qint32 wsId, const QString& GUID, qint32 version,
                                    qint32 options) override;
  // Prepares the grid and docks the window; only the caption, the show flag and the two
  // numbers are used. 0, or 1 when an error interrupted it.
  Q_INVOKABLE qint32 StartGrid(const QString& caption, const QString& fontName, qint32 show, qint32 dockState,
                               qint32 windowState, const QString& colSeparator, const QString& rowSeparator,
                               qint32 fixedCols, qint32 fixedRows, bool evenStretch);
  Q_INVOKABLE void ConfigureForLocalisation();
  // Pools the items of two collections of texts into a new collection (pooled is replaced):
  // all of the first, then those of the second not yet there, keys compared without case.
  Q_INVOKABLE void Compare_PoolColumns(const QVariant& first, const QVariant& second, QVariant& pooled);

  // ---- the fill (PropCompareFill.cpp) ----------------------------------------------------
  qint32 FillComparison(qint32 leftWsId, const QString& leftGUID, qint32 leftVersion, qint32 rightWsId,
                        const QString& rightGUID, qint32 rightVersion);
  // The "[[[name]]]value" entries of a property text added to the two collections, keyed by
  // name; the first of two names that differ only in case wins.
  static void ParseMemoProperties(const QString& text, qx::com::Collection* names, qx::com::Collection* values);
  // The label of the property in the type (empty without one); True when the row is to be
  // left out (the type does not define the property, or marks it invisible).
  static bool GetPropertyLabel(MetaItem* type, const QString& name, QString& label);
  // Dates (edit type 2) and times (edit type 7) of the type's property shown in the system's
  // short date and long time forms; other values unchanged.
  static void FormatPropertyValue(MetaItem* type, const QString& name, QString& value);
  static qx::com::Ptr<qx::com::Collection> CopyCollection(qx::com::Collection* source);

  // ---- the window's helpers --------------------------------------------------------------
  void SetGridSize(qint32 cols, qint32 rows);
  void SetCellText(qint32 row, qint32 col, const QString& text);
  void SetCellItalic(qint32 row, qint32 col, bool on);
  void SetCellForeColour(qint32 row, qint32 col, qint32 colour);
  void SetCellBackColour(qint32 row, qint32 col, qint32 colour);
  void SetRowData(qint32 row, const QVariant& value);
  QVariant GetRowData(qint32 row);
  void SetRowHidden(qint32 row, bool hidden);
  // The difference colour from the settings section "PropertyCompare" (pure red without it).
  void GetCompareColour(qint32& red, qint32& green, qint32& blue);
  QString GetWorkspaceName(qint32 wsId);
  QString GetWorkspacePath(qint32 wsId);
  void ToggleDifferencesOnly();
  // Command handling, the popup menu, the pickers and the tooltip of the workspace row.
  void CommandBars_Execute(qx::ui::CommandBarControl* control);
  qx::ui::CommandBar* buildPopup();
  void ShowPopup();
  void AddWorkspacePicker(qint32 comboId, qint32 buttonId, qint32 wsId, const QString& caption,
                          const QString& treeXml);
  void OnWorkspacePicked(qx::ui::CommandBarControl* control);
  void ActivatePicker(qint32 controlId);
  void UpdateToolTip(qint32 row, qint32 col);
  void SaveCompareGridAs();
  // Saves the grid as the export's filter index chooses (1 comma-separated, 3 spreadsheet,
  // any other tab-separated); a failure is reported in a message box.
  void ExportGrid(const QString& file, qint32 filterIndex);
  void PrintCompareGrid();

  // ---- state, for the pane and for tests -------------------------------------------------
  qx::ui::Grid* fgGrid() const { return m_grid.get(); }
  qx::ui::GridView* gridView() const { return m_gridView; }
  qx::ui::CommandBars* CommandBars() const { return m_bars.get(); }
  QPushButton* cmdClose() const { return m_close; }
  QSizeGrip* picResize() const { return m_grip; }
  bool comparisonMode() const { return m_comparisonMode; }
  bool differencesOnly() const { return m_differencesOnly; }
  qint32 options() const { return m_options; }
  qint32 paneId() const { return m_paneId; }
  qint32 leftWorkspace() const { return m_leftWs; }
  qint32 rightWorkspace() const { return m_rightWs; }
  qint32 leftVersion() const { return m_leftVersion; }
  qint32 rightVersion() const { return m_rightVersion; }
  QString leftWorkspacePath() const { return m_leftPath; }
  QString rightWorkspacePath() const { return m_rightPath; }
  qint32 toolTipChanges() const { return m_toolTipChanges; }
  // Prints to a PDF file instead of asking for a printer (tests, "print to file").
  void setPrintToFile(const QString& pdfPath);
  void Form_Load();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void releaseIfNotDocked();
  void exportFailed(const qx::com::ComError& e);
  void layoutControls();
  // Column widths from the window's width: a fifth for the labels, two fifths per value.
  void sizeColumns();
  void fitRowHeights();
  void restoreFocus();
  void reportError(const QString& description, qint32 number, const QString& source);
  // Runs a step; an error shows the error message box and the caller goes on.
  void step(const std::function<void()>& body);
  qx::xml::Document GetWorkspaceTreeDocument();
  QString workspaceAttribute(qint32 wsId, const QString& attribute);
  qx::ui::CommandBarControl* barControl(qint32 id) const;
  // One side's version through the reader: its lists filled, or False when the reader read
  // nothing (version as the reader left it).
  struct Side;
  bool readSide(qint32 controlBlock, Side& side);

  qx::com::Ptr<qx::ui::Grid> m_grid;
  qx::ui::GridView* m_gridView = nullptr;
  qx::com::Ptr<qx::ui::CommandBars> m_bars;
  QMainWindow* m_barsHost = nullptr;
  QWidget* m_client = nullptr;
  QPushButton* m_close = nullptr;
  QSizeGrip* m_grip = nullptr;

  bool m_loaded = false;
  bool m_comparisonMode = false;
  bool m_differencesOnly = false;
  bool m_fillingPickers = false;
  qint32 m_leftWs = 0, m_leftVersion = 0, m_rightWs = 0, m_rightVersion = 0;
  QString m_leftGuid, m_rightGuid;
  qint32 m_options = 0;
  QString m_leftPath, m_rightPath;
  qx::xml::Document m_tree;
  QString m_toolTip;
  qint32 m_toolTipChanges = 0;
  bool m_painted = false;
  qint32 m_paneId = 0;
  QString m_printFile;
};

}  // namespace qx::main
