// Dizuv: the lifecycle and the members shared with Application.
#include "main/objectmodel/Dizuv.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/AutomationServer.h"

#include "platform/com/ComError.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QPointer>

namespace qx::main {
namespace {

constexpr qint32 QXERR_QXNOTRUNNING = 1024;
constexpr qint32 QXERR_OBJECTNOTFOUND = 1025;
constexpr qint32 kNotStartedText = 324;
constexpr qint32 kObjectNotFoundText = 100;

// Item numbers understood by the two internal-data members: 500 is answered here when read, 1000
// is the one item that can be written, and 7779 and 7780 are refused when read.
constexpr qint32 kItemQAReporting = 500;
constexpr qint32 kItemDirectCreate = 1000;
constexpr qint32 kItem7779 = 7779;
constexpr qint32 kItem7780 = 7780;

// The process id of a peer on the automation server's bus; 0 when the bus does not tell.
qint64 peerProcessId(qx::com::remote::Endpoint* endpoint, const QString& peer) {
  // An empty peer means the call did not come over the bus, so there is no process to ask for.
  if (!endpoint || peer.isEmpty()) return 0;
  QDBusConnectionInterface* bus = endpoint->connection().interface();
  if (!bus) return 0;
  const QDBusReply<uint> pid = bus->servicePid(peer);
  // The bus reports an unsigned 32-bit id; the 64-bit result holds its whole range without turning
  // negative.
  return pid.isValid() ? qint64(pid.value()) : 0;
}

// Makes the wording for log lines. An id of 0 means unknown and is left out, so the text then ends
// with the peer's name.
QString describePeer(const QString& peer, qint64 pid) {
  if (peer.isEmpty()) return QStringLiteral("the program itself");
  QString text = QStringLiteral("the automation client ") + peer;
  if (pid != 0) text += QStringLiteral(" (process %1)").arg(pid);
  return text;
}

// The main window's unload, which ends the program; its failure is logged (a release never
// fails).
void unloadMainWindow() {
  try {
    shutdownCalls().UnloadMainForm();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("Dizuv: the main window could not be unloaded: %1 - %2").arg(e.number()).arg(e.description()));
  }
}

}  // namespace

// ---- creation and termination -------------------------------------------------------------

Dizuv::Dizuv() {
  ObjectModelState& s = objectModelState();
  // Checked before any other work. An error raised in a constructor means the destructor never
  // runs, so a refused creation cannot set off the program close in ~Dizuv.
  if (s.gStartupAborted)
    RaiseError(QXERR_QXNOTRUNNING, QStringLiteral("Dizuv.Initialize"), LocalString(kNotStartedText));
  const QString id = QString::number(identity());
  // Only the log text depends on this test; both cases go on to build the object in the same way.
  if (!objectModelState().gApplication)
    WriteLog(QStringLiteral("1 - Extern reference to QX initializing - Dizuv - This ref started our application - ") + id);
  else
    WriteLog(QStringLiteral("2 - Extern reference to QX initializing - Dizuv - another external reference - ") + id);
  if (qx::com::remote::Endpoint* endpoint = AutomationEndpoint()) {
    m_creatorPeer = endpoint->currentPeer();
    // The process id is asked for now, while the peer is on the bus; once it has left, the bus may
    // no longer be able to tell. The destructor reuses the stored value.
    m_creatorPid = peerProcessId(endpoint, m_creatorPeer);
    if (!m_creatorPeer.isEmpty())
      WriteLog(QStringLiteral("Dizuv %1 created by %2").arg(id, describePeer(m_creatorPeer, m_creatorPid)));
  }
  m_objIQXImf = NewInstanceIQXImf();
  // The shared Application is built on the same engine interface that Dizuv_Interface hands out,
  // so m_objIQXImf has to be set first.
  m_shared = qx::com::makePtr<Application>(m_objIQXImf);
}

// Releasing this object closes the program, unless it is ending already. Destructors are noexcept
// by default, so an error that escaped the catch-all would terminate the process.
Dizuv::~Dizuv() {
  // Termination never fails: every error here is dropped.
  try {
    ProgramState& s = state();
    qx::com::remote::Endpoint* endpoint = AutomationEndpoint();
    const QString peer = endpoint ? endpoint->currentPeer() : QString();
    // When the creator is also the releaser, its stored id is used without asking the bus. For
    // example, a client that created the object and then quit is still logged with its process
    // number.
    const qint64 pid = peer == m_creatorPeer ? m_creatorPid : peerProcessId(endpoint, peer);
    const QString id = QString::number(identity());
    // Without this exit, objects given back during the shutdown would start the unload of the main
    // window a second time.
    if (AutomationServerStopping() || s.processEnding) {
      // The program ends already: the server gives back what its clients held.
      WriteLog(QStringLiteral("Dizuv %1 released as the program ends").arg(id));
      return;
    }
    WriteLog(QStringLiteral("Dizuv %1 released by %2: the program closes").arg(id, describePeer(peer, pid)));
    // Set before the unload, which may run at once below, so that the flag is already there for
    // code that runs during it.
    if (!s.gStartupDone) objectModelState().gShutdownDuringStartup = true;
    // No peer means the release came from inside the program, so no automation call is in progress
    // and the window can be unloaded directly.
    if (peer.isEmpty()) {
      unloadMainWindow();
    } else {
      // Released by a call or the departure of a peer, inside the automation server: the
      // unload (which stops that server) waits until the server has finished with it. A server
      // that has stopped meanwhile was stopped by the program's end.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [server = QPointer<qx::com::remote::Endpoint>(endpoint)] {
            if (server) unloadMainWindow();
          },
          Qt::QueuedConnection);
    }
  } catch (...) {
  }
}

// ---- members shared with Application --------------------------------------------------------

qint32 Dizuv::Dizuv_GetInternalData(qint32 DataItem, QVariant& retValue) {
  switch (DataItem) {
    case kItemQAReporting:
      // The answer is the text "True" or "False", not a boolean, so callers have to compare
      // strings.
      retValue = commandLineOptions().gQAReporting ? QStringLiteral("True") : QStringLiteral("False");
      return 0;
    case kItem7779:
    case kItem7780:
      return -1;
    default:
      return m_shared->GetInternalData(DataItem, retValue);
  }
}

// Only item 1000 is passed on. Writing any other number returns -1 and leaves value alone; item
// 500, for example, can be read but not written.
qint32 Dizuv::Dizuv_SetInternalData(qint32 DataItem, QVariant& value) {
  return DataItem == kItemDirectCreate ? m_shared->SetInternalData(DataItem, value) : -1;
}

QString Dizuv::Dizuv_GetExePath() { return Application::ImfProgramFolder(m_objIQXImf); }

// From here on, most members hand their arguments straight to the Application in m_shared and
// return its result, with no checks of their own. A change of behaviour in Application therefore
// shows up here too.
void Dizuv::Dizuv_ResetPanelBackGround(qint32& Panel) { m_shared->ResetPanelBackGround(Panel); }

void Dizuv::Dizuv_WriteStatusLineEx(qint32 Panel, QString& TextToShow, qint32 BackColor, qint32 ForeColor) {
  m_shared->WriteStatusLineEx(Panel, TextToShow, BackColor, ForeColor);
}

void Dizuv::Dizuv_WriteStatusLine(QString& TextToShow) { m_shared->WriteStatusLine(TextToShow); }

void Dizuv::Dizuv_BrowserRefresh() { m_shared->BrowserRefresh(); }

qint32 Dizuv::Dizuv_AssignBMPtoMacroItem(const QString& MacroName, const QString& BmpFileName) {
  return m_shared->AssignBMPtoMacroItem(MacroName, BmpFileName);
}

qint32 Dizuv::Dizuv_AssignHelpIDtoMacroItem(const QString& MacroName, qint32 HelpId) {
  return m_shared->AssignHelpIDtoMacroItem(MacroName, HelpId);
}

qint32 Dizuv::Dizuv_AssignHelpIDtoMacroItemEx(const QString& MacroName, qint32 HelpId, const QString& Caption) {
  return m_shared->AssignHelpIDtoMacroItemEx(MacroName, HelpId, Caption);
}

// Differs from Dizuv_InsertMacroItemInMenu by the tag and the separator flag. Four string
// arguments of the same type stand side by side, so the compiler will not notice if two of them
// are swapped.
qint32 Dizuv::Dizuv_InsertMacroItemInMenuEx(const QString& MacroName, const QString& MacroItemCaption,
                                            const QString& InMenuTitleCaption, const QString& BeforeMenuItemCaption,
                                            const QString& Tag, bool bAfterSeparator) {
  return m_shared->InsertMacroItemInMenuEx(MacroName, MacroItemCaption, InMenuTitleCaption, BeforeMenuItemCaption, Tag,
                                           bAfterSeparator);
}

qint32 Dizuv::Dizuv_InsertMacroItemInMenu(const QString& MacroName, const QString& MacroItemCaption,
                                          const QString& InMenuTitleCaption, const QString& BeforeMenuItemCaption) {
  return m_shared->InsertMacroItemInMenu(MacroName, MacroItemCaption, InMenuTitleCaption, BeforeMenuItemCaption);
}

qint32 Dizuv::Dizuv_RemoveItemFromMenu(const QString& ItemCaption, const QString& FromMenuTitleCaption) {
  return m_shared->RemoveItemFromMenu(ItemCaption, FromMenuTitleCaption);
}

qint32 Dizuv::Dizuv_CreatePopUpMenu(const QString& PopUpName, const QString& BmpFileName) {
  return m_shared->CreatePopUpMenu(PopUpName, BmpFileName);
}

qint32 Dizuv::Dizuv_RemovePopUpMenu(const QString& PopUpName) { return m_shared->RemovePopUpMenu(PopUpName); }

qint32 Dizuv::Dizuv_InsertPopupMenuItemInMenu(const QString& PopUpName, const QString& InMenuTitleCaption,
                                              const QString& BeforeMenuItemCaption) {
  return m_shared->InsertPopupMenuItemInMenu(PopUpName, InMenuTitleCaption, BeforeMenuItemCaption);
}

qint32 Dizuv::Dizuv_InsertPopupMenuItemInMenuEx(const QString& PopUpName, const QString& InMenuTitleCaption,
                                                const QString& BeforeMenuItemCaption, bool bAfterSeparator) {
  return m_shared->InsertPopupMenuItemInMenuEx(PopUpName, InMenuTitleCaption, BeforeMenuItemCaption, bAfterSeparator);
}

// The separator value is passed on as the variant it arrived in; no conversion to a boolean takes
// place here.
qint32 Dizuv::Dizuv_SetSeparatorBefore(const QString& ItemCaption, const QString& FromMenuTitleCaption,
                                       const QVariant& bHasSeparator) {
  return m_shared->SetSeparatorBefore(ItemCaption, FromMenuTitleCaption, bHasSeparator);
}

qx::com::ObjectRef Dizuv::Dizuv_Interface(const QString& InterfaceName) {
  // Comes before the name is looked at, so an error it raises takes precedence over the one for an
  // unknown name.
  Application::CheckRunning();
  // The name is lowercased before the comparison, so the literal must stay in lower case: "IQXImf"
  // and "iqximf" both match. Any other name, including an empty one, raises 1025.
  if (InterfaceName.toLower() == u"iqximf") return qx::com::ObjectRef(m_objIQXImf);
  RaiseError(QXERR_OBJECTNOTFOUND, QStringLiteral("Dizuv.Dizuv_Interface"), LocalString(kObjectNotFoundText));
}

void Dizuv::Dizuv_ShowWindowFrame(qint32& lShow) { m_shared->ShowWindowFrame(lShow); }

qint16 Dizuv::mousePointer() const { return m_shared->mousePointer(); }

void Dizuv::setMousePointer(qint16 pointer) { m_shared->setMousePointer(pointer); }

bool Dizuv::visible() const { return m_shared->visible(); }

void Dizuv::setVisible(bool visible) { m_shared->setVisible(visible); }

// The folder is passed as a function rather than a value, so it is worked out only if
// DelayedEncyclopedia calls it. The identity tells that function which object is asking.
qx::com::ObjectRef Dizuv::encyclopedia() {
  return Application::DelayedEncyclopedia(identity(), [] {
    QString folder = GetAppPath();
    while (folder.endsWith(u'/') || folder.endsWith(u'\\')) folder.chop(1);
    return folder;
  });
}

void Dizuv::Dizuv_OpenEncyclopedia(QString& EncyclopediaPath) { m_shared->OpenEncyclopedia(EncyclopediaPath); }

// Despite the shorter name, the argument is a connection string and goes to the matching
// Application member, while Dizuv_OpenEncyclopedia takes a path.
void Dizuv::Dizuv_OpenEncyclopediaString(QString& strConnectString) {
  m_shared->OpenEncyclopediaUsingConnectionString(strConnectString);
}

void Dizuv::Dizuv_OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& strConnection, qint32 v_lngWID) {
  m_shared->OpenEncyclopediaUsingConnectionStringAndWorkspace(strConnection, v_lngWID);
}

void Dizuv::Dizuv_OpenEncyclopediaUsingDisplayNameAndWorkspace(const QString& strDisplayName, qint32 v_lngWID) {
  m_shared->OpenEncyclopediaUsingDisplayNameAndWorkspace(strDisplayName, v_lngWID);
}

// Calls a static member of Application instead of going through m_shared, and passes this member's
// own name along as the source.
void Dizuv::Dizuv_ExecuteMenubyName(QString& strName) {
  Application::RunToolByName(strName, QStringLiteral("Dizuv.Dizuv_ExecuteMenubyName"));
}

void Dizuv::Dizuv_InvokeQXHelp(qint32& lngHelpID) { m_shared->InvokeQXHelp(lngHelpID); }

}  // namespace qx::main
