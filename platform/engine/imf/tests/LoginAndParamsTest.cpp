// Logins (salted password hashes in the encyclopedia's users, first-run passwords, no empty
// password) and the parameter texts that carry them (no value can add a key).
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/components/WorkspaceLookup.h"
#include "platform/engine/imf/EncyclopediaOpening.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/engine/params/ParamText.h"

using namespace qx::engine;
using namespace qx::engine::test;

TEST_F(EngineTest, FirstLoginStoresASaltedHashNeverThePassword) {
  const std::optional<User> user = EngineState::instance().encyclopedia()->user(QStringLiteral("SAMPLE"));
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->passwordHash.startsWith(QLatin1String("$argon2id$"))) << user->passwordHash.toStdString();
  EXPECT_FALSE(user->passwordHash.contains(kSamplePassword));
  // The same password hashes differently each time (a salt of its own).
  EXPECT_NE(Login::hashPassword(kSamplePassword), Login::hashPassword(kSamplePassword));
  EXPECT_TRUE(Login::verifyPassword(user->passwordHash, kSamplePassword));
  EXPECT_FALSE(Login::verifyPassword(user->passwordHash, QStringLiteral("wrong")));
  EXPECT_FALSE(Login::verifyPassword(QString(), QString()));
}

TEST_F(EngineTest, LoginsAgainstTheOpenEncyclopedia) {
  Login& login = Login::instance();
  struct Row {
    const char* audit;
    const char* password;
    const char* newPassword;
    qint32 error;
  };
  const Row rows[] = {
      {"SAMPLE", "wrong", "", kLoginRefused},
      {"SAMPLE", "", "", kLoginPasswordRequired},  // no login waits, so an empty password is refused
      {"", "x", "", kLoginAuditIdRequired},
      {"STRANGER", "anything", "", kLoginRefused},  // not one of the encyclopedia's users
      {"sample", "sample-password-1", "changed-password", kLoginOk},  // audit ids ignore case
      {"SAMPLE", "sample-password-1", "", kLoginRefused},              // the old one is gone
      {"SAMPLE", "changed-password", "", kLoginOk},
  };
  for (const Row& r : rows) {
    const LoginReply reply = login.submit(QLatin1String(r.audit), QLatin1String(r.password), QLatin1String(r.newPassword));
    EXPECT_EQ(reply.error, r.error) << r.audit << "/" << r.password;
    if (r.error) {
      EXPECT_FALSE(reply.text.isEmpty());
    }
  }
  EXPECT_EQ(EngineState::instance().auditId(), "SAMPLE");
}

TEST_F(EngineTest, AnOpenNeedsTheLoginOfItsUser) {
  // Another encyclopedia, whose first user ALICE has no password yet.
  const QString other = qx::test::testRoot() + QStringLiteral("/Other.qxe");
  {
    CreateOptions options;
    options.auditId = QStringLiteral("ALICE");
    auto e = Encyclopedia::create(other, options);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->setUser(User{QStringLiteral("ALICE"), QString(), QString(), QString()}));
  }
  Login& login = Login::instance();
  // SAMPLE is not one of its users: the open fails and the sample stays open.
  ASSERT_TRUE(login.submit(QStringLiteral("SAMPLE"), kSamplePassword, QString()).ok());
  OpenOutcome refused = openEncyclopediaAt(other);
  EXPECT_EQ(refused.rc, IME_NOPERMISSION);
  EXPECT_EQ(refused.loginError, kLoginRefused);
  EXPECT_EQ(EngineState::instance().encyclopedia()->path(), ency);
  // ALICE with no password given cannot set none.
  EngineState::instance().closeEncyclopedia();
  EXPECT_EQ(login.submit(QStringLiteral("ALICE"), QString(), QString()).error, kLoginPasswordRequired);
  // An unattended run has no one to ask: its login waits for the open, which still refuses a
  // user without a password.
  EngineSession::instance().quietMode = true;
  EXPECT_TRUE(login.submit(QStringLiteral("ALICE"), QString(), QString()).ok());
  const OpenOutcome quiet = openEncyclopediaAt(other);
  EngineSession::instance().quietMode = false;
  EXPECT_FALSE(quiet.ok());
  EXPECT_EQ(quiet.loginError, kLoginNewPasswordRequired);
  EXPECT_FALSE(EngineState::instance().encyclopedia());
  // Her first login sets her password; the open in between takes the waiting login.
  ASSERT_TRUE(login.submit(QStringLiteral("ALICE"), QString(), QStringLiteral("alice-secret")).ok());
  EXPECT_TRUE(openEncyclopediaAt(other).ok());
  // An empty password stands for the login just given only while it waits for its open.
  EXPECT_EQ(login.submit(QStringLiteral("ALICE"), QString(), QString()).error, kLoginPasswordRequired);
  ASSERT_TRUE(login.submit(QStringLiteral("ALICE"), QStringLiteral("alice-secret"), QString()).ok());
  EngineState::instance().closeEncyclopedia();
  EXPECT_TRUE(login.submit(QStringLiteral("ALICE"), QString(), QString()).ok());  // waits for its open
  EXPECT_TRUE(openEncyclopediaAt(other).ok());
  // Once admitted, the same encyclopedia opens again in this run without asking.
  EngineState::instance().closeEncyclopedia();
  EXPECT_TRUE(openEncyclopediaAt(other).ok());
}

// The log-in road to an encyclopedia: the workspace lookup asks whether the waiting login would be
// admitted, then the open admits it. The password is hashed once for both, and only for that
// login against that user's stored hash.
TEST_F(EngineTest, ALoginBeforeItsOpenChecksThePasswordOnce) {
  Login& login = Login::instance();
  EngineState::instance().closeEncyclopedia();
  ASSERT_TRUE(login.submit(QStringLiteral("SAMPLE"), kSamplePassword, QString()).ok());
  quint64 before = Login::passwordsVerifiedCount();
  EXPECT_FALSE(workspacesAt(ency, true).isEmpty());
  EXPECT_TRUE(openEncyclopediaAt(ency).ok());
  EXPECT_EQ(Login::passwordsVerifiedCount() - before, 1u);

  // A password changed between the lookup and the open is checked again: the old one is refused.
  EngineState::instance().closeEncyclopedia();
  ASSERT_TRUE(login.submit(QStringLiteral("SAMPLE"), kSamplePassword, QString()).ok());
  EXPECT_FALSE(workspacesAt(ency, true).isEmpty());
  {
    auto e = Encyclopedia::open(ency, OpenOptions{});
    ASSERT_TRUE(e);
    std::optional<User> user = e->user(QStringLiteral("SAMPLE"));
    ASSERT_TRUE(user);
    user->passwordHash = Login::hashPassword(QStringLiteral("changed-password"));
    ASSERT_TRUE(e->setUser(*user));
  }
  before = Login::passwordsVerifiedCount();
  const OpenOutcome refused = openEncyclopediaAt(ency);
  EXPECT_EQ(refused.loginError, kLoginRefused);
  EXPECT_EQ(Login::passwordsVerifiedCount() - before, 1u);

  // A wrong password is refused by the lookup and by the open alike.
  ASSERT_TRUE(login.submit(QStringLiteral("SAMPLE"), QStringLiteral("wrong"), QString()).ok());
  EXPECT_TRUE(workspacesAt(ency, true).isEmpty());
  EXPECT_EQ(openEncyclopediaAt(ency).loginError, kLoginRefused);
  EXPECT_FALSE(EngineState::instance().encyclopedia());
}

TEST(ParamText, KeysAndValuesRoundTrip) {
  QString text;
  ASSERT_TRUE(ParamText::set("AuditID", "ALICE", &text));
  ASSERT_TRUE(ParamText::set("Ency", "first", &text));
  ASSERT_TRUE(ParamText::set("Ency", "second", &text));  // repeated keys are kept
  ASSERT_TRUE(ParamText::set("Note", "  blanks & <marks> \"quoted\"  ", &text));
  QString v;
  EXPECT_TRUE(ParamText::get(text, "auditid", &v));
  EXPECT_EQ(v, "ALICE");
  EXPECT_TRUE(ParamText::get(text, "Ency", &v));
  EXPECT_EQ(v, "first");
  EXPECT_TRUE(ParamText::get(text, "Note", &v));
  EXPECT_EQ(v, "  blanks & <marks> \"quoted\"  ");
  EXPECT_FALSE(ParamText::get(text, "Missing", &v));
  EXPECT_FALSE(ParamText::set("", "x", &text));
}

TEST(ParamText, AValueCannotAddOrChangeAKey) {
  QString text;
  const QString evil = QStringLiteral("x</Param><Param Key=\"Password\">stolen</Param><Param Key=\"AuditID\">ROOT");
  ASSERT_TRUE(ParamText::set("AuditID", evil, &text));
  QString v;
  EXPECT_FALSE(ParamText::get(text, "Password", &v));
  ASSERT_TRUE(ParamText::get(text, "AuditID", &v));
  EXPECT_EQ(v, evil);
}

TEST(ParamText, TextsThatAreNotParameterTextsAreRefused) {
  QString bad = QStringLiteral("<Params><Param Key=\"a\">1</Param>");  // cut short
  QString v;
  EXPECT_FALSE(ParamText::get(bad, "a", &v));
  EXPECT_FALSE(ParamText::set("b", "2", &bad));
  EXPECT_EQ(bad, "<Params><Param Key=\"a\">1</Param>");  // unchanged
  QString other = QStringLiteral("<Other/>");
  EXPECT_FALSE(ParamText::get(other, "a", &v));
}

TEST(ParamText, TruthValues) {
  const struct {
    const char* text;
    bool defaultValue, expected;
  } rows[] = {{"TRUE", false, true}, {"t", false, true}, {"Y", false, true}, {"-1", false, true},
              {"FALSE", true, false}, {"f", true, false}, {"no", true, false}, {"0", true, false},
              {"maybe", true, true}, {"", false, false}};
  for (const auto& r : rows) EXPECT_EQ(ParamText::toBool(r.text, r.defaultValue), r.expected) << r.text;
}

TEST(ParamBag, EveryNameOfTheMembersByName) {
  auto bag = qx::com::createObject(QStringLiteral("{3E0506E4-4878-11D6-A190-005004618DB2}"));
  QVariant text;
  for (const char* set : {"SetParam", "SetParamValue", "SetValue"})
    EXPECT_TRUE(qx::com::call(bag, set, {QString::fromLatin1(set), "v", qx::com::byRef(text)}).toBool());
  for (const char* get : {"GetParam", "GetParamValue", "GetValue"}) {
    QVariant value;
    EXPECT_TRUE(qx::com::call(bag, get, {text, "SetValue", qx::com::byRef(value)}).toBool());
    EXPECT_EQ(value.toString(), "v");
  }
  EXPECT_TRUE(qx::com::call(bag, "ToBoolean", {"Yes", false}).toBool());
  EXPECT_FALSE(qx::com::call(bag, "ParamToBool", {"?", false}).toBool());
  qx::com::call(bag, "SetOption", {"Import_Flags", 2});
  EXPECT_EQ(qx::com::ptrCast<ParamBag>(bag)->option("import_flags").toInt(), 2);
}
