#include "platform/com/Collection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <atomic>

namespace qx::com {
namespace {

bool given(const QVariant& v) { return v.isValid() && !isMissing(v); }

bool isAscii(const QString& s) {
  for (const QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

}  // namespace

// Folding leaves ASCII in ASCII and maps only A-Z, so ASCII keys are compared and hashed unit
// by unit in one pass; a key with any other unit is folded whole, as before.
bool Collection::Key::same(const QString& a, const QString& b) {
  if (a.size() == b.size()) {
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    qsizetype i = 0;
    while (i < a.size() && (x[i].unicode() | y[i].unicode()) < 0x80 &&
           foldAscii(x[i].unicode()) == foldAscii(y[i].unicode()))
      ++i;
    if (i == a.size()) return true;
  }
  if (isAscii(a) && isAscii(b)) return false;
  return a.toCaseFolded() == b.toCaseFolded();
}

size_t Collection::Key::hash(const QString& key, size_t seed) {
  // FNV-1a over the folded UTF-16 units, so that keys equal above hash alike, then mixed: the
  // table picks a bucket by the low bits, which FNV-1a leaves depending only on the units' low
  // bits (names that differ in a number's digits crowd into a few buckets).
  constexpr size_t kBasis = 1469598103934665603ull, kPrime = 1099511628211ull;
  const auto mixed = [](quint64 h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return size_t(h);
  };
  size_t h = kBasis ^ seed;
  for (const QChar c : key) {
    if (c.unicode() >= 0x80) {
      h = kBasis ^ seed;
      for (const QChar f : key.toCaseFolded()) h = (h ^ f.unicode()) * kPrime;
      return mixed(h);
    }
    h = (h ^ foldAscii(c.unicode())) * kPrime;
  }
  return mixed(h);
}

Collection::Collection(QObject* parent) : Object(parent) { changed(); }

Collection::~Collection() { qDeleteAll(m_items); }

qsizetype Collection::position(const QVariant& index) const {
  if (index.metaType().id() == QMetaType::QString) return m_items.indexOf(entry(index.toString()));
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

Collection::Entry* Collection::entry(const QString& key) const {
  Entry* e = m_keys.value(Key{key});
  if (!e) throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
  return e;
}

void Collection::Add(const QVariant& item, const QVariant& key, const QVariant& before, const QVariant& after) {
  Key entryKey;
  const bool keyed = given(key);
  if (keyed) {
    if (key.metaType().id() != QMetaType::QString) throw ComError(TypeMismatch, {}, QStringLiteral("Collection"));
    entryKey.text = key.toString();
    if (m_keys.contains(entryKey)) throw ComError(KeyAlreadyAssociated, {}, QStringLiteral("Collection"));
  }
  qsizetype at = m_items.size();
  if (given(before) && given(after)) throw ComError(InvalidProcedureCall, {}, QStringLiteral("Collection"));
  if (given(before)) at = position(before);
  if (given(after)) at = position(after) + 1;
  auto* e = new Entry{item, entryKey, keyed};
  m_items.insert(at, e);
  if (keyed) m_keys.insert(entryKey, e);
  changed();
}

QVariant Collection::Item(const QVariant& index) const {
  // A key finds its entry directly; only a position needs the list.
  if (index.metaType().id() == QMetaType::QString) return entry(index.toString())->value;
  return m_items.at(position(index))->value;
}

void Collection::Remove(const QVariant& index) {
  Entry* e = m_items.takeAt(position(index));
  if (e->hasKey) m_keys.remove(e->key);
  delete e;
  changed();
}

bool Collection::containsKey(const QString& key) const { return m_keys.contains(Key{key}); }

const QVariant* Collection::find(const QString& key) const {
  const Entry* e = m_keys.value(Key{key});
  return e ? &e->value : nullptr;
}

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
    e->key.text.clear();
    e->hasKey = false;
  }
  QList<Entry*> arranged;
  arranged.reserve(m_items.size());
  for (qsizetype at : order) arranged << m_items.at(at);
  m_items = std::move(arranged);
  changed();
}

void Collection::changed() {
  static std::atomic<quint64> next{0};
  m_generation = ++next;
}

}  // namespace qx::com
