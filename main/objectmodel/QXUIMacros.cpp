// QXUI's members for macros, the encyclopedia open, the conversions, the OSLC hovers, the output
// windows, the timing facility and the definition openers.
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Timing.h"
#include "main/macros/MacroInterrupts.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

constexpr qint32 kMacroCheckFailed = -1;  // QXUI_VLDMAC_MISSINGPROJECT
constexpr qint32 kMatrixBrowserMacro = 55912;
constexpr qint32 kTooManyMacroArguments = 8209;  // QXERR_TOOMANYARGUMENTS

QString macroToolName(const QString& fullName) { return QStringLiteral("MAC_") + fullName; }

// The open Encyclopedia of the main Application; 91 when there is none.
Encyclopedia& openEncyclopedia() {
  auto* app = objectModelState().gApplication.get();
  if (!app) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  auto* ency = qobject_cast<Encyclopedia*>(app->encyclopedia().get());
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *ency;
}

}  // namespace

qint32 QXUI::ValidateMacro(const QString& sMacroName) {
  try {
    return macroHost().ValidateMacro(macroToolName(sMacroName));
  } catch (const std::exception&) {
    return kMacroCheckFailed;
  }
}

qint32 QXUI::ExecuteMacro(const QString& sFullMacroName, const QString& sArgument) {
  try {
    QVariant argument = sArgument;
    const bool ran = macroHost().ExecuteMacro(macroToolName(sFullMacroName), sArgument.isEmpty() ? nullptr : &argument);
    return ran ? 0 : -1;
  } catch (const qx::com::ComError&) {
    // An automation client gets the macro's error itself (the runner showed it nobody).
    if (!macros::CurrentMacroCaller().isEmpty()) throw;
    return -1;  // the runner has told the user what went wrong
  } catch (const std::exception&) {
    return -1;
  }
}

qint32 QXUI::ExecuteMacroEx(const QString& sFullMacroName, QVariant& Arguments) {
  try {
    return macroHost().ExecuteMacro(macroToolName(sFullMacroName), Arguments.isValid() ? &Arguments : nullptr) ? 0
                                                                                                              : -1;
  } catch (const qx::com::ComError& e) {
    // A wrong argument count (8209) is the caller's fault: it gets the error as raised; so does
    // an automation client the macro's error.
    if (e.number() == MemberErrorNumber(kTooManyMacroArguments) || !macros::CurrentMacroCaller().isEmpty()) throw;
    return -1;
  } catch (const std::exception&) {
    return -1;
  }
}

qint32 QXUI::IsMacroProjectLoaded(const QString& sMacroProjectName) {
  try {
    return macroHost().IsMacroProjectLoaded(sMacroProjectName);
  } catch (const std::exception&) {
    return kMacroCheckFailed;
  }
}

qint32 QXUI::ExecuteSymMacro(const QString& sDgm, const QString& sArgument) {
  try {
    bool ok = true;
    if (!sDgm.isEmpty() && !sArgument.isEmpty()) macroHost().RunSymbolMacro(sDgm, sArgument, ok);
    return ok ? 0 : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

void QXUI::ShowMatrixBrowserOnOpen() {
  const QString show =
      notificationShell().ReadSetting(QStringLiteral("User Interface"), QStringLiteral("ShowMatrixBrowser"),
                                      QStringLiteral("F"));
  if (show != u"T") return;
  macroHost().ExecuteMacro(LocalString(kMatrixBrowserMacro));
}

qint32 QXUI::ShowOpenEncy(const QString& Path, bool bCreatable, bool bForceAutoCreate, qint32 lngForceEncyTypeTo,
                          qint32 lngOverrideFlags) {
  // True third: the override flags are used exactly as passed. The type is the main module's
  // copy; a change it makes does not come back.
  const bool opened = qxuiServiceCalls().BrowseOpenEncyclopedia(Path, bCreatable, true, bForceAutoCreate,
                                                                lngForceEncyTypeTo, lngOverrideFlags);
  return opened ? 0 : -1;
}

qint32 QXUI::RunOptimizedZWReaderConversion() {
  QString message;
  return openEncyclopedia().ConvertToLibnet(0, message) ? -1 : 0;
}

qint32 QXUI::RunOracleEntityXmlConversion() {
  QString message;
  return openEncyclopedia().ConvertToOracleEntityXml(0, message) ? -1 : 0;
}

void QXUI::ShowOSLCHover(qint32 hDgm, qint32 hSym, qint32 XPos, qint32 YPos) {
  qxuiServiceCalls().ShowOSLCLinkHover(hDgm, hSym, XPos, YPos);
}

void QXUI::ShowOSLCHoverForIdentifer(qint32 hIdentifer, qint32 XPos, qint32 YPos) {
  if (state().gContextMenuShowing) return;
  qxuiServiceCalls().ShowOSLCLinkHoverForIdentifier(hIdentifer, XPos, YPos);
}

void QXUI::CreateRecentOSLCMenuTitleAtIndex(qint32 nDiagramContext, qint32 nIndex) {
  qxuiServiceCalls().CreateOSLCLinkFromRecentItem(nDiagramContext, nIndex);
}

void QXUI::CloseAllVisibleDisplayWindows() {
  const QList<QWidget*> loaded = notificationShell().LoadedForms();
  QList<QPointer<QWidget>> forms(loaded.begin(), loaded.end());
  for (qsizetype i = forms.size() - 1; i >= 0; --i) {
    QWidget* form = forms[i];
    if (!form || !form->isVisible()) continue;
    const qint32 hwnd = qint32(qx::ui::handleOf(form));
    if (qx::ui::windowClassName(hwnd) != u"frmDisplay") continue;
    // A window that fails to close is left; the next one is tried.
    try {
      if (QXDockSystem* dock = mainWindowCalls().MainDock()) dock->DestroyPaneByhWnd(hwnd);
    } catch (const std::exception&) {
    }
    if (forms[i]) forms[i]->close();
    QCoreApplication::processEvents();
  }
}

void QXUI::PauseTimer(qint32 bPause) { StartStopTimer(bPause != 0); }

qint32 QXUI::QXCreateEditDefinition(qint32& lType, QString& sName) {
  return qxuiServiceCalls().CreateEditDefinition(lType, sName);
}

qint32 QXUI::QXCreateEditDefinitionInstance(qint32 v_lType, const QString& v_sName, qint32 v_l_ddidOrigin) {
  return qxuiServiceCalls().CreateEditDefinitionInstance(v_lType, v_sName, v_l_ddidOrigin);
}

}  // namespace qx::main
