/*
 * Reads and writes parameter texts by handing the calls on to ParamText, and turns one item of the
 * open encyclopedia into an XML document. The four-argument export builds that document from the
 * model store; the five-argument one calls it and, for a long text, swaps the result for the path
 * of a temporary file. Options belong to the object, while the length threshold is shared by all
 * objects of the process.
 */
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

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <atomic>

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

// Names are folded to lower case here and in option(), so "Import_Flags" and "import_flags" are
// one entry; setting it again replaces the value.
void ParamBag::SetOption(const QString& name, qint16 value) { options_.insert(name.toLower(), value); }
QVariant ParamBag::option(const QString& name) const { return options_.value(name.toLower()); }

qint32 ParamBag::ExportItemXML(qint32 ddId, qint32 itemClass, QString& xml, qint32 flags) {
  Q_UNUSED(flags);
  // Cleared before the first return, so that a failure further down cannot leave an old text in
  // xml.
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
    // The pair last returned is the cursor for the next call, starting at (0, 0). It moves on
    // before the skip below; otherwise a relation whose other item cannot be read would be fetched
    // again without end.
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
    // Returning here drops the half-built document: xml is filled only once the symbols are in.
    if (!diagram.load(e->store(), ddId, &err)) return imfResult(err, IME_DIAGFINDFAILED, IME_DIAGLOADFAILED);
    repositoryxml::appendSymbols(doc, item, diagram, mm);
  }
  xml = root.xml();
  return 0;
}

namespace {
std::atomic<qsizetype> g_temporaryFileThreshold{qsizetype(1) << 20};

// The text in a new private temporary file, UTF-16 little-endian with byte-order mark; its path,
// or "" when it could not be written (nothing is left behind then).
QString writeTemporaryUtf16(const QString& text) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/qxxmlx-XXXXXX.xml"));
  // The file has to outlive this object, since the caller gets only its path; the failure branch
  // below therefore removes it by hand.
  file.setAutoRemove(false);
  if (!file.open()) return {};
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  // With the mark in front, "AB" becomes the six bytes FF FE 41 00 42 00.
  const QByteArray bytes = encoder.encode(text);
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.remove();
    return {};
  }
  file.close();
  return file.fileName();
}
}  // namespace

qsizetype ParamBag::temporaryFileThreshold() { return g_temporaryFileThreshold; }
void ParamBag::setTemporaryFileThreshold(qsizetype characters) { g_temporaryFileThreshold = characters; }

qint32 ParamBag::ExportItemXML(qint32 ddId, qint32 itemClass, QString& xml, QVariant& flagText, bool itemOption) {
  Q_UNUSED(itemOption);
  // Tested before flagText is overwritten: only a variant holding a QString asks for the "Y", and
  // without one the caller could not tell a path from the text.
  const bool flagWanted = flagText.metaType() == QMetaType::fromType<QString>();
  if (flagWanted) flagText = QString();
  const qint32 rc = ExportItemXML(ddId, itemClass, xml, -1);
  // The limit itself still goes inline: with the default, 1,048,576 characters stay in xml and
  // 1,048,577 go to a file.
  if (rc != IME_OK || !flagWanted || xml.size() <= temporaryFileThreshold()) return rc;
  const QString path = writeTemporaryUtf16(xml);
  xml.clear();
  if (path.isEmpty()) return IME_UNABLETOWRITEOUTPUT;
  xml = path;
  flagText = QStringLiteral("Y");
  return IME_OK;
}

}  // namespace qx::engine
