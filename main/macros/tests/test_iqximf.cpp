// IQXImf over the recording engine fake, member by member from the engine's member table:
// the running gate, the arguments and results passed straight through, and the busy bracket
// of the three diagram-opening members.
#include "main/macros/IQXImf.h"
#include "main/macros/tests/IQXImfTestSupport.h"
#include "main/tests/MainTestSupport.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/ImfMembers.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <QSet>

#include <gtest/gtest.h>

using qx::com::ComError;
using qx::engine::kImfMemberCount;
using qx::engine::kImfMembers;
using qx::engine::MemberInfo;
using qx::engine::RecordingImfEngine;

namespace qx::main::test {
namespace {

// The literal exceeds the largest qint32, so the cast turns it into the negative number that
// ComError's number() is compared with.
constexpr qint32 kNotRunning = qint32(0x80040400u);
constexpr qint32 kResult = 73;  // IME_DEFNOSUCHATTR: a result, never an error

// The members that work before start-up.
const QSet<QString> kUngated = {"QXGetQXFont",
                                "QXGetWordStyleName",
                                "QXGetEnterpriseManagerReferenceAsLong",
                                "QXGetEnterpriseManagerReference",
                                "QXGetEnterpriseManagerReferenceExAsLong",
                                "QXGetEnterpriseManagerReferenceEx",
                                "QXGetZWEnterpriseManagerReferenceAsLong",
                                "QXGetZWEnterpriseManagerReference"};
// The pass-through test expects busy notifications from these members and an empty journal from
// the others.
const QSet<QString> kBusyBracket = {"QXCreateDiagram", "QXOpenDiagram", "QXShowDiagram"};
// Ungated members that call their Long companion instead of their own engine member
// (test_iqximf_special.cpp).
const QSet<QString> kObjectForms = {"QXGetEnterpriseManagerReference", "QXGetEnterpriseManagerReferenceEx",
                                    "QXGetZWEnterpriseManagerReference"};

// The parameter kinds of the list's notation (see ImfMembers.list).
enum class Kind { Long, LongRef, Text, TextRef, Variant, ObjectRef, Boolean, Short, ShortRef, Address };

// Reads the kinds from the suffixes of a comma-separated list, after cutting each entry at its
// '='. For example "a$, b&=0" gives Text and LongRef. An entry with no known suffix counts as
// Long.
QList<Kind> kindsOf(const MemberInfo& m) {
  QList<Kind> kinds;
  for (QString p : QString::fromLatin1(m.parameters).split(u',', Qt::SkipEmptyParts)) {
    p = p.trimmed().section(u'=', 0, 0);
    // The two-character suffixes must be tried first: "$&", "@&" and "%&" also end in '&' and
    // would otherwise be taken for LongRef.
    if (p.endsWith(u"$&")) kinds << Kind::TextRef;
    else if (p.endsWith(u"@&")) kinds << Kind::ObjectRef;
    else if (p.endsWith(u"%&")) kinds << Kind::ShortRef;
    else if (p.endsWith(u'&')) kinds << Kind::LongRef;
    else if (p.endsWith(u'$')) kinds << Kind::Text;
    else if (p.endsWith(u'?')) kinds << Kind::Variant;
    else if (p.endsWith(u'!')) kinds << Kind::Boolean;
    else if (p.endsWith(u'%')) kinds << Kind::Short;
    else if (p.endsWith(u'*')) kinds << Kind::Address;
    else kinds << Kind::Long;
  }
  return kinds;
}

// Decides where the tests expect an engine write to reach the caller. Variant and Address count as
// by value here, so their arguments must come back unchanged.
bool byReference(Kind k) { return k == Kind::LongRef || k == Kind::TextRef || k == Kind::ObjectRef || k == Kind::ShortRef; }

// A distinct value of the parameter's kind for each position.
QVariant valueFor(Kind k, int i) {
  // The numeric kinds share the default, by reference or not: position 2 gets 102. The position in
  // the value makes swapped arguments show up.
  switch (k) {
    case Kind::Text:
    case Kind::TextRef:
    case Kind::Variant:
    case Kind::ObjectRef: return QStringLiteral("in%1").arg(i);
    case Kind::Boolean: return true;
    case Kind::Address: return qint64(1000 + i);
    default: return 100 + i;
  }
}

// What the engine writes into a by-reference parameter.
QVariant outputFor(Kind k, int i) {
  // Outputs differ from the inputs of valueFor, so a lost write is noticed: at position 2, 102
  // goes in and -102 comes out, or "in2" and "out2". Callers ask only for by-reference kinds, so
  // the default serves LongRef and ShortRef.
  switch (k) {
    case Kind::TextRef:
    case Kind::ObjectRef: return QStringLiteral("out%1").arg(i);
    default: return -(100 + i);
  }
}

QVariantList argumentsFor(const QList<Kind>& kinds) {
  QVariantList args;
  for (int i = 0; i < kinds.size(); ++i) args << valueFor(kinds[i], i);
  return args;
}

// The name in mixed case: every other letter's case turned round.
QString mixedCase(const char* name) {
  // Turns the letters at even indexes, so "QXOpenDiagram" becomes "qXopEndiAgRaM". Calling by such
  // a name checks that the lookup ignores case.
  QString s = QString::fromLatin1(name);
  for (qsizetype i = 0; i < s.size(); i += 2) s[i] = s[i].isUpper() ? s[i].toLower() : s[i].toUpper();
  return s;
}

// Comparing as text lets an argument match even if it reaches the engine as another numeric type
// than the test supplied.
QStringList texts(const QVariantList& values) {
  QStringList out;
  for (const QVariant& v : values) out << v.toString();
  return out;
}

// Gives each test one IQXImf and the recording engine behind it, with both outside classes
// replaced by fakes that report into the fixture's fields.
class IQXImfTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    registerFakeQXUI(&journal, &qxuiMade);
    // Registered before CreateIQXImf, which makes its engine at once. The lambda stays registered,
    // so objects that a test creates later add their engines to the list too.
    registerImfEngine([this] {
      engines << qx::com::makePtr<RecordingImfEngine>();
      return qx::com::Ptr<qx::com::Object>(engines.last());
    });
    imf = CreateIQXImf();
    // Stops here unless exactly one engine was made; last() below needs a non-empty list.
    ASSERT_EQ(engines.size(), 1);
    engine = engines.last();
  }

  QStringList journal;  // busy notifications, and engine calls that tests put there
  int qxuiMade = 0;
  // In order of creation. The list holds a reference to each engine, so a test can still inspect
  // one after its IQXImf is gone.
  QList<qx::com::Ptr<RecordingImfEngine>> engines;
  qx::com::Ptr<RecordingImfEngine> engine;
  qx::com::Ptr<IQXImf> imf;
};

TEST_F(IQXImfTest, BeforeStartUpEveryGatedMemberRaisesTheRunningErrorAndTouchesNothing) {
  ASSERT_FALSE(state().gAppRunning);
  const QString description = LocalString(101);
  // An empty text would make the description check below prove nothing.
  ASSERT_FALSE(description.isEmpty());
  int ungated = 0;
  for (const MemberInfo& m : kImfMembers) {
    const QString name = QString::fromLatin1(m.name);
    QVariantList args = argumentsFor(kindsOf(m));
    const QVariantList before = args;
    engine->clear();
    if (kUngated.contains(name)) {
      ++ungated;
      // Counted, but not called here: these forms do not reach an engine member of their own name.
      if (kObjectForms.contains(name)) continue;
      engine->answer(name, kResult);
      EXPECT_EQ(qx::com::call(imf, mixedCase(m.name), args).toInt(), kResult) << m.name;
      EXPECT_EQ(engine->members(), QStringList{name}) << m.name;
      continue;
    }
    try {
      qx::com::call(imf, mixedCase(m.name), args);
      // This failure does not end the test; the loop goes on and reports the remaining members as
      // well.
      ADD_FAILURE() << m.name << " did not raise";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), kNotRunning) << m.name;
      // Only the end of the source is compared, which leaves whatever precedes it open.
      EXPECT_TRUE(e.source().endsWith(u"Application.CheckRunning")) << m.name << ": " << e.source().toStdString();
      EXPECT_EQ(e.description(), description) << m.name;
    }
    EXPECT_TRUE(engine->calls().isEmpty()) << m.name;
    // The gate must raise before an argument is altered, by-reference ones included.
    EXPECT_EQ(args, before) << m.name;
  }
  // Catches a name in kUngated that matches no member of the table, which the loop alone would
  // pass over.
  EXPECT_EQ(ungated, kUngated.size());
  // Nothing was sent to QXUI, nor was one made.
  EXPECT_TRUE(journal.isEmpty()) << journal.join(", ").toStdString();
  EXPECT_EQ(qxuiMade, 0);
}

TEST_F(IQXImfTest, RunningEveryMemberPassesArgumentsOutputsAndResultStraightThrough) {
  state().gAppRunning = true;
  // Pins the table's size, so a member added or dropped must be acknowledged here.
  ASSERT_EQ(kImfMemberCount, 429);
  for (const MemberInfo& m : kImfMembers) {
    const QString name = QString::fromLatin1(m.name);
    if (kObjectForms.contains(name)) continue;
    const QList<Kind> kinds = kindsOf(m);
    // The engine writes every by-reference parameter, tries a by-value text too, and answers 73.
    engine->answer(name, [kinds](QVariantList& a) {
      for (int i = 0; i < kinds.size(); ++i) {
        // Both writes go into the engine's argument list, but only the by-reference one may reach
        // the caller; "changed" must not.
        if (byReference(kinds[i])) a[i] = outputFor(kinds[i], i);
        else if (kinds[i] == Kind::Text) a[i] = QStringLiteral("changed");
      }
      return kResult;
    });
    QVariantList args = argumentsFor(kinds);
    const QVariantList given = args;
    // Follows answer(), so clear() may drop only the recorded calls: the answer just set has to
    // survive it.
    engine->clear();
    journal.clear();
    QVariant result;
    try {
      result = qx::com::call(imf, mixedCase(m.name), args);
    } catch (const ComError& e) {
      ADD_FAILURE() << m.name << " raised " << e.what();
      continue;
    }
    // A Boolean member turns the engine's 73 into true, so the number itself cannot be compared.
    if (QByteArray(m.result) == "Boolean")
      EXPECT_EQ(result, QVariant(true)) << m.name;
    else
      EXPECT_EQ(result.toInt(), kResult) << m.name;
    // The engine saw the member once, with the caller's arguments.
    ASSERT_EQ(engine->calls().size(), 1) << m.name;
    // The call used the mixed-case name, yet the engine must record the table's spelling.
    EXPECT_EQ(engine->calls()[0].member, name);
    EXPECT_EQ(texts(engine->calls()[0].arguments), texts(given)) << m.name;
    // By-reference writes reached the caller; by-value arguments are as they were.
    for (int i = 0; i < kinds.size(); ++i)
      EXPECT_EQ(args[i].toString(), (byReference(kinds[i]) ? outputFor(kinds[i], i) : given[i]).toString())
          << m.name << " argument " << i;
    // Only the diagram-opening members notify QXUI.
    EXPECT_EQ(journal, kBusyBracket.contains(name) ? QStringList({"QXIsBusy 7", "QXIsBusy 9"}) : QStringList())
        << m.name;
  }
}

struct BusyCase {
  const char* member;
  QVariantList args;
  // A zero-based index into args: for QXOpenDiagram it is 1, so the 0 after 4711 is overwritten.
  int output;  // the by-reference argument the engine writes
};

const QList<BusyCase> kBusyCases = {
    {"QXCreateDiagram", {"New Diagram", 1, 0}, 2},
    {"QXOpenDiagram", {4711, 0}, 1},
    {"QXShowDiagram", {7001, 9}, 0},
};

TEST_F(IQXImfTest, DiagramOpeningMembersRunTheEngineBetweenBusySevenAndNine) {
  state().gAppRunning = true;
  for (const BusyCase& c : kBusyCases) {
    engine->answer(c.member, [this, &c](QVariantList& a) {
      // The engine writes into the same journal as the fake QXUI, so one list proves the order of
      // all three steps.
      journal << QString::fromLatin1(c.member);
      a[c.output] = 7002;
      return qint32(21);  // IME_DIAGOPENFAILED: still a result
    });
    journal.clear();
    // A copy, because the call writes into its arguments and the cases are constant and used by
    // the next test too.
    QVariantList args = c.args;
    EXPECT_EQ(qx::com::call(imf, c.member, args).toInt(), 21) << c.member;
    EXPECT_EQ(journal, QStringList({"QXIsBusy 7", c.member, "QXIsBusy 9"})) << c.member;
    EXPECT_EQ(args[c.output].toInt(), 7002) << c.member;
  }
  // Three calls make three objects, so the 7 and the 9 of one call go to the same QXUI.
  EXPECT_EQ(qxuiMade, 3);  // a QXUI object for each call
}

TEST_F(IQXImfTest, BusyNineFollowsAnEngineFailureAndTheFailureReachesTheClient) {
  state().gAppRunning = true;
  for (const BusyCase& c : kBusyCases) {
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void.
    engine->answer(c.member, [this, &c](QVariantList&) -> qint32 {
      journal << QString::fromLatin1(c.member);
      throw ComError(qx::com::E_FAIL, QStringLiteral("engine failed"), QStringLiteral("engine"));
    });
    journal.clear();
    QVariantList args = c.args;
    try {
      qx::com::call(imf, c.member, args);
      ADD_FAILURE() << c.member << " did not raise";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), qx::com::E_FAIL) << c.member;
      EXPECT_EQ(e.description(), "engine failed") << c.member;
    }
    // The 9 must be sent although the engine threw, or QXUI would never hear that the call had
    // ended.
    EXPECT_EQ(journal, QStringList({"QXIsBusy 7", c.member, "QXIsBusy 9"})) << c.member;
  }
}

TEST_F(IQXImfTest, EachObjectHoldsAnEngineObjectOfItsOwn) {
  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> second = CreateIQXImf();
  ASSERT_EQ(engines.size(), 2);
  EXPECT_NE(engines[0].get(), engines[1].get());
  QVariant mode = 0;
  // byRef ties the argument to a variable, since the list itself is a temporary.
  qx::com::call(second, "QXGetIMFMode", {qx::com::byRef(mode)});
  EXPECT_TRUE(engines[0]->calls().isEmpty());
  EXPECT_EQ(engines[1]->members(), QStringList{"QXGetIMFMode"});
  // The engine object lives as long as its IQXImf.
  const int before = engines[1]->refCount();
  // Drops the test's only handle on the second IQXImf. The engines list still holds its engine, so
  // the count can be read afterwards and must have fallen by one.
  second.reset();
  EXPECT_EQ(engines[1]->refCount(), before - 1);
}

TEST_F(IQXImfTest, AnEngineClassThatIsNoImfEngineCannotBeUsed) {
  // Replaces the factory after SetUp has made its object, so only the creation below meets the
  // plain Object, which has no engine interface and must end in a type mismatch.
  registerImfEngine([] { return qx::com::makePtr<qx::com::Object>(); });
  try {
    CreateIQXImf();
    ADD_FAILURE() << "created";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), qx::com::TypeMismatch);
  }
}

}  // namespace
}  // namespace qx::main::test
