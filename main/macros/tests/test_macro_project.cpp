// MacroProject and HostContainer over the fake host and the recording macro runner: opening
// and creating projects, the security level and pointer on every road, the macro-tool rule,
// the host's events, activation, the question before closing, saving and the module export.
#include "main/macros/tests/MacroFakes.h"

#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroProject.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

using qx::main::LocalString;
using qx::main::FormatLocalString;
using qx::main::state;
using qx::main::macroHost;
using qx::main::WriteIni;
using qx::main::GetAppPath;
using qx::main::MacroHostCalls;
using namespace qx::main::macros;
using namespace qx::main::macros::test;
using qx::win::MessageBoxService;

namespace {

// Runs a MacroProject and the program's macro host against a fake host, a fake storage factory and
// a recording runner, and checks what comes out as lists of text. A test puts a fake project in
// line for the next open, calls Initialize, then emits host events or calls the wrapper. The
// effects show in three shared records: fakeLog for host and storage calls, runner->calls for tool
// and start-up requests, and the recorded message boxes. Failures are provoked by naming a call in
// fakeFaults. Since these records outlast a single step, a loop over cases clears the ones it
// compares and makes a new MacroProject for each case.
class MacroProjectTest : public qx::main::test::MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // The log and the fault list live outside the fixture, and some tests end with a fault still
    // set. TearDown does not clear it, so it has to go here before the first call of the next
    // test.
    fakeLog().clear();
    fakeFaults().clear();
    installProgramMacroHost();
    hostContainer()->setHost(ObjectRef(host));
    setStorageFactory(ObjectRef(factory));
    setMacroRunner(runner);
    folder = qx::main::test::installFolder() + QStringLiteral("/macros");
    QDir().mkpath(folder);
  }
  void TearDown() override {
    // The project goes first, while the recording runner and the fake storage factory are still in
    // place for whatever its release calls.
    project.reset();
    setMacroRunner(nullptr);
    setStorageFactory({});
    MainTest::TearDown();
  }
  // Creates an empty file. Its existence is what separates the "existing file" road of Initialize
  // from the "missing file" road; the content does not matter here because opening goes to the
  // fake factory.
  QString file(const QString& name) {
    const QString path = folder + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  // Initialize with the arguments by value.
  bool initialize(QString name, qint16 storageFlags, bool active, bool newProject = false, bool showErrors = true,
                  qint16 projectFlags = 0) {
    // Initialize takes its arguments by reference and may change them, as it does with a name
    // holding a NUL. Here it works on this helper's copies, so such changes are lost to the
    // caller. The order differs too: the project flags come third there and last here.
    return project->Initialize(name, storageFlags, projectFlags, showErrors, active, newProject);
  }
  // A project opened active from a file, with one module "Main" holding a public Sub "Run".
  FakeProject* openActive(qint16 storageFlags = vxReadWrite, int projectFlags = 0) {
    // The module and its Sub are added before the open, so the project's first tool,
    // MAC_TOOLS.MAIN.RUN, is made during Initialize. The "TOOLS" part is the fake's default name,
    // as no name is set here.
    auto next = qx::com::makePtr<FakeProject>();
    next->add(QStringLiteral("Main"))->add(QStringLiteral("Run"));
    host->projects->next = next;
    EXPECT_TRUE(initialize(file(QStringLiteral("tools.mac")), storageFlags, true, false, true, qint16(projectFlags)));
    // A raw pointer: the local Ptr ends here, so the fake stays valid just as long as the host or
    // the wrapper holds it.
    return next.get();
  }
  QStringList messages() const {
    QStringList texts;
    // One line per message box in the form style|title|text, so a single list comparison covers
    // the count, the order and the content.
    for (const auto& r : MessageBoxService::recorded())
      texts << QStringLiteral("%1|%2|%3").arg(r.request.style).arg(r.request.title, r.request.text);
    return texts;
  }
  static QString caption(const QString& title) {
    // The expected title of a message box: caption("VBA") gives the product string followed by " -
    // VBA", and an empty title gives the product string alone.
    const QString product = LocalString(55023);
    return title.isEmpty() ? product : product + QStringLiteral(" - ") + title;
  }

  qx::com::Ptr<FakeHost> host = qx::com::makePtr<FakeHost>();
  qx::com::Ptr<FakeStorageFactory> factory = qx::com::makePtr<FakeStorageFactory>();
  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
  // Replaced inside the loops by a new object; openActive and initialize work on whatever this
  // member holds at that moment.
  qx::com::Ptr<MacroProject> project = qx::com::makePtr<MacroProject>();
  QString folder;
};

}  // namespace

TEST_F(MacroProjectTest, ReadOnlyFollowsTheReadWriteBit) {
  // Bit 8 alone decides. 2 and 19 (16 + 2 + 1) lack it and are read-only; 8 and 136 (128 + 8) have
  // it and are writable, whatever other bits are set.
  const struct {
    qint16 flags;
    bool readOnly;
  } cases[] = {{2, true}, {8, false}, {19, true}, {136, false}};
  for (const auto& c : cases) {
    project->setFlags_Storage(c.flags);
    EXPECT_EQ(project->IsReadOnly(), c.readOnly) << c.flags;
  }
}

TEST_F(MacroProjectTest, InitializeOpensCreatesOrRefuses) {
  const QString existing = file(QStringLiteral("old.mac"));
  // The extra dot shows how a new project gets its name: the last extension is cut and the rest
  // stays, so New.Tools.mac becomes "New.Tools" in the "Add" entry of the log.
  const QString missing = folder + QStringLiteral("/New.Tools.mac");
  // In the OpenStorage entries the first number is the storage flags and the second follows the
  // read-only state: flags 8 give "8 0", flags 2 give "2 1". The two refused cases expect an empty
  // log, so they must be turned down before the host or the storage is touched.
  const struct {
    const char* name;
    QString path;
    qint16 storage;
    bool newProject;
    bool result;
    QStringList log;
  } cases[] = {
      {"empty name", QString(), 8, true, false, {}},
      {"missing file", missing, 8, false, false, {}},
      {"new project", missing, 8, true, true,
       {"Add 0 New.Tools", "CreateStorage " + missing + " 0", "SaveToStorage " + missing}},
      {"existing file", existing, 8, false, true, {"OpenStorage " + existing + " 8 0", "Open 0 " + existing}},
      {"existing file read-only", existing, 2, false, true, {"OpenStorage " + existing + " 2 1", "Open 0 " + existing}},
  };
  for (const auto& c : cases) {
    project = qx::com::makePtr<MacroProject>();
    fakeLog().clear();
    MessageBoxService::reset();
    EXPECT_EQ(initialize(c.path, c.storage, true, c.newProject), c.result) << c.name;
    EXPECT_EQ(fakeLog(), c.log) << c.name;
    EXPECT_EQ(project->ProjectIsActive(), c.result) << c.name;
    // The path is remembered even on refusal: the missing-file case returns false and still
    // answers with the path it was given.
    EXPECT_EQ(project->StorageName(), c.path) << c.name;
    // Errors are to be shown here, as initialize passes true by default, yet an empty name and a
    // missing file are refused without a message.
    EXPECT_TRUE(messages().isEmpty()) << c.name;
  }
}

TEST_F(MacroProjectTest, AnInactiveOpenKeepsTheHostsNameAndFlags) {
  auto next = qx::com::makePtr<FakeProject>();
  next->name = QStringLiteral("Hidden1");
  host->projects->next = next;
  // Opened with active false and project flags 9. Initialize has to open the project to learn its
  // name and then close it again, so "Hidden1" and 9 are answered afterwards from remembered
  // values.
  EXPECT_TRUE(initialize(file(QStringLiteral("h.mac")), 8, false, false, true, 9));
  EXPECT_FALSE(project->ProjectIsActive());
  EXPECT_EQ(project->ProjectName(), "Hidden1");
  EXPECT_EQ(project->ProjectFlags(), 9);
  // The last two entries show the order at the end of an inactive open: the project is closed
  // before it is released.
  EXPECT_EQ(fakeLog().mid(fakeLog().size() - 2), QStringList({"Close 0", "Release 0"}));
}

TEST_F(MacroProjectTest, OpenFailuresReportAsAsked) {
  const QString existing = file(QStringLiteral("bad.mac"));
  // The text for a project that fails in Open. The 70 and "Open refused" come from the error the
  // fake raises, so the message has to carry the number and the description through.
  const QString failureA = LocalString(84) + u'\n' + LocalString(85) + QStringLiteral("70") + u'\n' + LocalString(86) +
                           u'\n' + QStringLiteral("Open refused") + QStringLiteral("\n\n") + LocalString(87);
  const QString noWrite = LocalString(88) + QStringLiteral("\r\n") + LocalString(89) + QStringLiteral("\r\n") + LocalString(90);
  const QString invalid = LocalString(91) + QStringLiteral("\r\nPlease check that this is a valid macro file.");
  // The two failures treat showErrors differently. A failing Open is silent when showErrors is
  // false, while a failing OpenStorage reports even then. For the latter, bit 2 of the storage
  // flags picks the message: 8 lacks it and gives the style 64 text, 2 | 8 has it and gives the
  // style 16 text.
  const struct {
    const char* name;
    const char* fault;
    qint16 storage;
    bool showErrors;
    QStringList messages;
  } cases[] = {
      {"A shown", "Open", 8, true, {QStringLiteral("48|%1|%2").arg(caption("VBA"), failureA)}},
      {"A quiet", "Open", 8, false, {}},
      {"B without read bit", "OpenStorage", 8, false, {QStringLiteral("64|%1|%2").arg(caption("VBA"), noWrite)}},
      {"B with read bit", "OpenStorage", 2 | 8, false,
       {QStringLiteral("16|%1|%2").arg(caption(LocalString(55022) + " - VBA"), invalid)}},
  };
  for (const auto& c : cases) {
    fakeFaults() = {QString::fromLatin1(c.fault)};
    MessageBoxService::reset();
    project = qx::com::makePtr<MacroProject>();
    EXPECT_FALSE(initialize(existing, c.storage, true, false, c.showErrors)) << c.name;
    EXPECT_FALSE(project->ProjectIsActive()) << c.name;
    EXPECT_EQ(messages(), c.messages) << c.name;
  }
}

TEST_F(MacroProjectTest, TheFileNameIsCutAtANulButTheStorageNameIsNot) {
  const QString path = file(QStringLiteral("cut.mac"));
  // A name with text after a NUL, and a copy of it as passed, because Initialize shortens the
  // variable it is given.
  QString name = path + QChar(0) + QStringLiteral("rest");
  const QString passed = name;
  qint16 storage = 8, flags = 0;
  bool show = true, active = true, isNew = false;
  // Called directly and not through the helper, since the test has to see the caller's own
  // variable change. The shortened name is what reaches OpenStorage, while StorageName keeps the
  // full text with the NUL.
  EXPECT_TRUE(project->Initialize(name, storage, flags, show, active, isNew));
  EXPECT_EQ(name, path);
  EXPECT_EQ(project->StorageName(), passed);
  EXPECT_TRUE(fakeLog().contains("OpenStorage " + path + " 8 0"));
}

TEST_F(MacroProjectTest, SecurityLevelAndPointerComeBackOnEveryRoad) {
  const QString existing = file(QStringLiteral("lvl.mac"));
  // One case for each way out of Initialize. All open inactive, so the successful ones end with a
  // close. With "Close" failing there, the error reaches the caller after an existing file but is
  // swallowed after a new project.
  const struct {
    const char* name;
    const char* fault;
    QString path;
    bool newProject;
    bool raises;
  } cases[] = {
      {"opened", "", existing, false, false},
      {"created", "", folder + "/made.mac", true, false},
      {"missing", "", folder + "/none.mac", false, false},
      {"failure A", "Open", existing, false, false},
      {"failure B", "OpenStorage", existing, false, false},
      {"step 8 raises after an existing file", "Close", existing, false, true},
      {"step 8 raises after a new project", "Close", folder + "/made2.mac", true, false},
  };
  for (const auto& c : cases) {
    fakeFaults() = {QString::fromLatin1(c.fault)};
    // Starting from 3, a level different from the 1 used while opening, makes both the lowering
    // and the restoring visible in host->levels.
    host->level = 3;
    host->levels.clear();
    project = qx::com::makePtr<MacroProject>();
    if (c.raises)
      EXPECT_THROW(initialize(c.path, 8, false, c.newProject), qx::com::ComError) << c.name;
    else
      initialize(c.path, 8, false, c.newProject);
    // Exactly two writes are expected: down to 1 and back to 3. This holds when an exception
    // leaves Initialize too, so the restoring must not depend on reaching its normal end.
    EXPECT_EQ(host->levels, QList<int>({1, 3})) << c.name;
    // Qt keeps override cursors on a stack, so one call without its counterpart on any road would
    // leave a cursor here.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
    // Without this the "Close" fault of the last case would still be active when TearDown releases
    // the project.
    fakeFaults().clear();
  }
}

TEST_F(MacroProjectTest, OnlyPublicProceduresOfStandardModulesOfVisibleProjectsGetTools) {
  // Four conditions must hold together for a tool: module kind 0, first procedure code 0, kind
  // code 4 and project flag bit 1 not set. The first row meets them all; each other row breaks at
  // least one.
  const struct {
    int kind;
    int firstCode;
    int kindCode;
    int projectFlags;
    bool tool;
  } cases[] = {
      {0, 0, 4, 0, true},  {1, 0, 4, 0, false}, {2, 0, 4, 0, false}, {0, 1, 4, 0, false},
      {1, 1, 4, 0, false}, {0, 0, 1, 0, false}, {0, 0, 4, 1, false}, {1, 0, 4, 1, false},
  };
  for (const auto& c : cases) {
    project = qx::com::makePtr<MacroProject>();
    runner->calls.clear();
    auto next = qx::com::makePtr<FakeProject>();
    next->add(QStringLiteral("M"), c.kind)->add(QStringLiteral("P"), c.firstCode, c.kindCode);
    host->projects->next = next;
    ASSERT_TRUE(initialize(file("t.mac"), 8, true, false, true, qint16(c.projectFlags)));
    // The name is built as MAC_ plus project, module and procedure in upper case, here
    // MAC_TOOLS.M.P.
    EXPECT_EQ(runner->calls, c.tool ? QStringList({"Add MAC_TOOLS.M.P"}) : QStringList())
        << c.kind << c.firstCode << c.kindCode << c.projectFlags;
    // A procedure added later follows the same rule.
    runner->calls.clear();
    auto* item = qobject_cast<FakeItem*>(qx::com::toObjectRef(qx::com::call(next->items, "Item", {1})).get());
    // Adding a procedure to the fake makes no tool by itself, so the test emits the event the host
    // would send. This checks that the event handler applies the same four conditions as the open.
    emit next->ProcedureAdd(ObjectRef(item->add(QStringLiteral("Q"), c.firstCode, c.kindCode)));
    EXPECT_EQ(runner->calls, c.tool ? QStringList({"Add MAC_TOOLS.M.Q"}) : QStringList());
  }
}

TEST_F(MacroProjectTest, HostEventsRebuildOrDeleteTools) {
  FakeProject* p = openActive();
  // Added after the open and without an event, so the wrapper does not know of it yet and
  // toolNames still lists one tool.
  FakeItem* second = p->add(QStringLiteral("Other"));
  second->add(QStringLiteral("Go"));
  EXPECT_EQ(project->toolNames(), QStringList({"MAC_TOOLS.MAIN.RUN"}));

  runner->calls.clear();
  // This event leads to a full rebuild: the known tools are deleted with flag 0, then the
  // project's modules are walked again. The fake still holds "Other" in its list, which is why
  // MAC_TOOLS.OTHER.GO turns up now.
  emit p->ProjectItemDelete(ObjectRef(second));
  EXPECT_EQ(runner->calls, QStringList({"Delete MAC_TOOLS.MAIN.RUN 0", "Add MAC_TOOLS.MAIN.RUN", "Add MAC_TOOLS.OTHER.GO"}));

  runner->calls.clear();
  // Deleting a procedure removes its one tool, with flag 1 where the rebuild uses 0, and leaves
  // the others alone.
  emit p->ProcedureDelete(ObjectRef(second), QStringLiteral("Go"), 4);
  EXPECT_EQ(runner->calls, QStringList({"Delete MAC_TOOLS.OTHER.GO 1"}));
  EXPECT_EQ(project->toolNames(), QStringList({"MAC_TOOLS.MAIN.RUN"}));

  runner->calls.clear();
  // The old tool must be deleted under the name it was made with, though the project already
  // answers "Renamed". OTHER.GO comes back because the fake still has the procedure.
  p->setName(QStringLiteral("Renamed"));  // NameChange
  EXPECT_EQ(runner->calls, QStringList({"Delete MAC_TOOLS.MAIN.RUN 0", "Add MAC_RENAMED.MAIN.RUN", "Add MAC_RENAMED.OTHER.GO"}));
}

TEST_F(MacroProjectTest, ChangeProjectName) {
  FakeProject* p = openActive();
  runner->calls.clear();
  EXPECT_TRUE(project->ChangeProjectName(QStringLiteral("Next")));
  EXPECT_EQ(p->name, "Next");
  EXPECT_TRUE(runner->calls.contains("Add MAC_NEXT.MAIN.RUN"));
  EXPECT_FALSE(project->toolNames().contains("MAC_TOOLS.MAIN.RUN"));

  // Two ways to get false: the host refuses the new name, or the project is inactive and there is
  // nothing to rename. Neither shows a message; the caller has to look at the result.
  fakeFaults() = {QStringLiteral("put Name")};
  EXPECT_FALSE(project->ChangeProjectName(QStringLiteral("Third")));
  fakeFaults().clear();
  project->SetInActive(false);
  EXPECT_FALSE(project->ChangeProjectName(QStringLiteral("Third")));
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MacroProjectTest, SetInActiveCachesAndSetActiveReopens) {
  FakeProject* p = openActive(vxReadWrite | 128, 0);
  // The field is set directly, so no NameChange is sent and the existing tool keeps its MAC_TOOLS
  // name. That "Kept" is answered later shows that the name is read when the project is closed,
  // not when it was opened.
  p->name = QStringLiteral("Kept");

  // Kept tools stay; the name and flags are cached.
  project->setKeepToolsOnTerminate(true);
  runner->calls.clear();
  project->SetInActive(false);
  EXPECT_FALSE(project->ProjectIsActive());
  EXPECT_EQ(project->ProjectName(), "Kept");
  EXPECT_EQ(project->ProjectFlags(), 0);
  EXPECT_TRUE(runner->calls.isEmpty());

  fakeLog().clear();
  // Reopens from what the wrapper remembers: the stored path and the full storage flags, 8 | 128 =
  // 136. The host hands out a different fake this time, so the reference is compared with the last
  // one it gave.
  project->SetActive();
  ASSERT_TRUE(project->ProjectIsActive());
  const QString path = project->StorageName();
  EXPECT_EQ(fakeLog(), QStringList({"OpenStorage " + path + " 136 0", "Open 0 " + path}));
  EXPECT_EQ(project->TheProjectReference().get(), host->projects->last.get());
  EXPECT_EQ(runner->calls.last(), "Startup");

  // Without keeping, the tools go.
  project->setKeepToolsOnTerminate(false);
  runner->calls.clear();
  project->SetInActive(false);
  // The tool deleted here is the one kept from the first open; it stayed in the wrapper's list
  // through the reopening.
  EXPECT_EQ(runner->calls, QStringList({"Delete MAC_TOOLS.MAIN.RUN 0"}));

  // A failed activation names the cached project and stays inactive.
  fakeFaults() = {QStringLiteral("OpenStorage")};
  // The message names "Tools" and not "Kept", since the cached name was renewed from the second
  // fake when that one was closed.
  project->SetActive();
  EXPECT_FALSE(project->ProjectIsActive());
  EXPECT_EQ(messages(), QStringList({QStringLiteral("16|%1|%2").arg(caption("VBA"), LocalString(82) + "\r\nTools")}));
}

TEST_F(MacroProjectTest, SetInActiveWithAQuestionCanBeCancelled) {
  FakeProject* p = openActive();
  p->modified = true;
  // Answer 2 cancels. SetInActive then has to leave everything as it was, the tools included.
  MessageBoxService::queueAnswer(2);
  project->SetInActive(true);
  EXPECT_TRUE(project->ProjectIsActive());
  EXPECT_EQ(project->toolNames(), QStringList({"MAC_TOOLS.MAIN.RUN"}));
  // An empty value asks nothing.
  project->SetInActive(QVariant());
  EXPECT_FALSE(project->ProjectIsActive());
  // The project is still marked as changed, so the second call would have had reason to ask. The
  // one record left from the first call shows that an empty value skips the question.
  EXPECT_EQ(MessageBoxService::recorded().size(), 1);
}

TEST_F(MacroProjectTest, QueryTerminateAsksForChangedProjects) {
  const QString ask = LocalString(83) + QStringLiteral("\r\n'Tools'?");
  const QString readOnly = FormatLocalString(LocalString(326), {"Tools"}) + LocalString(327);
  // An unchanged project closes without a question. A changed writable one is asked with style 51:
  // 6 saves and allows the close, 7 allows it unsaved, 2 refuses. A changed read-only one cannot
  // be saved, so style 49 offers going on with 1 or staying with 2.
  const struct {
    qint16 storage;
    bool modified;
    int answer;
    bool result;
    int style;  // 0: no question
    bool saved;
  } cases[] = {
      {8, false, 0, true, 0, false},  {8, true, 6, true, 51, true},   {8, true, 7, true, 51, false},
      {8, true, 2, false, 51, false}, {2, false, 0, true, 0, false},  {2, true, 1, true, 49, false},
      {2, true, 2, false, 49, false},
  };
  for (const auto& c : cases) {
    // Must come before openActive, which opens into this member.
    project = qx::com::makePtr<MacroProject>();
    FakeProject* p = openActive(c.storage);
    p->modified = c.modified;
    MessageBoxService::reset();
    fakeLog().clear();
    if (c.answer) MessageBoxService::queueAnswer(c.answer);
    EXPECT_EQ(project->QueryTerminate(), c.result) << c.storage << c.modified << c.answer;
    const auto records = MessageBoxService::recorded();
    ASSERT_EQ(records.size(), c.style ? 1 : 0);
    if (c.style) {
      EXPECT_EQ(records.at(0).request.style, c.style);
      EXPECT_EQ(records.at(0).request.text, c.storage & vxReadWrite ? ask : readOnly);
      EXPECT_EQ(records.at(0).request.title, caption(c.storage & vxReadWrite ? QString() : QStringLiteral("VBA")));
    }
    EXPECT_EQ(fakeLog().contains("Save 0"), c.saved);
  }
  // The last case was cancelled, so its project is still open and changed. Once it is inactive,
  // QueryTerminate agrees at once.
  project->SetInActive(false);
  EXPECT_TRUE(project->QueryTerminate());  // inactive: no question
}

TEST_F(MacroProjectTest, HostNameChangeRenamesThroughTheWrapperOrReports) {
  FakeProject* p = openActive();
  // The container keys projects by lower-case path. Giving the fake storage an upper-case name
  // checks that the wrapper is found from the host's project whatever the case.
  qobject_cast<FakeStorage*>(p->storage.get())->name = project->StorageName().toUpper();
  macroHost().AddMacroProject(shareProject(project.get()));
  // Set directly, so the project sends no event of its own and the new tool name can come only
  // from the host's NameChange below.
  p->name = QStringLiteral("Fresh");
  emit host->NameChange(ObjectRef(p), QStringLiteral("Tools"));
  EXPECT_TRUE(project->toolNames().contains("MAC_FRESH.MAIN.RUN"));
  EXPECT_TRUE(messages().isEmpty());

  fakeFaults() = {QStringLiteral("put Name")};
  // The rename through the wrapper now fails at the property put, and the handler turns the false
  // result into a message with the project's current name.
  emit host->NameChange(ObjectRef(p), QStringLiteral("Tools"));
  EXPECT_EQ(messages(), QStringList({QStringLiteral("16|%1|%2").arg(caption("VBA"), LocalString(81) + "\r\nFresh")}));
}

TEST_F(MacroProjectTest, TheContainerKeysProjectsByLowerCasePath) {
  openActive();
  MacroHostCalls& h = macroHost();
  h.AddMacroProject(shareProject(project.get()));
  ASSERT_EQ(h.MacroProjects().size(), 1);
  EXPECT_EQ(h.MacroProjects().at(0)->StorageName(), project->StorageName());
  EXPECT_TRUE(qobject_cast<qx::com::Collection*>(hostContainer()->MacroProjects().get())
                  ->containsKey(project->StorageName().toLower()));
  EXPECT_EQ(h.SecurityLevel(), 3);
  // Removal takes the key, the lower-case path, and not the path as StorageName gives it.
  h.RemoveMacroProject(project->StorageName().toLower());
  EXPECT_TRUE(h.MacroProjects().isEmpty());
  EXPECT_EQ(h.OpenMacroProject(folder + "/none.mac", 8, 0, true, true, false), nullptr);
}

// ---- saving and the module export

namespace {

// The same fixture with the export option on: a Save event of the host's project then also writes
// its modules as files.
class ExportTest : public MacroProjectTest {
 protected:
  void SetUp() override {
    MacroProjectTest::SetUp();
    qx::main::commandLineOptions().gExportMacro = true;
  }
  // Three modules, one of each kind: "Main" of kind 0 from openActive, then kinds 1 and 2. They
  // are exported as .bas, .cls and .frm in that order. The project is marked as changed so that a
  // save has something to do.
  FakeProject* withModules(qint16 storage = vxReadWrite) {
    FakeProject* p = openActive(storage);
    p->add(QStringLiteral("Shape"), 1);
    p->add(QStringLiteral("Dialog"), 2);
    p->modified = true;
    return p;
  }
  static QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted before it is compared.
    files.sort();
    return files;
  }
  QString defaultFolder() const { return QDir::cleanPath(qx::win::toDiskPath(GetAppPath())) + "/MacroGen"; }
};

}  // namespace

TEST_F(ExportTest, SavingExportsEveryModule) {
  FakeProject* p = withModules();
  // The event is the host's request to save; the wrapper does the saving, seen as "Save 0", and
  // then the export into a folder named after the project.
  emit p->Save();
  EXPECT_TRUE(fakeLog().contains("Save 0"));
  EXPECT_EQ(filesBelow(defaultFolder()), QStringList({"Tools/Dialog.frm", "Tools/Main.bas", "Tools/Shape.cls"}));
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_TRUE(MessageBoxService::recorded().at(0).request.text.startsWith("CMDLINE -ExportMacros\r\nMacro exported as files to :-\r\n"));
}

TEST_F(ExportTest, TheExportFolderSettingIsHonoured) {
  const QString target = qx::main::test::installFolder() + QStringLiteral("/elsewhere");
  WriteIni(QStringLiteral("Modelhall"), QStringLiteral("ExportMacrosPath"), target);
  emit withModules()->Save();
  EXPECT_EQ(filesBelow(target), QStringList({"Tools/Dialog.frm", "Tools/Main.bas", "Tools/Shape.cls"}));
  // With the setting in use the default folder must not even be created.
  EXPECT_FALSE(QDir(defaultFolder()).exists());
}

TEST_F(ExportTest, AFailingFileOffersOkOrCancel) {
  const QString failed = QStringLiteral("CMDLINE -ExportMacros\r\nUnable to write file : \r\n");
  for (int answer : {1, 2}) {
    MessageBoxService::reset();
    fakeLog().clear();
    project = qx::com::makePtr<MacroProject>();
    FakeProject* p = withModules();
    fakeFaults() = {QStringLiteral("Export")};
    // Enough answers for three failing files. With 1 the export goes on to the next file, so three
    // failures and the closing message make four records; with 2 it stops after the first and
    // shows no closing message.
    MessageBoxService::queueAnswers({answer, answer, answer});
    emit p->Save();
    const auto records = MessageBoxService::recorded();
    // OK: each of the three files fails, then the closing message; Cancel: the first ends it.
    ASSERT_EQ(records.size(), answer == 1 ? 4 : 1) << answer;
    EXPECT_EQ(records.at(0).request.style, 65);
    EXPECT_TRUE(records.at(0).request.text.startsWith(failed)) << records.at(0).request.text.toStdString();
    EXPECT_TRUE(records.at(0).request.text.endsWith("Main.bas"));
    fakeFaults().clear();
  }
}

TEST_F(ExportTest, AReadOnlyProjectIsNotSavedButExported) {
  FakeProject* p = withModules(vxRead);
  emit p->Save();
  EXPECT_FALSE(fakeLog().contains("Save 0"));
  const auto records = MessageBoxService::recorded();
  // The refusal to save comes first and the export's closing message second. Being read-only stops
  // the save but not the export.
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records.at(0).request.text, FormatLocalString(LocalString(326), {"Tools"}));
  EXPECT_EQ(records.at(0).request.style, 64);
  EXPECT_EQ(filesBelow(defaultFolder()).size(), 3);
}

TEST_F(ExportTest, CraftedNamesWriteNothingOutsideTheExportFolder) {
  // Names that, used as path parts, would lead out of the export folder: through the module or the
  // project, with either kind of slash, and as a bare "..". For the last row no file name would
  // hold "escape", so there the message is the check that counts.
  const struct {
    const char* project;
    const char* module;
  } cases[] = {{"Tools", "../../escape"}, {"Tools", "..\\..\\escape"}, {"..", "escape"}, {"../..", "escape"},
               {"Tools", ".."}};
  // The whole tree of the test, the program folder's parent included.
  const QString root = QDir::cleanPath(qx::main::test::installFolder() + "/..");
  for (const auto& c : cases) {
    MessageBoxService::reset();
    project = qx::com::makePtr<MacroProject>();
    FakeProject* p = openActive();
    p->name = QString::fromLatin1(c.project);
    p->add(QString::fromLatin1(c.module));
    // Answering 1 keeps the export going after a failure, so the modules behind the first one are
    // tried as well.
    MessageBoxService::queueAnswers({1, 1, 1});
    emit p->Save();
    EXPECT_TRUE(filesBelow(root).filter("escape").isEmpty()) << c.project << " " << c.module;
    const auto records = MessageBoxService::recorded();
    ASSERT_GE(records.size(), 1);
    // With project "Tools" the ordinary module "Main" is written first without a message, so the
    // first record belongs to the crafted module. With a crafted project name "Main" fails
    // already.
    EXPECT_TRUE(records.at(0).request.text.startsWith("CMDLINE -ExportMacros\r\nUnable to write file"))
        << c.project << " " << c.module;
  }
}
