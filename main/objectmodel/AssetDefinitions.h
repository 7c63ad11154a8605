#pragma once
// Asset definitions: for every asset of the asset store that passed through the program, the
// encyclopedia holds one definition of type 1324 whose eight text properties carry the asset's
// fields, related to the items the asset contains by relations of type 190
// (RELKESTORASSETCONT). This module builds such a definition's name, finds it by the asset's
// GUID, creates or updates it from a transferred asset, removes its containment relations,
// derives the store address from an asset's REST URL and fills an asset record from it.
//
// GUIDs are taken only in the form 8-4-4-4-12 hex digits, optionally in braces: any other text
// finds nothing (no report runs) and is not applied.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

inline constexpr qint32 kAssetDefinitionType = 1324;
inline constexpr qint32 RELKESTORASSETCONT = 190;

// Name and "-" and GUID, the name cut so that the whole has at most 79 characters, in double
// quotes when it needs them. A failure shows its description and gives the name unchanged.
QString BuildAssetDefinitionName(const QString& assetName, const QString& assetGuid);

// True when the report found a definition of type 1324 whose "Kestor GUID" is the GUID (exact
// case); id is then its id (0 when the report's answer could not be read). False with id 0
// when none holds it or the report fails. The encyclopedia's OpenObjectsAsReadOnly is true
// while the report runs and as it was afterwards.
bool FindAssetDefinitionByGuid(const QString& assetGuid, qint32& id);

// The text before "/oslc/assets/" (case-sensitive) of a REST URL; "" when it is missing or
// starts the URL.
QString GetKestorServerUrl(const QString& restUrl);

// Deletes every relation 190 of the asset definition; errors are ignored.
void RemoveAssetRelations(qint32 id);

// Creates or updates the asset definition of a transferred asset (an object read by property
// name: AssetName, AssetGUID, AssetVersion, AssetType, AssetCommunity, AssetShortDesc,
// AssetRESTURL, AssetWEBURL). definition holds a Definition or nothing on entry and the asset
// definition on return. False, with nothing written, when the given definition holds the GUID
// but is locked (message 40677), and when a step of the update fails (its message shown); an
// error while creating the definition reaches the caller. OpenObjectsAsReadOnly is as it was
// on every way out.
bool ApplyKestorAsset(const QVariant& asset, QVariant& definition);

// A new asset record (KestorAsset) filled from an asset definition's properties, with the
// store address taken from its REST URL.
qx::com::Ptr<qx::com::Object> MakeKestorAsset(const QVariant& definition);

}  // namespace qx::main
