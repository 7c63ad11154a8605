#include "main/infrastructure/ADOUtils.h"

#include "platform/com/ComError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qx::main {
namespace {

// Positions are 16-bit numbers in this routine: beyond this the text is not read.
constexpr qsizetype kMaxPosition = 32767;

// VB's InStr from a 1-based start: 1-based position, 0 when not found.
qsizetype inStr(qsizetype start, const QString& text, const QString& find,
                Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  if (start > text.size()) return 0;
  const qsizetype i = text.indexOf(find, start - 1, cs);
  return i < 0 ? 0 : i + 1;
}

}  // namespace

QString GetConnectStringValue(QString Key, const QString& ConnectString) {
  if (!Key.endsWith(QLatin1Char('='))) Key += QLatin1Char('=');
  qsizetype p = inStr(1, ConnectString, Key, Qt::CaseInsensitive);
  if (p == 0) return QString();
  p += Key.size();
  if (p > kMaxPosition) return QString();
  qsizetype end = 0;
  if (ConnectString.mid(p - 1, 1) == QLatin1String("\"")) {
    ++p;
    end = inStr(p, ConnectString, QStringLiteral("\";"));
    if (end == 0) end = inStr(p, ConnectString, QStringLiteral("\""));
    if (end > 0) --end;
  } else {
    end = inStr(p, ConnectString, QStringLiteral(";"));
    end = end > 0 ? end - 1 : ConnectString.size();
  }
  if (p > kMaxPosition || end > kMaxPosition) return QString();
  return end >= p ? ConnectString.mid(p - 1, end - p + 1) : QString();
}

bool GetUdlProvider(const QString& UdlPath, QString& Provider) {
  Provider.clear();
  if (UdlPath.isEmpty() || !QFileInfo(UdlPath).isFile()) return false;
  QFile file(UdlPath);
  if (!file.open(QIODevice::ReadOnly))
    qx::com::raiseError(70, QString(), QStringLiteral("GetUdlProvider"));  // permission denied
  const QByteArray bytes = file.readAll();
  file.close();
  // Unicode text: UTF-16 (little-endian unless its byte-order mark says otherwise).
  QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf16LE));
  const QString text = decode(bytes);
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();  // the last line's end is no line
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1String("Provider"), Qt::CaseInsensitive)) {
      Provider = line;
      return true;
    }
  }
  return false;
}

}  // namespace qx::main
