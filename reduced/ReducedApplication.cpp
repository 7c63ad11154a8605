/*
 * Implements the automation root that clients create, together with the one main instance the
 * program makes for itself. Client instances enter themselves in the shared reducedState() when
 * constructed and leave it when destroyed, while the main instance stays out of that list. Calls
 * with an effect read or set the shared ProgramState, or pass on to the status line, tool state
 * and command helpers, so two instances see the same program. The instance's own data is its
 * identity number and the cached program folder.
 */
#include "reduced/ReducedApplication.h"
#include "reduced/ReducedState.h"

#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/MainModuleCalls.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/MenuToolStates.h"

#include "platform/com/ComError.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/Conversions.h"

#include <QCoreApplication>
#include <QDir>

namespace qx::main::reduced {
namespace {

constexpr qint32 kNotRunning = 1024;
constexpr qint32 kMenuToolNotFound = 8211;
constexpr qint32 kMenuToolNotFoundText = 365;
constexpr qint32 kItemQAReporting = 500;
constexpr qint32 kItemCommandLine = 7778;
constexpr qint32 kItemWorkspaces = 7781;
constexpr qint32 kHelpCommand = 173;

// The constructor and the destructor must build the key the same way, since it is both the entry
// in clientInstances and the value compared with startingClient.
QString key(const Application* app) { return QString::number(app->identity()); }

}  // namespace

// The static is built on the first call, so the state is ready for whichever Application is
// constructed first.
ReducedState& reducedState() {
  static ReducedState s;
  return s;
}

// There are three cases. With gApplication set, this is a further client; without it and outside
// gCreatingMainApplication, this is the client that started the program; during
// gCreatingMainApplication it is the main instance, which is neither listed nor logged.
Application::Application() {
  ReducedState& r = reducedState();
  if (r.gApplication) {
    r.clientInstances.insert(key(this), this);
    WriteLog(QStringLiteral("Extern reference to QX initializing - another external reference - ") + key(this));
  } else if (!state().gCreatingMainApplication) {
    r.clientInstances.insert(key(this), this);
    // Kept after this client is gone, so that the destructor can tell the starting client from
    // later ones in the log.
    r.startingClient = key(this);
    WriteLog(QStringLiteral("Extern reference to QX initializing - This ref started our application - ") + key(this));
  }
}

Application::~Application() {
  ReducedState& r = reducedState();
  // An instance that was never entered, such as the main one, has nothing to remove and ends
  // without a log line.
  if (!r.clientInstances.remove(key(this))) return;
  const bool starter = key(this) == r.startingClient;
  WriteLog((starter ? QStringLiteral("Extern reference to QX terminating - This ref started our application - ")
                    : QStringLiteral("Extern reference to QX terminating - ")) +
           key(this));
}

// The result is true or an exception, never false, so callers such as Interface need not look at
// it.
bool Application::CheckRunning() const {
  if (state().gAppRunning) return true;
  throw qx::com::ComError(kNotRunning, QStringLiteral("qx not initialized"), QStringLiteral("Application.CheckRunning"));
}

qint32 Application::GetInternalData(qint32 DataItem, QVariant& retValue) {
  const ProgramState& s = state();
  switch (DataItem) {
    case kItemQAReporting:
      // The flag goes in as a 16-bit 1 or 0 and not as a bool, which matches what
      // GetInternalDataInt gives for the same item.
      retValue = QVariant::fromValue<qint16>(s.gQAReporting ? 1 : 0);
      return 0;
    case kItemCommandLine:
      retValue = s.gCommandLine;
      return 0;
    case kItemWorkspaces:
      retValue = s.gWorkspacesOn;
      return 0;
    default:
      return -1;
  }
}

// The command line (7778) is text and has no 16-bit form, so here it ends in -1 with retValue
// untouched, like an unknown item.
qint32 Application::GetInternalDataInt(qint32 DataItem, qint16& retValue) {
  const ProgramState& s = state();
  if (DataItem == kItemQAReporting) {
    retValue = s.gQAReporting ? 1 : 0;
    return 0;
  }
  if (DataItem == kItemWorkspaces) {
    retValue = s.gWorkspacesOn ? 1 : 0;
    return 0;
  }
  return -1;
}

qint32 Application::SetInternalData(qint32, QVariant&) { return -1; }

QString Application::GetExePath() {
  if (m_exePath.isEmpty()) {
    const QString separator = QDir::separator();
    m_exePath = GetAppPath() + separator;
    // An empty GetAppPath leaves just the separator in m_exePath, for example "\" on Windows; the
    // folder of the running executable is taken then.
    if (m_exePath == separator) m_exePath = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + separator;
  }
  return m_exePath;
}

void Application::ResetPanelBackGround(qint32& Panel) { ResetStatusPanelColours(Panel); }

void Application::WriteStatusLineEx(qint32 Panel, QString& TextToShow, qint32 BackColor, qint32 ForeColor) {
  SetStatusPanelTextEx(Panel, TextToShow, BackColor, ForeColor);
}

void Application::WriteStatusLine(QString& TextToShow) {
  // Colours that an earlier WriteStatusLineEx put on panel 1 are reset first, so that plain text
  // does not appear in them.
  ResetStatusPanelColours(1);
  SetStatusPanelText(1, TextToShow);
}

// The arguments of this group are not read, so 0 comes back even for a macro or menu name that
// does not exist.
qint32 Application::AssignBMPtoMacroItem(const QString&, const QString&) { return 0; }
qint32 Application::AssignHelpIDtoMacroItem(const QString&, qint32) { return 0; }
qint32 Application::AssignHelpIDtoMacroItemEx(const QString&, qint32, const QString&) { return 0; }
qint32 Application::InsertMacroItemInMenuEx(const QString&, const QString&, const QString&, const QString&,
                                            const QString&, bool) {
  return 0;
}
qint32 Application::InsertMacroItemInMenu(const QString&, const QString&, const QString&, const QString&) { return 0; }
qint32 Application::RemoveItemFromMenu(const QString&, const QString&) { return 0; }
qint32 Application::CreatePopUpMenu(const QString&, const QString&) { return 0; }
qint32 Application::RemovePopUpMenu(const QString&) { return 0; }
qint32 Application::InsertPopupMenuItemInMenu(const QString&, const QString&, const QString&) { return 0; }
qint32 Application::InsertPopupMenuItemInMenuEx(const QString&, const QString&, const QString&, bool) { return 0; }
qint32 Application::SetSeparatorBefore(const QString&, const QString&, const QVariant&) { return 0; }

// Tool states as the main program's Application marks them.
bool Application::ShowMenu(const QString& v_strMenuID, bool v_blnVisible) { return ShowMenuTool(v_strMenuID, v_blnVisible); }
bool Application::EnableMenu(const QString& v_strMenuID, bool v_blnEnabled) {
  return EnableMenuTool(v_strMenuID, v_blnEnabled);
}
bool Application::CheckMenu(const QString& v_strMenuID, bool v_blnChecked) {
  return CheckMenuTool(v_strMenuID, v_blnChecked);
}
bool Application::CheckMenuIsChecked(const QString& v_strMenuID) { return MenuToolIsChecked(v_strMenuID); }

qx::com::ObjectRef Application::GetToolBarExtensionTool(const QString& v_strExtensionGUID,
                                                        const QVariant& v_lngExtensionToolID) {
  return ExtensionToolOf(v_strExtensionGUID, v_lngExtensionToolID);
}

QString Application::GetToolBarExtensionToolName(const QString& v_strExtensionGUID,
                                                 const QVariant& v_lngExtensionToolID) {
  // The tool id is converted to a 32-bit number here, whereas GetToolBarExtensionTool hands the
  // variant on as it came.
  return GetExtensionToolKey(v_strExtensionGUID, qx::vb::CLng(v_lngExtensionToolID));
}

qx::com::ObjectRef Application::Interface(const QString&) {
  // This throws 1024 while gAppRunning is false, so the 1025 below can only be reached with that
  // flag set.
  CheckRunning();
  throw qx::com::ComError(1025, QStringLiteral("invalid interface"), QStringLiteral("Application.Interface"));
}

void Application::ShowWindowFrame(qint32&) {}

qint16 Application::mousePointer() const { return qx::ui::screenMousePointer(); }
void Application::setMousePointer(qint16 pointer) { qx::ui::setScreenMousePointer(pointer); }

// Answers from the start-up flag and not from the window, so a hidden or minimised window does not
// change it.
bool Application::visible() const { return state().gStartupDone; }

// True changes nothing: it does not withdraw a close already requested. False only sets the flag,
// so the client's call returns before the window starts to unload.
void Application::setVisible(bool visible) {
  // The main window's next tick unloads it.
  if (!visible) state().gShutdownRequested = true;
}

void Application::ExecuteMenubyName(QString& strName) {
  qx::com::Ptr<QXToolbarTool> tool;
  try {
    tool = MainTool(strName);
  } catch (const qx::com::ComError&) {
  }
  // A lookup that raised and one that found nothing both arrive here with an empty tool, so the
  // client gets the same error number for either.
  if (!tool)
    RaiseError(kMenuToolNotFound, QStringLiteral("Application.ExecuteMenubyName"),
               LocalString(kMenuToolNotFoundText) + strName);
}

void Application::InvokeQXHelp(qint32& lngHelpID) {
  // The context is stored before the command starts, because the call below passes only the
  // command number.
  state().gHelpContext = lngHelpID;
  qint32 command = kHelpCommand;
  mainModuleCalls().ExecuteMenuCommand(command);
}

}  // namespace qx::main::reduced
