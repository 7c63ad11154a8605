#pragma once
// The repository browsers' import command: XML files, a BPMN archive (converted into one XML
// file first) or an asset of the asset store (retrieved into a temporary folder and recorded as
// an asset definition related to the items its XML files bring) imported into the open
// encyclopedia. The choices come from the dialog component EncyDialogs (ImportDialog,
// ImportBPMNDialog); the retrieval is its TransferKestorAsset. Several plain XML files are
// imported in two passes through one shared XML component (GetKestorImportComponent, in
// Encyclopedia.h), whose option "Import_Flags" is 1 in the first pass and 2 in the second.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx::main {

// definition: nothing, or the asset definition to update. bpmn: the BPMN import. Reports
// success and failure with its messages; a cancelled dialog ends without one. An error reaches
// the caller, with the status panel cleared and the temporary folder deleted.
void ImportFromKestor(QVariant& definition, bool& bpmn);

// Retrieves the asset the record names into the folder (ending in "/"), records its asset
// definition (id: its id, 0 when none) and puts the asset's XML files in the file list (which
// keeps its entries when there are none). True when the asset was retrieved. Errors are shown
// and give False.
bool RetrieveKestorAsset(const QString& folder, QVariant& assetRecord, QStringList& files, qint32& id);

// Imports the files in order (SetXMLExForBPMN in the BPMN mode, else SetXMLExWithKestor);
// several plain files in two passes, the second deciding. ids becomes a new Collection of the
// ids the first pass imported. True when every file of the last pass was imported; the
// browsers are then refreshed. Errors give False, with why the import was refused in *why
// (when given and known).
bool ImportXmlFiles(QStringList& files, qint32 collision, bool fromFile, bool validate, bool kestor, QVariant& ids,
                    bool& bpmn, QString* why = nullptr);

// Adds every value above 0 of the source collection to the target under its decimal text,
// skipping values the target already holds.
void AppendImportedIds(const QVariant& source, QVariant& target);

// True when the name ends in ".xml", ignoring case.
bool IsXmlFileName(const QString& name);

}  // namespace qx::main
