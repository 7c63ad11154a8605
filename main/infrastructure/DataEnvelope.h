#pragma once
// What the definition, diagram and symbol XML members share: the XML component's class, the declaration
// their documents start with, the start of the data envelope, and reading a required
// attribute of a change element.
#include "main/infrastructure/ObjMdl.h"

#include "platform/com/ComError.h"
#include "platform/xml/Node.h"

#include <QString>

namespace qx::main {

// The XML component (the engine's parameter bag), created new for each call.
inline constexpr const char* kXmlComponentClass = "{3E0506E4-4878-11D6-A190-005004618DB2}";
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>";

// The declaration and the QXEdit start tag: ddId, Name, Class, Type and TypeName in that order,
// the two texts escaped, the numbers plain.
inline QString dataEnvelopeStart(qint32 ddId, const QString& name, qint32 qxClass, qint32 type,
                                 const QString& typeName) {
  return QLatin1String(kXmlDeclaration) + QStringLiteral("<QXEdit ddId=\"") + QString::number(ddId) +
         QStringLiteral("\" Name=\"") + EscapeXml(name) + QStringLiteral("\" Class=\"") + QString::number(qxClass) +
         QStringLiteral("\" Type=\"") + QString::number(type) + QStringLiteral("\" TypeName=\"") + EscapeXml(typeName) +
         QStringLiteral("\">");
}

// VB's "Invalid use of Null": what reading an absent attribute into a text gives.
inline constexpr qint32 kInvalidUseOfNull = 94;

// The attribute's value; an absent attribute raises 94.
inline QString requiredDataAttribute(const qx::xml::Node& element, const QString& name) {
  const QString value = element.getAttribute(name);
  if (value.isNull()) throw qx::com::ComError(kInvalidUseOfNull);
  return value;
}

}  // namespace qx::main
