#pragma once
// The asset store the dialog component transfers assets to and from: a folder on disk, by
// default the user's data folder's "qxmodeler/assets", or the folder named by the key
// "AssetStoreFolder" of the settings section "QX Kestor". Each asset is a folder named by its
// GUID (lower case, no braces) holding
//   manifest.xml   the asset's fields, its version, publisher and dates, and its file names
//   files/         the files of the current version
// Publishing copies the regular files of a folder in as the next version; retrieving copies
// the current version's files out. Changes of one asset are made under its lock file
// "<GUID>.lock" in the store: the new files are staged and the manifest is replaced last, so
// that concurrent publishers (other processes too) never leave a half-written manifest or a
// manifest that names files of another version. The store follows no symbolic link out of
// itself: an asset whose folder, manifest, files folder or staging folders are links is
// refused, with the reason, before anything of it is read, written or deleted.
//
// The store's address is its folder's file URL; an asset's REST address is that address
// followed by "/oslc/assets/" and the GUID, its web address the file URL of its files folder.
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::engine {

// One asset as its manifest describes it.
struct KestorAssetEntry {
  QString guid;
  QString name;
  QString version;
  QString type;
  QString community;
  QString shortDesc;
  QString publisher;
  QString created;    // first publication, ISO 8601 UTC
  QString published;  // this version's publication, ISO 8601 UTC
  QStringList files;  // bare file names in files/
};

class KestorAssetStore {
 public:
  explicit KestorAssetStore(QString folder);
  // The store the settings name (see above).
  static KestorAssetStore configured();
  static QString defaultFolder();

  QString folder() const { return m_folder; }
  QString url() const;
  QString restUrl(const QString& guid) const;
  QString webUrl(const QString& guid) const;
  // Whether an address names this store (trailing separators and "." segments aside).
  bool isStoreUrl(const QString& address) const;

  // Publishes the regular files directly in sourceFolder (not those of subfolders, not links).
  // entry gives the fields; an empty guid makes a new asset, a GUID text an asset to publish
  // anew (or to create under that GUID). On success entry holds the asset as stored (version,
  // dates, files, canonical GUID).
  bool publish(const QString& sourceFolder, KestorAssetEntry& entry, QString* error);
  // Copies the current version's files into targetFolder (made when missing) and gives the
  // asset's entry.
  bool retrieve(const QString& guid, const QString& targetFolder, KestorAssetEntry* entry, QString* error);
  // The asset's entry as its manifest holds it.
  bool read(const QString& guid, KestorAssetEntry* entry, QString* error) const;
  // Every readable asset of the store, by name (ignoring case), then GUID; assets whose
  // manifest cannot be read are left out. Assets refused because a folder or file of theirs is
  // a symbolic link are left out too; `refused`, when given, receives them (by GUID) with the
  // reason.
  struct Refused {
    QString guid;
    QString reason;
  };
  QList<KestorAssetEntry> list(QList<Refused>* refused = nullptr) const;

 private:
  QString assetFolder(const QString& guid) const;
  QString m_folder;
};

}  // namespace qx::engine
