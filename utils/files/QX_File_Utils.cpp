/*
 * Implements the file utility object: special folder locations, temporary files and folders,
 * existence and validity tests, path parts, folder operations, a log file and picture loading.
 * Caller paths are mostly brought into disk form first, and the work is then done by Qt, POSIX
 * calls or the folder tree functions. Folder locations are resolved recursively: a product folder
 * asks for the folder it lies in through the same public method, which also creates what it
 * returns. Temporary items are registered either in this object's lists, emptied by its
 * destructor, or with the shared QXDUtilsVB object. The log setting is read once and then kept.
 */
#include "utils/files/QX_File_Utils.h"

#include "utils/files/FileGlobals.h"
#include "utils/files/FilePathForms.h"
#include "utils/files/FolderTree.h"
#include "utils/general/LibraryFolder.h"
#include "utils/files/PixConv.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXDUtilsVB.h"
#include "utils/general/QXEnums.h"
#include "utils/general/QXUtilities.h"
#include "utils/files/StdPicture.h"
#include "utils/files/SvgCommands.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/vb/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::utils {
namespace {

using qx::com::Ptr;

const QString kSource = QStringLiteral("QXUtils.QX_File_Utils");
// The product's folder below the application-data folders.
const QString kProductSubfolder = QStringLiteral("Vantorin/Modelhall/");
// Marks a missing registry value. Callers compare with it ignoring case, so a value holding this
// very text counts as missing too.
const QString kNotFound = QStringLiteral("Not Found");

constexpr qint32 kPathNotFound = 76;
constexpr qint32 kFileNotFound = 53;

// String ids of the product's sub-folder names and of the log switch.
constexpr qint32 kTempSubfolderId = 55093;
constexpr qint32 kConnectionsSubfolderId = 55094;
constexpr qint32 kLogKeyId = 55111;
constexpr qint32 kProductSectionId = 55028;
constexpr qint32 kLogFileNameId = 55033;

// The path ending in '/' ("" stays "").
QString withSeparator(const QString& path) {
  return path.isEmpty() || qx::win::endsWithSeparator(path) ? path : path + u'/';
}

// The folder GUID names the per-run folder, which is deleted when the native library unloads.
// Only a GUID (braces optional) is used: any other name could be a folder that exists for
// other reasons (or, with separators or "..", lie elsewhere); it is logged and passed over as
// if none were set.
QString usableFolderGuid(const QString& setting) {
  // The braces come as a pair or not at all: "{12345678-1234-1234-1234-123456789ABC}" passes, the
  // same text with only one of them does not.
  static const QRegularExpression guid(
      QStringLiteral("^(\\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}|"
                     "[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12})$"));
  if (setting.isEmpty()) return QString();
  if (!guid.match(setting).hasMatch()) {
    qWarning("QX_File_Utils: FolderGUID \"%s\" is not a GUID; no per-run folder is used",
             qUtf8Printable(setting));
    return QString();
  }
  // The separator lets callers put the result straight between path parts; with no GUID they add
  // "" and the path stays as it was.
  return setting + u'/';
}

// Registers the per-run folder for deletion at unload only when this call makes it: a folder
// that exists already (in any letter case) is another run's or someone's own, and is used but
// never deleted. Within one run the folder is registered when it is first made.
void registerRunFolderIfMadeNow(const QString& folder) {
  // The trailing separator goes first, so that the last level itself is looked up and made.
  const QString disk = withoutTrailingSeparator(qx::win::toDiskPath(folder));
  if (disk.isEmpty() || !qx::win::findExistingPath(disk).isEmpty()) return;
  // The parents may exist or not, but the last level is left to mkdir: its success proves that
  // this call made the folder, whereas mkpath also succeeds for one that was there.
  QDir().mkpath(QFileInfo(disk).absolutePath());
  if (::mkdir(QFile::encodeName(disk).constData(), 0777) != 0) return;  // made by someone else meanwhile
  g_objDUtilsVB()->QXDUtilsVB_TempDataFolderToDelete(folder);
}

// The program of a registered server command line: the quoted text when it starts with a
// quote; otherwise the longest part before a blank that names an existing file, or failing
// that the text before the first switch (a blank followed by '/' or '-'), so that
// "/opt/x/bin/server /automation" gives "/opt/x/bin/server".
QString registeredProgram(const QString& commandLine) {
  const QString line = commandLine.trimmed();
  if (line.startsWith(u'"')) {
    // With the closing quote missing, everything after the opening one is taken.
    const qsizetype close = line.indexOf(u'"', 1);
    return close < 0 ? line.mid(1) : line.mid(1, close - 1);
  }
  // Longest first, so blanks inside folder names do no harm: "/opt/my app/server /automation" is
  // tried as "/opt/my app/server" before "/opt/my". The loop must stop at 0, because a search
  // starting from -1 would begin again at the end of the text.
  for (qsizetype blank = line.lastIndexOf(u' '); blank > 0; blank = line.lastIndexOf(u' ', blank - 1)) {
    const QString candidate = line.left(blank);
    if (QFileInfo(existingDiskPath(candidate)).isFile()) return candidate;
  }
  for (qsizetype blank = line.indexOf(u' '); blank >= 0; blank = line.indexOf(u' ', blank + 1)) {
    if (blank + 1 < line.size() && (line.at(blank + 1) == u'/' || line.at(blank + 1) == u'-'))
      return line.left(blank).trimmed();
  }
  // Neither an existing file nor a switch was found, so the whole line is taken as the program.
  return line;
}

// A string of the thread's Resource object, called by member name; errors pass on.
QString localString(qint32 id) {
  return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {id}));
}

// The default value of a machine-wide registry key, or "Not Found".
QString machineKeyDefault(const QString& keyPath) {
  // A key that does not open, a missing default value and a value that is no string all give the
  // same "Not Found".
  qx::win::HKEY key = 0;
  if (qx::win::RegOpenKeyEx(qx::win::HKEY_LOCAL_MACHINE, keyPath, 0, qx::win::KEY_QUERY_VALUE, &key) !=
      qx::win::ERROR_SUCCESS)
    return kNotFound;
  qx::win::DWORD type = 0;
  QByteArray data;
  const qx::win::LSTATUS st = qx::win::RegQueryValueEx(key, QString(), &type, &data);
  // Closed before the result is judged, so that each way out below leaves no open key.
  qx::win::RegCloseKey(key);
  if (st != qx::win::ERROR_SUCCESS || (type != qx::win::REG_SZ && type != qx::win::REG_EXPAND_SZ)) return kNotFound;
  return qx::win::regStringFromData(data);
}

// QFileInfo follows links, so a link to a folder counts as a folder here.
bool isFolderOnDisk(const QString& diskPath) { return !diskPath.isEmpty() && QFileInfo(diskPath).isDir(); }

// A fresh, empty file in the private temporary folder, removed when this goes; the
// intermediate of a picture conversion, so that no file of the caller is ever touched.
class IntermediateFile {
 public:
  // Makes the file at once and closes it, so that a converter can write to it by name. On failure
  // nothing is raised; the user must ask ok() before using path().
  explicit IntermediateFile(const char* extension) {
    const QString folder = qx::win::GetTempPath();
    if (folder.isEmpty()) return;
    // The X's are replaced by Qt to make a unique name; the extension stays at the end.
    m_file.setFileTemplate(folder + QStringLiteral("qxpicture-XXXXXX") + QLatin1String(extension));
    if (m_file.open()) m_file.close();
  }
  QString path() const { return m_file.fileName(); }
  // An empty name means the file was never made; the second test notices one that has vanished
  // since.
  bool ok() const { return !m_file.fileName().isEmpty() && QFileInfo::exists(m_file.fileName()); }

 private:
  // Deletes its file when destroyed, so a picture must be loaded while the IntermediateFile still
  // lives.
  QTemporaryFile m_file;
};

}  // namespace

QX_File_Utils::QX_File_Utils(QObject* parent) : Object(parent) {}

QX_File_Utils::~QX_File_Utils() {
  // The items are disk paths this object made, deleted under exactly that name. Every
  // failure is passed over: an item that is gone or in use stays as it is.
  for (const QString& file : std::as_const(m_colFilesToDelete)) {
    // The link test comes first because exists() follows links and is false for a dangling one. A
    // folder that now has the file's name is left alone.
    const QFileInfo info(file);
    if (info.isSymLink() || (info.exists() && !info.isDir())) QFile::remove(file);
  }
  m_colFilesToDelete.clear();
  for (const QString& folder : std::as_const(m_colFoldersToDelete)) {
    // An exception leaving a destructor would end the program, and each folder has its own try so
    // that one failure does not keep the rest from being deleted.
    try {
      if (isFolderOnDisk(folder)) deleteFolderTree(folder, true);
    } catch (...) {
    }
  }
  m_colFoldersToDelete.clear();
}

// ---------------------------------------------------------------------------------------
// Folders

bool QX_File_Utils::QX_File_ConstructFolderPath(const QString& v_strFolderName) {
  // True when the folder exists already or could be made with all its missing parents.
  const std::optional<QString> disk = diskPathOf(v_strFolderName);
  if (!disk || disk->isEmpty()) return false;  // a network share is never reachable here
  QString base;
  bool ok = false;
  CreateFolderPath(*disk, base, ok);
  return ok;
}

// Climbs to the deepest existing folder, reports it in base, and makes the missing levels on the
// way back. With only "/a" present, "/a/b/c" leads to "/a/b" and then "/a"; base becomes "/a",
// then "/a/b" and "/a/b/c" are made. The caller passes an empty base and ok as false, since
// failing paths return without setting ok.
void QX_File_Utils::CreateFolderPath(const QString& path, QString& base, bool& ok) {
  if (isFolderOnDisk(path)) {
    if (base.isEmpty()) base = path;
    ok = true;
    return;
  }
  // Disk paths have one root, "/"; a relative path has none and cannot be built up.
  const QString root = path.startsWith(u'/') ? QStringLiteral("/") : QString();
  if (root.isEmpty()) return;
  const QString folder = withoutTrailingSeparator(path);
  const qsizetype separator = folder.lastIndexOf(u'/');
  if (separator < 0) return;
  // A folder directly below the root, such as "/new", has its only separator at 0. The text before
  // it is empty and could not be climbed to, so the root is set as base here.
  if (folder.left(separator + 1) == root) {
    base = root;
  } else if (separator >= root.size()) {
    // The parent's result has a variable of its own, so that ok reports on this level alone.
    bool parentOk = false;
    CreateFolderPath(folder.left(separator), base, parentOk);
    if (!parentOk) return;
  } else {
    return;
  }
  ok = ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0;
}

// Finds out by really making the path and then removing what was made. An error on the way, also
// one in the removal, gives false.
bool QX_File_Utils::TestFolderPathCreatable(QString& path) {
  try {
    const std::optional<QString> disk = diskPathOf(path);
    if (!disk || disk->isEmpty()) return false;
    QString base;
    bool ok = false;
    CreateFolderPath(*disk, base, ok);
    if (!ok) return false;
    const QString baseFolder = withSeparator(base);
    // The first level below the base was made here: remove it with all below it. A path
    // without a trailing separator one level below the base is that level itself.
    const qsizetype separator = disk->indexOf(u'/', baseFolder.size());
    // With base "/a" and path "/a/b/c/", the search starts at 3, behind "/a/", finds the separator
    // at 4 and gives "/a/b/". For "/a/b" no separator follows and the whole path is taken. When
    // the path existed before, base is the path itself, the result is empty and nothing is
    // deleted.
    const QString created =
        separator >= 0 ? disk->left(separator + 1) : (disk->size() > baseFolder.size() ? *disk : QString());
    if (!created.isEmpty()) QX_File_FolderDelete(created, true);
    return true;
  } catch (...) {
    return false;
  }
}

QString QX_File_Utils::QX_File_GetFolderLocation(qint32 v_hwnd, qint32 v_enuSpecialFolder, bool v_blnShortPath) {
  // With the roaming setting on, each local folder is exchanged for its roaming counterpart before
  // anything is looked up. The recursive calls come through here too, so the parent folders are
  // exchanged likewise.
  qint32 number = v_enuSpecialFolder;
  const Ptr<QXDUtilsVB> settings = g_objDUtilsVB();
  if (settings->QXDUtilsVB_GetUtilSetting(QStringLiteral("UseRoamingProfile")).toUpper() == u"TRUE") {
    switch (number) {
      case QXEnums::QXSF_LOCAL_APPDATA: number = QXEnums::QXSF_AppData; break;
      case QXEnums::QXSF_QXLocalAppData: number = QXEnums::QXSF_QXAppData; break;
      case QXEnums::QXSF_QXLocalAppDataTemp: number = QXEnums::QXSF_QXAppDataTemp; break;
      case QXEnums::QXSF_QXLocalAppDataConnections: number = QXEnums::QXSF_QXAppDataConnections; break;
      default: break;
    }
  }
  const QString guid = usableFolderGuid(settings->QXDUtilsVB_GetUtilSetting(QStringLiteral("FolderGUID")));
  QString profile = settings->QXDUtilsVB_GetUtilSetting(QStringLiteral("ProfilePath"));
  // The separator is needed because the GUID is appended directly to the profile path.
  if (!profile.isEmpty()) profile = AddBackslash(profile);

  // Only the low nine bits choose the folder: 0x8005 becomes 5.
  number &= 511;
  // The product's own numbers form one closed range; other numbers go to the platform's special
  // folders.
  QString path = number >= QXEnums::QXSF_WindowsFolder && number <= QXEnums::QXSF_QXLocalAppDataConnections
                     ? productFolder(v_hwnd, number, v_blnShortPath, guid, profile)
                     : shellFolder(v_hwnd, number, v_blnShortPath);
  path = qx::vb::CutAtNul(path);
  if (!path.isEmpty()) {
    // A folder that cannot be created is still returned.
    try {
      // Asking for a location also creates it. Code that must know whether a folder was there
      // before has to look before this point, as productFolder does for the per-run folder.
      QX_File_ConstructFolderPath(path);
    } catch (...) {
    }
    path = withSeparator(path);
  }
  return v_blnShortPath ? QX_File_GetShortPath(path) : QX_File_GetLongPath(path);
}

QString QX_File_Utils::productFolder(qint32 hwnd, qint32 number, bool shortPath, const QString& guid,
                                     const QString& profile) {
  // Parents are fetched through the public method, so they arrive created and, unless empty, with
  // a separator added. The chain ends because each number refers to a more basic one: temporary
  // folder, product folder, application data folder.
  auto folder = [&](qint32 n) { return QX_File_GetFolderLocation(hwnd, n, shortPath); };
  switch (number) {
    case QXEnums::QXSF_WindowsFolder:
      return qx::win::GetWindowsDirectory();
    case QXEnums::QXSF_SystemFolder:
      return qx::win::GetSystemDirectory();
    case QXEnums::QXSF_TemporaryFolder:
    case QXEnums::QXSF_QXLocalAppDataTemp:
      // Only the name is appended here; the calling QX_File_GetFolderLocation adds the separator
      // and makes the folder.
      return folder(QXEnums::QXSF_QXLocalAppData) + localString(kTempSubfolderId);
    case QXEnums::QXSF_QXModelerInstallPath:
      return QX_File_ActiveX_RegisteredPath(QStringLiteral("QXModeler.Application"), shortPath);
    case QXEnums::QXSF_QXAppData:
    case QXEnums::QXSF_QXLocalAppData: {
      const bool roaming = number == QXEnums::QXSF_QXAppData;
      // A copy, because the test takes its path by non-const reference.
      QString profileFolder = profile;
      // The profile path is used only together with a GUID and only when it can be made; otherwise
      // the folder goes below the application data folder.
      if (!profile.isEmpty() && !guid.isEmpty() && TestFolderPathCreatable(profileFolder)) {
        // The per-run folder: the native library removes it, whole, when it unloads.
        const QString base = diskFolderOf(profile).value_or(QString()) + guid;
        // Must run before the path is returned, since QX_File_GetFolderLocation then creates it;
        // the folder would look like an older one and never be registered. The GUID folder is
        // registered, not the level below it, so one entry covers both the roaming and the local
        // data of a run.
        registerRunFolderIfMadeNow(base);
        return base + (roaming ? QStringLiteral("Application Data/")
                               : QStringLiteral("Local Settings/Application Data/"));
      }
      const QString result =
          folder(roaming ? QXEnums::QXSF_AppData : QXEnums::QXSF_LOCAL_APPDATA) + kProductSubfolder + guid;
      // Without a GUID the result is the product's lasting data folder, which must never be
      // registered for deletion.
      if (!guid.isEmpty()) registerRunFolderIfMadeNow(result);
      return result;
    }
    case QXEnums::QXSF_QXAppDataTemp:
      return folder(QXEnums::QXSF_QXAppData) + localString(kTempSubfolderId);
    case QXEnums::QXSF_QXAppDataConnections:
      return folder(QXEnums::QXSF_QXAppData) + localString(kConnectionsSubfolderId);
    case QXEnums::QXSF_QXCommonAppData:
      return folder(QXEnums::QXSF_COMMON_APPDATA) + kProductSubfolder;
    case QXEnums::QXSF_QXCommonAppDataTemp:
      return folder(QXEnums::QXSF_QXCommonAppData) + localString(kTempSubfolderId);
    case QXEnums::QXSF_QXCommonAppDataConnections:
      return folder(QXEnums::QXSF_QXCommonAppData) + localString(kConnectionsSubfolderId);
    case QXEnums::QXSF_QXLocalAppDataConnections:
      return folder(QXEnums::QXSF_QXLocalAppData) + localString(kConnectionsSubfolderId);
    default:
      return QString();
  }
}

QString QX_File_Utils::shellFolder(qint32 hwnd, qint32 number, bool shortPath) {
  QString path;
  // The platform's answer comes first; the cases below are substitutes for when it has none.
  if (qx::win::SHGetSpecialFolderPath(static_cast<qx::win::HWND>(hwnd), &path, number, 0)) return path;
  auto folder = [&](qint32 n) { return QX_File_GetFolderLocation(hwnd, n, shortPath); };
  switch (number) {
    case QXEnums::QXSF_MyDocuments: {
      const QString appData = folder(QXEnums::QXSF_AppData);
      // Puts the documents folder beside the application data folder: "/home/u/AppData/" gives
      // "/home/u/My Documents/". The trailing separator is ignored in the search, or the last one
      // found would be the end of the path itself.
      const qsizetype separator = lastSeparator(withoutTrailingSeparator(appData));
      if (separator < 0) return appData;
      const QString documents = appData.left(separator + 1) + QStringLiteral("My Documents/");
      QX_File_ConstructFolderPath(documents);
      return documents;
    }
    case QXEnums::QXSF_LOCAL_APPDATA:
    case QXEnums::QXSF_COMMON_APPDATA:
      // This cannot go round in circles: the application data folder has no substitute of its own
      // and gives "" by the default case.
      return folder(QXEnums::QXSF_AppData);
    case QXEnums::QXSF_Windows:
      return folder(QXEnums::QXSF_WindowsFolder);
    case QXEnums::QXSF_SYSTEM:
      return folder(QXEnums::QXSF_SystemFolder);
    case QXEnums::QXSF_MYPICTURES:
      return folder(QXEnums::QXSF_MyDocuments) + QStringLiteral("My Pictures");
    default:
      return QString();
  }
}

QString QX_File_Utils::QX_File_ActiveX_RegisteredPath(const QString& v_strObjectName, bool v_blnShortPath) {
  // Goes from the class name to its class id and from there to the server's command line. For an
  // unknown name the id is the text "Not Found", so the lookups below normally find no key and the
  // result is empty.
  const QString clsid = machineKeyDefault(QStringLiteral("SOFTWARE\\Classes\\") + v_strObjectName + QStringLiteral("\\Clsid\\"));
  const QString serverKey = QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + clsid;
  // The program server is preferred; the in-process library is asked only when there is none.
  QString server = machineKeyDefault(serverKey + QStringLiteral("\\LocalServer32"));
  if (server.compare(kNotFound, Qt::CaseInsensitive) == 0)
    server = machineKeyDefault(serverKey + QStringLiteral("\\InprocServer32"));
  QString folder;
  if (server.compare(kNotFound, Qt::CaseInsensitive) != 0) {
    const QString program = registeredProgram(server);
    const qsizetype separator = lastSeparator(program);
    // Keeps the folder with its separator; a server on a network path gives "".
    if (separator >= 0) folder = diskFolderOf(program.left(separator + 1)).value_or(QString());
  }
  return v_blnShortPath ? QX_File_GetShortPath(folder) : QX_File_GetLongPath(folder);
}

// ---------------------------------------------------------------------------------------
// Temporary files and folders

void QX_File_Utils::registerForDeletion(const QString& item, bool folder, bool delayUntilModuleExit) {
  // Items of the shared object, or with the delay asked for, go to QXDUtilsVB; others go into this
  // object's own lists and are deleted by its destructor. The item should be the full final path,
  // as it is used later just as given.
  if (isSharedFileUtils(this) || delayUntilModuleExit) {
    if (folder)
      g_objDUtilsVB()->QXDUtilsVB_TempDataFolderToDelete(item);
    else
      g_objDUtilsVB()->QXDUtilsVB_TempDataFileToDelete(item);
  } else {
    (folder ? m_colFoldersToDelete : m_colFilesToDelete).append(item);
  }
}

QString QX_File_Utils::QX_File_GetTempFile(const QString& v_strPath, const QString& v_strPrefix, qint32 v_lngUnique,
                                           bool v_blnShortPath, bool v_blnAutoDelete) {
  return QX_File_GetTempFile2(v_strPath, v_strPrefix, v_lngUnique, v_blnShortPath, v_blnAutoDelete, false);
}

QString QX_File_Utils::QX_File_GetTempFile2(const QString& v_strPath, const QString& v_strPrefix, qint32 v_lngUnique,
                                            bool v_blnShortPath, bool v_blnAutoDelete,
                                            bool v_blnDelayAutoDeleteUntilModuleExit) {
  const QString folder =
      v_strPath.isEmpty() ? QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder) : v_strPath;
  QString result;
  QString name;
  // The network test stands first, so no file is attempted on a share. A failure of either part
  // gives "" and no error.
  if (!isNetworkPath(folder) &&
      qx::win::GetTempFileName(folder, v_strPrefix, static_cast<qx::win::UINT>(v_lngUnique), &name) != 0)
    result = qx::vb::CutAtNul(name);
  if (!result.isEmpty()) result = v_blnShortPath ? QX_File_GetShortPath(result) : QX_File_GetLongPath(result);
  // The name is registered in the form the caller receives, after the short or long conversion.
  if (v_blnAutoDelete && !result.isEmpty())
    registerForDeletion(result, false, v_blnDelayAutoDeleteUntilModuleExit);
  return result;
}

QString QX_File_Utils::QX_File_GetTempFileExt(const QString& v_strPath, const QString& v_strPrefix,
                                              qint32 v_lngUnique, const QString& v_strExtension, bool v_blnShortPath,
                                              bool v_blnAutoDelete) {
  return QX_File_GetTempFileExt2(v_strPath, v_strPrefix, v_lngUnique, v_strExtension, v_blnShortPath,
                                 v_blnAutoDelete, false);
}

QString QX_File_Utils::QX_File_GetTempFileExt2(const QString& v_strPath, const QString& v_strPrefix,
                                               qint32 v_lngUnique, const QString& v_strExtension,
                                               bool v_blnShortPath, bool v_blnAutoDelete,
                                               bool v_blnDelayAutoDeleteUntilModuleExit) {
  // No path: the product's temporary folder, as for GetTempFile2 (never the disk's root).
  QString folder;
  if (v_strPath.isEmpty()) {
    folder = QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder);
  } else {
    // Unlike QX_File_GetTempFile2, which returns "" for a network folder, this raises error 76.
    const std::optional<QString> disk = diskFolderOf(v_strPath);
    if (!disk) qx::com::raiseError(kPathNotFound, {}, kSource);
    folder = *disk;
  }
  // Folder "/t/", prefix "ab", number 255 and extension "txt" give "/t/abFF.txt".
  auto nameFor = [&](qint32 number) {
    // Prefix and extension may be written with '\\' too.
    return qx::win::toDiskPath(folder + v_strPrefix + hexText(number) + u'.' + v_strExtension);
  };

  QString result;
  // A number given by the caller only forms the name: no file is made, and one that exists is not
  // noticed.
  if (v_lngUnique != 0) {
    result = nameFor(v_lngUnique);
  } else {
    // The numbers run from 0 to 4095, that is "0" to "FFF". After 1000 failed tries the result is
    // "".
    for (int attempt = 0; attempt < 1000 && result.isEmpty(); ++attempt) {
      const QString candidate = nameFor(qint32(QRandomGenerator::global()->generateDouble() * 4096));
      // This lookup ignores case; the exclusive open below would see only an exact match and could
      // make a second file differing in case alone.
      if (!existingDiskPath(candidate).isEmpty()) continue;
      // Created exclusively, so a file that appears meanwhile is never overwritten.
      const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        result = candidate;
      } else if (errno != EEXIST) {
        // Only a name already taken is worth another try. Other errors, such as a missing folder,
        // would come back each time and are raised at once.
        raiseFileSystemError(errno);
      }
    }
  }
  if (!result.isEmpty()) result = v_blnShortPath ? QX_File_GetShortPath(result) : QX_File_GetLongPath(result);
  if (v_blnAutoDelete && !result.isEmpty())
    registerForDeletion(result, false, v_blnDelayAutoDeleteUntilModuleExit);
  return result;
}

QString QX_File_Utils::QX_File_CreateTempFolder(const QString& v_strFolderName, const QString& v_strPath,
                                                bool v_blnEnsureUnique, bool v_blnAutoDelete) {
  return QX_File_CreateTempFolder2(v_strFolderName, v_strPath, v_blnEnsureUnique, v_blnAutoDelete, false);
}

QString QX_File_Utils::QX_File_CreateTempFolder2(const QString& v_strFolderName, const QString& v_strPath,
                                                 bool v_blnEnsureUnique, bool v_blnAutoDelete,
                                                 bool v_blnDelayAutoDeleteUntilModuleExit) {
  QString base;
  if (v_strPath.isEmpty()) {
    base = QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder);
  } else {
    const std::optional<QString> disk = diskFolderOf(v_strPath);
    if (!disk) return QString();  // a network share cannot be created here
    base = *disk;
  }
  qint32 suffix = 0;
  int attempts = 0;
  bool taken = false;
  QString candidate;
  // The first round tries the plain name, later ones add a random suffix: 5000 gives "_1388".
  // Without v_blnEnsureUnique there is one round only, so a folder that cannot be made gives "".
  do {
    ++attempts;
    candidate = base + v_strFolderName;
    if (suffix != 0) candidate += u'_' + hexText(suffix);
    candidate = qx::win::toDiskPath(candidate);
    // A copy, because the test takes its argument by non-const reference.
    QString probe = candidate;
    if (!QX_File_FolderExists(probe)) {
      // Makes missing parents as well, so v_strPath need not exist yet.
      if (QX_File_ConstructFolderPath(candidate)) taken = true;
    } else if (!v_blnEnsureUnique) {
      // A folder that exists already is good enough when no unique one was asked for.
      taken = true;
    }
    suffix = qint32(std::nearbyint(QRandomGenerator::global()->generateDouble() * 10000));
  } while (!taken && v_blnEnsureUnique && attempts < 1000);
  if (!taken) return QString();
  // The result has no trailing separator, unlike the folder locations; callers must add one before
  // appending a name.
  const QString result = withoutTrailingSeparator(candidate);
  if (v_blnAutoDelete) registerForDeletion(result, true, v_blnDelayAutoDeleteUntilModuleExit);
  return result;
}

// ---------------------------------------------------------------------------------------
// Tests

bool QX_File_Utils::QX_File_Exists(QString& FileName) {
  // A folder of that name gives false, and an error in the lookup counts as not existing.
  try {
    const QString path = existingDiskPath(FileName);
    return !path.isEmpty() && QFileInfo(path).isFile();
  } catch (...) {
    return false;
  }
}

bool QX_File_Utils::QX_File_FolderExists(QString& folder) {
  try {
    return isFolderOnDisk(existingDiskPath(folder));
  } catch (...) {
    return false;
  }
}

// An existing folder is valid; any other name is tried by making it and removing it again. Only
// one level is tried, so a name whose parent is missing is not valid.
bool QX_File_Utils::QX_File_ValidFolderName(QString& folder) {
  try {
    if (folder.isEmpty()) return false;
    if (QX_File_FolderExists(folder)) return true;
    const std::optional<QString> disk = diskPathOf(folder);
    if (!disk) return false;
    const QString path = withoutTrailingSeparator(*disk);
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0777) != 0) return false;
    // Looked up before the removal, as the answer would be lost afterwards.
    const bool exists = isFolderOnDisk(path);
    ::rmdir(name.constData());
    return exists;
  } catch (...) {
    return false;
  }
}

bool QX_File_Utils::QX_File_ValidFileName(const QString& v_strFile) {
  try {
    const qsizetype separator = lastSeparator(v_strFile);
    QString folder = separator >= 0 ? v_strFile.left(separator)
                                    : withSeparator(QX_File_GetFolderLocation(0, QXEnums::QXSF_TemporaryFolder));
    // Settled first, since a file cannot be made in a folder that neither exists nor can be made.
    if (!QX_File_ValidFolderName(folder)) return false;
    QString file = v_strFile;
    if (QX_File_Exists(file)) return true;
    // The name as given (a bare name: in the current folder), made and removed again.
    const std::optional<QString> disk = diskPathOf(v_strFile);
    if (!disk || disk->isEmpty()) return false;
    const QByteArray name = QFile::encodeName(*disk);
    // O_EXCL ensures that the file removed below is one made here and never one that was there
    // before.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Someone else may have made the file since the test above; it then exists, which proves the
    // name valid.
    if (fd < 0) return errno == EEXIST && QFileInfo(*disk).isFile();
    ::close(fd);
    const bool existed = QFileInfo(*disk).isFile();
    ::unlink(name.constData());
    return existed;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Path forms and parts

QString QX_File_Utils::QX_File_GetLongPath(const QString& ShortPath) {
  QString longPath;
  // A result of 0 means the conversion failed; the path then comes back as it was given, so
  // callers need no error check.
  return qx::win::GetLongPathName(ShortPath, &longPath) == 0 ? ShortPath : qx::vb::CutAtNul(longPath);
}

QString QX_File_Utils::QX_File_GetShortPath(const QString& LongPath) {
  QString shortPath;
  return qx::win::GetShortPathName(LongPath, &shortPath) == 0 ? LongPath : qx::vb::CutAtNul(shortPath);
}

QVariant QX_File_Utils::QX_File_Path(const QString& v_strFilePathName) {
  const qsizetype separator = lastSeparator(v_strFilePathName);
  // The separator stays with the folder part, so this and QX_File_Name together give back the
  // input: "C:\a\b.txt" splits into "C:\a\" and "b.txt".
  return separator < 0 ? QString() : v_strFilePathName.left(separator + 1);
}

QVariant QX_File_Utils::QX_File_Name(const QString& v_strFilePathName) {
  // Without a separator the position is -1, and adding 1 takes the text from its start.
  return v_strFilePathName.mid(lastSeparator(v_strFilePathName) + 1);
}

QString QX_File_Utils::QX_File_AddSlashIfNeeded(const QString& v_strPath) { return AddBackslash(v_strPath); }

QString QX_File_Utils::QX_File_GetExtension(const QString& strPath) {
  // The folder part is cut off first, so that a dot in a folder name does not count: "/a.b/c" has
  // no extension. "x.tar.gz" gives "gz", and "x." gives "".
  const QString name = strPath.mid(lastSeparator(strPath) + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// ---------------------------------------------------------------------------------------
// Folder picker

QString QX_File_Utils::folderBrowser(qint32 owner, QString& message, QString& title, QVariant* defaultPath,
                                     QVariant* icon, QVariant* flags) {
  // A null pointer stands for an argument that the called overload does not have; a Variant marked
  // as missing is treated the same way.
  auto given = [](const QVariant* v) { return v && !qx::com::isMissing(*v); };
  const Ptr<qx::com::Object> picker = qx::com::createObject(QStringLiteral("QXUtils.ShOpenDirTV"));
  // The picker takes these by reference and may change them, so it works on local Variants that
  // are copied back after the call. If the call raises, the caller's values stay unchanged.
  QVariant messageArg = message;
  QVariant titleArg = title;
  QVariant defaultArg = given(defaultPath) ? *defaultPath : QVariant(QString());
  QVariant iconArg = given(icon) ? *icon : qx::com::nothing();
  const QVariant flagsArg = given(flags) ? *flags : QVariant(qint32(97));
  const QVariant chosen =
      qx::com::call(picker, "OpenDirectoryTV",
                    {owner, qx::com::byRef(messageArg), qx::com::byRef(titleArg), qx::com::byRef(defaultArg),
                     qx::com::byRef(iconArg), false, flagsArg});
  message = qx::vb::CStr(messageArg);
  title = qx::vb::CStr(titleArg);
  // Written back only if the caller gave one; the flags are passed by value and never written
  // back.
  if (given(defaultPath)) *defaultPath = defaultArg;
  if (given(icon)) *icon = iconArg;
  return qx::vb::CStr(chosen);
}

QString QX_File_Utils::QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle) {
  return folderBrowser(v_lngHWndOwner, odtvMsg, odtvTitle, nullptr, nullptr, nullptr);
}

QString QX_File_Utils::QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                             QVariant& odtvDefaultPath) {
  return folderBrowser(v_lngHWndOwner, odtvMsg, odtvTitle, &odtvDefaultPath, nullptr, nullptr);
}

QString QX_File_Utils::QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                             QVariant& odtvDefaultPath, QVariant& odtvIcon) {
  return folderBrowser(v_lngHWndOwner, odtvMsg, odtvTitle, &odtvDefaultPath, &odtvIcon, nullptr);
}

QString QX_File_Utils::QX_File_FolderBrowser(qint32 v_lngHWndOwner, QString& odtvMsg, QString& odtvTitle,
                                             QVariant& odtvDefaultPath, QVariant& odtvIcon, QVariant& v_enuFlangs) {
  return folderBrowser(v_lngHWndOwner, odtvMsg, odtvTitle, &odtvDefaultPath, &odtvIcon, &v_enuFlangs);
}

// ---------------------------------------------------------------------------------------
// Folder operations

QVariant QX_File_Utils::QX_File_FolderCopy(const QString& v_strSource, const QString& v_strTarget,
                                           bool v_blnOverwrite) {
  // The source is only read, so a match ignoring letter case will do. The target may be
  // overwritten, so an ambiguous name raises 75. Trailing separators are removed because with one
  // the system would follow a link at the end of the path.
  const QString source = existingDiskPath(withoutTrailingSeparator(v_strSource));
  const std::optional<QString> target = diskPathForChange(withoutTrailingSeparator(v_strTarget));
  if (source.isEmpty() || !target || target->isEmpty()) qx::com::raiseError(kPathNotFound, {}, kSource);
  copyFolderTree(source, *target, v_blnOverwrite);
  return QVariant();
}

QVariant QX_File_Utils::QX_File_FolderMove(const QString& v_strSource, const QString& v_strTarget) {
  // A move changes the source as well, so both names go through the strict lookup.
  const QString source = existingDiskPathForChange(withoutTrailingSeparator(v_strSource));
  const std::optional<QString> target = diskPathForChange(withoutTrailingSeparator(v_strTarget));
  if (source.isEmpty() || !target || target->isEmpty()) qx::com::raiseError(kPathNotFound, {}, kSource);
  moveFolderTree(source, *target);
  return QVariant();
}

QVariant QX_File_Utils::QX_File_FolderDelete(const QString& v_strFolder, bool v_blnForce) {
  QString folder = v_strFolder;
  // Deleting a folder that does not exist is no error, unlike copying or moving one.
  if (!QX_File_FolderExists(folder)) return QVariant();
  // The disk's root has no name without its separator and is never deleted.
  const QString path = existingDiskPathForChange(withoutTrailingSeparator(v_strFolder));
  if (!path.isEmpty()) deleteFolderTree(path, v_blnForce);
  return QVariant();
}

QString QX_File_Utils::QX_File_DateStamp(const QString& v_strFile, qint32 v_enuDateStampType) {
  const QString path = existingDiskPath(v_strFile);
  qx::win::FileTimes times;
  // A folder has no date stamp here; it raises 53 just like a missing file.
  if (path.isEmpty() || !QFileInfo(path).isFile() || !qx::win::GetFileTimes(path, &times))
    qx::com::raiseError(kFileNotFound, {}, kSource);
  // Any type other than created or accessed gives the time of the last write.
  const QDateTime date = v_enuDateStampType == QXEnums::DS_Created    ? times.creation
                         : v_enuDateStampType == QXEnums::DS_Accessed ? times.lastAccess
                                                                      : times.lastWrite;
  // A date value as VB keeps it: local wall-clock time, whole seconds.
  const QDateTime local = date.toLocalTime();
  // Rebuilt from hour, minute and second, which drops the milliseconds.
  const QDateTime wallClock(local.date(), QTime(local.time().hour(), local.time().minute(), local.time().second()));
  return qx::vb::CStr(QVariant(wallClock));
}

// ---------------------------------------------------------------------------------------
// Reserved files

bool QX_File_Utils::QX_File_IsReservedFile(const QString& v_strFileName) {
  return g_objDUtilsVB()->QXDUtilsVB_IsReservedFile(v_strFileName);
}

QString QX_File_Utils::QX_File_ReservedFilesAsXML() { return g_objDUtilsVB()->QXDUtilsVB_ReservedFilesAsXML(); }

// ---------------------------------------------------------------------------------------
// Log file

QString QX_File_Utils::QX_File_GetQxLogFile() {
  // The setting is read on the first successful call and kept for the life of this object; later
  // changes to it are not seen.
  if (!m_blnLogRead) {
    try {
      // The resource library's application object keeps its own default string tables.
      const Ptr<qx::com::Object> resource = qx::com::globalInstance(QStringLiteral("QXXRes.Resource"));
      auto text = [&](qint32 id) { return qx::vb::CStr(qx::com::call(resource, "GetLocalString", {id})); };
      const QString key = text(kLogKeyId);
      const QString section = text(kProductSectionId);
      const Ptr<QXUtilities> utilities = g_objUtilities();
      // A buffer of 260 blanks, its length passed along in the call below, which puts the
      // setting's text into it.
      QString value = qx::vb::Space(260);
      bool on = false;
      QString logFile;
      if (utilities->QXGetSetting(key, value, 260, section)) {
        // The setting is a switch, optionally followed by a comma and a folder: "Y,/var/log" turns
        // the log on in that folder, and "Yes" alone uses the library's folder. Only the first
        // letter counts, in either case.
        on = value.left(1).toUpper() == u"Y";
        if (on) {
          const qsizetype comma = value.indexOf(u',');
          QString folder = comma < 0 ? QString() : utilities->QXTrimWhiteSpace(value.mid(comma + 1));
          if (folder.isEmpty()) folder = libraryFolder();
          // A network folder has no place here: no log file.
          const std::optional<QString> disk = diskFolderOf(folder);
          if (disk) logFile = *disk + text(kLogFileNameId);
          on = !logFile.isEmpty();
        }
      }
      // Stored only after every step has succeeded, with the read mark last, so an exception above
      // leaves the fields untouched.
      m_blnLogOn = on;
      m_strLogFile = logFile;
      m_blnLogRead = true;
    } catch (...) {
      // Read again next time.
      return QString();
    }
  }
  return m_blnLogOn ? m_strLogFile : QString();
}

bool QX_File_Utils::QX_File_WriteLog(const QString& v_strFileName, const QString& v_strMsg) {
  try {
    // With logging off the name stays empty, so nothing is written and the result is false.
    const QString fileName = v_strFileName.isEmpty() ? QX_File_GetQxLogFile() : v_strFileName;
    const std::optional<QString> disk = diskPathOf(fileName);
    if (!disk || disk->isEmpty()) return false;
    // Opened anew for each message and closed on return. Append mode creates a missing file but
    // not a missing folder.
    QFile file(*disk);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray line =
        (qx::vb::CStr(QVariant(qx::vb::Now())) + QStringLiteral(" - ") + v_strMsg + QStringLiteral("\r\n")).toUtf8();
    // The data may still sit in Qt's buffer after write, so only a successful flush shows that it
    // was passed on to the system.
    return file.write(line) == line.size() && file.flush();
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Pictures

Ptr<StdPicture> QX_File_Utils::loadPicture2(const QString& fileName, bool keepAspectRatio, qint32 pixX, qint32 pixY,
                                            qint32 r, qint32 g, qint32 b) {
  // PNG and SVG files are first converted into an intermediate file and loaded from there; other
  // files are loaded directly. A failure at any step gives an empty reference and raises nothing.
  try {
    const QString lower = fileName.toLower();
    // The test finds ".png" anywhere in the path, also in a folder name, and comes before the one
    // for ".svg".
    if (lower.contains(QStringLiteral(".png"))) {
      const QString source = existingDiskPath(fileName);
      IntermediateFile bitmap(".bmp");
      if (source.isEmpty() || !bitmap.ok()) return {};
      if (pixconv::PngToBmp(source, bitmap.path(), 0) == 0) return {};
      return loadPictureFile(bitmap.path());
    }
    if (lower.contains(QStringLiteral(".svg"))) {
      const QString source = existingDiskPath(fileName);
      if (source.isEmpty()) return {};
      // The last two characters of the name choose the conversion. An ending "00" or "01" gives a
      // bitmap in mode 0, "11" a bitmap in mode 1, "10" a metafile in mode 2, and a plain ".svg" a
      // metafile in mode 0. The order of the tests matters: a 0 in the first place wins over a 1
      // in the second.
      const QChar c1 = fileName.size() >= 2 ? fileName.at(fileName.size() - 2) : QChar();
      const QChar c2 = fileName.isEmpty() ? QChar() : fileName.back();
      bool toBitmap = true;
      qint32 mode = 0;
      if (c1 == u'0') {
        mode = 0;
      } else if (c2 == u'1') {
        mode = 1;
      } else {
        toBitmap = false;
        mode = c1 == u'1' ? 2 : 0;
      }
      qint32 converted = 0;
      IntermediateFile target(toBitmap ? ".bmp" : ".emf");
      if (!target.ok()) return {};
      if (toBitmap) {
        if (keepAspectRatio) {
          qint32 w = 0;
          qint32 h = 0;
          if (svgcommands::SvgSize(source, w, h) != 0) {
            // The picture's longer side keeps the length asked for and the other is computed: a
            // 200 by 100 picture asked for at 300 by 300 becomes 300 by 150. A result of 2.5 is
            // rounded to 2. Unless both lengths are positive, the picture's own size is used.
            if (pixX > 0 && pixY > 0) {
              // Rounded half to even, as the conversion to a whole number does.
              if (h > w)
                pixX = qint32(std::nearbyint(double(w) / double(h) * pixY));
              else
                pixY = qint32(std::nearbyint(double(h) / double(w) * pixX));
            } else {
              pixX = w;
              pixY = h;
            }
          }
        }
        // When the size could not be read, the lengths reach this call as the caller gave them.
        converted = svgcommands::SvgToBitmap(source, target.path(), mode, pixX, pixY, r, g, b, 0);
      } else {
        converted = svgcommands::SvgToMetafile(source, target.path(), mode, 0);
      }
      // Only the low 16 bits hold the result, so 0x10000 counts as a failure.
      if (qint16(converted & 0xFFFF) == 0) return {};
      // Loaded before the return destroys the intermediate object and its file with it.
      return loadPictureFile(target.path());
    }
    return loadPictureFile(fileName);
  } catch (...) {
    return {};
  }
}

qx::com::ObjectRef QX_File_Utils::QX_File_LoadPicture2(const QString& v_strFileName, bool v_bKeepAspectRatio,
                                                       qint32 v_pixX, qint32 v_pixY, qint32 r, qint32 g, qint32 b) {
  return qx::com::ObjectRef(loadPicture2(v_strFileName, v_bKeepAspectRatio, v_pixX, v_pixY, r, g, b));
}

qx::com::ObjectRef QX_File_Utils::QX_File_LoadPicture(const QString& v_strFileName) {
  // Size 0 by 0 without keeping the ratio, on white; for an SVG turned into a bitmap the converter
  // receives these zeros as they are.
  return QX_File_LoadPicture2(v_strFileName, false, 0, 0, 255, 255, 255);
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_File_Utils, "QXUtils.QX_File_Utils", "{38F41C09-0D80-4037-B4FD-B8E9E53EC498}",
                  qx::com::Instancing::GlobalMultiUse)
