/*
 * Runs an import from the choices in a dialog to the closing message. ImportFromKestor brings all
 * three sources, plain XML, BPMN and asset, down to one list of XML files, which ImportXmlFiles
 * hands to the encyclopedia. The ids collected on the way are then related to the asset's
 * definition, which RetrieveKestorAsset has recorded beforehand. The shared XML component has to
 * be registered before the first of two passes and is withdrawn after the second; the status panel
 * and the mouse pointer are likewise shared and are reset on the way out.
 */
#include "main/objectmodel/AssetImport.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/BpmnConversion.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/AssetDefinitions.h"
#include "main/objectmodel/AssetPublishing.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace qx::main {
namespace {

constexpr char kXmlComponent[] = "{3E0506E4-4878-11D6-A190-005004618DB2}";
constexpr qint32 kAssetCaptionText = 55481;
constexpr qint32 kImportedFileText = 144;
constexpr qint32 kImportedText = 145;
constexpr qint32 kImportFileFailedText = 146;
constexpr qint32 kImportFailedText = 147;
constexpr qint32 kRelatingText = 732;
constexpr qint32 kRetrievingText = 735;
constexpr qint32 kAssetImportedText = 738;
constexpr qint32 kAssetImportFailedText = 739;
constexpr qint32 kImportingText = 750;
constexpr qint32 kImportingFilesText = 752;

QString assetName(const QVariant& record) { return qx::vb::CStr(qx::com::get(record, "AssetName")); }

void showInformation(const QString& text) { ShowMessage(text, qx::win::vbInformation); }

// The values of a collection (For Each); none for anything else.
QVariantList valuesOf(const QVariant& collection) {
  const qx::com::ObjectRef ref = qx::com::toObjectRef(collection);
  return ref.object() ? ref.object()->enumerate() : QVariantList();
}

// The encyclopedia's XML import of one file (SetXMLExWithKestor, SetXMLExForBPMN).
using ImportMember = bool (Encyclopedia::*)(QString&, qint32&, bool&, bool&, bool&, QVariant&);

// One import pass over the files; stops at the first that fails. True when all were imported.
bool importPass(Encyclopedia& ency, ImportMember member, const QStringList& files, qint32 collision, bool fromFile,
                bool validate, bool kestor, QVariant* ids, QString* why) {
  // The import member takes its arguments by reference, so each file gets fresh copies. Whatever
  // one call changes reaches neither the next file nor the caller's list.
  for (const QString& file : files) {
    QString path = file;
    qint32 flags = collision;
    bool fileGiven = fromFile, validating = validate, fromKestor = kestor;
    QVariant imported = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
    if (!(ency.*member)(path, flags, fileGiven, validating, fromKestor, imported)) {
      if (why) *why = ency.lastImportError();
      return false;
    }
    // Reached only for a file that was imported: after a failure, ids holds the values of the
    // files before it.
    if (ids) AppendImportedIds(imported, *ids);
  }
  return true;
}

}  // namespace

bool IsXmlFileName(const QString& name) { return name.right(4).compare(u".xml", Qt::CaseInsensitive) == 0; }

void AppendImportedIds(const QVariant& source, QVariant& target) {
  for (const QVariant& value : valuesOf(source)) {
    try {
      const qint32 id = qx::vb::CLng(value);
      // The key does the duplicate check: a first 17 is stored under "17", and a second one raises
      // an error that is swallowed. The try stands inside the loop so that the remaining values
      // are still added.
      if (id > 0) qx::com::call(target, "Add", {id, QString::number(id)});
    } catch (const qx::com::ComError&) {
      // A value already held (same key), or one that is no number.
    }
  }
}

bool ImportXmlFiles(QStringList& files, qint32 collision, bool fromFile, bool validate, bool kestor, QVariant& ids,
                    bool& bpmn, QString* why) {
  if (why) why->clear();
  // Withdraws a component that an earlier import may have registered, so that a single-pass import
  // does not run with it.
  SetKestorImportComponent({});
  // One file, or any BPMN import, takes a single pass without the shared component.
  const bool twoPass = !bpmn && files.size() > 1;
  const auto release = qScopeGuard([twoPass] {
    if (twoPass) SetKestorImportComponent({});
  });
  try {
    qx::com::Ptr<qx::com::Object> component;
    if (twoPass) {
      component = qx::com::createObject(QString::fromLatin1(kXmlComponent));
      // Registered before the pass starts; the same object is kept here so that its option can be
      // switched between the passes.
      SetKestorImportComponent(component);
      qx::com::call(component, "SetOption", {QStringLiteral("Import_Flags"), qint16(1)});
    }
    // Replaced even when the import then fails, so the caller does not see ids from an earlier
    // call.
    ids = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
    Encyclopedia& ency = requireApplicationEncyclopedia();
    bool result = importPass(ency, bpmn ? &Encyclopedia::SetXMLExForBPMN : &Encyclopedia::SetXMLExWithKestor, files,
                             collision, fromFile, validate, kestor, &ids, why);
    if (twoPass) {
      // The second pass runs whatever the first gave, and decides.
      qx::com::call(component, "SetOption", {QStringLiteral("Import_Flags"), qint16(2)});
      // No id collection is passed, since the first pass has filled it. A reason left by a failed
      // first pass stays in why even if this pass succeeds, so why has meaning only when the
      // result is False.
      result = importPass(ency, &Encyclopedia::SetXMLExWithKestor, files, collision, fromFile, validate, kestor, nullptr, why);
    }
    if (result) requireMainApplication().BrowserRefresh();
    return result;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

bool RetrieveKestorAsset(const QString& folder, QVariant& assetRecord, QStringList& files, qint32& id) {
  id = 0;
  // Clearing the panel must not raise, because this also runs inside the catch block below, where
  // an error would replace the False result.
  const auto reset = [] {
    try {
      ClearTransferStatus();
    } catch (const qx::com::ComError&) {
    }
    qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  };
  bool retrieved = false;
  try {
    WriteTransferStatus(FormatLocalString(LocalString(kRetrievingText), {assetName(assetRecord)}));
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QString::fromLatin1(kEncyDialogsClassId));
    // The first argument gives the direction: false retrieves, while PublishKestorAsset passes
    // true. The last one is filled by the call with the transferred asset, which is read below as
    // args[3].
    QVariantList args{false, folder, assetRecord, QVariant()};
    retrieved = qx::vb::CBool(qx::com::call(dialogs, "TransferKestorAsset", args));
    if (retrieved) {
      QStringList found;
      // Sorted by name, so the import order does not depend on the file system. Hidden files count
      // as well.
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (IsXmlFileName(name)) found << folder + name;
      // With no XML file the caller's list is left untouched; ImportFromKestor recognises this
      // case by comparing the first entry with the folder it started from.
      if (!found.isEmpty()) files = found;
      // Starts as nothing, so ApplyKestorAsset searches by GUID and updates a definition already
      // recorded for this asset.
      QVariant definition = qx::com::nothing();
      ApplyKestorAsset(args[3], definition);
      // No definition (one refused with its own message) leaves the id 0.
      if (qx::com::isObject(definition) && !qx::com::isNothing(definition))
        id = itemDdId(qx::com::toObjectRef(definition));
    }
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description(), qx::win::vbInformation, LocalString(kAssetCaptionText));
    reset();
    return false;
  }
  reset();
  return retrieved;
}

void ImportFromKestor(QVariant& definition, bool& bpmn) {
  // The given definition only fills the record shown in the dialog. The one that is written is
  // found again through the GUID of the retrieved asset.
  const bool update = qx::com::isObject(definition) && !qx::com::isNothing(definition);
  if (!update && !bpmn) WarnAboutDisplayModeIndex();
  // Released on return: deleting the temporary folder with its contents.
  qx::com::Ptr<qx::com::Object> fileUtils;
  // The status panel is cleared on every way out, also when an error goes on to the caller.
  const auto clearStatus = qScopeGuard([] {
    try {
      ClearTransferStatus();
    } catch (const qx::com::ComError&) {
    }
  });

  QString working;
  QVariant ids;
  const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QString::fromLatin1(kEncyDialogsClassId));
  QVariant record = update ? qx::com::toVariant(MakeKestorAsset(definition)) : qx::com::nothing();
  // The dialog writes its answers back into this list, so positions matter: 0 files, 1 collision
  // handling, 2 whether the source is an asset, 3 the asset record and, for BPMN only, 4 the
  // working folder.
  QVariantList args{QStringList(), 1, false, record};
  if (bpmn) {
    working = startupSettings().gBPMNTempFolder;
    args << working;
  }
  if (!qx::vb::CBool(qx::com::call(dialogs, bpmn ? "ImportBPMNDialog" : "ImportDialog", args))) return;
  QStringList files = args[0].toStringList();
  const qint32 collision = qx::vb::CLng(args[1]);
  const bool fromKestor = qx::vb::CBool(args[2]);
  record = args[3];
  if (bpmn) working = qx::vb::CStr(args[4]);
  WriteTransferStatus(LocalString(kImportingText));

  QString tempFolder;
  qint32 assetId = 0;
  if (fromKestor) {
    if (!qx::com::isObject(record) || qx::com::isNothing(record)) return;
    // For an asset, the first entry is not a file but the folder under which the temporary folder
    // is made.
    working = files.value(0);
    tempFolder = MakeTransferFolder(fileUtils, QStringLiteral("~tmpQXKestor"), working);
    // Without a definition id there is nothing to relate the items to, so no file is imported.
    if (!RetrieveKestorAsset(tempFolder, record, files, assetId) || assetId == 0) return;
  } else {
    tempFolder = MakeTransferFolder(fileUtils, QStringLiteral("~tmpQXBPMN"), working);
  }

  bool result = true;
  QString archive;
  QString producedXml;  // the intermediate XML file of the BPMN import, once converted
  if (bpmn) {
    // Stored before the conversion, because afterwards the same variable holds the path of the XML
    // file.
    startupSettings().gBPMNTempFolder = working;
    // Kept for the messages, since the list entry is about to be replaced by the intermediate
    // file.
    archive = files.value(0);
    result = ConvertBPMNToXml(tempFolder, archive, working, fromKestor);
    if (result) producedXml = working;
    // A cancelled or empty list would have no entry 0 to assign to.
    if (files.isEmpty()) files << QString();
    files[0] = working;
    // Emptied so that the comparison below cannot mistake the converted file for the starting
    // folder.
    working.clear();
  }

  bool single = false;
  QString why;  // the import's reason for refusing, shown under the message
  if (result) {
    WriteTransferStatus(LocalString(kImportingFilesText));
    // Asks whether there is anything to import. For an asset without XML files, the first entry is
    // still the starting folder and equals working; for plain files, working is empty, so only an
    // empty list matches. The result then stays true and the import is skipped.
    if (files.value(0) != working) {
      result = ImportXmlFiles(files, collision, true, true, fromKestor, ids, bpmn, &why);
      // Set only once an import has been tried. After a failed conversion it stays false, and the
      // general failure message is shown.
      single = files.size() == 1;
    }
  }
  const auto withReason = [&why](const QString& text) { return why.isEmpty() ? text : text + QStringLiteral("\r\n") + why; };

  if (result) {
    if (fromKestor) {
      // Done only after a successful import and before the new relations, so relations from an
      // earlier import do not remain beside them.
      RemoveAssetRelations(assetId);
      const QVariantList imported = valuesOf(ids);
      if (!imported.isEmpty()) {
        WriteTransferStatus(LocalString(kRelatingText));
        for (const QVariant& value : imported) {
          const qint32 id = qx::vb::CLng(value);
          if (id <= 0) continue;
          QVariantList relation{RELKESTORASSETCONT, assetId, id};
          ImfCall("QXAddRelation", relation);
        }
      }
      showInformation(FormatLocalString(LocalString(kAssetImportedText), {assetName(record)}));
    } else if (single) {
      showInformation(FormatLocalString(LocalString(kImportedFileText), {bpmn ? archive : files.value(0)}));
    } else {
      showInformation(LocalString(kImportedText));
    }
  } else if (fromKestor) {
    showInformation(withReason(FormatLocalString(LocalString(kAssetImportFailedText), {assetName(record)})));
  } else if (single) {
    // The file the user chose: for BPMN the archive or file picked, never the intermediate XML.
    showInformation(withReason(FormatLocalString(LocalString(kImportFileFailedText), {bpmn ? archive : files.value(0)})));
  } else {
    showInformation(withReason(LocalString(kImportFailedText)));
  }

  // Only the XML file the conversion produced goes: never the working folder a failed
  // conversion leaves in the list.
  if (bpmn && !producedXml.isEmpty() && QFileInfo(producedXml).isFile()) QFile::remove(producedXml);
}

}  // namespace qx::main
