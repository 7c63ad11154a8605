// EncyDialogs.TransferKestorAsset: the transfer of an asset to and from the asset store.
#include "platform/engine/components/EncyDialogs.h"

#include "platform/engine/components/KestorAsset.h"
#include "platform/engine/components/KestorAssetStore.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/GuidText.h"
#include "platform/win/MessageBox.h"

namespace qx::engine {
namespace {

QString recordText(const QVariant& record, const char* name) {
  return qx::com::get(record, QLatin1String(name)).toString().trimmed();
}

bool transfer(KestorAssetStore& store, bool publish, const QString& folder, const QVariant& record,
              QVariant& transferred, QString* error) {
  if (!qx::com::isObject(record) || qx::com::isNothing(record)) {
    *error = QStringLiteral("No asset was named for the transfer.");
    return false;
  }
  // The record comes from repository data: it may name another store, which is never reached.
  const QString server = recordText(record, "AssetServerURL");
  if (!server.isEmpty() && !store.isStoreUrl(server)) {
    *error = QStringLiteral("The asset belongs to the asset store %1, not to this program's store %2.").arg(server, store.url());
    return false;
  }
  const QString guid = recordText(record, "AssetGUID");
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
    if (!store.retrieve(guid, folder, &entry, error)) return false;
  }
  transferred = qx::com::toVariant(makeKestorAsset(store, entry));
  return true;
}

}  // namespace

bool EncyDialogs::TransferKestorAsset(bool Publish, QString& Folder, QVariant& AssetRecord, QVariant& TransferredAsset) {
  KestorAssetStore store = KestorAssetStore::configured();
  QString error;
  bool done = false;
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
