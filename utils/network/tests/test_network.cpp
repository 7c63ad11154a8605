// Network queries: DNS servers and domain from the resolver configuration, the domain
// fallback, the host name, and reverse lookups with their three kinds of failure. Only
// loopback addresses are looked up for real; lookups of other addresses are answered by the
// test.
#include "utils/network/NetworkPlatform.h"
#include "utils/general/QXEnums.h"
#include "utils/network/QX_NetworkParams.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"
#include "platform/com/Variant.h"

#include <QSysInfo>

#include <arpa/inet.h>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::ComError;

namespace {

// The system-information object of a computer that names no domain.
class NoDomainSystemInfo : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString DomainName READ DomainName)
 public:
  // Returns a null string, so a lookup that asks this object for the domain comes back empty and
  // the outcome rests on the fallback alone.
  QString DomainName() const { return QString(); }
};

// Keeps the array's order and its empty entries, so a list holding one empty name compares as one
// empty string and not as an empty list.
QStringList texts(const QVariant& array) {
  QStringList list;
  for (const QVariant& v : array.value<qx::com::SafeArray>().values) list << v.toString();
  return list;
}

// Fetches the expected text by its resource id through a late-bound call, so the tests compare
// against the resource and hold no copy of the wording.
QString localString(qint32 id) {
  return qx::com::call(qx::com::createObject(QStringLiteral("QXXRes.Resource")), "GetLocalString", {id}).toString();
}

class NetworkTest : public UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    resolvConf = qx::test::testRoot() + QStringLiteral("/resolv.conf");
    net::setResolverConfigPathForTests(resolvConf);
  }
  // Both hooks are set through free functions and not on np, so without this they would outlast
  // the test object and reach later tests.
  void TearDown() override {
    net::setResolverConfigPathForTests(QString());
    net::setHostLookupForTests({});
  }
  void writeResolver(const QByteArray& text) { qx::test::writeTextFile(resolvConf, text); }
  // Reverse lookups answered from a table; addresses not in it have no entry.
  void answerLookups(const QHash<QString, QString>& names) {
    net::setHostLookupForTests([names](quint32 address) -> std::optional<QString> {
      in_addr a{};
      a.s_addr = address;
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &a, text, sizeof text);
      if (!names.contains(QString::fromLatin1(text))) return std::nullopt;
      return names.value(QString::fromLatin1(text));
    });
  }

  QString resolvConf;
  // Created with the fixture, before SetUp redirects the resolver path, so the tests count on the
  // path being looked up at the time of each call.
  qx::com::Ptr<QX_NetworkParams> np = qx::com::makePtr<QX_NetworkParams>();
};

}  // namespace

TEST_F(NetworkTest, DnsServersAndDomainFromTheResolverConfiguration) {
  // Both comment styles, an IPv6 server and an option are mixed in. The expected list keeps only
  // the two IPv4 servers in file order, and the domain is the first name of the search line, not
  // the one from the domain line above it.
  writeResolver("# resolver\nnameserver 127.0.0.53\nnameserver ::1\n; comment\nnameserver 127.0.0.2\n"
                "domain old.test\nsearch example.test other.test\noptions edns0\n");
  EXPECT_EQ(np->QX_NP_GetCurrentDnsServer(), QStringLiteral("127.0.0.53"));
  EXPECT_EQ(texts(np->QX_NP_GetDnsServerList()), (QStringList{"127.0.0.53", "127.0.0.2"}));
  EXPECT_EQ(np->QX_NP_GetDomainName(), QStringLiteral("example.test"));

  // No DNS server: the list still has its first, empty entry.
  writeResolver("domain example.test\n");
  EXPECT_EQ(np->QX_NP_GetCurrentDnsServer(), QString());
  EXPECT_EQ(texts(np->QX_NP_GetDnsServerList()), QStringList{QString()});
  EXPECT_EQ(np->QX_NP_GetNodeType(), 0);
  EXPECT_EQ(np->QX_NP_GetScopeID(), QString());
}

TEST_F(NetworkTest, HostNameAndDomainOfAHostWithoutDomain) {
  writeResolver("nameserver 127.0.0.53\n");
  // Only the part before the first dot counts: a machine named pc.example.test would be expected
  // as pc.
  const QString host = QSysInfo::machineHostName().section(u'.', 0, 0);
  EXPECT_EQ(np->QX_NP_GetHostName(), host);
  // The system-information object names the host when the host has no domain.
  if (!QSysInfo::machineHostName().contains(u'.')) {
    EXPECT_EQ(np->QX_NP_GetDomainName(), host);
  }
}

TEST_F(NetworkTest, DomainFallbackWhenTheSystemNamesNone) {
  // np already exists here, so the replacement works only because the object is created by name
  // during the call.
  qx::com::registerClass<NoDomainSystemInfo>(QStringLiteral("WinNTSystemInfo"));
  writeResolver("search example.test\n");
  const struct {
    const char* mode;
    QString domain;
  } cases[] = {{nullptr, QString()}, {"0", QString()}, {"2", QString()}, {"x", QString()},
               {"1", QStringLiteral("example.test")}, {"1 (DNS)", QStringLiteral("example.test")}};
  // A null mode stands for a setting that is absent. Only values beginning with 1 are expected to
  // give the resolver's domain, so "1 (DNS)" counts like "1", while "0", "2" and "x" leave the
  // domain empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode ? c.mode : "absent");
    // Has to come before setValue, or it would wipe the mode just stored; it also keeps one case's
    // mode out of the next.
    FakeNative::reset();
    if (c.mode) FakeNative::setValue("Modelhall", "DomainNameMode", c.mode);
    EXPECT_EQ(np->QX_NP_GetDomainName(), c.domain);
  }
}

TEST_F(NetworkTest, ReverseLookupOfLoopback) {
  // No table is installed, so this asks the system's own resolver. Only the start of the name is
  // checked, as hosts may answer with a longer form such as localhost.localdomain.
  const QString name = np->QX_NP_GetHostNameFromIP(QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(name.startsWith(QStringLiteral("localhost"))) << name.toStdString();
  EXPECT_EQ(qx::com::call(np, "QX_NP_GetHostNameFromIP", {QStringLiteral("127.0.0.1")}).toString(), name);
}

TEST_F(NetworkTest, LookupFailures) {
  answerLookups({{QStringLiteral("127.0.0.53"), QStringLiteral("resolver.test")}});
  const struct {
    QString address;
    int number;
    qint32 text;
  } cases[] = {
      {QStringLiteral("255.255.255.255"), QXEnums::enuErrorInvalidIPAddress, 41139},
      {QStringLiteral("127.0.0.256"), QXEnums::enuErrorInvalidIPAddress, 41139},
      {QStringLiteral("localhost"), QXEnums::enuErrorInvalidIPAddress, 41139},
      {QString(), QXEnums::enuErrorInvalidIPAddress, 41139},
      {QStringLiteral("127.0.0.9"), QXEnums::enuErrorCallingGetHostByAddr, 41138},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    try {
      np->QX_NP_GetHostNameFromIP(c.address);
      // Reached only when the call returns normally; the failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.source(), QStringLiteral("QXUtils.QX_NetworkParams.QX_NP_GetHostNameFromIP"));
      EXPECT_EQ(e.description(), localString(c.text));
    }
  }
  EXPECT_EQ(np->QX_NP_GetHostNameFromIP(QStringLiteral("127.0.0.53")), QStringLiteral("resolver.test"));
}

TEST_F(NetworkTest, NamesOfTheDnsServers) {
  answerLookups({{QStringLiteral("127.0.0.53"), QStringLiteral("one.test")},
                 {QStringLiteral("127.0.0.54"), QStringLiteral("two.test")}});
  writeResolver("nameserver 127.0.0.53\nnameserver 127.0.0.54\n");
  EXPECT_EQ(np->QX_NP_GetCurrentDnsServerName(), QStringLiteral("one.test"));
  // Names come in the order of the nameserver lines, one for each server.
  EXPECT_EQ(texts(np->QX_NP_GetDnsServerListNames()), (QStringList{"one.test", "two.test"}));

  // The second server has no name: the whole list fails.
  writeResolver("nameserver 127.0.0.53\nnameserver 127.0.0.55\n");
  EXPECT_EQ(errorOf([&] { np->QX_NP_GetDnsServerListNames(); }), QXEnums::enuErrorCallingGetHostByAddr);
  // No server at all: the empty address is no address.
  writeResolver("");
  EXPECT_EQ(errorOf([&] { np->QX_NP_GetCurrentDnsServerName(); }), QXEnums::enuErrorInvalidIPAddress);
}

#include "test_network.moc"
