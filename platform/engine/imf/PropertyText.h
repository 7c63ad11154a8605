#pragma once
// Property values as the engine hands them out and takes them in: the items a relational
// property names (reference texts resolved to ids), a property as XML for the object model,
// the choices of a list property, and the check of a value against its metamodel property.
//
// Property XML: <QXProperty QXPrpName="..." QXPrpValue="..."/>; for a relational property
// the element holds, for each reference of the value, the reference's stored text (a text
// node) followed by <QXRelatedItem DDID="id" Class="class"/> when the reference names an
// item. Choices XML: <QXChoices Property="..."><QXChoice Value="..." DDID=".." Class=".."/>...
// Reference texts: segments joined by "." (a quoted segment may hold "."), one per line in
// list properties (lines ended by CR LF; a list on one line may also be separated by ","),
// "Class:Type:reference" lines in Hetero properties.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelTypes.h"

#include <QList>
#include <QString>

namespace qx::engine {

struct PropertyReference {
  QString text;        // as stored, with its line end
  QString reference;   // the reference text alone
  qint32 ddId = 0;     // 0 when it names no item of the encyclopedia
  qint32 itemClass = 0;
};

// Whether values of the property name other items (its edit type is one of the relational
// keywords and it has an item class or reference types).
bool isRelational(const MetaProperty& property);
QList<PropertyReference> propertyReferences(Encyclopedia& ency, const MetaProperty& property, const QString& value);

// The property XML of one property of an item; false (NoSuchProperty) when its type has no
// such property and none is stored.
bool propertyXml(Encyclopedia& ency, const ItemRecord& record, const QString& name, QString* xml, Error* err = nullptr);

// The choices of a property: its value list, or the items of the class and type it refers
// to (those whose name starts with restriction, when one is given).
QString choicesXml(Encyclopedia& ency, const MetaProperty& property, const QString& restriction);

// Checks a value for a property; on success *normalised holds the value as stored (numbers
// and truth values in one form, blanks at the ends removed).
bool checkValue(const Metamodel& metamodel, const MetaProperty& property, const QString& value, QString* normalised,
                QString* why);

}  // namespace qx::engine
