#include "platform/ado/ConnectString.h"

#include "platform/ado/AdoError.h"

namespace qx::ado {
namespace {

bool isBlank(QChar c) { return ConnectString::isBlank(c); }

QString trimmedBlanks(QStringView text) {
  qsizetype from = 0, to = text.size();
  while (from < to && isBlank(text[from])) ++from;
  while (to > from && isBlank(text[to - 1])) --to;
  return text.mid(from, to - from).toString();
}

QString normalisedKey(QStringView key) { return key.toString().simplified().toCaseFolded(); }

// One item as the text holds it: [start, end) runs from its key to before its ";".
struct RawItem {
  qsizetype start = 0;
  qsizetype end = 0;
  QString key;
  QString value;
  bool open = false;  // a quoted value without its closing quote: it runs to the end
};

struct Scan {
  QList<RawItem> items;
  QString error;        // the first fault met; empty when the text is well formed
  qsizetype length = 0; // where reading stopped: the end, or a line feed outside quotes
};

// Reads the items of text. A fault is recorded and reading goes on, so that a caller can still
// find the items of a malformed string by key. With stopAtLineFeed, a line feed outside a
// quoted value ends the text (a data-link file holds the string on one line but for its quoted
// values).
Scan scan(QStringView text, bool stopAtLineFeed) {
  Scan s;
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto fault = [&](const QString& why) {
    if (s.error.isEmpty()) s.error = why;
  };
  auto stopsAt = [&](qsizetype at) { return stopAtLineFeed && at < n && text[at] == u'\n'; };
  auto skipBlanks = [&] {
    while (i < n && isBlank(text[i]) && !stopsAt(i)) ++i;
  };
  while (i < n) {
    skipBlanks();
    if (i >= n || stopsAt(i)) break;
    if (text[i] == u';') {
      ++i;
      continue;
    }
    // Key: up to a single "="; "==" is a literal "=". A ";" first means an item without "=".
    RawItem item;
    item.start = i;
    QString key;
    bool haveEquals = false;
    while (i < n && !stopsAt(i)) {
      const QChar c = text[i];
      if (c == u'=') {
        if (i + 1 < n && text[i + 1] == u'=') {
          key += c;
          i += 2;
          continue;
        }
        haveEquals = true;
        ++i;
        break;
      }
      if (c == u';') break;
      key += c;
      ++i;
    }
    item.key = trimmedBlanks(key);
    if (!haveEquals) {
      fault(QStringLiteral("The item \"%1\" has no \"=\".").arg(item.key.left(40)));
    } else {
      if (item.key.isEmpty()) fault(QStringLiteral("An item has an empty key."));
      // Value: quoted with " or ', or plain up to the next ";".
      skipBlanks();
      if (i < n && !stopsAt(i) && (text[i] == u'"' || text[i] == u'\'')) {
        const QChar quote = text[i++];
        const qsizetype open = i;
        bool closed = false;
        while (i < n) {
          if (text[i] == quote) {
            if (i + 1 < n && text[i + 1] == quote) {
              item.value += quote;
              i += 2;
              continue;
            }
            closed = true;
            ++i;
            break;
          }
          item.value += text[i++];
        }
        if (!closed) {
          fault(QStringLiteral("The quoted value of \"%1\" has no closing quote.").arg(item.key));
          item.open = true;
          // A quote left open does not carry a line into the next one.
          const qsizetype lineFeed = stopAtLineFeed ? text.indexOf(u'\n', open) : -1;
          item.end = s.length = lineFeed >= 0 ? lineFeed : n;
          s.items.push_back(item);
          return s;
        }
        skipBlanks();
        if (i < n && !stopsAt(i) && text[i] != u';') {
          fault(QStringLiteral("The quoted value of \"%1\" is followed by text before the next \";\".").arg(item.key));
          while (i < n && !stopsAt(i) && text[i] != u';') ++i;
        }
      } else {
        const qsizetype from = i;
        while (i < n && !stopsAt(i) && text[i] != u';') ++i;
        item.value = trimmedBlanks(text.mid(from, i - from));
      }
    }
    item.end = i;
    s.items.push_back(item);
    if (i < n && text[i] == u';') ++i;
  }
  s.length = i;
  return s;
}

bool isPasswordKey(QStringView key) {
  return ConnectString::sameKey(key, u"Password") || ConnectString::sameKey(key, u"PWD");
}

}  // namespace

bool ConnectString::sameKey(QStringView a, QStringView b) {
  if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
  return normalisedKey(a) == normalisedKey(b);
}

bool ConnectString::tryParse(const QString& text, ConnectString* out, QString* error) {
  const Scan s = scan(text, false);
  if (!s.error.isEmpty()) {
    if (error) *error = s.error;
    return false;
  }
  ConnectString result;
  for (const RawItem& item : s.items) {
    // A key given twice keeps its first place and its last value.
    const qsizetype at = result.indexOf(item.key);
    if (at >= 0)
      result.m_items[at].value = item.value;
    else
      result.m_items.push_back({item.key, item.value});
  }
  if (out) *out = std::move(result);
  return true;
}

qsizetype ConnectString::lineLength(QStringView text) { return scan(text, true).length; }

QString ConnectString::withoutPassword(const QString& text) {
  ConnectString cs;
  if (tryParse(text, &cs)) {
    bool removed = false;
    for (QStringView key : {u"Password", u"PWD"})
      while (cs.remove(key)) removed = true;
    return removed ? cs.toString() : text;
  }
  // A malformed string: the password items are cut out of the text by key, each up to its
  // ";". A quoted value left open runs to the end and goes with its item; when it is not a
  // password's, it still goes if a password key stands in it, as a laxer reader would see one.
  const Scan s = scan(text, false);
  auto namesPassword = [](QStringView tail) {
    return tail.contains(u"password", Qt::CaseInsensitive) || tail.contains(u"pwd", Qt::CaseInsensitive);
  };
  QString out;
  qsizetype from = 0;
  for (const RawItem& item : s.items) {
    if (!isPasswordKey(item.key) && !(item.open && namesPassword(QStringView(text).mid(item.start)))) continue;
    out += QStringView(text).mid(from, item.start - from);
    from = item.end < text.size() ? item.end + 1 : item.end;  // with its ";"
  }
  out += QStringView(text).mid(from);
  return out;
}

ConnectString ConnectString::parse(const QString& text) {
  ConnectString cs;
  QString why;
  if (!tryParse(text, &cs, &why))
    throw com::ComError(provider::DB_E_BADINITSTRING,
                        QStringLiteral("Format of the initialization string does not conform to the OLE DB "
                                       "specification. ") +
                            why,
                        QStringLiteral("ADODB.Connection"));
  return cs;
}

qsizetype ConnectString::indexOf(QStringView key) const {
  for (qsizetype i = 0; i < m_items.size(); ++i)
    if (sameKey(m_items[i].key, key)) return i;
  return -1;
}

bool ConnectString::contains(QStringView key) const { return indexOf(key) >= 0; }

QString ConnectString::value(QStringView key) const {
  const qsizetype i = indexOf(key);
  return i >= 0 ? m_items[i].value : QString();
}

QString ConnectString::value(std::initializer_list<QStringView> keys) const {
  for (QStringView k : keys) {
    const qsizetype i = indexOf(k);
    if (i >= 0) return m_items[i].value;
  }
  return {};
}

bool ConnectString::containsAny(std::initializer_list<QStringView> keys) const {
  for (QStringView k : keys)
    if (indexOf(k) >= 0) return true;
  return false;
}

QString ConnectString::keyOf(std::initializer_list<QStringView> keys) const {
  for (QStringView k : keys) {
    const qsizetype i = indexOf(k);
    if (i >= 0) return m_items[i].key;
  }
  return {};
}

void ConnectString::set(const QString& key, const QString& value) {
  const QString k = trimmedBlanks(key);
  if (k.isEmpty() || k.contains(QLatin1Char(';')) || k.contains(QLatin1Char('"')) || k.contains(QLatin1Char('\'')))
    raiseAdo(adErrInvalidArgument, "Connection", QStringLiteral("A connection-string key cannot hold \";\" or quotes."));
  const qsizetype i = indexOf(k);
  if (i >= 0)
    m_items[i].value = value;
  else
    m_items.push_back({k, value});
}

bool ConnectString::remove(QStringView key) {
  const qsizetype i = indexOf(key);
  if (i < 0) return false;
  m_items.removeAt(i);
  return true;
}

QString ConnectString::quoteValue(const QString& value) {
  // A line break is quoted wherever it stands: a data-link file holds the string on one line,
  // and only a quoted value may go on over the line's end.
  bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('=')) ||
               value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
  if (!value.isEmpty()) {
    const QChar first = value.front();
    needs = needs || first == QLatin1Char('"') || first == QLatin1Char('\'') || isBlank(first) ||
            isBlank(value.back());
  }
  if (!needs) return value;
  if (value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')))
    return QLatin1Char('\'') + value + QLatin1Char('\'');
  QString quoted = value;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ConnectString::toString() const {
  QString out;
  for (const Item& item : m_items) {
    if (!out.isEmpty()) out += QLatin1Char(';');
    QString key = item.key;
    key.replace(QLatin1Char('='), QLatin1String("=="));
    out += key + QLatin1Char('=') + quoteValue(item.value);
  }
  return out;
}

QString connectPartAfterBar(const QString& connect) {
  const qsizetype bar = connect.indexOf(u'|');
  return bar < 0 ? connect : connect.mid(bar + 1);
}

}  // namespace qx::ado
