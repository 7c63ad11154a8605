// Application: the three roles and the client registry, the running gate and Interface, the
// delayed automatic open, the internal data, the engine pass-throughs and the Kestor
// credentials.
#include "main/objectmodel/tests/ApplicationFixture.h"
#include "main/macros/MacroProject.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/objectmodel/ClientRegistry.h"
#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/startup/EndMain.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Identity.h"
#include "platform/win/Registry.h"
#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <vector>

namespace qx::main::test {
namespace {

using qx::com::byRef;
using qx::com::call;
using qx::com::ComError;
using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;

// The registry's keys are the identity numbers in decimal, so this text can be compared with
// ClientKeys() directly.
QString id(const Ptr<Application>& app) { return QString::number(app->identity()); }

// The base of the COM error numbers for an object's own errors. Its low 16 bits are zero, so a
// small code can be put in with a bitwise or: 1025 (0x401) gives 0x80040401.
constexpr qint32 kObjectError = qint32(0x80040000u);

// ---- roles and the client registry ----------------------------------------------------------

TEST_F(ApplicationTest, EachRoleIsLoggedRegisteredAndNetted) {
  // The first two flags set the scene and the rest is expected. The net is the installed exception
  // handling: a main instance brings it and takes it away, a client does neither, which is why the
  // third case never has one.
  struct Case {
    const char* name;
    bool mainExists;
    bool creatingMain;
    const char* logLine;
    bool registered;
    bool initiator;
    bool netAfterCreation;
    bool netAfterRelease;
  };
  const Case cases[] = {
      {"a client while the main Application exists", true, false,
       "Extern reference to QX initializing - another external reference - ", true, false, true, true},
      {"the main Application while start-up creates it", false, true, "Main Application object initializing - ", false,
       false, true, false},
      {"the client whose creation started the process", false, false,
       "Extern reference to QX initializing - This ref started our application - ", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState& s = state();
    // Returns to a process without a main Application. The starter's number has to be reset by
    // hand, because it outlives the starter, and the net is removed in case an earlier round left
    // it.
    objectModelState().gApplication = nullptr;
    s.gInitiatorRef = 0;
    RemoveExceptionHandling();
    if (c.mainExists) makeMainApplication();
    // Checks the starting point: the net is there exactly when a main instance was made, so the
    // later checks show what the new instance itself changed.
    ASSERT_EQ(exceptionHandlingInstalled(), c.mainExists);
    // The flag is raised only around this one creation. Left on, it would make the next instance
    // pass for the main one as well.
    s.gCreatingMainApplication = c.creatingMain;
    Ptr<Application> app = newApplication();
    s.gCreatingMainApplication = false;

    EXPECT_TRUE(log().contains(QLatin1String(c.logLine) + id(app))) << log().toStdString();
    EXPECT_EQ(ClientKeys(), c.registered ? QStringList{id(app)} : QStringList());
    if (c.registered) EXPECT_EQ(FindClient(id(app)), app);
    EXPECT_EQ(s.gInitiatorRef, c.initiator ? qint64(app->identity()) : 0);
    EXPECT_EQ(exceptionHandlingInstalled(), c.netAfterCreation);
    // The empty check comes first, since last() must not be called on an empty list.
    EXPECT_FALSE(imfs.isEmpty() || !imfs.last()) << "every instance gets an IQXImf object";

    // The number is read now because the log is checked for it after the instance has gone.
    const quint32 number = app->identity();
    // A QPointer does not own the object and turns null when it is destroyed, so it can witness
    // the end of the IQXImf object.
    const QPointer<IQXImf> imf = imfs.last();
    // Drops the last reference, so the destructor has run when the next line begins.
    app = nullptr;
    EXPECT_TRUE(ClientKeys().isEmpty());
    EXPECT_TRUE(imf.isNull()) << "the IQXImf object goes with its instance";
    // Only the first case ends with this plain text; the starter's line has an addition, which the
    // test of the release order checks.
    if (c.mainExists)
      EXPECT_TRUE(log().contains(QStringLiteral("Extern reference to QX terminating - %1").arg(number)));
    // In the first case the main instance is still held by gApplication, so the net stays. In the
    // second the released instance was the main one itself.
    EXPECT_EQ(exceptionHandlingInstalled(), c.netAfterRelease) << "only the main instance's end removes the net";
  }
}

TEST_F(ApplicationTest, TheMainInstanceIsNeverRegisteredAndItsEndRemovesTheNet) {
  makeMainApplication();
  ASSERT_TRUE(exceptionHandlingInstalled());
  {
    // This reference must end with the inner block. If it lived on, clearing gApplication further
    // down would not release the main instance and the net would still be there.
    const auto main = qx::com::ptrCast<Application>(objectModelState().gApplication);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->role(), Application::Role::Main);
  }
  EXPECT_TRUE(ClientKeys().isEmpty());
  // A picture export or a client releasing its Application leaves the net in place.
  newApplication();
  // The result of newApplication() is not kept, so that client was created and released within the
  // one statement above.
  EXPECT_TRUE(exceptionHandlingInstalled());
  objectModelState().gApplication = nullptr;
  EXPECT_FALSE(exceptionHandlingInstalled());
}

TEST_F(ApplicationTest, ReleasesInAnyOrderLeaveTheRegistryExact) {
  // The starter comes first, then start-up's main instance, then three more clients.
  Ptr<Application> starter = newApplication();
  // Made second on purpose: the starter is the client that comes when there is no main instance
  // yet.
  makeMainApplication();
  std::vector<Ptr<Application>> clients{newApplication(), newApplication(), newApplication()};
  const QString a = id(clients[0]), b = id(clients[1]), c = id(clients[2]), st = id(starter);
  // Keys come in the order of registration, and the main instance leaves no gap between the
  // starter and the three clients.
  EXPECT_EQ(ClientKeys(), QStringList({st, a, b, c}));
  EXPECT_EQ(QSet<QString>({st, a, b, c}).size(), 4) << "identity numbers differ";

  // An entry from the middle goes first, to show that the order of the others is kept.
  clients[1] = nullptr;
  EXPECT_EQ(ClientKeys(), QStringList({st, a, c}));
  const quint32 starterNumber = starter->identity();
  starter = nullptr;
  EXPECT_EQ(ClientKeys(), QStringList({a, c}));
  EXPECT_TRUE(log().contains(
      QStringLiteral("Extern reference to QX terminating - This ref started our application - %1").arg(starterNumber)));
  EXPECT_TRUE(log().contains(QStringLiteral("Extern reference to QX terminating - ") + b));
  EXPECT_EQ(state().gInitiatorRef, qint64(starterNumber)) << "kept after the starter has gone";

  // A client released after the main instance still takes its entry with it.
  objectModelState().gApplication = nullptr;
  // Drops the two clients still held; the slot in the middle is already null. Their entries must
  // go even though no main instance is left.
  clients.clear();
  EXPECT_TRUE(ClientKeys().isEmpty());
}

TEST_F(ApplicationTest, AWalkOverTheClientsSurvivesHandlersThatReleaseOrCreateInstances) {
  makeMainApplication();
  std::vector<Ptr<Application>> clients{newApplication(), newApplication(), newApplication()};
  const QString first = id(clients[0]);
  Ptr<Application> madeDuringWalk;
  QStringList visited;
  // Traced through: the walk starts with three clients, the first visit releases two and adds one,
  // so visited holds one number while the registry afterwards holds two.
  ForEachClient([&](const Ptr<Application>& app) {
    visited << QString::number(app->identity());
    if (visited.size() == 1) {
      // The first client's handler releases the two others and makes a new one.
      clients[1] = nullptr;
      clients[2] = nullptr;
      madeDuringWalk = newApplication();
    }
  });
  EXPECT_EQ(visited, QStringList{first}) << "released instances are not reached, new ones wait for the next walk";
  EXPECT_EQ(ClientKeys(), QStringList({first, id(madeDuringWalk)}));
  // An instance that is ending is not handed out, although its entry is still there.
  struct Ending : Application {
    // Built directly and not through newApplication(), so that the test controls both the
    // registration and the moment of unregistering.
    Ending() : Application(nullptr) {}
    // Points to a variable of the test, because the object no longer exists when the result is
    // read.
    bool* handedOut = nullptr;
    // Looks itself up while its registry entry still stands but its last reference has gone. A
    // pointer handed out now would refer to an object already being destroyed, so FindClient has
    // to answer null; the entry is removed only after that look.
    ~Ending() override {
      *handedOut = bool(FindClient(ClientKey(identity())));
      UnregisterClient(identity());
    }
  };
  // Starts as true, so the final check holds only if the destructor ran and was given nothing.
  bool handedOut = true;
  {
    auto ending = qx::com::makePtr<Ending>();
    ending->handedOut = &handedOut;
    RegisterClient(ending->identity(), ending.get());
    // Shows that the entry does work while the object lives; without this the null answer in the
    // destructor would prove little.
    EXPECT_EQ(FindClient(ClientKey(ending->identity())), ending);
  }
  EXPECT_FALSE(handedOut);
}

// ---- the running gate and Interface --------------------------------------------------------

TEST_F(ApplicationTest, InterfaceHandsOutTheInstancesIQXImfUnderItsOneName) {
  Ptr<Application> app = newApplication();
  struct Case {
    const char* name;
    bool running;
    qint32 error;  // 0: the instance's IQXImf object
    const char* source;
  };
  // The name is compared without regard to case but in full. The last case has both a wrong name
  // and a program that is not running, and expects 1024, so the running check comes before the
  // name check.
  const Case cases[] = {
      {"IQXImf", true, 0, nullptr},
      {"iqximf", true, 0, nullptr},
      {"IqXiMF", true, 0, nullptr},
      {"iqximf2", true, 1025, "Application.Interface"},
      {"", true, 1025, "Application.Interface"},
      {"IQXImf", false, 1024, "Application.CheckRunning"},
      {"other", false, 1024, "Application.CheckRunning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.running ? " running" : " not running"));
    state().gAppRunning = c.running;
    if (c.error == 0) {
      // Two calls are made so that an implementation that builds a new object per call would be
      // noticed.
      const QVariant first = call(app, "Interface", {QString::fromLatin1(c.name)});
      const QVariant second = call(app, "Interface", {QString::fromLatin1(c.name)});
      EXPECT_EQ(qx::com::toObjectRef(first).get(), imfs.last().data());
      EXPECT_EQ(qx::com::toObjectRef(second).get(), imfs.last().data()) << "the same object every time";
      continue;
    }
    try {
      call(app, "Interface", {QString::fromLatin1(c.name)});
      // Reached only when the call came back without raising, which would otherwise look like
      // success.
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      // For 1024 this is 0x80040400, for 1025 it is 0x80040401.
      EXPECT_EQ(e.number(), kObjectError | c.error);
      EXPECT_EQ(e.source(), ProductName() + u'.' + QLatin1String(c.source));
      EXPECT_EQ(e.description(), LocalString(c.error == 1024 ? 101 : 100));
      // Guards the line above: with no text loaded, both sides of that comparison could be empty
      // and still agree.
      EXPECT_FALSE(e.description().isEmpty());
    }
  }
}

// ---- the delayed automatic open ------------------------------------------------------------

TEST_F(ApplicationTest, TheStarterOpensTheLastEncyclopediaOnceAfterStartUp) {
  const QString folder = installFolder() + u'/';
  struct Case {
    const char* name;
    bool askedByStarter;
    bool fullyStarted;
    bool pending;
    bool reopenAnswer;
    QStringList opens;
    bool encyclopedia;  // the getter answers the opened encyclopedia
    bool pendingAfter;
  };
  // The opens column lists the calls in order. The folder is passed with its final slash, and the
  // second open follows only when the first answered false.
  const Case cases[] = {
      {"before start-up has fully finished", true, false, true, true, {}, false, true},
      {"after it: the last encyclopedia", true, true, true, true, {"Reopen " + folder}, true, false},
      {"no last encyclopedia: the open with the start-up arguments", true, true, true, false,
       {"Reopen " + folder, "Open " + folder}, true, false},
      {"another client", false, true, true, true, {}, false, true},
      {"nothing pending", true, true, false, true, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState& s = state();
    // The former main instance has to go first; otherwise the instance made next would be an
    // ordinary client and not the starter.
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    Ptr<Application> starter = newApplication();
    makeMainApplication();
    Ptr<Application> other = newApplication();
    // Set only after the three instances exist, so that just the getter below can act on these
    // flags.
    s.gFullyStarted = c.fullyStarted;
    s.gPendingEncyclopediaOpen = c.pending;
    opens->calls.clear();
    opens->reopenAnswer = c.reopenAnswer;
    // A new object per case, so the pointer comparison cannot be satisfied by an encyclopedia from
    // an earlier round.
    opens->opened = qx::com::makePtr<FakeEncyclopedia>();

    Ptr<Application> asking = c.askedByStarter ? starter : other;
    const qx::com::ObjectRef ency = qx::com::toObjectRef(qx::com::get(asking, "Encyclopedia"));
    EXPECT_EQ(opens->calls, c.opens);
    EXPECT_EQ(ency.get(), c.encyclopedia ? opens->opened.get() : nullptr);
    EXPECT_EQ(s.gPendingEncyclopediaOpen, c.pendingAfter);
    // The line is expected exactly when an open was tried.
    EXPECT_EQ(log().contains("Now executing the delayed autoload of ency"), !c.opens.isEmpty());
    // Asking again never opens again.
    opens->calls.clear();
    // Where the flag is still set a later request may rightly open: in the case of the other
    // client, the starter's own request would do so.
    if (!c.pendingAfter) {
      qx::com::get(asking, "Encyclopedia");
      qx::com::get(starter, "Encyclopedia");
      EXPECT_TRUE(opens->calls.isEmpty());
    }
    // The log grows from case to case, so a line written in one round would spoil the check for
    // its absence in the next.
    QFile::remove(logFileIn(installFolder()));
  }
}

TEST_F(ApplicationTest, AFailedDelayedOpenAnswersNothingAndIsNotRetried) {
  Ptr<Application> starter = newApplication();
  makeMainApplication();
  state().gFullyStarted = true;
  state().gPendingEncyclopediaOpen = true;
  opens->reopenAnswer = false;
  // With the reopen answering false, the plain open is tried too and sets gEncyclopedia to this
  // null pointer, which makes two calls and no result.
  opens->opened = nullptr;  // the open leaves no encyclopedia
  EXPECT_TRUE(qx::com::toObjectRef(qx::com::get(starter, "Encyclopedia")).isNothing());
  EXPECT_EQ(opens->calls.size(), 2);
  EXPECT_TRUE(qx::com::toObjectRef(qx::com::get(starter, "Encyclopedia")).isNothing());
  // Still two calls: the flag is used up by the attempt, not by its success.
  EXPECT_EQ(opens->calls.size(), 2);
  // An encyclopedia opened otherwise is answered and clears the flag.
  state().gPendingEncyclopediaOpen = true;
  // Set directly, without going through the opens, while the flag is raised again by hand.
  objectModelState().gEncyclopedia = qx::com::makePtr<FakeEncyclopedia>();
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(starter, "Encyclopedia")).get(), objectModelState().gEncyclopedia.get());
  EXPECT_FALSE(state().gPendingEncyclopediaOpen);
}

// ---- internal data -------------------------------------------------------------------------

class InternalDataTest : public ApplicationTest {
 protected:
  // Gives the items known values and the services engine scripted answers. The expected tables of
  // the tests below rest on these numbers, so a change here has to be carried over to them.
  void SetUp() override {
    ApplicationTest::SetUp();
    ProgramState& s = state();
    services = qx::com::makePtr<RecordingServicesEngine>();
    s.gServicesEngine = services;
    ency = qx::com::makePtr<FakeEncyclopedia>();
    ency->definitions = 70000;  // more than 16 bits hold
    ency->diagrams = 12;
    ency->SetDirectCreate(true);
    objectModelState().gEncyclopedia = ency;
    s.gQAReporting = true;
    s.gWorkspacesOn = false;
    s.gCommandLine = QStringLiteral("-log -QAReporting");
    services->answer("GetInfoText", [](QVariantList& a) {
      EXPECT_EQ(a.value(1).toInt(), 4);
      EXPECT_EQ(a.value(2).toInt(), 255);
      // Mimics a fixed text buffer: the text ends at the first null character, and what follows
      // must not reach the client. Item 7777 is therefore expected as "Sample [Main]" alone.
      a[0] = QStringLiteral("Sample [Main]") + QString(3, QChar(0)) + QStringLiteral("rest");
      return 0;
    });
    services->answer("GetItem7779", [](QVariantList& a) {
      a[0] = 4711;
      return 0;
    });
    // Gives a value together with a status other than 0, to show that both are passed on: item
    // 7780 answers 3 and still delivers -2.
    services->answer("GetItem7780", [](QVariantList& a) {
      a[0] = -2;
      return 3;
    });
    services->answer("SetItem7779", 0);
    // A status other than 0 for the setter, so that a result fixed at 0 would be noticed.
    services->answer("SetItem7780", 9);
    app = newApplication();
  }

  Ptr<RecordingServicesEngine> services;
  // Held by its own type as well as in gEncyclopedia, so that tests can change the counts and read
  // them back.
  Ptr<FakeEncyclopedia> ency;
  Ptr<Application> app;
};

TEST_F(InternalDataTest, GetAnswersEachItemOrLeavesTheOutputAlone) {
  // A text that none of the items gives, so an output left alone can be told from one that was
  // written.
  const QVariant untouched = QStringLiteral("untouched");
  struct Case {
    qint32 item;
    qint32 result;
    QVariant value;
  };
  const Case cases[] = {
      {1, 0, QVariant(qint32(70000))},
      {2, 0, QVariant(qint32(12))},
      {500, 0, QVariant::fromValue(qint16(1))},  // the Integer 1, not True
      {1000, 0, QVariant(true)},
      {7777, 0, QVariant(QStringLiteral("Sample [Main]"))},
      {7778, 0, QVariant(QStringLiteral("-log -QAReporting"))},
      {7779, 0, QVariant(qint32(4711))},
      {7780, 3, QVariant(qint32(-2))},
      {7781, 0, QVariant(false)},
      {3, -1, untouched},
      {0, -1, untouched},
      {7782, -1, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QVariant value = untouched;
    EXPECT_EQ(call(app, "GetInternalData", {c.item, byRef(value)}).toInt(), c.result);
    // The type is compared separately, because QVariant's comparison converts between numeric
    // types: the Integer 1 and True could otherwise count as equal.
    EXPECT_EQ(value.metaType(), c.value.metaType());
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(InternalDataTest, GetIntAnswersIntegersAndNoTexts) {
  struct Case {
    qint32 item;
    qint32 result;
    qint16 value;
  };
  // The Integer output has 16 bits, so 70000 arrives as 70000 - 65536 = 4464. Item 1000, a
  // Boolean, comes out as 1 and not as Visual Basic's -1. The two text items answer -1 and leave
  // the preset value.
  const Case cases[] = {
      {1, 0, qint16(70000 & 0xFFFF)}, {2, 0, 12},     {500, 0, 1},    {1000, 0, 1},    {7777, -1, -99},
      {7778, -1, -99},                {7779, 0, 4711}, {7780, 3, -2}, {7781, 0, 0},    {4, -1, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Preset to a number that no item gives, so an untouched output shows.
    QVariant value = QVariant::fromValue(qint16(-99));
    EXPECT_EQ(call(app, "GetInternalDataInt", {c.item, byRef(value)}).toInt(), c.result);
    EXPECT_EQ(value.toInt(), c.value);
  }
}

TEST_F(InternalDataTest, SetChangesOnlyTheSettableItems) {
  // Switched off first, so that the check at the end can tell that item 1000 was really set.
  ency->SetDirectCreate(false);
  struct Case {
    qint32 item;
    QVariant value;
    qint32 result;
    const char* engineMember;  // the services engine's call, with the value as a Long
  };
  // The values are deliberately of mixed types. The texts "True" and "12" and the number 7.5 have
  // to be converted on the way, the last two to a Long.
  const Case cases[] = {
      {1000, QStringLiteral("True"), 0, nullptr},
      {1, 5, -1, nullptr},
      {2, 5, -1, nullptr},
      {7777, QStringLiteral("x"), -1, nullptr},
      {7779, QStringLiteral("12"), 0, "SetItem7779"},
      {7780, 7.5, 9, "SetItem7780"},
      {9999, 1, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // Clears the recorded calls but not the scripted answers: item 7780 still gets its status 9.
    services->clear();
    // The table is const, and a by-reference argument needs a variable that can be written.
    QVariant value = c.value;
    EXPECT_EQ(call(app, "SetInternalData", {c.item, byRef(value)}).toInt(), c.result);
    if (c.engineMember) {
      // A fatal check, because the next line takes the first recorded call and needs one to be
      // there.
      ASSERT_EQ(services->members(), QStringList{QLatin1String(c.engineMember)});
      EXPECT_EQ(services->calls().first().arguments.value(0).toInt(), qx::vb::CLng(c.value));
    } else {
      EXPECT_TRUE(services->calls().isEmpty());
    }
  }
  EXPECT_TRUE(ency->GetDirectCreate()) << "item 1000 set from the text True";
  EXPECT_EQ(ency->definitions, 70000) << "item 1 is not settable";
}

TEST_F(InternalDataTest, TheInformationTextIsEmptyWhenTheEngineFails) {
  // Replaces the answer from SetUp with one that raises. The client sees neither the error nor a
  // failure status, only 0 and an empty text.
  services->answer("GetInfoText", [](QVariantList&) -> qint32 {
    qx::com::raiseError(qx::com::E_FAIL, {}, QStringLiteral("services engine"));
  });
  QVariant value = QStringLiteral("untouched");
  EXPECT_EQ(call(app, "GetInternalData", {7777, byRef(value)}).toInt(), 0);
  EXPECT_EQ(value, QString());
  // Items that need the open encyclopedia fail without one, as any use of Nothing does.
  objectModelState().gEncyclopedia = nullptr;
  try {
    call(app, "GetInternalData", {1, byRef(value)});
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    // Unlike the failing engine above, the missing encyclopedia is reported to the client as an
    // error.
    EXPECT_EQ(e.number(), qx::com::ObjectVariableNotSet);
  }
}

// ---- engine pass-throughs ------------------------------------------------------------------

TEST_F(InternalDataTest, ServicesMembersPassArgumentsAndResultsUnchanged) {
  // Each case carries both ends of one call: run acts as the client, answer acts as the engine.
  // The test compares what arrived in the engine with engineArguments and what came back with
  // outcome.
  struct Case {
    const char* name;
    std::function<QVariantList(Application*)> run;  // the client's call; its result and outputs
    const char* member;
    QVariantList engineArguments;  // as the engine got them
    std::function<qint32(QVariantList&)> answer;
    QVariantList outcome;
  };
  const Case cases[] = {
      {"SetActiveCR",
       [](Application* a) { return QVariantList{call(a, "SetActiveCR", {QStringLiteral("CR-17")})}; },
       "SetActiveCR", {QStringLiteral("CR-17"), 0}, [](QVariantList&) { return 61; }, {61}},
      {"GetRefByXml",
       [](Application* a) {
         // An input and output in one: the engine has to receive "in", and the client's variable
         // has to hold the engine's text afterwards.
         QVariant xml = QStringLiteral("in");
         const QVariant r = call(a, "GetRefByXml", {42, byRef(xml)});
         return QVariantList{r, xml};
       },
       "GetRefByXml", {42, QStringLiteral("in")},
       [](QVariantList& x) {
         x[1] = QStringLiteral("<IsReferencedBy/>");
         return 0;
       },
       {0, QStringLiteral("<IsReferencedBy/>")}},
      {"ShowPenPicker",
       [](Application* a) {
         QVariant cancel = 0, style = 0, colour = 0;
         const QVariant r =
             call(a, "ShowPenPicker", {1, 2, 0xFF, byRef(cancel), byRef(style), byRef(colour)});
         return QVariantList{r, cancel, style, colour};
       },
       "ShowPenPicker", {1, 2, 0xFF, 0, 0, 0},
       [](QVariantList& x) {
         // The outputs follow the three inputs, so they stand at positions 3 to 5. Three different
         // values show that none of them are exchanged.
         x[3] = 0;
         x[4] = 5;
         x[5] = 0x00FF00;
         return 7;
       },
       {7, 0, 5, 0x00FF00}},
      {"ShowPenPicker2 with a colour-enabled output of 5",
       [](Application* a) {
         // The Boolean output starts as False and reaches the engine as 0; in the next case it
         // starts as True and reaches it as -1.
         QVariant cancel = 0, style = 0, colour = 0, enabled = false;
         const QVariant r = call(a, "ShowPenPicker2",
                                 {1, 3, 0x10, true, byRef(cancel), byRef(style), byRef(colour), byRef(enabled)});
         return QVariantList{r, cancel, style, colour, enabled};
       },
       "ShowPenPicker2", {1, 3, 0x10, true, 0, 0, 0, 0},
       [](QVariantList& x) {
         x[4] = 1;
         x[5] = 3;
         x[6] = 0x10;
         // Neither 1 nor -1, so the expected True shows that any value other than 0 counts as
         // switched on.
         x[7] = 5;
         return 0;
       },
       {0, 1, 3, 0x10, true}},
      {"ShowPenPicker2 with the colour switched off",
       [](Application* a) {
         QVariant cancel = 0, style = 0, colour = 0, enabled = true;
         const QVariant r = call(a, "ShowPenPicker2",
                                 {0, 3, 0x10, false, byRef(cancel), byRef(style), byRef(colour), byRef(enabled)});
         return QVariantList{r, enabled};
       },
       "ShowPenPicker2", {0, 3, 0x10, false, 0, 0, 0, -1},
       [](QVariantList& x) {
         x[7] = 0;
         return 0;
       },
       {0, false}},
      {"ExecuteSimpleSearch",
       [](Application* a) {
         QVariant out = QString();
         const QVariant r = call(a, "ExecuteSimpleSearch", {byRef(out), QStringLiteral("Kunde ä"), 2});
         return QVariantList{r, out};
       },
       "ExecuteSimpleSearch", {QString(), QStringLiteral("Kunde ä"), 2},
       [](QVariantList& x) {
         // The output comes first in this member's argument list, before the text that is searched
         // for.
         x[0] = QStringLiteral("<Report/>");
         return 211;
       },
       {211, QStringLiteral("<Report/>")}},
      {"FreeIOAllocatedBSTR",
       [](Application* a) {
         QVariant text = QStringLiteral("<big/>");
         const QVariant r = call(a, "FreeIOAllocatedBSTR", {byRef(text)});
         return QVariantList{r, text};
       },
       "FreeIOAllocatedBSTR", {QStringLiteral("<big/>")},
       [](QVariantList& x) {
         // The engine empties the text, and the client's variable must follow, so that it does not
         // keep a text that was given back.
         x[0] = QString();
         return 0;
       },
       {0, QString()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services->clear();
    // Also removes the answers scripted in SetUp, so that only the one for this case is left.
    services->clearAnswers();
    services->answer(QLatin1String(c.member), c.answer);
    const QVariantList outcome = c.run(app.get());
    // One call and no other, so a second request to the engine would fail here.
    ASSERT_EQ(services->members(), QStringList{QLatin1String(c.member)});
    const QVariantList got = services->calls().first().arguments;
    // Has to hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(got.size(), c.engineArguments.size());
    // Compared as text, so a number matches whatever numeric type carries it. Booleans still
    // differ from numbers, since True reads "true" and not "1" or "-1".
    for (int i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].toString(), c.engineArguments[i].toString()) << "argument " << i;
    ASSERT_EQ(outcome.size(), c.outcome.size());
    for (int i = 0; i < outcome.size(); ++i) EXPECT_EQ(outcome[i].toString(), c.outcome[i].toString()) << "outcome " << i;
  }
  EXPECT_FALSE(state().gObjectHistoryPaneOpen) << "SetActiveCR with the history pane closed only calls the engine";
}

TEST_F(ApplicationTest, TheEngineLibrarysLanguageDirectionForBothBuilds) {
  Ptr<Application> app = newApplication();
  // A reference into the engine's shared state, not a copy, so the assignments below change the
  // running engine.
  bool& bidirectional = qx::engine::EngineState::instance().switches().bidirectional;
  for (bool bidi : {false, true}) {
    SCOPED_TRACE(bidi ? "bidirectional build" : "other build");
    bidirectional = bidi;
    EXPECT_EQ(call(app, "IsBidiDirectionalLanguageVersion").toBool(), bidi);
    // The direction asked with code 0 is never right to left.
    EXPECT_FALSE(call(app, "IsRightToLeftTextDirection", {QStringLiteral("Kunde")}).toBool());
    for (const QString& text : {QStringLiteral("Kunde"), QString(), QStringLiteral("\u05E9\u05DC\u05D5\u05DD")}) {
      QVariant value = text;
      call(app, "ConvertFromLeftToRight", {byRef(value)});
      const QString converted = value.toString();
      EXPECT_FALSE(converted.contains(QChar(0))) << "no working room comes back";
      // U+200F is the right-to-left mark. In the bidirectional build "Kunde" grows from five to
      // six characters, and the empty text becomes the mark alone; in the other build the text
      // stays as it is.
      EXPECT_EQ(converted, bidi ? QChar(0x200F) + text : text);
    }
  }
  // The engine state outlives this test, so the switch is put back by hand.
  bidirectional = false;
}

// ---- program folder -----------------------------------------------------------------------

void dropRegisteredProgramFolder() {
  using namespace qx::win;
  HKEY key = 0;
  // The key is only opened here, not created: it must have been registered before, or the test has
  // nothing to drop.
  ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE,
                       QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qxmodeler.exe"), &key),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, QStringLiteral("Path")), ERROR_SUCCESS);
  RegCloseKey(key);
  // Without this the folder remembered from an earlier look-up would still be found, and the
  // fallbacks would not be reached.
  state().appPathCache.clear();
}

TEST_F(ApplicationTest, TheProgramFolderEndsInASeparatorAndIsWorkedOutOnce) {
  state().gAppRunning = true;  // IQXImf's members check it
  Ptr<Application> app = newApplication();
  const QString registered = installFolder() + u'/';
  EXPECT_EQ(call(app, "GetExePath").toString(), registered);
  dropRegisteredProgramFolder();
  // The registry value and the shared cache are gone by now, so this answer can come only from the
  // instance itself.
  EXPECT_EQ(call(app, "GetExePath").toString(), registered) << "kept by the instance";
  // Without a registered folder: the folder of the program file the IQXImf object names...
  Ptr<Application> fresh = newApplication();
  // A second instance is needed, since the first keeps its folder. It falls back to the program
  // file's name and cuts that down to the folder with its final slash.
  EXPECT_EQ(call(fresh, "GetExePath").toString(), "/opt/modelhall/bin/");
  const qx::engine::RecordingImfEngine& asked = *imfEngines.last();
  EXPECT_EQ(asked.members(), QStringList{"QXGetQXFileName"});
  EXPECT_EQ(asked.calls().last().arguments.value(1), 500) << "with room for 500 characters";
  call(fresh, "GetExePath");
  // The count is taken after a further GetExePath, so it shows that this instance remembers the
  // fallback's result too.
  EXPECT_EQ(asked.calls().size(), 1) << "asked once";
  // ... and without an IQXImf object, the running program's folder.
  setIQXImfFactory(nullptr);
  // Qt gives the directory without a final slash, so the expected text adds one.
  EXPECT_EQ(call(newApplication(), "GetExePath").toString(), QCoreApplication::applicationDirPath() + u'/');
}

TEST_F(ApplicationTest, FrameWindowAndHelpGoToTheEngine) {
  state().gAppRunning = true;  // IQXImf's members check it
  Ptr<Application> app = newApplication();
  QVariant show = 3;
  call(app, "ShowWindowFrame", {byRef(show)});
  // The recorder that belongs to the instance just made; it is fetched before anything else is
  // created, which would add a later one.
  qx::engine::RecordingImfEngine& imf = *imfEngines.last();
  EXPECT_EQ(imf.members(), QStringList{"QXShowWindowFrame"});
  EXPECT_EQ(imf.calls().last().arguments, QVariantList{3});
  // From now on the engine reports a failure. The first call above ran without such an answer and
  // raised nothing.
  imf.answer("QXShowWindowFrame", 12);
  try {
    call(app, "ShowWindowFrame", {byRef(show)});
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    // The engine's status is added to a base of 4096 within the object errors: 12 gives
    // 0x8004100C.
    EXPECT_EQ(e.number(), qint32(0x80040000u + 4096 + 12));
  }
  // Help at an id: command 173 with the id as the pending help context.
  state().gStartupDone = true;
  QVariant help = 4711;
  call(app, "InvokeQXHelp", {byRef(help)});
  ASSERT_EQ(engine->helpCalls.size(), 1);
  // Only the end of the recorded call is compared, as the part before it is of no interest here.
  EXPECT_TRUE(engine->helpCalls.first().endsWith(" 15 4711")) << engine->helpCalls.first().toStdString();
  EXPECT_EQ(state().gHelpContext, 0) << "taken by the help command";
  // The macro host's container, made on first use and the same for every instance.
  const QVariant container = qx::com::get(app, "HostContainer");
  // Null, and so a failed check, if the object is of another class.
  EXPECT_TRUE(qx::com::toObjectRef(container).as<macros::HostContainer>());
  // The comparison is by object, so a second container with the same content would not pass.
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(newApplication(), "HostContainer")), qx::com::toObjectRef(container));
}

// ---- Kestor credentials --------------------------------------------------------------------

// Every file below the test's root whose content holds the text (as UTF-8 or UTF-16).
QStringList filesHolding(const QString& text) {
  QStringList found;
  const QByteArray utf8 = text.toUtf8();
  // Takes the text's memory as it is, two bytes per unit in the machine's byte order, so the
  // search finds UTF-16 written in that order.
  const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // Hidden and system files are included, because a leak into such a file would count as well.
  QDirIterator it(qx::test::testRoot(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    // A file that cannot be opened is passed over and does not appear in the result.
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray content = f.readAll();
    if (content.contains(utf8) || content.contains(utf16)) found << f.fileName();
  }
  return found;
}

TEST_F(ApplicationTest, KestorCredentialsStayInMemoryUntilTheEndRoutine) {
  const QString password = QStringLiteral("Kx7-pw!secret");
  makeMainApplication();
  Ptr<Application> first = newApplication();
  Ptr<Application> second = newApplication();

  // Filled beforehand, so that the empty texts expected below show that the outputs were written
  // and not just left alone.
  QVariant url = QStringLiteral("x"), user = QStringLiteral("x"), pwd = QStringLiteral("x");
  EXPECT_FALSE(call(second, "getKestorCredentials", {byRef(url), byRef(user), byRef(pwd)}).toBool());
  EXPECT_EQ(QVariantList({url, user, pwd}), QVariantList({QString(), QString(), QString()})) << "empty at start";

  // The answer is False here too, as it is when reading, with or without stored values. It says
  // nothing about success, so the test goes by the outputs.
  EXPECT_FALSE(call(first, "setKestorCredentials", {QStringLiteral("https://kestor.example"), QStringLiteral("alice"),
                                                     password})
                   .toBool());
  // Read through the other instance: the credentials belong to the process and not to the
  // Application that set them.
  EXPECT_FALSE(call(second, "getKestorCredentials", {byRef(url), byRef(user), byRef(pwd)}).toBool());
  EXPECT_EQ(QVariantList({url, user, pwd}),
            QVariantList({QStringLiteral("https://kestor.example"), QStringLiteral("alice"), password}));

  // The run goes on and ends: instances come and go, the log and the settings are written.
  newApplication();
  first = nullptr;
  // Runs while the second instance is still held, so that it can be asked afterwards.
  EndMain();
  // Makes sure that a log was written at all; otherwise the search below might find nothing merely
  // because there is nothing to look through.
  EXPECT_TRUE(QFile::exists(logFileIn(installFolder())));
  EXPECT_EQ(filesHolding(password), QStringList());
  // The traces are kept in memory by the engine's recorder, so the search through the files would
  // not cover them.
  for (const auto& t : engine->traces) EXPECT_FALSE(QString::fromUtf8(t.message).contains(password));
  // The end routine cleared them.
  EXPECT_FALSE(call(second, "getKestorCredentials", {byRef(url), byRef(user), byRef(pwd)}).toBool());
  // The variables still held the real values from the earlier read, so empty texts here show that
  // they were overwritten.
  EXPECT_EQ(QVariantList({url, user, pwd}), QVariantList({QString(), QString(), QString()}));
}

}  // namespace
}  // namespace qx::main::test
