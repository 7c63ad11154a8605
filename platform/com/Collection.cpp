#include "platform/com/Collection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::com {
namespace {

bool given(const QVariant& v) { return v.isValid() && !isMissing(v); }


QString foldKey(const QString& key) { return key.toCaseFolded(); }

}  // namespace

Collection::Collection(QObject* parent) : Object(parent) {}

Collection::~Collection() { qDeleteAll(m_items); }

qsizetype Collection::position(const QVariant& index) const {
  if (index.metaType().id() == QMetaType::QString) {
    Entry* e = m_keys.value(foldKey(index.toString()));
    if (!e) throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
    return m_items.indexOf(e);
  }
  if (!isNumericVariant(index)) throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
  qint64 i = 0;
  try {
    i = convertTo(index, QMetaType::fromType<qint64>()).toLongLong();
  } catch (const ComError&) {
    throw ComError(SubscriptOutOfRange, {}, QStringLiteral("Collection"));
  }
  if (i < 1 || i > m_items.size()) throw ComError(SubscriptOutOfRange, {}, QStringLiteral("Collection"));
  return qsizetype(i - 1);
}

void Collection::Add(const QVariant& item, const QVariant& key, const QVariant& before, const QVariant& after) {
  QString folded;
  const bool keyed = given(key);
  if (keyed) {
    if (key.metaType().id() != QMetaType::QString) throw ComError(TypeMismatch, {}, QStringLiteral("Collection"));
    folded = foldKey(key.toString());
    if (m_keys.contains(folded)) throw ComError(KeyAlreadyAssociated, {}, QStringLiteral("Collection"));
  }
  qsizetype at = m_items.size();
  if (given(before) && given(after)) throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
  if (given(before)) at = position(before);
  if (given(after)) at = position(after) + 1;
  auto* e = new Entry{item, folded, keyed};
  m_items.insert(at, e);
  if (keyed) m_keys.insert(folded, e);
}

QVariant Collection::Item(const QVariant& index) const { return m_items.at(position(index))->value; }

void Collection::Remove(const QVariant& index) {
  Entry* e = m_items.takeAt(position(index));
  if (e->hasKey) m_keys.remove(e->key);
  delete e;
}

bool Collection::containsKey(const QString& key) const { return m_keys.contains(foldKey(key)); }

QVariantList Collection::items() const {
  QVariantList out;
  out.reserve(m_items.size());
  for (const Entry* e : m_items) out << e->value;
  return out;
}

void Collection::reorder(const QList<qsizetype>& order) {
  if (order.size() != m_items.size()) throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
  // Each position exactly once: a repeated one would leave two places owning one entry.
  QList<bool> taken(m_items.size(), false);
  for (qsizetype at : order) {
    if (at < 0 || at >= m_items.size() || taken[at])
      throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
    taken[at] = true;
  }
  // The table lets go of the keys first; their texts are then freed in the order the entries
  // were made (each entry next to its key's text), rather than in the new order, at random.
  m_keys.clear();
  for (Entry* e : std::as_const(m_items)) {
    e->key.clear();
    e->hasKey = false;
  }
  QList<Entry*> arranged;
  arranged.reserve(m_items.size());
  for (qsizetype at : order) arranged << m_items.at(at);
  m_items = std::move(arranged);
}

}  // namespace qx::com
