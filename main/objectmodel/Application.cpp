/*
 * Implements the object through which clients reach the open encyclopedia, the IQXImf object,
 * internal data items, the status line and calls into the services engine and engine library. Each
 * instance takes a role when it is made, read from shared program state, and the role decides what
 * its destructor undoes. Members that need an encyclopedia go through one getter, which can run an
 * open postponed from start-up, but only for the instance that started the program. Values handed
 * back by the services engine travel in variants passed by reference and are converted to the
 * caller's types afterwards.
 */
#include "main/objectmodel/Application.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/ObjectHistoryPane.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppPath.h"
#include "main/objectmodel/ClientRegistry.h"
#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/MainModuleCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/imf/IQXImf.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/Pointer.h"

#include <QCoreApplication>
#include <QWidget>

namespace qx::main {


namespace {

// Object-model error numbers (QXModelerErrors) and their description strings.
constexpr qint32 QXERR_QXNOTRUNNING = 1024;
constexpr qint32 QXERR_OBJECTNOTFOUND = 1025;
// Texts are numbered apart from errors, and in the opposite order: error 1024 goes with text 101
// and error 1025 with text 100.
constexpr qint32 kNotRunningText = 101;
constexpr qint32 kObjectNotFoundText = 100;

// Internal data items.
constexpr qint32 kItemDefinitionCount = 1;
constexpr qint32 kItemDiagramCount = 2;
constexpr qint32 kItemQAReporting = 500;
constexpr qint32 kItemDirectCreate = 1000;
constexpr qint32 kItemInformation = 7777;
constexpr qint32 kItemCommandLine = 7778;
constexpr qint32 kItem7779 = 7779;
constexpr qint32 kItem7780 = 7780;
constexpr qint32 kItemWorkspacesOn = 7781;

// The information text of kind 4 and the longest text asked for.
constexpr qint32 kInfoTextKind = 4;
constexpr qint32 kInfoTextMax = 255;
// Room for the program file name that the IQXImf object writes.
constexpr qint32 kFileNameMax = 500;
// Working room left after a text that the engine library converts in place.
constexpr int kConversionRoom = 50;

// The program's own IQXImf object for each instance.
qx::com::Ptr<IQXImf> programImf() { return CreateIQXImf(); }

// Returns a reference to the one stored factory, so that setIQXImfFactory can replace it. It is
// created on first use and so does not depend on the order in which global objects are set up.
IQXImfFactory& imfFactory() {
  static IQXImfFactory factory = programImf;
  return factory;
}

std::shared_ptr<ApplicationOpens>& installedOpens() {
  static std::shared_ptr<ApplicationOpens> opens;
  return opens;
}

// A null installed object means the default, which forwards to the main module.
ApplicationOpens& opens() {
  static ApplicationOpens mainModule;
  return installedOpens() ? *installedOpens() : mainModule;
}

QString cutAtNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

bool endsWithSeparator(const QString& path) { return path.endsWith(u'/') || path.endsWith(u'\\'); }

// The services engine's Long result of a call.
qint32 servicesCall(const char* member, std::initializer_list<qx::com::Arg> args) {
  // A result that cannot be read as a number becomes 0, since toInt() gives 0 then. COM errors are
  // not caught here and reach the caller.
  return qx::com::call(EnsureServicesEngine(), member, args).toInt();
}

}  // namespace

IQXImfFactory setIQXImfFactory(IQXImfFactory factory) {
  // No factory: instances get no IQXImf object.
  if (!factory) factory = [] { return qx::com::Ptr<IQXImf>(); };
  // The previous factory goes back to the caller, who can install it again later. Instances
  // already made keep the object they have.
  return std::exchange(imfFactory(), std::move(factory));
}

qx::com::Ptr<IQXImf> NewInstanceIQXImf() { return imfFactory()(); }

IQXImf& heldImf(const qx::com::Ptr<IQXImf>& imf) { return wrapperOf<IQXImf>(qx::com::ObjectRef(imf)); }

bool ApplicationOpens::ReopenLastEncyclopedia(const QString& programFolder) {
  return mainModuleCalls().ReopenLastEncyclopedia(programFolder);
}

void ApplicationOpens::OpenEncyclopedia(const QString& programFolder) {
  // The arguments of start-up's own first open.
  mainModuleCalls().BrowseOpenEncyclopedia(programFolder, true, false, false, -1, 0);
}

// Passing null brings back the default opens. The previous object is returned, so a caller can
// restore it.
std::shared_ptr<ApplicationOpens> setApplicationOpens(std::shared_ptr<ApplicationOpens> o) {
  return std::exchange(installedOpens(), std::move(o));
}

// ---- creation and termination -------------------------------------------------------------

Application::Application() {
  ProgramState& s = state();
  const QString id = QString::number(identity());
  // The order of the tests matters: once a main instance exists, a new one is a client whatever
  // the other flag says. With neither a main instance nor one being made, this reference is what
  // started the program.
  if (objectModelState().gApplication) {
    m_role = Role::Client;
    WriteLog(QStringLiteral("Extern reference to QX initializing - another external reference - ") + id);
  } else if (s.gCreatingMainApplication) {
    m_role = Role::Main;
    WriteLog(QStringLiteral("Main Application object initializing - ") + id);
    InstallExceptionHandling();
  } else {
    m_role = Role::Starter;
    // Remembered so that DelayedEncyclopedia can tell this instance from others; no other identity
    // may run the postponed open.
    s.gInitiatorRef = identity();
    WriteLog(QStringLiteral("Extern reference to QX initializing - This ref started our application - ") + id);
  }
  try {
    // May throw, and C++ runs no destructor for an object whose constructor threw. What was
    // installed above therefore has to be undone in the catch block.
    m_objIQXImf = NewInstanceIQXImf();
  } catch (...) {
    // The instance is not made: the safety net goes with the main one that installed it.
    if (m_role == Role::Main) RemoveExceptionHandling();
    throw;
  }
  // Registered once it is complete: the registry never hands out a half-made instance.
  if (m_role != Role::Main) RegisterClient(identity(), this);
}

// A shared instance uses the caller's IQXImf object and is neither logged nor registered, which is
// why the destructor returns at once for this role.
Application::Application(qx::com::Ptr<IQXImf> sharedImf)
    : m_role(Role::Shared), m_objIQXImf(std::move(sharedImf)) {}

Application::~Application() {
  if (m_role == Role::Shared) return;
  // Termination never fails: every error here is dropped.
  try {
    if (m_role == Role::Main) {
      // Only the main instance's end takes the crash safety net away; clients come and go
      // while the program runs on.
      RemoveExceptionHandling();
      return;
    }
    // The entry goes with its instance in every case, also after the main one has gone.
    UnregisterClient(identity());
    ProgramState& s = state();
    // With the main instance gone nothing is logged, but the registry entry has been removed by
    // then.
    if (!objectModelState().gApplication) return;
    const QString id = QString::number(identity());
    if (s.gInitiatorRef == qint64(identity()))
      WriteLog(QStringLiteral("Extern reference to QX terminating - This ref started our application - ") + id);
    else
      WriteLog(QStringLiteral("Extern reference to QX terminating - ") + id);
  } catch (...) {
  }
}

// ---- the running gate, Encyclopedia, Interface, HostContainer -------------------------------

bool Application::CheckRunning() {
  if (!state().gAppRunning)
    RaiseError(QXERR_QXNOTRUNNING, QStringLiteral("Application.CheckRunning"), LocalString(kNotRunningText));
  // There is no false result: either the program runs and this is true, or the error above has
  // been raised.
  return true;
}

// The folder is passed as a function, so GetExePath() runs only if the postponed open really takes
// place.
qx::com::ObjectRef Application::encyclopedia() {
  return DelayedEncyclopedia(identity(), [this] { return GetExePath(); });
}

// Answers the open encyclopedia, or first runs the open postponed from start-up. That needs three
// things at once: start-up is complete, an open is still pending, and the caller is the instance
// that started the program. In other cases the result is whatever is open, possibly Nothing.
qx::com::ObjectRef Application::DelayedEncyclopedia(quint32 identity, const std::function<QString()>& programFolder) {
  ProgramState& s = state();
  if (objectModelState().gEncyclopedia) {
    // An encyclopedia opened some other way makes the pending open pointless; without this line it
    // could still run after that encyclopedia has been closed.
    s.gPendingEncyclopediaOpen = false;
    return qx::com::ObjectRef(objectModelState().gEncyclopedia);
  }
  if (s.gFullyStarted && s.gPendingEncyclopediaOpen && s.gInitiatorRef == qint64(identity)) {
    WriteLog(QStringLiteral("Now executing the delayed autoload of ency"));
    // Cleared before the open begins, so that a read of the encyclopedia during the open does not
    // start a second one, and a failed open is not tried again on the next read.
    s.gPendingEncyclopediaOpen = false;
    const QString folder = programFolder();
    // The opens report their own failures; the getter then answers Nothing.
    try {
      // The general open follows only when the last encyclopedia was not reopened. A COM error
      // from either is logged and dropped; other exceptions pass through.
      if (!opens().ReopenLastEncyclopedia(folder)) opens().OpenEncyclopedia(folder);
    } catch (const qx::com::ComError& e) {
      WriteLog(QStringLiteral("Delayed autoload of ency failed: %1 - %2").arg(e.number()).arg(e.description()));
    }
  }
  return qx::com::ObjectRef(objectModelState().gEncyclopedia);
}

// The running check comes first, so its error wins over an unknown name. The name is compared
// without regard to case, and a name other than iqximf raises the not-found error.
qx::com::ObjectRef Application::Interface(const QString& InterfaceName) {
  CheckRunning();
  if (InterfaceName.toLower() == u"iqximf") return qx::com::ObjectRef(m_objIQXImf);
  RaiseError(QXERR_OBJECTNOTFOUND, QStringLiteral("Application.Interface"), LocalString(kObjectNotFoundText));
}

qx::com::ObjectRef Application::hostContainer() { return qx::com::ObjectRef(EnsureHostContainer()); }

// ---- program, internal data and window members ----------------------------------------------

Encyclopedia& Application::openEncyclopedia() {
  encyclopedia();  // may start the delayed open
  Encyclopedia* ency = objectModelState().gEncyclopedia.get();
  // Callers get a reference, which cannot be null, so having no open encyclopedia must raise here.
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("Application"));
  return *ency;
}

QString Application::GetInternalDataString() {
  try {
    // The variant starts as a text and goes by reference for the engine to fill. The result may
    // have a NUL and leftover room after the text, hence the cut.
    QVariant text = QString();
    qx::com::call(EnsureServicesEngine(), "GetInfoText", {qx::com::byRef(text), kInfoTextKind, kInfoTextMax});
    return cutAtNul(text.toString());
  } catch (const qx::com::ComError&) {
    return QString();  // no text rather than an error: callers show it as it is
  }
}

// Returns 0 for an item answered here and -1 for an unknown one, leaving retValue as it was. Items
// 7779 and 7780 return the engine's own code, and their value is stored whatever that code is.
// Items that need an encyclopedia raise when none is open.
qint32 Application::GetInternalData(qint32 DataItem, QVariant& retValue) {
  const ProgramState& s = state();
  switch (DataItem) {
    case kItemDefinitionCount:
      retValue = openEncyclopedia().DefinitionCount();
      return 0;
    case kItemDiagramCount:
      retValue = openEncyclopedia().DiagramCount();
      return 0;
    case kItemQAReporting:
      retValue = QVariant::fromValue(qint16(s.gQAReporting ? 1 : 0));
      return 0;
    case kItemDirectCreate:
      retValue = openEncyclopedia().GetDirectCreate();
      return 0;
    case kItemInformation:
      retValue = GetInternalDataString();
      return 0;
    case kItemCommandLine:
      retValue = s.gCommandLine;
      return 0;
    case kItem7779:
    case kItem7780: {
      QVariant value = qint32(0);
      const qint32 rc = servicesCall(DataItem == kItem7779 ? "GetItem7779" : "GetItem7780", {qx::com::byRef(value)});
      retValue = qx::vb::CLng(value);
      return rc;
    }
    case kItemWorkspacesOn:
      retValue = s.gWorkspacesOn;
      return 0;
    default:
      return -1;
  }
}

// The 16-bit form of GetInternalData. The two text items, 7777 and 7778, have no case here and so
// answer -1.
qint32 Application::GetInternalDataInt(qint32 DataItem, qint16& retValue) {
  const ProgramState& s = state();
  switch (DataItem) {
    case kItemDefinitionCount:
    case kItemDiagramCount: {
      Encyclopedia& ency = openEncyclopedia();
      const qint32 count = DataItem == kItemDefinitionCount ? ency.DefinitionCount() : ency.DiagramCount();
      // Keeps the low 16 bits instead of raising on a large count: 40000 comes back as -25536 and
      // 70000 as 4464.
      retValue = qint16(quint16(quint32(count) & 0xFFFFu));
      return 0;
    }
    case kItemQAReporting:
      retValue = s.gQAReporting ? 1 : 0;
      return 0;
    case kItemDirectCreate:
      retValue = openEncyclopedia().GetDirectCreate() ? 1 : 0;
      return 0;
    case kItem7779:
    case kItem7780: {
      QVariant value = qint32(0);
      const qint32 rc = servicesCall(DataItem == kItem7779 ? "GetItem7779" : "GetItem7780", {qx::com::byRef(value)});
      retValue = qx::vb::CInt(value);
      return rc;
    }
    case kItemWorkspacesOn:
      retValue = s.gWorkspacesOn ? 1 : 0;
      return 0;
    default:
      return -1;
  }
}

// Just three of the readable items can be set; the others answer -1 and change nothing.
qint32 Application::SetInternalData(qint32 DataItem, QVariant& value) {
  switch (DataItem) {
    case kItemDirectCreate:
      openEncyclopedia().SetDirectCreate(qx::vb::CBool(value));
      return 0;
    case kItem7779:
      return servicesCall("SetItem7779", {qx::vb::CLng(value)});
    case kItem7780:
      return servicesCall("SetItem7780", {qx::vb::CLng(value)});
    default:
      return -1;
  }
}

// The first answer is kept for the life of the instance. Each source yields a folder that ends in
// a separator, so callers can append a file name directly.
QString Application::GetExePath() {
  if (!m_strExePath.isEmpty()) return m_strExePath;
  const QString registered = GetAppPath();
  if (!registered.isEmpty()) {
    m_strExePath = endsWithSeparator(registered) ? registered : registered + u'/';
    return m_strExePath;
  }
  // No program folder registered: the program file the IQXImf object names, else the folder
  // of the running program.
  if (m_objIQXImf) m_strExePath = ImfProgramFolder(m_objIQXImf);
  // Also reached when the name from the IQXImf object held no separator, as ImfProgramFolder then
  // gives an empty text. Qt's folder has no closing slash, so one is added.
  if (m_strExePath.isEmpty()) m_strExePath = QCoreApplication::applicationDirPath() + u'/';
  return m_strExePath;
}

QString Application::ImfProgramFolder(const qx::com::Ptr<IQXImf>& imf) {
  QString name;
  heldImf(imf).QXGetQXFileName(name, kFileNameMax);
  const QString file = cutAtNul(name);
  // Either kind of slash may come last. For C:\QX\qx.exe the last one is at 5 and left(6) gives
  // C:\QX\; with none, -1 + 1 = 0 gives an empty text.
  const qsizetype last = qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
  return file.left(last + 1);
}

void Application::ResetPanelBackGround(qint32& Panel) { ResetStatusPanelColours(Panel); }

void Application::WriteStatusLineEx(qint32 Panel, QString& TextToShow, qint32 BackColor, qint32 ForeColor) {
  SetStatusPanelTextEx(Panel, TextToShow, BackColor, ForeColor);
}

void Application::WriteStatusLine(QString& TextToShow) {
  // Panel 1 may still have colours set through WriteStatusLineEx, so they are reset before the
  // plain text is shown.
  ResetStatusPanelColours(1);
  SetStatusPanelText(1, TextToShow);
}

void Application::BrowserRefresh() {
  // Each refresh has its own guard, so a COM error in one does not keep the later ones from
  // running.
  qx::com::ignoreComError([] { mainModuleCalls().RefreshViewBrowsers(); });
  const ProgramState& s = state();
  QWidget* browser = s.gClassicExplorerLoaded ? s.gClassicExplorerForm.data() : nullptr;
  if (!browser) return;
  qx::com::ignoreComError([&] { paneOf<ClassicExplorerPane>(browser).RefreshAllTabs(); });
  qx::com::ignoreComError([&] { paneOf<ClassicExplorerPane>(browser).RefreshDetail(); });
}

void Application::ShowWindowFrame(qint32& lShow) {
  CheckImfResult(heldImf(m_objIQXImf).QXShowWindowFrame(lShow));
}

void Application::InvokeQXHelp(qint32& lngHelpID) {
  // The command takes only its own number, so the help topic has to be in shared state before the
  // command runs.
  state().gHelpContext = lngHelpID;
  qint32 command = 173;  // the help command
  mainModuleCalls().ExecuteMenuCommand(command);
}

qint16 Application::mousePointer() const { return qx::ui::screenMousePointer(); }

void Application::setMousePointer(qint16 pointer) { qx::ui::setScreenMousePointer(pointer); }

// Tells whether start-up is done, not whether a window shows; setVisible(false) does not by itself
// change this answer, and setVisible(true) does nothing.
bool Application::visible() const { return state().gStartupDone; }

void Application::setVisible(bool visible) {
  // The main window's tick logs the request and unloads the window.
  if (!visible) state().gShutdownRequested = true;
}

// ---- services engine pass-throughs -------------------------------------------------------

qint32 Application::SetActiveCR(const QString& v_strCRID) {
  QVariant rc = qint32(0);
  const qint32 result = servicesCall("SetActiveCR", {v_strCRID, qx::com::byRef(rc)});
  // The open object-history pane hears of the change request whatever the engine answered.
  if (state().gObjectHistoryPaneOpen) {
    QXDockSystem& dock = *mainWindowCalls().MainDock();
    const qint32 paneId = dock.FindLastPaneByType(PaneTypeObjectHistory);
    // Panes are looked up by their number with "ID" after it, so pane 12 has the key 12ID.
    QWidget* pane = dock.GetFormByPaneId(QString::number(paneId) + QStringLiteral("ID"));
    paneOf<ObjectHistoryPane>(pane).ActiveCRChanged(v_strCRID);
  }
  return result;
}

qint32 Application::GetRefByXml(qint32 lddId, QString& strXML) {
  QVariant xml = strXML;
  const qint32 result = servicesCall("GetRefByXml", {lddId, qx::com::byRef(xml)});
  strXML = xml.toString();
  return result;
}

qint32 Application::ShowPenPicker(qint32 bShowColor, qint32 wStartStyle, qint32 dwStartColor, qint32& bCancel,
                                  qint32& lRetStyle, qint32& dwRetColor) {
  QVariant cancel = bCancel, style = lRetStyle, colour = dwRetColor;
  const qint32 result = servicesCall("ShowPenPicker", {bShowColor, wStartStyle, dwStartColor, qx::com::byRef(cancel),
                                                       qx::com::byRef(style), qx::com::byRef(colour)});
  // The three values are copied back whatever the result code is, so the caller's variables are
  // overwritten even after a cancel.
  bCancel = qx::vb::CLng(cancel);
  lRetStyle = qx::vb::CLng(style);
  dwRetColor = qx::vb::CLng(colour);
  return result;
}

qint32 Application::ShowPenPicker2(qint32 bShowColor, qint32 wStartStyle, qint32 dwStartColor,
                                   bool bStartColorEnabled, qint32& bCancel, qint32& lRetStyle, qint32& dwRetColor,
                                   bool& bColorEnabled) {
  QVariant cancel = bCancel, style = lRetStyle, colour = dwRetColor;
  // The flag goes to the engine as a Long, -1 for true and 0 for false, and on the way back any
  // nonzero value counts as true.
  QVariant enabled = qint32(bColorEnabled ? -1 : 0);
  const qint32 result =
      servicesCall("ShowPenPicker2", {bShowColor, wStartStyle, dwStartColor, bStartColorEnabled, qx::com::byRef(cancel),
                                      qx::com::byRef(style), qx::com::byRef(colour), qx::com::byRef(enabled)});
  bCancel = qx::vb::CLng(cancel);
  lRetStyle = qx::vb::CLng(style);
  dwRetColor = qx::vb::CLng(colour);
  bColorEnabled = qx::vb::CLng(enabled) != 0;
  return result;
}

qint32 Application::ExecuteSimpleSearch(QString& strOutput, const QString& strSearchText, qint16 iClassFilter) {
  // The engine takes the search text in the 8-bit code page, which is UTF-8 here: the text
  // goes as it is.
  QVariant output = strOutput;
  const qint32 result = servicesCall("ExecuteSimpleSearch", {qx::com::byRef(output), strSearchText, iClassFilter});
  strOutput = output.toString();
  return result;
}

qint32 Application::FreeIOAllocatedBSTR(QString& strXML) {
  QVariant text = strXML;
  const qint32 result = servicesCall("FreeIOAllocatedBSTR", {qx::com::byRef(text)});
  strXML = text.toString();
  return result;
}

// ---- engine library pass-throughs ---------------------------------------------------------

bool Application::IsBidiDirectionalLanguageVersion() {
  // The function is found by name and its type is written by hand, so it must match the library's
  // own signature; the compiler cannot check it.
  return engineLibraryFunction<qint16 (*)()>("bIsBiDirectionalLanguageVersion")() != 0;
}

bool Application::IsRightToLeftTextDirection(const QString& value) {
  // The bytes stay in a local variable because the library gets a plain pointer into them, which
  // must hold for the whole call.
  QByteArray text = value.toUtf8();
  return engineLibraryFunction<qint16 (*)(char*, qint32)>("bIsRightToLeftTextDir")(text.data(), 0) != 0;
}

void Application::ConvertFromLeftToRight(QString& value) {
  // The text with working room after it; the library converts in place within that room and the
  // result ends at its first NUL, so none of the room comes back.
  QByteArray text = value.toUtf8();
  // Counted in UTF-8 bytes before the room is added: 3 bytes grow to 54, with 50 of room and one
  // closing NUL. If the library leaves no NUL at all, the result is cut to this first length.
  const qsizetype length = text.size();
  text.append(kConversionRoom + 1, '\0');
  engineLibraryFunction<void (*)(char*)>("ConvertFromLtrToRtlForExplorerTree")(text.data());
  const qsizetype end = text.indexOf('\0');
  value = QString::fromUtf8(text.constData(), end < 0 ? length : end);
}

// ---- Kestor credentials --------------------------------------------------------------------

bool Application::setKestorCredentials(const QString& sURL, const QString& sID, const QString& sPwd) {
  // The three values live in program state and not in the instance, so getKestorCredentials on
  // another instance reads the same ones.
  ProgramState& s = state();
  s.gKestorServerURL = sURL;
  s.gKestorUserID = sID;
  s.gKestorPassword = sPwd;
  return false;
}

bool Application::getKestorCredentials(QString& sURL, QString& sID, QString& sPwd) {
  const ProgramState& s = state();
  sURL = s.gKestorServerURL;
  sID = s.gKestorUserID;
  sPwd = s.gKestorPassword;
  return false;
}

}  // namespace qx::main
