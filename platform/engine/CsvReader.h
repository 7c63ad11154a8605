#pragma once
// Comma-separated text as RFC 4180 has it: records end in CR LF (a bare LF is taken too), fields
// are separated by the separator, a field in double quotes may hold separators, line breaks and
// doubled quotes. A quote inside an unquoted field, text after a closing quote and a quoted
// field that never ends are errors (the line is named). An empty last line is not a record.
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::engine {

// The records of text; false with *why set when it is not well-formed.
bool readCsv(const QString& text, QList<QStringList>* records, QString* why, QChar separator = QLatin1Char(','));

// The text of a CSV file: UTF-8 (a byte-order mark dropped), or single-byte text when it is not.
QString csvFileText(const QByteArray& bytes);

}  // namespace qx::engine
