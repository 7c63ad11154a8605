#include "platform/ado/DataLink.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/ConnectString.h"

#include <QFile>
#include <QSaveFile>

namespace qx::ado {
namespace {

constexpr char kClass[] = "Connection";

QString utf16le(const QByteArray& bytes) {
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

QString withoutCarriageReturn(QString line) {
  if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return line;
}

bool isBlankLine(QStringView line) {
  for (QChar c : line)
    if (!ConnectString::isBlank(c)) return false;
  return true;
}

QString trimmedBlanks(QStringView text) {
  qsizetype from = 0, to = text.size();
  while (from < to && ConnectString::isBlank(text[from])) ++from;
  while (to > from && ConnectString::isBlank(text[to - 1])) --to;
  return text.mid(from, to - from).toString();
}

}  // namespace

QString withoutPassword(const QString& connectionString) { return ConnectString::withoutPassword(connectionString); }

bool DataLink::decode(const QByteArray& bytes, DataLink* out, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
    return fail(QStringLiteral("it does not start with the UTF-16 byte-order mark"));
  if (bytes.size() % 2 != 0) return fail(QStringLiteral("its length is not a whole number of UTF-16 characters"));
  const QString text = utf16le(bytes.mid(2));
  // The line that starts at `from` without its line end; `next` is where the line after it starts.
  auto lineAt = [&](qsizetype from, qsizetype* next) {
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), from);
    const qsizetype end = lineFeed < 0 ? text.size() : lineFeed;
    *next = lineFeed < 0 ? -1 : lineFeed + 1;
    return withoutCarriageReturn(text.mid(from, end - from));
  };
  DataLink link;
  qsizetype next = 0;
  link.section = lineAt(0, &next);
  if (trimmedBlanks(link.section).compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) != 0)
    return fail(QStringLiteral("its first line is not \"[oledb]\""));
  // After the section line: one comment line (";") when the file has one, then the string,
  // which may start with ";" itself and goes on over line ends inside its quoted values.
  bool haveComment = false;
  while (next >= 0) {
    const qsizetype from = next;
    const QString line = lineAt(from, &next);
    if (isBlankLine(line)) continue;
    if (!haveComment && line.startsWith(QLatin1Char(';'))) {
      link.comment = line;
      haveComment = true;
      continue;
    }
    const QStringView rest = QStringView(text).mid(from);
    link.connectionString = withoutCarriageReturn(rest.left(ConnectString::lineLength(rest)).toString());
    if (out) *out = link;
    return true;
  }
  return fail(QStringLiteral("it holds no connection string"));
}

DataLink DataLink::read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) raiseAdo(adErrOpeningFile, kClass, path);
  const QByteArray bytes = f.readAll();
  DataLink link;
  QString why;
  if (!decode(bytes, &link, &why))
    raiseAdo(adErrInvalidArgument, kClass, QStringLiteral("\"%1\" is not a data-link file: %2.").arg(path, why));
  return link;
}

QByteArray DataLink::encode(bool keepPassword) const {
  // Only what reads back is written: a string that does not parse (its password could not be
  // told from the rest), a line feed outside a quoted value, a blank string, or header lines the
  // reader would not take for the section and the comment are refused.
  auto refuse = [](const QString& why) {
    raiseAdo(adErrInvalidArgument, kClass, QStringLiteral("The data-link file is not written: %1.").arg(why));
  };
  QString why;
  if (!ConnectString::tryParse(connectionString, nullptr, &why))
    refuse(QStringLiteral("its connection string does not parse (%1)").arg(why));
  const QString cs = keepPassword ? connectionString : ConnectString::withoutPassword(connectionString);
  if (isBlankLine(cs)) refuse(QStringLiteral("its connection string is empty"));
  if (ConnectString::hasBareLineFeed(cs))
    refuse(QStringLiteral("its connection string holds a line break outside a quoted value"));
  if (section.contains(QLatin1Char('\n')) ||
      trimmedBlanks(withoutCarriageReturn(section)).compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) != 0)
    refuse(QStringLiteral("its section line is not \"[oledb]\""));
  if (comment.contains(QLatin1Char('\n')) || !comment.startsWith(QLatin1Char(';')))
    refuse(QStringLiteral("its comment is not one line starting with \";\""));

  const QString text = section + QLatin1String("\r\n") + comment + QLatin1String("\r\n") + cs + QLatin1String("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : text) {
    const char16_t u = c.unicode();
    bytes.append(char(u & 0xFF));
    bytes.append(char(u >> 8));
  }
  return bytes;
}

void DataLink::write(const QString& path, bool keepPassword) const {
  const QByteArray bytes = encode(keepPassword);  // a refusal leaves the file as it was
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
    raiseAdo(adErrWriteFile, kClass, path);
}

}  // namespace qx::ado
