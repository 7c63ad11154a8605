/*
 * Keeps key and item pairs in insertion order and finds them by key through a hash. Each pair is
 * one heap-allocated Entry, listed in m_order, which owns it, and pointed to by m_index under its
 * normalised key. Every lookup passes through idOf, so two keys are the same when their normalised
 * forms are equal. Adding, renaming and removing must keep list and index in step. The comparison
 * mode is part of how ids are made, so it has to be set before the first key.
 */
#include "platform/com/Dictionary.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QDateTime>

#include <memory>

namespace qx::com {

QX_REGISTER_CLASS(Dictionary, "Scripting.Dictionary")

namespace {
const QString kSource = QStringLiteral("Dictionary");

}  // namespace

size_t qHash(const Dictionary::KeyId& k, size_t seed) noexcept {
  switch (k.kind) {
    case Dictionary::KeyId::Number:
    // Mixing in the kind gives the number 1 and the date with serial 1 different hashes;
    // operator== compares the kind too.
    case Dictionary::KeyId::Date: return ::qHash(k.number, seed) ^ k.kind;
    case Dictionary::KeyId::String: return ::qHash(k.text, seed);
    case Dictionary::KeyId::Reference: return ::qHash(k.ref, seed);
    default: return seed ^ k.kind;
  }
}

Dictionary::Dictionary(QObject* parent) : Object(parent) {}

Dictionary::~Dictionary() { qDeleteAll(m_order); }

Dictionary::KeyId Dictionary::idOf(const QVariant& key) const {
  KeyId id;
  // Empty is a valid key and keeps the default id.
  if (!key.isValid()) return id;
  if (isMissing(key)) throw ComError(InvalidProcedureCall, {}, kSource);
  if (isNull(key)) {
    id.kind = KeyId::Null;
  } else if (key.metaType().id() == QMetaType::QString || key.metaType().id() == QMetaType::QChar) {
    id.kind = KeyId::String;
    // Every mode other than BinaryCompare folds case, so "Key" and "KEY" then share one id.
    id.text = m_compare == BinaryCompare ? key.toString() : key.toString().toCaseFolded();
  } else if (isNumericVariant(key)) {
    id.kind = KeyId::Number;
    // True counts as -1, so True and -1 are the same key, as are the integer 1 and the double 1.0.
    id.number = key.metaType().id() == QMetaType::Bool ? (key.toBool() ? -1.0 : 0.0) : key.toDouble();
    if (id.number == 0) id.number = 0;  // -0 and 0 are one key
  } else if (key.metaType().id() == QMetaType::QDateTime || key.metaType().id() == QMetaType::QDate) {
    id.kind = KeyId::Date;
    id.number = toOleDate(key.metaType().id() == QMetaType::QDate ? key.toDate().startOfDay() : key.toDateTime());
  } else if (isObject(key)) {
    id.kind = KeyId::Reference;
    // The address alone identifies the object. The entry's key holds the reference itself.
    id.ref = toObjectRef(key).get();
  } else {
    throw ComError(TypeMismatch, {}, kSource);
  }
  return id;
}

Dictionary::Entry* Dictionary::find(const QVariant& key) const { return m_index.value(idOf(key)); }

Dictionary::Entry* Dictionary::insert(const QVariant& key, const QVariant& item) {
  auto* e = new Entry{key, item, idOf(key)};
  m_order.push_back(e);
  m_index.insert(e->id, e);
  return e;
}

void Dictionary::Add(const QVariant& key, const QVariant& item) {
  // One search of the index: the key's slot, made empty when the key is new.
  const KeyId id = idOf(key);
  // An unknown key gets a null slot here, which is why the failure path below has to remove it
  // again.
  Entry*& slot = m_index[id];
  if (slot) throw ComError(KeyAlreadyAssociated, {}, kSource);
  try {
    auto entry = std::make_unique<Entry>(Entry{key, item, id});
    m_order.push_back(entry.get());
    // Ownership passes to the list only now; until then the unique_ptr frees the entry if
    // push_back throws.
    slot = entry.release();
  } catch (...) {
    m_index.remove(id);
    throw;
  }
}

bool Dictionary::Exists(const QVariant& key) const { return find(key) != nullptr; }

QVariant Dictionary::Item(const QVariant& key) {
  if (Entry* e = find(key)) return e->item;
  insert(key, QVariant());
  return QVariant();
}

void Dictionary::put_Item(const QVariant& key, const QVariant& item) {
  if (Entry* e = find(key))
    e->item = item;
  else
    insert(key, item);
}

void Dictionary::put_Key(const QVariant& key, const QVariant& newKey) {
  Entry* e = find(key);
  if (!e) throw ComError(ElementNotFound, {}, kSource);
  const KeyId id = idOf(newKey);
  // Renaming a key to an equal one, such as a change of case in text mode, finds the entry itself
  // and is allowed.
  if (Entry* other = m_index.value(id); other && other != e) throw ComError(KeyAlreadyAssociated, {}, kSource);
  // The old id must leave the index before e->id is overwritten, since it is the only record of
  // the old slot. The entry keeps its place in m_order.
  m_index.remove(e->id);
  e->key = newKey;
  e->id = id;
  m_index.insert(id, e);
}

SafeArray Dictionary::Keys() const { return SafeArray(keys(), 0); }

SafeArray Dictionary::Items() const { return SafeArray(items(), 0); }

void Dictionary::Remove(const QVariant& key) {
  Entry* e = find(key);
  if (!e) throw ComError(ElementNotFound, {}, kSource);
  m_index.remove(e->id);
  m_order.removeOne(e);
  delete e;
}

void Dictionary::RemoveAll() {
  qDeleteAll(m_order);
  m_order.clear();
  m_index.clear();
}

void Dictionary::setCompareMode(int mode) {
  // Existing ids were made under the old mode and would no longer match lookups.
  if (mode < 0 || !m_order.isEmpty()) throw ComError(InvalidProcedureCall, {}, kSource);
  m_compare = mode;
}

void Dictionary::reserve(qsizetype count) {
  m_order.reserve(count);
  m_index.reserve(count);
}

QVariant Dictionary::value(const QVariant& key, const QVariant& fallback) const {
  const Entry* e = find(key);
  return e ? e->item : fallback;
}

QVariantList Dictionary::keys() const {
  QVariantList out;
  out.reserve(m_order.size());
  for (const Entry* e : m_order) out << e->key;
  return out;
}

QVariantList Dictionary::items() const {
  QVariantList out;
  out.reserve(m_order.size());
  for (const Entry* e : m_order) out << e->item;
  return out;
}

}  // namespace qx::com
