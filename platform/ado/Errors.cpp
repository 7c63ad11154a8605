/*
 * Copies a ComError's number, description and source into an Error object, adds the SQL state and
 * native code, and keeps these objects in the order they were added.
 */
#include "platform/ado/Errors.h"

#include "platform/ado/AdoError.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace qx::ado {

Error::Error(const com::ComError& error, const QString& sqlState, qint32 nativeError)
    : m_number(error.number()),
      m_description(error.description()),
      m_source(error.source()),
      m_sqlState(sqlState),
      m_native(nativeError) {}

com::ObjectRef Errors::Item(const QVariant& Index) const {
  const qint32 i = vb::CLng(Index);
  // With two errors held, 0 and 1 are valid and 2 raises; an empty collection refuses any index.
  if (i < 0 || i >= m_items.size()) raiseAdo(adErrItemNotFound, "Errors");
  return m_items[i];
}

QVariantList Errors::enumerate() const {
  QVariantList out;
  for (const auto& e : m_items) out << com::toVariant(e);
  return out;
}

void Errors::add(const com::ComError& error, const QString& sqlState, qint32 nativeError) {
  m_items.push_back(com::makePtr<Error>(error, sqlState, nativeError));
}

}  // namespace qx::ado
