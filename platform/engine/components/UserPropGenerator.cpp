/*
 * Renders the property set of one repository item as TAB-separated text and as XML, in a single
 * pass over the properties of the item's metamodel type. GeneratePropertySet writes the XML file
 * itself and hands the text back; the caller can then pass that text to WritePropertySetFile. Both
 * report a failure through fail and write through writeWhole.
 */
#include "platform/engine/components/UserPropGenerator.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/ModelTypes.h"
#include "platform/win/MessageBox.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace qx::engine {

QX_REGISTER_CLASS(UserPropGenerator, "", "{EF1788BD-F66B-4363-AB9A-0C88B0525344}")

namespace {

constexpr auto kTitle = "Property Set";

// Shows the message and hands the code back, so a caller can report and return in one statement.
qint32 fail(qint32 code, const QString& message) {
  qx::win::MsgBox(message, qx::win::vbExclamation, QString::fromLatin1(kTitle));
  return code;
}

// A value on one line of the text: backslash, TAB, CR and LF escaped.
QString escaped(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (QChar c : value) {
    switch (c.unicode()) {
      // Doubling the backslash keeps the text reversible: a backslash followed by the letter t
      // becomes two backslashes and t, while a real TAB becomes one backslash and t.
      case u'\\': out += QStringLiteral("\\\\"); break;
      case u'\t': out += QStringLiteral("\\t"); break;
      case u'\r': out += QStringLiteral("\\r"); break;
      case u'\n': out += QStringLiteral("\\n"); break;
      default: out += c;
    }
  }
  return out;
}

// QSaveFile writes to a temporary file and replaces the target on commit. A failed open or a short
// write skips the commit, so an earlier file at the path stays as it was.
bool writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

qint32 UserPropGenerator::GeneratePropertySet(qint32 ItemId, qint32 ItemClass, QString& Text, const QString& XmlPath) {
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return fail(kNoEncyclopedia, QStringLiteral("No encyclopedia is open."));
  ItemRecord record;
  Error err;
  // An item that exists under another class is answered like a missing one.
  if (!ency->store().read(ItemId, &record, &err) || record.item.itemClass != ItemClass)
    return fail(kNoSuchItem, QStringLiteral("The item %1 of class %2 does not exist.").arg(ItemId).arg(ItemClass));
  if (XmlPath.isEmpty()) return fail(kNoPath, QStringLiteral("No file was named for the property set."));
  const Item& item = record.item;
  const MetaType* type = ency->store().metamodel().type(item.itemClass, item.type);
  // An item whose type the metamodel lacks still succeeds, with an empty type name and no property
  // rows.
  const QString typeName = type ? type->name : QString();

  QString text = QStringLiteral("Property set of %1 \"%2\" (%3, %4, %5)\r\n")
                     .arg(typeName, item.name)
                     .arg(item.itemClass)
                     .arg(item.type)
                     .arg(item.ddId);
  text += QStringLiteral("Name\tEdit\tLength\tValue\r\n");
  QByteArray xml;
  QXmlStreamWriter w(&xml);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("PropertySet"));
  w.writeAttribute(QStringLiteral("Id"), QString::number(item.ddId));
  w.writeAttribute(QStringLiteral("Class"), QString::number(item.itemClass));
  w.writeAttribute(QStringLiteral("Type"), QString::number(item.type));
  w.writeAttribute(QStringLiteral("TypeName"), typeName);
  w.writeAttribute(QStringLiteral("Name"), item.name);
  if (type) {
    for (const MetaProperty& p : type->properties) {
      QString value;
      // The value is declared inside the loop, so a property without one cannot show the value of
      // the property before it.
      ency->store().propertyValue(record, p.name, &value);
      text += p.name + u'\t' + p.editTypeName + u'\t' + QString::number(p.editLength) + u'\t' + escaped(value) +
              QStringLiteral("\r\n");
      w.writeStartElement(QStringLiteral("Property"));
      w.writeAttribute(QStringLiteral("Name"), p.name);
      w.writeAttribute(QStringLiteral("Edit"), p.editTypeName);
      w.writeAttribute(QStringLiteral("Length"), QString::number(p.editLength));
      // The raw value goes in here because the XML writer escapes markup itself; escaped serves
      // the text form only.
      w.writeCharacters(value);
      w.writeEndElement();
    }
  }
  w.writeEndElement();
  w.writeEndDocument();
  if (!writeWhole(XmlPath, xml))
    return fail(kWriteFailed, QStringLiteral("The file %1 could not be written.").arg(XmlPath));
  // Set only once the XML is on disk, so on every failure the caller's Text is unchanged.
  Text = text;
  return kOk;
}

qint32 UserPropGenerator::WritePropertySetFile(const QString& TextPath, const QString& Text) {
  if (TextPath.isEmpty()) return fail(kNoPath, QStringLiteral("No file was named for the property set."));
  if (!writeWhole(TextPath, Text.toUtf8()))
    return fail(kWriteFailed, QStringLiteral("The file %1 could not be written.").arg(TextPath));
  return kOk;
}

}  // namespace qx::engine
