#include "platform/ado/DataLink.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/ConnectString.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace qx::ado {
namespace {

constexpr char kClass[] = "Connection";

QString utf16le(const QByteArray& bytes) {
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

}  // namespace

QString withoutPassword(const QString& connectionString) {
  ConnectString cs;
  if (!ConnectString::tryParse(connectionString, &cs)) return connectionString;
  bool removed = false;
  for (QStringView key : {u"Password", u"PWD"})
    while (cs.remove(key)) removed = true;
  return removed ? cs.toString() : connectionString;
}

bool DataLink::decode(const QByteArray& bytes, DataLink* out, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
    return fail(QStringLiteral("it does not start with the UTF-16 byte-order mark"));
  if (bytes.size() % 2 != 0) return fail(QStringLiteral("its length is not a whole number of UTF-16 characters"));
  const QString text = utf16le(bytes.mid(2));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  DataLink link;
  qsizetype i = 0;
  if (lines.isEmpty() || lines[0].trimmed().compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) != 0)
    return fail(QStringLiteral("its first line is not \"[oledb]\""));
  link.section = lines[i++];
  bool haveComment = false;
  for (; i < lines.size(); ++i) {
    const QString& l = lines[i];
    if (l.startsWith(QLatin1Char(';'))) {
      if (!haveComment) link.comment = l;
      haveComment = true;
      continue;
    }
    if (l.trimmed().isEmpty()) continue;
    link.connectionString = l;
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
  const QString cs = keepPassword ? connectionString : withoutPassword(connectionString);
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
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(encode(keepPassword)) < 0 || !f.commit())
    raiseAdo(adErrWriteFile, kClass, path);
}

}  // namespace qx::ado
