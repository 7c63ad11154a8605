// EncyDialogs.TransferKestorAsset: the transfer of an asset to and from the asset store; the
// export, publish and import dialogs.
#include "platform/engine/components/EncyDialogs.h"

#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/components/KestorAsset.h"
#include "platform/engine/components/KestorAssetStore.h"
#include "platform/engine/components/KestorDialogs.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/GuidText.h"
#include "platform/win/MessageBox.h"

namespace qx::engine {
namespace {

// Trimming makes a blank field count as absent in the emptiness tests of transfer().
QString recordText(const QVariant& record, const char* name) {
  return qx::com::get(record, QLatin1String(name)).toString().trimmed();
}

// Does the transfer without any user interface: false means refused or failed, and the caller
// shows *error. The record is checked before the store is asked for anything, and transferred is
// assigned only once the store has succeeded.
bool transfer(KestorAssetStore& store, bool publish, const QString& folder, const QVariant& record,
              QVariant& transferred, QString* error) {
  if (!qx::com::isObject(record) || qx::com::isNothing(record)) {
    *error = QStringLiteral("No asset was named for the transfer.");
    return false;
  }
  // The record comes from repository data: it may name another store, which is never reached.
  const QString server = recordText(record, "AssetServerURL");
  // A record without a server passes, so it is taken to mean this program's store.
  if (!server.isEmpty() && !store.isStoreUrl(server)) {
    *error = QStringLiteral("The asset belongs to the asset store %1, not to this program's store %2.").arg(server, store.url());
    return false;
  }
  const QString guid = recordText(record, "AssetGUID");
  // An empty GUID passes this test because publishing can go ahead without one; the retrieve
  // branch refuses it separately. Malformed text stops here, before it can reach the store in
  // either direction.
  if (!guid.isEmpty() && !qx::com::isGuidText(guid)) {
    *error = QStringLiteral("\"%1\" is not an asset GUID.").arg(guid);
    return false;
  }
  KestorAssetEntry entry;
  if (publish) {
    entry.guid = guid;
    entry.name = recordText(record, "AssetName");
    entry.type = recordText(record, "AssetType");
    entry.community = recordText(record, "AssetCommunity");
    entry.shortDesc = recordText(record, "AssetShortDesc");
    if (!store.publish(folder, entry, error)) return false;
  } else {
    if (guid.isEmpty()) {
      *error = QStringLiteral("No asset was named for the transfer.");
      return false;
    }
    // The store gets the entry by pointer to fill in, and the record returned to the caller is
    // built from it, not from the record passed in.
    if (!store.retrieve(guid, folder, &entry, error)) return false;
  }
  transferred = qx::com::toVariant(makeKestorAsset(store, entry));
  return true;
}

// ---- the dialogs' records ---------------------------------------------------------------------

// The fields of an asset record; false when the value holds no record.
bool readAsset(const QVariant& record, KestorAssetFields* fields) {
  // Testing for an object first lets the dialogs start without a record: the result lands in
  // hasAsset and the fields keep their defaults. Unlike recordText(), the texts are taken
  // untrimmed, so the dialog is offered them as stored.
  if (!qx::com::isObject(record) || qx::com::isNothing(record)) return false;
  const auto text = [&](const char* name) { return qx::com::get(record, QLatin1String(name)).toString(); };
  fields->serverUrl = text("AssetServerURL");
  fields->name = text("AssetName");
  fields->version = text("AssetVersion");
  fields->type = text("AssetType");
  fields->community = text("AssetCommunity");
  fields->shortDesc = text("AssetShortDesc");
  fields->restUrl = text("AssetRESTURL");
  fields->webUrl = text("AssetWEBURL");
  fields->guid = text("AssetGUID");
  return true;
}

// Builds a new object each time, so a record that the caller passed in is replaced in its variant
// and never edited in place. A field added to KestorAssetFields has to be copied both here and in
// readAsset(), or it is lost on the way through a dialog.
QVariant makeAsset(const KestorAssetFields& fields) {
  auto record = qx::com::makePtr<KestorAsset>();
  record->AssetServerURL = fields.serverUrl;
  record->AssetName = fields.name;
  record->AssetVersion = fields.version;
  record->AssetType = fields.type;
  record->AssetCommunity = fields.community;
  record->AssetShortDesc = fields.shortDesc;
  record->AssetRESTURL = fields.restUrl;
  record->AssetWEBURL = fields.webUrl;
  record->AssetGUID = fields.guid;
  return qx::com::toVariant(record);
}

// Serves both export forms. The caller's references seed the request, the installed dialogs edit
// it, and the values go back only when the user confirms, so a cancel changes nothing for the
// caller.
bool publishDialog(bool bpmn, const QVariant& selection, bool& singleFile, QString& targetPath, bool& itemOption,
                   QVariant& chosenItems, bool& toKestor, QVariant& assetRecord) {
  PublishDialogRequest request;
  request.bpmn = bpmn;
  request.singleFile = singleFile;
  request.targetPath = targetPath;
  request.itemOption = itemOption;
  request.toKestor = toKestor;
  request.hasAsset = readAsset(assetRecord, &request.asset);
  // The selection is read by member name: any collection of such items will do.
  QStringList keys;
  // Null when the selection is some other collection; its items then get their id as text for a
  // key, since only BrowserSelection hands out keys of its own.
  const auto* browserSelection = qx::com::toObjectRef(selection).as<BrowserSelection>();
  const qint32 count = qx::com::get(selection, "Count").toInt();
  // Item counts from 1 but at() counts from 0, hence the i - 1 below. Each pass appends one entry
  // to request.items and one to keys, and the two must stay in step because the chosen indexes are
  // used on both.
  for (qint32 i = 1; i <= count; ++i) {
    const QVariant item = qx::com::call(selection, "Item", {i});
    request.items.append({qx::com::get(item, "Name").toString(), qx::com::get(item, "Id").toInt(),
                          qx::com::get(item, "Class").toInt(), qx::com::get(item, "Type").toInt()});
    keys << (browserSelection ? browserSelection->at(i - 1).key() : QString::number(request.items.last().id));
  }
  if (!kestorDialogs().publish(request)) return false;
  auto chosen = qx::com::makePtr<BrowserSelection>();
  // The dialog answers with positions in request.items. One outside the list is skipped: with
  // three items, a choice of 0 and 5 adds only the first. Items are added in the order of the
  // answer, each under the key it had in the source selection.
  for (const qsizetype at : request.chosen) {
    if (at < 0 || at >= request.items.size()) continue;
    const PublishItem& item = request.items.at(at);
    chosen->Add(item.name, item.id, item.itemClass, item.type, keys.at(at));
  }
  chosenItems = qx::com::toVariant(chosen);
  // The BPMN form reports a single file whatever the dialog left in the request.
  singleFile = bpmn || request.singleFile;
  targetPath = request.targetPath;
  itemOption = request.itemOption;
  toKestor = request.toKestor;
  // When the target is not the asset store, or no asset was filled in, the caller's record is left
  // as it was.
  if (request.toKestor && request.hasAsset) assetRecord = makeAsset(request.asset);
  return true;
}

// Follows the same pattern as publishDialog(): seed the request, ask, and copy back only after a
// confirmation. workFolder is null for the plain form, which has no such argument, so it is tested
// on the way in and on the way out.
bool importDialog(bool bpmn, QVariant& fileList, qint32& collision, bool& fromKestor, QVariant& assetRecord,
                  QString* workFolder) {
  ImportDialogRequest request;
  request.bpmn = bpmn;
  // A variant holding one text becomes a list with one entry, and a value that cannot be converted
  // becomes an empty list.
  request.files = fileList.toStringList();
  request.collision = collision;
  request.fromKestor = fromKestor;
  request.hasAsset = readAsset(assetRecord, &request.asset);
  if (workFolder) request.workFolder = *workFolder;
  if (!kestorDialogs().import(request)) return false;
  // The caller's variant holds a string list from here on, whatever type it had before.
  fileList = request.files;
  collision = request.collision;
  fromKestor = request.fromKestor;
  // As in the export, the record is replaced only when the asset store is the source and the
  // dialog supplied an asset.
  if (request.fromKestor && request.hasAsset) assetRecord = makeAsset(request.asset);
  if (workFolder) *workFolder = request.workFolder;
  return true;
}

}  // namespace

bool EncyDialogs::PublishDialog(const QVariant& Selection, bool& SingleFile, QString& TargetPath, bool& ItemOption,
                                QVariant& ChosenItems, bool& ToKestor, QVariant& AssetRecord) {
  return publishDialog(false, Selection, SingleFile, TargetPath, ItemOption, ChosenItems, ToKestor, AssetRecord);
}

bool EncyDialogs::PublishBPMNDialog(const QVariant& Selection, bool& SingleFile, QString& TargetPath,
                                    bool& ItemOption, QVariant& ChosenItems, bool& ToKestor, QVariant& AssetRecord) {
  return publishDialog(true, Selection, SingleFile, TargetPath, ItemOption, ChosenItems, ToKestor, AssetRecord);
}

bool EncyDialogs::ImportDialog(QVariant& FileList, qint32& Collision, bool& FromKestor, QVariant& AssetRecord) {
  return importDialog(false, FileList, Collision, FromKestor, AssetRecord, nullptr);
}

bool EncyDialogs::ImportBPMNDialog(QVariant& FileList, qint32& Collision, bool& FromKestor, QVariant& AssetRecord,
                                   QString& WorkFolder) {
  return importDialog(true, FileList, Collision, FromKestor, AssetRecord, &WorkFolder);
}

bool EncyDialogs::TransferKestorAsset(bool Publish, QString& Folder, QVariant& AssetRecord, QVariant& TransferredAsset) {
  // The store is set up afresh for each transfer, so no store object is carried over from one call
  // to the next.
  KestorAssetStore store = KestorAssetStore::configured();
  QString error;
  bool done = false;
  // Reading a record member can throw. Catching it here brings refusals, store failures and COM
  // errors together in the one message box below, and the caller gets a plain false.
  try {
    done = transfer(store, Publish, Folder, AssetRecord, TransferredAsset, &error);
  } catch (const qx::com::ComError& e) {
    // A record that is not an asset record (a member missing) is a refusal like any other.
    error = e.description();
  }
  if (!done)
    qx::win::MsgBox(error, qx::win::vbOKOnly | qx::win::vbExclamation,
                    Publish ? QStringLiteral("Publish Asset") : QStringLiteral("Retrieve Asset"));
  return done;
}

}  // namespace qx::engine
