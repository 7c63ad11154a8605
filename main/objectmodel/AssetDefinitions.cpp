/*
 * Records transferred assets as definitions in the open encyclopedia and reads such a definition
 * back into an asset record. ApplyKestorAsset is the main path: it checks the GUID, builds the
 * name, settles whether a definition is to be created or updated, and writes the fields. The
 * encyclopedia's OpenObjectsAsReadOnly setting is shared state: the search, the update and the
 * reopening of a definition all switch it, and each puts it back through a scope guard. An update
 * must keep the order make, write, Save, restore, because WritableDefinition has no destructor
 * that would end the write.
 */
#include "main/objectmodel/AssetDefinitions.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/imf/IQXImf.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/com/GuidText.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"

#include <QScopeGuard>

#include <optional>

namespace qx::main {
namespace {

constexpr const char* kKestorAssetClassId = "{25E5DAFC-D838-498E-A6AB-94C877586404}";
constexpr qint32 kAssetLockedText = 40677;
constexpr qint32 kAssetGuidRefusedText = 40697;
constexpr qint32 kAssetCaptionText = 55481;
constexpr qint32 kDefinitionNameMax = 79;

const QString kKestorGuidProperty = QStringLiteral("Kestor GUID");

// The definition properties and the asset fields they hold, in the order they are written.
struct AssetField {
  // MakeKestorAsset reads the same eight pairs back through its own list, so a field added here
  // must be added there too.
  const char* property;
  const char* field;
};
const AssetField kAssetFields[] = {
    {"Full Name", "AssetName"},           {"Kestor GUID", "AssetGUID"},        {"Version", "AssetVersion"},
    {"Type", "AssetType"},                {"Community", "AssetCommunity"},     {"Short Description", "AssetShortDesc"},
    {"REST URL", "AssetRESTURL"},         {"WEB URL", "AssetWEBURL"},
};

QString assetText(const QVariant& asset, const char* field) {
  return qx::vb::CStr(qx::com::get(asset, QLatin1String(field)));
}

// The open encyclopedia; 91 when none is open.
Encyclopedia& openOrRaise(const qx::com::Ptr<Encyclopedia>& ency) {
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *ency;
}

// Null for a plain value, for nothing and for a wrapper of another class. The pointer is borrowed:
// the variant, or another reference, has to keep the object alive while it is used.
Definition* definitionOf(const QVariant& v) {
  if (!qx::com::isObject(v)) return nullptr;
  return qobject_cast<Definition*>(v.value<qx::com::ObjectRef>().get());
}

void showPlatformMessage(const QString& text, int style, const QString& caption) {
  qx::win::MsgBox(text, style, caption);
}

// The placeholder #ASSETGUID# must match the name in the defines text of
// FindAssetDefinitionByGuid, and 1324 must stay equal to kAssetDefinitionType. The FIELD line
// declares the column that the last Where clause refers to, so the two spellings have to agree.
QString reportScript() {
  static const char* const lines[] = {
      "Explicit off",
      "SETTING { DECIMALSEPARATOR \".\" }",
      "SETTING { LISTSEPARATOR \",\" }",
      "SETTING { MEASUREMENT English }",
      "FIELD \"Kestor GUID <-- Kestor GUID\" { SOURCE PROPERTY \"Kestor GUID\" LENGTH 80 TYPE CHARACTER LEGEND \"Kestor "
      "GUID\" }",
      "Tabular 1",
      "{",
      "SELECT \"Name\", \"Identity\"",
      "Where Class = Definition",
      "Where \"Type Number\" = 1324",
      "Where \"Kestor GUID <-- Kestor GUID\" = #ASSETGUID#",
      "}",
  };
  QString script;
  for (const char* line : lines) script += QLatin1String(line) + QStringLiteral("\r\n");
  return script;
}

void writeAssetProperties(Definition& definition, const QVariant& asset) {
  for (const AssetField& f : kAssetFields) definition.SetProperty(QString::fromLatin1(f.property), assetText(asset, f.field));
}

// Our engine writes a definition only through a handle that holds the item's lock, so making
// a wrapper writable opens it again with the lock when it was opened without one; making it
// read-only again opens it again without the lock (which also reads what was saved).
class WritableDefinition {
 public:
  void make(Definition* def) {
    // Set before anything is closed, so that restore() can still open the definition again when
    // reopen() raises here.
    m_def = def;
    // A cache key that starts with W counts as opened with the lock. Such a definition is not
    // reopened, neither here nor in restore(), unless its handle has gone.
    m_relock = !def->GetCacheKey().startsWith(u'W');
    if (m_relock) {
      m_def->CloseDefinition();
      reopen(false);
    }
    m_def->SetReadOnly(false);
  }
  // Never raises: it runs on the error road too.
  void restore() noexcept {
    // Nothing was made writable, or restore() has already run. This lets the failure path of
    // ApplyKestorAsset call it at any stage.
    if (!m_def) return;
    try {
      // The handle is 0 when the definition was closed but could not be opened again, so it needs
      // reopening even if it held the lock at first.
      if (m_relock || m_def->Handle() == 0) {
        m_def->CloseDefinition();
        reopen(true);
      }
    } catch (const qx::com::ComError&) {
      // The wrapper stays closed; its later use reports that it is not open.
    }
    m_def->SetReadOnly(true);
    m_def = nullptr;
  }

 private:
  // OpenDefinition takes no mode of its own; the encyclopedia's setting decides it. The setting is
  // therefore switched for this one call and put back even when the call raises.
  void reopen(bool readOnly) {
    Encyclopedia* ency = m_def->GetEncyclopedia();
    if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    const bool before = ency->openObjectsAsReadOnly();
    ency->setOpenObjectsAsReadOnly(readOnly);
    const auto back = qScopeGuard([&] { ency->setOpenObjectsAsReadOnly(before); });
    m_def->OpenDefinition();
  }

  Definition* m_def = nullptr;
  bool m_relock = false;
};

}  // namespace

QString BuildAssetDefinitionName(const QString& assetName, const QString& assetGuid) {
  try {
    QString name = assetName;
    if (assetName.size() + assetGuid.size() >= kDefinitionNameMax)
      name = qx::vb::Trim(qx::vb::Left(assetName, int(kDefinitionNameMax - 1 - assetGuid.size())));
    // Quoting comes after the cut, so quotes are not counted in the 79 characters.
    return qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {name + u'-' + assetGuid, false}).toString();
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description(), qx::win::vbInformation, LocalString(kAssetCaptionText));
    return assetName;
  }
}

bool FindAssetDefinitionByGuid(const QString& assetGuid, qint32& id) {
  // Set first, so every early return gives False together with id 0.
  id = 0;
  // The GUID becomes part of the report's text: anything but a GUID finds nothing.
  if (!qx::com::isGuidText(assetGuid)) return false;
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  // Empty means there is nothing to put back: either the setting was never read, or it has already
  // been restored below. The guard acts only while a value is held.
  std::optional<bool> remembered;
  const auto restore = qScopeGuard([&] {
    if (remembered && ency) ency->setOpenObjectsAsReadOnly(*remembered);
  });
  try {
    remembered = openOrRaise(ency).openObjectsAsReadOnly();
    ency->setOpenObjectsAsReadOnly(true);
  } catch (const qx::com::ComError&) {
    return false;
  }
  // Name and value are separated by "|"; the report engine puts the value where the script has the
  // name.
  const QString defines = QStringLiteral("#ASSETGUID#|") + assetGuid;
  QString output;
  try {
    requireApplicationEncyclopedia().ExecuteReportStringEx(output, reportScript(), defines, QString());
  } catch (const qx::com::ComError&) {
    // The empty report (engine code 211) among them: no asset definition holds the GUID.
    return false;
  }
  // Restored here rather than at the end, so the setting is back before the answer is parsed. The
  // reset keeps the guard from writing it a second time.
  ency->setOpenObjectsAsReadOnly(*remembered);
  remembered.reset();
  // A report answer that cannot be read leaves the id as it is.
  try {
    qx::xml::Document doc = qx::xml::Document::create();
    doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    if (doc.loadXML(output) && doc.parseError().errorCode == 0) {
      // If several definitions hold the GUID, the first item in document order is the one taken.
      const qx::xml::Node item = doc.selectSingleNode(QStringLiteral("//QXLevel/QXItem"));
      if (!item.isNull()) id = qx::vb::CLng(item.getAttribute(QStringLiteral("DDID")));
    }
  } catch (const qx::xml::Error&) {
  } catch (const qx::com::ComError&) {
  }
  return true;
}

QString GetKestorServerUrl(const QString& restUrl) {
  // The index is -1 when the marker is missing and 0 when it starts the text; both give an empty
  // address. For "abc/oslc/assets/7" the index is 3 and the result is "abc".
  const qsizetype at = restUrl.indexOf(QStringLiteral("/oslc/assets/"));
  return at > 0 ? restUrl.left(at) : QString();
}

// Every step ignores its own errors, so a missing definition or an unreadable list simply leaves
// nothing to delete, and one item that fails does not stop the ones after it.
void RemoveAssetRelations(qint32 id) {
  qx::com::Ptr<Definition> definition;
  qx::com::Ptr<QXObjects> related;
  qint32 count = 0;
  qx::com::ignoreComError([&] {
    qint32 ddId = id;
    definition = requireOpenEncyclopedia().GetDefinitionById(ddId).ptr<Definition>();
  });
  if (definition)
    qx::com::ignoreComError([&] { related = definition->GetRelatedObjects(RELKESTORASSETCONT).ptr<QXObjects>(); });
  if (related) {
    qx::com::ignoreComError([&] { related->ReadAll(); });
    // Taken once, before the first deletion. The items are numbered from 1.
    count = related->Count();
  }
  for (qint32 i = 1; i <= count; ++i) {
    qint32 itemId = 0;
    // A related item is a definition's, a diagram's or a symbol's wrapper.
    if (!qx::com::ignoreComError([&] {
          itemId = itemDdId(related->Item(i));
        }))
      continue;
    qx::com::ignoreComError([&] {
      // Relation type, asset id, item id: the same order in which the import adds the relation
      // with QXAddRelation.
      QVariantList args{RELKESTORASSETCONT, id, itemId};
      ImfCall("QXDeleteRelation", args);
    });
  }
}

qx::com::Ptr<qx::com::Object> MakeKestorAsset(const QVariant& definition) {
  const qx::com::Ptr<qx::com::Object> record = qx::com::createObject(QString::fromLatin1(kKestorAssetClassId));
  Definition& def = wrapperOf<Definition>(definition);
  const auto copy = [&](const char* field, const char* property) {
    qx::com::put(record, QLatin1String(field), def.GetProperty(QString::fromLatin1(property)));
  };
  copy("AssetName", "Full Name");
  copy("AssetType", "Type");
  copy("AssetCommunity", "Community");
  copy("AssetGUID", "Kestor GUID");
  copy("AssetRESTURL", "REST URL");
  copy("AssetShortDesc", "Short Description");
  copy("AssetVersion", "Version");
  copy("AssetWEBURL", "WEB URL");
  // Reads the REST URL back from the record, so it must stay after the copy of AssetRESTURL.
  qx::com::put(record, "AssetServerURL", GetKestorServerUrl(qx::vb::CStr(qx::com::get(record, "AssetRESTURL"))));
  return record;
}

bool ApplyKestorAsset(const QVariant& asset, QVariant& definition) {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  // The setting comes back on every way out, also when creating the definition raises.
  std::optional<bool> remembered;
  // Declared before the writable definition is used, and it runs after writable.restore(), which
  // itself leaves the setting as it finds it. The caller's value is thus the last one written.
  const auto restore = qScopeGuard([&] {
    if (remembered && ency) ency->setOpenObjectsAsReadOnly(*remembered);
  });
  WritableDefinition writable;
  // Ends every failed step from here on: the message, then the definition back to read-only.
  // Before make() has run, the restore does nothing.
  const auto failed = [&](const QString& description) {
    showPlatformMessage(description, qx::win::vbOKOnly, ProductTitle());
    writable.restore();
    return false;
  };

  QString name;
  bool update = false;
  qint32 id = 0;
  qx::com::ObjectRef held;  // the definition to update, when one is at hand
  try {
    remembered = openOrRaise(ency).openObjectsAsReadOnly();
    ency->setOpenObjectsAsReadOnly(false);
    const QString guid = assetText(asset, "AssetGUID");
    // The GUID comes from outside; a text that is no GUID is not recorded at all.
    if (!qx::com::isGuidText(guid)) return failed(FormatLocalString(LocalString(kAssetGuidRefusedText), {guid}));
    // Needs the checked GUID: at no more than 38 characters with braces, it leaves room for at
    // least 40 characters of the asset's name.
    name = BuildAssetDefinitionName(assetText(asset, "AssetName"), guid);
    // Three cases: without a definition, the GUID is searched for; a given definition with this
    // GUID is updated; a given one with another GUID is left alone, and a new definition takes its
    // place in the caller's variable.
    if (!qx::com::isObject(definition) || qx::com::isNothing(definition)) {
      update = FindAssetDefinitionByGuid(guid, id);
    } else if (Definition& given = wrapperOf<Definition>(definition);
               given.GetProperty(kKestorGuidProperty) == guid) {
      if (given.Locked()) {
        showPlatformMessage(
            FormatLocalString(LocalString(kAssetLockedText), {given.TypeName(), given.name(), given.AuditID()}),
            qx::win::vbInformation, LocalString(kAssetCaptionText));
        return false;
      }
      update = true;
      // A second reference, which also tells the update below that no fetch by id is needed.
      held = definition.value<qx::com::ObjectRef>();
      id = given.ddId();
    }
  } catch (const qx::com::ComError& e) {
    return failed(e.description());
  }

  // This branch stands outside the try blocks, so its errors pass through to the caller, and only
  // the guard puts the setting back.
  if (!update) {
    // Errors here are the caller's to report.
    qint32 type = kAssetDefinitionType;
    definition = qx::com::toVariant(requireApplicationEncyclopedia().CreateDefinition(name, type));
    if (Definition* def = definitionOf(definition)) {
      writeAssetProperties(*def, asset);
      def->Save();
    }
    return true;
  }

  try {
    if (held.isNothing()) {
      // Fetched without the lock; make() then takes the lock by reopening. The setting goes back
      // to false before any further step.
      ency->setOpenObjectsAsReadOnly(true);
      qint32 foundId = id;
      const QVariant found = qx::com::toVariant(requireApplicationEncyclopedia().GetDefinitionById(foundId));
      ency->setOpenObjectsAsReadOnly(false);
      // True does not promise a definition: when the id leads to none, the caller's variable stays
      // nothing. RetrieveKestorAsset therefore tests the variable and not the result.
      if (!qx::com::isObject(found) || qx::com::isNothing(found)) return true;
      definition = found;
      held = found.value<qx::com::ObjectRef>();
    }
    Definition* def = definitionOf(definition);
    if (!def) qx::com::raiseError(qx::com::TypeMismatch);
    writable.make(def);
    // Drops what the asset contained before. The import and the publishing add the current
    // relations afterwards.
    RemoveAssetRelations(id);
    writeAssetProperties(*def, asset);
    def->Save();
    // The engine keeps names without their quotes; compare both unquoted.
    if (UnquoteName(def->name()).compare(UnquoteName(name), Qt::CaseInsensitive) != 0) {
      const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
      imf->QXRemoteRenameDefinition(
          id, qx::vb::CStr(qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {name, false})));
    }
  } catch (const qx::com::ComError& e) {
    return failed(e.description());
  }
  // The successful path must give up write access itself; failed() does so for the others.
  writable.restore();
  return true;
}

}  // namespace qx::main
