/*
 * Keeps assets in a local folder, one subfolder per GUID with a manifest and a folder of files.
 * Publishing stages new files and a new manifest beside the current ones and swaps them in by
 * renaming, under a lock file per asset. Which staged names exist tells recover() how far a swap
 * got, so publish() and retrieve() run it under the lock before they trust the folder. read() and
 * list() take no lock and change nothing. GUIDs are brought to canonical form before those methods
 * open a folder, and symbolic links are refused.
 */
#include "platform/engine/components/KestorAssetStore.h"

#include "platform/com/ComError.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/GuidText.h"
#include "platform/win/Folders.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace qx::engine {
namespace {

// The presence of these names is the only record of a publication's progress, so recover() and
// publish() must agree on what each of them means.
const QString kManifest = QStringLiteral("manifest.xml");
const QString kManifestNew = QStringLiteral("manifest.new");
const QString kFiles = QStringLiteral("files");
const QString kFilesNew = QStringLiteral("files.new");
const QString kFilesOld = QStringLiteral("files.old");
constexpr int kLockWaitMs = 30000;

// The error pointer may be null, as when list() skips an unreadable asset or a failed publication
// cleans up.
bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// A name the manifest may hold: a plain file name, never a path.
bool isBareFileName(const QString& name) {
  // The names are later joined to folder paths, so both kinds of slash are refused on every
  // platform, and a zero character too, since it would cut the path short in system calls. "a..b"
  // passes, "../a" does not.
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

// rename(2): replaces an existing file in one step (QFile::rename does not replace).
bool replaceByRename(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString isoNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

QString currentUser() {
  // Gives an empty text when neither variable is set; the publisher is then left blank.
  const QString user = qEnvironmentVariable("USER");
  return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

// ---- the manifest ---------------------------------------------------------------------------

struct Field {
  const char* element;
  QString KestorAssetEntry::*member;
};

// Writing and reading both walk this table, so a text field added here is stored and read back
// without further code. The order decides only how the manifest is laid out, as reading goes by
// element name.
const Field kFields[] = {
    {"GUID", &KestorAssetEntry::guid},           {"Name", &KestorAssetEntry::name},
    {"Version", &KestorAssetEntry::version},     {"Type", &KestorAssetEntry::type},
    {"Community", &KestorAssetEntry::community}, {"ShortDescription", &KestorAssetEntry::shortDesc},
    {"Publisher", &KestorAssetEntry::publisher}, {"Created", &KestorAssetEntry::created},
    {"Published", &KestorAssetEntry::published},
};

QByteArray manifestText(const KestorAssetEntry& entry) {
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(QStringLiteral("KestorAsset"));
  doc.appendChild(root);
  for (const Field& f : kFields) {
    qx::xml::Node e = doc.createElement(QString::fromLatin1(f.element));
    e.setText(entry.*f.member);
    root.appendChild(e);
  }
  qx::xml::Node files = doc.createElement(QStringLiteral("Files"));
  root.appendChild(files);
  for (const QString& name : entry.files) {
    qx::xml::Node e = doc.createElement(QStringLiteral("File"));
    e.setAttribute(QStringLiteral("name"), name);
    files.appendChild(e);
  }
  // The declared encoding has to match the conversion to UTF-8 here and the one from UTF-8 in
  // readManifest().
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doc.xml().toUtf8();
}

// Reads a manifest. Nothing outside the file is read: the XML layer never fetches external
// entities or DTDs. File names that are not bare names make the manifest unreadable.
bool readManifest(const QString& path, const QString& guid, KestorAssetEntry* entry, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("The asset %1 is not in the store.").arg(guid));
  const QString text = QString::fromUtf8(file.readAll());
  qx::xml::Document doc = qx::xml::Document::create();
  doc.setValidateOnParse(false);
  if (!doc.loadXML(text))
    return fail(error, QStringLiteral("The manifest of the asset %1 cannot be read: %2").arg(guid, doc.parseError().reason));
  const qx::xml::Node root = doc.documentElement();
  if (root.isNull() || root.nodeName() != u"KestorAsset")
    return fail(error, QStringLiteral("The manifest of the asset %1 is not an asset manifest.").arg(guid));
  // Filled apart from the caller's entry, which is assigned only when the whole manifest has
  // passed.
  KestorAssetEntry read;
  for (const Field& f : kFields) {
    // A missing element is no error; its field just stays empty.
    const qx::xml::Node e = root.selectSingleNode(QString::fromLatin1(f.element));
    if (!e.isNull()) read.*f.member = e.text();
  }
  // The manifest must name the asset whose folder it lies in, so a folder copied under another
  // GUID is refused. The GUID is compared in canonical form, so another way of writing it still
  // matches.
  if (qx::com::canonicalGuidText(read.guid) != guid)
    return fail(error, QStringLiteral("The manifest of the asset %1 names another asset.").arg(guid));
  read.guid = guid;
  const qx::xml::NodeList files = root.selectNodes(QStringLiteral("Files/File"));
  for (int i = 0; i < files.length(); ++i) {
    const QString name = files.item(i).getAttribute(QStringLiteral("name"));
    // One bad name refuses the whole manifest, because retrieve() joins these names to both the
    // asset's folder and the target folder.
    if (!isBareFileName(name))
      return fail(error, QStringLiteral("The manifest of the asset %1 names a file that is not in the asset.").arg(guid));
    read.files << name;
  }
  *entry = read;
  return true;
}

// The file appears under its name only when complete. recover() relies on that, since it moves a
// staged manifest in without reading it.
bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The asset's folder and the entries the store keeps in it are never symbolic links: a link
// would let an asset from someone else make the store delete, write or read what lies outside
// it. False with the reason when one is; checked again right before each step that would
// follow one (under the asset's lock).
bool refuseLink(const QString& path, const QString& guid, QString* error) {
  // A path that does not exist is no link and passes, so the check also works before the first
  // publication.
  if (!QFileInfo(path).isSymLink()) return true;
  return fail(error, QStringLiteral("The asset %1 is refused: %2 is a symbolic link, and the asset store follows no "
                                    "link out of itself.")
                         .arg(guid, path));
}

// The folder itself comes first, because the paths of all the entries run through it.
bool refuseLinks(const QString& assetDir, const QString& guid, QString* error) {
  if (!refuseLink(assetDir, guid, error)) return false;
  for (const QString& name : {kManifest, kManifestNew, kFiles, kFilesNew, kFilesOld})
    if (!refuseLink(assetDir + u'/' + name, guid, error)) return false;
  return true;
}

// Finishes or undoes a publication that stopped half-way (a crash, a full disk). Runs under
// the asset's lock. A staged manifest with its staged files still there: the swap had not
// begun, so the staging goes. A staged manifest whose files were already moved in: the swap
// is finished by moving the manifest in. False (and nothing done) for an asset whose folders
// are links.
bool recover(const QString& assetDir, const QString& guid, QString* error) {
  QDir dir(assetDir);
  if (!refuseLinks(assetDir, guid, error)) return false;
  // An asset that was not published before has no folder, and so nothing to recover.
  if (!dir.exists()) return true;
  // Read once, before anything is deleted, as it decides both steps below. Present: the new files
  // were not moved in, and all staging goes. Absent with a staged manifest: the new files are
  // already in place, and the manifest follows them.
  const bool filesNew = dir.exists(kFilesNew);
  if (dir.exists(kManifestNew)) {
    if (filesNew)
      dir.remove(kManifestNew);
    else
      replaceByRename(dir.filePath(kManifestNew), dir.filePath(kManifest));
  }
  // The staged files go after the staged manifest. The other way round, a stop in between would
  // leave a manifest without staged files, which the next run would take for a finished swap and
  // move in over the old files.
  if (filesNew) {
    if (!refuseLink(dir.filePath(kFilesNew), guid, error)) return false;
    QDir(dir.filePath(kFilesNew)).removeRecursively();
  }
  // With current files present, the set put aside is no longer needed. Without them the swap
  // stopped between its two renames, and the old set is put back.
  if (dir.exists(kFilesOld)) {
    if (dir.exists(kFiles)) {
      if (!refuseLink(dir.filePath(kFilesOld), guid, error)) return false;
      QDir(dir.filePath(kFilesOld)).removeRecursively();
    } else {
      dir.rename(kFilesOld, kFiles);
    }
  }
  return true;
}

QString settingsFolder() {
  // The program's settings, read through its settings forwarder (by ProgID, as any component
  // reads them); without one (a component used outside the program) the default applies.
  try {
    // A missing forwarder or a failed call raises ComError and ends as an empty text, which
    // configured() takes as no setting.
    const qx::com::Ptr<qx::com::Object> settings = qx::com::globalInstance(QStringLiteral("QXUtils.QXDUtilsVB"));
    return qx::com::call(settings, "QXDUtilsVB_ReadSetting",
                         {QString(), QStringLiteral("QX Kestor"), QStringLiteral("AssetStoreFolder"), QString()})
        .toString()
        .trimmed();
  } catch (const qx::com::ComError&) {
    return {};
  }
}

}  // namespace

// Made absolute at once, so that a later change of the working directory does not move the store.
KestorAssetStore::KestorAssetStore(QString folder) : m_folder(QDir::cleanPath(QDir(folder).absolutePath())) {}

QString KestorAssetStore::defaultFolder() {
  return qx::win::specialFolderPath(qx::win::CSIDL_LOCAL_APPDATA) + QStringLiteral("/qxmodeler/assets");
}

KestorAssetStore KestorAssetStore::configured() {
  QString folder = settingsFolder();
  if (folder.isEmpty()) return KestorAssetStore(defaultFolder());
  // Must come before the test for a relative path: "team\assets" becomes "team/assets" and then
  // lands below the user's data folder.
  folder.replace(u'\\', u'/');
  // A relative folder is taken from the user's data folder, not from wherever the program runs.
  if (QDir::isRelativePath(folder))
    folder = qx::win::specialFolderPath(qx::win::CSIDL_LOCAL_APPDATA) + u'/' + folder;
  return KestorAssetStore(folder);
}

QString KestorAssetStore::url() const { return QUrl::fromLocalFile(m_folder).toString(QUrl::FullyEncoded); }

// Serves as an identifier only: the assets lie directly below the store folder, not under this
// path.
QString KestorAssetStore::restUrl(const QString& guid) const { return url() + QStringLiteral("/oslc/assets/") + guid; }

QString KestorAssetStore::webUrl(const QString& guid) const {
  return QUrl::fromLocalFile(assetFolder(guid) + u'/' + kFiles).toString(QUrl::FullyEncoded);
}

bool KestorAssetStore::isStoreUrl(const QString& address) const {
  const QUrl given(address.trimmed());
  if (!given.isValid() || !given.isLocalFile()) return false;
  const auto options = QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
  return given.adjusted(options) == QUrl(url()).adjusted(options);
}

// Joins the text as it comes, so a caller that opens the folder must pass a canonical GUID.
QString KestorAssetStore::assetFolder(const QString& guid) const { return m_folder + u'/' + guid; }

// From the caller's entry come the GUID, name, type, community and short description; version,
// publisher, times and file list are set here. The entry is updated only on success, and so tells
// the caller a newly made GUID and the version.
bool KestorAssetStore::publish(const QString& sourceFolder, KestorAssetEntry& entry, QString* error) {
  const QString guid = entry.guid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                            : qx::com::canonicalGuidText(entry.guid);
  if (guid.isEmpty()) return fail(error, QStringLiteral("\"%1\" is not an asset GUID.").arg(entry.guid));
  const QDir source(sourceFolder);
  if (sourceFolder.isEmpty() || !source.exists())
    return fail(error, QStringLiteral("The folder %1 to publish does not exist.").arg(sourceFolder));
  QStringList names;
  // Takes the plain files directly in the folder, hidden ones included; subfolders and symbolic
  // links are left out.
  for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
    if (info.isFile() && !info.isSymLink()) names << info.fileName();

  if (!QDir().mkpath(m_folder)) return fail(error, QStringLiteral("The asset store %1 cannot be made.").arg(m_folder));
  // The lock file lies beside the asset's folder, as that folder may not exist yet, and so the
  // store folder has to be made first. The lock is released when this object goes out of scope, on
  // every return.
  QLockFile lock(m_folder + u'/' + guid + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs))
    return fail(error, QStringLiteral("The asset %1 is being changed by someone else; try again later.").arg(guid));
  const QString assetDir = assetFolder(guid);
  QDir dir(assetDir);
  // Must run before the manifest is read and before staging: it brings files and manifest back in
  // step and clears old staging, and QFile::copy would fail on a staged file left behind.
  if (!recover(assetDir, guid, error)) return false;

  KestorAssetEntry previous;
  const bool existed = dir.exists(kManifest);
  // An unreadable manifest stops the publication; going on would start the version count again at
  // 1.
  if (existed && !readManifest(dir.filePath(kManifest), guid, &previous, error)) return false;
  KestorAssetEntry stored = entry;
  stored.guid = guid;
  // Counts up from the stored version, whatever the caller passed: "4" gives 5. Text that is no
  // number counts as 0 and a negative number is raised to 0, so both give 1, as does a first
  // publication.
  stored.version = QString::number(existed ? std::max(previous.version.toInt(), 0) + 1 : 1);
  stored.publisher = currentUser();
  stored.published = isoNow();
  stored.created = existed && !previous.created.isEmpty() ? previous.created : stored.published;
  stored.files = names;

  // Stage the files and the manifest, then swap them in; recover() finishes or undoes a swap
  // that stops half-way.
  if (!QDir().mkpath(dir.filePath(kFilesNew)))
    return fail(error, QStringLiteral("The asset folder %1 cannot be written.").arg(assetDir));
  const QDir staged(dir.filePath(kFilesNew));
  for (const QString& name : names) {
    if (!QFile::copy(source.filePath(name), staged.filePath(name))) {
      // Only the staging exists so far, so recover() removes it and the published asset stays as
      // it was. Its own error is dropped to keep the reason given below.
      recover(assetDir, guid, nullptr);
      return fail(error, QStringLiteral("The file %1 cannot be copied into the asset store.").arg(source.filePath(name)));
    }
  }
  // The staged manifest must be there before the files are swapped. Without it, a stop after the
  // swap would leave new files under the old manifest with nothing to show it.
  if (!writeFileAtomically(dir.filePath(kManifestNew), manifestText(stored))) {
    recover(assetDir, guid, nullptr);
    return fail(error, QStringLiteral("The manifest of the asset %1 cannot be written.").arg(guid));
  }
  // QDir::rename does not replace an existing folder, so the current files have to step aside
  // first. A first publication has none.
  if (dir.exists(kFiles) && !dir.rename(kFiles, kFilesOld)) {
    recover(assetDir, guid, nullptr);
    return fail(error, QStringLiteral("The asset folder %1 cannot be written.").arg(assetDir));
  }
  // The turning point: up to here recover() goes back to the old files, and after this rename it
  // goes forward to the new manifest.
  if (!dir.rename(kFilesNew, kFiles)) {
    recover(assetDir, guid, nullptr);
    return fail(error, QStringLiteral("The asset folder %1 cannot be written.").arg(assetDir));
  }
  recover(assetDir, guid, nullptr);  // moves the manifest in and lets the old files go
  // recover() does not report a failed rename, but a staged manifest that is still there shows it.
  // The next recover() tries the move again.
  if (dir.exists(kManifestNew))
    return fail(error, QStringLiteral("The manifest of the asset %1 cannot be replaced.").arg(guid));
  entry = stored;
  return true;
}

bool KestorAssetStore::retrieve(const QString& guid, const QString& targetFolder, KestorAssetEntry* entry,
                                QString* error) {
  const QString canonical = qx::com::canonicalGuidText(guid);
  if (canonical.isEmpty()) return fail(error, QStringLiteral("\"%1\" is not an asset GUID.").arg(guid));
  // Asked before locking, so that a GUID the store does not hold leaves no lock file behind.
  if (!QFileInfo::exists(assetFolder(canonical)))
    return fail(error, QStringLiteral("The asset %1 is not in the store.").arg(canonical));
  QLockFile lock(m_folder + u'/' + canonical + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs))
    return fail(error, QStringLiteral("The asset %1 is being changed by someone else; try again later.").arg(canonical));
  const QString assetDir = assetFolder(canonical);
  // The lock is needed though the asset is only copied out: recover() may change the folder, and a
  // publication must not swap the files during the copying.
  if (!recover(assetDir, canonical, error)) return false;
  KestorAssetEntry read;
  if (!readManifest(assetDir + u'/' + kManifest, canonical, &read, error)) return false;
  if (!refuseLink(assetDir + u'/' + kFiles, canonical, error)) return false;
  const QDir files(assetDir + u'/' + kFiles);
  if (targetFolder.isEmpty() || !QDir().mkpath(targetFolder))
    return fail(error, QStringLiteral("The folder %1 cannot be made.").arg(targetFolder));
  const QDir target(targetFolder);
  for (const QString& name : read.files) {
    const QFileInfo info(files.filePath(name));
    // The manifest decides what belongs to the asset, and a listed file that is gone or has become
    // a link ends the transfer. Files copied before that stay in the target.
    if (!info.isFile() || info.isSymLink())
      return fail(error, QStringLiteral("The file %1 of the asset %2 is missing.").arg(name, canonical));
    // QFile::copy does not overwrite, so a file of that name has to go first. Other files in the
    // target folder are left alone.
    QFile::remove(target.filePath(name));
    if (!QFile::copy(info.filePath(), target.filePath(name)))
      return fail(error, QStringLiteral("The file %1 cannot be written.").arg(target.filePath(name)));
  }
  if (entry) *entry = read;
  return true;
}

// Without a lock or recover(), this gives the manifest in place at the moment, which may be the
// old one while a publication is under way.
bool KestorAssetStore::read(const QString& guid, KestorAssetEntry* entry, QString* error) const {
  const QString canonical = qx::com::canonicalGuidText(guid);
  if (canonical.isEmpty()) return fail(error, QStringLiteral("\"%1\" is not an asset GUID.").arg(guid));
  return refuseLinks(assetFolder(canonical), canonical, error) &&
         readManifest(assetFolder(canonical) + u'/' + kManifest, canonical, entry, error);
}

QList<KestorAssetEntry> KestorAssetStore::list(QList<Refused>* refused) const {
  QList<KestorAssetEntry> assets;
  for (const QString& name : QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // Skips folders whose name is not a canonical GUID, because the other methods could not reach
    // them by GUID.
    if (qx::com::canonicalGuidText(name) != name) continue;
    KestorAssetEntry entry;
    QString why;
    // Only assets refused for a link are reported, and only if the caller asks; one with an
    // unreadable manifest is just left out of the list.
    if (!refuseLinks(assetFolder(name), name, &why)) {
      if (refused) refused->append({name, why});
      continue;
    }
    if (readManifest(assetFolder(name) + u'/' + kManifest, name, &entry, nullptr)) assets << entry;
  }
  // The GUID settles equal names, so the order is the same on each call.
  std::sort(assets.begin(), assets.end(), [](const KestorAssetEntry& a, const KestorAssetEntry& b) {
    const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.guid < b.guid;
  });
  return assets;
}

}  // namespace qx::engine
