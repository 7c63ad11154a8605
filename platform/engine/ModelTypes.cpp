#include "platform/engine/ModelTypes.h"

namespace qx::engine {

qsizetype PropertyBag::indexOf(const QString& name) const {
  for (qsizetype i = 0; i < entries_.size(); ++i)
    if (entries_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString PropertyBag::value(const QString& name) const {
  const qsizetype i = indexOf(name);
  return i < 0 ? QString() : entries_[i].value;
}

void PropertyBag::set(const QString& name, const QString& value) {
  // A value is never null once set, so that "set to empty" and "absent" stay apart.
  const QString v = value.isNull() ? QString(QLatin1String("")) : value;
  const qsizetype i = indexOf(name);
  if (i < 0) {
    entries_.append(Entry{name, v, nextSeq_++, true});
  } else {
    entries_[i].value = v;
    entries_[i].changed = true;
  }
}

bool PropertyBag::remove(const QString& name) {
  const qsizetype i = indexOf(name);
  if (i < 0) return false;
  removed_.append(entries_[i].name);
  entries_.removeAt(i);
  return true;
}

void PropertyBag::clear() {
  for (const Entry& e : std::as_const(entries_)) removed_.append(e.name);
  entries_.clear();
  nextSeq_ = 0;
}

bool PropertyBag::isDirty() const {
  if (!removed_.isEmpty()) return true;
  for (const Entry& e : entries_)
    if (e.changed) return true;
  return false;
}

void PropertyBag::markClean() {
  for (Entry& e : entries_) e.changed = false;
  removed_.clear();
}

void PropertyBag::markAllChanged() {
  for (Entry& e : entries_) e.changed = true;
}

void PropertyBag::load(const QString& name, const QString& value, qint32 seq) {
  if (contains(name)) return;
  entries_.append(Entry{name, value.isNull() ? QString(QLatin1String("")) : value, seq, false});
  nextSeq_ = std::max(nextSeq_, seq + 1);
}

}  // namespace qx::engine
