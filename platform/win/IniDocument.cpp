/*
 * Splits a profile's bytes into raw lines and keeps an index of sections and entries beside them.
 * Lookups read only the index; edits change the raw lines and then rebuild the index with
 * reindex(), so that its line numbers match lines_ again. Text is decoded from UTF-8 just for
 * matching and blank tests, and untouched lines go back out as they came in. A pointer from
 * findSection() holds only until the next reindex().
 */
#include "platform/win/IniDocument.h"

namespace qx::win {
namespace {

bool isBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QString trim(const QString& s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && isBlank(s.at(b))) ++b;
  while (e > b && isBlank(s.at(e - 1))) --e;
  return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString fold(const QString& s) { return IniDocument::nameKey(s); }

const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

QString IniDocument::nameKey(const QString& name) { return trim(name).toCaseFolded(); }

bool IniDocument::isWritableKey(const QString& key) {
  const QString k = trim(key);
  return !k.contains(u'=') && !k.startsWith(u'[') && !k.startsWith(u';');
}

bool IniDocument::isWritableSectionLine(const QString& line) {
  const QString l = trim(line);
  return !l.startsWith(u'[') && !l.startsWith(u';');
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
  IniDocument doc;
  QByteArray data = bytes;
  if (data.startsWith(kBom)) {
    doc.bom_ = true;
    data.remove(0, kBom.size());
  }
  if (!data.isEmpty()) {
    doc.lines_ = data.split('\n');
    // A closing '\n' makes split() return an extra empty piece: "a\nb\n" gives "a", "b" and "". It
    // is dropped because toBytes() ends each line with '\n' and would otherwise add a blank line
    // on every round trip.
    if (data.endsWith('\n')) doc.lines_.removeLast();
    doc.crlf_ = !doc.lines_.isEmpty() && doc.lines_.first().endsWith('\r');
  }
  doc.reindex();
  return doc;
}

QByteArray IniDocument::toBytes() const {
  QByteArray out;
  if (bom_) out += kBom;
  for (const QByteArray& line : lines_) {
    out += line;
    out += '\n';
  }
  return out;
}

// Rebuilds both levels of the index from lines_. Lines before the first header belong to no
// section and are skipped, though they stay in lines_. Has to run after each change to lines_,
// before the next lookup.
void IniDocument::reindex() {
  sections_.clear();
  firstSection_.clear();
  Section* current = nullptr;
  for (int i = 0; i < lines_.size(); ++i) {
    const QString text = trim(QString::fromUtf8(lines_.at(i)));
    if (text.startsWith(u'[')) {
      // Closes the previous section before the append below, which may move the list's storage and
      // leave current dangling until it is set again.
      if (current) current->end = i;
      Section s;
      // The name ends at the last ']', so a name that holds ']' reads back whole.
      const qsizetype close = text.lastIndexOf(u']');
      // In "[ a]b ]" the last ']' is at index 6, so mid(1, 5) is taken and trimmed to "a]b"; text
      // after that bracket is ignored. Without a ']' the rest of the line is the name.
      s.name = trim(close < 0 ? text.mid(1) : text.mid(1, close - 1));
      s.header = i;
      sections_.append(s);
      current = &sections_.last();
      continue;
    }
    if (!current || text.isEmpty() || text.startsWith(u';')) continue;
    Entry e;
    e.line = i;
    const qsizetype eq = text.indexOf(u'=');
    if (eq >= 0) {
      e.key = trim(text.left(eq));
      e.value = trim(text.mid(eq + 1));
      e.hasEquals = true;
    } else {
      e.key = text;
    }
    current->entries.append(e);
    // Lines without '=' stay in entries for sectionEntries() and lastContentLine(), but are not
    // indexed, so value() and setValue() do not find them as keys.
    if (e.hasEquals) {
      const QString k = fold(e.key);
      if (!current->firstEntry.contains(k))
        current->firstEntry.insert(k, int(current->entries.size() - 1));
    }
  }
  if (current) current->end = int(lines_.size());
  for (int i = 0; i < sections_.size(); ++i) {
    const QString k = fold(sections_.at(i).name);
    if (!firstSection_.contains(k)) firstSection_.insert(k, i);
  }
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
  const auto it = firstSection_.constFind(fold(name));
  return it == firstSection_.constEnd() ? nullptr : &sections_.at(*it);
}

bool IniDocument::hasSection(const QString& section) const {
  return findSection(section) != nullptr;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
  const Section* s = findSection(section);
  if (!s) return std::nullopt;
  const auto it = s->firstEntry.constFind(fold(key));
  if (it == s->firstEntry.constEnd()) return std::nullopt;
  const QString& v = s->entries.at(*it).value;
  // The size test keeps a lone quote character from counting as both ends of a pair.
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    return v.mid(1, v.size() - 2);
  return v;
}

QStringList IniDocument::sectionNames() const {
  QStringList names;
  for (const Section& s : sections_) names.append(s.name);
  return names;
}

QStringList IniDocument::keyNames(const QString& section) const {
  QStringList names;
  if (const Section* s = findSection(section)) {
    for (const Entry& e : s->entries)
      if (e.hasEquals) names.append(e.key);
  }
  return names;
}

QStringList IniDocument::sectionEntries(const QString& section) const {
  QStringList lines;
  if (const Section* s = findSection(section)) {
    for (const Entry& e : s->entries)
      lines.append(e.hasEquals ? e.key + u'=' + e.value : e.key);
  }
  return lines;
}

QByteArray IniDocument::encodeLine(const QString& text) const {
  QByteArray line = text.toUtf8();
  if (crlf_) line += '\r';
  return line;
}

int IniDocument::lastContentLine(const Section& s) const {
  return s.entries.isEmpty() ? s.header : s.entries.last().line;
}

// Leaves the index stale, so callers run reindex() afterwards.
void IniDocument::appendSection(const QString& section, const QStringList& lines) {
  if (!lines_.isEmpty() && !trim(QString::fromUtf8(lines_.last())).isEmpty())
    lines_.append(encodeLine(QString()));
  lines_.append(encodeLine(u'[' + section + u']'));
  for (const QString& l : lines) lines_.append(encodeLine(l));
}

bool IniDocument::setValue(const QString& sectionName, const QString& keyName, const QString& value) {
  const QString section = trim(sectionName);
  const QString key = trim(keyName);
  const Section* s = findSection(section);
  if (!s) {
    appendSection(section, {key + u'=' + value});
    reindex();
    return true;
  }
  const auto it = s->firstEntry.constFind(fold(key));
  if (it != s->firstEntry.constEnd()) {
    const Entry& e = s->entries.at(*it);
    // Keeps the key's spelling from the file. The comparison is on bytes, so "Key = 1" set to 1
    // becomes "Key=1" and counts as a change.
    const QByteArray line = encodeLine(e.key + u'=' + value);
    if (lines_.at(e.line) == line) return false;
    lines_[e.line] = line;
  } else {
    lines_.insert(lastContentLine(*s) + 1, encodeLine(key + u'=' + value));
  }
  reindex();
  return true;
}

bool IniDocument::removeKey(const QString& section, const QString& key) {
  const Section* s = findSection(section);
  if (!s) return false;
  const auto it = s->firstEntry.constFind(fold(key));
  if (it == s->firstEntry.constEnd()) return false;
  // Only the first match goes; after reindex() a later duplicate of the key becomes the one
  // value() finds.
  lines_.removeAt(s->entries.at(*it).line);
  reindex();
  return true;
}

bool IniDocument::removeSection(const QString& section) {
  const QString k = fold(section);
  bool changed = false;
  // From the last match backwards so that earlier line numbers stay valid.
  for (int i = int(sections_.size()) - 1; i >= 0; --i) {
    const Section& s = sections_.at(i);
    if (fold(s.name) != k) continue;
    // The header, its entries and the blank lines after them; comments after the last
    // entry usually introduce the next section and stay.
    int cut = lastContentLine(s) + 1;
    while (cut < s.end && trim(QString::fromUtf8(lines_.at(cut))).isEmpty()) ++cut;
    // With the header at 3, the last entry at 5, blanks at 6 and 7 and a comment at 8, cut stops
    // at 8 and five lines go, 3 to 7.
    lines_.remove(s.header, cut - s.header);
    changed = true;
  }
  if (changed) reindex();
  return changed;
}

bool IniDocument::replaceSection(const QString& sectionName, const QStringList& entries) {
  const QString section = trim(sectionName);
  const Section* s = findSection(section);
  if (!s) {
    appendSection(section, entries);
    reindex();
    return true;
  }
  const QList<QByteArray> before = lines_;
  const int first = s->header + 1;
  const int last = lastContentLine(*s) + 1;
  lines_.remove(first, last - first);
  for (int i = 0; i < entries.size(); ++i) lines_.insert(first + i, encodeLine(entries.at(i)));
  if (lines_ == before) return false;
  reindex();
  return true;
}

}  // namespace qx::win
