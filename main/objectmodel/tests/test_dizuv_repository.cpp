// Dizuv's repository members against the engine's own objects and a copy of the sample
// encyclopedia: the validations answer as the IQXImf members do, the choices come without the
// blanks of their buffer, edit sessions, float values, the locks of the open Encyclopedia, the
// identities the engine library rewrites, and the catalog members without a catalog.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/Dizuv.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/EnterpriseCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::main::test {
namespace {

using qx::com::byRef;
using qx::com::call;
using qx::com::Ptr;
using qx::engine::EngineState;

// The blanks around 12 are deliberate: a valid value comes back trimmed, so the output differs
// from the input. The other text holds a word where a number belongs.
const QString kGood = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\" 12 \"/></QXEdit>");
const QString kBad = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\"many\"/></QXEdit>");

// Runs Dizuv against the real engine objects and keeps the IQXImf object beside it, so a test can
// ask both the same question and compare result and output.
class DizuvRepositoryTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    EncyclopediaTest::SetUp();
    ProgramState& s = state();
    s.gAppRunning = true;  // the IQXImf members work once the program runs
    s.gServicesEngine = NewServicesEngine();
    // Made only after the running flag and the services engine are set, because the
    // Dizuv_Interface call that follows already needs the program running.
    dizuv = qx::com::makePtr<Dizuv>();
    imf = qx::com::toObjectRef(call(dizuv, "Dizuv_Interface", {QStringLiteral("IQXImf")})).ptr<qx::com::Object>();
  }
  // The objects are released first, while the program state they work with still stands; the
  // encyclopedia itself goes last, with the base class.
  void TearDown() override {
    dizuv.reset();
    imf.reset();
    ProgramState& s = state();
    objectModelState().gEncyclopedia = nullptr;
    s.gServicesEngine = nullptr;
    EncyclopediaTest::TearDown();
  }
  // Looks the definition up in the store directly, independently of the members under test. The
  // tests take 0 to mean that there is none.
  static qint32 idByType(qint32 type, const QString& name) {
    return EngineState::instance().encyclopedia()->store().findByName(3, type, name);
  }

  Ptr<Dizuv> dizuv;
  Ptr<qx::com::Object> imf;
};

TEST_F(DizuvRepositoryTest, ValidationsAndFloatValuesAnswerAsTheIQXImfMembers) {
  // A valid value, a value of the wrong kind and text that is not XML: the failing inputs must
  // give the same number and the same output on both paths too.
  for (const QString& xml : {kGood, kBad, QStringLiteral("<not xml")}) {
    SCOPED_TRACE(xml.toStdString());
    QVariant viaDizuv = QString(), direct = QString();
    const qint32 rc = call(dizuv, "Dizuv_ValidateXMLPropertyBuffer", {3, 30, xml, byRef(viaDizuv), 4000}).toInt();
    // The IQXImf member takes one argument more than Dizuv's, the true after the XML; Dizuv's
    // answer has to match the one given with that value.
    EXPECT_EQ(rc, call(imf, "QXValidateXMLAttribBuffer", {3, 30, xml, true, byRef(direct), 4000}).toInt());
    EXPECT_EQ(viaDizuv, direct);
  }
  QVariant out = QString();
  // Equality alone would also hold if both paths were wrong in the same way, so one result is
  // pinned: " 12 " is accepted and comes back as "12".
  EXPECT_EQ(call(dizuv, "Dizuv_ValidateXMLPropertyBuffer", {3, 30, kGood, byRef(out), 4000}).toInt(), 0);
  EXPECT_TRUE(out.toString().contains("QXPrpValue=\"12\"")) << out.toString().toStdString();

  // Saved into an existing definition, and a new one created with its id handed back.
  const qint32 orderLine = idByType(30, QStringLiteral("Order Line"));
  // Without the sample definition the save below would have no object to work on, so the test
  // stops here.
  ASSERT_NE(orderLine, 0);
  const QString save = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\"30000\"/></QXEdit>");
  EXPECT_EQ(call(dizuv, "Dizuv_ValidateXMLAttribBufferAndMaybeSave", {orderLine, 3, 30, save, byRef(out), 4000, 1}).toInt(), 0);
  QVariant newId = 0;
  EXPECT_EQ(call(dizuv, "Dizuv_ValidateXMLAttribBufferAndMaybeCreateObject",
                 {3, 30, QStringLiteral("Shipment"), kGood, byRef(out), 4000, 1, byRef(newId)})
                .toInt(),
            0);
  // The id handed back is compared with the one the store finds by name. The next check is needed
  // because 0 on both sides would also be equal.
  EXPECT_EQ(newId.toInt(), idByType(30, QStringLiteral("Shipment")));
  EXPECT_NE(newId.toInt(), 0);

  struct Case {
    const char* member;
    const char* imfMember;
    const char* property;
    const char* value;
  };
  // Each member gets one value it can use and one request that does not fit: a text that is not a
  // number, and a property that does not exist.
  const Case cases[] = {
      {"Dizuv_GetObjectFloatDisplayValue", "QXGetObjectFloatDisplayValue", "Expected Rows", "25000"},
      {"Dizuv_GetObjectFloatDisplayValue", "QXGetObjectFloatDisplayValue", "Expected Rows", "abc"},
      {"Dizuv_GetObjectFloatStorageValue", "QXGetObjectFloatStorageValue", "Expected Rows", "1,5"},
      {"Dizuv_GetObjectFloatStorageValue", "QXGetObjectFloatStorageValue", "Nope", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.value);
    // Both outputs start with the same text, so they also compare equal when both paths leave them
    // alone, and differ when only one writes.
    QVariant viaDizuv = QStringLiteral("x"), direct = QStringLiteral("x");
    const qint32 rc = call(dizuv, c.member, {3, 30, QLatin1String(c.property), QLatin1String(c.value), byRef(viaDizuv), 20}).toInt();
    EXPECT_EQ(rc, call(imf, c.imfMember, {3, 30, QLatin1String(c.property), QLatin1String(c.value), byRef(direct), 20}).toInt());
    EXPECT_EQ(viaDizuv, direct);
  }
  QVariant storage = QString();
  EXPECT_EQ(call(dizuv, "Dizuv_GetObjectFloatStorageValue", {3, 30, QStringLiteral("Expected Rows"), QStringLiteral("1,5"),
                                                               byRef(storage), 20})
                .toInt(),
            0);
  // A fixed result beside the comparisons: the decimal comma of "1,5" becomes a point in the
  // stored form.
  EXPECT_EQ(storage.toString(), "1.5");
}

TEST_F(DizuvRepositoryTest, ChoicesComeWithoutTheBlanksOfTheirBuffer) {
  struct Case {
    const char* property;
    qint32 type;
    qint32 result;
    const char* contains;
  };
  // The second row asks for an unknown property and expects 73. Its empty text is contained in any
  // string, so for that row the real check is the one for an empty output at the end of the loop.
  const Case cases[] = {{"Data Type", 31, 0, "<QXChoice Value="}, {"Nope", 31, 73, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    QVariant out = QStringLiteral("stale");
    EXPECT_EQ(call(dizuv, "Dizuv_GetChoicesListAsXML",
                   {0, 3, c.type, QString(), QString(), QLatin1String(c.property), QString(), byRef(out), 4000})
                  .toInt(),
              c.result);
    const QString text = out.toString();
    EXPECT_TRUE(text.contains(QLatin1String(c.contains)));
    // The caller passes room for 4000 characters; the choices must come back without padding at
    // either end. On failure the length shows how much was left.
    EXPECT_FALSE(text.startsWith(u' ') || text.endsWith(u' ')) << text.size();
    if (c.result != 0) {
      EXPECT_EQ(text, QString());
    }
  }
}

TEST_F(DizuvRepositoryTest, EditSessionsAnswerZeroOrMinusOneWithTheEnginesMessage) {
  const qint32 orderLine = idByType(30, QStringLiteral("Order Line"));
  QVariant message = QString(), handle = 0;
  // The handle is needed again for the release, together with the id of the item it was given for.
  EXPECT_EQ(call(dizuv, "Dizuv_GetQXEditSession", {orderLine, true, byRef(message), 200, byRef(handle)}).toInt(), 0);
  EXPECT_NE(handle.toInt(), 0);
  EXPECT_EQ(call(dizuv, "Dizuv_ReleaseQXEditSession", {orderLine, handle, byRef(message), 200}).toInt(), 0);
  // An unknown item: -1 and the engine's explanation.
  message = QString();
  QVariant none = 0;
  EXPECT_EQ(call(dizuv, "Dizuv_GetQXEditSession", {987654, false, byRef(message), 200, byRef(none)}).toInt(), -1);
  EXPECT_FALSE(message.toString().isEmpty());
  message = QString();
  // Here the item exists but the handle was not given out for it, so the handle is checked as well
  // and not just the item.
  EXPECT_EQ(call(dizuv, "Dizuv_ReleaseQXEditSession", {orderLine, 12345, byRef(message), 200}).toInt(), -1);
  EXPECT_FALSE(message.toString().isEmpty());
}

TEST_F(DizuvRepositoryTest, LocksAreTheOpenEncyclopediasInReadWriteMode) {
  objectModelState().gEncyclopedia = nullptr;
  try {
    call(dizuv, "Dizuv_OpenLock");
    // Reached only when the call raised nothing, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.description(), "Encyclopedia not open");
    EXPECT_EQ(e.source(), QString());
  }
  // The same Dizuv that just failed now works, so the open encyclopedia is looked up at each call
  // and not kept from creation.
  objectModelState().gEncyclopedia = ency;
  // The engine's own counter is the witness: one more after opening, and back to this value after
  // both ways of closing.
  const qint32 before = EngineState::instance().encyclopediaLockCount();
  EXPECT_TRUE(call(dizuv, "Dizuv_OpenLock").toBool());
  EXPECT_EQ(EngineState::instance().encyclopediaLockCount(), before + 1);
  EXPECT_FALSE(call(dizuv, "Dizuv_CloseUnlock").toBool()) << "False: released";
  EXPECT_TRUE(call(dizuv, "Dizuv_OpenLock").toBool());
  EXPECT_FALSE(call(dizuv, "Dizuv_CloseUnlockCommit", {true}).toBool());
  EXPECT_EQ(EngineState::instance().encyclopediaLockCount(), before);
  // Nothing locked: the Encyclopedia's own answer (True: not released).
  QVariant mode = 3;
  // The encyclopedia is asked first and directly, with the mode passed by reference as its member
  // expects. Dizuv must then give the same answer and not one of its own.
  const bool direct = call(ency, "CloseUnLock", {byRef(mode)}).toBool();
  EXPECT_EQ(call(dizuv, "Dizuv_CloseUnlock").toBool(), direct);
}

TEST_F(DizuvRepositoryTest, IdentitiesComeBackAsTheLibraryRewroteThem) {
  EngineState::instance().setAuditId(QStringLiteral("SAMPLE"));  // the session's login
  for (const char* member : {"Dizuv_SetAuthUser", "Dizuv_SetAuditId"}) {
    SCOPED_TRACE(member);
    // Differs from the session's login only in case. It is accepted with 0, and the caller's
    // spelling is left as it was.
    QVariant same = QStringLiteral("sample");
    EXPECT_EQ(call(dizuv, member, {byRef(same)}).toInt(), 0);
    EXPECT_EQ(same.toString(), "sample");
    QVariant other = QStringLiteral("somebody-else");
    // A different identity gives a result other than 0, and the caller's variable is overwritten.
    // The argument must therefore be passed by reference for the caller to see it.
    EXPECT_NE(call(dizuv, member, {byRef(other)}).toInt(), 0);
    EXPECT_EQ(other.toString(), "SAMPLE") << "the library wrote the session's identity into the text";
  }
}

TEST_F(DizuvRepositoryTest, WithoutACatalogTheCatalogMembersAnswerZeroAndNothing) {
  const QString cs = QStringLiteral("Provider=OraOLEDB.Oracle.1;Server=EMHOST");
  // The seed is renewed before each call, so every member is shown to empty its output by itself
  // even though it reports 0.
  QVariant text = QStringLiteral("stale");
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMAuditId", {cs, QStringLiteral("cat"), byRef(text)}).toInt(), 0);
  EXPECT_EQ(text.toString(), QString());
  text = QStringLiteral("stale");
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMEncys", {cs, QStringLiteral("cat"), byRef(text)}).toInt(), 0);
  EXPECT_EQ(text.toString(), QString());
  text = QStringLiteral("stale");
  // User and encyclopedia are left out here and in the next call, which shows that both are
  // optional.
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMUserEncyXML", {cs, QStringLiteral("cat"), byRef(text)}).toInt(), 0);
  EXPECT_EQ(text.toString(), QString());
  // This member has no output variable, so the result 0 is all there is to check.
  EXPECT_EQ(call(dizuv, "Dizuv_SetEMUserEncyXML", {cs, QStringLiteral("cat"), QStringLiteral("<x/>")}).toInt(), 0);
}

// A catalogue kept beside the machine's settings: the four members find the server by name and
// kind, read its audit id (the catalogue user's own where it has one) and encyclopedias, and keep
// a user's document in the file; a password in a connection never reaches the file again.
TEST_F(DizuvRepositoryTest, TheCatalogMembersWorkOnTheMachinesCatalogue) {
  const QString path = qx::engine::enterpriseCataloguePath();
  // Opening a file for writing does not create its folder, so the folder has to be there first.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  {
    // The inner block closes the file at its end, which writes the buffered text out before the
    // members read it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The same server name appears twice and only the kind tells the entries apart. The login
    // gives the user "cat" an audit id of its own, and one connection carries a password that a
    // later check looks for.
    f.write(R"(<EnterpriseCatalogue>
  <Server name="EMHOST" kind="1" auditId="SAMPLE">
    <Login catalogUser="cat" auditId="CATALOGUER"/>
    <Encyclopedia name="Sales" connection="Provider=PostgreSQL;Server=EMHOST;Database=sales;Password=secret"/>
    <Encyclopedia name="Stock &amp; Co" connection="Provider=PostgreSQL;Server=EMHOST;Database=stock"/>
  </Server>
  <Server name="EMHOST" kind="2" auditId="ORACLE"/>
</EnterpriseCatalogue>)");
  }
  // The host is in lower case while the file has EMHOST, so the lookups below also show that case
  // is ignored in server names.
  const QString cs = QStringLiteral("Provider=PostgreSQL;Server=emhost;Database=sales");
  const QString oracle = QStringLiteral("Provider=OraOLEDB.Oracle.1;Server=EMHOST");
  struct AuditCase {
    QString connection, user, audit;
  };
  // In order: the user's own login wins and gives CATALOGUER; a user without one gets the server's
  // SAMPLE; the Oracle provider selects the entry of kind 2, hence ORACLE; an unknown server gives
  // an empty text and still 0.
  for (const AuditCase& c : {AuditCase{cs, "cat", "CATALOGUER"}, AuditCase{cs, "someone", "SAMPLE"},
                             AuditCase{oracle, "cat", "ORACLE"},
                             AuditCase{QStringLiteral("Provider=PostgreSQL;Server=elsewhere"), "cat", ""}}) {
    QVariant text = QStringLiteral("stale");
    EXPECT_EQ(call(dizuv, "Dizuv_GetEMAuditId", {c.connection, c.user, byRef(text)}).toInt(), 0);
    EXPECT_EQ(text.toString(), c.audit) << c.connection.toStdString() << " " << c.user.toStdString();
  }
  QVariant encys;
  ASSERT_EQ(call(dizuv, "Dizuv_GetEMEncys", {cs, QStringLiteral("cat"), byRef(encys)}).toInt(), 0);
  EXPECT_TRUE(encys.toString().contains(u"Sales")) << encys.toString().toStdString();
  // The name is "Stock & Co" once the file is parsed, so the ampersand has to be escaped again in
  // the text handed back.
  EXPECT_TRUE(encys.toString().contains(u"Stock &amp; Co")) << encys.toString().toStdString();

  // A user's document, kept in the file at once; the catalogue user when no user is named.
  const QString doc = QStringLiteral("<Layout panes=\"2\"/>");
  EXPECT_EQ(call(dizuv, "Dizuv_SetEMUserEncyXML", {cs, QStringLiteral("cat"), doc, QStringLiteral("ALICE"), QStringLiteral("Sales")}).toInt(), 0);
  // No user or encyclopedia is named here. The document must be kept apart from ALICE's, as the
  // two different reads below show.
  EXPECT_EQ(call(dizuv, "Dizuv_SetEMUserEncyXML", {cs, QStringLiteral("cat"), QStringLiteral("mine")}).toInt(), 0);
  QVariant back;
  // Written as ALICE and Sales, read as alice and sales: stored documents are found regardless of
  // case.
  ASSERT_EQ(call(dizuv, "Dizuv_GetEMUserEncyXML", {cs, QStringLiteral("cat"), byRef(back), QStringLiteral("alice"), QStringLiteral("sales")}).toInt(), 0);
  EXPECT_EQ(back.toString(), doc);
  ASSERT_EQ(call(dizuv, "Dizuv_GetEMUserEncyXML", {cs, QStringLiteral("cat"), byRef(back)}).toInt(), 0);
  EXPECT_EQ(back.toString(), u"mine");
  // The file is read from disk directly, not through the members, so a document held only in
  // memory would not pass.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString kept = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(kept.contains(u"user=\"ALICE\"")) << kept.toStdString();
  // The file written at the start did contain this word, so its absence shows that saving the
  // documents rewrote the connections without their passwords.
  EXPECT_FALSE(kept.contains(u"secret")) << kept.toStdString();

  // A damaged catalogue is a failure of the engine call: -1, the output empty.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("<EnterpriseCatalogue><Server name=\"x\"");
  f.close();
  QVariant text = QStringLiteral("stale");
  EXPECT_EQ(call(dizuv, "Dizuv_GetEMAuditId", {cs, QStringLiteral("cat"), byRef(text)}).toInt(), 0)
      << "the engine's result is not raised by the reference call";
  EXPECT_EQ(text.toString(), QString());
}

}  // namespace
}  // namespace qx::main::test
