#include "main/objectmodel/AssetPublishing.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/BpmnConversion.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/AssetDefinitions.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

namespace qx::main {
namespace {

constexpr qint32 kDiagramClass = 1;
constexpr qint32 kMaxPictureWidth = 1024;
constexpr qint32 kTransferBack = 0xFF0000;
constexpr qint32 kTransferFore = 0xFFFF;

constexpr qint32 kNoDisplayModeIndexText = 44315;
constexpr qint32 kDisplayModeReIndexText = 44316;
constexpr qint32 kProductCaptionText = 55022;
constexpr qint32 kAssetCaptionText = 55481;
constexpr qint32 kDiagramOpenText = 418;
constexpr qint32 kExportedFileText = 148;
constexpr qint32 kExportedText = 149;
constexpr qint32 kExportFileFailedText = 150;
constexpr qint32 kExportFailedText = 151;
constexpr qint32 kPublishingText = 730;
constexpr qint32 kPublishedText = 731;
constexpr qint32 kRelatingText = 732;
constexpr qint32 kPublishFailedText = 803;

QString itemText(const QVariant& item, const char* member) { return qx::vb::CStr(qx::com::get(item, member)); }
qint32 itemNumber(const QVariant& item, const char* member) { return qx::vb::CLng(qx::com::get(item, member)); }

// The items of a selection, read by member name.
QVariantList selectionItems(const qx::com::ObjectRef& selection) {
  QVariantList items;
  const qint32 count = qx::vb::CLng(qx::com::get(selection, "Count"));
  for (qint32 i = 1; i <= count; ++i) items << qx::com::call(selection, "Item", {i});
  return items;
}

// The file of the XML written for the BPMN export: the archive's path with its file name's
// extension replaced by "xml", or ".xml" appended when the file name has none. A "." in a
// folder name is no extension.
QString bpmnXmlFile(const QString& archive) {
  const qsizetype slash = archive.lastIndexOf(u'/');
  const qsizetype dot = archive.lastIndexOf(u'.');
  return dot > slash ? archive.left(dot + 1) + QStringLiteral("xml") : archive + QStringLiteral(".xml");
}

// The folder part of a path, without the separator; the whole path when it has none.
QString folderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? path : path.left(slash);
}

// The asset's file name in the asset folder: the name cleaned of path separators and of
// characters file systems refuse. Empty when nothing usable is left or the path would leave
// the folder.
QString assetFile(const QString& assetFolder, const QVariant& record, const QString& extension) {
  QString name = itemText(record, "AssetName");
  const QString clean = SanitiseFileName(name, QStringLiteral("_"));
  if (clean.trimmed().isEmpty() || clean == u"." || clean == u"..") return {};
  const QString file = assetFolder + clean + extension;
  const QString folder = QDir::cleanPath(assetFolder);
  if (QFileInfo(QDir::cleanPath(file)).absolutePath() != QFileInfo(folder).absoluteFilePath()) return {};
  return file;
}

// Holds the encyclopedia's read lock for a selection of two or more items until released.
class ReadLock {
 public:
  bool take() {
    qint32 mode = NETOPENREAD;
    m_held = requireOpenEncyclopedia().OpenLock(mode);
    return m_held;
  }
  ~ReadLock() {
    if (!m_held) return;
    try {
      qint32 mode = NETOPENREAD;
      requireOpenEncyclopedia().CloseUnLock(mode);
    } catch (const qx::com::ComError&) {
    }
  }

 private:
  bool m_held = false;
};

// The picture of every chosen diagram, named by its name and id; failures are not looked at.
void writeDiagramPictures(const QVariantList& chosen, const QString& assetFolder) {
  const qx::com::Ptr<qx::com::Object> utilities = QXUtilitiesObject();
  for (const QVariant& item : chosen) {
    if (itemNumber(item, "Class") != kDiagramClass) continue;
    QString name = itemText(item, "Name");
    const qint32 id = itemNumber(item, "Id");
    const QString file = assetFolder + SanitiseFileName(name, QStringLiteral("_")) + QString::number(id) +
                         QStringLiteral(".jpeg");
    QVariantList args{id, file, 0, 0, kMaxPictureWidth, QString()};
    try {
      qx::com::call(utilities, "QX_DiagramToJPEG", args);
    } catch (const qx::com::ComError&) {
    }
  }
}

void showInformation(const QString& text) { ShowMessage(text, qx::win::vbInformation); }

// The key the export gives an item of a selection.
QString selectionKey(const QString& name, qint32 id, qint32 itemClass, qint32 type) {
  return name + QString::number(id) + QString::number(itemClass) + QString::number(type) + u'~';
}

// A BPMN file says what the definitions of a diagram's symbols are (a task's kind, an event's
// trigger, their other properties): the items to export are the chosen ones and, after them,
// the definitions a chosen diagram depends on (its symbols' and those their properties name).
// The chosen selection stays as it is (an asset is related to the chosen items alone).
qx::com::ObjectRef withDepictedDefinitions(const qx::com::ObjectRef& chosen) {
  constexpr qint32 kDefinitionClass = 3;
  const qx::com::Ptr<qx::com::Object> all =
      qx::com::createObject(QString::fromLatin1(qx::engine::kBrowserSelectionClsid));
  QSet<qint32> present;
  QList<qint32> diagrams;
  for (const QVariant& item : selectionItems(chosen)) {
    const QString name = itemText(item, "Name");
    const qint32 id = itemNumber(item, "Id"), itemClass = itemNumber(item, "Class"), type = itemNumber(item, "Type");
    qx::com::call(all, "Add", {name, id, itemClass, type, selectionKey(name, id, itemClass, type)});
    present.insert(id);
    if (itemClass == kDiagramClass) diagrams << id;
  }
  const QTemporaryDir folder;
  if (diagrams.isEmpty() || !folder.isValid()) return qx::com::ObjectRef(all);
  const QString list = folder.filePath(QStringLiteral("dependencies.txt"));
  Encyclopedia& ency = requireOpenEncyclopedia();
  for (qint32 diagram : diagrams) {
    QVariantList args{diagram, list};
    if (ImfCall("QXGetDependencyListForXMLExtract", args) != 0) continue;
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      qint32 id = line.trimmed().toInt();
      if (id <= 0 || present.contains(id)) continue;
      present.insert(id);
      qx::com::Ptr<Definition> d;
      try {
        d = ency.GetDefinitionById(id).ptr<Definition>();
      } catch (const qx::com::ComError&) {
        continue;  // a symbol or diagram of the list: no definition
      }
      if (!d || d->QXClass() != kDefinitionClass) continue;
      const QString name = d->name();
      const qint32 type = d->QXType();
      qx::com::call(all, "Add", {name, id, kDefinitionClass, type, selectionKey(name, id, kDefinitionClass, type)});
    }
  }
  return qx::com::ObjectRef(all);
}

}  // namespace

// ---- shared with the import ------------------------------------------------------------------

void WarnAboutDisplayModeIndex() {
  QString text;
  if (!qxdesign().IsThereADisplayModeIndex())
    text = LocalString(kNoDisplayModeIndexText);
  else if (qxdesign().IsCompleteDisplayModeReIndexNeeded())
    text = LocalString(kDisplayModeReIndexText);
  if (!text.isEmpty()) qx::win::MsgBox(text, qx::win::vbOKOnly, LocalString(kProductCaptionText));
}

void WriteTransferStatus(const QString& text) {
  QString shown = text;
  requireMainApplication().WriteStatusLineEx(1, shown, kTransferBack, kTransferFore);
}

void ClearTransferStatus() {
  QString cleared;
  requireMainApplication().WriteStatusLineEx(1, cleared, kStatusBackColour, kStatusBackColour);
}

QString MakeTransferFolder(qx::com::Ptr<qx::com::Object>& fileUtils, const QString& name, const QString& parent) {
  fileUtils = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
  const QString folder = qx::vb::CStr(qx::com::call(fileUtils, "QX_File_CreateTempFolder", {name, parent, true, true}));
  if (folder.isEmpty()) qx::com::raiseError(76, {}, QStringLiteral("MakeTransferFolder"));  // path not found
  return folder + u'/';
}

// ---- publishing ------------------------------------------------------------------------------

bool PublishKestorAsset(const QString& assetFolder, QVariant& assetRecord, const qx::com::ObjectRef& chosenItems,
                        QVariant& definition) {
  const auto reset = [] {
    try {
      ClearTransferStatus();
    } catch (const qx::com::ComError&) {
    }
    qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  };
  bool transferred = false;
  try {
    WriteTransferStatus(LocalString(kPublishingText));
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QString::fromLatin1(kEncyDialogsClassId));
    QVariantList args{true, assetFolder, assetRecord, QVariant()};
    transferred = qx::vb::CBool(qx::com::call(dialogs, "TransferKestorAsset", args));
    if (transferred) {
      ApplyKestorAsset(args[3], definition);
      WriteTransferStatus(LocalString(kRelatingText));
      const qint32 assetId = itemNumber(definition, "ddId");
      for (const QVariant& item : selectionItems(chosenItems)) {
        const qint32 id = itemNumber(item, "Id");
        if (id <= 0) continue;
        QVariantList relation{RELKESTORASSETCONT, assetId, id};
        ImfCall("QXAddRelation", relation);
      }
    }
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description(), qx::win::vbInformation, LocalString(kAssetCaptionText));
    reset();
    return false;
  }
  reset();
  return transferred;
}

void PublishToKestor(const qx::com::ObjectRef& selection, bool& result, QVariant& definition, bool& bpmn) {
  result = false;
  // Released last: deleting the asset folder with its files.
  qx::com::Ptr<qx::com::Object> fileUtils;
  ReadLock lock;
  try {
    const bool republish = qx::com::isObject(definition) && !qx::com::isNothing(definition);
    if (!republish && !bpmn) WarnAboutDisplayModeIndex();
    const QVariantList selected = selectionItems(selection);
    if (selected.size() > 1 && !lock.take()) return;
    for (const QVariant& item : selected) {
      if (itemNumber(item, "Class") != kDiagramClass) continue;
      QVariantList args{itemNumber(item, "Id"), 0};
      ImfCall("QXFindWindowById", args);
      if (qx::vb::CLng(args[1]) != 0) {
        ShowMessage(LocalString(kDiagramOpenText), qx::win::vbInformation);
        return;
      }
    }

    const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QString::fromLatin1(kEncyDialogsClassId));
    QVariant record = republish ? qx::com::toVariant(MakeKestorAsset(definition)) : qx::com::nothing();
    QVariantList args{qx::com::toVariant(selection), true, QString(), false, qx::com::nothing(), false, record};
    const bool confirmed = qx::vb::CBool(qx::com::call(dialogs, bpmn ? "PublishBPMNDialog" : "PublishDialog", args));
    QCoreApplication::processEvents();
    if (!confirmed) return;
    bool singleFile = qx::vb::CBool(args[1]);
    QString target = qx::vb::CStr(args[2]);
    bool itemOption = qx::vb::CBool(args[3]);
    const qx::com::ObjectRef chosen = qx::com::toObjectRef(args[4]);
    const bool toKestor = qx::vb::CBool(args[5]);
    record = args[6];

    QString xmlFile;
    QString archive;
    QString assetFolder;
    bool exported = false;
    if (toKestor) {
      if (!qx::com::isObject(record) || qx::com::isNothing(record)) return;
      assetFolder = MakeTransferFolder(fileUtils, QStringLiteral("~tmpQXKestor"), target);
      target = assetFolder;
      xmlFile = assetFile(assetFolder, record, QStringLiteral(".xml"));
    } else if (bpmn) {
      archive = target;
      xmlFile = bpmnXmlFile(target);
    } else {
      xmlFile = target;
    }
    // An asset name that gives no file name in the asset folder publishes nothing.
    if (!xmlFile.isEmpty()) {
      const qx::com::ObjectRef exportedItems = bpmn ? withDepictedDefinitions(chosen) : chosen;
      exported = ExportClassesXml(exportedItems, xmlFile, singleFile, itemOption, toKestor);
    }

    if (bpmn && exported) {
      const QString outputFolder = folderOf(target);
      if (toKestor) archive = assetFolder + QFileInfo(xmlFile).completeBaseName() + QStringLiteral(".zip");
      exported = ConvertXmlToBPMN(xmlFile, archive, outputFolder, !toKestor);
    }
    // The intermediate XML file goes, also after a failed export (which may have left part of it).
    if (bpmn && !xmlFile.isEmpty()) QFile::remove(xmlFile);

    if (exported) {
      if (toKestor) {
        if (startupSettings().gIncludeJPEGinKestor) writeDiagramPictures(selectionItems(chosen), assetFolder);
        if (PublishKestorAsset(assetFolder, record, chosen, definition)) {
          showInformation(FormatLocalString(LocalString(kPublishedText), {itemText(record, "AssetName")}));
          result = true;
        }
      } else {
        showInformation(singleFile ? FormatLocalString(LocalString(kExportedFileText), {bpmn ? archive : xmlFile})
                                   : LocalString(kExportedText));
        result = true;
      }
    } else if (toKestor) {
      showInformation(LocalString(kPublishFailedText));
    } else if (!bpmn) {
      showInformation(singleFile ? FormatLocalString(LocalString(kExportFileFailedText), {xmlFile})
                                 : LocalString(kExportFailedText));
    }
  } catch (const qx::com::ComError&) {
    // The steps' own messages are all the user sees; the lock and the folder go below.
    result = false;
  }
}

}  // namespace qx::main
