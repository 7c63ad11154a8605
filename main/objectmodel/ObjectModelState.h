#pragma once
// The object model's program-wide state: the main Application object and the open Encyclopedia
// by their types, the start-up flags the Application reads, the client registry, the flags of
// the engine's busy notifications and of the windows the object model opens. One instance per
// process, reached through objectModelState(); it is put back to empty with the program state
// (resetProgramState). The floors below see the open one through the ObjectModelAccess seam
// (main/infrastructure/ObjectModelAccess.h), which this floor fills
// (InstallOpenEncyclopediaAccess).
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace qx::main {

// One client Application instance in the client registry: its identity number and an
// uncounted reference (null once the instance has gone or is ending).
struct ClientEntry {
  QString key;        // the decimal text of the identity number
  quint32 identity = 0;
  qx::com::WeakPtr<Application> instance;
};

struct ObjectModelState {
  qx::com::Ptr<Application> gApplication;    // the main Application object (start-up, end routine)
  qx::com::Ptr<Encyclopedia> gEncyclopedia;  // the open Encyclopedia object; set by Application

  // ---- start-up and shutdown
  bool gCreatingMainApplication = false;
  qint64 gInitiatorRef = 0;  // identity of the client that started the process; 0: a user
  bool gFullyStarted = false;
  bool gPendingEncyclopediaOpen = false;
  bool gShutdownDuringStartup = false;
  bool gStartupAborted = false;

  // ---- help state: the help context the engine set
  qint32 gHelpContext = 0;

  // ---- object-model conventions (ObjMdl.h): the connection rules of diagram types, keyed
  // "<type>_" (MetaItem.GetXmlOfConnTuples); made on first use, dropped when the encyclopedia
  // closes. The prefix of its progress text.
  qx::com::Ptr<qx::com::Collection> gConnTuplesCache;
  QString gConnTuplesPrefix;

  // ---- encyclopedia open (EncyOpen.h)
  bool gOpeningEncyclopedia = false;  // an open is working on a chosen location
  QString gEncyTabsTempFile;  // the browser-tab file's temporary copy ("" when none); the main window's close deletes it

  // ---- pane requests the object model leaves for the main window's tick, and pane flags
  bool gShowClassicExplorerRequest = false;
  bool gShowViewsExplorerRequest = false;
  bool gPreviewPaneOpen = false;    // pane type 13
  qint32 gExplorerFocusWindow = 0;  // an explorer pane waiting for the focus (0: none)

  // ---- child windows the object model and the engine open (the main window's tick is
  // skipped meanwhile)
  bool gCreatingHostedWindow = false;       // a hosted window is being made: the tick is skipped
  bool gProcessingObjModelDgmOpen = false;  // the engine opens a diagram for the object model
  bool gProcessingGenericOpen = false;      // a generic child window is being opened

  // ---- the client registry and the asset-manager credentials
  // The client Application instances in the order they registered (never the main one); see
  // ClientRegistry.h. An entry holds no count and is removed when its instance ends.
  QList<ClientEntry> gClients;
  // The Kestor asset-manager credentials a client set (setKestorCredentials): memory only,
  // never logged, traced, written or shown; the end routine clears them.
  QString gKestorServerURL;
  QString gKestorUserID;
  QString gKestorPassword;

  // ---- application events and the engine's busy notifications (ApplicationEvents.cpp, QXUI.h)
  bool gEventsSuppressed = false;         // QXIsBusy 5 .. 6: no Application event is raised
  bool gProcessingObjectHistory = false;  // QXIsBusy 10 .. 11: no workspace or ency-change event
  bool g_bDiagramEdited = false;          // the model changed since the last diagram save
};

// The one instance.
ObjectModelState& objectModelState();

// The main Application and the open Encyclopedia; both raise 91 when there is none, as a call on
// an empty object variable does.
Application& requireMainApplication();
Encyclopedia& requireOpenEncyclopedia();
// Application.Encyclopedia of the main Application (the delayed open included): 91 without an
// application or while no encyclopedia is open, 13 when what it hands out is no Encyclopedia.
Encyclopedia& requireApplicationEncyclopedia();

// The open Encyclopedia as the ObjectModelAccess seam of the floors below. Part of
// InstallProgramSeams (main/startup/ProgramSeams.h).
void InstallOpenEncyclopediaAccess();

}  // namespace qx::main
