// frmFileManager: the command bar, storing files, the recent files and folders, writing stored
// files into a folder, and the encryption of stored text files.
#include "utils/filemanager/frmFileManager.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/engine/StoredFileName.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/GridView.h"
#include "platform/vb/Conversions.h"
#include "platform/win/Folders.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/win/VbSettings.h"
#include "utils/ado/AdoToolSupport.h"
#include "utils/dialogs/QXCommonDlg.h"
#include "utils/dialogs/QXOpenFileName.h"
#include "utils/filemanager/FileManagerTexts.h"
#include "utils/filemanager/QXFileManager.h"
#include "utils/filemanager/frmImportFileAs.h"
#include "utils/files/FileGlobals.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXEnums.h"
#include "utils/general/QXUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>
#include <QMainWindow>
#include <QTimer>

#include <optional>

namespace qx::utils {

using qx::com::ComError;
using qx::ui::CommandBarControl;

namespace {

// Recent lists live in this settings section under numbered keys: MRU0 to MRU3 for files and
// MRUFolder0 to MRUFolder3 for folders, index 0 being the newest.
const QString kSection = QStringLiteral("FileManager");
const QString kFoldersSection = QStringLiteral("Folders");
const QString kFoldersKey = QStringLiteral("File Manager");
const QString kRecentFileKey = QStringLiteral("MRU");
const QString kRecentFolderKey = QStringLiteral("MRUFolder");
// The entry ids run up from kCmdRecentFile (2100) and kCmdRecentFolder (2000), and 2104 and 2004
// already belong to the "choose" entries. A count above 4 would therefore make ids collide.
constexpr int kRecentCount = 4;
constexpr qx::win::UINT kCompactBuffer = 125;  // characters with the terminating NUL
// The two values differ only in bit 0x200. ImportWithDialog passes the plain one when storing
// under another name, where a single file is used, and the Multi one otherwise.
constexpr qint32 kOpenFlags = 0x281004;
constexpr qint32 kOpenFlagsMulti = 0x281204;
constexpr qint32 kFolderBrowserFlags = 97;

// A unique work file in the folder ("qx" names), readable by the user only, deleted when it
// goes out of scope whatever happened.
class WorkFile {
 public:
  // A return of 0 means no file could be made and becomes error 75. The destructor does not run
  // for a constructor that throws, so nothing is removed in that case.
  explicit WorkFile(const QString& folder) {
    QString name;
    if (qx::win::GetTempFileName(folder, QStringLiteral("qx"), 0, &name) == 0)
      throw ComError(75, fileManagerText(kTextCannotWrite, {folder}), QStringLiteral("QXFileManager"));
    m_path = g_objUtilities()->QXCStringToVBString(name);
    // The rights are narrowed while the file still has no stored content; EncryptSelectedFiles
    // fetches into it only after construction.
    QFile::setPermissions(qx::win::toDiskPath(m_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  // The result of the removal is not looked at, so a file still held open by someone else stays
  // behind without a report.
  ~WorkFile() { QFile::remove(qx::win::toDiskPath(m_path)); }
  // Copying is forbidden because two objects with the same path would both delete it, the first
  // one while the other is still in use.
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

// Goes by the end of the name alone, in any case: "A.TXT" passes, "a.txt.bak" does not. The
// content is not examined.
bool isTextFile(const QString& name) {
  return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
         name.endsWith(QStringLiteral(".cfg"), Qt::CaseInsensitive);
}

// A missing setting, text that is no number, zero and negative values all give the fallback: with
// fallback 16, "24" gives 24, while "0" and "abc" give 16.
qint32 iconSizeSetting(qint32 keyId, qint32 fallback) {
  QString value;
  if (!g_objUtilities()->QXGetSetting(fileManagerString(keyId), value, 10, fileManagerString(kTextSettingsSection)))
    return fallback;
  bool ok = false;
  const qint32 size = value.trimmed().toInt(&ok);
  return ok && size > 0 ? size : fallback;
}

}  // namespace

// ---- names ------------------------------------------------------------------------------------

QString storedNameOf(const QString& path, const QString& rename, bool oracle) {
  // A given rename wins and is taken as it stands, without normalising. Otherwise
  // "C:\Data\Images/a\b.png" matches at index 8 and becomes "Images\a\b.png", and "C:\Data\b.png",
  // with no match, becomes "b.png".
  QString name;
  if (!rename.isEmpty()) {
    name = rename;
  } else {
    // From the first "images" folder on, whichever separator follows it.
    const QString lower = path.toLower();
    qsizetype at = lower.indexOf(QStringLiteral("images\\"));
    const qsizetype slash = lower.indexOf(QStringLiteral("images/"));
    // Takes the earlier of the two matches. When only one form is found, that one counts; when
    // neither is, both are -1 and the leaf of the path is used below.
    if (at < 0 || (slash >= 0 && slash < at)) at = slash;
    // The search ran on the lower-case copy, but the cut is made from the path itself, so the
    // stored name keeps its upper and lower case.
    name = at >= 0 ? qx::engine::normaliseStoredName(path.mid(at)) : qx::engine::storedNameLeaf(path);
  }
  return oracle ? name.toUpper() : name;
}

// An empty result tells the caller that the stored name must not be written to disk;
// ExportSelectedFiles lists such names instead of exporting them.
QString exportFileName(const QString& storedName) {
  const QString leaf = qx::engine::storedNameLeaf(storedName);
  return qx::engine::isBareFileName(leaf) ? leaf : QString();
}

bool isStorableName(const QString& name) {
  if (!qx::engine::isSafeStoredName(name)) return false;
  // Each part is checked on the normalised name, so both kinds of separator are covered:
  // "images/../a.txt" is refused because of its middle part.
  for (const QString& part : qx::engine::normaliseStoredName(name).split(QLatin1Char('\\')))
    if (part.isEmpty() || part == u"." || part == u"..") return false;
  return true;
}

// ---- the command bar --------------------------------------------------------------------------

CommandBarControl* frmFileManager::control(qint32 id) const {
  // Null until BuildCommandBar has made the bar. Callers must also expect null for entries that a
  // mode leaves out, such as the recent files when browsing internally or the recent folders in
  // new mode.
  if (!m_bars) return nullptr;
  return m_bars->FindControl(QVariant(), id, QVariant(), true);
}

// May be called before the bar exists: the text is then kept in the member, and BuildCommandBar
// copies it into the name box.
void frmFileManager::setNameFilter(const QString& text) {
  m_nameFilterText = text;
  if (m_nameBox) m_nameBox->setText(text);
}

// Once the box exists its own text counts, so what the user types there is seen without being
// copied into the member first.
QString frmFileManager::nameFilter() const { return m_nameBox ? m_nameBox->Text() : m_nameFilterText; }

void frmFileManager::BuildCommandBar() {
  using namespace qx::ui;
  // Builds once. A second pass would add every control again and connect the events twice, so that
  // one click would dispatch its command two times.
  if (m_bars) return;
  m_bars = qx::com::makePtr<CommandBars>();
  // One bar at the top; the toolkit's menu bar stays hidden.
  m_bars->ActiveMenuBar()->setVisible(false);
  CommandBar* bar = m_bars->Add(fileManagerString(kTextWindowTitle), PositionTop);
  bar->setCustomizable(false);
  bar->setCloseable(false);
  CommandBarControls* cs = bar->Controls();
  const bool browseInternal = fileManagerFromBrowseInternal();
  const bool newMode = fileManagerNewMode();
  const auto add = [](CommandBarControls* to, int type, qint32 id, const QString& caption, const QString& tip = {},
                      bool group = false) {
    CommandBarControl* c = to->Add(type, id, caption);
    if (!tip.isEmpty()) c->setTooltipText(tip);
    if (group) c->setBeginGroup(true);
    return c;
  };
  // Changing the workspace is offered only when there is another one to change to, and not while
  // browsing internally.
  if (m_store.workspaceMode && m_store.workspaceCount > 1 && !browseInternal)
    add(cs, ControlButton, kCmdChangeWorkspace, fileManagerString(kTextWorkspaceCommand));
  if (!browseInternal) {
    CommandBarControl* import = add(cs, ControlSplitButtonPopup, kCmdImport, QStringLiteral("Import"),
                                    fileManagerString(kTextImportTip));
    CommandBarControls* entries = import->popupBar()->Controls();
    // The recent entries start hidden and without a caption. fillRecentEntries later shows the
    // ones that have a saved value, finding them by id.
    for (qint32 i = 0; i < kRecentCount; ++i) add(entries, ControlButton, kCmdRecentFile + i, QString())->setVisible(false);
    add(entries, ControlButton, kCmdImportMore, fileManagerString(kTextImportMore), {}, true)->setIconId(kIconChoose);
    add(entries, ControlButton, kCmdImportAs, fileManagerString(kTextImportAs));
  }
  // New mode offers neither export here nor delete and encryption further down. AddToRecentFolders
  // then finds no entries and compares with the saved settings instead.
  if (!newMode) {
    CommandBarControl* exportButton = add(cs, ControlSplitButtonPopup, kCmdExport, QStringLiteral("Export"),
                                          fileManagerString(kTextExportTip));
    CommandBarControls* entries = exportButton->popupBar()->Controls();
    for (qint32 i = 0; i < kRecentCount; ++i)
      add(entries, ControlButton, kCmdRecentFolder + i, QString())->setVisible(false);
    add(entries, ControlButton, kCmdChooseFolder, fileManagerString(kTextChooseFolder), {}, true)->setIconId(kIconChoose);
  }
  m_filterControl = add(cs, ControlButton, kCmdFilterToggle, QStringLiteral("Filter"), {}, true);
  // The toggle and the name text may have been set before the bar was built, so the new controls
  // take over the state held in the members.
  m_filterControl->setChecked(m_filterToggle);
  m_nameBox = add(cs, ControlEdit, kCmdNameBox, QStringLiteral("N&ame"), QStringLiteral("Filename"));
  m_nameBox->setWidth(2 * 100);
  m_nameBox->setText(m_nameFilterText);
  CommandBarControl* extensions = add(cs, ControlButtonPopup, kCmdExtensions, QStringLiteral("E&xts"));
  m_extensionHost = add(extensions->popupBar()->Controls(), ControlCustom, kCmdExtensionHost, QStringLiteral("E&xt"),
                        QStringLiteral("Extension"));
  // The extension list box is the window's own widget, shown inside the popup. extensionList()
  // therefore reaches the same list whether the popup is open or not.
  m_extensionHost->setCustomWidget(lbExts);
  add(cs, ControlButton, kCmdOpen, QStringLiteral("View"), fileManagerString(kTextViewTip), true);
  if (!newMode) {
    add(cs, ControlButton, kCmdDelete, QStringLiteral("Delete"), fileManagerString(kTextDeleteTip), true);
    add(cs, ControlButton, kCmdEncrypt, QStringLiteral("Encrypt"), fileManagerString(kTextEncryptTip), true);
  }
  add(cs, ControlButton, kCmdRefresh, QStringLiteral("Refresh"), fileManagerString(kTextRefreshTip), true);
  add(cs, ControlButton, kCmdPreview, QStringLiteral("Preview"), fileManagerString(kTextPreviewTip), true)
      ->setChecked(m_previewChecked);

  // Virtual keys 13 and 116 are Enter and F5; they run the same commands as the View and Refresh
  // buttons.
  m_bars->KeyBindings()->Add(KeyVirtual, 13, kCmdOpen);
  m_bars->KeyBindings()->Add(KeyVirtual, 116, kCmdRefresh);

  CommandBarsOptions* options = m_bars->Options();
  options->setToolBarIconSize(iconSizeSetting(kTextSmallIconKey, 16));
  options->setLargeIconSize(iconSizeSetting(kTextLargeIconKey, 32));
  options->setPopupIconSize(iconSizeSetting(kTextPopupIconKey, 16));
  try {
    QString face;
    qint32 size = 0;
    qint16 charset = 0;
    if (g_objUtilities()->GetQXMenuFont(face, size, charset)) {
      QFont font(face);
      // A size of zero or less in the settings leaves the point size that the new font already
      // has.
      font.setPointSize(size > 0 ? size : font.pointSize());
      options->setQFont(font);
    }
  } catch (const ComError&) {
    // The bar keeps the toolkit's font.
  }

  // Buttons, recent entries and bound keys are all told apart by control id alone, so a new
  // command needs an id of its own and a case in dispatch.
  qx::com::connectEvent(m_bars.get(), &CommandBars::Execute, this, [this](qx::com::ObjectRef c) {
    if (auto* control = qobject_cast<CommandBarControl*>(c.get())) dispatch(control->Id());
  });
  // Only Escape (27) is handled: it drops the escape guard and brings the grid to the front.
  qx::com::connectEvent(m_bars.get(), &CommandBars::KeyDown, this, [this](qint32 key, qint32) {
    if (key != 27) return;
    m_escapeGuard = false;
    fg->raise();
  });
  // Both recent lists are read again at each popup, so entries saved since the last fill show up.
  // It also renews the parameters that addToRecent compares with.
  qx::com::connectEvent(m_bars.get(), &CommandBars::InitCommandsPopup, this, [this](qx::com::ObjectRef b) {
    auto* popup = qobject_cast<CommandBar*>(b.get());
    if (popup && popup->parentControl() && popup->parentControl()->Id() == kCmdExtensions) tmrExts->start();
    BuildMRUMenu();
    BuildMRUFolderMenu();
  });
  m_bars->attach(m_barsHost);
  // The lists are filled last because fillRecentEntries finds the entries through control(), which
  // needs the finished bar.
  BuildMRUMenu();
  BuildMRUFolderMenu();
}

// ---- storing ----------------------------------------------------------------------------------

void frmFileManager::ImportFiles(const QVariantList& files) {
  // The wait pointer is held in an optional so that the error path can drop it before a message is
  // shown.
  std::optional<qx::ui::WaitPointer> wait;
  wait.emplace();
  try {
    QList<Import_File> records;
    // The list may mix records and plain values. Only an exact Import_File is taken as a record;
    // anything else is turned into text and used as a full path without a rename.
    for (const QVariant& v : files)
      records << (v.canConvert<Import_File>() && v.metaType() == QMetaType::fromType<Import_File>()
                      ? v.value<Import_File>()
                      : Import_File{qx::vb::CStr(v), QString()});
    // names[i] belongs to records[i] throughout. The same derived names go to the workspace
    // procedure and to storeFile, so the registered rows and the stored content agree.
    QStringList names;
    for (const Import_File& r : records) names << storedNameOf(r.Name, r.Rename, m_store.oracle());
    // An empty list stores nothing but still reopens the file list below; ImportWithDialog relies
    // on this when its dialog is canceled.
    bool go = !records.isEmpty();
    if (go && m_store.workspaceMode) {
      // The rows are made for the workspace first; a refusal stores none of the files.
      switch (m_store.registerThroughProcedure(names)) {
        case 0: break;
        case -1: ReportStatus(true, fileManagerString(kTextStoreNoWorkspace)); go = false; break;
        case -2: ReportStatus(true, fileManagerString(kTextStoreReadOnly)); go = false; break;
        case -3: ReportStatus(true, fileManagerString(kTextStoreBadList)); go = false; break;
        case -4: ReportStatus(true, fileManagerString(kTextStoreBadName)); go = false; break;
        // Any other code also stops the import, but without a report.
        default: go = false; break;
      }
    }
    if (go) {
      // The range has one step more than there are files, and the first finished file already
      // counts as 2. With three files the range is 0 to 4 and the steps are 2, 3 and 4, so the bar
      // ends full.
      StartProgressBar(0, qint32(records.size()) + 1);
      for (qsizetype i = 0; i < records.size(); ++i) {
        const Import_File& r = records[i];
        QFile source(qx::win::toDiskPath(r.Name));
        // A file that cannot be opened ends the whole import. The files before it have already
        // gone through storeFile and are not taken back here.
        if (!source.open(QIODevice::ReadOnly))
          throw ComError(53, QStringLiteral("File not found: ") + r.Name, QStringLiteral("QXFileManager"));
        const QByteArray data = source.readAll();
        source.close();
        m_store.storeFile(names[i], data);
        ReportStatus(false, fileManagerText(kTextStored, {names[i]}));
        // Renamed files stay out of the recent list. This also keeps out the temporary work files
        // of EncryptSelectedFiles, which always come with a rename.
        if (r.Rename.isEmpty()) AddToRecentFiles(r.Name, names[i]);
        StepProgressBar(qint32(i) + 2);
      }
    }
    m_store.openFileList();
    ClearProgressBar();
  } catch (const ComError& e) {
    // The progress bar and the wait pointer go first, so that the error is reported with the
    // normal pointer.
    ClearProgressBar();
    wait.reset();
    reportError(e);
    // Some files may have been stored before the failure, so the list is reopened here as well.
    m_store.openFileList();
  }
}

// ImportFiles stores and reopens the list but leaves the grid alone; this wrapper also refills the
// grid and the preview. Interactive imports come through here.
void frmFileManager::ImportFileCollection(const QVariantList& files) {
  qx::ui::WaitPointer wait;
  ImportFiles(files);
  m_store.openFileList();
  FillFileGrid();
  ShowSelectedFile();
}

// The folder saved in the settings wins; without one, the user's documents folder is used. Both
// the import dialog and the folder browser start here.
QString frmFileManager::startFolder() const {
  const QString folder = qx::win::GetSetting(m_store.settingsAppName, kFoldersSection, kFoldersKey, QString());
  if (!folder.isEmpty()) return folder;
  // The cast is needed only because this method is const while the window handle is asked for with
  // a non-const pointer.
  return g_objFileUtils()->QX_File_GetFolderLocation(qint32(qx::ui::handleOf(const_cast<frmFileManager*>(this))),
                                                     QXEnums::QXSF_MyDocuments, false);
}

void frmFileManager::ImportWithDialog(bool importAs) {
  try {
    auto dialog = qx::com::makePtr<QXCommonDlg>();
    QXOpenFileName& bag = dialog->fileBag();
    bag.set_sFile(QString());
    bag.set_sDefFileExt(QStringLiteral("csv"));
    bag.set_sInitDir(startFolder());
    bag.set_flags(importAs ? kOpenFlags : kOpenFlagsMulti);
    bag.set_sDlgTitle(fileManagerString(kTextImportTitle));
    // Room for the names of a large multiple selection, which the dialog returns together in one
    // buffer.
    bag.set_nFileSize(65536);
    // The filter text is kept with "|" between its parts, while the Windows dialog expects NUL
    // characters there.
    bag.set_sFilter(fileManagerString(kTextImportFilter).replace(QLatin1Char('|'), QChar(0)));
    const SelectedFile chosen = dialog->ShowOpen(qint32(qx::ui::handleOf(this)), true).value<SelectedFile>();
    if (chosen.bCanceled) {
      // Canceling still runs an empty import, which stores nothing but refreshes the list, the
      // grid and the preview.
      ImportFileCollection({});
      return;
    }
    adotools::doEvents();
    const QString folder = g_objFileUtils()->QX_File_AddSlashIfNeeded(chosen.sLastDirectory);
    // The names are 1-based, as the dialog's record holds them.
    QVariantList files;
    if (!importAs) {
      // Bounded by the count and by the list itself, because entry 0 is not a chosen file: with
      // two files selected the list has three entries, and 1 and 2 are taken.
      for (qint32 i = 1; i <= chosen.nFilesSelected && i < chosen.sFiles.size(); ++i)
        files << QVariant::fromValue(Import_File{folder + chosen.sFiles[i], QString()});
    } else {
      // Index 1 is read next, so the list must hold at least two entries.
      if (chosen.sFiles.size() < 2) return;
      const QString path = folder + chosen.sFiles[1];
      frmImportFileAs ask(this);
      ask.setFileName(qx::vb::CStr(g_objFileUtils()->QX_File_Name(path)));
      qx::ui::showModal(&ask, this);
      // A result of 2 ends the command with nothing stored and, unlike a canceled open dialog,
      // with no refresh.
      if (ask.Result() == 2) return;
      files << QVariant::fromValue(Import_File{path, ask.FileName()});
    }
    ImportFileCollection(files);
  } catch (const ComError&) {
    // The dialog's failures end it quietly.
  }
}

void frmFileManager::ImportRecentFile(qint32 id) {
  CommandBarControl* c = control(id);
  // The full path is kept in the entry's parameter; the caption may be shortened and cannot be
  // used to open the file.
  const QString path = c ? c->Parameter() : QString();
  // A missing entry, an empty one, a file that is gone and a folder in its place all end in the
  // same message.
  if (!path.isEmpty() && QFileInfo(qx::win::toDiskPath(path)).isFile())
    ImportFileCollection({QVariant::fromValue(Import_File{path, QString()})});
  else
    ReportStatus(true, fileManagerString(kTextFileGone));
}

// ---- recent files and folders -------------------------------------------------------------------

void frmFileManager::fillRecentEntries(qint32 firstId, const QString& keyPrefix) {
  try {
    for (qint32 i = 0; i < kRecentCount; ++i) {
      CommandBarControl* c = control(firstId + i);
      // A missing first entry means that the bar was built without this list, so there is nothing
      // to fill.
      if (!c) return;
      const QString value = qx::win::GetSetting(m_store.settingsAppName, kSection, keyPrefix + QString::number(i), QString());
      // Set before the empty check, so that a hidden entry does not keep an old path that
      // addToRecent could still match.
      c->setParameter(value);
      if (value.isEmpty()) {
        c->setVisible(false);
        continue;
      }
      QString shortened;
      qx::win::PathCompactPathEx(&shortened, value, kCompactBuffer, 0);
      // The "&" makes the digit the access key: the entry at index 0 reads "&1 " followed by the
      // shortened path.
      c->setCaption(QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') +
                    g_objUtilities()->QXCStringToVBString(shortened));
      c->setVisible(true);
    }
  } catch (const ComError&) {
    // The entries not reached keep their former state.
  }
}

void frmFileManager::BuildMRUMenu() { fillRecentEntries(kCmdRecentFile, kRecentFileKey); }

void frmFileManager::BuildMRUFolderMenu() { fillRecentEntries(kCmdRecentFolder, kRecentFolderKey); }

// Moves the value to the front of the saved list. With A, B, C, D, adding C gives C, A, B, D, and
// adding a new E gives E, A, B, C, so D drops out. Only the settings change; the entries follow at
// the next fill.
void frmFileManager::addToRecent(qint32 firstId, const QString& keyPrefix, const QString& value) {
  const QString& app = m_store.settingsAppName;
  const auto key = [&](qint32 i) { return keyPrefix + QString::number(i); };
  // Compared with the entries as they were last filled; without entries (the bar has none in
  // this mode) with the list itself.
  qint32 at = kRecentCount - 1;
  for (qint32 i = 0; i < kRecentCount; ++i) {
    CommandBarControl* c = control(firstId + i);
    const QString entry = c ? c->Parameter() : qx::win::GetSetting(app, kSection, key(i), QString());
    // The comparison is exact, so the same path in different case counts as another entry.
    if (entry == value) {
      at = i;
      break;
    }
  }
  if (at == 0) return;
  // Runs from the back to the front so that each slot is read before it is overwritten; the other
  // way round would copy the first value into all of them.
  for (qint32 j = at; j >= 1; --j)
    qx::win::SaveSetting(app, kSection, key(j), qx::win::GetSetting(app, kSection, key(j - 1), QString()));
  qx::win::SaveSetting(app, kSection, key(0), value);
}

void frmFileManager::AddToRecentFiles(const QString& path, const QString& storedName) {
  // In workspace mode only the repository's reserved files enter the list.
  if (m_store.workspaceMode && !g_objFileUtils()->QX_File_IsReservedFile(storedName)) return;
  // The path on disk is kept, not the stored name, because ImportRecentFile reads the file from
  // there again.
  addToRecent(kCmdRecentFile, kRecentFileKey, path);
}

void frmFileManager::AddToRecentFolders(const QString& folder) { addToRecent(kCmdRecentFolder, kRecentFolderKey, folder); }

// ---- export -----------------------------------------------------------------------------------

namespace {

// Whether a local file is there with other content than the bytes (one that cannot be read
// counts as other content). Anything else in its place is no file to replace: the write fails
// and says so.
bool localFileDiffers(const QString& path, const QByteArray& bytes) {
  if (!QFileInfo(path).isFile()) return false;
  QFile local(path);
  // The size is compared first, so the local file is read only when the lengths are equal.
  return !local.open(QIODevice::ReadOnly) || local.size() != bytes.size() || local.readAll() != bytes;
}

}  // namespace

// Writes each selected file into the folder under the last part of its name. Problems with single
// files are collected and shown at the end; only an error outside the inner try ends the run
// early.
void frmFileManager::ExportSelectedFiles(const QString& folder) {
  std::optional<qx::ui::WaitPointer> wait;
  wait.emplace();
  try {
    if (!m_store.hasRows()) {
      ReportStatus(true, fileManagerString(kTextNoRows));
      return;
    }
    const QStringList names = GetSelectedFileNames();
    if (names.isEmpty()) {
      ReportStatus(true, fileManagerString(kTextNoExportSelection));
      return;
    }
    // Checked after the rows and the selection, so those messages appear even without a folder.
    if (folder.isEmpty()) return;
    QString target = qx::win::toDiskPath(folder);
    if (!target.endsWith(QLatin1Char('/'))) target += QLatin1Char('/');
    StartProgressBar(0, qint32(names.size()));
    QString unnamed, failed;
    QSet<QString> written;  // a later row of the same file name replaces an earlier one unasked
    bool stopped = false;
    for (qsizetype k = 0; k < names.size() && !stopped; ++k) {
      // Only the last part of a stored name names the file: a stored name never picks a folder.
      const QString file = exportFileName(names[k]);
      if (file.isEmpty()) {
        unnamed += names[k] + QStringLiteral("\r\n");
      } else {
        // One file that cannot be read or written does not stop the others: they are listed
        // at the end.
        const QString path = target + file;
        try {
          const QByteArray bytes = m_store.content(names[k]);
          bool write = true;
          // Asks only when replacing would lose something: a file with the same content is written
          // over unasked, and so is one that this run wrote itself.
          if (!written.contains(path) && localFileDiffers(path, bytes)) {
            wait.reset();
            const int answer = qx::win::MsgBox(fileManagerText(kTextReplaceAsk, {path, QStringLiteral("\r\n")}),
                                               qx::win::vbYesNoCancel | qx::win::vbQuestion | qx::win::vbDefaultButton2,
                                               m_appName);
            wait.emplace();
            // Cancel leaves this file and the rest unwritten, while No skips only this one. No is
            // the default button, and files written earlier stay in either case.
            stopped = answer == qx::win::vbCancel;
            write = answer == qx::win::vbYes;
          }
          if (write) {
            FileStore::writeLocal(bytes, path);
            written.insert(path);
          }
        } catch (const ComError& e) {
          // The failure is noted and the loop goes on, so one bad file costs only itself.
          failed += e.description() + QStringLiteral("\r\n");
        }
      }
      StepProgressBar(qint32(k) + 1);
    }
    if (!stopped) ReportStatus(false, fileManagerString(kTextDone));
    ClearProgressBar();
    // The folder enters the recent list even when the run was canceled or some files failed.
    AddToRecentFolders(folder);
    wait.reset();
    if (!failed.isEmpty()) ReportStatus(true, fileManagerString(kTextNotExported) + QStringLiteral("\r\n") + failed);
    if (!unnamed.isEmpty()) ReportStatus(true, fileManagerString(kTextNoLocalName) + QStringLiteral("\r\n") + unnamed);
  } catch (const ComError& e) {
    ClearProgressBar();
    wait.reset();
    reportError(e);
  }
}

void frmFileManager::ExportToRecentFolder(qint32 id) {
  CommandBarControl* c = control(id);
  const QString folder = c ? c->Parameter() : QString();
  // isDir also turns away a path that now names a file; a missing entry or an empty parameter gets
  // the same message.
  if (!folder.isEmpty() && QFileInfo(qx::win::toDiskPath(folder)).isDir())
    ExportSelectedFiles(folder);
  else
    ReportStatus(true, fileManagerString(kTextFolderGone));
}

void frmFileManager::ChooseFolderAndExport() {
  QString message;
  QString title = fileManagerString(kTextExportFolderTitle);
  QVariant start = startFolder();
  QVariant icon;
  QVariant flags = kFolderBrowserFlags;
  QString folder;
  try {
    folder = g_objFileUtils()->QX_File_FolderBrowser(qint32(qx::ui::handleOf(this)), message, title, start, icon, flags);
  } catch (const ComError& e) {
    reportError(e);
    return;
  }
  // An empty result means that no folder was chosen, and the command ends without a message.
  if (!folder.isEmpty()) ExportSelectedFiles(folder);
}

// ---- encryption -------------------------------------------------------------------------------

void frmFileManager::EncryptSelectedFiles() {
  std::optional<qx::ui::WaitPointer> wait;
  wait.emplace();
  QString errors;
  try {
    const QString folder = g_objFileUtils()->QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder, false);
    if (!m_store.hasRows()) {
      ReportStatus(true, fileManagerString(kTextNoRows));
      return;
    }
    const QStringList names = GetSelectedFileNames();
    if (names.isEmpty()) {
      ReportStatus(true, fileManagerString(kTextNoEncryptSelection));
      return;
    }
    // The question comes first in the condition, so a missing temporary folder ends the command
    // only after the user has answered.
    if (qx::win::MsgBox(fileManagerText(kTextEncryptAsk, {qint32(names.size())}), qx::win::vbYesNo, m_appName) !=
            qx::win::vbYes ||
        folder.isEmpty())
      return;
    StartProgressBar(0, qint32(names.size()));
    // Created at the first text file and then reused, so a selection without text files never
    // needs the encryptor.
    qx::com::Ptr<qx::com::Object> encryptor;
    qint32 stored = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
      const QString& name = names[i];
      if (!isTextFile(name)) {
        errors += fileManagerText(kTextNotTextFile, {name}) + QStringLiteral("\r\n");
      } else {
        // Both work files go when this file is done, on every way out.
        const WorkFile source(folder), target(folder);
        m_store.fetch(name, qx::win::toDiskPath(source.path()));
        if (!encryptor) {
          encryptor = qx::com::createObject(QStringLiteral("{995983E7-2175-4092-B6C9-F220CE67E026}"));
          try {
            qx::com::put(encryptor, "Connection", qx::com::toVariant(m_store.connection));
          } catch (const ComError&) {
            // An encryptor that takes no repository works without it.
          }
        }
        QVariant message = QString();
        QVariant result = 0;
        // The answer comes back in result: anything but 0 means that the file cannot be encrypted,
        // and it is listed and left as it is in the store.
        qx::com::call(encryptor, "CannotEncrypt",
                      {source.path(), target.path(), QString(), qx::com::byRef(message), qx::com::byRef(result)});
        if (qx::vb::CLng(result) != 0) {
          errors += fileManagerText(kTextCannotEncrypt, {name}) + QStringLiteral("\r\n");
        } else {
          // Both calls write to result by reference. Starting from 0 again means that an
          // EncryptFile that leaves it untouched does not count as a success.
          result = 0;
          qx::com::call(encryptor, "EncryptFile",
                        {source.path(), target.path(), QString(), qx::com::byRef(message), qx::com::byRef(result)});
          if (qx::vb::CLng(result) != 0) {
            // The rename carries the old stored name, so the content goes back under it instead of
            // under the work file's name. The import must finish inside this block, because the
            // work file is deleted at its end.
            ImportFiles({QVariant::fromValue(Import_File{target.path(), name})});
            ++stored;
          }
        }
      }
      StepProgressBar(qint32(i) + 1);
    }
    ReportStatus(false, fileManagerString(kTextDone));
    ClearProgressBar();
    AddToRecentFolders(folder);
    wait.reset();
    const QString summary = fileManagerText(kTextEncrypted, {stored});
    // With errors, the list and the count come together in one message box; without any, the count
    // goes to the status report only.
    if (!errors.isEmpty()) qx::win::MsgBox(errors + summary, qx::win::vbOKOnly, m_appName);
    else ReportStatus(false, summary);
  } catch (const ComError& e) {
    ClearProgressBar();
    wait.reset();
    // The lines collected so far are shown ahead of the error, so the user still learns which
    // files had been refused before the run broke off.
    ReportStatus(true, errors + QStringLiteral("\r\n") + e.description() + QStringLiteral("\r\n\r\n") +
                           fileManagerString(kTextErrorNumber) + QString::number(e.number()));
  }
}

}  // namespace qx::utils
