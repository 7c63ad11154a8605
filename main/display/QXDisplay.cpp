/*
 * Opens an output form, fills it and hands it over, with the docking system holding the panes. A
 * start call puts a form into m_window; the log calls go through logAppend and formatLast, the
 * grid calls through setCell, and a stop call reads m_empty to decide whether the pane is kept.
 * m_window is a QPointer, so a form deleted elsewhere reads as null. Errors raised while writing
 * are swallowed step by step, so that one refused step does not hold up the next, while the start
 * calls turn them into the result 1.
 */
#include "main/display/QXDisplay.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/display/ReportCleanup.h"
#include "main/display/ReportLoader.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"
#include "platform/com/Variant.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/grid/Grid.h"
#include "platform/ui/richtext/RichText.h"

#include <functional>

namespace qx::main {
namespace {

constexpr qint32 kStringPageRtf = 177;
constexpr qint32 kStringPageText = 178;
constexpr qint32 kStringOwnedCaption = 179;
constexpr qint32 kStringCloseFailed = 180;
constexpr qint32 kStringReportMarker = 56378;
// This dock state makes StartLog look for a form tagged with the same caption and reuse it instead
// of opening another.
constexpr qint32 kKeptDockState = 2;
constexpr qint32 kOwnedDockState = -1;
const QString kKeepPrefix = QStringLiteral("FDISPLOGKEEP_");
const QChar kFormFeed(12);

// Hosts the form in a new display pane at the right, attached to the last display pane.
qint32 dockDisplay(frmDisplay* form, const QString& caption) {
  return displayCalls().Dock()->Dock(form, QXDOCKState_Right, PaneTypeOutput, caption, nullptr, false, true, 0);
}

}  // namespace

// Both are defined here, where ReportLoader is a complete type: the header only declares it, and
// the unique_ptr member needs the full type to delete it.
QXDisplay::QXDisplay() = default;
QXDisplay::~QXDisplay() = default;

frmDisplay* QXDisplay::currentWindow() const { return m_window.data(); }

frmDisplay& QXDisplay::window() const {
  if (!m_window) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *m_window;
}

qint32 QXDisplay::hWndDisplayForm() { return m_window ? m_window->hWnd() : 0; }

void QXDisplay::CloseDisplayWindow(qint32 hWndDisplay) {
  // The search goes over displayForms() and not m_window, so the handle need not be that of the
  // current window. An unknown handle changes nothing.
  for (frmDisplay* form : displayForms()) {
    if (form->hWnd() != hWndDisplay) continue;
    qx::com::ignoreComError([&] { displayCalls().Dock()->DestroyPaneByhWnd(hWndDisplay); });
    QPointer<frmDisplay> alive(form);
    qx::com::ignoreComError([&] {
      if (alive) alive->close();
    });
    displayCalls().DoEvents();
    return;
  }
}

qint32 QXDisplay::StartLog(const QString& LogCaption, const QString& displayfont, qint32 bShow, qint32 DockState,
                           qint32 hWndParent) {
  Q_UNUSED(displayfont);
  // Quiet mode reports success without opening a form, and leaves m_window as it was.
  if (state().gQuietMode) return 0;
  try {
    bool foundKept = false;
    if (DockState != kKeptDockState) {
      m_window = new frmDisplay;
    } else {
      // The caption "Build" gives the tag "FDISPLOGKEEP_Build". The comparison is exact, so a
      // caption in other case gets a window of its own.
      const QString key = kKeepPrefix + LogCaption;
      // Cleared first, so that the test after the loop tells whether a tagged form was found; an
      // earlier window left here would pass for a match.
      m_window = nullptr;
      for (frmDisplay* form : displayForms())
        if (form->Tag() == key) {
          m_window = form;
          foundKept = true;
          break;
        }
      if (!m_window) {
        m_window = new frmDisplay;
        m_window->setTag(key);
      }
    }
    m_window->setDisplayType(frmDisplay::LogWindow);
    // This holds for a reused form too: if nothing is written before StopLog, its pane is
    // destroyed even when bShow asks to show it.
    m_empty = true;
    // An owned log needs both the state -1 and a parent handle; with a handle of 0 it is docked
    // like the others. It gets no pane here, and bShow has no effect until StopLog shows the form.
    if (DockState == kOwnedDockState && hWndParent != 0) {
      m_ownerWindow = hWndParent;
      m_ownedCaption = LogCaption;
    } else {
      m_ownerWindow = 0;
      qint32 paneId = 0;
      if (foundKept) {
        // A reused form already has its pane, so it is looked up and the old text emptied; docking
        // is for new forms.
        paneId = displayCalls().Dock()->GetPaneIDByhWnd(m_window->hWnd());
        m_window->RTFBox()->setText(QString());
      } else {
        paneId = dockDisplay(m_window.data(), LogCaption);
      }
      if (bShow != 0) displayCalls().Dock()->ShowPane(paneId);
    }
    if (displayCalls().DoubleByteVersion() == 1) m_doubleByte = true;
    return 0;
  } catch (const qx::com::ComError&) {
    return 1;
  }
}

void QXDisplay::logAppend(const QString& text, bool asRtf) {
  if (!m_window) return;
  qx::ui::RichText* view = m_window->RTFBox();
  // Asks for a position beyond the counted text and reads back the one the control really took,
  // which formatLast later uses as the start of this piece. In double-byte mode the text goes in
  // at the current selection and no start is recorded.
  if (!m_doubleByte) {
    qx::com::ignoreComError([&] {
      view->setSelStart(m_appendedLength + 12);
      m_appendStart = view->SelStart();
    });
  }
  qx::com::ignoreComError([&] {
    QString insert;
    // Only a text that is exactly one form feed becomes the page line; a form feed within longer
    // text is inserted unchanged.
    if (text == QString(kFormFeed)) {
      // No page line at the top of an empty log. The return leaves just the lambda, so the length
      // and m_empty stay as they were.
      if (view->Text().isEmpty()) return;
      insert = LocalString(asRtf ? kStringPageRtf : kStringPageText) + QStringLiteral("\r\n");
    } else {
      insert = text;
    }
    if (asRtf) view->setSelRTF(insert);
    else view->setSelText(insert);
    // Reached only when the insertion raised no error. For RTF this counts the characters of the
    // markup, not those shown, so it is no measure of the visible text.
    m_appendedLength += qint32(insert.size());
    m_empty = false;
  });
  // Comes last because the messages it runs may close the form; nothing after it touches the view.
  if (!asRtf) displayCalls().DoEvents();
}

void QXDisplay::LogRTF(const QString& TextToAdd) { logAppend(TextToAdd, true); }
void QXDisplay::LogText(const QString& TextToAdd) { logAppend(TextToAdd, false); }

void QXDisplay::SetRTF(const QString& TextToAdd) {
  if (!m_window) return;
  qx::com::ignoreComError([&] { m_window->RTFBox()->setTextRTF(TextToAdd); });
  // Cleared even when the control refused the text, unlike in logAppend, where an error leaves
  // m_empty alone.
  m_empty = false;
}

void QXDisplay::SetText(const QString& TextToAdd) {
  if (!m_window) return;
  qx::com::ignoreComError([&] { m_window->RTFBox()->setText(TextToAdd); });
  m_empty = false;
}

void QXDisplay::SaveTextAs(const QString& FileName) {
  if (!m_window) return;
  // The 1 is the value LoadFile passes for names that do not end in RTF.
  qx::com::ignoreComError([&] { m_window->RTFBox()->SaveFile(FileName, 1); });
}

void QXDisplay::LoadFile(const QString& FileName) {
  if (!m_window) return;
  QString name = FileName;
  // Cuts the name at its first NUL. Otherwise "a.rtf" followed by two NULs would fail the ending
  // test below, since its last three characters would be "f" and the NULs.
  const qsizetype nul = name.indexOf(QChar(0));
  if (nul >= 0) name.truncate(nul);
  qx::com::ignoreComError([&] { m_window->RTFBox()->LoadFile(name, name.right(3).toUpper() == u"RTF" ? 0 : 1); });
  m_empty = false;
}

void QXDisplay::stopDocked(qint32 bShow) {
  QXDockSystem* dock = displayCalls().Dock();
  const qint32 paneId = dock->GetPaneIDByhWnd(m_window->hWnd());
  // An empty window is destroyed whatever bShow says.
  if (bShow != 0 && !m_empty) dock->ShowPane(paneId);
  else dock->DestroyPaneByID(paneId);
}

void QXDisplay::StopLog(qint32 bShow) {
  if (!m_window) return;
  try {
    if (m_ownerWindow != 0) {
      if (bShow != 0 && !m_empty) {
        // Held in a local because m_window is cleared before the form is shown.
        frmDisplay* form = m_window.data();
        form->setIsModal(true);
        form->sethWndParent(m_ownerWindow);
        form->setWindowTitle(m_ownedCaption.isEmpty() ? LocalString(kStringOwnedCaption) : m_ownedCaption);
        m_window = nullptr;  // the modal window is the user's from here on
        form->showModal(displayCalls().MainWindow());
      } else {
        m_window->close();
      }
    } else {
      stopDocked(bShow);
    }
    // Skipped when an error is raised above, so a docked form that could not be stopped remains
    // the current window.
    m_window = nullptr;
  } catch (const qx::com::ComError&) {
    if (commandLineOptions().gQAReporting) ShowMessage(LocalString(kStringCloseFailed), 0);
  }
}

// Selects from the start of the last appended piece to the end of the text and applies what was
// passed; a null pointer leaves that attribute alone. With m_appendStart at 40 and 50 characters
// of text, the last 10 are formatted. On a new object the start is 0, so before any append the
// whole text is taken.
void QXDisplay::formatLast(const QString* fontName, qint32 fontSize, const bool* style, const qint32* colour) {
  if (!m_window || m_doubleByte) return;
  qx::ui::RichText* view = m_window->RTFBox();
  qx::com::ignoreComError([&] { view->setSelStart(m_appendStart); });
  qx::com::ignoreComError([&] { view->setSelLength(qint32(view->Text().size()) - m_appendStart); });
  if (fontName) qx::com::ignoreComError([&] { view->SelFont(*fontName, float(fontSize)); });
  // The order is bold, italic, underline, as SetFormat and SetStyle fill the array.
  if (style) {
    qx::com::ignoreComError([&] { view->setSelBold(style[0]); });
    qx::com::ignoreComError([&] { view->setSelItalic(style[1]); });
    qx::com::ignoreComError([&] { view->setSelUnderline(style[2]); });
  }
  if (colour) qx::com::ignoreComError([&] { view->setSelColor(*colour); });
}

void QXDisplay::SetFormat(const QString& FontName, qint32 FontSize, bool Bold, bool Italic, bool Underline,
                          qint32 Color) {
  const bool style[3] = {Bold, Italic, Underline};
  formatLast(&FontName, FontSize, style, &Color);
}

void QXDisplay::SetFont(const QString& FontName, qint32 FontSize) { formatLast(&FontName, FontSize, nullptr, nullptr); }

void QXDisplay::SetStyle(bool Bold, bool Italic, bool Underline) {
  const bool style[3] = {Bold, Italic, Underline};
  formatLast(nullptr, 0, style, nullptr);
}

void QXDisplay::SetColor(qint32 Color) { formatLast(nullptr, 0, nullptr, &Color); }

qint32 QXDisplay::StartGrid(const QString& GridCaption, const QString& displayfont, qint32 bShow, qint32 DockState,
                            qint32 dWindowState, const QString& ColSepChrSeq, const QString& RowSepChrSeq,
                            qint32 NumOfFixedCols, qint32 NumOfFixedRows, bool EvenStretch) {
  Q_UNUSED(displayfont);
  Q_UNUSED(DockState);
  Q_UNUSED(dWindowState);
  Q_UNUSED(ColSepChrSeq);
  Q_UNUSED(RowSepChrSeq);
  Q_UNUSED(EvenStretch);
  // Read before the quiet mode test, so reportMarker() is filled even when no window opens.
  m_reportMarker = LocalString(kStringReportMarker);
  if (state().gQuietMode) return 0;
  try {
    m_window = new frmDisplay;
    m_window->setDisplayType(frmDisplay::GridWindow);
    m_empty = true;
    qx::ui::Grid* grid = m_window->fgGrid();
    // The grid starts with just its fixed cells, and setCell adds the rest. Each total is set
    // before its fixed part, so the fixed count given does not exceed it.
    grid->setRows(NumOfFixedRows);
    grid->setFixedRows(NumOfFixedRows);
    grid->setCols(NumOfFixedCols);
    grid->setFixedCols(NumOfFixedCols);
    const qint32 paneId = dockDisplay(m_window.data(), GridCaption);
    if (bShow != 0) {
      displayCalls().Dock()->ShowPane(paneId);
      displayCalls().DoEvents();
    }
    return 0;
  } catch (const qx::com::ComError&) {
    return 1;
  }
}

// Grows the grid to reach the zero-based cell: writing row 5 of a grid with 3 rows makes it 6
// rows. Cell data leaves m_empty set, so a grid given data but no text still counts as empty at
// StopGrid.
void QXDisplay::setCell(qint32 row, qint32 col, const QString& text, bool data) {
  if (!m_window) return;
  qx::ui::Grid* grid = m_window->fgGrid();
  qx::com::ignoreComError([&] {
    if (row >= grid->Rows()) grid->setRows(row + 1);
  });
  qx::com::ignoreComError([&] {
    if (col >= grid->Cols()) grid->setCols(col + 1);
  });
  qx::com::ignoreComError([&] {
    if (data) {
      grid->put_Cell(qx::ui::CellData, row, col, text);
    } else {
      grid->put_TextMatrix(row, col, text);
      m_empty = false;
    }
  });
}

void QXDisplay::SetGridTextAt(qint32 Row, qint32 Col, const QString& Text) { setCell(Row, Col, Text, false); }
void QXDisplay::SetGridDataAt(qint32 Row, qint32 Col, const QString& Text) { setCell(Row, Col, Text, true); }

qint16 QXDisplay::GetGridTextAt(qint32 Row, qint32 Col, QString& Text) {
  Text = window().fgGrid()->TextMatrix(Row, Col);
  return 0;
}

void QXDisplay::StopGrid(qint32 bShow) {
  if (!m_window) return;
  // Sizing is done for exactly 1, whereas stopDocked shows the pane for any nonzero value.
  if (bShow == 1) {
    qx::com::ignoreComError([&] { Grid_AutoSizeCols(); });
    qx::com::ignoreComError([&] { Grid_AutoSizeRows(); });
  }
  qx::com::ignoreComError([&] { stopDocked(bShow); });
  // Cleared even if stopping the pane failed, unlike in StopLog.
  m_window = nullptr;
}

bool QXDisplay::HideGridColumns(QVariant& r_lngColNumbers) {
  try {
    if (!r_lngColNumbers.canConvert<qx::com::SafeArray>()) qx::com::raiseError(qx::com::TypeMismatch);
    const qx::com::SafeArray columns = r_lngColNumbers.value<qx::com::SafeArray>();
    if (columns.dimensions() != 1) qx::com::raiseError(qx::com::TypeMismatch);
    frmDisplay& form = window();
    // The bounds are inclusive and need not start at 0: with bounds 1 to 3, i = 1 reads values[0].
    // An empty array runs no pass and gives true.
    for (int i = columns.lbound(); i <= columns.ubound(); ++i) {
      bool ok = false;
      const qint32 col = columns.values.at(i - columns.lbound()).toInt(&ok);
      // Columns handled before the bad entry stay hidden although the result is false.
      if (!ok) qx::com::raiseError(qx::com::TypeMismatch);
      form.fgGrid()->put_ColHidden(col, true);
      QString header;
      // Titles are taken from row 0 and compared exactly, including case.
      GetGridTextAt(0, col, header);
      if (header == u"ddid") form.setDDIDCol(col);
      else if (header == u"class") form.setClassCol(col);
      else if (header == u"type") form.setTypeCol(col);
    }
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

ReportLoader& QXDisplay::reportLoader() {
  // Created on first use and kept for later loads; it works on this object through the reference
  // it is given.
  if (!m_reportLoader) m_reportLoader = std::make_unique<ReportLoader>(*this);
  return *m_reportLoader;
}

bool QXDisplay::LoadGridFromReportXML(const QString& v_strReport, bool v_blnFromFile,
                                      const QString& v_strReportHeading, QString& r_strErrorString) {
  // A report loaded through the short form counts as a search result.
  return LoadGridFromReportXMLExt(v_strReport, v_blnFromFile, v_strReportHeading, r_strErrorString, true);
}

void QXDisplay::DeepDeleteReportXML(const QString& v_strReport, bool v_blnFile, bool bOnlyIfInTempFolder) {
  // The qualified name picks the free function; unqualified, the call would find this member and
  // recurse without end.
  qx::main::DeepDeleteReportXML(v_strReport, v_blnFile, bOnlyIfInTempFolder);
}

bool QXDisplay::LoadGridFromReportXMLExt(const QString& v_strReport, bool v_blnFromFile,
                                         const QString& v_strReportHeading, QString& r_strErrorString,
                                         bool v_blnFromSearch) {
  return reportLoader().LoadGridFromReportXMLExt(v_strReport, v_blnFromFile, v_strReportHeading, r_strErrorString,
                                                 v_blnFromSearch);
}

void QXDisplay::SetGridContext(qint32 v_lngGridContext) { window().setGridContext(v_lngGridContext); }
void QXDisplay::Grid_AutoSizeCols() { window().Grid_AutoSizeCols(); }
void QXDisplay::Grid_AutoSizeRows() { window().Grid_AutoSizeRows(); }

}  // namespace qx::main
