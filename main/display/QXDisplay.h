#pragma once
// QXDisplay: the automation class through which the program and automation clients open
// output windows (ProgID "QXModeler.QXDisplay"). One object drives one frmDisplay at a time
// from StartLog or StartGrid to StopLog or StopGrid: a log window filled with text, RTF or a
// file, or a grid window filled cell by cell. A stop shows the window when it was asked to
// and something was written, else discards it. The window then belongs to the docking system
// (or, for an owned log, to the user) and outlives the object.
//
// Writing members do nothing without a current window, except GetGridTextAt, SetGridContext,
// Grid_AutoSizeCols and Grid_AutoSizeRows, which raise 91 then. LogText, StartGrid (when it
// shows the pane) and CloseDisplayWindow let pending window messages run once.
#include "platform/com/Object.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

namespace qx::main {

class frmDisplay;
class ReportLoader;

class QXDisplay : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 hWndDisplayForm READ hWndDisplayForm)

 public:
  QXDisplay();
  ~QXDisplay() override;

  qint32 hWndDisplayForm();
  Q_INVOKABLE void CloseDisplayWindow(qint32 hWndDisplay);
  Q_INVOKABLE qint32 StartLog(const QString& LogCaption, const QString& displayfont, qint32 bShow, qint32 DockState,
                              qint32 hWndParent);
  Q_INVOKABLE void LogRTF(const QString& TextToAdd);
  Q_INVOKABLE void LogText(const QString& TextToAdd);
  Q_INVOKABLE void SetRTF(const QString& TextToAdd);
  Q_INVOKABLE void SetText(const QString& TextToAdd);
  Q_INVOKABLE void SaveTextAs(const QString& FileName);
  Q_INVOKABLE void LoadFile(const QString& FileName);
  Q_INVOKABLE void StopLog(qint32 bShow);
  Q_INVOKABLE void SetFormat(const QString& FontName, qint32 FontSize, bool Bold, bool Italic, bool Underline,
                             qint32 Color);
  Q_INVOKABLE void SetFont(const QString& FontName, qint32 FontSize);
  Q_INVOKABLE void SetStyle(bool Bold, bool Italic, bool Underline);
  Q_INVOKABLE void SetColor(qint32 Color);
  Q_INVOKABLE qint32 StartGrid(const QString& GridCaption, const QString& displayfont, qint32 bShow, qint32 DockState,
                               qint32 dWindowState, const QString& ColSepChrSeq, const QString& RowSepChrSeq,
                               qint32 NumOfFixedCols, qint32 NumOfFixedRows, bool EvenStretch);
  Q_INVOKABLE void GridText(const QString&) {}
  Q_INVOKABLE void SetGridText(const QString&) {}
  Q_INVOKABLE void SetGridTextAt(qint32 Row, qint32 Col, const QString& Text);
  Q_INVOKABLE qint16 GetGridTextAt(qint32 Row, qint32 Col, QString& Text);
  Q_INVOKABLE void LoadGridFile(const QString&) {}
  Q_INVOKABLE void StopGrid(qint32 bShow);
  Q_INVOKABLE void SetGridFormat(const QString&, qint32, bool, bool, bool, qint32, bool) {}
  Q_INVOKABLE void SetGridFont(const QString&, qint32, bool) {}
  Q_INVOKABLE void SetGridStyle(bool, bool, bool, bool) {}
  Q_INVOKABLE void SetGridColor(qint32, bool) {}
  // Hides the listed grid columns (an array of column numbers, by reference) and makes those
  // titled "ddid", "class" and "type" the form's id, class and type columns; False on an error.
  Q_INVOKABLE bool HideGridColumns(QVariant& r_lngColNumbers);
  Q_INVOKABLE void SetGridContext(qint32 v_lngGridContext);
  Q_INVOKABLE void SetGridDataAt(qint32 Row, qint32 Col, const QString& Text);
  Q_INVOKABLE void Grid_AutoSizeCols();
  Q_INVOKABLE void Grid_AutoSizeRows();
  // Report documents (the XML results of reports and searches, as text or a file path) loaded
  // into a new grid window; see ReportLoader. The Ext form takes whether it is a search result.
  Q_INVOKABLE bool LoadGridFromReportXML(const QString& v_strReport, bool v_blnFromFile,
                                         const QString& v_strReportHeading, QString& r_strErrorString);
  // Deletes a report's file (or the extract file its text names) and every sub-report it
  // links; with bOnlyIfInTempFolder only inside the program's temporary folder.
  Q_INVOKABLE void DeepDeleteReportXML(const QString& v_strReport, bool v_blnFile, bool bOnlyIfInTempFolder);
  Q_INVOKABLE bool LoadGridFromReportXMLExt(const QString& v_strReport, bool v_blnFromFile,
                                            const QString& v_strReportHeading, QString& r_strErrorString,
                                            bool v_blnFromSearch);

  // ---- C++ side
  frmDisplay* currentWindow() const;
  bool isEmpty() const { return m_empty; }
  qint32 appendedLength() const { return m_appendedLength; }
  QString reportMarker() const { return m_reportMarker; }
  ReportLoader& reportLoader();

 private:
  void logAppend(const QString& text, bool asRtf);
  void formatLast(const QString* fontName, qint32 fontSize, const bool* style, const qint32* colour);
  void setCell(qint32 row, qint32 col, const QString& text, bool data);
  frmDisplay& window() const;  // raises 91 without one
  // Shows the pane of the current window, or destroys it (and the window).
  void stopDocked(qint32 bShow);

  QPointer<frmDisplay> m_window;
  bool m_empty = false;
  qint32 m_appendStart = 0;
  qint32 m_appendedLength = 0;
  qint32 m_ownerWindow = 0;
  QString m_ownedCaption;
  bool m_doubleByte = false;
  QString m_reportMarker;
  std::unique_ptr<ReportLoader> m_reportLoader;
};

}  // namespace qx::main
