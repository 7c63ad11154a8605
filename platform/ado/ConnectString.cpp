#include "platform/ado/ConnectString.h"

#include "platform/ado/AdoError.h"

namespace qx::ado {
namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

QString normalisedKey(QStringView key) { return key.toString().simplified().toCaseFolded(); }

}  // namespace

bool ConnectString::sameKey(QStringView a, QStringView b) {
  if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
  return normalisedKey(a) == normalisedKey(b);
}

bool ConnectString::tryParse(const QString& text, ConnectString* out, QString* error) {
  ConnectString result;
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  while (i < n) {
    // Key: up to a single "="; "==" is a literal "=". A ";" first means an item without "=".
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && text[i] == QLatin1Char(';')) {
      ++i;
      continue;
    }
    if (i >= n) break;
    QString key;
    bool haveEquals = false;
    while (i < n) {
      const QChar c = text[i];
      if (c == QLatin1Char('=')) {
        if (i + 1 < n && text[i + 1] == QLatin1Char('=')) {
          key += c;
          i += 2;
          continue;
        }
        haveEquals = true;
        ++i;
        break;
      }
      if (c == QLatin1Char(';')) break;
      key += c;
      ++i;
    }
    key = key.trimmed();
    if (!haveEquals)
      return fail(QStringLiteral("The item \"%1\" has no \"=\".").arg(key.left(40)));
    if (key.isEmpty()) return fail(QStringLiteral("An item has an empty key."));

    // Value: quoted with " or ', or plain up to the next ";".
    while (i < n && isBlank(text[i])) ++i;
    QString value;
    if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
      const QChar quote = text[i++];
      bool closed = false;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        value += text[i++];
      }
      if (!closed) return fail(QStringLiteral("The quoted value of \"%1\" has no closing quote.").arg(key));
      while (i < n && isBlank(text[i])) ++i;
      if (i < n && text[i] != QLatin1Char(';'))
        return fail(QStringLiteral("The quoted value of \"%1\" is followed by text before the next \";\".").arg(key));
    } else {
      const qsizetype start = i;
      while (i < n && text[i] != QLatin1Char(';')) ++i;
      value = text.mid(start, i - start).trimmed();
    }
    if (i < n) ++i;  // the ";"

    const qsizetype at = result.indexOf(key);
    if (at >= 0)
      result.m_items[at].value = value;
    else
      result.m_items.push_back({key, value});
  }
  if (out) *out = std::move(result);
  return true;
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
  const QString k = key.trimmed();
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
  bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('='));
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

}  // namespace qx::ado
