#pragma once
// The repository browsers' export command: the selected items written as classes XML files,
// converted into BPMN files (normally one archive), or published as an asset of the asset
// store and recorded as an asset definition related to every exported item. The choices come
// from the dialog component EncyDialogs (PublishDialog, PublishBPMNDialog); the transfer to
// the store is its TransferKestorAsset.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

// Exports the items of the selection (a BrowserSelection). definition: nothing, or the asset
// definition to republish (its fields fill the dialog's asset). bpmn: the BPMN export. result
// is True when the export or the publishing succeeded. Two or more selected items are
// exported under the encyclopedia's read lock; a selected diagram open in a window stops the
// export (message 418). The temporary asset folder never outlives the call.
void PublishToKestor(const qx::com::ObjectRef& selection, bool& result, QVariant& definition, bool& bpmn);

// Transfers the asset folder's files to the store as the asset the record describes, records
// the asset definition (definition holds it afterwards) and relates it to every chosen item
// with an id above 0. True when the asset was transferred. Errors are shown and give False.
bool PublishKestorAsset(const QString& assetFolder, QVariant& assetRecord, const qx::com::ObjectRef& chosenItems,
                        QVariant& definition);

// ---- shared with the import ------------------------------------------------------------------

// The dialog component's class id.
inline constexpr char kEncyDialogsClassId[] = "{B486D752-F711-47E8-9D32-7D8B03D8F063}";

// Warns (messages 44315, 44316, shown also in the quiet mode) when the display-mode index is
// missing or needs a complete rebuild.
void WarnAboutDisplayModeIndex();
// Panel 1 of the status line in the transfer's colours (blue, yellow text), and cleared.
void WriteTransferStatus(const QString& text);
void ClearTransferStatus();
// A new file-utilities object and in it a unique temporary folder of that name inside parent
// (the product's temporary folder for ""), deleted with its contents when the object is
// released. The folder's path ends in "/".
QString MakeTransferFolder(qx::com::Ptr<qx::com::Object>& fileUtils, const QString& name, const QString& parent);

}  // namespace qx::main
