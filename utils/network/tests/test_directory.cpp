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

#include <functional>
#include <optional>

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
