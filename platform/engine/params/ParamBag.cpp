#include "platform/engine/params/ParamBag.h"

#include "platform/engine/params/DiagramXml.h"
#include "platform/engine/params/ParamText.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/xml/Document.h"

namespace qx::engine {

QX_REGISTER_CLASS(ParamBag, "", "{3E0506E4-4878-11D6-A190-005004618DB2}")

bool ParamBag::GetParam(const QString& text, const QString& key, QString& value) {
  return ParamText::get(text, key, &value);
}
bool ParamBag::GetParamValue(const QString& text, const QString& key, QString& value) {
  return GetParam(text, key, value);
}
bool ParamBag::GetValue(const QString& text, const QString& key, QString& value) { return GetParam(text, key, value); }

bool ParamBag::SetParam(const QString& key, const QString& value, QString& text) {
  return ParamText::set(key, value, &text);
}
bool ParamBag::SetParamValue(const QString& key, const QString& value, QString& text) {
  return SetParam(key, value, text);
}
bool ParamBag::SetValue(const QString& key, const QString& value, QString& text) { return SetParam(key, value, text); }

bool ParamBag::ParamToBool(const QString& value, bool& defaultValue) { return ParamText::toBool(value, defaultValue); }
bool ParamBag::ToBoolean(const QString& value, bool& defaultValue) { return ParamToBool(value, defaultValue); }

void ParamBag::SetOption(const QString& name, qint16 value) { options_.insert(name.toLower(), value); }
QVariant ParamBag::option(const QString& name) const { return options_.value(name.toLower()); }

qint32 ParamBag::ExportItemXML(qint32 ddId, qint32 itemClass, QString& xml, qint32 flags) {
  Q_UNUSED(flags);
  xml.clear();
  if (FaultInjector::instance().isArmed())
    if (const std::optional<qint32> rc = FaultInjector::instance().check(QStringLiteral("ExportItemXML"))) return *rc;
  Encyclopedia* e = EngineState::instance().encyclopedia();
  if (!e) return IME_ENCYOPENFAILED;
  ItemRecord record;
  if (!e->store().read(ddId, &record) || record.item.itemClass != itemClass) return IME_DEFFINDFAILED;
  const Metamodel& mm = e->metamodel();
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(QStringLiteral("QXExport"));
  doc.appendChild(root);
  qx::xml::Node item = repositoryxml::itemElement(doc, record, mm);
  root.appendChild(item);
  qint32 type = 0, other = 0, relType = 0, id2 = 0;
  while (e->store().nextRelation(ddId, type, other, &relType, &id2)) {
    type = relType;
    other = id2;
    Item related;
    if (!e->store().read(id2, &related)) continue;
    const MetaRelationType* rt = mm.relationType(relType);
    qx::xml::Node r = doc.createElement(QStringLiteral("QXRelation"));
    r.setAttribute(QStringLiteral("Relation"), QString::number(relType));
    r.setAttribute(QStringLiteral("RelationName"), rt ? rt->name : QString());
    r.setAttribute(QStringLiteral("DDID"), QString::number(related.ddId));
    r.setAttribute(QStringLiteral("Class"), QString::number(related.itemClass));
    r.setAttribute(QStringLiteral("Type"), QString::number(related.type));
    r.setAttribute(QStringLiteral("Name"), related.name);
    item.appendChild(r);
  }
  if (record.item.itemClass == kDiagramClass) {
    DiagramDocument diagram;
    Error err;
    if (!diagram.load(e->store(), ddId, &err)) return imfResult(err, IME_DIAGFINDFAILED, IME_DIAGLOADFAILED);
    repositoryxml::appendSymbols(doc, item, diagram, mm);
  }
  xml = root.xml();
  return 0;
}

}  // namespace qx::engine
