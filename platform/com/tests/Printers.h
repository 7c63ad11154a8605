/*
 * Overloads that GoogleTest picks up for failure messages; they are global because it finds
 * PrintTo by argument-dependent lookup, in the namespace of QString and QVariant.
 */
#pragma once
// Readable GoogleTest output for Qt strings and variants.
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QVariant& v, std::ostream* os) {
  // Tested first: typeName() of an invalid variant is null and must not reach the stream.
  if (!v.isValid()) {
    *os << "Empty";
  } else if (qx::com::isNull(v)) {
    *os << "Null";
  } else if (qx::com::isMissing(v)) {
    *os << "Missing";
  } else if (qx::com::isObject(v)) {
    *os << "Object(" << static_cast<const void*>(qx::com::toObjectRef(v).get()) << ")";
  } else {
    *os << v.typeName() << "(" << v.toString().toStdString() << ")";
  }
}
