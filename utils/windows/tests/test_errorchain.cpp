// The error chain: stored, wrapped and re-raised across two components, read, formatted as
// text and XML with the names of the string table, and its failures.
#include "utils/windows/QX_ErrorHelper.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::ComError;
using qx::com::Ptr;

namespace {

// An error object as a script sees one: read by member name.
class ScriptErr : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Number MEMBER Number)
  Q_PROPERTY(QString Source MEMBER Source)
  Q_PROPERTY(QString Description MEMBER Description)
  Q_PROPERTY(QString HelpFile MEMBER HelpFile)
  Q_PROPERTY(int HelpContext MEMBER HelpContext)
 public:
  int Number = 0;
  QString Source, Description, HelpFile;
  int HelpContext = 0;
};

using ErrorChainTest = UiTest;

constexpr int kE1 = -2147221503;
constexpr int kE2 = -2147220991;  // vbObjectError + 513
constexpr int kE3 = 1001;

const QString kCrLf = QStringLiteral("\r\n");

// Component A: its work fails with a plain error; it stores it, puts its own error on top and
// raises the chain (late-bound, as a client of the type library does).
void componentA() {
  try {
    throw ComError(kE1, QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("a.hlp"), 7);
  } catch (const ComError& e) {
    ScriptErr err;
    err.Number = e.number();
    err.Source = e.source();
    err.Description = e.description();
    err.HelpFile = e.helpFile();
    err.HelpContext = e.helpContext();
    Ptr<qx::com::Object> helper = qx::com::createObject(QStringLiteral("QXUtils.QX_ErrorHelper"));
    QVariant errRef = qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(&err)));
    EXPECT_TRUE(qx::com::call(helper, "Store", {qx::com::byRef(errRef)}).toBool());
    qx::com::call(helper, "WrapStoredError", {kE2, QStringLiteral("CompA.Load"), QStringLiteral("Loading failed")});
    qx::com::call(helper, "ReRaise", {QXEnums::QX_Error_Full});
  }
}

TEST_F(ErrorChainTest, ChainCrossesTwoComponents) {
  Ptr<QX_ErrorHelper> b = qx::com::makePtr<QX_ErrorHelper>();
  try {
    componentA();
    FAIL() << "component A raised nothing";
  } catch (const ComError& e) {
    // Callers that only look at number and source see the newest error.
    EXPECT_EQ(e.number(), kE2);
    EXPECT_EQ(e.source(), QStringLiteral("CompA.Load"));
    EXPECT_TRUE(b->IsStoredError(e.description()));
    qx::com::Err().capture(e);
    EXPECT_FALSE(b->Store(qx::com::Err()));  // taken over, not added
  }
  EXPECT_EQ(b->Number(), kE2);
  EXPECT_EQ(b->Number(QXEnums::QX_Error_Initial), kE1);
  EXPECT_EQ(b->SourceAsString(QXEnums::QX_Error_Initial), QStringLiteral("A"));
  EXPECT_EQ(b->HelpFileContextID(QXEnums::QX_Error_Initial), 7);
  b->WrapStoredError(kE3, QStringLiteral("CompB.Run"), QStringLiteral("Run failed"));

  EXPECT_EQ(b->ToString(QXEnums::QX_Error_Full, false),
            QStringList({"Number: 1001", "Source: CompB.Run", "Description: Run failed", "",
                         "Number: -2147220991", "Source: CompA.Load", "Description: Loading failed", "",
                         "Number: -2147221503", "Source: A", "Description: B"})
                .join(kCrLf));
  EXPECT_EQ(b->ToString(QXEnums::QX_Error_Initial),
            QStringList({"Number: -2147221503", "Source: A", "Description: B", "Help file: a.hlp", "Help context: 7"})
                .join(kCrLf));

  // Initial raises the oldest error with its own description, Final the newest.
  const struct {
    qint32 which;
    int number;
    const char* source;
    const char* description;
  } raises[] = {
      {QXEnums::QX_Error_Initial, kE1, "A", "B"},
      {QXEnums::QX_Error_Final, kE3, "CompB.Run", "Run failed"},
  };
  for (const auto& r : raises) {
    try {
      b->ReRaise(r.which);
      ADD_FAILURE() << "nothing raised";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), r.number);
      EXPECT_EQ(e.source(), QString::fromLatin1(r.source));
      EXPECT_EQ(e.description(), QString::fromLatin1(r.description));
      EXPECT_EQ(qx::com::Err().Number, r.number);  // raised through the Err record
    }
  }
  // A third component gets the whole chain of three back.
  try {
    b->ReRaise();
  } catch (const ComError& e) {
    QX_ErrorHelper c;
    EXPECT_FALSE(c.Store(e));
    EXPECT_EQ(c.ToString(), b->ToString());
    EXPECT_EQ(c.Number(QXEnums::QX_Error_Initial), kE1);
  }
}

TEST_F(ErrorChainTest, XmlUsesTheNamesOfTheStringTable) {
  QX_ErrorHelper h;
  h.WrapStoredError(5, QStringLiteral("S"), QStringLiteral("D <&> \"q\""));
  h.WrapStoredError(6, QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("x.chm"), QStringLiteral("12"));
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(h.ToXML()));
  const qx::xml::Node root = doc.documentElement();
  EXPECT_EQ(root.nodeName(), QStringLiteral("Errors"));
  ASSERT_EQ(root.childNodes().length(), 2);
  const qx::xml::Node newest = root.firstChild();
  EXPECT_EQ(newest.nodeName(), QStringLiteral("Error"));
  EXPECT_EQ(newest.getAttribute(QStringLiteral("Number")), QStringLiteral("6"));
  EXPECT_EQ(newest.getAttribute(QStringLiteral("HelpFile")), QStringLiteral("x.chm"));
  EXPECT_EQ(newest.getAttribute(QStringLiteral("HelpContext")), QStringLiteral("12"));
  // Without help file and context: an empty help file and the context "0".
  const qx::xml::Node oldest = root.lastChild();
  EXPECT_EQ(oldest.getAttribute(QStringLiteral("Description")), QStringLiteral("D <&> \"q\""));
  EXPECT_EQ(oldest.getAttribute(QStringLiteral("HelpFile")), QString(""));
  EXPECT_EQ(oldest.getAttribute(QStringLiteral("HelpContext")), QStringLiteral("0"));

  // One error: a copy of the root holding a copy of that error only.
  ASSERT_TRUE(doc.loadXML(h.ToXML(QXEnums::QX_Error_Initial)));
  EXPECT_EQ(doc.documentElement().nodeName(), QStringLiteral("Errors"));
  ASSERT_EQ(doc.documentElement().childNodes().length(), 1);
  EXPECT_EQ(doc.documentElement().firstChild().getAttribute(QStringLiteral("Number")), QStringLiteral("5"));
}

TEST_F(ErrorChainTest, WhatCountsAsAStoredError) {
  const QString chain = QStringLiteral(
      "<Errors><Error Number=\"1\" Source=\"S\" Description=\"D\" HelpFile=\"\" HelpContext=\"0\"/></Errors>");
  const struct {
    QString text;
    bool stored;
    int error;
  } cases[] = {
      {chain, true, 0},
      {QStringLiteral("File not found"), false, 0},
      {QString(), false, 0},
      {QStringLiteral("<?xml version=\"1.0\"?>") + chain, false, 0},  // the first node is the declaration
      {QStringLiteral("<Errors/>"), false, 0},
      {QStringLiteral("<a><b/></a>"), false, 91},  // XML, but not the chain's attributes
  };
  for (const auto& c : cases) {
    QX_ErrorHelper h;
    bool stored = false;
    EXPECT_EQ(errorOf([&] { stored = h.IsStoredError(c.text); }), c.error) << c.text.toStdString();
    EXPECT_EQ(stored, c.stored) << c.text.toStdString();
  }
  // Store catches that failure and ends with an empty chain.
  QX_ErrorHelper h;
  h.WrapStoredError(1, QStringLiteral("x"), QStringLiteral("y"));
  ComError odd(5, QStringLiteral("<a><b/></a>"), QStringLiteral("S"));
  EXPECT_FALSE(h.Store(odd));
  EXPECT_FALSE(h.IsNotEmpty());
  // A plain error becomes a chain of one.
  EXPECT_TRUE(h.Store(ComError(kE1, QStringLiteral("B"), QStringLiteral("A"))));
  EXPECT_TRUE(h.IsNotEmpty());
  try {
    h.ReRaise();
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), kE1);
    EXPECT_EQ(e.source(), QStringLiteral("A"));
    qx::xml::Document doc = qx::xml::Document::create();
    ASSERT_TRUE(doc.loadXML(e.description()));
    EXPECT_EQ(doc.documentElement().childNodes().length(), 1);
  }
}

// A description holding characters that XML does not allow still makes a chain that is
// recognised again and gives the description back as it was.
TEST_F(ErrorChainTest, ControlCharactersInTheFieldsKeepTheChainAChain) {
  const QString description = QStringLiteral("bad ") + QChar(0x01) + QStringLiteral(" byte") + QChar(0x0C) + QChar(0xE000);
  QX_ErrorHelper h;
  ASSERT_TRUE(h.Store(ComError(kE1, description, QStringLiteral("So") + QChar(0x1F))));
  h.WrapStoredError(kE3, QStringLiteral("Top"), QStringLiteral("wrapped"));
  const QString xml = h.ToXML();
  EXPECT_TRUE(h.IsStoredError(xml));
  QX_ErrorHelper other;
  EXPECT_TRUE(other.LoadStoredError(qx::com::ErrObject{kE3, QStringLiteral("Top"), xml, {}, 0}));
  EXPECT_EQ(other.DescriptionAsString(QXEnums::QX_Error_Initial), description);
  EXPECT_EQ(other.SourceAsString(QXEnums::QX_Error_Initial), QStringLiteral("So") + QChar(0x1F));
  EXPECT_EQ(other.DescriptionAsString(QXEnums::QX_Error_Final), QStringLiteral("wrapped"));
}

TEST_F(ErrorChainTest, EmptyChainsAndNumericFields) {
  QX_ErrorHelper h;
  EXPECT_FALSE(h.IsNotEmpty());
  EXPECT_EQ(h.ToString(), QString());
  EXPECT_EQ(h.ToXML().trimmed(), QStringLiteral("<Errors/>"));
  for (const auto& member : std::initializer_list<std::function<void()>>{
           [&] { h.Number(); }, [&] { h.ReRaise(); }, [&] { h.ToString(QXEnums::QX_Error_Final); },
           [&] { h.ToXML(QXEnums::QX_Error_Initial); }, [&] { h.Display(QVariant()); }})
    EXPECT_EQ(errorOf(member), 91);

  // Source, Description and HelpFile give the leading number of their text.
  h.WrapStoredError(3, QStringLiteral("Class.Member"), QStringLiteral(" 12.5abc"), QStringLiteral("2.5"));
  EXPECT_EQ(h.Source(), 0);
  EXPECT_EQ(h.Description(), 12);
  EXPECT_EQ(h.HelpFile(), 2);  // half to even
  EXPECT_EQ(h.DescriptionAsString(), QStringLiteral(" 12.5abc"));

  // A number beyond 32 bits overflows; a missing attribute is Nothing.
  QX_ErrorHelper big;
  ComError carrier(1, QStringLiteral("<Errors><Error Number=\"4294967296\" Source=\"S\" Description=\"D\"/></Errors>"));
  EXPECT_FALSE(big.Store(carrier));
  EXPECT_EQ(errorOf([&] { big.Number(); }), 6);
  EXPECT_EQ(errorOf([&] { big.HelpFileContextID(); }), 91);
  EXPECT_EQ(errorOf([&] { big.ToString(); }), 91);
  EXPECT_EQ(big.ToString(QXEnums::QX_Error_Full, false).count(QStringLiteral("\r\n")), 2);
  // Clear empties the chain.
  h.Clear();
  EXPECT_FALSE(h.IsNotEmpty());
}

TEST_F(ErrorChainTest, WrapWithAnErrorRecord) {
  Ptr<QX_ErrorHelper> h = qx::com::makePtr<QX_ErrorHelper>();
  QVariant record = QVariant::fromValue(
      QXErrInfo{42, QStringLiteral("Rec"), QStringLiteral("Desc"), QStringLiteral("r.hlp"), QVariant(9)});
  EXPECT_TRUE(qx::com::call(h, "WrapStoredErrorWithQXErrInfo", {qx::com::byRef(record)}).toBool());
  EXPECT_EQ(h->Number(), 42);
  EXPECT_EQ(h->HelpFileContextID(), 9);
}

}  // namespace

#include "test_errorchain.moc"
