/*
 * Drives an external link consumer object through late-bound calls by member name and brings the
 * program's menus, engine flags and caption into line with its answers. One consumer sits in a
 * function-local slot; most operations fetch it through EnsureOSLCConsumer, which fills the slot
 * when it is empty and recomputes the images folder that the link pictures are read from. The link
 * commands share one path: find the consumer and the active diagram window or explorer selection,
 * ask the consumer to do the work, then refresh marks, browser and recent links menu if it
 * answered True. Texts of items that failed are collected on the way and listed in an output
 * window at the end. Bodies run inside guarded, which catches errors at that level, so a nested
 * operation that fails returns normally to the operation that called it.
 */
#include "main/links/OSLCUpdate.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolStates.h"
#include "main/display/QXDisplay.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QFileInfo>

#include <exception>

namespace qx::main::oslc {
namespace {

const QString kConsumerProgId = QStringLiteral("QXOSLCConsumer.ConsumerExport");
const QString kRecentLinksBand = QStringLiteral("id_RecentExternalLinks");
const QString kChangeBand = QStringLiteral("id_OSLCCMMangament");
const QString kChangeCombo = QStringLiteral("QXIDM_10053");
// File-location kinds of QX_File_GetFolderLocation: the install folder, the product's folder
// in the user's local application data.
constexpr qint32 kInstallFolder = 260;
constexpr qint32 kLocalAppDataFolder = 267;
constexpr qint32 kRecentLinksFolderText = 56462;
// GetRecentOSLCLinksFile appends this string directly after the folder string, so any separator
// has to come from the texts themselves.
constexpr qint32 kRecentLinksFileText = 56163;

// Returned by reference so that callers can fill or empty the slot in place. LoadOSLCSession
// empties it to force a new object; EnsureOSLCConsumer creates one only while it is null.
qx::com::Ptr<qx::com::Object>& consumerSlot() {
  static qx::com::Ptr<qx::com::Object> consumer;
  return consumer;
}

// Empty until EnsureOSLCConsumer has run once. GetOSLCLinkBitmapFile reads it without filling it,
// so a bitmap path is complete only after that call.
QString& imagesFolder() {
  static QString folder;
  return folder;
}

// The facade's error convention: the error ends the operation; its description is shown in a
// plain box outside the quiet mode, with `prefix` before it.
void report(const QString& description, const QString& prefix = {}) {
  // An error without a description is dropped silently, even outside the quiet mode.
  if (description.isEmpty() || state().gQuietMode) return;
  qx::win::MsgBox(prefix + description, qx::win::vbOKOnly);
}

// Because the error stops here, code after a nested guarded operation still runs. Inside one body,
// though, the first error skips all remaining steps, so results meant to survive a failure are
// declared outside the lambda and keep their initial values.
template <class F>
void guarded(F&& f, const QString& prefix = {}) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    report(e.description(), prefix);
  } catch (const std::exception& e) {
    report(QString::fromLocal8Bit(e.what()), prefix);
  }
}

// With addSlash the folder comes back ready for a name to be appended; without it the caller gets
// the folder just as the file utilities return it.
QString folderLocation(qint32 kind, qint32 window, bool addSlash) {
  QString folder = qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {window, kind, false}));
  if (addSlash) folder = qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {folder}));
  return folder;
}

bool consumerAnswer(const qx::com::Ptr<qx::com::Object>& consumer, const char* member) {
  return qx::vb::CBool(qx::com::call(consumer, member));
}

// The result starts as false and is set only by a completed answer, so a missing consumer and a
// failing call both read as "not present".
bool presence(const char* member) {
  bool present = false;
  guarded([&] {
    if (const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer()) present = consumerAnswer(consumer, member);
  });
  return present;
}

void updateChangeManagementMenu(bool show, bool reset) { UpdateChangeManagementMenu(show, reset); }

// Null when there is no main toolbar or no band of that name; callers have to test it.
QXToolbarBand* band(const QString& name) {
  QXToolbar* atb = MainToolbar();
  return atb ? atb->Bands()->find(name) : nullptr;
}

// The service member takes a second argument by reference. Its value is not examined, so only a
// raised error tells the caller that the call failed.
void callServices(const char* member, const QString& text) {
  QVariant rc;
  qx::com::call(EnsureServicesEngine(), member, {text, qx::com::byRef(rc)});
}

// False when no encyclopedia is open, which sends GetOSLCChangeRequestInfo to the consumer.
bool plainTextReferences() {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  return ency && ency->IsCRRefPlainText();
}

}  // namespace

// ---- the consumer and its session

qx::com::Ptr<qx::com::Object> EnsureOSLCConsumer() {
  // The folder is rebuilt even when a consumer already exists. An error in the folder calls comes
  // before the creation step and skips it, and is reported with the same prefix; a consumer made
  // earlier is still returned.
  guarded(
      [] {
        // "images" and the separator of the folder's own form.
        const QString images = folderLocation(kInstallFolder, windowCalls().MainWindowHandle(), true) + QStringLiteral("images");
        imagesFolder() = qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {images}));
        if (!consumerSlot()) consumerSlot() = qx::com::createObject(kConsumerProgId);
      },
      QStringLiteral("Failed to create QXOSLCConsumer object: "));
  return consumerSlot();
}

// Does not create anything, so it suits callers that must not start a consumer just to find it has
// nothing to save.
qx::com::Ptr<qx::com::Object> OSLCConsumer() { return consumerSlot(); }

void LoadOSLCSession() {
  guarded([] {
    consumerSlot() = {};  // the old consumer goes before the new one is made
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    // Has to precede the provider check below, which asks this same consumer object.
    qx::com::call(consumer, "ReadproviderconfigurationFile");
    // This check has its own guard: if it fails, the answer is false and the session goes on
    // loading with the change-management menu turned off.
    if (IsOSLCCMProviderPresent()) {
      updateChangeManagementMenu(true, true);
      // A session with a change-management provider brings its band forward.
      if (QXToolbarBand* b = band(kChangeBand)) b->setVisible(true);
    } else {
      updateChangeManagementMenu(false, false);
    }
    const QString path = GetRecentOSLCLinksFile();
    // GetRecentOSLCLinksFile answers an empty string when it fails, and this test then skips both
    // the reading and the menu rebuild.
    if (path.size() > 1) {
      qx::com::call(consumer, "ReadRecentLinkList", {path});
      BuildRecentOSLCLinksMenu();
    }
    // Reached only with a consumer; without one the body has already returned and the caption is
    // left alone.
    notificationShell().UpdateMainCaption();
  });
}

// The links are written before ClearSessionInformation so that the file gets the list as it stood
// during the session. The consumer object stays in its slot afterwards; LoadOSLCSession is what
// replaces it.
void SaveOSLCSession() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    const QString path = GetRecentOSLCLinksFile();
    if (path.size() > 1 && consumer) qx::com::call(consumer, "WriteRecentLinkList", {path});
    // Not tied to the consumer or the path: the engine's entries go even when there was nothing to
    // write.
    qxdesign().DeleteOSLCMenuEntry();
    if (consumer) qx::com::call(consumer, "ClearSessionInformation");
  });
}

void SaveRecentOSLCLinks() {
  guarded([] {
    // Uses OSLCConsumer rather than EnsureOSLCConsumer: a newly made consumer would not have read
    // the recent links, and writing its list could replace the stored one.
    const qx::com::Ptr<qx::com::Object> consumer = OSLCConsumer();
    const QString path = GetRecentOSLCLinksFile();
    if (path.size() > 1 && consumer) qx::com::call(consumer, "WriteRecentLinkList", {path});
  });
}

QString GetRecentOSLCLinksFile() {
  QString path;
  guarded([&] {
    // The assignment happens only after the folder and both strings have been obtained, so an
    // error leaves the path empty instead of partly built.
    path = folderLocation(kLocalAppDataFolder, 0, false) + LocalString(kRecentLinksFolderText) +
           LocalString(kRecentLinksFileText);
  });
  return path;
}

// ---- providers

void ConfigureOSLCProviders() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    qx::com::call(consumer, "OpenOSLCConfigureForm");
    // Runs whatever the form's outcome was, since its return value is not looked at.
    RefreshOSLCProviderFlags();
  });
}

// All answers are gathered before the first flag is set. If one of the consumer's calls raises an
// error, the engine keeps the complete previous set of flags rather than a mixture of old and new
// ones. A missing consumer is different: the defaults are then sent and clear the flags.
void RefreshOSLCProviderFlags() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    bool am = false, cm = false, rm = false, gc = false, any = false, gcEnabled = false;
    if (consumer) {
      am = consumerAnswer(consumer, "CheckIfAmProviderPresent");
      cm = consumerAnswer(consumer, "CheckIfCMProviderPresent");
      rm = consumerAnswer(consumer, "CheckIfRMProviderPresent");
      gc = consumerAnswer(consumer, "CheckIfGCProviderPresent");
      any = consumerAnswer(consumer, "CheckIfAnyProviderConfigured");
      // Read as a property, unlike the provider checks above, which are method calls.
      gcEnabled = qx::vb::CBool(qx::com::get(consumer, "bGCEnabled"));
    }
    QxdesignCalls& engine = qxdesign();
    engine.SetFlagForOSLCAMProvider(am ? 1 : 0);
    // Passes false for the reset, where LoadOSLCSession passes true when a provider is present.
    updateChangeManagementMenu(cm, false);
    engine.SetFlagForOSLCCMProvider(cm ? 1 : 0);
    engine.SetFlagForOSLCRMProvider(rm ? 1 : 0);
    engine.SetFlagForOSLCGCProvider(gc ? 1 : 0);
    engine.SetFlagForOSLCAnyProvider(any ? 1 : 0);
    engine.SetFlagForOSLCGCEnabled(gcEnabled ? 1 : 0);
  });
}

bool IsOSLCAMProviderPresent() { return presence("CheckIfAmProviderPresent"); }
bool IsOSLCCMProviderPresent() { return presence("CheckIfCMProviderPresent"); }
bool IsOSLCRMProviderPresent() { return presence("CheckIfRMProviderPresent"); }
bool IsAnyOSLCProviderConfigured() { return presence("CheckIfAnyProviderConfigured"); }

// ---- recent links

qint32 RecentOSLCLinkCount() {
  qint32 count = 0;
  guarded([&] {
    if (const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer())
      count = qx::vb::CLng(qx::com::call(consumer, "GetRecentOSLCLinkCount"));
  });
  return count;
}

// The title and domain are in-out: the caller's values go to the consumer and whatever comes back
// is stored, even when the answer is False. The bitmap is assigned only for a found entry, so on
// False it keeps what the caller had in it. Indexes start at 0, as in BuildRecentOSLCLinksMenu.
bool GetRecentOSLCLinkItem(qint32 index, QString& title, QString& domain, QString& bitmap) {
  bool found = false;
  guarded([&] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    QVariant t = title, d = domain;
    found = qx::vb::CBool(
        qx::com::call(consumer, "GetRecentOSLCTitleAtIndex", {index, qx::com::byRef(t), qx::com::byRef(d)}));
    title = qx::vb::CStr(t);
    domain = qx::vb::CStr(d);
    if (found) {
      bitmap = GetOSLCLinkBitmapFile(domain);
      // A path is handed out only if the file is there, so the caller can load it without a test
      // of its own.
      if (!QFileInfo::exists(bitmap)) bitmap.clear();
    }
  });
  return found;
}

// Only builds the name; whether the file exists is for the callers to check. For example "CM"
// gives the images folder followed by defect-link.bmp, while "cm" gives an empty string.
QString GetOSLCLinkBitmapFile(const QString& domain) {
  QString file;
  if (domain == u"AM") file = QStringLiteral("architecture-link.bmp");
  else if (domain == u"CM") file = QStringLiteral("defect-link.bmp");
  else if (domain == u"RM") file = QStringLiteral("requirements-link.bmp");
  return file.isEmpty() ? QString() : imagesFolder() + file;
}

// The engine's menu is emptied and filled again from index 0, so it can be called after any change
// to the list. The engine entry is added first and the toolbar tool is then looked up by the same
// title. A failed lookup skips only the picture; the engine entry stays.
void BuildRecentOSLCLinksMenu() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    QxdesignCalls& engine = qxdesign();
    engine.DeleteOSLCMenuEntry();
    const qint32 count = qx::vb::CLng(qx::com::call(consumer, "GetRecentOSLCLinkCount"));
    QXToolbar* atb = MainToolbar();
    // Stays -1 without a main toolbar or without the band; the loop then fills the engine's menu
    // and leaves the toolbar part out.
    const qint32 bandIndex = atb ? FindMenuBandIndex(atb, kRecentLinksBand) : -1;
    for (qint32 i = 0; i < count; ++i) {
      QVariant t, d;
      if (!qx::vb::CBool(qx::com::call(consumer, "GetRecentOSLCTitleAtIndex", {i, qx::com::byRef(t), qx::com::byRef(d)})))
        continue;
      const QString title = qx::vb::CStr(t);
      engine.AddOSLCMenuEntry(title.toLocal8Bit());
      if (bandIndex <= -1) continue;
      const QString name = GetToolNameByCaption(atb, bandIndex, title);
      if (name.isEmpty()) continue;
      QXToolbarBand* b = atb->Bands()->Item(bandIndex);
      b->setVisible(true);
      if (!ToolExists(b->Tools(), name)) continue;
      const qx::com::Ptr<QXToolbarTool> tool = b->Tools()->item(name);
      // Cleared before the file test, so a tool whose domain has no picture file does not keep one
      // set by an earlier build.
      tool->ClearPicture();
      const QString path = GetOSLCLinkBitmapFile(qx::vb::CStr(d));
      if (!path.isEmpty() && QFileInfo::exists(path)) tool->SetPicture(path);
    }
  });
}

void ClearRecentOSLCLinks() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    qx::com::call(consumer, "ClearRecentLinks");
    // The emptied list has no entries to add, so the rebuild amounts to removing the old ones.
    BuildRecentOSLCLinksMenu();
  });
}

void RefreshBrowserForOSLC() {
  guarded([] {
    if (const qx::com::Ptr<Application> app = objectModelState().gApplication) app->BrowserRefresh();
  });
}

// ---- change requests and global configuration

void ConfigureOSLCChangeManagement() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    const bool ok = consumerAnswer(consumer, "ConfigureOSLCCM");
    const qint64 count = qx::com::call(consumer, "GetOSLCConfiguredCRCount").toLongLong();
    qx::com::Ptr<QXToolbarTool> tool = MainTool(kChangeCombo);
    if (!tool) return;
    if (ok) {
      tool->setEnabled(true);
      tool->CBListClear();
      tool->CBListAddItem(QString());
      for (qint64 i = 0; i < count; ++i) {
        const QString text = qx::vb::CStr(qx::com::call(consumer, "GetOSLCCRAtIndex", {qint32(i)}));
        // Texts of fewer than two characters are left out of the list; the same test decides below
        // whether there is a top entry to select.
        if (text.size() > 1) tool->CBListAddItemAtTop(text);
      }
      const QString top = qx::vb::CStr(qx::com::call(consumer, "GetOSLCCRAtIndex", {qint32(count - 1)}));
      if (top.size() > 1) {
        tool->setCBListIndex(1);
        // The list index counts from 1 while the items count from 0: index 1 has just been set, so
        // item 0, the top one, is read.
        const QString selected = tool->CBListItem(tool->CBListIndex() - 1);
        tool->setToolTipText(selected);
        SetActiveChangeRequest(selected);
        // SetActiveChangeRequest applies pending tool updates, so the tool is fetched again
        // instead of relying on the pointer from before.
        tool = MainTool(kChangeCombo);
        if (!tool) return;
      }
    }
    // Comes last and applies to both outcomes: with no configured requests the list ends up
    // disabled even if it was enabled above.
    if (count == 0) tool->setEnabled(false);
  });
}

void GetOSLCChangeRequestInfo(const QString& changeRequest, QString& text1, QString& text2, QString& text3) {
  guarded([&] {
    // In plain-text mode the reference is its own first text and the consumer is not even created.
    if (plainTextReferences()) {
      text1 = changeRequest;
      text2.clear();
      text3.clear();
      return;
    }
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    // Seeded with the caller's texts, so a parameter that the consumer does not write comes back
    // unchanged.
    QVariant t1 = text1, t2 = text2, t3 = text3;
    qx::com::call(consumer, "SetOSLCCMDefinitionURLForCR",
                  {changeRequest, qx::com::byRef(t1), qx::com::byRef(t2), qx::com::byRef(t3)});
    text1 = qx::vb::CStr(t1);
    text2 = qx::vb::CStr(t2);
    text3 = qx::vb::CStr(t3);
  });
}

// The three texts are sent to the services engine one after another, and the tools and caption are
// refreshed only after the last one. An error in between ends the sequence there.
void SetActiveChangeRequest(const QString& changeRequest) {
  guarded([&] {
    QString text1, text2, text3;
    // For an empty request the texts stay empty and are still sent below; that is how the active
    // request is cleared.
    if (!changeRequest.isEmpty()) GetOSLCChangeRequestInfo(changeRequest, text1, text2, text3);
    callServices("SetActiveCR", text1);
    callServices("SetActiveCRData2", text2);
    callServices("SetActiveCRData3", text3);
    UpdateReadOnlyToolStates();
    // Set before ApplyPendingToolUpdates so that the menus are already marked when the updates
    // run.
    commandBarsState().gMenusDirty = true;
    ApplyPendingToolUpdates();
    notificationShell().UpdateMainCaption();
  });
}

void SelectOSLCGlobalConfiguration() {
  guarded([] {
    const qx::com::Ptr<qx::com::Object> consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    // A False answer leaves the context as the caption already shows it, so nothing is refreshed.
    if (consumerAnswer(consumer, "SelectGCContext")) notificationShell().UpdateMainCaption();
  });
}

// ---- links on diagrams, symbols and explorer items

namespace {

using Consumer = qx::com::Ptr<qx::com::Object>;

// String ids of the failure report: the output window's caption, the heading with the link name.
constexpr qint32 kFailureCaption = 806;
constexpr qint32 kFailureHeading = 807;
constexpr qint32 kSymbolNameField = 23;  // SYMFLD_NAME
constexpr qint32 kSymbolNameMax = 1024;
constexpr qint32 kLogDockState = 16;

// The active diagram window when it is a diagram window form (either form), else null.
DiagramWindowSelection* activeDiagramWindow() {
  // A null active form and a form of another kind both give null here, which makes DiagramTarget
  // false.
  return dynamic_cast<DiagramWindowSelection*>(qxuiServiceCalls().ActiveDiagramForm());
}

qx::com::ObjectRef activeDiagram() {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  // Raised as an error instead of returning null, so the guarded command around it stops and the
  // user is told.
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return ency->GetActiveDiagram();
}
// Read afresh at every step that needs it.
qint32 diagramHandle() { return qx::vb::CLng(qx::com::get(activeDiagram(), "Handle")); }
QString diagramName() { return qx::vb::CStr(qx::com::get(activeDiagram(), "name")); }

// The guard of the diagram and symbol commands: the consumer and the active diagram window.
struct DiagramTarget {
  // Both members are needed before count or symbol may be called, since those dereference the
  // window. Symbol positions run from 1 to count, and the selection is read again on each call.
  Consumer consumer;
  DiagramWindowSelection* window = nullptr;
  explicit operator bool() const { return consumer && window; }
  qint32 count() const { return qx::vb::CLng(qx::com::get(window->selectedSymbols(), "Count")); }
  qint32 symbol(qint32 i) const { return qx::vb::CLng(qx::com::call(window->selectedSymbols(), "Item", {i})); }
};

DiagramTarget diagramTarget() {
  DiagramTarget t;
  t.consumer = EnsureOSLCConsumer();
  // The window is looked up only when there is a consumer, as neither is of use without the other.
  if (t.consumer) t.window = activeDiagramWindow();
  return t;
}

bool ask(const Consumer& consumer, const char* member, std::initializer_list<qx::com::Arg> args) {
  return qx::vb::CBool(qx::com::call(consumer, member, args));
}

// The three diagram commands differ only in the consumer member they name. A False answer ends the
// command without a refresh or a message.
void createDiagramLink(const char* member) {
  guarded([&] {
    const DiagramTarget t = diagramTarget();
    if (!t) return;
    if (!ask(t.consumer, member, {diagramHandle()})) return;
    // The second argument is 0 for the diagram itself; RefreshAfterOSLCLink passes -1 for the
    // selected symbols.
    qxdesign().InvalidateOSLCSelectedEntity(diagramHandle(), 0);
    BuildRecentOSLCLinksMenu();
  });
}

// The report's link name: the consumer's name of the link context, else the family's domain.
QString linkName(const Consumer& consumer, const QVariant& context, const QString& domain) {
  const QString name = qx::vb::CStr(qx::com::call(consumer, "GetLinkName", {context}));
  return name.isEmpty() ? domain : name;
}

// One selected symbol uses the single member, which returns no error text, so a False there is
// silent. For several symbols the context variable is passed by reference to successive calls,
// carrying what the consumer stored in it from one symbol to the next. With three symbols of which
// the second is refused with a text, ok is true and failures holds one line: the marks are
// refreshed once and that line is reported.
void createSymbolLinks(const char* single, const char* multiple, const QString& domain) {
  guarded([&] {
    const DiagramTarget t = diagramTarget();
    if (!t) return;
    QStringList failures;
    QVariant context;
    bool ok = false;
    const qint32 count = t.count();
    if (count == 1) {
      ok = ask(t.consumer, single, {diagramHandle(), t.symbol(1)});
    } else {
      // With an empty selection count is 0, the loop does not run and the command ends without
      // effect.
      for (qint32 i = 1; i <= count; ++i) {
        const qint32 symbol = t.symbol(i);
        // Made anew for each symbol so that the text of an earlier failure is not reported again
        // for a later one.
        QVariant error = QString();
        const qint32 diagram = diagramHandle();
        const bool linked = ask(t.consumer, multiple, {diagram, symbol, qx::com::byRef(context), qx::com::byRef(error)});
        // An empty context after the call is the stop signal and is tested before the answer is
        // counted, so the remaining symbols are not asked.
        if (qx::vb::IsEmpty(context)) {
          // The consumer ended the command (the user cancelled, or it could not go on). A reason
          // it gave is still told, so that a link that was not made never passes in silence.
          if (!linked) {
            AddOSLCLinkFailure(diagram, symbol, failures, qx::vb::CStr(error));
            ReportOSLCLinkFailures(linkName(t.consumer, context, domain), failures);
          }
          return;
        }
        if (linked) ok = true;
        else AddOSLCLinkFailure(diagram, symbol, failures, qx::vb::CStr(error));
      }
    }
    // Once after the loop, because the refresh covers the whole selection and rebuilds the menu.
    if (ok) RefreshAfterOSLCLink();
    if (!failures.isEmpty()) ReportOSLCLinkFailures(linkName(t.consumer, context, domain), failures);
  });
}

// The explorer selection's two numbers of item i (from 1): the item's class and its definition id.
void explorerItem(const QVariant& items, qint32 i, qint32& key, qint32& ddId) {
  key = qx::vb::CLng(qx::com::get(qx::com::call(items, "Item", {i}), "QXClass"));
  ddId = qx::vb::CLng(qx::com::get(qx::com::call(items, "Item", {i}), "ddId"));
}

// An empty variant means no selection and gives 0, which spares the callers a separate test before
// reading Count.
qint32 explorerCount(const QVariant& items) {
  return qx::vb::IsEmpty(items) ? 0 : qx::vb::CLng(qx::com::get(items, "Count"));
}

// Differs from createSymbolLinks in that the context is only passed along and not examined, so the
// loop visits all items unless an error is raised. Failure lines hold the error text alone,
// without an item name, and the report is headed with the domain.
void createExplorerLinks(const QVariant& items, const char* single, const char* multiple, const QString& domain) {
  guarded([&] {
    const Consumer consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    QStringList failures;
    bool ok = false;
    const qint32 count = explorerCount(items);
    if (count < 2) {
      if (count == 1) {
        qint32 key = 0, ddId = 0;
        explorerItem(items, 1, key, ddId);
        ok = ask(consumer, single, {key, ddId});
      }
    } else {
      QVariant context;
      for (qint32 i = 1; i <= count; ++i) {
        qint32 key = 0, ddId = 0;
        explorerItem(items, i, key, ddId);
        QVariant error = QString();
        if (ask(consumer, multiple, {key, ddId, qx::com::byRef(context), qx::com::byRef(error)})) ok = true;
        else failures.append(qx::vb::CStr(error));
      }
    }
    // One successful item is enough for the refresh; the failed ones are still listed afterwards.
    if (ok) {
      RefreshBrowserForOSLC();
      BuildRecentOSLCLinksMenu();
    }
    ReportOSLCLinkFailures(domain, failures);
  });
}

// The title of a recent link (left empty when the consumer has none at the index).
QString recentTitle(const Consumer& consumer, qint32 index) {
  QVariant title = QString(), domain = QString();
  qx::com::call(consumer, "GetRecentOSLCTitleAtIndex", {index, qx::com::byRef(title), qx::com::byRef(domain)});
  return qx::vb::CStr(title);
}

// The argument list refers to temporaries of the calling expression. It is used before this
// function returns, so it must not be stored or handed to a deferred call.
void showHover(const char* member, std::initializer_list<qx::com::Arg> args) {
  guarded([&] {
    const Consumer consumer = EnsureOSLCConsumer();
    if (consumer && startupSettings().gOSLCHoverEnabled) qx::com::call(consumer, member, args);
  });
}

}  // namespace

void CreateDiagramAMLink() { createDiagramLink("CreateDiagramAMOSLCLink"); }
void CreateDiagramCMLink() { createDiagramLink("CreateDiagramCMOSLCLink"); }
void CreateDiagramRMLink() { createDiagramLink("CreateDiagramRMOSLCLink"); }

void CreateSymbolAMLinks() {
  createSymbolLinks("CreateSymbolAMOSLCLink", "CreateSymbolAMOSLCLinkForMultipleSel", QStringLiteral("AM"));
}
void CreateSymbolCMLinks() {
  createSymbolLinks("CreateSymbolCMOSLCLink", "CreateSymbolCMOSLCLinkForMultipleSel", QStringLiteral("CM"));
}
void CreateSymbolRMLinks() {
  createSymbolLinks("CreateSymbolRMOSLCLink", "CreateSymbolRMOSLCLinkForMultipleSel", QStringLiteral("RM"));
}

void ShowDiagramIncomingOSLCLinks() {
  guarded([] {
    const DiagramTarget t = diagramTarget();
    if (t) qx::com::call(t.consumer, "ShowDiagramIncomingLinks", {diagramHandle()});
  });
}

void ShowSymbolIncomingOSLCLinks() {
  guarded([] {
    const DiagramTarget t = diagramTarget();
    if (!t) return;
    const qint32 count = t.count();
    if (count == 1) {
      qx::com::call(t.consumer, "ShowSymbolIncomingLinks", {diagramHandle(), t.symbol(1)});
    } else if (count > 1) {
      // The symbols are gathered into one array because the consumer member for several symbols
      // takes them in a single call.
      QVariantList symbols;
      for (qint32 i = 1; i <= count; ++i) symbols.append(t.symbol(i));
      qx::com::call(t.consumer, "ShowIncomingLinksOfSymbols", {diagramHandle(), symbols});
    }
  });
}

void RemoveSymbolOSLCLinks() {
  guarded([] {
    const DiagramTarget t = diagramTarget();
    if (!t) return;
    const qint32 count = t.count();
    // Symbols are handled independently: one that the consumer declines is passed over and the
    // next is tried. The marks and menus are refreshed after each removal, not once at the end as
    // when links are created.
    for (qint32 i = 1; i <= count; ++i) {
      if (!ask(t.consumer, "PerformOSLCUnlinkForSymbol", {diagramHandle(), t.symbol(i)})) continue;
      qxdesign().RemoveOSLCLinkForDiagramSymbol(diagramHandle(), -1);
      RefreshBrowserForOSLC();
      BuildRecentOSLCLinksMenu();
    }
  });
}

void RemoveDiagramOSLCLinks() {
  guarded([] {
    const DiagramTarget t = diagramTarget();
    if (!t || !ask(t.consumer, "PerformOSLCUnlinkForDiagram", {diagramHandle()})) return;
    // Passes 0 for the diagram, where the symbol command passes -1.
    qxdesign().RemoveOSLCLinkForDiagramSymbol(diagramHandle(), 0);
    BuildRecentOSLCLinksMenu();
  });
}

void RefreshAfterOSLCLink() {
  guarded([] {
    qxdesign().InvalidateOSLCSelectedEntity(diagramHandle(), -1);
    RefreshBrowserForOSLC();
    BuildRecentOSLCLinksMenu();
  });
}

// The failures and the title live outside the guarded body, so failures gathered before an error
// are still reported. In that case the title may be empty, because it is read as the last step.
void CreateOSLCLinkFromRecentItem(qint32 diagramContext, qint32 index) {
  QStringList failures;
  QString title;
  guarded([&] {
    const DiagramTarget t = diagramTarget();
    if (!t) return;
    if (diagramContext == 0) {
      bool any = false;
      const qint32 count = t.count();
      for (qint32 i = 1; i <= count; ++i) {
        const qint32 symbol = t.symbol(i);
        const qint32 diagram = diagramHandle();
        QVariant error = QString();
        if (ask(t.consumer, "CreateSymbolOSLC", {diagram, symbol, index, qx::com::byRef(error)})) any = true;
        else AddOSLCLinkFailure(diagram, symbol, failures, qx::vb::CStr(error));
      }
      // Skipped when no symbol was linked, since neither the marks nor the recent links have
      // changed.
      if (any) RefreshAfterOSLCLink();
    } else {
      QVariant error = QString();
      if (ask(t.consumer, "CreateOSLCLinkFromRecent", {diagramHandle(), index, qx::com::byRef(error)})) {
        qxdesign().InvalidateOSLCSelectedEntity(diagramHandle(), 0);
        BuildRecentOSLCLinksMenu();
      } else {
        // The diagram's name takes the place of the symbol name, in the same "name :- error" form
        // that AddOSLCLinkFailure builds.
        failures.append(diagramName() + QStringLiteral(" :- ") + qx::vb::CStr(error));
      }
    }
    title = recentTitle(t.consumer, index);
  });
  ReportOSLCLinkFailures(title, failures);
}

void CreateExplorerAMLinks(const QVariant& items) {
  createExplorerLinks(items, "CreateAMOSLCLink", "CreateAMOSLCLinkForMultipeSel", QStringLiteral("AM"));
}
void CreateExplorerCMLinks(const QVariant& items) {
  createExplorerLinks(items, "CreateCMOSLCLink", "CreateCMOSLCLinkForMultipeSel", QStringLiteral("CM"));
}
void CreateExplorerRMLinks(const QVariant& items) {
  createExplorerLinks(items, "CreateRMOSLCLink", "CreateRMOSLCLinkForMultipeSel", QStringLiteral("RM"));
}

// The explorer counterpart of CreateOSLCLinkFromRecentItem: an item is identified by its class and
// definition id, and the index picks the recent link. An empty selection makes no links and
// reports nothing.
void CreateExplorerOSLCLinkFromRecent(const QVariant& items, qint32 index) {
  QStringList failures;
  QString title;
  guarded([&] {
    const Consumer consumer = EnsureOSLCConsumer();
    if (!consumer) return;
    bool any = false;
    const qint32 count = explorerCount(items);
    for (qint32 i = 1; i <= count; ++i) {
      qint32 key = 0, ddId = 0;
      explorerItem(items, i, key, ddId);
      QVariant error = QString();
      if (ask(consumer, "CreateOSLCLinkFromRecentForDDID", {key, ddId, index, qx::com::byRef(error)})) any = true;
      else failures.append(qx::vb::CStr(error));
    }
    if (any) {
      RefreshBrowserForOSLC();
      BuildRecentOSLCLinksMenu();
    }
    title = recentTitle(consumer, index);
  });
  ReportOSLCLinkFailures(title, failures);
}

// The second number is accepted but unused; the consumer gets only the first and the third.
void ShowExplorerIncomingOSLCLinks(qint32 first, qint32, qint32 third) {
  guarded([&] {
    if (const Consumer consumer = EnsureOSLCConsumer()) qx::com::call(consumer, "ShowIncomingLinks", {first, third});
  });
}

void RemoveExplorerOSLCLinks(qint32 identifier) {
  guarded([&] {
    const Consumer consumer = EnsureOSLCConsumer();
    // A False answer means that nothing was unlinked, so the browser and the menu are left as they
    // are.
    if (!consumer || !ask(consumer, "PerformOSLCUnlinkForExplorer", {identifier})) return;
    RefreshBrowserForOSLC();
    BuildRecentOSLCLinksMenu();
  });
}

// ---- hovers and the failure report

void ShowOSLCLinkHover(qint32 diagram, qint32 symbol, qint32 x, qint32 y) {
  showHover("ShowOSLCLink", {diagram, symbol, x, y});
}
void ShowOSLCLinkHoverForIdentifier(qint32 identifier, qint32 x, qint32 y) {
  showHover("ShowOSLCLinkForIdentifer", {identifier, x, y});
}
void ShowOSLCLinkHoverForExplorerItem(qint32 identifier, qint32 x, qint32 y) {
  showHover("ShowOSLCLinkForExplorerIdentifier", {identifier, x, y});
}
void ShowOSLCLinkForHistoryCR(const QString& text1, const QString& text2, const QString& text3, qint32 x, qint32 y) {
  showHover("ShowOSLCLinkForCRObjectHistory", {text1, text2, text3, x, y});
}

void AddOSLCLinkFailure(qint32 diagram, qint32 symbol, QStringList& failures, const QString& error) {
  // A refusal without a text leaves no line, so a list made up only of such refusals opens no
  // output window.
  if (error.isEmpty()) return;
  QString name;
  // An error while fetching the name is swallowed so that the failure itself is still recorded, as
  // " :- " and its text with nothing in front.
  qx::com::ignoreComError([&] {
    // The engine's answer is not examined: a name it does not give stays empty.
    QVariantList args{diagram, symbol, kSymbolNameField, QString(), kSymbolNameMax};
    ImfCall("QXGetSymbolField", args);
    // Position 3 is the empty string passed in the argument list, which the engine call fills with
    // the name; the last argument is its maximum length.
    name = qx::vb::CStr(args.value(3));
  });
  failures.append(name + QStringLiteral(" :- ") + error);
}

// Numbers the lines from 1: a first failure "Order :- locked" appears as " 1 ) Order :- locked"
// under the heading. Callers may pass an empty list freely, as the test comes before any window is
// made.
void ReportOSLCLinkFailures(const QString& linkName, const QStringList& failures) {
  if (failures.isEmpty()) return;
  guarded([&] {
    // A new display object for each report, so its log does not run on from that of an earlier
    // command.
    const qx::com::Ptr<QXDisplay> display = qx::com::makePtr<QXDisplay>();
    display->StartLog(LocalString(kFailureCaption), QString(), 0, kLogDockState, 0);
    display->LogText(FormatLocalString(LocalString(kFailureHeading), {linkName}) + QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < failures.size(); ++i)
      display->LogText(QStringLiteral("\r\n ") + QString::number(i + 1) + QStringLiteral(" ) ") + failures.at(i));
    display->StopLog(-1);
  });
}

}  // namespace qx::main::oslc
