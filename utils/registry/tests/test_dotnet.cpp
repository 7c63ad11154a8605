// QXUtils.QX_DotNet over the file-backed machine registry: nothing registered (the normal case
// here), and a registry filled with the keys and values the detection reads.
#include "utils/registry/QX_DotNet.h"
#include "utils/registry/tests/RegistryTestSupport.h"

#include "platform/com/Collection.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

const QString kPolicy = QStringLiteral("SOFTWARE\\Microsoft\\.NETFramework\\policy");

using DotNetTest = UtilsTest;

// Unpacks the collection in its own order, so comparing the result checks the order as well as the
// content. The collection must not be Nothing, because its pointer is used at once.
QStringList versions(const Ptr<QX_DotNet>& dotNet) {
  QStringList out;
  for (const QVariant& v : qx::com::toPtr<qx::com::Collection>(QVariant::fromValue(dotNet->QX_DN_GetDotNetVersionsAll()))->items())
    out << v.toString();
  return out;
}

// With nothing registered the caller still gets a collection, only an empty one, and the texts are
// empty whether or not a version is named.
TEST_F(DotNetTest, NothingRegisteredGivesNoVersionAndNoFolder) {
  const Ptr<QX_DotNet> dotNet = qx::com::makePtr<QX_DotNet>();
  EXPECT_FALSE(dotNet->QX_DN_IsDotNetInstalled());
  EXPECT_FALSE(dotNet->QX_DN_GetDotNetVersionsAll().isNothing());
  EXPECT_EQ(versions(dotNet), QStringList());
  EXPECT_EQ(dotNet->QX_DN_GetDotNetVersionLatest(), QString());
  EXPECT_EQ(dotNet->QX_DN_GetDotNetFrameworkPath(), QString());
  EXPECT_EQ(dotNet->QX_DN_GetDotNetFrameworkPath(QStringLiteral("2.0.50727")), QString());
}

TEST_F(DotNetTest, RegisteredVersionsAndFoldersAreFound) {
  const auto sz = [](const char* text) { return qx::win::regStringData(QString::fromUtf8(text)); };
  // A version is the key name without its "v", a dot and the value name: v1.1 with 4322 gives
  // 1.1.4322. The data "3706-4322" plays no part in it.
  setRaw(kLocalMachine, kPolicy + "\\v1.1", "4322", qx::win::REG_SZ, sz("3706-4322"));
  setRaw(kLocalMachine, kPolicy + "\\v2.0", "1234", qx::win::REG_DWORD, qx::win::regDwordData(1));  // not a string
  setRaw(kLocalMachine, kPolicy + "\\v2.0", "Name", qx::win::REG_SZ, sz("x"));                      // not a number
  // The first value that is a string with a numeric name decides. 1234 and Name were passed over,
  // so v2.0 gives 2.0.50727.
  setRaw(kLocalMachine, kPolicy + "\\v2.0", "50727", qx::win::REG_SZ, sz("50727"));
  setRaw(kLocalMachine, kPolicy + "\\v2.0", "60000", qx::win::REG_SZ, sz("60000"));  // later values are not read
  // The upper-case "V" must be accepted too, giving 4.0.30319.
  setRaw(kLocalMachine, kPolicy + "\\V4.0", "30319", qx::win::REG_SZ, sz("30319"));
  // The only value here is a number, so this key gives no version at all.
  setRaw(kLocalMachine, kPolicy + "\\v3.0", "3000", qx::win::REG_DWORD, qx::win::regDwordData(1));
  setRaw(kLocalMachine, kPolicy + "\\Upgrades", "2.0.50727", qx::win::REG_SZ, sz("1.1.4322"));
  // Neither this key nor Upgrades may add an entry; joined like the others, this one would appear
  // as 2.0.50727.1.
  setRaw(kLocalMachine, kPolicy + "\\v2.0.50727", "1", qx::win::REG_SZ, sz("1"));

  const Ptr<QX_DotNet> dotNet = qx::com::makePtr<QX_DotNet>();
  EXPECT_TRUE(dotNet->QX_DN_IsDotNetInstalled());
  EXPECT_EQ(versions(dotNet), (QStringList{"1.1.4322", "2.0.50727", "4.0.30319"}));
  EXPECT_EQ(dotNet->QX_DN_GetDotNetVersionLatest(), QStringLiteral("4.0.30319"));

  // Just one of the three registered versions gets a folder at first, so the lookups below can
  // tell a registered version from one whose folder exists.
  const QString framework = qx::test::testRoot() + QStringLiteral("/Framework");
  QDir().mkpath(framework + QStringLiteral("/v2.0.50727"));
  // The install root is tried without and with a final slash, and both must give the same path,
  // with no doubled slash. The second round overwrites the value of the first.
  for (const QString& installRoot : {framework, framework + QLatin1Char('/')}) {
    SCOPED_TRACE(installRoot.toStdString());
    setRaw(kLocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\.NetFramework"), QStringLiteral("InstallRoot"),
           qx::win::REG_SZ, qx::win::regStringData(installRoot));
    EXPECT_EQ(dotNet->QX_DN_GetDotNetFrameworkPath(QStringLiteral("2.0.50727")), framework + QStringLiteral("/v2.0.50727"));
    EXPECT_EQ(dotNet->QX_DN_GetDotNetFrameworkPath(QStringLiteral("1.1.4322")), QString());  // no such folder
  }
  // The latest version by default, once its folder exists.
  EXPECT_EQ(dotNet->QX_DN_GetDotNetFrameworkPath(), QString());
  // The same object gave an empty text just before this folder was made, so the next call shows
  // that the folder is looked for on each request and the earlier result is not kept.
  QDir().mkpath(framework + QStringLiteral("/v4.0.30319"));
  EXPECT_EQ(dotNet->QX_DN_GetDotNetFrameworkPath(), framework + QStringLiteral("/v4.0.30319"));
}

}  // namespace
