#pragma once
// The window of every output window (frmDisplay): a log window shows rich text (RTFBox), a
// grid window a table (fgGrid); DisplayType chooses the view. Its menu bar and context menu
// (CommandBars) offer save, print and copy, and for grids the alternative view. A grid whose
// rows stand for repository objects (GridContext 1) reports the current row's object as the
// pending selection and opens it on a double-click. Docked in a pane the form has no frame;
// shown as an owned modal window it has a sizing frame, a Close button and a size grip.
//
// The form is made by QXDisplay, starts as a log window and lives until its pane is destroyed
// or it is closed (it deletes itself on close). Other parts of the program find it by its
// window class, "frmDisplay", and a kept log window by its Tag.
#include "platform/com/Object.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace qx::com {
class ComError;
}

class QEventLoop;
class QMimeData;
class QMainWindow;
class QPushButton;
class QSizeGrip;

namespace qx::ui {
class CommandBar;
class CommandBars;
class Grid;
class GridView;
class RichText;
}  // namespace qx::ui

namespace qx::main {

class frmDisplay : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qint32 DDIDCol READ DDIDCol WRITE setDDIDCol)
  Q_PROPERTY(qint32 ClassCol READ ClassCol WRITE setClassCol)
  Q_PROPERTY(qint32 TypeCol READ TypeCol WRITE setTypeCol)
  Q_PROPERTY(qint16 DisplayType READ DisplayType WRITE setDisplayType)
  Q_PROPERTY(bool IsModal READ IsModal WRITE setIsModal)
  Q_PROPERTY(qint32 hWndParent READ hWndParent WRITE sethWndParent)
  Q_PROPERTY(qint32 GridContext READ GridContext WRITE setGridContext)
  Q_PROPERTY(QString Tag READ Tag WRITE setTag)
  Q_PROPERTY(qint32 hWnd READ hWnd)

 public:
  // Command-bar control ids of the form's commands.
  enum Command : qint32 { CmdSave = 157, CmdPrint = 72, CmdCopy = 84, CmdAlternativeView = 153, CmdLabel = 11 };
  enum Kind : qint16 { GridWindow = 1, LogWindow = 2 };

  explicit frmDisplay(QWidget* parent = nullptr);
  ~frmDisplay() override;

  qint32 DDIDCol() const { return m_ddidCol; }
  void setDDIDCol(qint32 c) { m_ddidCol = c; }
  qint32 ClassCol() const { return m_classCol; }
  void setClassCol(qint32 c) { m_classCol = c; }
  qint32 TypeCol() const { return m_typeCol; }
  void setTypeCol(qint32 c) { m_typeCol = c; }
  qint16 DisplayType() const { return m_displayType; }
  void setDisplayType(qint16 type);
  bool IsModal() const { return m_isModal; }
  void setIsModal(bool on) { m_isModal = on; }
  qint32 hWndParent() const { return m_hWndParent; }
  void sethWndParent(qint32 h) { m_hWndParent = h; }
  qint32 GridContext() const { return m_gridContext; }
  void setGridContext(qint32 c) { m_gridContext = c; }
  QString Tag() const { return m_tag; }
  void setTag(const QString& tag) { m_tag = tag; }
  qint32 hWnd() const;

  Q_INVOKABLE void frmDisplay_ConfigureForLocalisation();
  Q_INVOKABLE QVariant GetColorFromIniFile();
  Q_INVOKABLE QVariant Grid_AutoSizeCols();
  Q_INVOKABLE QVariant Grid_AutoSizeRows();

  // The controls.
  qx::ui::RichText* RTFBox() const { return m_rtf.get(); }
  qx::ui::Grid* fgGrid() const { return m_grid.get(); }
  qx::ui::GridView* gridView() const { return m_gridView; }
  qx::ui::CommandBars* CommandBars() const { return m_bars.get(); }
  QPushButton* cmdClose() const { return m_close; }
  QSizeGrip* picResize() const { return m_grip; }

  // The command-bar control's execute notification, by control id.
  void CommandBars_Execute(qint32 id);
  // The context menu: built (owned by the form's command bars) and shown at the mouse.
  qx::ui::CommandBar* buildDisplayPopup();
  void BuildDisplayPopup();
  // Copy of the log's selection, or of its whole text when nothing is selected.
  void copyText();
  // Printing: the log's text, or the grid (guarded against a second request while one runs).
  void printDisplay();
  // The alternative view of a grid window (command 153 switches it).
  void alternativeViewOn();
  void alternativeViewOff();
  bool alternativeView() const { return m_alternativeView; }
  // The grid's current row reported as the pending selection (GridContext 1 only).
  void reportSelection();
  // Opens the current row's object (double-click; MouseRow 1 or more and GridContext 1).
  void openCurrentObject();
  // Command 157: the log's text (RTF for a name ending in "rtf", else plain text) or the grid
  // (the kind chosen by the dialog's filter) saved to the file the save dialog names. A
  // failure shows string 818 for error 70 and the failure's description for any other.
  void saveText();
  void saveGrid();
  // The user's list separator ("," when it cannot be read).
  static QString listSeparator();

  // Dragging selected rows out as repository objects ("QXCFObjects"). Before a click changes
  // the selection the list selection's rows are recorded; on the press they stay when the
  // row under the mouse is one of them (a multi-row selection is dragged whole), else they
  // are read again after the click.
  void recordSelectedRows();
  // The press on the grid: the rows and the columns of the selection range for the drag;
  // true when the mouse is on a data cell (the drag may start).
  bool gridMouseDown();
  // The drag's text: "nnn" (the entries written, at most 999), then ";iiiiiiiiii,cc,tttt"
  // for each. Entries whose id, class or type do not fit their widths are left out. Empty
  // when no rows are recorded.
  QString dragText() const;
  // Fills the drag data; false (and no data) when no rows are recorded.
  bool fillDragData(QMimeData& data) const;
  // Starts the drag of the recorded rows (copy only).
  void startDrag();
  const QList<qint32>& dragRows() const { return m_dragRows; }

  // Shows the form as a modal window owned by `owner`; returns when it is closed.
  void showModal(QWidget* owner);
  // Prints to a PDF file instead of asking for a printer (tests, "print to file").
  void setPrintToFile(const QString& pdfPath);

 protected:
  // The file writers of the saves (the text view's and the grid's own).
  virtual void writeTextFile(const QString& fileName, qint32 kind);
  virtual void writeGridFile(const QString& fileName, qint32 kind, const QVariant& options);
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Initialize();
  void Form_Load();
  void applyFrame();
  void layoutControls();
  void alternateRowColour();
  void printLog();
  void printGrid();
  void restoreFocus(QWidget* control);
  // The save dialog: the chosen file (empty on a cancel) and the filter index chosen.
  QString askSaveFile(const QString& defaultExtension, qint32 flags, const QList<qint32>& filterStrings,
                      const QStringList& patterns, qint32& filterIndex);
  void reportSaveFailure(const qx::com::ComError& failure);
  // The current cell's object key: id, class and type; false when it is no well-formed key.
  bool currentKey(qint32& id, qint32& itemClass, qint32& itemType) const;

  qx::com::Ptr<qx::ui::RichText> m_rtf;
  qx::com::Ptr<qx::ui::Grid> m_grid;
  qx::ui::GridView* m_gridView = nullptr;
  qx::com::Ptr<qx::ui::CommandBars> m_bars;
  QMainWindow* m_barsHost = nullptr;  // carries the command bars' menu bar
  QWidget* m_client = nullptr;         // the bars' free client area
  QPushButton* m_close = nullptr;
  QSizeGrip* m_grip = nullptr;

  qint16 m_displayType = LogWindow;
  bool m_isModal = false;
  qint32 m_hWndParent = 0;
  qint32 m_gridContext = 0;
  qint32 m_ddidCol = 0, m_classCol = 0, m_typeCol = 0;
  QString m_tag;
  QString m_alternateRows;
  bool m_alternativeView = false;
  qint32 m_savedFixedCols = 0;
  qint32 m_movedFirstCol = 0;
  bool m_framed = false;
  bool m_printing = false;
  bool m_unloaded = false;
  QString m_printFile;
  QEventLoop* m_modalLoop = nullptr;
  // The drag: rows recorded (none when m_hasDragRows is false), the selected columns, and a
  // press on a data cell waiting for the mouse to move.
  QList<qint32> m_dragRows;
  bool m_hasDragRows = false;
  qint32 m_dragCol1 = 0, m_dragCol2 = -1;
  bool m_dragArmed = false;
  QPointF m_pressAt;  // twips
};

// The display windows alive, oldest first.
QList<frmDisplay*> displayForms();

}  // namespace qx::main
