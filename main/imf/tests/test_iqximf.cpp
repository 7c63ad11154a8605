// IQXImf over the recording engine fake, member by member from the engine's member table:
// the running gate, the arguments and results passed straight through, and the busy bracket
// of the three diagram-opening members.
#include "main/imf/IQXImf.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/tests/MainTestSupport.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/engine/imf/generated/ImfMembers.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <QSet>

#include <cstring>

#include <gtest/gtest.h>

using qx::com::ComError;
using qx::engine::kImfMemberCount;
using qx::engine::kImfMembers;
using qx::engine::MemberInfo;
using qx::engine::RecordingImfEngine;

namespace qx::main::test {
namespace {

// 0x80040000 plus 1024 (0x400), the number CheckRunning raises. The cast gives the signed form in
// which ComError reports it.
constexpr qint32 kNotRunning = qint32(0x80040400u);
// Being other than 0, it also shows up a member that loses the engine's answer and returns a plain
// 0.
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
// These are the members that IQXImf.cpp runs through busyBracket. The two lists must agree: for a
// name that is missing here, the straight-through test expects an empty journal.
const QSet<QString> kBusyBracket = {"QXCreateDiagram", "QXOpenDiagram", "QXShowDiagram"};
// Ungated members that call their Long companion instead of their own engine member
// (test_iqximf_own_bodies.cpp).
const QSet<QString> kObjectForms = {"QXGetEnterpriseManagerReference", "QXGetEnterpriseManagerReferenceEx",
                                    "QXGetZWEnterpriseManagerReference"};

// Members that do more than pass their arguments through; their own tests below check them:
// flags normalised, Variants converted, and the members that do not call the engine object.
struct FlagMember {
  const char* member;
  const char* flag;  // the normalised by-reference parameter
};
// A member in this list is left out of the straight-through test and checked by the flag test
// instead. The flag is looked up by its exact name in the engine's parameter list, so it must be
// spelled as it is there. Three of the members take Variants as well and stand in kConverting too.
const QList<FlagMember> kFlagMembers = {
    {"QXGetNextDisplayModeForDiagram3DGX", "lngbHasDspModeRet"},
    {"QXGetNextDisplayModeForDiagram3", "lngbHasDspModeRet"},
    {"QXGetNextDisplayModeForDiagram4DGX", "lngbHasDspModeRet"},
    {"QXGetNextDisplayModeForDiagram4", "lngbHasDspModeRet"},
    {"QXGetDisplayModeForSymbol", "lngbHasDspModeRet"},
    {"QXGetDisplayModeForSymbolDGX", "lngbHasDspModeRet"},
    {"QXIsClassTypeReadOnly", "r_lngResult"},
    {"QXIsClassTypeVisible", "r_lngResult"},
    {"QXIsMenuSelectable", "r_lngResult"},
    {"QXIsMacroExecutable", "r_lngResult"},
    {"QXIsUserAbleToAccessEncyclopedia", "r_lngResult"},
    {"QXIsClassTypeNameReadOnly", "r_lngResult"},
    {"QXIsClassTypeInstantiableEx", "r_lngResult"},
    {"QXIsClassTypePropertyReadOnly", "r_lngResult"},
    {"QXIsClassTypePropertyVisible", "r_lngResult"},
};
// The two SVG members are here for their conversion alone; the other three are flag members as
// well and go through both tests.
const QSet<QString> kConverting = {"QXIsUserAbleToAccessEncyclopedia", "QXDiagramToSVGForVisualiseEx",
                                   "QXDiagramToSVGForVisualiseExEx", "QXIsClassTypePropertyReadOnly",
                                   "QXIsClassTypePropertyVisible"};
// These are the members written in IQXImfLibraryCalls.cpp. The engine fake would record no call
// for them, so the straight-through test skips them, but the running gate is tested for them like
// for the others.
const QSet<QString> kNoEngineObject = {"QXGetProductIniFileName", "QXGetMetaItemInformation3",
                                       "QXGetMetaItemInformation4", "QXGetLastSelected", "QXGetPrevSelected",
                                       "QXGetSelectedType"};
// Works by exclusion, so a member new to the engine's table is tested as a plain forwarder until
// it is listed above. Some members with bodies of their own pass as well, because the test's
// values miss their special cases: QXExecuteMenuCommand gets 100 and not 164, and result 73 keeps
// QXFileExport from stamping the file.
bool passesStraightThrough(const QString& name) {
  if (kConverting.contains(name) || kNoEngineObject.contains(name)) return false;
  for (const FlagMember& f : kFlagMembers)
    if (name == QLatin1String(f.member)) return false;
  return true;
}

// The parameter kinds of the list's notation (see ImfMembers.list).
enum class Kind { Long, LongRef, Text, TextRef, Variant, ObjectRef, Boolean, Short, ShortRef, Address };

// Reads the kind from the mark at the end of each parameter, after cutting off a default value at
// "=". The two-character marks must be tried before the single "&": "a$&" is a TextRef, but would
// count as a LongRef if "&" came first.
QList<Kind> kindsOf(const MemberInfo& m) {
  QList<Kind> kinds;
  for (QString p : QString::fromLatin1(m.parameters).split(u',', Qt::SkipEmptyParts)) {
    p = p.trimmed().section(u'=', 0, 0);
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

// The kinds whose written value must come back to the caller. The tests expect an argument of
// another kind, Variant and Address included, to stay as it was given.
bool byReference(Kind k) { return k == Kind::LongRef || k == Kind::TextRef || k == Kind::ObjectRef || k == Kind::ShortRef; }

// A distinct value of the parameter's kind for each position.
QVariant valueFor(Kind k, int i) {
  // The position is part of the value, so two swapped arguments show: position 2 gives 102, or
  // "in2" for a text. Booleans are the exception, being true at each position.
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
  // Differs from the input at the same position, so a variable that was not written back shows:
  // position 2 goes in as 102 and comes out as -102, or goes in as "in2" and comes out as "out2".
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
  // QXShowDiagram becomes qXshOwdiAgRaM. Calling by such a name shows that the lookup ignores
  // case, while the tests still expect the engine to record the name as its table spells it.
  QString s = QString::fromLatin1(name);
  for (qsizetype i = 0; i < s.size(); i += 2) s[i] = s[i].isUpper() ? s[i].toLower() : s[i].toUpper();
  return s;
}

// Lets two argument lists be compared by their text, so a number held in another integer type
// still counts as equal. Where the type matters, the conversion test compares it separately.
QStringList texts(const QVariantList& values) {
  QStringList out;
  for (const QVariant& v : values) out << v.toString();
  return out;
}

// Gives each test an IQXImf over a recording engine, with the busy notices going into a journal.
// The program does not count as running yet; a test that needs that sets gAppRunning itself.
class IQXImfTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // Must be registered before CreateIQXImf, whose constructor asks for its engine object at
    // once. The list keeps a reference to each engine made, so a test can look into it and count
    // them.
    registerImfEngine([this] {
      engines << qx::com::makePtr<RecordingImfEngine>();
      return qx::com::Ptr<qx::com::Object>(engines.last());
    });
    imf = CreateIQXImf();
    // One IQXImf makes exactly one engine object. The check has to stop here because last() needs
    // a list that is not empty.
    ASSERT_EQ(engines.size(), 1);
    engine = engines.last();
  }

  QStringList journal;  // busy notifications, and engine calls that tests put there
  int qxuiMade = 0;
  // Declared after the journal and the counter, whose addresses it takes. Members are destroyed in
  // reverse order, so the former factory is back before those two are gone.
  BusyNoticeRecorder busy{&journal, &qxuiMade};
  QList<qx::com::Ptr<RecordingImfEngine>> engines;
  qx::com::Ptr<RecordingImfEngine> engine;
  qx::com::Ptr<IQXImf> imf;
};

// Goes through the whole member table while the program is not running. Gated members must raise
// and leave engine and arguments alone; ungated ones must still reach the engine.
TEST_F(IQXImfTest, BeforeStartUpEveryGatedMemberRaisesTheRunningErrorAndTouchesNothing) {
  ASSERT_FALSE(state().gAppRunning);
  const QString description = LocalString(101);
  ASSERT_FALSE(description.isEmpty());
  int ungated = 0;
  for (const MemberInfo& m : kImfMembers) {
    const QString name = QString::fromLatin1(m.name);
    QVariantList args = argumentsFor(kindsOf(m));
    // A copy to compare with afterwards, since the call could write into args.
    const QVariantList before = args;
    engine->clear();
    if (kUngated.contains(name)) {
      ++ungated;
      // These reach the engine under the name of their Long companion, so the check of the
      // recorded name below would not fit them. They are counted first, which keeps the total
      // right.
      if (kObjectForms.contains(name)) continue;
      engine->answer(name, kResult);
      EXPECT_EQ(qx::com::call(imf, mixedCase(m.name), args).toInt(), kResult) << m.name;
      EXPECT_EQ(engine->members(), QStringList{name}) << m.name;
      continue;
    }
    try {
      qx::com::call(imf, mixedCase(m.name), args);
      ADD_FAILURE() << m.name << " did not raise";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), kNotRunning) << m.name;
      // Compares the end of the source, so a prefix in front of the name is accepted.
      EXPECT_TRUE(e.source().endsWith(u"Application.CheckRunning")) << m.name << ": " << e.source().toStdString();
      EXPECT_EQ(e.description(), description) << m.name;
    }
    EXPECT_TRUE(engine->calls().isEmpty()) << m.name;
    EXPECT_EQ(args, before) << m.name;
  }
  // Shows that each name in kUngated was met in the member table. A misspelt one would leave the
  // count short.
  EXPECT_EQ(ungated, kUngated.size());
  // Nothing was sent to QXUI, nor was one made.
  EXPECT_TRUE(journal.isEmpty()) << journal.join(", ").toStdString();
  // CheckRunning stands before busyBracket in the three diagram members. With the order turned
  // round, a notifier would be made and code 7 sent before the error.
  EXPECT_EQ(qxuiMade, 0);
}

// One loop for all the plain forwarders: the engine writes known outputs and answers 73, then
// arguments, outputs, result and busy notices are compared.
TEST_F(IQXImfTest, RunningEveryMemberPassesArgumentsOutputsAndResultStraightThrough) {
  state().gAppRunning = true;
  // The fixed number makes a change in the size of the engine's member list visible here, before
  // the loop quietly covers more or fewer members.
  ASSERT_EQ(kImfMemberCount, 430);
  for (const MemberInfo& m : kImfMembers) {
    const QString name = QString::fromLatin1(m.name);
    if (!passesStraightThrough(name) || kObjectForms.contains(name)) continue;
    const QList<Kind> kinds = kindsOf(m);
    // The engine writes every by-reference parameter, tries a by-value text too, and answers 73.
    engine->answer(name, [kinds](QVariantList& a) {
      for (int i = 0; i < kinds.size(); ++i) {
        if (byReference(kinds[i])) a[i] = outputFor(kinds[i], i);
        else if (kinds[i] == Kind::Text) a[i] = QStringLiteral("changed");
      }
      return kResult;
    });
    QVariantList args = argumentsFor(kinds);
    const QVariantList given = args;
    // Drops what the previous member left behind, so that the call count of 1 below belongs to
    // this member. It relies on clear() keeping the answer set above.
    engine->clear();
    journal.clear();
    QVariant result;
    try {
      result = qx::com::call(imf, mixedCase(m.name), args);
    } catch (const ComError& e) {
      // Records the failure and goes on with the next member, so one run names each member that
      // raises.
      ADD_FAILURE() << m.name << " raised " << e.what();
      continue;
    }
    // The 73 of the fake reaches such a member's caller as true, so it cannot be compared as a
    // number.
    if (QByteArray(m.result) == "Boolean")
      EXPECT_EQ(result, QVariant(true)) << m.name;
    else
      EXPECT_EQ(result.toInt(), kResult) << m.name;
    // The engine saw the member once, with the caller's arguments.
    ASSERT_EQ(engine->calls().size(), 1) << m.name;
    // The call was made in mixed case, so this compares with the table's spelling.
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
  int output;  // the by-reference argument the engine writes
};

// The arguments are starting values and the last number is a position in them. For
// QXCreateDiagram, argument 2 is the returned handle: it goes in as 0 and comes back as 7002.
const QList<BusyCase> kBusyCases = {
    {"QXCreateDiagram", {"New Diagram", 1, 0}, 2},
    {"QXOpenDiagram", {4711, 0}, 1},
    {"QXShowDiagram", {7001, 9}, 0},
};

TEST_F(IQXImfTest, DiagramOpeningMembersRunTheEngineBetweenBusySevenAndNine) {
  state().gAppRunning = true;
  for (const BusyCase& c : kBusyCases) {
    // The engine writes its own name into the journal that also takes the notices, so one list
    // shows the order of all three events.
    engine->answer(c.member, [this, &c](QVariantList& a) {
      journal << QString::fromLatin1(c.member);
      a[c.output] = 7002;
      return qint32(21);  // IME_DIAGOPENFAILED: still a result
    });
    journal.clear();
    QVariantList args = c.args;
    // A result code other than 0 is no exception, so it takes the normal path through busyBracket:
    // code 9 is sent and 21 is returned.
    EXPECT_EQ(qx::com::call(imf, c.member, args).toInt(), 21) << c.member;
    EXPECT_EQ(journal, QStringList({"QXIsBusy 7", c.member, "QXIsBusy 9"})) << c.member;
    EXPECT_EQ(args[c.output].toInt(), 7002) << c.member;
  }
  // One for each of the three calls; the 7 and the 9 of a call go through the same notifier.
  EXPECT_EQ(qxuiMade, 3);  // a QXUI object for each call
}

// Takes the other path through busyBracket: the engine throws, code 9 is sent from the catch
// block, and the same error is thrown on to the client.
TEST_F(IQXImfTest, BusyNineFollowsAnEngineFailureAndTheFailureReachesTheClient) {
  state().gAppRunning = true;
  for (const BusyCase& c : kBusyCases) {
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
    // The same three entries as after a success, so the client's error does not leave the busy
    // state open.
    EXPECT_EQ(journal, QStringList({"QXIsBusy 7", c.member, "QXIsBusy 9"})) << c.member;
  }
}

// Makes a second IQXImf and calls through it; the call must show up in the second engine fake and
// not in the first.
TEST_F(IQXImfTest, EachObjectHoldsAnEngineObjectOfItsOwn) {
  state().gAppRunning = true;
  qx::com::Ptr<IQXImf> second = CreateIQXImf();
  ASSERT_EQ(engines.size(), 2);
  EXPECT_NE(engines[0].get(), engines[1].get());
  QVariant mode = 0;
  qx::com::call(second, "QXGetIMFMode", {qx::com::byRef(mode)});
  EXPECT_TRUE(engines[0]->calls().isEmpty());
  EXPECT_EQ(engines[1]->members(), QStringList{"QXGetIMFMode"});
  // The engine object lives as long as its IQXImf.
  const int before = engines[1]->refCount();
  // The test's list and the registered factory may hold references too, so the check is for a drop
  // by one and not for a count of zero.
  second.reset();
  EXPECT_EQ(engines[1]->refCount(), before - 1);
}

TEST_F(IQXImfTest, AnEngineClassThatIsNoImfEngineCannotBeUsed) {
  // A plain Object can be created under the engine's class id but does not offer the engine
  // interface, so the constructor of IQXImf raises TypeMismatch instead of keeping a null engine_.
  registerImfEngine([] { return qx::com::makePtr<qx::com::Object>(); });
  try {
    CreateIQXImf();
    ADD_FAILURE() << "created";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), qx::com::TypeMismatch);
  }
}

// ---- members that do more than pass their arguments through ----------------------------------

const MemberInfo& memberInfo(const char* name) {
  for (const MemberInfo& m : kImfMembers)
    if (qstrcmp(m.name, name) == 0) return m;
  // An unknown name is recorded as a failure. The first entry is returned after that because the
  // function has to give back a valid reference.
  ADD_FAILURE() << "no member " << name;
  return kImfMembers[0];
}

// The position of a parameter in the member's list; -1 when it has none of that name.
int parameterIndex(const MemberInfo& m, const char* parameter) {
  // The name ends at the first character that is not a letter, a digit or an underscore, so
  // "r_lngResult&" is compared as "r_lngResult". Whole names are compared, so a longer name with
  // the same beginning does not match.
  const QStringList params = QString::fromLatin1(m.parameters).split(u',', Qt::SkipEmptyParts);
  for (int i = 0; i < params.size(); ++i) {
    const QString p = params[i].trimmed();
    qsizetype end = 0;
    while (end < p.size() && (p[end].isLetterOrNumber() || p[end] == u'_')) ++end;
    if (p.left(end) == QLatin1String(parameter)) return i;
  }
  return -1;
}

// Each flag member gets a variable that starts at 0 for the engine's flag, and its client receives
// 0 for 0 and -1 for any other value. The other arguments must pass as in a plain forwarder.
TEST_F(IQXImfTest, FlagMembersGiveTheEngineAZeroOfTheirOwnAndTheClientMinusOneOrZero) {
  state().gAppRunning = true;
  struct Written {
    qint32 byEngine;
    qint32 forClient;
  };
  // The 2 and the -7 show that the value is tested against 0. Changing the sign would turn them
  // into -2 and 7, and copying them would leave them as they are.
  const QList<Written> kWritten = {{0, 0}, {1, -1}, {2, -1}, {-7, -1}};
  for (const FlagMember& f : kFlagMembers) {
    const MemberInfo& m = memberInfo(f.member);
    const QList<Kind> kinds = kindsOf(m);
    const int flag = parameterIndex(m, f.flag);
    ASSERT_GE(flag, 0) << f.member;
    ASSERT_EQ(kinds[flag], Kind::LongRef) << f.member;
    for (const Written& w : kWritten) {
      for (const qint32 result : {0, kResult}) {  // a failing result code still normalises
        // Holds the loop variables by reference, so it must be called in the same pass that
        // installs it. The next pass replaces it.
        engine->answer(f.member, [&](QVariantList& a) {
          for (int i = 0; i < kinds.size(); ++i)
            if (byReference(kinds[i])) a[i] = i == flag ? QVariant(w.byEngine) : outputFor(kinds[i], i);
          return result;
        });
        QVariantList args = argumentsFor(kinds);
        for (int i = 0; i < kinds.size(); ++i)
          if (kinds[i] == Kind::Variant) args[i] = 5;  // converts to a Long and to a text alike
        args[flag] = 12345;                           // the client's value, never the engine's
        const QVariantList given = args;
        QVariantList engineSees = given;
        // The client's 12345 must not reach the engine; apart from this position the engine sees
        // what the client gave.
        engineSees[flag] = 0;
        engine->clear();
        EXPECT_EQ(qx::com::call(imf, f.member, args).toInt(), result) << f.member;
        ASSERT_EQ(engine->calls().size(), 1) << f.member;
        EXPECT_EQ(texts(engine->calls()[0].arguments), texts(engineSees)) << f.member;
        for (int i = 0; i < kinds.size(); ++i) {
          // Three rules by position: the flag is normalised, another by-reference argument holds
          // the engine's output, and a by-value one is unchanged.
          const QVariant expected =
              i == flag ? QVariant(w.forClient) : byReference(kinds[i]) ? outputFor(kinds[i], i) : given[i];
          EXPECT_EQ(args[i].toString(), expected.toString())
              << f.member << " argument " << i << " engine wrote " << w.byEngine;
        }
      }
    }
  }
}

// Puts each value into all Variant parameters of a member and expects either the converted value
// at the engine or the conversion's error with no engine call at all.
TEST_F(IQXImfTest, VariantsAreConvertedBeforeTheEngineCallOrRaiseWithoutIt) {
  state().gAppRunning = true;
  const qx::com::Ptr<qx::com::Object> object = qx::com::makePtr<qx::com::Object>();
  struct VariantCase {
    const char* what;
    QVariant value;
    QVariant asLong;  // invalid: the conversion raises longError
    int longError;
    QVariant asText;  // invalid: the conversion raises textError
    int textError;
  };
  // Each value carries the outcome of both conversions. "abc" is a valid text but no number, so it
  // raises 13 just for the member that wants a Long; Null raises 94 either way.
  const QList<VariantCase> cases = {
      {"True", true, qint32(-1), 0, QStringLiteral("True"), 0},
      {"False", false, qint32(0), 0, QStringLiteral("False"), 0},
      {"Empty", qx::com::empty(), qint32(0), 0, QString(), 0},
      {"12", 12, qint32(12), 0, QStringLiteral("12"), 0},
      {"12.5", 12.5, qint32(12), 0, QStringLiteral("12.5"), 0},  // rounded half to even
      {"abc", QStringLiteral("abc"), {}, 13, QStringLiteral("abc"), 0},
      {"Null", qx::com::null(), {}, 94, {}, 94},
      {"object", QVariant::fromValue(qx::com::ObjectRef(object)), {}, 13, {}, 13},
  };
  for (const QString& member : kConverting) {
    const QByteArray name = member.toLatin1();
    const QList<Kind> kinds = kindsOf(memberInfo(name.constData()));
    // The one member here that converts to a Long; the other four convert to a text.
    const bool toLong = member == QLatin1String("QXIsUserAbleToAccessEncyclopedia");
    for (const VariantCase& c : cases) {
      QVariantList args = argumentsFor(kinds);
      for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Kind::Variant) args[i] = c.value;
      engine->clear();
      engine->answer(member, kResult);
      const QVariant expected = toLong ? c.asLong : c.asText;
      const int error = toLong ? c.longError : c.textError;
      try {
        EXPECT_EQ(qx::com::call(imf, name.constData(), args).toInt(), kResult) << c.what << " " << name.constData();
        // Reached when nothing was raised, so it fails the cases that should have raised an error.
        EXPECT_EQ(error, 0) << c.what << " " << name.constData() << " did not raise";
      } catch (const ComError& e) {
        EXPECT_EQ(e.number(), error) << c.what << " " << name.constData() << ": " << e.what();
        // The conversion has to come before the engine call: a value that cannot be converted must
        // leave the engine untouched.
        EXPECT_TRUE(engine->calls().isEmpty()) << c.what << " " << name.constData();
        continue;
      }
      ASSERT_EQ(engine->calls().size(), 1) << c.what << " " << name.constData();
      const QVariantList& seen = engine->calls()[0].arguments;
      for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Kind::Variant) continue;
        // The type is compared on its own because QVariant treats equal numbers of different types
        // as equal. A 12.5 has to arrive as the qint32 12, not as a double.
        EXPECT_EQ(seen[i].typeId(), expected.typeId()) << c.what << " " << name.constData() << " argument " << i;
        EXPECT_EQ(seen[i], expected) << c.what << " " << name.constData() << " argument " << i;
      }
    }
  }
}

// A stand-in for the engine library qxdesign: records each call and fills the buffers it is
// given with exactly the bytes the test chose (as many as fit, no NUL added).
class FakeQxdesign : public QxdesignCalls {
 public:
  QStringList calls;
  // In the order name, GC, other. An entry left empty writes nothing, so the buffer keeps the
  // spaces it was filled with.
  QByteArray fontNames[3];
  QByteArray attribute;

  qint32 xpGetFirstSelect() override {
    calls << QStringLiteral("xpGetFirstSelect");
    return 301;
  }
  qint32 xpGetNextSelect(qint32 following) override {
    calls << QStringLiteral("xpGetNextSelect %1").arg(following);
    // Makes a chain of two entries: 301 leads to 302, and 302 leads to the end value 65535.
    return following == 301 ? 302 : 65535;
  }
  qint32 iGetSelectedType(qint32 entry) override {
    calls << QStringLiteral("iGetSelectedType %1").arg(entry);
    return entry == 65535 ? 0 : 40;
  }
  // Writes just four of the numbers, spread over the parameter list, so a shifted argument shows
  // and a test can see that the others keep the client's value.
  qint32 GetMetaItemInformation3(qint32 diagramType, qint32 symbolType, qint32* isArrow, qint32*, qint32* width,
                                 qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*,
                                 qint32*, qint32*, qint32* fillColor, qint32*, qint32*, qint32* fontColorOther,
                                 char* fontName, qint32 fontNameSize, char* fontNameGC, qint32 fontNameGCSize,
                                 char* fontNameOther, qint32 fontNameOtherSize) override {
    calls << QStringLiteral("GetMetaItemInformation3 %1 %2 sizes %3 %4 %5")
                 .arg(diagramType)
                 .arg(symbolType)
                 .arg(fontNameSize)
                 .arg(fontNameGCSize)
                 .arg(fontNameOtherSize);
    *isArrow = 1;
    *width = 160;
    *fillColor = 0xE0F2F1;
    *fontColorOther = 7;
    fill(fontName, fontNameSize, fontNames[0]);
    fill(fontNameGC, fontNameGCSize, fontNames[1]);
    fill(fontNameOther, fontNameOtherSize, fontNames[2]);
    return 190;
  }
  qint16 GetMetaItemInformation4(qint32 itemClass, qint32 type, qint32 owningType, qint16 attr, char* buffer,
                                 qint16 size) override {
    calls << QStringLiteral("GetMetaItemInformation4 %1 %2 %3 %4 size %5")
                 .arg(itemClass)
                 .arg(type)
                 .arg(owningType)
                 .arg(attr)
                 .arg(size);
    fill(buffer, size, attribute);
    return 3;
  }

 private:
  static void fill(char* buffer, qint32 size, const QByteArray& bytes) {
    // Copies the smaller of the two sizes, so longer bytes are cut at the buffer's end, even
    // within a character, and shorter ones leave the spaces behind them in place.
    std::memcpy(buffer, bytes.constData(), size_t(std::min<qsizetype>(size, bytes.size())));
  }
};

// Adds the library fake and starts with the program running, since the members tested here all
// call CheckRunning first.
class IQXImfLibraryTest : public IQXImfTest {
 protected:
  void SetUp() override {
    IQXImfTest::SetUp();
    previous = setQxdesignCalls(library);
    state().gAppRunning = true;
  }
  void TearDown() override {
    // Puts back the calls that were installed before, so the fake does not stay in place for later
    // tests.
    setQxdesignCalls(previous);
    IQXImfTest::TearDown();
  }
  std::shared_ptr<FakeQxdesign> library = std::make_shared<FakeQxdesign>();
  std::shared_ptr<QxdesignCalls> previous;
};

TEST_F(IQXImfLibraryTest, ProductIniFileNameIsEmptyAndZeroWithoutAnyCall) {
  // The limit has no effect on this member: no room, a usual size and a negative size all give the
  // same answer.
  for (const qint32 max : {0, 81, -1}) {
    QString name = QStringLiteral("old.ini");
    EXPECT_EQ(imf->QXGetProductIniFileName(name, max), 0) << max;
    EXPECT_EQ(name, QString()) << max;
  }
  EXPECT_TRUE(engine->calls().isEmpty());
  EXPECT_TRUE(library->calls.isEmpty());
}

TEST_F(IQXImfLibraryTest, FontNamesComeFromThirtyTwoByteBuffersCutAtTheFirstNulOrAWholeCharacter) {
  // The length is given because the constructor would otherwise stop at the first NUL. The text
  // after that NUL must not appear in the result.
  library->fontNames[0] = QByteArray("Arial\0garbage after the end", 28);
  // 30 bytes and the two of the accented letter make exactly 32, which read back as 31 characters.
  library->fontNames[1] = QByteArray(30, 'x') + "\xC3\xA9";           // fills the buffer, no NUL
  // 31 bytes and three more make 34. The buffer takes the first of the euro sign's three bytes,
  // and that incomplete character must be dropped, leaving 31 letters.
  library->fontNames[2] = QByteArray(31, 'y') + "\xE2\x82\xAC";       // the euro sign does not fit
  qint32 longs[18] = {};
  // A mark in each number, so that those the library does not write can be told from those it
  // does.
  std::fill(std::begin(longs), std::end(longs), 99);
  // Longer than the buffer and with a NUL inside, so the result would show it if the client's old
  // text were reused.
  const QString before = QString(100, u'q') + QChar(0) + QStringLiteral("tail");
  QString name = before, gc = before, other = before;
  const qint32 rc = imf->QXGetMetaItemInformation3(
      3, 40, longs[0], longs[1], longs[2], longs[3], longs[4], longs[5], longs[6], longs[7], longs[8], longs[9],
      longs[10], longs[11], longs[12], longs[13], longs[14], longs[15], longs[16], longs[17], name, gc, other);
  EXPECT_EQ(rc, 190);  // the library's result
  EXPECT_EQ(library->calls, QStringList{"GetMetaItemInformation3 3 40 sizes 32 32 32"});
  EXPECT_TRUE(engine->calls().isEmpty());
  EXPECT_EQ(name, "Arial");
  EXPECT_EQ(gc, QString(30, u'x') + QChar(0xE9));
  EXPECT_EQ(other, QString(31, u'y'));
  // The numbers are the client's own variables, written by the library.
  EXPECT_EQ(longs[0], 1);
  EXPECT_EQ(longs[2], 160);
  EXPECT_EQ(longs[14], 0xE0F2F1);
  EXPECT_EQ(longs[17], 7);
  EXPECT_EQ(longs[1], 99);
}

// The fake has no font names set here, so it copies no bytes, and the result shows what the
// buffers held before the call: spaces, and not the client's old "x".
TEST_F(IQXImfLibraryTest, FontNamesTheLibraryLeavesAloneAreThirtyTwoSpaces) {
  qint32 v[18] = {};
  QString name = QStringLiteral("x"), gc, other;
  imf->QXGetMetaItemInformation3(1, 40, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                 v[12], v[13], v[14], v[15], v[16], v[17], name, gc, other);
  EXPECT_EQ(name, QString(32, u' '));
  EXPECT_EQ(other, QString(32, u' '));
}

TEST_F(IQXImfLibraryTest, AttributeTextComesFromABufferOfTheMaximumSize) {
  struct AttributeCase {
    qint16 max;
    QByteArray written;
    QString expected;
  };
  // In the second case a buffer of 4 takes "ab" and two of the euro sign's three bytes, so "ab"
  // remains. In the first, the text ends at the NUL after "T".
  const QList<AttributeCase> cases = {
      {5, QByteArray("T\0zzz", 5), QStringLiteral("T")},
      {4, QByteArray("ab\xE2\x82\xAC", 5), QStringLiteral("ab")},  // no half euro sign
      {3, QByteArray("abc"), QStringLiteral("abc")},                  // no NUL: the whole buffer
  };
  for (const AttributeCase& c : cases) {
    library->calls.clear();
    library->attribute = c.written;
    QString text = QStringLiteral("before");
    // The 3 is the fake's fixed answer, handed on as it is; it is not the length of the text.
    EXPECT_EQ(imf->QXGetMetaItemInformation4(2, 40, 0, 13, text, c.max), 3) << c.max;
    EXPECT_EQ(text, c.expected) << c.max;
    EXPECT_EQ(library->calls, QStringList{QStringLiteral("GetMetaItemInformation4 2 40 0 13 size %1").arg(c.max)});
  }
  // No room: no call, the text as it was, 0.
  library->calls.clear();
  for (const qint16 max : {qint16(0), qint16(-5)}) {
    QString text = QStringLiteral("kept");
    EXPECT_EQ(imf->QXGetMetaItemInformation4(2, 40, 0, 13, text, max), 0) << max;
    EXPECT_EQ(text, "kept") << max;
  }
  EXPECT_TRUE(library->calls.isEmpty());
  EXPECT_TRUE(engine->calls().isEmpty());
}

// Follows the fake's chain from 301 through 302 to 65535, then asks for the type of that end value
// and gets 0. Neither end value may become an error or be changed on the way.
TEST_F(IQXImfLibraryTest, SelectionWalkAsksTheLibraryAndKeepsItsSentinels) {
  QVariantList none;
  EXPECT_EQ(qx::com::call(imf, "QXGetLastSelected", none).toInt(), 301);
  QVariantList second{301}, past{302}, type{302}, noType{65535};
  EXPECT_EQ(qx::com::call(imf, "QXGetPrevSelected", second).toInt(), 302);
  EXPECT_EQ(qx::com::call(imf, "QXGetPrevSelected", past).toInt(), 65535);
  EXPECT_EQ(qx::com::call(imf, "QXGetSelectedType", type).toInt(), 40);
  EXPECT_EQ(qx::com::call(imf, "QXGetSelectedType", noType).toInt(), 0);
  EXPECT_EQ(library->calls, QStringList({"xpGetFirstSelect", "xpGetNextSelect 301", "xpGetNextSelect 302",
                                         "iGetSelectedType 302", "iGetSelectedType 65535"}));
  EXPECT_TRUE(engine->calls().isEmpty());
}

}  // namespace
}  // namespace qx::main::test
