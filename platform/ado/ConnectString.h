#pragma once
// A connection string as a list of key=value items ("Provider=SQLOLEDB;Data Source=srv;...").
//
// Reading: items are separated by ";"; blanks (isBlank) around keys and values do not count; keys are
// matched without case (and with runs of blanks counted as one); "==" inside a key is a literal
// "="; a value may be enclosed in double or single quotes, inside which the quote character is
// doubled ("a""b" is a"b) and ";" and "=" are plain characters. A key given twice keeps its
// first place and its last value. Unknown keys are kept in their order.
// Refused (ComError 0x80040E73, the provider's "format of the initialization string" error,
// naming the key but never the value): a quoted value without its closing quote, text after a
// closing quote, an item without "=", an empty key.
// Writing: values holding ";", "=", a line break, a quote at the start or blanks at either end
// are quoted, so that no value can ever add or change another key and every value reads back
// as it was written.
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace qx::ado {

class ConnectString {
 public:
  struct Item {
    QString key;
    QString value;
  };

  ConnectString() = default;
  // Parses text; raises ComError 0x80040E73 (source "ADODB.Connection") when it is malformed.
  static ConnectString parse(const QString& text);
  // The same without raising: false, with the reason in *error, when text is malformed.
  static bool tryParse(const QString& text, ConnectString* out, QString* error = nullptr);

  bool isEmpty() const { return m_items.isEmpty(); }
  bool contains(QStringView key) const;
  // The value of key, or "" when it is absent.
  QString value(QStringView key) const;
  // The value of the first of several synonymous keys that is present ("Data Source", "Server").
  QString value(std::initializer_list<QStringView> keys) const;
  bool containsAny(std::initializer_list<QStringView> keys) const;
  // The key as written in the string for the first present synonym, or "".
  QString keyOf(std::initializer_list<QStringView> keys) const;

  // Replaces the value of key in its place, or appends the item. A key holding ";" or a quote
  // cannot be written and raises 3001.
  void set(const QString& key, const QString& value);
  // Removes key; true when it was there.
  bool remove(QStringView key);

  const QList<Item>& items() const { return m_items; }
  // "key=value;key=value" (no trailing ";"), values quoted where needed.
  QString toString() const;

  // The text without its password items ("Password", "PWD"; keys matched as sameKey does). A
  // well-formed string comes back rewritten (toString) when it held one, unchanged otherwise;
  // from a malformed one the items of those keys are cut out of the text, each with its ";"
  // (a quoted value left open goes with its item to the end, and goes whatever its key when a
  // password key stands in it).
  static QString withoutPassword(const QString& text);

  // A value as it must be written after "key=".
  static QString quoteValue(const QString& value);
  // Whether two keys are the same key (case and runs of blanks do not count).
  static bool sameKey(QStringView a, QStringView b);
  // The one notion of a blank, for reading and for quoting: every Unicode space (QChar::isSpace),
  // so also U+00A0, vertical tab and form feed besides space, tab, CR and LF.
  static bool isBlank(QChar c) { return c.isSpace(); }
  // The length of the connection string at the start of text that goes on with further lines:
  // up to the first line feed that is not inside a quoted value (a quoted value left open ends
  // at its line's end), or the whole text.
  static qsizetype lineLength(QStringView text);
  // Whether text, read as a connection string, holds a line feed outside its quoted values.
  static bool hasBareLineFeed(QStringView text) { return lineLength(text) < text.size(); }

 private:
  qsizetype indexOf(QStringView key) const;
  QList<Item> m_items;
};

// The connection string of a connect text as the engine and the repository selection hand it
// over ("kind|connection string", "UDL=file|connection string"): the text after the first "|",
// or the whole text when it holds none.
QString connectPartAfterBar(const QString& connect);

}  // namespace qx::ado
