// QXUI's members for the engine's menu tools, the status line and the diagram-window callbacks.
#include "main/objectmodel/QXUI.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/infrastructure/Statline.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

#include <exception>

namespace qx::main {
namespace {

constexpr qint32 kCloneResourceOffset = 1000;
constexpr qint32 kBitmapPicture = 0;

// The text the engine hands over for a C string; a number (its address 0) carries none.
QString engineText(const QVariant& value) {
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QByteArray engineBytes(const QVariant& value) { return engineText(value).toUtf8(); }

}  // namespace

qint32 QXUI::CreateMenuTool(const QVariant& lpszMenuEntry, const QVariant& lpszToolTip, qint32 uID,
                            const QVariant& hBitmap, qint32) {
  QString toolTip = engineText(lpszToolTip);
  // The engine's picture: a picture object or the id of a registered picture (0: none).
  CreateCustomTool1(uID, engineText(lpszMenuEntry), toolTip, hBitmap, QString());
  return 0;
}

qint32 QXUI::CreateMenuToolCloneBitmap(const QVariant& lpszMenuEntry, const QVariant& lpszToolTip, qint32 uID,
                                       qint32 uIDClone) {
  QString toolTip = engineText(lpszToolTip);
  qx::com::ObjectRef picture;
  try {
    picture = LoadIconSetPicture(uIDClone + kCloneResourceOffset, kBitmapPicture);
  } catch (const std::exception&) {
    // The icon set is optional here: the tool of the cloned command lends its image instead.
  }
  const QString cloneName = picture ? QString() : ToolNameFromID(uIDClone);
  CreateCustomTool1(uID, engineText(lpszMenuEntry), toolTip, picture ? qx::com::toVariant(picture) : QVariant(),
                    cloneName);
  return 0;
}

void QXUI::RedrawMenuNow() { ApplyPendingToolUpdates(); }

void QXUI::CommandStateChanged(qint32 command, qint32 checked) {
  const qx::com::Ptr<QXToolbarTool> tool = MainTool(QStringLiteral("QXIDM_") + QString::number(command));
  if (!tool) return;
  EnableTool(tool.get(), true);  // asks the engine: enabled, or off with the engine's reason
  // Checked also while off (a choice already made need not be made again).
  const qint32 flags = tool->UpdateFlags() & ~(kToolCheckPending | kToolUncheckPending);
  tool->setUpdateFlags(flags | (checked ? kToolCheckPending : kToolUncheckPending));
}

void QXUI::ShowToolbox(qint32 bShow) {
  menusState().gShowDrawToolbox = bShow != 0;
  if (!menusState().gDrawBandsCreated) return;
  QXToolbar* toolbar = mainToolbarCalls().MainToolbar();
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  QXToolbarBand* band = toolbar->Bands()->Item(menusState().gDrawToolbarBand);
  if (!band) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  band->setVisible(menusState().gShowDrawToolbox);
  commandBarsState().gMenusDirty = true;
}

void QXUI::SetStatusText(qint32 lPanel, const QVariant& lpszText) {
  const QByteArray text = engineBytes(lpszText);
  qx::main::StatusTextCallback(lPanel, lpszText.typeId() == QMetaType::QString ? text.constData() : nullptr);
}

void QXUI::SetStatusTextEx(qint32 lPanel, const QVariant& lpszText, qint32 BackColor, qint32 ForeColor) {
  const QByteArray text = engineBytes(lpszText);
  SetStatusPanelTextExFromPtr(lPanel, lpszText.typeId() == QMetaType::QString ? text.constData() : nullptr,
                              BackColor, ForeColor);
}

void QXUI::ResetPanelColor(qint32 lPanel) { ResetStatusPanelColours(lPanel); }

void QXUI::SetPanelState(qint32 lPanel, qint32 bShow) { SetStatusPanelState(lPanel, bShow); }

qint32 QXUI::SetCancelState(const QVariant& bCancel) {
  commandBarsState().gCancelRequested = qx::vb::CBool(bCancel);  // Empty: False
  return 0;
}

qint32 QXUI::GetCancelState() { return commandBarsState().gCancelRequested ? 1 : 0; }

qint32 QXUI::CreateDiagramWindow(qint32& hWndDgm, qint32 lDgmType, qint32 uFlags) {
  return qxuiServiceCalls().OpenDiagramWindowCallback(hWndDgm, lDgmType, uFlags);
}

qint32 QXUI::ActivateDiagramWindow(qint32 hWndDgm) { return qxuiServiceCalls().FindWindowCallback(hWndDgm); }

}  // namespace qx::main
