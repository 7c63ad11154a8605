// The IQXImf members that do more than forward, over the recording engine fake: the network
// lock by name, command 164, the exported file's times, the enterprise-manager object forms
// over the engine's object table, and the view browser's delete.
#include "main/imf/IQXImf.h"
#include "main/imf/tests/IQXImfTestSupport.h"
#include "main/tests/MainTestSupport.h"

#include "main/infrastructure/EngineCalls.h"
#include "main/tests/StandInShell.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "testsupport/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using qx::com::ComError;
using qx::engine::EngineState;
using qx::engine::IME_OK;
using qx::engine::IME_UNKNOWNOBJECT;
using qx::engine::RecordingImfEngine;

namespace qx::main::test {
namespace {

// The cast matters because error numbers are compared as signed 32-bit values: 0x80040400 does not
// fit a positive qint32 and becomes -2147220480.
constexpr qint32 kNotRunning = qint32(0x80040400u);

// The shell as far as these members reach it: the open command and the pane clearing are
// recorded; everything else is not called here.
class FakeShell final : public StandInShell {
 public:
  FakeShell() { strict = true; }
  // Names are appended in call order. Tests that loop over cases must clear the list themselves,
  // or one case's entries would show up in the next.
  QStringList calls;

  void OpenEncyclopediaCommand() override { calls << QStringLiteral("OpenEncyclopediaCommand"); }
  void ClearPanesForDeletedObject() override { calls << QStringLiteral("ClearPanesForDeletedObject"); }
};

// Fixture that puts the object under test between two recorders: the fake shell above it and the
// fake engine below it. Both are set up before CreateIQXImf runs. Tests then script an engine
// answer, call a member by name through qx::com::call, and compare the result, the arguments and
// both recordings.
class IQXImfOwnBodiesTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // The shell is installed process-wide, so the earlier one is kept and TearDown puts it back
    // for later tests.
    previousShell = setShellCalls(shell);
    // The factory stores the fake in the fixture before handing it out, so the tests script and
    // inspect the very instance that the factory supplied.
    registerImfEngine([this] {
      imfEngine = qx::com::makePtr<RecordingImfEngine>();
      return qx::com::Ptr<qx::com::Object>(imfEngine);
    });
    imf = CreateIQXImf();
    // This also proves that the factory has already run by the time CreateIQXImf returns. The
    // tests dereference imfEngine without checking it.
    ASSERT_TRUE(imfEngine);
  }
  void TearDown() override {
    // The object under test goes first, while the engine state and the shell it worked with are
    // still in place.
    imf.reset();
    EngineState::instance().reset();
    setShellCalls(previousShell);
    MainTest::TearDown();
  }

  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
  std::shared_ptr<ShellCalls> previousShell;
  // Must stay declared before busy: members are initialised in declaration order, and busy is
  // given this list's address.
  QStringList journal;
  BusyNoticeRecorder busy{&journal};
  qx::com::Ptr<RecordingImfEngine> imfEngine;
  qx::com::Ptr<IQXImf> imf;
};

TEST_F(IQXImfOwnBodiesTest, NetworkLockPassesEverythingByNameAndKeepsTheClientsInputs) {
  state().gAppRunning = true;
  // The engine writes every argument, the by-value ones included, and answers 100.
  imfEngine->answer("QXNetworkLock", [](QVariantList& a) {
    // Each written number carries its position, 900 + i, so a value that lands in the wrong
    // argument is recognisable. The outputs at 5, 6 and 7 therefore come back as 905, 906 and 907,
    // while the writes to 0 to 4 must not be seen by the client.
    for (int i = 0; i < a.size(); ++i) a[i] = (i == 0 || i == 4) ? QVariant(QStringLiteral("engine")) : QVariant(900 + i);
    return qint32(100);
  });
  QVariantList args{"C:\\ency", -1, 2, 77, "AUDIT", 1, 2, 3};
  const QVariant result = qx::com::call(imf, "QXNetworkLock", args);
  // The type is checked separately because toInt() would also accept a result of another type that
  // converts to 100.
  EXPECT_EQ(result.metaType(), QMetaType::fromType<qint32>());
  EXPECT_EQ(result.toInt(), 100);
  // The engine got the client's values...
  ASSERT_EQ(imfEngine->calls().size(), 1);
  EXPECT_EQ(imfEngine->calls()[0].arguments,
            QVariantList({"C:\\ency", -1, 2, 77, "AUDIT", 1, 2, 3}));
  // ...its writes reached only the three outputs.
  EXPECT_EQ(args, QVariantList({"C:\\ency", -1, 2, 77, "AUDIT", 905, 906, 907}));
}

TEST_F(IQXImfOwnBodiesTest, NetworkLockBeforeStartUpRaisesAndCallsNothing) {
  QVariantList args{"p", 1, 0, 0, "a", 5, 6, 7};
  // The copy lets the last check show that a refused call leaves even the three output arguments
  // at 5, 6 and 7.
  const QVariantList before = args;
  try {
    qx::com::call(imf, "QXNetworkLock", args);
    // Reached only when the call returns normally. ADD_FAILURE does not end the test, so the
    // checks after the try block still run.
    ADD_FAILURE() << "did not raise";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), kNotRunning);
  }
  EXPECT_TRUE(imfEngine->calls().isEmpty());
  EXPECT_EQ(args, before);
}

struct CommandCase {
  qint32 command;
  QStringList engineCalls;  // what the engine sees
  QStringList shellCalls;   // what the shell runs
  qint32 result;
};

// Each command is tried twice, first refused and then accepted, which shows that the running check
// comes before the choice between shell and engine. Command 164 then yields IME_OK with no engine
// call, while 310 yields the engine's own 21 with no shell call.
TEST_F(IQXImfOwnBodiesTest, CommandOneSixtyFourOpensTheEncyclopediaInTheShellOthersGoToTheEngine) {
  const QList<CommandCase> cases = {
      {164, {}, {"OpenEncyclopediaCommand"}, IME_OK},
      {310, {"QXExecuteMenuCommand"}, {}, 21},
  };
  // Set once for both cases: the clear() inside the loop drops the recorded calls, but the
  // scripted answer has to survive it for 310 to return 21.
  imfEngine->answer("QXExecuteMenuCommand", 21);
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.command);
    // Before start-up: the running error, nothing run.
    state().gAppRunning = false;
    // Both recordings are emptied before the refused call, and since that call must record
    // nothing, the accepted call below starts from empty lists too.
    imfEngine->clear();
    shell->calls.clear();
    try {
      qx::com::call(imf, "QXExecuteMenuCommand", {c.command});
      ADD_FAILURE() << "did not raise";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), kNotRunning);
    }
    EXPECT_TRUE(imfEngine->calls().isEmpty());
    EXPECT_TRUE(shell->calls.isEmpty());
    // Running.
    state().gAppRunning = true;
    EXPECT_EQ(qx::com::call(imf, "QXExecuteMenuCommand", {c.command}).toInt(), c.result);
    EXPECT_EQ(imfEngine->members(), c.engineCalls);
    EXPECT_EQ(shell->calls, c.shellCalls);
    // Command 164 leaves the engine's list empty, so the first entry may be read only after this
    // check.
    if (!imfEngine->calls().isEmpty()) {
      EXPECT_EQ(imfEngine->calls()[0].arguments, QVariantList{c.command});
    }
  }
}

TEST_F(IQXImfOwnBodiesTest, UngatedMembersReachTheEngineBeforeStartUp) {
  // The whole test rests on this precondition; with the flag set, a gated member would pass the
  // loop as well.
  ASSERT_FALSE(state().gAppRunning);
  const QList<QPair<const char*, QVariantList>> ungated = {
      {"QXGetQXFont", {5, "", 200, 0}},
      {"QXGetWordStyleName", {1, "", 80}},
      {"QXGetEnterpriseManagerReferenceAsLong", {"conn", 0}},
      {"QXGetEnterpriseManagerReferenceExAsLong", {"conn", 1, 0}},
      {"QXGetZWEnterpriseManagerReferenceAsLong", {"conn", "user", 0}},
  };
  for (const auto& [member, given] : ungated) {
    imfEngine->clear();
    imfEngine->answer(member, 73);
    QVariantList args = given;
    // 73 is the scripted answer, so getting it back shows that the call went through and that its
    // result was not altered.
    EXPECT_EQ(qx::com::call(imf, member, args).toInt(), 73) << member;
    EXPECT_EQ(imfEngine->members(), QStringList{member}) << member;
  }
  imfEngine->clear();
  // The counterexample: a member with the running check raises in the same state, so the passes
  // above do not come from a check that is switched off altogether.
  QVariant count = 0;
  EXPECT_THROW(qx::com::call(imf, "QXGetMetaDataMaxClass", {qx::com::byRef(count)}), ComError);
  EXPECT_TRUE(imfEngine->calls().isEmpty());
}

// An object form: the member, its Long companion, and its arguments (the object variable last).
struct ObjectForm {
  const char* member;
  const char* companion;
  QVariantList args;
  QVariantList companionArgs;  // what the companion receives, the number last
};

// The companion takes one argument more than the form's own inputs: a number that starts at 0 and
// that the engine fills in. The Ex form's True arrives as -1, the numeric value of a Variant True.
const QList<ObjectForm> kObjectForms = {
    {"QXGetEnterpriseManagerReference", "QXGetEnterpriseManagerReferenceAsLong", {"conn"}, {"conn", 0}},
    {"QXGetEnterpriseManagerReferenceEx", "QXGetEnterpriseManagerReferenceExAsLong", {"conn", true}, {"conn", -1, 0}},
    {"QXGetZWEnterpriseManagerReference", "QXGetZWEnterpriseManagerReferenceAsLong", {"conn", "user"},
     {"conn", "user", 0}},
};

struct NumberCase {
  const char* what;
  qint32 result;  // the companion's result
  int number;     // 0: none; 1: the catalog's number in the table; -1: a number the table lacks
  qint32 expected;
  bool takesObject;
};

// In the first row the engine fails with 102 and still supplies a valid number, so the row shows
// that the result is looked at before the number. The third row is the one where the engine
// reports success and the member itself turns that into IME_UNKNOWNOBJECT.
const QList<NumberCase> kNumberCases = {
    {"engine failure", 102, 1, 102, false},
    {"number 0", IME_OK, 0, IME_OK, false},
    {"unknown number", IME_OK, -1, IME_UNKNOWNOBJECT, false},
    {"known number", IME_OK, 1, IME_OK, true},
};

TEST_F(IQXImfOwnBodiesTest, ObjectFormsTurnTheCompanionsNumberIntoTheTablesObject) {
  const qx::com::Ptr<qx::com::Object> catalog = qx::com::makePtr<qx::com::Object>();  // the catalog object
  const qint32 known = EngineState::instance().addObject(catalog);
  ASSERT_NE(known, 0);
  // The number after the only one added here; the next check makes sure that the table really has
  // no object for it.
  const qint32 unknown = known + 1;
  ASSERT_FALSE(EngineState::instance().objectOf(unknown));
  const qx::com::Ptr<qx::com::Object> previous = qx::com::makePtr<qx::com::Object>();  // what the client's variable held
  for (const ObjectForm& form : kObjectForms) {
    for (const NumberCase& c : kNumberCases) {
      SCOPED_TRACE(std::string(form.member) + ": " + c.what);
      const qint32 number = c.number == 0 ? 0 : c.number > 0 ? known : unknown;
      imfEngine->clear();
      imfEngine->answer(form.companion, [&c, number](QVariantList& a) {
        // Written in the failing case too, so that a member which ignored the result would wrongly
        // deliver the catalog.
        a.last() = number;
        return c.result;
      });
      QVariantList args = form.args;
      // The variable starts with another object rather than Nothing. That way the cases that
      // deliver nothing can show that the client's old reference is left alone.
      args << qx::com::toVariant(previous);
      // Taken anew in each round, so the check measures only the reference that this one call
      // adds.
      const int refsBefore = catalog->refCount();
      // No running check: before start-up.
      EXPECT_EQ(qx::com::call(imf, form.member, args).toInt(), c.expected);
      EXPECT_EQ(imfEngine->members(), QStringList{form.companion});
      EXPECT_EQ(imfEngine->calls()[0].arguments, form.companionArgs);
      const QObject* held = qx::com::toObjectRef(args.last()).get();
      EXPECT_EQ(held, c.takesObject ? static_cast<QObject*>(catalog.get()) : previous.get());
      // Exactly one more reference when the object is delivered, the one held by args. A higher
      // count would mean a leaked reference, an unchanged one that the client holds the object
      // without owning a share.
      EXPECT_EQ(catalog->refCount(), refsBefore + (c.takesObject ? 1 : 0));
      args.clear();
      EXPECT_EQ(catalog->refCount(), refsBefore);  // the client's reference was its own
    }
  }
}

TEST_F(IQXImfOwnBodiesTest, ExObjectFormConvertsItsReloadFlagAsVariantToLong) {
  // Covers the conversions a client may rely on: True is -1 and not 1, an empty Variant is 0,
  // numeric text is read as a number, and 2.5 becomes 2 and not 3.
  const QList<QPair<QVariant, qint32>> flags = {{true, -1}, {false, 0}, {QVariant(), 0}, {"1", 1}, {2.5, 2}};
  imfEngine->answer("QXGetEnterpriseManagerReferenceExAsLong", 0);
  for (const auto& [flag, passed] : flags) {
    imfEngine->clear();
    QVariantList args{"conn", flag, qx::com::nothing()};
    EXPECT_EQ(qx::com::call(imf, "QXGetEnterpriseManagerReferenceEx", args).toInt(), IME_OK);
    ASSERT_EQ(imfEngine->calls().size(), 1);
    EXPECT_EQ(imfEngine->calls()[0].arguments[1], QVariant(passed)) << flag.toString().toStdString();
    // The scripted answer writes no number, so the companion's 0 stays and the object variable
    // must remain Nothing.
    EXPECT_TRUE(qx::com::isNothing(args[2]));
  }
  // A flag that is no number: type mismatch, and the engine is not called.
  imfEngine->clear();
  QVariantList args{"conn", "yes", qx::com::nothing()};
  try {
    qx::com::call(imf, "QXGetEnterpriseManagerReferenceEx", args);
    ADD_FAILURE() << "did not raise";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), qx::com::TypeMismatch);
  }
  EXPECT_TRUE(imfEngine->calls().isEmpty());
}

struct DeleteCase {
  const char* what;
  qint32 ddId;
  qint32 result;
  bool clears;
};

TEST_F(IQXImfOwnBodiesTest, ViewBrowserDeleteClearsThePanesOnlyForThePendingSelectionAndOnlyOnSuccess) {
  state().gAppRunning = true;
  state().gPendingSelection.Id = 4711;
  const QList<DeleteCase> cases = {
      {"pending item deleted", 4711, IME_OK, true},
      {"another item deleted", 4712, IME_OK, false},
      {"pending item, engine failed", 4711, 74, false},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.what);
    shell->calls.clear();
    imfEngine->clear();
    imfEngine->answer("QXViewBrowserDeleteObject", [&c](QVariantList& a) {
      // Written whatever the result, so the check for 9 below also shows that the output reaches
      // the client when the engine answers 74.
      a[4] = 9;
      return c.result;
    });
    QVariantList args{3, 12, c.ddId, "Customer", 0};
    EXPECT_EQ(qx::com::call(imf, "QXViewBrowserDeleteObject", args).toInt(), c.result);
    EXPECT_EQ(imfEngine->calls().size(), 1);
    EXPECT_EQ(args[4].toInt(), 9);
    EXPECT_EQ(shell->calls, c.clears ? QStringList{"ClearPanesForDeletedObject"} : QStringList());
  }
}

// The file's modification and access times, in seconds since the epoch.
QPair<qint64, qint64> timesOf(const QString& path) {
  // A new QFileInfo for each call, because the class caches what it has read and a kept one could
  // report old times.
  const QFileInfo fi(path);
  return {fi.lastModified().toSecsSinceEpoch(), fi.lastRead().toSecsSinceEpoch()};
}

// Writes the file and dates both its times back to 2001.
void writeOldFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  // ASSERT_ macros return from the function they stand in, which is why this helper returns void.
  // A failure here ends the helper, not the test that called it.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  // Flushed before the times are set; data still in the buffer would be written later and move the
  // modification time forward again.
  ASSERT_TRUE(f.flush());
  const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
  ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileAccessTime));
}

TEST_F(IQXImfOwnBodiesTest, FileExportStampsTheOutputOnlyAfterSuccess) {
  state().gAppRunning = true;
  const QString out = qx::test::testRoot() + QStringLiteral("/export.dgx");
  struct ExportCase {
    qint32 result;
    bool stamped;
  };
  for (const ExportCase c : {ExportCase{IME_OK, true}, ExportCase{205, false}}) {
    SCOPED_TRACE(c.result);
    // The engine writes the file with old times, then answers.
    imfEngine->answer("QXFileExport", [&c, &out](QVariantList&) {
      writeOldFile(out, "exported");
      return c.result;
    });
    // Read before the call, so the stamp may lie slightly later. The tolerance of 2 seconds covers
    // the call itself and the rounding to whole seconds.
    const qint64 called = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(qx::com::call(imf, "QXFileExport", {"Diagrams\\A.dgx", out}).toInt(), c.result);
    // Read before the file is opened below, since reading the content may itself change the access
    // time.
    const auto [modified, accessed] = timesOf(out);
    if (c.stamped) {
      EXPECT_LE(qAbs(modified - called), 2);
      EXPECT_LE(qAbs(accessed - called), 2);
    } else {
      EXPECT_EQ(modified, 1000000000);
      EXPECT_EQ(accessed, 1000000000);
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "exported");  // the stamp leaves the content alone
  }
  // Success without a file at the path: nothing is made there.
  QFile::remove(out);
  // Replaces the answer that wrote the file, so a file found afterwards could come only from the
  // stamping step.
  imfEngine->answer("QXFileExport", 0);
  EXPECT_EQ(qx::com::call(imf, "QXFileExport", {"Diagrams\\A.dgx", out}).toInt(), IME_OK);
  EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
}  // namespace qx::main::test
