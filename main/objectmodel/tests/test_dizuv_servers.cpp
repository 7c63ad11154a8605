// Dizuv's server list and connection test with the data tools of the utilities library and the
// engine's server enumerator, against the ado layer's private PostgreSQL test cluster.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Dizuv.h"
#include "main/tests/MainTestSupport.h"

#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/ServerAdministration.h"
#include "platform/win/Registry.h"

#include <QXmlStreamReader>

namespace qx::main::test {
namespace {

using qx::com::call;

// Calls Dizuv late-bound, as a client would, to check that it lists the servers found under a
// registry key and can test a connection. The fixture needs the PostgreSQL test cluster, makes a
// new Dizuv for each test and sets the IQXImf factory to null while the test runs. The list test
// writes the registry and then parses the XML it gets back. The connection test has the QXUtils
// object build a connection string and passes it on to Dizuv.
class DizuvServerListTest : public MainTest {
 protected:
  void SetUp() override {
    QX_REQUIRE_PG();
    MainTest::SetUp();
    setIQXImfFactory(nullptr);  // the server members ask no IQXImf object
    dizuv = qx::com::makePtr<Dizuv>();
  }
  void TearDown() override {
    dizuv.reset();
    setIQXImfFactory({});
    MainTest::TearDown();
  }
  static void configureServers(const QList<std::pair<QString, QString>>& servers) {
    using namespace qx::win;
    // Deleting the key first drops values left by an earlier setup, so the list holds just the
    // servers given here.
    RegDeleteKey(HKEY_LOCAL_MACHINE, QLatin1String(qx::engine::kDatabaseServersKey));
    HKEY key = 0;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, QLatin1String(qx::engine::kDatabaseServersKey), &key), ERROR_SUCCESS);
    for (const auto& [name, source] : servers) RegSetValueEx(key, name, REG_SZ, regStringData(source));
    RegCloseKey(key);
  }

  qx::com::Ptr<Dizuv> dizuv;
};

TEST_F(DizuvServerListTest, TheConfiguredServersAsRepeatedServernameAndNoneAsEmpty) {
  const QString folder = qx::ado::test::pgTestServer().folder;
  // Runs before configureServers, so it relies on no servers being registered when the test
  // starts.
  EXPECT_EQ(call(dizuv, "Dizuv_GetSQLServerList").toString(), QString()) << "no server: empty, not a count";
  configureServers({{folder, folder}, {QStringLiteral("FAR\\ONE"), QStringLiteral("far.example:5432")}});
  const QString document = call(dizuv, "Dizuv_GetSQLServerList").toString();
  QStringList names;
  QXmlStreamReader reader(document);
  while (!reader.atEnd()) {
    // readElementText moves the reader on to the element's end tag, so the loop carries on behind
    // it.
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Param") {
      EXPECT_EQ(reader.attributes().value(QStringLiteral("Key")).toString(), QStringLiteral("Servername"));
      names << reader.readElementText();
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  // Both lists are sorted because the order of the servers is not part of what is checked. The
  // names are the registry value names: FAR\ONE is expected, not its source far.example:5432.
  names.sort();
  QStringList expected{folder, QStringLiteral("FAR\\ONE")};
  expected.sort();
  EXPECT_EQ(names, expected) << document.toStdString();
}

TEST_F(DizuvServerListTest, TheConnectionTestReachesTheServer) {
  const qx::com::Ptr<qx::com::Object> ado = qx::com::createObject(QStringLiteral("QXUtils.QX_ADO_Utilities"));
  const QString sql = call(ado, "QX_ADO_GetConnectionStringProviderTagValueForSQL").toString();
  const QString cs = call(ado, "QX_ADO_ConstructConnectionString",
                          {sql, qx::ado::test::pgTestServer().folder, QStringLiteral("postgres"), true})
                         .toString();
  EXPECT_TRUE(call(dizuv, "Dizuv_VerifyServerConnection", {cs}).toBool());
  // A server that is not there: the data tools' refusal reaches the caller.
  const QString nowhere = call(ado, "QX_ADO_ConstructConnectionString",
                               {sql, qx::ado::test::pgTestServer().folder + QStringLiteral("/nowhere"),
                                QStringLiteral("postgres"), true})
                              .toString();
  // The path is one level below the cluster's folder, where no server listens; the failure must
  // arrive as a ComError, not as False.
  EXPECT_THROW(call(dizuv, "Dizuv_VerifyServerConnection", {nowhere}), qx::com::ComError);
}

}  // namespace
}  // namespace qx::main::test
