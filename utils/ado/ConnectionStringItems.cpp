#include "utils/ado/ConnectionStringItems.h"

namespace qx::utils::adoitems {
namespace {

// The tools kept positions in 16-bit numbers; a keyword or value end past this is refused.
constexpr qsizetype kLastPosition = 32767;

bool isWellQuoted(const QString& value) {
  return value.size() >= 2 && value.front() == u'"' && value.back() == u'"' &&
         value.indexOf(u'"', 1) == value.size() - 1;
}

// Whether position p lies inside a quoted value (its quotes included): a keyword there is
// text of that value, not an item.
bool insideQuotedValue(const QString& text, qsizetype p) {
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype eq = text.indexOf(u'=', i);
    if (eq < 0 || eq >= p) return false;
    if (eq + 1 < text.size() && text.at(eq + 1) == u'"') {
      qsizetype close = text.indexOf(QLatin1String("\";"), eq + 2);
      if (close < 0) close = text.indexOf(u'"', eq + 2);
      if (close < 0) close = text.size();
      if (p > eq && p <= close) return true;
      i = close + 1;
    } else {
      const qsizetype semi = text.indexOf(u';', eq + 1);
      if (semi < 0) return false;
      i = semi + 1;
    }
  }
  return false;
}

}  // namespace

QString keywordOf(const QString& item) { return item.endsWith(u'=') ? item : item + u'='; }

std::optional<ItemSpan> findItem(const QString& item, const QString& text, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  const QString key = keywordOf(item);
  qsizetype p = text.indexOf(key, 0, Qt::CaseInsensitive);
  while (p >= 0 && insideQuotedValue(text, p)) p = text.indexOf(key, p + 1, Qt::CaseInsensitive);
  if (p < 0) return std::nullopt;
  ItemSpan span;
  span.keyStart = p;
  const qsizetype v = p + key.size();
  if (v < text.size() && text.at(v) == u'"') {
    span.quoted = true;
    span.valueStart = v + 1;
    qsizetype end = text.indexOf(QLatin1String("\";"), v + 1);
    if (end < 0) end = text.indexOf(u'"', v + 1);
    if (end < 0) {
      span.terminated = false;
      span.valueEnd = text.size();
    } else {
      span.valueEnd = end;
    }
  } else {
    span.valueStart = v;
    const qsizetype end = text.indexOf(u';', v);
    span.valueEnd = end < 0 ? text.size() : end;
  }
  // 1-based positions of the keyword and of the value's end must fit in 16 bits.
  if (span.keyStart + 1 > kLastPosition || span.valueEnd + 1 > kLastPosition) {
    if (outOfRange) *outOfRange = true;
    return std::nullopt;
  }
  return span;
}

QString readItem(const QString& item, const QString& text) {
  const std::optional<ItemSpan> span = findItem(item, text);
  if (!span || !span->terminated) return QString();
  return text.mid(span->valueStart, span->valueEnd - span->valueStart);
}

std::optional<QString> safeValue(const QString& value) {
  if (isWellQuoted(value)) return value;
  if (value.startsWith(u'"')) return std::nullopt;  // it would read as a quoted value cut short
  if (!value.contains(u';') && !value.contains(u'=')) return value;
  if (value.contains(u'"')) return std::nullopt;
  return u'"' + value + u'"';
}

bool writeItem(const QString& item, const QString& value, QString& text) {
  bool outOfRange = false;
  const std::optional<ItemSpan> span = findItem(item, text, &outOfRange);
  if (outOfRange) return false;
  if (span) {
    if (!span->terminated) return true;
    QString written;
    if (span->quoted) {
      if (value.contains(u'"')) return false;  // a quote would end the value early
      written = value;
    } else {
      const std::optional<QString> safe = safeValue(value);
      if (!safe) return false;
      written = *safe;
    }
    text.replace(span->valueStart, span->valueEnd - span->valueStart, written);
    return true;
  }
  const std::optional<QString> safe = safeValue(value);
  if (!safe) return false;
  if (!text.isEmpty()) text += u';';
  text += keywordOf(item) + *safe;
  return true;
}

bool removeItem(const QString& item, QString& text) {
  bool outOfRange = false;
  const std::optional<ItemSpan> span = findItem(item, text, &outOfRange);
  if (!span) return false;
  if (!span->terminated) return true;
  qsizetype end = span->valueEnd;  // one past the value
  if (span->quoted) {
    end += 1;  // through the closing quote; the ";" after it stays
  } else if (end < text.size()) {
    end += 1;  // through the ";"
  }
  text.remove(span->keyStart, end - span->keyStart);
  return true;
}

}  // namespace qx::utils::adoitems
