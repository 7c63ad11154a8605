// QXUI's members for the engine's menus: forwarded to the menu building.
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EncyLockCheck.h"
#include "main/menus/DrawMenuCache.h"
#include "main/menus/MenuCallbacks.h"
#include "main/menus/MenuPrc.h"
#include "main/objectmodel/Application.h"

namespace qx::main {
namespace {

// The item text the engine hands over; a number (its address 0) carries none.
QString itemText(const QVariant& lpszNewItem) {
  return lpszNewItem.typeId() == QMetaType::QString ? lpszNewItem.toString() : QString();
}

// Null when there is no main Application; callers have to test for it.
Application* mainApplication() { return objectModelState().gApplication.get(); }

// The mode text the draw-menu cache keys a diagram type by: the mode stored for the type, or
// the one the current diagram of the type is kept in (the engine draws its menu for that one).
QString modeFor(qint32 diagramType) {
  // The order matters: both calls can change the selected mode, and the text is read back only
  // after them. The mode stays selected afterwards, so a caller changes the selection as well as
  // getting a key.
  SelectMode(qint16(diagramType), GetSelectedModeText());
  ShowCurrentDiagramMode(diagramType);
  return GetSelectedModeText();
}

}  // namespace

qint32 QXUI::InsertMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem,
                            const QVariant& lpszNewItem) {
  // In the menu test the Null counterpart takes the call with the same arguments, and the item
  // text is converted the same way on both paths.
  if (commandLineOptions().gMenuTest)
    return NullInsertMenuProc(hMenu, uPosition, uFlags, uIDNewItem, itemText(lpszNewItem));
  return Insert_Menu_Proc(hMenu, uPosition, uFlags, uIDNewItem, itemText(lpszNewItem));
}

qint32 QXUI::AppendMenuProc(qint32 hMenu, qint32 uFlags, qint32 uIDNewItem, const QVariant& lpszNewItem) {
  if (commandLineOptions().gMenuTest) return NullAppendMenuProc(hMenu, uFlags, uIDNewItem, itemText(lpszNewItem));
  return Append_Menu_Proc(hMenu, uFlags, uIDNewItem, itemText(lpszNewItem));
}

qint32 QXUI::ModifyMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags, qint32 uIDNewItem,
                            const QVariant& lpszNewItem) {
  // Modifying, checking, enabling and showing have no menu-test branch; they take the same path in
  // both modes.
  return Modify_Menu_Proc(hMenu, uPosition, uFlags, uIDNewItem, itemText(lpszNewItem));
}

qint32 QXUI::RemoveMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  if (commandLineOptions().gMenuTest) return NullRemoveMenuProc(hMenu, uPosition, uFlags);
  return Remove_Menu_Proc(hMenu, uPosition, uFlags);
}

qint32 QXUI::DeleteMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  // Deleting and removing share one Null counterpart in the menu test, though they call different
  // functions otherwise.
  if (commandLineOptions().gMenuTest) return NullRemoveMenuProc(hMenu, uPosition, uFlags);
  return Delete_Menu_Proc(hMenu, uPosition, uFlags);
}

qint32 QXUI::CheckMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  return Check_Menu_Proc(hMenu, uPosition, uFlags);
}

qint32 QXUI::EnableMenuProc(qint32 hMenu, qint32 uPosition, qint32 uFlags) {
  return Enable_Menu_Proc(hMenu, uPosition, uFlags);
}

qint32 QXUI::ShowMenuProc(qint32 hMenu, qint32 uPosition, const QVariant& bShow) {
  // A Boolean is turned into -1 or 0, the numeric form of True and False in Automation. Anything
  // else goes through toInt: 1 stays 1, and text that is not a number gives 0.
  const qint32 show = bShow.typeId() == QMetaType::Bool ? (bShow.toBool() ? -1 : 0) : bShow.toInt();
  return Show_Menu_Proc(hMenu, uPosition, show);
}

void QXUI::SynchronizeMainMenu() {
  // The events are raised from inside ResyncMainMenu, by the function handed to it, and not
  // directly here.
  ResyncMainMenu([] {
    Application* app = mainApplication();
    if (!app) return;
    // The lock count taken before the four events is compared after them, which ties a difference
    // to their handlers. Code added between the two calls is covered by the check too.
    const qint32 before = RecordEncyLockCount();
    app->RaiseMainMenuUpdate();
    app->RaiseToolsMenuUpdate();
    app->RaiseMethodMenuUpdate();
    app->RaiseReportsMenuUpdate();
    VerifyEncyLockCount(QStringLiteral("AppEvent SynchronizeMainMenu"), before);
  });
}

qint32 QXUI::ShowContextMenuProc(const QString& lpszPopupName, qint32 lngX, qint32 lngY, qint32 lFlags) {
  return ShowContextMenu(lpszPopupName, lngX, lngY, lFlags);
}

// The qualification is needed: without it the name would find this member again and recurse
// without end.
QString QXUI::GetSelectedModeText() { return qx::main::GetSelectedModeText(); }

bool QXUI::StoreDrawMenuForDiagram(qint32 v_lngType, qint32 hMenu, qint32 lpstrXml) {
  // Storing and restoring both take their key from modeFor; if only one of them changed, stored
  // menus would no longer be found under the same mode.
  return StoreDrawMenu(v_lngType, modeFor(v_lngType), hMenu, lpstrXml);
}

bool QXUI::RestoreDrawMenuForDiagram(qint32 v_lngType, qint32& r_hMenu, qint32& r_lpstrXML) {
  // The mode selection made by modeFor takes place even when the restore returns false.
  return RestoreDrawMenu(v_lngType, modeFor(v_lngType), r_hMenu, r_lpstrXML);
}

}  // namespace qx::main
