#pragma once
// The promises of connection strings and data-link files as checks, shared by the fuzz target
// (fuzz_connect_string.cpp) and the tests: each answers what was broken, or "" when all held.
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataLink.h"

#include "platform/com/ComError.h"

#include <QByteArray>
#include <QString>

namespace qx::ado::fuzz {

inline bool sameItems(const ConnectString& a, const ConnectString& b) {
  if (a.items().size() != b.items().size()) return false;
  for (qsizetype i = 0; i < a.items().size(); ++i)
    if (a.items()[i].key != b.items()[i].key || a.items()[i].value != b.items()[i].value) return false;
  return true;
}

inline bool holdsPassword(const ConnectString& cs) { return cs.containsAny({u"Password", u"PWD"}); }

// A connection string: written back, it reads as the same items; every value, set under a key
// of its own, reads back unchanged and adds no key; without its password it holds none.
inline QString checkConnectString(const QString& text) {
  ConnectString cs;
  if (ConnectString::tryParse(text, &cs)) {
    ConnectString again;
    if (!ConnectString::tryParse(cs.toString(), &again)) return QStringLiteral("its rewritten form does not parse");
    if (!sameItems(cs, again)) return QStringLiteral("its rewritten form reads as other items");
    for (const ConnectString::Item& item : cs.items()) {
      ConnectString one;
      one.set(QStringLiteral("Provider"), QStringLiteral("x"));
      one.set(QStringLiteral("Value"), item.value);
      one.set(QStringLiteral("Next"), QStringLiteral("y"));
      ConnectString back;
      if (!ConnectString::tryParse(one.toString(), &back) || back.items().size() != 3 ||
          back.value(u"Value") != item.value)
        return QStringLiteral("a value does not read back as it was written");
    }
  }
  ConnectString without;
  if (ConnectString::tryParse(ConnectString::withoutPassword(text), &without) && holdsPassword(without))
    return QStringLiteral("the string without its password still holds one");
  return {};
}

// A data-link file: what encode writes decodes to the same string (or encode refuses); without
// the password the file holds none; bytes that decode write back and decode the same.
inline QString checkDataLink(const QString& connectionString, const QByteArray& fileBytes) {
  DataLink link;
  link.connectionString = connectionString;
  for (const bool keep : {true, false}) {
    QByteArray bytes;
    try {
      bytes = link.encode(keep);
    } catch (const com::ComError&) {
      ConnectString cs;
      if (keep && ConnectString::tryParse(connectionString, &cs) && !ConnectString::hasBareLineFeed(connectionString) &&
          !cs.toString().trimmed().isEmpty() && cs.toString() == connectionString)
        return QStringLiteral("a well-formed one-line string was refused");
      continue;
    }
    DataLink back;
    QString why;
    if (!DataLink::decode(bytes, &back, &why)) return QStringLiteral("a written file does not read: ") + why;
    if (keep && back.connectionString != connectionString) return QStringLiteral("a written file reads back another string");
    ConnectString cs;
    if (!ConnectString::tryParse(back.connectionString, &cs)) return QStringLiteral("a written file holds a string that does not parse");
    if (!keep && holdsPassword(cs)) return QStringLiteral("a file written without the password holds one");
  }
  DataLink read;
  if (DataLink::decode(fileBytes, &read)) {
    QByteArray bytes;
    try {
      bytes = read.encode(true);
    } catch (const com::ComError&) {
      return {};
    }
    DataLink again;
    if (!DataLink::decode(bytes, &again) || again.connectionString != read.connectionString)
      return QStringLiteral("a file read and written again reads back another string");
  }
  return {};
}

}  // namespace qx::ado::fuzz
