#pragma once
// The asset record KestorAsset of the dialog component, created by class id: nine texts that
// describe one asset of the asset store (its store, name, version, type, community, short
// description, REST and web addresses and GUID). The program fills one to name an asset for a
// transfer, and the transfer hands back a new one describing the asset as the store holds it.
#include "platform/com/Object.h"

#include <QString>

namespace qx::engine {

class KestorAssetStore;
struct KestorAssetEntry;

inline constexpr const char* kKestorAssetClassId = "{25E5DAFC-D838-498E-A6AB-94C877586404}";

class KestorAsset : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString AssetServerURL MEMBER AssetServerURL)
  Q_PROPERTY(QString AssetName MEMBER AssetName)
  Q_PROPERTY(QString AssetVersion MEMBER AssetVersion)
  Q_PROPERTY(QString AssetType MEMBER AssetType)
  Q_PROPERTY(QString AssetCommunity MEMBER AssetCommunity)
  Q_PROPERTY(QString AssetShortDesc MEMBER AssetShortDesc)
  Q_PROPERTY(QString AssetRESTURL MEMBER AssetRESTURL)
  Q_PROPERTY(QString AssetWEBURL MEMBER AssetWEBURL)
  Q_PROPERTY(QString AssetGUID MEMBER AssetGUID)

 public:
  QString AssetServerURL;
  QString AssetName;
  QString AssetVersion;
  QString AssetType;
  QString AssetCommunity;
  QString AssetShortDesc;
  QString AssetRESTURL;
  QString AssetWEBURL;
  QString AssetGUID;
};

// The record of an asset of the store, as transfers hand it back and asset lists show it.
qx::com::Ptr<KestorAsset> makeKestorAsset(const KestorAssetStore& store, const KestorAssetEntry& entry);

}  // namespace qx::engine
