#pragma once
// What the dialog component's export, publish and import dialogs ask of the user, behind one
// seam. The program installs the windowed dialogs (WindowedKestorDialogs.h); without them
// (tests, quiet runs) the quiet ones cancel every dialog.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qx::engine {

// The fields of an asset record (KestorAsset) that the dialogs show and fill.
struct KestorAssetFields {
  QString serverUrl;
  QString name;
  QString version;
  QString type;
  QString community;
  QString shortDesc;
  QString restUrl;
  QString webUrl;
  QString guid;
};

// One item offered for export.
struct PublishItem {
  QString name;
  qint32 id = 0;
  qint32 itemClass = 0;
  qint32 type = 0;
};

struct PublishDialogRequest {
  bool bpmn = false;         // the BPMN export: always one file (per-item files leave none to convert)
  QList<PublishItem> items;  // the selection offered
  QList<qsizetype> chosen;   // out: positions in items
  bool singleFile = true;    // out: one file at targetPath, else one file per item
  QString targetPath;        // out: the file (or the file-name prefix); publishing: the folder to work in
  bool itemOption = false;   // out: handed to the export unchanged
  bool toKestor = false;     // out: publish as an asset of the asset store
  bool hasAsset = false;     // in: an asset is republished; out: asset holds the asset to publish
  KestorAssetFields asset;   // in/out
};

struct ImportDialogRequest {
  bool bpmn = false;         // the BPMN import: an archive, and a working folder
  QStringList files;         // out: XML files, or the archive; from the store: the folder to retrieve into
  qint32 collision = 1;      // out: 1 overwrites an existing item, 0 keeps it
  bool fromKestor = false;   // out: retrieve an asset of the asset store
  bool hasAsset = false;     // in: the asset to update; out: asset holds the asset to retrieve
  KestorAssetFields asset;   // in/out
  QString workFolder;        // BPMN: in/out, the folder the archive is unpacked in
};

class KestorDialogs {
 public:
  virtual ~KestorDialogs() = default;
  // True when the user confirmed.
  virtual bool publish(PublishDialogRequest& request) = 0;
  virtual bool import(ImportDialogRequest& request) = 0;
};

class QuietKestorDialogs : public KestorDialogs {
 public:
  bool publish(PublishDialogRequest&) override { return false; }
  bool import(ImportDialogRequest&) override { return false; }
};

// Installs the dialogs (null: the quiet ones); returns those installed before.
std::shared_ptr<KestorDialogs> setKestorDialogs(std::shared_ptr<KestorDialogs> dialogs);
KestorDialogs& kestorDialogs();

}  // namespace qx::engine
