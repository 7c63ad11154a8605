// Directory users and groups: search filters with escaped values, directory paths, the
// Active Directory lists and memberships against a loopback LDAP server, their failure roads
// through the error chain, and the Windows NT members, which have no provider here.
#include "utils/network/tests/FakeLdapServer.h"
#include "utils/network/LdapDirectory.h"
#include "utils/network/NetworkPlatform.h"
#include "utils/network/QX_NetworkParams.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "testsupport/TestEnvironment.h"
#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::ComError;

namespace {

const QString kBase = QStringLiteral("DC=example,DC=test");
const QString kPerson = QStringLiteral("CN=Person,CN=Schema,CN=Configuration,DC=example,DC=test");
const QString kGroup = QStringLiteral("CN=Group,CN=Schema,CN=Configuration,DC=example,DC=test");
const QString kCrLf = QStringLiteral("\r\n");

FakeLdapServer::Entry entry(const QString& dn, QHash<QString, QStringList> attributes) {
  return {dn, std::move(attributes)};
}

// A domain with three users and three groups: ann is a member of Staff, bob has Staff as his
// primary group, carol and the group Dev are members of the group whose account name holds
// the filter's special characters.
QList<FakeLdapServer::Entry> directory(bool withRoot = true) {
  QList<FakeLdapServer::Entry> entries;
  if (withRoot) entries << entry(QString(), {{"defaultNamingContext", {kBase}}});
  const QString users = QStringLiteral(",CN=Users,") + kBase;
  entries << entry(kBase, {{"objectClass", {"domain"}}})
          << entry("CN=Users," + kBase, {{"objectClass", {"container"}}})
          << entry("CN=Ann" + users, {{"objectClass", {"user"}},
                                      {"objectCategory", {kPerson}},
                                      {"sAMAccountName", {"ann"}},
                                      {"memberOf", {"CN=Staff" + users}},
                                      {"msDS-PrincipalName", {"EXAMPLE\\ann"}}})
          << entry("CN=Bob" + users, {{"objectClass", {"user"}},
                                      {"objectCategory", {kPerson}},
                                      {"sAMAccountName", {"bob"}},
                                      {"primaryGroupID", {"1105"}},
                                      {"msDS-PrincipalName", {"EXAMPLE\\bob"}}})
          << entry("CN=Staff" + users, {{"objectClass", {"group"}},
                                        {"objectCategory", {kGroup}},
                                        {"sAMAccountName", {"Staff"}},
                                        {"primaryGroupToken", {"1105"}}})
          << entry("CN=Odd" + users, {{"objectClass", {"group"}},
                                      {"objectCategory", {kGroup}},
                                      {"sAMAccountName", {"a*(b)\\c"}},
                                      {"primaryGroupToken", {"1107"}}})
          << entry("CN=Dev" + users, {{"objectClass", {"group"}},
                                      {"objectCategory", {kGroup}},
                                      {"sAMAccountName", {"Dev"}},
                                      {"memberOf", {"CN=Odd" + users}}})
          << entry("CN=Carol" + users, {{"objectClass", {"user"}},
                                        {"objectCategory", {kPerson}},
                                        {"sAMAccountName", {"carol"}},
                                        {"memberOf", {"CN=Odd" + users}},
                                        {"msDS-PrincipalName", {"EXAMPLE\\carol"}}});
  return entries;
}

std::optional<ComError> errorOfCall(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e;
  }
  return std::nullopt;
}

QStringList texts(const QVariant& array) {
  QStringList list;
  const qx::com::SafeArray a = array.value<qx::com::SafeArray>();
  EXPECT_EQ(a.lbound(), 0);
  for (const QVariant& v : a.values) list << v.toString();
  return list;
}

QStringList items(const QVariant& collection) {
  QStringList list;
  for (const QVariant& v : qx::com::toPtr<qx::com::Collection>(collection)->items()) list << v.toString();
  return list;
}

QString localString(qint32 id) {
  return qx::com::call(qx::com::createObject(QStringLiteral("QXXRes.Resource")), "GetLocalString", {id}).toString();
}

// The client's default server is the test's: the LDAP server, or a port nothing listens on.
// The client reads its configuration once per process, so a test uses one server.
class DirectoryTest : public UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    qputenv("LDAPTIMEOUT", "10");
    qputenv("LDAPNETWORK_TIMEOUT", "10");
  }
  void useServer(const QString& url) { qputenv("LDAPURI", url.toUtf8()); }
  qx::com::Ptr<QX_NetworkParams> np = qx::com::makePtr<QX_NetworkParams>();
};

}  // namespace

TEST(LdapFilterTest, ValuesAreEscaped) {
  const struct {
    QString value, escaped;
  } cases[] = {
      {QStringLiteral("Staff"), QStringLiteral("Staff")},
      {QStringLiteral("a*b"), QStringLiteral("a\\2ab")},
      {QStringLiteral("(x)"), QStringLiteral("\\28x\\29")},
      {QStringLiteral("dom\\user"), QStringLiteral("dom\\5cuser")},
      {QString(QStringLiteral("a")) + QChar(0) + u'b', QStringLiteral("a\\00b")},
      {QStringLiteral("*)(objectClass=*"), QStringLiteral("\\2a\\29\\28objectClass=\\2a")},
      {QStringLiteral("Ärger, Söhne"), QStringLiteral("Ärger, Söhne")},
  };
  for (const auto& c : cases) EXPECT_EQ(ldap::escapeFilterValue(c.value), c.escaped) << c.value.toStdString();
}

TEST(LdapPathTest, PathsSplitIntoServerAndName) {
  const struct {
    QString path, server, dn, url;
  } cases[] = {
      {QStringLiteral("LDAP://DC=a,DC=b"), QString(), QStringLiteral("DC=a,DC=b"), QString()},
      {QStringLiteral("LDAP://rootDSE"), QString(), QStringLiteral("rootDSE"), QString()},
      {QStringLiteral("LDAP://dc1:1389/CN=x,DC=a"), QStringLiteral("dc1:1389"), QStringLiteral("CN=x,DC=a"),
       QStringLiteral("ldap://dc1:1389")},
      {QStringLiteral("GC://dc1/CN=a\\/b,DC=a"), QStringLiteral("dc1"), QStringLiteral("CN=a/b,DC=a"),
       QStringLiteral("ldap://dc1:3268")},
      {QStringLiteral("LDAP://CN=a/b,DC=a"), QString(), QStringLiteral("CN=a/b,DC=a"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const std::optional<ldap::DirectoryPath> p = ldap::parsePath(c.path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->server, c.server);
    EXPECT_EQ(p->dn, c.dn);
    EXPECT_EQ(ldap::serverUrl(*p), c.url);
  }
  EXPECT_EQ(ldap::formatPath({QStringLiteral("LDAP"), QStringLiteral("dc1"), QStringLiteral("CN=a/b,DC=a")}),
            QStringLiteral("LDAP://dc1/CN=a\\/b,DC=a"));
  EXPECT_FALSE(ldap::parsePath(QStringLiteral("WinNT://host,computer")));
  EXPECT_FALSE(ldap::parsePath(QStringLiteral("ldap://DC=a")));
  EXPECT_EQ(errorOf([] { ldap::parsePath(QStringLiteral("LDAP:DC=a")); }), ldap::kBadPathName);
}

TEST_F(DirectoryTest, UsersAndGroupsOfTheDefaultNamingContext) {
  FakeLdapServer server(directory());
  useServer(server.url());
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryUsers()), (QStringList{"ann", "bob", "carol"}));
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryGroups()), (QStringList{"Staff", "a*(b)\\c", "Dev"}));
  // Below another object; late-bound with the argument left out, as clients call it.
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryUsers(QStringLiteral("CN=Users,") + kBase)),
            (QStringList{"ann", "bob", "carol"}));
  EXPECT_EQ(texts(qx::com::call(np, "QX_NP_AllActiveDirectoryGroups")).size(), 3);
  EXPECT_TRUE(server.filters().contains(QStringLiteral("(&(objectCategory=person)(objectClass=user))")));
  EXPECT_TRUE(server.filters().contains(QStringLiteral("(&(objectCategory=group))")));
}

TEST_F(DirectoryTest, SearchWithoutResultsGivesOneEmptyName) {
  FakeLdapServer server(directory());
  useServer(server.url());
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryUsers(QStringLiteral("CN=Staff,CN=Users,") + kBase)),
            QStringList{QString()});
}

TEST_F(DirectoryTest, MembersOfAGroup) {
  FakeLdapServer server(directory());
  useServer(server.url());
  QVariant users = QStringLiteral("replaced"), groups;
  np->QX_NP_ActiveDirectoryMemberssForGroup(QStringLiteral("Staff"), users, groups);
  EXPECT_EQ(items(users), (QStringList{"ann", "bob"}));  // a direct member and a primary-group member
  EXPECT_EQ(items(groups), QStringList());

  // Principal names on request; a group name with the filter's special characters matches
  // only that group, because the value is escaped on its way into the filter.
  FakeNative::setValue("DirectoryImport", "ADImportUsePrincipalName", "Y");
  np->QX_NP_ActiveDirectoryMemberssForGroup(QStringLiteral("a*(b)\\c"), users, groups);
  EXPECT_EQ(items(users), QStringList{"EXAMPLE\\carol"});
  EXPECT_EQ(items(groups), QStringList{"Dev"});
  EXPECT_TRUE(server.filters().contains(QStringLiteral("(sAMAccountName=a\\2a\\28b\\29\\5cc)")));
  EXPECT_TRUE(server.filters().contains(
      QStringLiteral("(|(memberOf=CN=Odd,CN=Users,DC=example,DC=test)(primaryGroupID=1107))")));
}

TEST_F(DirectoryTest, UnknownGroupFailsWithEmptyCollections) {
  FakeLdapServer server(directory());
  useServer(server.url());
  QVariant users, groups;
  const auto e = errorOfCall([&] { np->QX_NP_ActiveDirectoryMemberssForGroup(QStringLiteral("nobody"), users, groups); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), 3021);
  EXPECT_EQ(items(users), QStringList());
  EXPECT_EQ(items(groups), QStringList());
}

TEST_F(DirectoryTest, DirectoryWithoutRootEntry) {
  FakeLdapServer server(directory(false));
  useServer(server.url());
  const auto e = errorOfCall([&] { np->QX_NP_AllActiveDirectoryGroups(); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), -1);
  EXPECT_EQ(e->source(), QStringLiteral("QX_NP_AllActiveDirectoryUsers"));
  EXPECT_EQ(e->description(), localString(41141));
  // A search base of the caller's needs no root entry.
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryUsers(kBase)).size(), 3);
}

TEST_F(DirectoryTest, SearchBaseThatNamesNothing) {
  FakeLdapServer server(directory());
  useServer(server.url());
  QVariant users, groups;
  const auto e = errorOfCall([&] { np->QX_NP_ActiveDirectoryMemberssForGroup("Staff", users, groups, "DC=nowhere"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), -1);
  EXPECT_EQ(e->source(), QStringLiteral("QX_NP_AllActiveDirectoryUsers"));
  EXPECT_EQ(e->description(), localString(41142).replace(QStringLiteral("{0}"), QStringLiteral("DC=nowhere")));
}

TEST_F(DirectoryTest, FailedQueryNamesDomainAndQuery) {
  FakeLdapServer server(directory());
  useServer(server.url());
  server.failSubtreeSearches(true);
  const auto e = errorOfCall([&] { np->QX_NP_AllActiveDirectoryUsers(); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number(), ldap::kDirectoryError);
  const QString query = QStringLiteral("<LDAP://DC=example,DC=test>;(&(objectCategory=person)(objectClass=user));"
                                       "adsPath;subTree");
  const QString expected = localString(41145).replace("{0}", kBase).replace("{1}", query);
  EXPECT_TRUE(e->description().endsWith(kCrLf + expected)) << e->description().toStdString();
  EXPECT_TRUE(e->description().contains(QStringLiteral("no searching today")));
}

TEST_F(DirectoryTest, UnreachableDomainGetsTheHint) {
  useServer(QStringLiteral("ldap://127.0.0.1:%1").arg(closedLoopbackPort()));
  const std::function<void(QX_NetworkParams&)> calls[] = {
      [](QX_NetworkParams& n) { n.QX_NP_AllActiveDirectoryUsers(); },
      [](QX_NetworkParams& n) { n.QX_NP_AllActiveDirectoryGroups(kBase); },
      [](QX_NetworkParams& n) {
        QVariant u, g;
        n.QX_NP_ActiveDirectoryMemberssForGroup(QStringLiteral("Staff"), u, g);
      },
  };
  for (const auto& call : calls) {
    const auto e = errorOfCall([&] { call(*np); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), ldap::kNoSuchDomain);
    EXPECT_EQ(e->description(), localString(41143) + u'.' + kCrLf + localString(41144));
  }
}

// The local computer's accounts, from account files in the system databases' formats: ann has
// staff as her primary group, bob is listed in staff's member list, carol in none.
class LocalComputerTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    const QString passwd = qx::test::testRoot() + "/passwd";
    const QString group = qx::test::testRoot() + "/group";
    qx::test::writeTextFile(passwd,
                            "ann:x:1001:100:Ann:/home/ann:/bin/sh\n"
                            "bob:x:1002:1002:Bob:/home/bob:/bin/sh\n"
                            "carol:x:1003:1003::/home/carol:/bin/sh\n");
    qx::test::writeTextFile(group, "staff:x:100:bob\nbob:x:1002:\ncarol:x:1003:\nempty:x:1004:\n");
    qx::utils::net::setAccountFilesForTests(passwd, group);
  }
  void TearDown() override {
    qx::utils::net::setAccountFilesForTests(QString(), QString());
    DirectoryTest::TearDown();
  }
};

QStringList pairs(const QVariant& collection) {
  QStringList list;
  for (const QVariant& v : qx::com::toPtr<qx::com::Collection>(collection)->items()) list << items(v).join(u'|');
  return list;
}

TEST_F(LocalComputerTest, UsersGroupsAndMembersOfThisComputer) {
  const QString host = np->QX_NP_GetHostName();
  for (const QString& computer : {QString(), host, host.toUpper()}) {
    SCOPED_TRACE(computer.toStdString());
    EXPECT_EQ(texts(np->QX_NP_AllUsersOnComputer(computer)), QStringList({"ann", "bob", "carol"}));
    EXPECT_EQ(texts(np->QX_NP_AllGroupsOnComputer(computer)), QStringList({"staff", "bob", "carol", "empty"}));
  }
  QVariant users = 1, groups = 2;
  np->QX_NP_GetMembersForGroup(QStringLiteral("Staff"), users, groups);
  EXPECT_EQ(items(users), QStringList({"bob", "ann"}));  // the member list, then by primary group
  EXPECT_EQ(items(groups), QStringList());
  np->QX_NP_GetMembersForaComputerGroup(QStringLiteral("staff"), users, groups, host);
  EXPECT_EQ(pairs(users), QStringList({host + "|bob", host + "|ann"}));
  EXPECT_EQ(items(groups), QStringList());
  np->QX_NP_GetMembersForGroup(QStringLiteral("empty"), users, groups);
  EXPECT_EQ(items(users), QStringList());
  // A group this computer does not have.
  EXPECT_EQ(errorOf([&] { np->QX_NP_GetMembersForGroup(QStringLiteral("nobody-here"), users, groups); }),
            qint32(0x800708ACu));
  EXPECT_EQ(items(users), QStringList());
}

// Other computers and the domains have no provider here.
TEST_F(DirectoryTest, WindowsNtMembersOfOtherComputersAndDomainsHaveNoProvider) {
  const std::function<void(QX_NetworkParams&)> lists[] = {
      [](QX_NetworkParams& n) { n.QX_NP_AllUsersOnComputer(QStringLiteral("pc1")); },
      [](QX_NetworkParams& n) { n.QX_NP_AllGroupsOnComputer(QStringLiteral("pc1")); },
      [](QX_NetworkParams& n) { n.QX_NP_AllUsersOnDomain(); },
      [](QX_NetworkParams& n) { n.QX_NP_AllGroupsOnDomain(QStringLiteral("CORP")); },
  };
  for (const auto& call : lists) {
    const auto e = errorOfCall([&] { call(*np); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), ldap::kInvalidSyntax);
  }
  QVariant users = 1, groups = 2;
  EXPECT_EQ(errorOf([&] { np->QX_NP_GetMembersForGroup(QStringLiteral("Admins"), users, groups, QStringLiteral("CORP")); }),
            ldap::kInvalidSyntax);
  EXPECT_EQ(items(users), QStringList());
  EXPECT_EQ(items(groups), QStringList());
  EXPECT_EQ(errorOf([&] { np->QX_NP_GetMembersForaComputerGroup(QStringLiteral("Admins"), users, groups,
                                                               QStringLiteral("pc1")); }),
            ldap::kInvalidSyntax);
}

// ---- a real directory server: binding with the user's credentials

namespace {

// A private OpenLDAP server in a folder of the test: a schema of its own with the account
// attributes the directory members read, the domain of directory() (users, groups, a group in a
// group), reading for bound accounts only, StartTLS with a certificate made for it (when tls),
// on a free loopback port. started() is false, with why, where slapd is not installed (installed
// false) or did not start.
class PrivateSlapd {
 public:
  PrivateSlapd(const QString& folder, bool tls) : m_folder(folder) {
    const QString slapd = QStringLiteral("/usr/sbin/slapd"), slapadd = QStringLiteral("/usr/sbin/slapadd");
    if (!QFileInfo(slapd).isExecutable() || !QFileInfo(slapadd).isExecutable()) {
      why = QStringLiteral("slapd is not installed (scripts/setup installs it)");
      return;
    }
    installed = true;
    QDir(folder).mkpath(QStringLiteral("db"));
    write(QStringLiteral("accounts.schema"), schema());
    write(QStringLiteral("data.ldif"), ldif());
    QString conf = QStringLiteral(
                       "include /etc/ldap/schema/core.schema\n"
                       "include /etc/ldap/schema/cosine.schema\n"
                       "include %1/accounts.schema\n"
                       "modulepath /usr/lib/ldap\n"
                       "moduleload back_mdb\n"
                       "pidfile %1/slapd.pid\n")
                       .arg(folder);
    if (tls) {
      caFile = folder + QStringLiteral("/cert.pem");
      if (!run(QStringLiteral("openssl"),
               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
                "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", folder + "/key.pem", "-out", caFile}))
        return;
      conf += QStringLiteral("TLSCertificateFile %1/cert.pem\nTLSCertificateKeyFile %1/key.pem\n").arg(folder);
    }
    conf += QStringLiteral(
                "database mdb\n"
                "maxsize 10485760\n"
                "suffix \"%2\"\n"
                "rootdn \"CN=Admin,%2\"\n"
                "directory %1/db\n"
                "access to * by users read by anonymous auth\n")
                .arg(folder, kBase);
    write(QStringLiteral("slapd.conf"), conf);
    if (!run(slapadd, {"-f", folder + "/slapd.conf", "-l", folder + "/data.ldif"})) return;
    const quint16 port = freePort();
    url = QStringLiteral("ldap://127.0.0.1:%1").arg(port);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(slapd, {"-f", folder + "/slapd.conf", "-h", url + u'/', "-d", "0"});
    for (int i = 0; i < 200; ++i) {
      if (accepts(port)) return;
      if (m_server.state() == QProcess::NotRunning) break;
      QThread::msleep(50);
    }
    why = QStringLiteral("slapd did not start: ") + QString::fromUtf8(m_server.readAll());
    url.clear();
  }
  ~PrivateSlapd() {
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) m_server.kill();
  }
  bool started() const { return !url.isEmpty(); }
  // Only a machine without slapd skips the tests: an installed server that does not start is
  // a failure of the test's own set-up, not a reason to pass quietly.
  bool installed = false;

  QString url, why, caFile;

 private:
  static sockaddr_in loopback(quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static quint16 freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
  }
  static bool accepts(quint16 port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }
  void write(const QString& name, const QString& text) {
    QFile f(m_folder + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    why = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll());
    return false;
  }
  // The attributes and classes of the accounts (the example enterprise number's arc);
  // distinguishedName is the core schema's own.
  static QString schema() {
    QString s;
    const char* attributes[][3] = {
        {"1", "sAMAccountName", "EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE"},
        {"2", "objectCategory", "EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15"},
        {"3", "msDS-PrincipalName", "EQUALITY caseIgnoreMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE"},
        {"4", "memberOf", "EQUALITY distinguishedNameMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.12"},
        {"5", "primaryGroupToken", "EQUALITY integerMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE"},
        {"6", "primaryGroupID", "EQUALITY integerMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE"},
    };
    for (const auto& a : attributes)
      s += QStringLiteral("attributetype ( 1.3.6.1.4.1.32473.1.1.%1 NAME '%2' %3 )\n").arg(a[0], a[1], a[2]);
    s += QStringLiteral(
        "objectclass ( 1.3.6.1.4.1.32473.1.2.1 NAME 'user' SUP top STRUCTURAL MUST cn MAY ( sAMAccountName $ "
        "objectCategory $ msDS-PrincipalName $ memberOf $ primaryGroupID $ userPassword $ distinguishedName ) )\n"
        "objectclass ( 1.3.6.1.4.1.32473.1.2.2 NAME 'group' SUP top STRUCTURAL MUST cn MAY ( sAMAccountName $ "
        "objectCategory $ memberOf $ primaryGroupToken $ distinguishedName ) )\n"
        "objectclass ( 1.3.6.1.4.1.32473.1.2.3 NAME 'container' SUP top STRUCTURAL MUST cn )\n");
    return s;
  }
  // directory()'s entries as LDIF; an account's category also carries the short name that the
  // members' filters ask for, and its name is an attribute too, as the server of the accounts
  // gives them; ann has a password.
  static QString ldif() {
    QString out;
    for (const FakeLdapServer::Entry& e : directory(false)) {
      out += QStringLiteral("dn: %1\n").arg(e.dn);
      const QString kind = e.attributes.value(QStringLiteral("objectClass")).value(0);
      out += QStringLiteral("objectClass: %1\n").arg(kind);
      const QString rdnValue = e.dn.section(u',', 0, 0).section(u'=', 1);
      out += kind == u"domain" ? QStringLiteral("dc: %1\n").arg(rdnValue) : QStringLiteral("cn: %1\n").arg(rdnValue);
      for (auto it = e.attributes.begin(); it != e.attributes.end(); ++it) {
        if (it.key() == u"objectClass") continue;
        for (const QString& v : it.value()) out += QStringLiteral("%1: %2\n").arg(it.key(), v);
      }
      if (kind == u"user" || kind == u"group") {
        out += QStringLiteral("objectCategory: %1\n").arg(kind == u"user" ? u"person" : u"group");
        out += QStringLiteral("distinguishedName: %1\n").arg(e.dn);
      }
      if (rdnValue == u"Ann") out += QStringLiteral("userPassword: %1\n").arg(QLatin1String(kAnnPassword));
      out += u'\n';
    }
    return out;
  }

 public:
  static constexpr const char* kAnnPassword = "ann-Secret-42";

 private:
  QString m_folder;
  QProcess m_server;
};

const QString kAnn = QStringLiteral("CN=Ann,CN=Users,") + kBase;

// The user's directory account in the product settings, its password in a file of the given
// permissions.
void setAccount(const QString& folder, const QString& dn, const QByteArray& password,
                QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
  const QString file = folder + QStringLiteral("/directory-password");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(password + "\n");
  f.close();
  ASSERT_TRUE(QFile::setPermissions(file, permissions));
  // The product settings as the stand-in export library holds them.
  FakeNative::setValue("Directory", "BindDN", dn.toUtf8().constData());
  FakeNative::setValue("Directory", "PasswordFile", QFile::encodeName(file).constData());
}

}  // namespace

// With the user's account the lists come from a real server over StartTLS; anonymously the
// server gives nothing away; a wrong password is the server's answer, never shown.
TEST_F(DirectoryTest, AReadProtectedServerAnswersTheUsersAccount) {
  QTemporaryDir folder;
  PrivateSlapd server(folder.path(), true);
  if (!server.installed) GTEST_SKIP() << server.why.toStdString();
  ASSERT_TRUE(server.started()) << server.why.toStdString();
  qputenv("LDAPTLS_CACERT", QFile::encodeName(server.caFile));
  useServer(server.url);

  // Anonymous: the domain object cannot even be seen.
  EXPECT_TRUE(errorOfCall([&] { np->QX_NP_AllActiveDirectoryUsers(kBase); }));

  setAccount(folder.path(), kAnn, PrivateSlapd::kAnnPassword);
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryUsers(kBase)), (QStringList{"ann", "bob", "carol"}));
  EXPECT_EQ(texts(np->QX_NP_AllActiveDirectoryGroups(kBase)), (QStringList{"Staff", "a*(b)\\c", "Dev"}));
  QVariant users, groups;
  np->QX_NP_ActiveDirectoryMemberssForGroup(QStringLiteral("Staff"), users, groups, kBase);
  EXPECT_EQ(items(users), (QStringList{"ann", "bob"}));  // a member, and one by primary group
  np->QX_NP_ActiveDirectoryMemberssForGroup(QStringLiteral("a*(b)\\c"), users, groups, kBase);
  EXPECT_EQ(items(users), QStringList{"carol"});
  EXPECT_EQ(items(groups), QStringList{"Dev"});  // the group in the group

  setAccount(folder.path(), kAnn, "not-her-password");
  const auto e = errorOfCall([&] { np->QX_NP_AllActiveDirectoryUsers(kBase); });
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->description().contains(QStringLiteral("Invalid credentials"))) << e->description().toStdString();
  EXPECT_FALSE(e->description().contains(QStringLiteral("not-her-password")));
}

// A password goes to no server that gives no encrypted connection or whose certificate is not
// trusted, and is read from no file that others may read.
TEST_F(DirectoryTest, ThePasswordIsSentOnlyEncryptedAndKeptPrivate) {
  QTemporaryDir folder;
  PrivateSlapd server(folder.path(), false);
  if (!server.installed) GTEST_SKIP() << server.why.toStdString();
  ASSERT_TRUE(server.started()) << server.why.toStdString();
  useServer(server.url);
  struct Case {
    const char* what;
    QFile::Permissions permissions;
    QString expected;
  } cases[] = {
      {"a server without TLS", QFile::ReadOwner | QFile::WriteOwner, QStringLiteral("password of ") + kAnn + " is not sent"},
      {"a file the group may read", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, QStringLiteral("chmod 600")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setAccount(folder.path(), kAnn, PrivateSlapd::kAnnPassword, c.permissions);
    const auto e = errorOfCall([&] { np->QX_NP_AllActiveDirectoryUsers(kBase); });
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->description().contains(c.expected)) << e->description().toStdString();
    EXPECT_FALSE(e->description().contains(QLatin1String(PrivateSlapd::kAnnPassword)));
  }
}
