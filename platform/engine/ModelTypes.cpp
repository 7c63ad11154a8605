/*
 * Keeps an item's properties in a short list with enough change state for an incremental save, and
 * matches names against asterisk patterns. Entries arrive unmarked through load(); set(), remove()
 * and clear() then record edits, which isDirty() reports and markClean() forgets. The pattern is
 * folded and split once in the constructor, so matches() folds only the name.
 */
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
    // Sequence numbers are not reused after remove(): with 0, 1 and 2 loaded and 2 removed, a new
    // name gets 3.
    entries_.append(Entry{name, v, nextSeq_++, true});
  } else {
    entries_[i].value = v;
    entries_[i].changed = true;
  }
}

bool PropertyBag::remove(const QString& name) {
  const qsizetype i = indexOf(name);
  if (i < 0) return false;
  // The name stays listed even if set() adds it again; removals are written first, so the new
  // entry survives.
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
  if (!isDirty()) return;  // a bag shared with a copy stays shared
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

NamePattern::NamePattern(const QString& pattern) : any_(pattern.isEmpty()) {
  const QString folded = pattern.toCaseFolded();
  wildcard_ = folded.contains(QLatin1Char('*'));
  parts_ = wildcard_ ? folded.split(QLatin1Char('*')) : QList<QString>{folded};
}

bool NamePattern::matches(const QString& name) const {
  if (any_) return true;
  const QString folded = name.toCaseFolded();
  if (!wildcard_) return folded == parts_.front();
  // The first run starts the name, the last one ends it, the runs between follow in order.
  const QString& head = parts_.front();
  const QString& tail = parts_.back();
  // The length check keeps head and tail from sharing characters: "ab*ba" rejects "aba", as 3 < 4.
  if (folded.size() < head.size() + tail.size() || !folded.startsWith(head) || !folded.endsWith(tail)) return false;
  qsizetype at = head.size();
  const qsizetype end = folded.size() - tail.size();
  for (qsizetype i = 1; i + 1 < parts_.size(); ++i) {
    if (parts_[i].isEmpty()) continue;
    // Taking the leftmost hit leaves the most room for later runs; "a*bc*c" rejects "abc" because
    // the hit ends at 3, past end = 2.
    const qsizetype found = folded.indexOf(parts_[i], at);
    if (found < 0 || found + parts_[i].size() > end) return false;
    at = found + parts_[i].size();
  }
  return true;
}

}  // namespace qx::engine
