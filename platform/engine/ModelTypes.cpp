#include "ModelTypes.h"

namespace qx::engine {

QString PropertyBag::value(const QString& name) const {
  auto it = index_.constFind(name.toCaseFolded());
  return it == index_.cend() ? QString() : entries_[*it].value;
}

void PropertyBag::set(const QString& name, const QString& value) {
  const QString key = name.toCaseFolded();
  auto it = index_.constFind(key);
  // A value is never null once set, so that "set to empty" and "absent" stay apart.
  const QString v = value.isNull() ? QString(QLatin1String("")) : value;
  if (it == index_.cend()) {
    index_.insert(key, entries_.size());
    entries_.append(Entry{name, v, nextSeq_++});
  } else {
    entries_[*it].value = v;
  }
  changed_.insert(key, true);
}

bool PropertyBag::remove(const QString& name) {
  const QString key = name.toCaseFolded();
  auto it = index_.constFind(key);
  if (it == index_.cend()) return false;
  const QString stored = entries_[*it].name;
  entries_.removeAt(*it);
  index_.clear();
  for (qsizetype i = 0; i < entries_.size(); ++i) index_.insert(entries_[i].name.toCaseFolded(), i);
  changed_.remove(key);
  removed_.append(stored);
  return true;
}

void PropertyBag::clear() {
  for (const Entry& e : std::as_const(entries_)) removed_.append(e.name);
  entries_.clear();
  index_.clear();
  changed_.clear();
  nextSeq_ = 0;
}

void PropertyBag::markClean() {
  changed_.clear();
  removed_.clear();
}

void PropertyBag::markAllChanged() {
  for (const Entry& e : std::as_const(entries_)) changed_.insert(e.name.toCaseFolded(), true);
}

void PropertyBag::load(const QString& name, const QString& value, qint32 seq) {
  const QString key = name.toCaseFolded();
  if (index_.contains(key)) return;
  index_.insert(key, entries_.size());
  entries_.append(Entry{name, value.isNull() ? QString(QLatin1String("")) : value, seq});
  nextSeq_ = std::max(nextSeq_, seq + 1);
}

}  // namespace qx::engine
