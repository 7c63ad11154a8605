/*
 * Runs the base fixture's set-up before creating the object under test, and backs the tests with
 * helpers for settings, localised texts and raw file bytes.
 */
#include "utils/ado/tests/AdoUtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QFile>

namespace qx::utils::test {

void AdoUtilsTest::SetUp() {
  UtilsTest::SetUp();
  ado = newAdo();
}

qx::com::Ptr<QX_ADO_Utilities> AdoUtilsTest::newAdo() const {
  return qx::com::createObject<QX_ADO_Utilities>(QStringLiteral("QXUtils.QX_ADO_Utilities"));
}

void AdoUtilsTest::setAdoSetting(const char* key, const char* value) { FakeNative::setValue("ADO", key, value); }

QString AdoUtilsTest::text(qint32 id) {
  return qx::com::call(qx::com::createObject(QStringLiteral("QXXRes.Resource")), "GetLocalString", {id}).toString();
}

QString AdoUtilsTest::path(const QString& name) { return qx::test::testRoot() + u'/' + name; }

// A file that cannot be opened also reads as empty, so a test that expects an empty file must
// check separately that it exists.
QByteArray AdoUtilsTest::readBytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces earlier content; a failed open is not reported here.
void AdoUtilsTest::writeBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace qx::utils::test
