/*
 * Registers the asset record and fills new ones from a store entry, with the three addresses
 * coming from the store and the other texts from the entry.
 */
#include "platform/engine/components/KestorAsset.h"

#include "platform/engine/components/KestorAssetStore.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

QX_REGISTER_CLASS(KestorAsset, "", "{25E5DAFC-D838-498E-A6AB-94C877586404}")

qx::com::Ptr<KestorAsset> makeKestorAsset(const KestorAssetStore& store, const KestorAssetEntry& entry) {
  auto asset = qx::com::makePtr<KestorAsset>();
  asset->AssetServerURL = store.url();
  asset->AssetName = entry.name;
  asset->AssetVersion = entry.version;
  asset->AssetType = entry.type;
  asset->AssetCommunity = entry.community;
  asset->AssetShortDesc = entry.shortDesc;
  // Both addresses are put together from the GUID alone; nothing is looked up.
  asset->AssetRESTURL = store.restUrl(entry.guid);
  asset->AssetWEBURL = store.webUrl(entry.guid);
  asset->AssetGUID = entry.guid;
  return asset;
}

}  // namespace qx::engine
