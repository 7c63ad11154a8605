// The IMF engine object: its self-check, engine commands and their states, the frame window, the IMF mode
// word, undo and caching settings, wait cursors and the view browser's delete.
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/sql/SqlDialect.h"

#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QWidget>

namespace qx::engine {

using namespace imf;

namespace {

// The on/off pairs of QXSetIMFMode and the bit of the mode word each one switches.
struct ModePair {
  qint32 on, off, bit;
};
constexpr ModePair kModePairs[] = {
    {1, 2, kModeWait},
    {4, 8, kModeRefresh},
    {16, 32, kModeAppEnabled},
    {64, 128, kModeWaitEnabled},
    {256, 512, kModeAutoForeignKeys},
    {1024, 2048, kModeDictionaryUpdate},
    {65536, 131072, kModeDuplicateCheck},
    {262144, 524288, kModeMirror},
    {16777216, 33554432, kModeRepositoryRefresh},
    {67108864, 134217728, kModeAppEnableCount},
    {268435456, 536870912, kModeRefreshCount},
};

// A menu id as text: "QXIDM_310" or "310".
qint32 commandOf(const QString& text, bool* ok) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1String("QXIDM_"), Qt::CaseInsensitive)) t = t.mid(6);
  return t.toInt(ok);
}

QWidget* frame() { return session().frameWindow ? qx::ui::windowFromHandle(qx::ui::HWND(session().frameWindow)) : nullptr; }

bool haveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

qint32 ImfEngine::impl_QXExecuteMenuCommand(qint32 iCommand) { return EngineMenus::instance().execute(iCommand); }

qint32 ImfEngine::impl_QXGetMenuCommandState(qint32 iCommand, qint32& lpbEnabledRet) {
  EngineMenus& menus = EngineMenus::instance();
  lpbEnabledRet = flag(menus.ownsCommand(iCommand) && menus.isEnabled(iCommand));
  return menus.ownsCommand(iCommand) ? IME_OK : IME_INVALIDVALUE;
}

qint32 ImfEngine::impl_QXUpdateEditDialogsMenuItems() {
  EngineMenus& menus = EngineMenus::instance();
  if (!menus.mainMenu()) return IME_ERROR;  // the engine has not built its menus yet
  menus.updateEditDialogs();
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsMenuSelectable(const QString& v_strMenuID, qint32& r_lngResult) {
  bool ok = false;
  const qint32 command = commandOf(v_strMenuID, &ok);
  r_lngResult = flag(!ok || EngineMenus::instance().isEnabled(command));
  return IME_OK;
}

qint32 ImfEngine::impl_QXIsMacroExecutable(const QString& v_strMacroID, qint32& r_lngResult) {
  Q_UNUSED(v_strMacroID);  // the engine puts no condition on macros
  r_lngResult = 1;
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetFrameWindow(qint32& lphWndFrameRet) {
  lphWndFrameRet = session().frameWindow;
  return lphWndFrameRet ? IME_OK : IME_NULLHANDLE;
}

qint32 ImfEngine::impl_QXShowWindowFrame(qint32 dwCmdShow) {
  if (dwCmdShow < 0 || dwCmdShow > 11) return IME_INVALIDVALUE;
  if (!session().frameWindow) return IME_NULLHANDLE;
  session().frameShowState = dwCmdShow;
  QWidget* w = frame();
  if (!w) return IME_OK;
  switch (dwCmdShow) {
    case 0: w->hide(); break;
    case 2: case 6: case 7: case 11: w->showMinimized(); break;
    case 3: w->showMaximized(); break;
    case 4: case 5: case 8: w->show(); break;
    default: w->showNormal(); break;
  }
  return IME_OK;
}

qint32 ImfEngine::impl_QXGetWindowStatusFrame(qint32& lpdwWndStatus) {
  QWidget* w = frame();
  if (!w) {
    lpdwWndStatus = session().frameShowState;
    return session().frameWindow ? IME_OK : IME_NULLHANDLE;
  }
  lpdwWndStatus = !w->isVisible() ? 0 : w->isMinimized() ? 2 : w->isMaximized() ? 3 : 1;
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetFocusFrame() {
  QWidget* w = frame();
  if (!w) return session().frameWindow ? IME_OK : IME_NULLHANDLE;
  w->raise();
  w->activateWindow();
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetIMFMode(qint32 dwIMFMode) {
  for (const ModePair& p : kModePairs) {
    if (dwIMFMode == p.on) {
      session().imfMode |= p.bit;
      return IME_OK;
    }
    if (dwIMFMode == p.off) {
      session().imfMode &= ~p.bit;
      return IME_OK;
    }
  }
  return IME_INVALIDVALUE;  // one mode command per call
}

qint32 ImfEngine::impl_QXGetIMFMode(qint32& lpdwIMFModeRet) {
  lpdwIMFModeRet = session().imfMode;
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetIMFCachingNumber(qint32 wNumber) {
  session().cachingNumber = wNumber;
  return IME_OK;
}

qint32 ImfEngine::impl_QXDisableUndo(qint32& lpdwUndoFSRet, qint32& lpwUndoFPRet) {
  lpdwUndoFSRet = session().undoFileSetting;
  lpwUndoFPRet = session().undoFilePosition;
  session().undoFileSetting = session().undoFilePosition = 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXRestoreUndoFileSetting(qint32 wUndoFP, qint32 dwUndoFS) {
  session().undoFilePosition = wUndoFP;
  session().undoFileSetting = dwUndoFS;
  return IME_OK;
}

qint32 ImfEngine::impl_QXReAssertWaitCursorIfNeeded() {
  // The engine is busy only inside its own calls, so between calls nothing needs the cursor.
  return IME_OK;
}

qint32 ImfEngine::impl_QXViewSetCursorWait(const QString& lpszFileName, qint32 iLineNbr) {
  Q_UNUSED(lpszFileName);
  Q_UNUSED(iLineNbr);
  if (session().waitCursors++ == 0 && haveGui()) QApplication::setOverrideCursor(Qt::WaitCursor);
  return IME_OK;
}

qint32 ImfEngine::impl_QXViewResetCursorWait(const QString& lpszFileName, qint32 iLineNbr) {
  Q_UNUSED(lpszFileName);
  Q_UNUSED(iLineNbr);
  if (session().waitCursors == 0) return IME_OK;  // an unmatched reset is harmless
  if (--session().waitCursors == 0 && haveGui()) QApplication::restoreOverrideCursor();
  return IME_OK;
}

qint32 ImfEngine::impl_QXViewBrowserDeleteObject(qint32 iMajorType, qint32 iMinorType, qint32 ddId,
                                                 const QString& lpszName, qint32& plFlags) {
  Q_UNUSED(lpszName);
  plFlags = 0;
  if (!ency()) return kNoEncyclopedia;
  Item item;
  Error err;
  if (!ency()->store().read(ddId, &item, &err)) return code(err);
  if (item.itemClass != iMajorType || item.type != iMinorType) return IME_BADOBJECTCLASS;
  if (!confirmDeleteOfDefinitionInUse(ddId)) return IME_NOPERMISSION;  // the user kept it
  const qint32 h = state().openDefinition(ddId, true, &err);
  if (h <= 0) return code(err);
  if (!state().deleteDefinitionDeep(h, &err)) {
    state().closeDefinition(h);
    return code(err, IME_DEFFINDFAILED, IME_DEFDELFAILED);
  }
  notifyDeletedObject(ddId);
  return IME_OK;
}

qint32 ImfEngine::impl_QXSetXMLImportState(bool bState) {
  session().xmlImport = bState;
  return IME_OK;
}

// The engine's self-check: the store's integrity (SQLite's own check of the file; a server
// database keeps its own) and the metamodel the encyclopedia keeps, read and checked again as at
// opening. IME_OK when both hold, IME_ERROR otherwise.
qint32 ImfEngine::impl_QXIMFCheck() {
  if (!ency()) return kNoEncyclopedia;
  EncyConnection& c = ency()->connection();
  Error e;
  if (c.dialect().kind() == SqlDialect::SQLite &&
      c.value(QStringLiteral("PRAGMA integrity_check(1)"), {}, &e).toString() != QLatin1String("ok"))
    return IME_ERROR;
  const QVariant xml = c.value(QStringLiteral("SELECT Xml FROM MetaModel WHERE Id = 1"), {}, &e);
  if (!xml.isValid()) return IME_ERROR;
  return MetamodelLoader::loadText(xml.toString(), QStringLiteral("check"), &e) ? IME_OK : IME_ERROR;
}

}  // namespace qx::engine
