/*
 * Stands in for the settings forwarder and handles the files around a resource object: tables
 * written before it loads, a log read back afterwards. The forwarder's answers, request list and
 * failure switches are static, because the resource object creates the instance itself; reset must
 * run between tests.
 */
#include "resources/tests/ResourceTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Err.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace qx::res::test {

qint32 FakeForwarder::QXDUtilsVB_ReadSettingNTS(const QString& Section, const QString& Item, const QString& Default,
                                                QString& Value, qint32 Size, const QString& FileName) {
  requests << Section + QLatin1Char('|') + Item + QLatin1Char('|') + FileName;
  if (failReads) throw qx::com::ComError(53, QStringLiteral("File not found: libQXDUtils.so"), QStringLiteral("QXUtils"));
  if (clearsErr) qx::com::Err().Clear();
  const QString value = values.value((Section + QLatin1Char('|') + Item).toLower(), Default);
  // Keeps room for the NUL: with Size 5, "Modelhall" is written as "Mode" plus NUL, yet the
  // returned length is still 9.
  const QString copied = value.left(Size - 1) + QChar(0);
  Value.replace(0, copied.size(), copied);
  return qint32(value.size());
}

void FakeForwarder::reset() {
  values.clear();
  requests.clear();
  creations = 0;
  failReads = false;
  clearsErr = false;
}

void registerFakeForwarder() {
  qx::com::registerClass<FakeForwarder>(QStringLiteral("QXUtils.QXDUtilsVB"));
}

void writeTable(const QString& programFolder, const QString& locale, const QStringList& lines) {
  // The locale goes into the name as given, while StringTable looks for lower case.
  qx::test::writeTextFile(QDir(programFolder).filePath(QStringLiteral("data/strings/") + locale + QStringLiteral(".txt")),
                          lines.join(QLatin1Char('\n')).toUtf8());
}

QStringList logLines(const QString& folder, QString* fileName) {
  const QStringList logs = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files);
  // Several logs also give an empty list.
  if (logs.size() != 1) return {};
  if (fileName) *fileName = logs.first();
  QFile file(QDir(folder).filePath(logs.first()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

}  // namespace qx::res::test
