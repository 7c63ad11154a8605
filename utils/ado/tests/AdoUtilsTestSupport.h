#pragma once
// The fixture of the repository data tools' tests: the library's test fixture (stand-in native
// settings, the resource library), a fresh QX_ADO_Utilities made by its ProgID, settings of
// section "ADO", texts by id, and files in the test's own folder.
#include "utils/ado/QX_ADO_Utilities.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include <QByteArray>
#include <QString>

namespace qx::utils::test {

class AdoUtilsTest : public UtilsTest {
 protected:
  void SetUp() override;

  // A new object (its own settings caches).
  qx::com::Ptr<QX_ADO_Utilities> newAdo() const;
  // Sets a key of section "ADO" for objects made afterwards.
  static void setAdoSetting(const char* key, const char* value);
  static QString text(qint32 id);
  static QString path(const QString& name);
  static QByteArray readBytes(const QString& file);
  static void writeBytes(const QString& file, const QByteArray& bytes);

  qx::com::Ptr<QX_ADO_Utilities> ado;
};

}  // namespace qx::utils::test
