// Identity: GUIDs, user names in their modes and formats, audit-id correction and permission,
// item names, character classes and the dialog manager's property label.
#include "utils/identity/Identity.h"
#include "utils/network/NetworkPlatform.h"
#include "utils/general/QXEnums.h"
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::ComError;

namespace {

// Registered as "WinNTSystemInfo" in the user-name test, this object supplies the domain expected
// in mode 1. CORP differs from the DNS domain example.test, so the result shows which source was
// asked.
class CorpSystemInfo : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString DomainName READ DomainName)
 public:
  QString DomainName() const { return QStringLiteral("CORP"); }
};

// Looks up the effective user, as the tested code does; the real user could differ from it.
QString loginName() { return QString::fromUtf8(getpwuid(geteuid())->pw_name); }

// Reads the expected texts from the same string table as the tested code, so the tests name ids
// and not wording.
QString localString(qint32 id) {
  return qx::com::call(qx::com::createObject(QStringLiteral("QXXRes.Resource")), "GetLocalString", {id}).toString();
}

class IdentityTest : public UtilsTest {
 protected:
  // The dialog-manager path is held by a process-wide object and would carry over into later
  // tests; an empty path restores the default.
  void TearDown() override {
    net::setResolverConfigPathForTests(QString());
    identity::setDialogManagerLibraryPathForTests(QString());
  }
  qx::com::Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
};

}  // namespace

TEST_F(IdentityTest, GuidsAreNewAndBraced) {
  static const QRegularExpression form(
      QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
  const QString a = u->QXGuidGen();
  EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
  // A second call must give another value, so a constant of the right form would not pass.
  EXPECT_NE(a, u->QXGuidGen());
}

TEST_F(IdentityTest, UserNameModesAndFormats) {
  const QString resolv = qx::test::testRoot() + QStringLiteral("/resolv.conf");
  // The search entry makes example.test the host's DNS domain, whatever the machine's own
  // configuration says.
  qx::test::writeTextFile(resolv, "search example.test\n");
  net::setResolverConfigPathForTests(resolv);

  EXPECT_EQ(u->QXGetWindowsUserName(), loginName());
  // Default mode: the account form from the platform, the domain being the host's DNS domain.
  EXPECT_EQ(u->QXGetWindowsUserNameEx(), QStringLiteral("example.test\\") + loginName());
  // The same call by name through dispatch: the omitted format must get the same default as in the
  // direct call.
  EXPECT_EQ(qx::com::call(u, "QXGetWindowsUserNameEx").toString(), QStringLiteral("example.test\\") + loginName());
  // Mode 1: the domain of the network parameters.
  qx::com::registerClass<CorpSystemInfo>(QStringLiteral("WinNTSystemInfo"));
  // The member finds this setting through string-table ids, so the section and key written here
  // must equal the texts of those ids.
  FakeNative::setValue("Modelhall", "UserNameMode", "1");
  EXPECT_EQ(u->QXGetWindowsUserNameEx(), QStringLiteral("CORP\\") + loginName());
  // Naming the account form explicitly must follow the mode just as the omitted argument does.
  EXPECT_EQ(u->QXGetWindowsUserNameEx(QXEnums::QX_NF_NameSamCompatible), QStringLiteral("CORP\\") + loginName());
  // Mode 2 and the other formats do not ask the network parameters; directory forms have no
  // answer here.
  FakeNative::setValue("Modelhall", "UserNameMode", "2");
  // CorpSystemInfo is still registered here, so a wrong choice of source would show up as CORP.
  EXPECT_EQ(u->QXGetWindowsUserNameEx(), QStringLiteral("example.test\\") + loginName());
  EXPECT_EQ(u->QXGetWindowsUserNameEx(QXEnums::QX_NF_NameFullyQualifiedDN), QString());
  EXPECT_EQ(u->QXGetWindowsUserNameEx(QXEnums::QX_NF_NameUserPrincipal), QString());
}

TEST_F(IdentityTest, AuditIdsAreFixed) {
  // The limit is 7 bytes. In "ab€cdef" the euro sign takes 3, so a, b, €, c and d fill it;
  // "abc😀de" is full after 3 + 4; in "abcdef😀" the last character would make 10 and is dropped
  // whole.
  const struct {
    QString given, fixed;
  } cases[] = {
      {QStringLiteral("jsmith"), QStringLiteral("jsmith")},
      {QStringLiteral("CORP\\jsmithers"), QStringLiteral("jsmithe")},
      {QStringLiteral("a\\b\\cd"), QStringLiteral("cd")},
      {QStringLiteral("o'neil"), QStringLiteral("o`neil")},
      {QStringLiteral("ab\"cdefg"), QStringLiteral("ab``cde")},
      {QStringLiteral("verylongname"), QStringLiteral("verylon")},
      {QStringLiteral("CORP\\"), QString()},
      {QStringLiteral("system"), QStringLiteral("system")},  // exact match only for this reserved id
      // Cut by the measure the check uses, UTF-8 bytes, never inside a character.
      {QStringLiteral("DOM\\jürgensen"), QStringLiteral("jürgen")},
      {QStringLiteral("ééééé"), QStringLiteral("ééé")},
      {QStringLiteral("ab€cdef"), QStringLiteral("ab€cd")},
      {QStringLiteral("abcdef😀"), QStringLiteral("abcdef")},
      {QStringLiteral("abc😀de"), QStringLiteral("abc😀")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u->QX_Util_FixAuditID(c.given), c.fixed) << c.given.toStdString();
    // Both members share one correction and must agree on each case.
    EXPECT_EQ(u->QX_Util_AutidIDFromString(c.given), c.fixed) << c.given.toStdString();
    // Two results are not put to the permission test: an empty id is refused as blank, and
    // "system" is refused because that test ignores case where the correction wants an exact
    // match.
    if (!c.fixed.isEmpty() && c.given != QStringLiteral("system")) {
      EXPECT_TRUE(u->QX_Util_IsPermittedAuditId(c.fixed)) << c.fixed.toStdString();
    }
  }
}

TEST_F(IdentityTest, EmptyAndReservedAuditIdsAreRefused) {
  try {
    u->QX_Util_FixAuditID(QString());
    // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error for the empty id";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 45489);
    EXPECT_EQ(e.source(), QStringLiteral("QX_Util_FixAuditID"));
    EXPECT_EQ(e.description(), localString(41136));
  }
  // The first id is also tried in upper case because the correction ignores case for it; the other
  // two are refused only as stored.
  const QString reserved[] = {localString(55456), localString(55456).toUpper(), localString(55096),
                              localString(55097)};
  for (const QString& id : reserved) {
    try {
      u->QX_Util_AutidIDFromString(id);
      ADD_FAILURE() << "no error for " << id.toStdString();
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), 45490);
      EXPECT_EQ(e.source(), QStringLiteral("QX_Util_FixAuditID"));
      // The expected description is built by hand: the pattern's {0} is replaced by the id exactly
      // as it was given.
      EXPECT_EQ(e.description(), localString(41146).replace(QStringLiteral("{0}"), id));
    }
  }
}

TEST_F(IdentityTest, PermittedAuditIds) {
  // Unlike the correction, the permission test ignores case for all three reserved ids, hence the
  // lower-case forms of the last two. The accented cases show the limit counting bytes: three é
  // make 6, four make 8.
  const struct {
    QString id;
    bool permitted;
  } cases[] = {
      {QStringLiteral("abcdefg"), true},
      {QStringLiteral("abcdefgh"), false},
      {QStringLiteral("ééé"), true},    // 6 bytes
      {QStringLiteral("éééé"), false},  // 8 bytes
      {QStringLiteral("   "), false},
      {QString(), false},
      {QStringLiteral("o'neil"), false},
      {QStringLiteral("a\"b"), false},
      {QStringLiteral("a\\b"), false},
      {localString(55456).toUpper(), false},
      {localString(55096).toLower(), false},
      {localString(55097).toLower(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u->QX_Util_IsPermittedAuditId(c.id), c.permitted) << c.id.toStdString();
  }
  // Through dispatch the id arrives as a variant and the answer leaves as one.
  EXPECT_FALSE(qx::com::call(u, "QX_Util_IsPermittedAuditId", {QStringLiteral("abcdefgh")}).toBool());
}

TEST_F(IdentityTest, ItemNamesAndCharacterClasses) {
  EXPECT_EQ(u->QX_Util_GetMaximumItemNameLength(), 80);
  // Lengths 80 and 81 lie on either side of the limit. Blanks around a name and parentheses are
  // allowed; a name of blanks alone is not.
  const struct {
    QString name;
    bool valid;
  } names[] = {
      {QString(80, u'n'), true},   {QString(81, u'n'), false},          {QStringLiteral("a\tb"), false},
      {QStringLiteral("a\"b"), false}, {QStringLiteral("a\rb"), false}, {QStringLiteral("a\nb"), false},
      {QStringLiteral("a\bb"), false}, {QStringLiteral("a") + QChar(0), false}, {QStringLiteral("  "), false},
      {QString(), false},          {QStringLiteral(" Order (2) ") , true},
  };
  for (const auto& c : names) EXPECT_EQ(u->QX_Util_IsValidItemName(c.name), c.valid) << c.name.toStdString();

  // "Käse" fails all three tests because only ASCII letters count, and the empty text belongs to
  // no class.
  const struct {
    QString text;
    bool alpha, alnum, digits;
  } classes[] = {
      {QStringLiteral("Abc"), true, true, false}, {QStringLiteral("0123"), false, true, true},
      {QStringLiteral("12a"), false, true, false}, {QStringLiteral("Käse"), false, false, false},
      {QString(), false, false, false},            {QStringLiteral("a b"), false, false, false},
  };
  for (const auto& c : classes) {
    // Names the text in a failure message, since the three checks below do not show it.
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(u->QX_Util_IsAlphaBetical(c.text), c.alpha);
    EXPECT_EQ(u->QX_Util_IsAlphaNumeric(c.text), c.alnum);
    EXPECT_EQ(u->QX_Util_IsNumericOnly(c.text), c.digits);
  }
}

TEST_F(IdentityTest, PropertyLabelFromTheDialogManager) {
  identity::setDialogManagerLibraryPathForTests(QString::fromUtf8(QX_FAKE_DLGCRAFT));
  EXPECT_EQ(u->QX_Util_GetLabelForPropertyInType(2, 5, QStringLiteral("Name")), QStringLiteral("Name of 2/5"));
  // A label longer than the buffer is cut to 255 characters.
  EXPECT_EQ(u->QX_Util_GetLabelForPropertyInType(2, 5, QString(300, u'x')).size(), 255);
  identity::setDialogManagerLibraryPathForTests(qx::test::testRoot() + QStringLiteral("/libdlgcraft.so"));
  EXPECT_EQ(errorOf([&] { u->QX_Util_GetLabelForPropertyInType(2, 5, QStringLiteral("Name")); }), 53);
}

#include "test_identity.moc"
