// The event side of the object-history pane: the command dispatch and the command states, the
// open, export, print and filter commands, the grid's events with the merge choice of a row,
// the tooltips and the change-request hover, the selection and change-request notifications,
// themes and captions.
#include "main/history/frmObjectHistory.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commands/CommandHandlers.h"
#include "main/display/vsfGroup.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AttachDatabase.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsOptions.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingOptions.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <cmath>
#include <exception>

namespace qx::main {
namespace {

// Measured from the last mouse move over a link cell, because VSFlexGrid1_MouseMove stops the
// timer on entry and starts it again only when the cell qualifies.
constexpr qint32 kHoverInterval = 100;  // ms the mouse rests on a change-request cell
// The question comes above this number: 10 selected rows open at once, 11 ask first.
constexpr qint32 kOpenWithoutAsking = 10;
constexpr qint16 kContextMenuKey = 93;
constexpr qint16 kRightButton = 2;
constexpr qint32 kHandPointer = 54;
constexpr qint32 kCellValue = qx::ui::CellValue;
constexpr int kDisplayNameSize = 1024;

QString uiSection() { return QString::fromLatin1(kUserInterfaceSection); }

// Reads a cell as a whole number by way of a double, so text and numeric cells are handled alike.
// Halves round away from zero: 2.5 gives 3.
qint32 cellNumber(const vsfGroup& g, qint32 row, qint32 col) {
  return qint32(std::lround(qx::vb::CDbl(g.Cell(kCellValue, row, col))));
}

}  // namespace

// Needs VSFlexGrid1 to exist already, and is meant to run once: a second call would add a second
// connection for every grid event, so one click would flip a merge choice twice. The pane is the
// context object of the connections, so they end with it.
void frmObjectHistory::connectPaneEvents() {
  HoverTimer = new qx::ui::Timer(this);
  HoverTimer->setInterval(kHoverInterval);
  connect(HoverTimer, &qx::ui::Timer::timeout, this, [this] { HoverTimer_Timer(); });
  vsfGroup* g = VSFlexGrid1;
  connect(g, &vsfGroup::Click, this, [this] { VSFlexGrid1_Click(); });
  connect(g, &vsfGroup::MouseMove, this,
          [this](qint16& button, qint16& shift, float& x, float& y) { VSFlexGrid1_MouseMove(button, shift, x, y); });
  connect(g, &vsfGroup::DblClick, this, [this] { ShowSelectedVersionProperties(); });
  connect(g, &vsfGroup::KeyUp, this, [this](qint16& key, qint16& shift) { VSFlexGrid1_KeyUp(key, shift); });
  connect(g, &vsfGroup::MouseUp, this,
          [this](qint16& button, qint16& shift, float& x, float& y) { VSFlexGrid1_MouseUp(button, shift, x, y); });
  connect(g, &vsfGroup::SelChange, this, [this] { UpdatePaneCommandStates(); });
}

// ---- command dispatch -------------------------------------------------------------------

void frmObjectHistory::CommandBars_Execute(qint32 id) {
  // Named commands are tried first and column indexes after them, so a command id must not fall
  // within the range of column indexes, or that column could not be toggled from the chooser.
  switch (id) {
    case CmdVersionProperties: ShowSelectedVersionProperties(); return;
    case CmdOpen: openSelectedObjects(); return;
    case CmdRefresh: LoadHistoryView(); return;
    case CmdExport: ExportHistoryGrid(); return;
    case CmdPrint: PrintHistoryGrid(); return;
    case CmdCompare:
    case CmdCompareVersions:
    case CmdCompareEntity: CompareSelectedVersions(id); return;
    case CmdRestore: RestoreSelectedVersions(); return;
    case CmdMergeRun: ExecuteMerge(); return;
    case CmdMergeInclude: setMergeChoice(1); return;
    case CmdMergeExclude: setMergeChoice(0); return;
    case CmdMergeToggle:
      // The drop-down entry keeps the choice that the merge hands to the engine.
      if (qx::ui::CommandBarControl* entry = mergeToggleEntry()) entry->setChecked(!entry->Checked());
      return;
    case CmdFilterBySelection: filterCommand(&vsfGroup::FilterBySelection); return;
    case CmdFilterExclude: filterCommand(&vsfGroup::FilterExcludeSelection); return;
    case CmdFilterRemove: filterCommand(&vsfGroup::FilterRemove); return;
    default: break;
  }
  // The column chooser's entries carry the column index.
  vsfGroup& g = *VSFlexGrid1;
  // The range check also drops ids that are neither a command nor a column. The entry works as a
  // toggle: a hidden column is shown and a shown one hidden.
  if (id >= 0 && id < g.Cols()) g.put_ColHidden(id, !g.ColHidden(id));
}

// Takes the grid's filter method as a member pointer, so the three filter commands share one place
// where a failure becomes a message instead of leaving the event handler.
void frmObjectHistory::filterCommand(void (vsfGroup::*command)()) {
  try {
    (VSFlexGrid1->*command)();
  } catch (const qx::com::ComError& e) {
    qx::win::MsgBox(e.description());
  } catch (const std::exception& e) {
    qx::win::MsgBox(QString::fromLocal8Bit(e.what()));
  }
}

// Derives the enabled states from the selection and the row count. It does nothing while a load is
// running or before the command bars exist. Each query and each control is guarded separately, so
// a COM error at one of them leaves the rest to be set.
void frmObjectHistory::UpdatePaneCommandStates() {
  if (m_loading || !m_bars) return;
  vsfGroup& g = *VSFlexGrid1;
  qint32 count = 0;
  qx::com::ignoreComError([&] {
    // Counting stops at 3, since the code below only tells none, one, two and more apart; a
    // selection of thousands of rows costs no more than three data rows. Row 0, the header, and
    // negative row numbers don't count.
    for (qint32 i = 0; i < g.SelectedRows() && count < 3; ++i)
      if (g.SelectedRow(i) > 0) ++count;
  });
  const bool any = count > 0;
  bool objects = false;
  qx::com::ignoreComError([&] { objects = SelectionHasObjects(); });
  // The recursive form is for the two compare entries, which are looked up below the top level of
  // the bars as well.
  const auto find = [this](qint32 id, bool recursive) {
    return m_bars->FindControl(QVariant(), id, QVariant(), recursive ? QVariant(true) : QVariant());
  };
  const auto enable = [&](qint32 id, bool on) {
    qx::com::ignoreComError([&] {
      if (qx::ui::CommandBarControl* c = find(id, false)) c->setEnabled(on);
    });
  };
  enable(CmdOpen, any && objects);
  enable(CmdVersionProperties, any && objects);
  // Row 0 is the header, so a grid with one row has nothing to export, print or filter.
  const bool hasRows = g.rows() > 1;
  for (qint32 id : std::initializer_list<qint32>{CmdExport, CmdPrint, CmdFilterBySelection, CmdFilterExclude, CmdFilterRemove}) enable(id, hasRows);
  // Comparing takes one or two rows. With one row all three commands follow `objects`; with two,
  // CmdCompareEntity goes off because it works on a single row.
  if (count == 1 || count == 2) {
    enable(CmdCompare, objects);
    qx::com::ignoreComError([&] {
      if (qx::ui::CommandBarControl* c = find(CmdCompareVersions, true)) c->setEnabled(objects);
    });
    qx::com::ignoreComError([&] {
      if (qx::ui::CommandBarControl* c = find(CmdCompareEntity, true)) c->setEnabled(count == 1 && objects);
    });
  } else {
    enable(CmdCompare, false);
  }
}

void frmObjectHistory::openSelectedObjects() {
  vsfGroup& g = *VSFlexGrid1;
  const qint32 selected = g.SelectedRows();
  if (selected <= 0) return;
  if (selected > kOpenWithoutAsking &&
      qx::win::MsgBox(FormatLocalString(LocalString(515), {selected}), qx::win::vbYesNo, LocalString(55022)) !=
          qx::win::vbYes)
    return;
  // The row numbers are copied before anything opens, so the loop does not depend on the selection
  // staying as it is while objects open.
  QList<qint32> rows;
  for (qint32 i = 0; i < selected; ++i) rows << g.SelectedRow(i);
  const QString deleted = LocalString(497);
  // Without a change-kind column the index is negative, the kind stays empty and no row is skipped
  // as deleted.
  const qint32 kindCol = g.ColIndex(m_names.changeKind);
  for (qint32 row : rows) {
    // The try block sits inside the loop, so a row that fails shows its message and the next row
    // is still opened.
    try {
      // Checked again for every row, because the grid may have fewer rows by now than when the
      // numbers were copied; it also leaves out the header.
      if (row < 1 || row >= g.rows()) continue;
      const QString kind = kindCol >= 0 ? g.TextMatrix(row, kindCol).trimmed() : QString();
      // A deleted object has nothing to open. The comparison is with the displayed text, the same
      // string 497 that ChangeKindText returns for "D".
      if (kind.compare(deleted, Qt::CaseInsensitive) == 0) continue;
      OpenHistoryObject(row);
    } catch (const qx::com::ComError& e) {
      ShowMessage(FormatLocalString(LocalString(523), {e.number(), e.description()}), qx::win::vbCritical);
    } catch (const std::exception& e) {
      ShowMessage(FormatLocalString(LocalString(523), {0, QString::fromLocal8Bit(e.what())}), qx::win::vbCritical);
    }
  }
}

void frmObjectHistory::PrintHistoryGrid() {
  try {
    // The engine writes the name into the first argument, so the call gets a string of 1024 spaces
    // together with its length. What comes back is cut at the NUL and trimmed: "Bank", NUL and
    // leftover spaces become "Bank". With a workspace "Dev" the title then carries "Bank: Dev".
    QVariantList args{QString(kDisplayNameSize, u' '), kDisplayNameSize};
    qx::com::call(state().gImfEngine, "QXGetEncyclopediaDisplayName", args);
    QString name = CutAtNul(args[0].toString()).trimmed();
    if (commandHandlers().IsWorkspaceEnabled()) {
      if (Encyclopedia* ency = objectModelState().gEncyclopedia.get()) {
        const QString workspace = ency->GetWorkspaceName();
        if (!workspace.isEmpty()) name += QStringLiteral(": ") + workspace;
      }
    }
    VSFlexGrid1->PrintGrid(FormatLocalString(LocalString(514), {name}), true);
  } catch (const std::exception&) {
    // Printing ends quietly.
  }
}

void frmObjectHistory::ExportHistoryGrid() {
  // Taken before the try block so that the error path can put the same pointer back.
  const qint16 pointer = qx::ui::screenMousePointer();
  try {
    const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
    const QVariant bag = qx::com::get(dialog, "FileDialog");
    qx::com::put(bag, "sFile", QString());
    qx::com::put(bag, "sDlgTitle", LocalString(503));
    qx::com::put(bag, "sDefFileExt", QStringLiteral("csv"));
    // The Windows file dialog expects descriptions and patterns separated by NUL characters, while
    // the localised string separates them with "|".
    qx::com::put(bag, "sFilter", LocalString(636).replace(QLatin1Char('|'), QChar(0)));
    qx::com::put(bag, "flags", 4);  // no read-only box
    qx::com::call(dialog, "ShowSave", {qint32(qx::ui::handleOf(this)), false});
    const QString file = CutAtNul(qx::vb::CStr(qx::com::get(bag, "sFile")));
    // An empty name means that no file was chosen. The pointer has not been changed at this point,
    // so returning needs no restoring.
    if (file.isEmpty()) return;
    qint32 kind = qx::ui::SaveTabSeparated;
    // Filter entries count from 1. The second entry, and any other index, keeps the tab-separated
    // format set above.
    switch (qx::vb::CLng(qx::com::get(bag, "nFilterIndex"))) {
      case 1: kind = qx::ui::SaveCommaSeparated; break;
      case 3: kind = qx::ui::SaveSpreadsheet; break;
      default: break;
    }
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    VSFlexGrid1->SaveGrid(file, kind, true);
    qx::ui::setScreenMousePointer(pointer);
  } catch (const qx::com::ComError& e) {
    qx::ui::setScreenMousePointer(pointer);
    ShowMessage(e.description() + QStringLiteral("\r\n\r\n") + FormatLocalString(LocalString(505), {e.number()}),
                qx::win::vbCritical);
  }
}

// ---- merge choices ----------------------------------------------------------------------

void frmObjectHistory::setMergeChoice(qint32 choice) {
  vsfGroup& g = *VSFlexGrid1;
  const qint32 selected = g.SelectedRows();
  if (selected <= 0) return;
  const qint32 col = g.ColIndex(m_names.mergeOption);
  if (col < 0) return;
  const auto choose = [&](qint32 row) {
    // Bit 0 holds the include choice and bit 1 is a separate mark that must survive. Including a
    // cell of 2 gives (2 & 2) | 1 = 3; excluding a cell of 3 gives 2, and excluding a cell of 1
    // gives 0.
    const qint32 value = (cellNumber(g, row, col) & 2) | choice;
    g.put_Cell(qx::ui::CellText, row, col, QString::number(value));
    UpdateMergeSelection(row, value);
  };
  // Copied first, as writing cells and recording choices might disturb the selection. A data row
  // selected along with its group header is chosen twice, which is harmless because the second
  // pass gives the same value.
  QList<qint32> rows;
  for (qint32 i = 0; i < selected; ++i) rows << g.SelectedRow(i);
  try {
    for (qint32 r : rows) {
      if (r <= 0) continue;
      if (!g.IsSubTotal(r)) {
        choose(r);
        continue;
      }
      // A group header chooses every data row of its group and of the groups inside it.
      const qint32 level = g.RowOutlineLevel(r);
      // Ends at the next header of the same or an outer level. For a level 1 header in row 2, data
      // in 3 and 4, a level 2 header in 5, data in 6 and a level 1 header in 7, rows 3, 4 and 6
      // are chosen.
      for (qint32 x = r + 1; x < g.rows() && (g.RowOutlineLevel(x) > level || !g.IsSubTotal(x)); ++x)
        if (!g.IsSubTotal(x)) choose(x);
    }
  } catch (const std::exception&) {
    // A row whose choice cannot be recorded ends the command; rows chosen so far stay chosen.
  }
}

void frmObjectHistory::VSFlexGrid1_Click() {
  vsfGroup& g = *VSFlexGrid1;
  if (m_mergeMode) {
    const qint32 r = g.MouseRow(), c = g.MouseCol();
    if (r > 0 && c >= 0 && r < g.rows() && !g.IsSubTotal(r) && g.ColKey(c) == m_names.mergeOption) {
      // Flips bit 0 and keeps bit 1: 0 and 1 change places, and so do 2 and 3.
      const qint32 value = cellNumber(g, r, c) ^ 1;
      g.put_Cell(qx::ui::CellText, r, c, QString::number(value));
      try {
        UpdateMergeSelection(r, value);
      } catch (const std::exception&) {
        // The cell keeps its new value; the command states are still brought up to date.
      }
    }
  }
  UpdatePaneCommandStates();
}

// ---- mouse, keys and the hover link -----------------------------------------------------

QString frmObjectHistory::hoverTooltip(qint32 r, qint32 c) {
  vsfGroup& g = *VSFlexGrid1;
  const QString key = g.ColKey(c);
  // Over the header the tip describes the column, whatever its kind, so this test must come before
  // those that read a cell of the row as data.
  if (r == 0) return HistoryColumnDescription(key);
  if (key == m_names.workspace) {
    if (!hasHistory() || m_wsTree.isNull()) return {};
    const qx::xml::Node record = HistoryRecordOfRow(r);
    if (record.isNull()) return {};
    // The cell shows the workspace's name, but the tree is searched by ID. The ID is taken from
    // the internal value of the record's workspace column and then leads to the Path attribute in
    // m_wsTree.
    const qx::xml::Node property = record.selectSingleNode(
        QStringLiteral("./%1[@%2='%3']").arg(m_names.column, m_names.name, m_names.workspace));
    if (property.isNull()) return {};
    const QString id = property.getAttribute(m_names.internalValue);
    // The ID is placed between single quotes in the XPath expression below, and an XPath 1.0
    // literal has no way to escape its own quote.
    if (id.contains(QLatin1Char('\''))) return {};
    const qx::xml::Node workspace = m_wsTree.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(id));
    return workspace.isNull() ? QString() : workspace.getAttribute(QStringLiteral("Path"));
  }
  // Uses the cell's number as an index into the string ids, counted from 0; a value outside the
  // list gives no tip. In the mergeChange0 column, 1 gives string 773 and 4 gives nothing.
  const auto text = [](std::initializer_list<qint32> ids, qint32 value) {
    return value >= 0 && value < qint32(ids.size()) ? LocalString(*(ids.begin() + value)) : QString();
  };
  if (key == m_names.mergeChange0) return text({775, 773, 774, 772}, cellNumber(g, r, c));
  if (key == m_names.mergeChange1) return text({771, 769, 770, 768}, cellNumber(g, r, c));
  if (key == m_names.mergeOption) {
    const qint32 value = cellNumber(g, r, c);
    // Both values have bit 1 set, so the tip appears whether or not the row is included.
    return value == 2 || value == 3 ? LocalString(776) : QString();
  }
  return {};
}

void frmObjectHistory::VSFlexGrid1_MouseMove(qint16, qint16, float, float) {
  vsfGroup& g = *VSFlexGrid1;
  QString tip;
  try {
    // Stopped before anything else, so that leaving the cell, or a failure further down, cannot
    // leave an earlier link waiting to open.
    if (HoverTimer) HoverTimer->stop();
    const qint32 c = g.MouseCol(), r = g.MouseRow();
    // Column 0 gets no tip, while row 0 does, for the header descriptions.
    if (c > 0 && r >= 0) tip = hoverTooltip(r, c);
    const qint32 crCol = g.ColIndex(m_names.crName);
    // A missing column gives crCol a negative index, which the test c >= 0 keeps from matching.
    // Cells whose text has no width do not count as links.
    const bool overLink = r >= g.FixedRows() && r < g.rows() && c >= 0 && c == crCol &&
                          QFontMetrics(font()).horizontalAdvance(g.TextMatrix(r, c)) > 0;
    if (overLink) {
      // The texts are stored now because the timer handler runs later, when the mouse position may
      // no longer give this row.
      m_hoverText[0] = g.TextMatrix(r, c);
      const qint32 linkCol = g.ColIndex(m_names.crLink);
      m_hoverText[1] = linkCol >= 0 ? g.TextMatrix(r, linkCol) : QString();
      if (!m_hoverText[1].isEmpty()) {
        if (g.MousePointer() != kHandPointer) g.setMousePointer(kHandPointer);
        const qint32 idCol = g.ColIndex(m_names.crId);
        if (idCol >= 0) {
          m_hoverText[2] = g.TextMatrix(r, idCol);
          m_hoverNumber[0] = m_hoverNumber[1] = 0;
          if (HoverTimer) HoverTimer->start();
        }
      }
    } else if (g.MousePointer() != 0) {
      g.setMousePointer(0);
    }
  } catch (const std::exception&) {
    tip.clear();
  }
  // Sent on every move, with an empty text and false when there is no tip, so that a tip from the
  // previous cell does not stay up.
  qx::com::ignoreComError([&] {
    qx::com::call(QXUtilitiesObject(), "QXShowToolTip", {qint32(qx::ui::handleOf(this)), tip, !tip.isEmpty()});
  });
}

void frmObjectHistory::HoverTimer_Timer() {
  // A disabled widget takes no mouse or key input, so the pane cannot start other commands while
  // the link call runs.
  setEnabled(false);
  try {
    qxuiServiceCalls().ShowOSLCLinkForHistoryCR(m_hoverText[0], m_hoverText[1], m_hoverText[2], m_hoverNumber[0],
                                                 m_hoverNumber[1]);
  } catch (const std::exception&) {
    // The link shows its own failures; the pane comes back in every case.
  }
  setEnabled(true);
  for (QString& text : m_hoverText) text.clear();
  m_hoverNumber[0] = m_hoverNumber[1] = 0;
  // The timer repeats by itself; stopping it here gives one link call for one rest of the mouse.
  if (HoverTimer) HoverTimer->stop();
}

void frmObjectHistory::VSFlexGrid1_KeyUp(qint16 keyCode, qint16) {
  if (keyCode == kContextMenuKey) ShowGridPopupMenu();
}

void frmObjectHistory::VSFlexGrid1_MouseUp(qint16 button, qint16, float, float) {
  if (button != kRightButton) return;
  // A right click on the header row offers the columns; anywhere else, including below the last
  // row, it gives the same menu as the context-menu key.
  if (VSFlexGrid1->MouseRow() == 0) ShowColumnChooser();
  else ShowGridPopupMenu();
}

// ---- notifications ----------------------------------------------------------------------

void frmObjectHistory::SelectedItemChanged(qint32 id) {
  // The history is reloaded only when it follows the selection. In other contexts the filter just
  // stores the id, which spares a load that would show the same history.
  HistoryFilter& filter = GetHistoryFilter();
  if (filter.CONTEXT() == HistoryFilter::enuContextSelectedItem) {
    filter.ContextSetSpecificID(id);
    LoadHistoryView();
  } else {
    filter.SetSelectedItemID(id);
  }
}

void frmObjectHistory::ActiveCRChanged(const QString& crId) {
  if (GetHistoryFilter().CONTEXT() != HistoryFilter::enuContextActiveCR) return;
  // The search form need not exist or contain this box; the reload below happens either way.
  if (m_frmHistorySearch)
    if (auto* why = m_frmHistorySearch->findChild<QLineEdit*>(QStringLiteral("txtWhy"))) why->setText(crId);
  LoadHistoryView();
}

// ---- looks ------------------------------------------------------------------------------

void frmObjectHistory::frmObjectHistory_ConfigureForLocalisation() {
  // Guarded one by one, so a COM error while setting the title still lets the help message be set.
  qx::com::ignoreComError([this] { setWindowTitle(LocalString(645)); });
  qx::com::ignoreComError([this] { VSFlexGrid1->setHelpMessage(LocalString(798)); });
}

void frmObjectHistory::ApplyPaneThemes() {
  try {
    // Up to 8 bits, that is 256 colours, fixed themes are used and the settings are not read.
    if (GetScreenColourDepth() > 8) {
      const qint32 dockTheme = qint32(qx::vb::Val(GetIni(uiSection(), QStringLiteral("DockTheme"), QStringLiteral("2"))));
      if (m_dock) m_dock->setTheme(dockTheme);
      const qint32 barTheme = qint32(qx::vb::Val(GetIni(uiSection(), QStringLiteral("ToolbarTheme"), QStringLiteral("2"))));
      m_bars->setVisualTheme(barTheme);
      // Anything except exactly "F" turns the colours on, and so does a missing setting, through
      // the default "T".
      const bool luna = GetIni(uiSection(), QStringLiteral("UseLuna"), QStringLiteral("T")) != u"F";
      if (m_dock) m_dock->options()->setLunaColors(luna);
      m_bars->Options()->setLunaColors(luna);
    } else {
      if (m_dock) m_dock->setTheme(1);
      m_bars->setVisualTheme(0);
    }
  } catch (const std::exception&) {
    // The themes stay as far as they got.
  }
}

// Turns the stored one-letter kind into its localised text. Surrounding spaces are ignored but
// case matters: " D " gives string 497, while "d" or an unknown letter gives a null string.
QString frmObjectHistory::ChangeKindText(const QString& changeKind) {
  const QString kind = changeKind.trimmed();
  if (kind == u"C") return LocalString(496);
  if (kind == u"D") return LocalString(497);
  if (kind == u"A") return LocalString(498);
  return {};
}

}  // namespace qx::main
