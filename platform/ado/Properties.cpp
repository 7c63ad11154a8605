/*
 * Keeps an ordered list of named values in which set allows a name once, whatever its case.
 * Lookups by name go through find, and Item adds access by position.
 */
#include "platform/ado/Properties.h"

#include "platform/ado/AdoError.h"
#include "platform/vb/Conversions.h"

namespace qx::ado {

Property::Property(const QString& name, const QVariant& value, bool readOnly)
    : m_name(name), m_value(value), m_readOnly(readOnly) {}

void Property::setValue(const QVariant& value) {
  if (m_readOnly) raiseAdo(adErrIllegalOperation, "Property", QStringLiteral("(\"%1\" is read-only)").arg(m_name));
  m_value = value;
}

qint32 Property::Type() const {
  // Follows the value held now, so the answer can change after setValue.
  switch (m_value.metaType().id()) {
    case QMetaType::Bool: return 11;
    case QMetaType::Int: return 3;
    case QMetaType::QString: return 8;
    default: return 12;
  }
}

com::Ptr<Property> Properties::find(const QString& name) const {
  for (const auto& p : m_items)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p;
  return {};
}

com::ObjectRef Properties::Item(const QVariant& Index) const {
  // A string is taken as a name even when it looks like a number: "0" does not mean the first
  // property.
  if (Index.metaType().id() == QMetaType::QString) {
    if (auto p = find(Index.toString())) return p;
    raiseAdo(adErrItemNotFound, "Properties", QStringLiteral("(\"%1\")").arg(Index.toString()));
  }
  const qint32 i = vb::CLng(Index);
  if (i < 0 || i >= m_items.size()) raiseAdo(adErrItemNotFound, "Properties");
  return m_items[i];
}

QVariantList Properties::enumerate() const {
  QVariantList out;
  for (const auto& p : m_items) out << com::toVariant(p);
  return out;
}

void Properties::set(const QString& name, const QVariant& value, bool readOnly) {
  auto made = com::makePtr<Property>(name, value, readOnly);
  for (auto& p : m_items)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) {
      // The new object takes the old one's place in the order. A Property that a caller already
      // holds keeps its former value, and the read-only flag of the old one does not stop the
      // change.
      p = made;
      return;
    }
  m_items.push_back(made);
}

QVariant Properties::value(const QString& name) const {
  auto p = find(name);
  return p ? p->Value() : QVariant();
}

}  // namespace qx::ado
