/*
 * Splits separated text into records of fields in one forward pass, and decodes the bytes of such
 * a file into text. The reader keeps one position and one line count; it stops at the first
 * malformed field with a message, and the records completed before it stay in the list.
 */
#include "platform/engine/CsvReader.h"

#include <QStringDecoder>

namespace qx::engine {

bool readCsv(const QString& text, QList<QStringList>* records, QString* why, QChar separator) {
  records->clear();
  const qsizetype n = text.size();
  qsizetype at = 0;
  int line = 1;
  while (at < n) {
    QStringList fields;
    // A quoted field that never ends runs to the end of the text, so its error names the line
    // where the record began, not the last line.
    const int recordLine = line;
    for (;;) {
      QString field;
      if (at < n && text.at(at) == QLatin1Char('"')) {
        ++at;
        for (;;) {
          if (at >= n) {
            *why = QStringLiteral("Line %1: a quoted field does not end.").arg(recordLine);
            return false;
          }
          const QChar c = text.at(at);
          if (c == QLatin1Char('"')) {
            // A doubled quote stands for one: "a""b" in the text gives a"b.
            if (at + 1 < n && text.at(at + 1) == QLatin1Char('"')) {
              field += c;
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          if (c == QLatin1Char('\n')) ++line;
          field += c;
          ++at;
        }
        if (at < n && text.at(at) != separator && text.at(at) != QLatin1Char('\n') &&
            !(text.at(at) == QLatin1Char('\r') && at + 1 < n && text.at(at + 1) == QLatin1Char('\n'))) {
          *why = QStringLiteral("Line %1: text follows a quoted field.").arg(line);
          return false;
        }
      } else {
        while (at < n && text.at(at) != separator && text.at(at) != QLatin1Char('\n') &&
               !(text.at(at) == QLatin1Char('\r') && at + 1 < n && text.at(at + 1) == QLatin1Char('\n'))) {
          if (text.at(at) == QLatin1Char('"')) {
            *why = QStringLiteral("Line %1: a double quote in an unquoted field.").arg(line);
            return false;
          }
          field += text.at(at++);
        }
      }
      fields << field;
      // A separator is followed by another field even at the end of the text, so "a," gives two
      // fields, the second empty.
      if (at < n && text.at(at) == separator) {
        ++at;
        continue;
      }
      // The end of the record: CR LF, LF or the end of the text.
      if (at < n) at += text.at(at) == QLatin1Char('\r') ? 2 : 1;
      ++line;
      break;
    }
    records->append(fields);
  }
  return true;
}

QString csvFileText(const QByteArray& bytes) {
  // Stateless: a sequence cut off at the end counts as an error too.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8(bytes);
  // Bytes that are not valid UTF-8 are read again from the start as Latin-1, where every byte is a
  // character.
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace qx::engine
