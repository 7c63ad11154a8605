/*
 * Opens an encyclopedia, from the open dialog or from a remembered or given location. Each pass of
 * the loop in BrowseOpenEncyclopedia obtains a location, splits it into kind and connect string,
 * logs the user in, settles the workspace and hands a filled parameter bag to the inner open; a
 * pass that fails without a cancel or a refusal leads back to the dialog. Permissions are backed
 * up before the first pass and either restored or dropped at the end, and gOpeningEncyclopedia is
 * set while an attempt runs. After a successful open the browser tabs and panes are set up again.
 * The menu command and the reopening of the last encyclopedia both go through this one function.
 */
#include "main/shell/EncyOpen.h"
#include "main/shell/EncyOpenCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/browser/BrowserState.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/ADOUtils.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/AttachDatabase.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/EncyStateCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"

#include "contracts/SpecialFolders.h"

#include "platform/ado/ConnectString.h"
#include "platform/vb/Strings.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::main {
namespace {

using qx::com::byRef;
using qx::com::ComError;
using qx::com::Ptr;
using qx::com::Object;

constexpr qint32 kObjectErrorPlusOne = qint32(0x80040001u);
// Set when a login or the change of encyclopedia is cancelled. It ends the loop and makes
// endBackup restore the permissions instead of dropping their backup.
constexpr qint32 kCancelledResult = -2;

// Messages and texts.
constexpr qint32 kBadLocationMessage = 24;
constexpr qint32 kNoFolderMessage = 25;
constexpr qint32 kNoEnterpriseEntryMessage = 341;
constexpr qint32 kOpeningMessage = 342;
constexpr qint32 kNoEnterpriseUserMessage = 44221;
constexpr qint32 kLastAuditIdKey = 54485;
constexpr qint32 kVersionText = 54540;
constexpr qint32 kMatrixBrowserMacro = 55912;
constexpr qint32 kLastEncyclopediaKey = 55903;

// Flags word of the open dialog.
constexpr qint32 kAskUserFlags = 7;
constexpr qint32 kAllowDBaseFlag = 16;
constexpr qint32 kOracle2Flag = 128;
constexpr qint32 kAlwaysFlag = 256;

constexpr qint32 kAuditIdMax = 32;
constexpr qint32 kLastAuditIdLength = 7;

const QString kUserInterface = QStringLiteral("User Interface");
const QString kWizard = QStringLiteral("Wizard");

// The text goes in and out: the bag gets it by reference through a QVariant, and what it leaves
// there is copied back even when the parameter was not written.
bool setParam(const Ptr<Object>& bag, const char* key, const QString& value, QString* text) {
  QVariant t = *text;
  const bool written = qx::com::call(bag, "SetParam", {QLatin1String(key), value, byRef(t)}).toBool();
  *text = t.toString();
  return written;
}

// A number as VB's Str writes it: a blank in place of the sign when it is not negative.
QString signedText(qint32 n) { return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n); }

// Only an exact "T" counts as on; "t", "TRUE" or an empty value is off.
bool settingOn(const QString& key, const QString& defaultValue) {
  return GetIni(kUserInterface, key, defaultValue) == QLatin1String("T");
}

// The audit id the engine holds now, or "".
QString currentAuditId() {
  // The engine fills this buffer of 32 blanks in place, so the id is read back from args and cut
  // at its terminating NUL. A nonzero return code yields "".
  QVariantList args{QString(kAuditIdMax, u' '), kAuditIdMax};
  const qint32 rc = qx::com::call(state().gImfEngine, "QXGetCurrentAuditId", args).toInt();
  return rc == 0 ? qx::vb::CutAtNul(args.value(0).toString()) : QString();
}

// The enterprise manager's single entry for an encyclopedia: its user id, in *user. False with
// the message shown when there is no such entry.
bool enterpriseUser(Ptr<Object>& imf, const QString& connectString, QString* user) {
  // The engine object is created on first need and kept in the caller's variable, so later passes
  // of the same open reuse it.
  if (!imf) imf = NewImfEngine();
  QVariant reference;
  QVariantList args{qx::ado::connectPartAfterBar(connectString), true, reference};
  qx::com::call(imf, "QXGetEnterpriseManagerReferenceEx", args);
  reference = args.value(2);
  QVariant entries;
  qint32 count = 0;
  const qx::com::ObjectRef manager = reference.value<qx::com::ObjectRef>();
  if (manager) {
    entries = qx::com::get(manager, "Entries");
    count = qx::com::get(entries, "Count").toInt();
  }
  // Without a manager the count stays 0, so that case gets the same message as no entry or several
  // entries.
  if (count != 1) {
    ShowMessage(FormatLocalString(LocalString(kNoEnterpriseEntryMessage),
                                  {GetConnectStringValue(QStringLiteral("Server="), connectString), QStringLiteral("\r\n")}),
                qx::win::vbOKOnly);
    return false;
  }
  *user = qx::com::get(qx::com::call(entries, "Item", {1, 3}), "UserID").toString();
  if (user->isEmpty()) {
    ShowMessage(LocalString(kNoEnterpriseUserMessage), qx::win::vbCritical);
    return false;
  }
  return true;
}

// The panes of the previous run, after an open.
void restorePanes() {
  // Saved special panes take precedence: the single settings below are read only when there are
  // none.
  if (encyOpenCalls().GetSpecialPanesCount() > 0) {
    for (qint32 mode : {0, 1, 2}) encyOpenCalls().LoadSpecialPanesState(mode);
    return;
  }
  DockServices& panes = dockServices();
  commandBarsState().gShowExplorer = false;
  commandBarsState().gShowExplorerSetting = settingOn(QStringLiteral("ShowExplorer"), QStringLiteral("T"));
  commandBarsState().gShowExplorer = commandBarsState().gShowExplorerSetting;
  if (commandBarsState().gShowExplorer) panes.OpenViewsExplorer(0);
  commandBarsState().gShowClassicExplorer = false;
  // When the classic explorer is not enabled its setting is not read, and
  // gShowClassicExplorerSetting keeps the value it had.
  if (startupSettings().gEnableClassicExplorer)
    commandBarsState().gShowClassicExplorerSetting =
        settingOn(QStringLiteral("ShowClassicExplorer"), QStringLiteral("F"));
  commandBarsState().gShowClassicExplorer = commandBarsState().gShowClassicExplorerSetting;
  panes.OpenClassicExplorer(false);  // opens only when wanted and enabled
  // With no settings stored, the defaults open the explorer and the properties pane and leave the
  // preview, references, matrix and picture panes closed.
  if (settingOn(QStringLiteral("ShowProperties"), QStringLiteral("T"))) panes.OpenPropertiesPane();
  if (settingOn(QStringLiteral("ShowDgmPreview"), QStringLiteral("F"))) panes.OpenPreviewPane();
  if (settingOn(QStringLiteral("ShowReferenceBy"), QStringLiteral("F"))) panes.OpenReferencedByPane();
  if (settingOn(QStringLiteral("ShowMatrixBrowser"), QStringLiteral("F")))
    panes.ExecuteMacro(LocalString(kMatrixBrowserMacro), nullptr);
  if (settingOn(QStringLiteral("ShowPicBrowser"), QStringLiteral("F"))) panes.OpenPictureBrowser();
}

}  // namespace

// True only when the inner open succeeded. A type of 0 or more in lngForceEncyTypeTo bypasses the
// dialog and allows a single pass; a negative one shows the dialog on each pass.
// bKeepOverrideFlags holds back kAskUserFlags on the first pass only. A ComError is thrown on to
// the caller after the login, the permissions and the opening flag have been dealt with.
bool BrowseOpenEncyclopedia(const QString& Path, bool, bool bKeepOverrideFlags, bool bForceAutoCreate,
                            qint32 lngForceEncyTypeTo, qint32 lngOverrideFlags) {
  ProgramState& s = state();
  CommandLineOptions& options = commandLineOptions();
  ObjectModelState& om = objectModelState();
  const QString initialSpec = Path;
  encyStateCalls().RBACL_BackupPermissions();
  bool backupHeld = true;
  // Acts at most once, guarded by backupHeld, so the catch block can restore the permissions
  // itself and still call this afterwards.
  auto endBackup = [&](qint32 result) {
    if (!backupHeld) return;
    backupHeld = false;
    if (result == kCancelledResult) encyStateCalls().RBACL_RestorePermissions();
    else encyStateCalls().RBACL_ClearPermissionsBackup();
  };

  qint32 result = 0;
  bool opened = false;
  bool keepOverrideFlags = bKeepOverrideFlags;
  // Kept from pass to pass until a later pass sets them again.
  QString connectString, connectSource, outputPath, connectionName;
  qint32 version = 0, newPublicEnterprise = 0;
  bool enterprise = false;
  QString previousAuditId;
  Ptr<Object> imf;  // for the enterprise manager, once per call

  try {
    for (int pass = 0;; ++pass) {
      // Each pass starts from the caller's location again, not from what the previous dialog
      // answered.
      QString location = initialSpec;
      qint32 updateSettings = 0;
      bool workspaceChosen = false;
      qint32 workspaceId = 0;
      QString paramText, replyText;
      const Ptr<Object> dialogs = qx::com::createObject(QLatin1String(kEncyDialogsClass));
      // A new bag per pass keeps parameters of a failed attempt out of the next one.
      const Ptr<Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));
      bool paramFailure = false;

      qint32 flags = lngOverrideFlags;
      if (!keepOverrideFlags) flags |= kAskUserFlags;
      // These bits are added, not or-ed, so lngOverrideFlags must not contain them already: 16 +
      // 16 would turn into 32. With no override and both options on, the sum is 7 + 16 + 128 + 256
      // = 407.
      if (options.gAllowDBase) flags += kAllowDBaseFlag;
      if (options.gOracle2) flags += kOracle2Flag;
      flags += kAlwaysFlag;
      keepOverrideFlags = false;

      if (lngForceEncyTypeTo >= 0) {
        // There is no dialog to return to: the same attempt again could only fail again.
        if (pass > 0) break;
        version = lngForceEncyTypeTo;
        QString provider;
        // A file x.udl with provider P becomes "UDL=x.udl|P", the form the parsing below expects,
        // and counts as a create (result 2). If no provider is found, result stays 0 and the loop
        // ends without a message.
        if (GetUdlProvider(location, provider)) {
          result = 2;
          location = QStringLiteral("UDL=") + location + QLatin1Char('|') + provider;
        }
      } else {
        // The dialog answers through these variants, so they are copied back after the call. The
        // version and the public enterprise choice start from the previous pass's answers.
        QVariant spec = location, update = updateSettings, newPublic = newPublicEnterprise, ver = version;
        result = qx::com::call(dialogs, "OpenEncyDialog",
                               {0, location, byRef(spec), byRef(update), byRef(newPublic), byRef(ver), flags})
                     .toInt();
        location = spec.toString();
        updateSettings = update.toInt();
        newPublicEnterprise = newPublic.toInt();
        version = ver.toInt();
      }

      QString createText;
      // Result 1 opens an existing encyclopedia and 2 creates one; any other value ends the loop.
      if (result == 1) createText = QStringLiteral("FALSE");
      else if (result == 2) createText = QStringLiteral("TRUE");
      else break;  // cancelled
      om.gOpeningEncyclopedia = true;
      // Overrides the dialog's answer for the create text only; result keeps its value, and the
      // workspace choice below goes by result.
      if (bForceAutoCreate) createText = QStringLiteral("TRUE");

      // The kind keyword, after an optional "ConnectionName=<name>|".
      QString kind;
      // "ConnectionName=Main|UDL=C:\d\a.udl|P" gives connectionName "Main", kind "UDL" and
      // location "C:\d\a.udl|P". If the bar or the second "=" is missing, kind is emptied; with no
      // "=" at all it stays empty. Both end in the bad location refusal below.
      qsizetype pos = location.indexOf(QLatin1Char('='));
      if (pos >= 0) {
        kind = location.left(pos);
        if (kind == QLatin1String("ConnectionName")) {
          const qsizetype bar = location.indexOf(QLatin1Char('|'), pos + 1);
          if (bar >= 0) connectionName = location.mid(pos + 1, bar - pos - 1);
          pos = location.indexOf(QLatin1Char('='), bar >= 0 ? bar + 1 : 0);
          if (pos < 0 || bar < 0) {
            kind.clear();
          } else {
            kind = location.mid(bar + 1, pos - bar - 1);
            location = location.mid(pos + 1);
          }
        } else {
          location = location.mid(pos + 1);
        }
      }

      bool useAdo = false;
      qint32 refusal = 0;
      if (kind == QLatin1String("QXDB3")) {
        connectString = connectSource = outputPath = location;
      } else if (kind == QLatin1String("DSN")) {
        useAdo = true;
      } else if (kind == QLatin1String("UDL")) {
        useAdo = true;
        const qsizetype bar = location.indexOf(QLatin1Char('|'));
        if (bar < 0) {
          refusal = kBadLocationMessage;
        } else {
          // From "C:\d\a.udl|P" the whole text is the connect string, "C:\d\a.udl" the source and
          // "C:\d\" the output path, with its trailing separator kept. A bare file name has no
          // folder to write to and is refused.
          connectString = location;
          connectSource = location.left(bar);
          const qsizetype separator =
              std::max(connectSource.lastIndexOf(QLatin1Char('\\')), connectSource.lastIndexOf(QLatin1Char('/')));
          if (separator < 0) refusal = kNoFolderMessage;
          else outputPath = connectSource.left(separator + 1);
        }
      } else {
        refusal = kBadLocationMessage;
      }
      // A refused location ends the call; there is no further pass with the dialog.
      if (refusal) {
        ShowMessage(LocalString(refusal), qx::win::vbCritical);
        om.gOpeningEncyclopedia = false;
        break;
      }

      bool loginOk = true;
      // Taken before any login, as the catch block needs it to log the earlier user back in.
      previousAuditId = currentAuditId();
      QString user;
      // Both low bits must be set: versions 3 and 7 are enterprise, 1 and 2 are not.
      enterprise = (version & 3) == 3;
      if (enterprise) {
        if (!enterpriseUser(imf, connectString, &user)) {
          // Leaves result unchanged, so after the message the loop goes round to the dialog again.
          loginOk = false;
        } else if (user != previousAuditId) {
          const qint32 r = ShowLoginDialog(false, user, QString());
          // Only a cancelled login stops the loop. Another login error skips this open and leads
          // to the next pass.
          if (r == kLoginCancelledError) result = kCancelledResult;
          if (r != 0) loginOk = false;
        } else {
          // The right user is already logged in, so no login dialog appears; the coming change is
          // announced directly, and a nonzero answer in cancel counts as a cancelled open.
          qint32 cancel = 0;
          encyOpenCalls().EncyAboutToChange(cancel);
          if (cancel != 0) {
            result = kCancelledResult;
            loginOk = false;
          }
        }
      } else {
        user = GetIni(MainSection(), LocalString(kLastAuditIdKey), QString()).left(kLastAuditIdLength);
        const qint32 r = ShowLoginDialog(false, user, QString());
        if (r == kLoginCancelledError) result = kCancelledResult;
        if (r != 0) loginOk = false;
        toolCalls().ShowTool(QStringLiteral("QXIDM_124"), true);
        toolCalls().EnableTool(QStringLiteral("QXIDM_124"), true);
        encyOpenCalls().SetToolEnabled(QStringLiteral("QXIDM_798"), true);
      }

      if (loginOk) {
        // The order matters: with workspaces off the number is 1 whatever the option says, and an
        // option on the command line goes before the 1 of a new encyclopedia. If no branch settles
        // a workspace, workspaceChosen stays false, the open is skipped and the dialog returns.
        if (!options.gWorkspacesOn) {
          workspaceId = 1;
          workspaceChosen = true;
        } else if (options.gWorkspaceIDOption != 0) {
          workspaceId = options.gWorkspaceIDOption;
          options.gWorkspaceIDOption = 0;  // the option counts for the first open only
          workspaceChosen = true;
        } else if (result == 2) {
          workspaceId = 1;
          workspaceChosen = true;
        } else if (result == 1 && connectString.contains(QLatin1Char('|'))) {
          const Ptr<Object> lookup = qx::com::createObject(QLatin1String(kWorkspaceLookupClass));
          QVariant id = workspaceId, lookupFlags = 0;
          qx::com::call(lookup, "GetUserWorkspace", {user, qx::ado::connectPartAfterBar(connectString), 0, byRef(id), byRef(lookupFlags)});
          workspaceId = id.toInt();
          // The low bit set in the answered flags means that no workspace was settled, even if an
          // id came back.
          workspaceChosen = (lookupFlags.toInt() & 1) == 0;
        }
      }

      if (loginOk && workspaceChosen) {
        // All values travel as text: switches as TRUE or FALSE, the version with signedText's
        // leading blank (" 3"), the workspace id without one.
        const QList<QPair<const char*, QString>> keys = {
            {"ConnectSource", connectSource},
            {"ConnectString", connectString},
            {"OutputPath", outputPath},
            {"bUseADO", useAdo ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
            {"bCreate", createText},
            {"Version", LocalString(kVersionText)},
            {"Password", QString()},
            {"bUpdateWinINI", updateSettings != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
            {"hWnd_DONTUSE", QString::number(windowCalls().MainWindowHandle())},
            {"bAllowUpgrade", QStringLiteral("TRUE")},
            {"lIDSEncyVersion", signedText(version)},
            {"bNewPublicEnterpriseEncy", newPublicEnterprise != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
            {"ConnectionName", connectionName},
            {"WorkspaceID", QString::number(workspaceId)}};
        // The loop goes on after a failed parameter, and paramText is handed from one call to the
        // next.
        for (const auto& [key, value] : keys)
          if (!setParam(bag, key, value, &paramText)) paramFailure = true;
        // An incomplete bag must not reach the inner open. The error goes to the catch block
        // below, so bXmlFail is false whenever the inner open is called.
        if (paramFailure) qx::com::raiseError(kObjectErrorPlusOne, QString(), ProductName());
        SetStatusPanelText(1, LocalString(kOpeningMessage));
        BrowseOpenEncyInnerArgs args;
        args.EncyConnString = qx::ado::connectPartAfterBar(connectString);
        args.bForceAutoCreate = bForceAutoCreate;
        args.qxxml = bag;
        args.bXmlFail = paramFailure;
        args.TempXml = paramText;
        args.RetXml = replyText;
        args.retSaveTxt = updateSettings != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        args.EncyType = kind;
        args.bADO = useAdo;
        args.sCreate = createText;
        args.ConnectString = connectString;
        args.ConnectStringSrc = connectSource;
        args.OutputPath = outputPath;
        args.strConnectionName = connectionName;
        args.lngWID = workspaceId;
        opened = qx::vb::CBool(encyOpenCalls().bBrowseOpenEncyInner(args));
        // The inner open may change the connect string in args; the changed one is what a later
        // pass starts with.
        connectString = args.ConnectString;
        paramText = args.TempXml;
        replyText = args.RetXml;
        SetStatusPanelText(1, QString());
      }

      // Tests the create text rather than result, so an attempt forced by bForceAutoCreate counts
      // as a create too.
      if (!opened && createText == QLatin1String("TRUE")) DropNewestConnectionFile();

      if (encyStateCalls().HasOpenEncyclopedia() && workspaceChosen && opened) {
        // What was found out about the tabs of the previous encyclopedia is forgotten before the
        // overrides for the new location are applied.
        browserState().gEncyTabsLookedUp = false;
        browserState().gEncyTabsExist = false;
        om.gEncyTabsTempFile.clear();
        if (!s.gQuietMode) ApplyBrowserTabOverrides(location);
        restorePanes();
      }
      // What is left here is a failed attempt that nobody cancelled: the next pass shows the
      // dialog, or ends at once if the type was forced.
      if (result == kCancelledResult || opened) break;
    }
  } catch (const ComError& e) {
    const ComError saved = e;
    om.gOpeningEncyclopedia = false;
    // An enterprise open may have logged in another user. The earlier one is logged in again and
    // the permissions are restored here, because endBackup would drop the backup for any result
    // but a cancel.
    if (enterprise && !previousAuditId.isEmpty()) {
      ShowLoginDialog(false, previousAuditId);
      if (backupHeld) {
        encyStateCalls().RBACL_RestorePermissions();
        backupHeld = false;
      }
    }
    endBackup(result);
    throw saved;
  }
  endBackup(result);
  om.gOpeningEncyclopedia = false;
  return opened;
}

void ReportOpenFailure(const ComError& e) {
  WriteLog(QStringLiteral("The encyclopedia could not be opened: %1 - %2").arg(e.number()).arg(e.description()));
  ShowMessage(OpenFailureText(e), qx::win::vbCritical);
}

// Doubles as a marker: OpenFailureText compares an error's description with this exact text, so an
// error that is to be recognised has to carry it unchanged.
QString NoApplicationObjectText() {
  return QStringLiteral(
      "The Application class is not in this build: the encyclopedia cannot be opened until it is built.");
}

QString OpenFailureText(const ComError& e) {
  const QString detail = QStringLiteral("%1\r\n\r\nCode: %2").arg(e.description()).arg(e.number());
  if (!objectModelState().gApplication)
    return QStringLiteral("The encyclopedia could not be opened. ") + NoApplicationObjectText() + QStringLiteral("\r\n\r\n") +
           (e.description() == NoApplicationObjectText() ? QStringLiteral("Code: %1").arg(e.number()) : detail);
  return QStringLiteral("The encyclopedia could not be opened.\r\n\r\n") + detail;
}

void OpenEncyclopediaCommand() {
  try {
    // The -1 brings up the dialog, starting from the program's folder, and kAskUserFlags is
    // included from the first pass.
    BrowseOpenEncyclopedia(GetAppPath(), true, false, false, -1, 0);
  } catch (const ComError& e) {
    ReportOpenFailure(e);
  }
  // Runs after success, cancel and a reported failure alike, so the tools follow whatever is open
  // now.
  encyStateCalls().UpdateEncyclopediaToolStates();
}

void ApplyBrowserTabOverrides(const QString& Path) {
  EncyOpenCalls& calls = encyOpenCalls();
  // The configuration is saved before the overrides are looked for, and unloaded at the end
  // whether or not there were some.
  calls.BrowserTabsStartUpConfigSave(Path);
  QString overrideFile;
  if (calls.BrowserTabOverridesExist(overrideFile)) {
    browserState().gBrowserTabsChanged = false;
    calls.RedoBrowserTabsUsingOverrides(overrideFile);
  }
  calls.UnloadBrowserTabConfig();
}

// Removes 1.qxr and moves the higher numbers down by one. With files 1, 2 and 3, the contents of 2
// and 3 end up in 1 and 2, and 3 is deleted; with only 1, it is just deleted; with none, nothing
// happens. The walk stops at the first gap, so files beyond it stay as they are.
void DropNewestConnectionFile() {
  QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_QXLocalAppDataConnections, false}).toString();
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
  const QString prefix = folder + QLatin1Char('/');
  auto file = [&](int n) { return prefix + QString::number(n) + QStringLiteral(".qxr"); };
  for (int n = 2;; ++n) {
    if (QFileInfo::exists(file(n))) {
      // QFile::copy does not overwrite, so the target has to go first; if it cannot be removed,
      // the copy fails and raises error 70.
      QFile::remove(file(n - 1));
      if (!QFile::copy(file(n), file(n - 1)))
        qx::com::raiseError(70, QString(), QStringLiteral("DropNewestConnectionFile"));  // cannot replace it
      continue;
    }
    // File n - 1 has already been copied one place down, or is the sole file, so deleting it
    // finishes the shift.
    if (QFileInfo::exists(file(n - 1)) && !QFile::remove(file(n - 1)))
      qx::com::raiseError(70, QString(), QStringLiteral("DropNewestConnectionFile"));
    return;
  }
}

// True means that a path was found and an open was tried, not that it succeeded. A ComError from
// the open reaches the caller.
bool ReopenLastEncyclopedia(const QString&) {
  CommandLineOptions& s = commandLineOptions();
  const bool recovery = GetIni(QStringLiteral("Undo"), QStringLiteral("Attempt Recovery"), QString()) == QLatin1String("Y");
  QString path;
  if (recovery) {
    path = GetIni(kWizard, QStringLiteral("LastEncyclopedia"), QString());
    // A workspace that was never recorded is none (0); anything else must be a 16-bit number.
    const QString workspace = GetIni(kWizard, QStringLiteral("LastWorkspace"), QString());
    s.gWorkspaceIDOption = workspace.trimmed().isEmpty() ? 0 : qx::vb::CInt(workspace);
  } else {
    // The sources are tried in order: the command line, the recorded last encyclopedia, and that
    // record once more after a database has been attached.
    path = s.gEncyclopediaOption;
    // A file named on the command line that is not there: said as the open window says it.
    if (!path.isEmpty() && !path.contains(QLatin1Char('=')) && !QFileInfo::exists(path))
      WriteLog(QStringLiteral("%1 does not exist.").arg(path));
    if (path.isEmpty()) path = GetIni(MainSection(), LocalString(kLastEncyclopediaKey), QString());
    if (path.isEmpty()) {
      AttachEncyclopediaDatabase();
      path = GetIni(MainSection(), LocalString(kLastEncyclopediaKey), QString());
    }
  }
  // A leading "#" is dropped only from texts longer than four characters: "#abcd" becomes "abcd",
  // while "#abc" stays.
  if (path.size() > 4 && path.startsWith(QLatin1Char('#'))) path.remove(0, 1);
  if (path.isEmpty()) return false;
  path = qx::vb::CutAtNul(path);
  // Override flags of 0 are kept, so with neither option set the first dialog gets 256 alone; if
  // that attempt fails, the next pass adds kAskUserFlags and sends 263.
  BrowseOpenEncyclopedia(path, !recovery, true, false, -1, 0);
  return true;
}

}  // namespace qx::main
