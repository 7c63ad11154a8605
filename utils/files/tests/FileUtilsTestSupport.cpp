/*
 * Gives the file-utilities tests a clean start and helpers over one temporary tree. The fixture's
 * set-up runs before each test and makes the tree the current folder, so relative names resolve
 * inside it.
 */
#include "utils/files/tests/FileUtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/win/Folders.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::utils::test {

void FileUtilsTest::SetUp() {
  UtilsTest::SetUp();
  // The fake's settings and records are static and outlive a test, so without this they would leak
  // into the next.
  FakeFileNative::reset();
  qx::com::registerClass<FakeFileNative>(QStringLiteral("QXDUtils.Utils"));
  QDir::setCurrent(root());
}

QString root() { return qx::test::testRoot(); }
QString under(const QString& relative) { return root() + u'/' + relative; }
QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
QString dataHome() { return qEnvironmentVariable("XDG_DATA_HOME"); }
QString machineRootFolder() { return qx::win::machineRoot(); }

void makeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // Truncating lets a test replace a fixture file with shorter content.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture file");
  f.write(content);
}

QByteArray fileContent(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString backslashed(const QString& path) { return QString(path).replace(u'/', u'\\'); }

}  // namespace qx::utils::test
