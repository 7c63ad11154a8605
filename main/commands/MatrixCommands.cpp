#include "main/commands/MatrixCommands.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MatrixWindowCalls.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

namespace qx::main {
namespace {

// "This command is not available in this build.": the answer of the tools the matrix has no
// command for.

// The pending hosted-control refresh that makes the next pass refresh the Matrix tools.
constexpr qint32 kMatrixRefreshDue = 2;

// Column title orientations and row title alignments the tools set.
constexpr qint32 kOrientationNone = 3;
constexpr qint32 kOrientationVertical = 1;
constexpr qint32 kOrientationHorizontal = 2;
constexpr qint32 kAlignTop = 2;
constexpr qint32 kAlignCentre = 5;
constexpr qint32 kAlignBottom = 8;

QObject* matrix() { return state().gActiveMatrixForm.data(); }

QString toolName(qint32 number) { return QStringLiteral("QXIDM_%1").arg(number); }

// The tool number of a name: the leading number from its seventh character on.
double toolNumber(const QString& name) { return qx::vb::Val(name.mid(6)); }

// The main tool of that number; a tool that is not there is an error (91), as for any lookup
// that comes back empty.
QXToolbarTool* requireTool(QXToolbar* toolbar, qint32 number) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  QXToolbarTool* tool = toolbar->Tools()->item(toolName(number)).get();
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return tool;
}

// A Boolean of the control that counts as False when it reads as Null.
bool flagOrFalse(QObject* control, const char* member) {
  const QVariant value = qx::com::get(control, member);
  return qx::com::isNull(value) ? false : qx::vb::CBool(value);
}

bool flag(QObject* control, const char* member) { return qx::vb::CBool(qx::com::get(control, member)); }

// The clicked tool's check mark turned over; the new mark.
bool toggle(QXToolbarTool* tool) {
  const bool on = !tool->Checked();
  tool->setChecked(on);
  return on;
}

// Sets a title style and moves the check mark to the clicked tool.
void setStyle(QObject* control, const char* property, qint32 value, QXToolbarTool* tool) {
  qx::com::put(control, property, value);
  tool->setChecked(true);
}

// Whether the control shows fewer than two levels of rows (True) or of columns (False).
bool belowTwoLevels(QObject* control, bool rows) {
  return qx::vb::CLng(qx::com::get(control, "LevelCount", {rows})) < 2;
}

}  // namespace

bool IsToolIdInRange(QXToolbar*, QXToolbarTool* tool) {
  if (!tool) return false;
  const double number = toolNumber(tool->name());
  return number >= kFirstMatrixTool && number <= kLastMatrixTool;
}

void RunMatrixCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  QObject* control = matrix();
  if (!control || !tool) return;
  const qint32 number = qx::vb::CLng(toolNumber(tool->name()));
  if (number == 367 || number == 368) {
    for (qint32 n : {368, 367}) requireTool(toolbar, n)->setChecked(false);
  } else if (number >= 384 && number <= 386) {
    for (qint32 n : {384, 385, 386}) requireTool(toolbar, n)->setChecked(false);
  }
  switch (number) {
    case 364: qx::com::call(control, "AddRow"); break;
    case 366: qx::com::call(control, "AddCol"); break;
    case 367: setStyle(control, "ColumnTitleOrientation", kOrientationHorizontal, tool); break;
    case 368: setStyle(control, "ColumnTitleOrientation", kOrientationVertical, tool); break;
    case 370:
    case 371:
    case 376:
      // Commands the matrix offers no member for: the user is told so.
      ShowMessage(LocalString(kStringCommandNotBuilt), 0, QString());
      break;
    case 372: qx::com::put(control, "CellAutoResize", toggle(tool)); break;
    case 373:
      qx::com::call(control, "Reload");
      state().gActivatedChildKind = kMatrixRefreshDue;
      state().gMenusDirty = true;
      break;
    case 374: qx::com::call(control, "Refresh"); break;
    case 375:
      qx::com::put(control, "XInCell", toggle(tool));
      tool->setChecked(flagOrFalse(control, "XInCell"));
      break;
    case 377: qx::com::call(control, "DoPrint"); break;
    case 378: qx::com::call(control, "ShowPrintPreview"); break;
    case 379: qx::com::call(control, "SaveMatrix"); break;
    case 380: qx::com::call(control, "SaveMatrixAs"); break;
    case 381: qx::com::call(control, "Export"); break;
    case 382:
      qx::com::call(control, "InferRelationships", {toggle(tool)});
      tool->setChecked(flagOrFalse(control, "InferedRelationsDisplayed"));
      break;
    case 383: mainWindowCalls().CloseActiveChildWindow(); break;
    case 384: setStyle(control, "RowTitleAlignment", kAlignTop, tool); break;
    case 385: setStyle(control, "RowTitleAlignment", kAlignBottom, tool); break;
    case 386: setStyle(control, "RowTitleAlignment", kAlignCentre, tool); break;
    case 387: qx::com::call(control, "ShowPrintSettings"); break;
    case 388: qx::com::call(control, "SwitchColsAndRows"); break;
    case 389: qx::com::call(control, "AddRowHeader"); break;
    case 390: qx::com::call(control, "AddColHeader"); break;
    default: break;  // 365, 369, 391 to 393 and numbers outside the menu have no command
  }
}

void UpdateMatrixToolStates(QXToolbar* toolbar) {
  QObject* control = matrix();
  if (!control) return;
  try {
    SetMatrixWindowCaption(control, qx::vb::CStr(qx::com::get(control, "MatrixTitle")));

    const qint32 orientation = qx::vb::CLng(qx::com::get(control, "ColumnTitleOrientation"));
    const bool vertical = orientation == kOrientationVertical;
    const bool horizontal = orientation != kOrientationNone && !vertical;
    requireTool(toolbar, 368)->setChecked(vertical);
    requireTool(toolbar, 367)->setChecked(horizontal);

    const qint32 alignment = qx::vb::CLng(qx::com::get(control, "RowTitleAlignment"));
    requireTool(toolbar, 384)->setChecked(alignment == kAlignTop);
    requireTool(toolbar, 385)->setChecked(alignment != kAlignTop && alignment != kAlignCentre);
    requireTool(toolbar, 386)->setChecked(alignment == kAlignCentre);

    QXToolbarTool* xInCell = requireTool(toolbar, 375);
    EnableTool(xInCell, flag(control, "CellMatrixDisplayed"));
    xInCell->setChecked(flagOrFalse(control, "XInCell"));
    requireTool(toolbar, 372)->setChecked(flagOrFalse(control, "CellAutoResize"));
    QXToolbarTool* infer = requireTool(toolbar, 382);
    EnableTool(infer, flag(control, "MDMDisplayed"));
    infer->setChecked(flag(control, "InferedRelationsDisplayed"));
    EnableTool(requireTool(toolbar, 379), flag(control, "IsDirty") && !flagOrFalse(control, "IsReadOnly"));
    EnableTool(requireTool(toolbar, 380), !flagOrFalse(control, "IsReadOnly"));

    const bool rows = belowTwoLevels(control, true);
    const bool columns = belowTwoLevels(control, false);
    ShowTool(toolbar, requireTool(toolbar, 364), rows);
    ShowTool(toolbar, requireTool(toolbar, 366), columns);
    const bool readOnly = flagOrFalse(control, "IsReadOnly");
    EnableTool(requireTool(toolbar, 364), !readOnly && rows);
    EnableTool(requireTool(toolbar, 366), !readOnly && columns);
  } catch (const qx::com::ComError&) {
    // The control could not answer all: what was refreshed stays, the menus wait for the next
    // change.
    return;
  }
  state().gMenusDirty = true;
}

void EnableMatrixTools(QXToolbar* toolbar, bool visible) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  QXToolbarTool* menu = toolbar->Tools()->item(QStringLiteral("id_Matrix")).get();
  if (!menu) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Nothing to do once the menu shows the state, and without a matrix the tools are off too
  // (they start enabled).
  const qx::com::Ptr<QXToolbarTool> first = toolbar->Tools()->item(toolName(kFirstMatrixTool));
  if (menu->Visible() == visible && (visible || !first || !first->Enabled())) return;
  for (qint32 n = kFirstMatrixTool; n <= kLastMatrixTool; ++n) {
    qx::com::Ptr<QXToolbarTool> tool;
    try {
      tool = toolbar->Tools()->item(toolName(n));
    } catch (const qx::com::ComError&) {
      // a tool that cannot be looked up is left out
    }
    if (tool) EnableTool(tool.get(), visible);
  }
  EnableTool(menu, visible);
  menu->setVisible(visible);
  toolbar->RecalcLayout();
}

void EnableMatrixViewTools(QXToolbar* toolbar) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // A tool that is not there is marked as no tool: nothing happens to it.
  for (const char* name : {"QXIDM_10009", "QXIDM_10008"}) EnableTool(toolbar->Tools()->item(QLatin1String(name)).get(), true);
}

}  // namespace qx::main
