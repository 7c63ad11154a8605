// The Encyclopedia's services for clients over the engine's own objects and a copy of the
// sample: XML export and import, workspaces and their guards, the workspace comparison,
// change-request references, location, properties, stored files and the conversions. Where
// an answer of the engine must be chosen, the recording engine objects stand in.
#include "platform/engine/components/WorkspaceComparison.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"
#include "main/objectmodel/ConversionDialogs.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/tests/QXObjectsFixture.h"

#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/ado/Connection.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EncyConnection.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/ui/ModalDialogs.h"
#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {

using qx::engine::EngineState;

namespace {

// The main module's workspace test as the program answers it: the open encyclopedia's own.
class WorkspaceHandlers : public CommandHandlers {
 public:
  // Asks through late binding, as an automation client would. The null test comes first because
  // TearDown clears gEncyclopedia, and a call without an object has nothing to answer.
  bool IsWorkspaceEnabled() override {
    if (!objectModelState().gEncyclopedia) return false;
    return qx::com::call(objectModelState().gEncyclopedia, "IsEncyWorkspaceEnabled").toBool();
  }
};

// An XML component whose every operation fails with an error.
class FailingXmlComponent : public qx::com::Object {
  Q_OBJECT
 public:
  // Error 5 with a text that starts with a space. The tests look for both in the error the
  // Encyclopedia raises: the number goes through MemberErrorNumber, the text is appended to the
  // member's own words.
  Q_INVOKABLE void ExportXML(QString&, bool&, qint32&) { throw qx::com::ComError(5, QStringLiteral(" boom")); }
  Q_INVOKABLE void ImportXMLForKestor(QString&, qint32&, bool&, bool&, bool&, QVariant&, qint32&) {
    throw qx::com::ComError(5, QStringLiteral(" boom"));
  }
};

// Class id under which the Encyclopedia finds its XML component. A test that registers another
// class under this id decides what GetXML works with, and has to put the usual class back itself.
const QString kXmlClsid = QStringLiteral("{3E0506E4-4878-11D6-A190-005004618DB2}");

class EncyclopediaServicesTest : public EncyclopediaTest {
 protected:
  // The base SetUp must run first, since it provides the ency that is published in gEncyclopedia
  // here. The old command handlers are kept so that TearDown can put them back.
  void SetUp() override {
    EncyclopediaTest::SetUp();
    state().gServicesEngine = NewServicesEngine();
    objectModelState().gEncyclopedia = ency;
    state().gWorkspacesOn = true;
    previousHandlers = setCommandHandlers(std::make_shared<WorkspaceHandlers>());
    // The texts the tests compare against through LocalString. 78 and 183 have spaces at both ends
    // because they stand between a member name and an error text: "GetXML" + " export failed: " +
    // " boom".
    useMainStrings({{78, QStringLiteral(" export failed: ")}, {181, QStringLiteral("Invalid property")},
                    {183, QStringLiteral(" import failed: ")}, {40614, QStringLiteral("Compare {0} with:")},
                    {45619, QStringLiteral("No workspace id")}, {45621, QStringLiteral("No workspace tree")},
                    {45622, QStringLiteral("No workspace name")}, {45635, QStringLiteral("No read-only state")},
                    {55024, QStringLiteral("QX Modeler")}});
  }
  // Clears what SetUp and the tests put into shared state, before the base class takes its part
  // down. Dropping the modal handlers first keeps a handler that no dialog used from answering a
  // dialog of a later test.
  void TearDown() override {
    qx::ui::clearModalHandlers();
    setCommandHandlers(previousHandlers);
    objectModelState().gEncyclopedia.reset();
    state().gServicesEngine.reset();
    state().gWorkspacesOn = false;
    EncyclopediaTest::TearDown();
  }

  // The reference is good for the encyclopedia open at this moment. Call this again after
  // openNewEncyclopedia instead of holding on to the result.
  static qx::engine::Encyclopedia& engineEncy() { return *EngineState::instance().encyclopedia(); }

  // Names of the definitions and diagrams of the engine's encyclopedia, "class:type:name", sorted.
  static QStringList itemNames() {
    // An empty filter reads all items; those of class 2 are then left out. Ids are not part of the
    // text, so lists from two encyclopedias can be compared, and an item stored twice appears
    // twice and makes the lists differ.
    QList<qx::engine::ItemRecord> records;
    engineEncy().store().readAll(qx::engine::ItemFilter{}, &records);
    QStringList names;
    for (const qx::engine::ItemRecord& r : records)
      if (r.item.itemClass != 2) names << QStringLiteral("%1:%2:%3").arg(r.item.itemClass).arg(r.item.type).arg(r.item.name);
    names.sort();
    return names;
  }

  // Relations between definitions and diagrams in the current workspace.
  static qint32 relationCount() {
    // Both ends are joined within the same WID, so a relation counts when its two items exist in
    // the current workspace and neither is of class 2. A query without a row gives -1, which no
    // real count can equal.
    qx::engine::SqlQuery q = engineEncy().connection().query(QStringLiteral(
        "SELECT count(*) FROM Relationship r JOIN Entity a ON a.ddId = r.Id1 AND a.WID = r.WID "
        "JOIN Entity b ON b.ddId = r.Id2 AND b.WID = r.WID WHERE r.WID = ? AND a.Class <> 2 AND b.Class <> 2"),
        {engineEncy().currentWorkspace()});
    return q.next() ? q.int32(0) : -1;
  }

  // Replaces the open encyclopedia by a new empty one.
  void openNewEncyclopedia(const QString& fileName) {
    // The fixture's ency object stays the same; the engine underneath it changes, so later calls
    // on ency reach the new file. A failed ASSERT in here ends this helper and not the test that
    // called it.
    qx::engine::Error err;
    qx::engine::CreateOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    auto fresh = qx::engine::Encyclopedia::create(qx::test::testRoot() + QLatin1Char('/') + fileName, options, &err);
    ASSERT_TRUE(fresh) << err.message.toStdString();
    ASSERT_TRUE(EngineState::instance().adoptEncyclopedia(std::move(fresh), &err)) << err.message.toStdString();
  }

  // Set in SetUp and handed back in TearDown.
  std::shared_ptr<CommandHandlers> previousHandlers;
};

// ---- XML ------------------------------------------------------------------------------------

TEST_F(EncyclopediaServicesTest, TheSampleRoundTripsThroughGetXMLAndSetXMLExIntoANewEncyclopedia) {
  const QStringList before = itemNames();
  const qint32 relationsBefore = relationCount();
  // Without this an empty sample would pass the comparisons below, as two empty lists are equal.
  ASSERT_GT(before.size(), 5);
  QString text;
  // With toFile false the first argument receives the document itself; with true it is the name of
  // the file to write, as in the next test.
  bool toFile = false;
  ASSERT_TRUE(ency->GetXML(text, toFile));
  EXPECT_EQ(ency->xml(), text) << "the property reads the same export";

  // The import has to start from an empty store. In the sample itself the items would already be
  // there, and equal lists would prove nothing.
  openNewEncyclopedia(QStringLiteral("Empty.qxe"));
  qint32 collision = 1;
  bool fromFile = false, validate = true;
  ASSERT_TRUE(ency->SetXMLEx(text, collision, fromFile, validate));
  EXPECT_EQ(itemNames(), before);
  EXPECT_EQ(relationCount(), relationsBefore);

  // Again with collision 1: the items are overwritten, none is added.
  ASSERT_TRUE(ency->SetXML(text, fromFile, validate));
  // Duplicates would show here: had the second import added items, each name would be in the
  // sorted list twice.
  EXPECT_EQ(itemNames(), before);
  EXPECT_EQ(relationCount(), relationsBefore);
}

TEST_F(EncyclopediaServicesTest, TheExportGoesToTheCallersFileAndIsImportedFromIt) {
  QString file = qx::test::testRoot() + QStringLiteral("/export.xml");
  bool toFile = true;
  ASSERT_TRUE(ency->GetXML(file, toFile));
  EXPECT_EQ(file, qx::test::testRoot() + QStringLiteral("/export.xml")) << "the name stays";
  ASSERT_TRUE(QFile::exists(file));
  // Taken before the encyclopedia is replaced, because itemNames reads whichever one is open.
  const QStringList before = itemNames();
  openNewEncyclopedia(QStringLiteral("FromFile.qxe"));
  qint32 collision = 1;
  // fromFile true makes the first argument a file name, the counterpart of toFile in GetXML.
  bool fromFile = true, validate = true;
  ASSERT_TRUE(ency->SetXMLEx(file, collision, fromFile, validate));
  EXPECT_EQ(itemNames(), before);
}

TEST_F(EncyclopediaServicesTest, AKestorImportFillsTheCollectionWithTheIdsOfItsItems) {
  // The document carries type numbers, not type names, so the number is looked up in the open
  // encyclopedia. 0 means that the name was not found.
  const qint32 type = typeNumber(3, QStringLiteral("Entity"));
  ASSERT_NE(type, 0);
  QString text = QStringLiteral(
                     "<QXRepository><QXItem DDID='1' Class='3' Type='%1' Name='Alpha'/>"
                     "<QXItem DDID='2' Class='3' Type='%1' Name='Beta'><QXProperty Name='Description' Value='b'/></QXItem>"
                     "</QXRepository>")
                     .arg(type);
  auto ids = qx::com::makePtr<qx::com::Collection>();
  // The variant refers to the same collection as ids, so what the import adds through the variant
  // can be counted through ids.
  QVariant collection = qx::com::toVariant(ids);
  qint32 collision = 1;
  bool fromFile = false, validate = true, kestor = true;
  ASSERT_TRUE(ency->SetXMLExWithKestor(text, collision, fromFile, validate, kestor, collection));
  ASSERT_EQ(ids->Count(), 2);
  QStringList names;
  // Reading each id back from the store shows that the collection holds ids of stored items. The
  // expected order, Alpha and then Beta, is that of the document.
  for (const QVariant& id : qx::com::enumerate(collection)) {
    qx::engine::Item item;
    ASSERT_TRUE(engineEncy().store().read(id.toInt(), &item));
    names << item.name;
  }
  EXPECT_EQ(names, QStringList({"Alpha", "Beta"}));

  // BPMN the same way, into a collection of its own; an invalid document stores nothing.
  auto bpmnIds = qx::com::makePtr<qx::com::Collection>();
  QVariant bpmn = qx::com::toVariant(bpmnIds);
  // Gamma alone would be a proper item; Delta has a type number that does not exist. Gamma comes
  // first so that an import storing items one by one would leave it behind.
  QString broken = QStringLiteral("<QXRepository><QXItem DDID='3' Class='3' Type='%1' Name='Gamma'/>"
                                  "<QXItem DDID='4' Class='3' Type='999999' Name='Delta'/></QXRepository>")
                       .arg(type);
  EXPECT_FALSE(ency->SetXMLExForBPMN(broken, collision, fromFile, validate, kestor, bpmn));
  EXPECT_EQ(bpmnIds->Count(), 0);
  // idOf gives 0 for a name that is not there.
  EXPECT_EQ(idOf(QStringLiteral("Entity"), QStringLiteral("Gamma")), 0) << "all or nothing";
}

TEST_F(EncyclopediaServicesTest, TheSharedKestorComponentIsUsedWhileTheImportRuns) {
  // A component that is no XML component shows which object the import went to.
  auto shared = qx::com::makePtr<FailingXmlComponent>();
  // From here until it is set to null, the import goes to this object instead of a component of
  // its own.
  SetKestorImportComponent(shared);
  QString text = QStringLiteral("<QXRepository/>");
  QVariant ids = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
  qint32 collision = 1;
  bool fromFile = false, validate = true, kestor = false;
  try {
    ency->SetXMLExWithKestor(text, collision, fromFile, validate, kestor, ids);
    ADD_FAILURE() << "the shared component fails";
  } catch (const qx::com::ComError& e) {
    // The error names SetXMLEx although SetXMLExWithKestor was called, in the text as well as in
    // the source. The whole text is "SetXMLEx", then " import failed: ", then " boom".
    EXPECT_EQ(e.description(), QStringLiteral("SetXMLEx") + LocalString(183) + QStringLiteral(" boom"));
    EXPECT_TRUE(e.source().endsWith(QStringLiteral(".Encyclopedia.SetXMLEx"))) << e.source().toStdString();
  }
  // The component must be taken away again, or the next import would fail in the same way. The
  // call after it succeeds with the same arguments, so the failure came from the shared object
  // alone.
  SetKestorImportComponent(nullptr);
  EXPECT_TRUE(ency->SetXMLExWithKestor(text, collision, fromFile, validate, kestor, ids)) << "a new component";
}

TEST_F(EncyclopediaServicesTest, AFailingComponentRaisesAndAFailedExportReadsAsEmpty) {
  // Takes over the class id, so the component that GetXML gets is the failing one until the class
  // is unregistered below.
  qx::com::registerClass<FailingXmlComponent>(QStringLiteral("Test.FailingXml"), QUuid(kXmlClsid));
  QString text;
  bool toFile = false;
  try {
    ency->GetXML(text, toFile);
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), MemberErrorNumber(5));
    EXPECT_EQ(e.description(), QStringLiteral("GetXML") + LocalString(78) + QStringLiteral(" boom"));
  }
  EXPECT_THROW(ency->xml(), qx::com::ComError) << "the property passes the error on";
  qx::com::unregisterClass(QStringLiteral("Test.FailingXml"));
  // Puts a working component back under the id. The rest of the test needs it: the injected fault
  // has to meet a real ExportXML, and the last line expects a real export.
  qx::com::registerClass<qx::engine::ParamBag>(QStringLiteral("Test.ParamBag"), QUuid(kXmlClsid));

  // A result code is no error: False, and the property is empty.
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("ExportXML"), 192, 0, -1);
  EXPECT_FALSE(ency->GetXML(text, toFile));
  EXPECT_EQ(ency->xml(), QString());
  qx::engine::FaultInjector::instance().clear();
  EXPECT_FALSE(ency->xml().isEmpty());
}

// ---- workspaces -----------------------------------------------------------------------------

TEST_F(EncyclopediaServicesTest, TheGuardedWorkspaceMembersRaiseUnlessWorkspacesAreOn) {
  auto services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
  state().gServicesEngine = services;
  // The answer below captures this by reference, so the loop can switch the engine's side on and
  // off without setting a new answer.
  bool engineHasWorkspaces = true;
  // An answer gets the call's arguments and writes the out arguments by position; the returned 0
  // is the engine's result code for success.
  services->answer(QStringLiteral("IsEncyWorkspaceEnabled"), [&](QVariantList& a) {
    a[0] = engineHasWorkspaces ? 1 : 0;
    return 0;
  });
  services->answer(QStringLiteral("GetWorkspaceID"), [](QVariantList& a) { a[0] = 7; return 0; });
  // The first argument is the requested id and the second the id given back. Adding 100 tells the
  // two apart: SetWorkspaceID(3) must return 103, so a member that merely echoed its argument
  // would fail.
  services->answer(QStringLiteral("SetWorkspaceID"), [](QVariantList& a) { a[1] = a[0].toInt() + 100; return 0; });
  services->answer(QStringLiteral("GetWorkspaceTree"), [](QVariantList& a) { a[0] = QStringLiteral("<Workspaces/>"); return 0; });
  services->answer(QStringLiteral("GetWorkspaceName"), [](QVariantList& a) { a[0] = QStringLiteral("Master"); return 0; });
  services->answer(QStringLiteral("IsWorkspaceReadOnly"), [](QVariantList& a) { a[0] = 1; return 0; });

  // The error number and the text id are separate fields because they differ in one case:
  // IsWorkspaceReadOnly raises number 45622, the one GetWorkspaceName uses, with text 45635.
  struct Case {
    const char* member;
    qint32 number;
    qint32 text;
    // Held as a function so that the member runs inside the loop, under the mode set there, and
    // not while the table is built.
    std::function<QVariant()> call;
    QVariant answer;
  };
  const QList<Case> cases = {
      {"GetWorkspaceID", 45619, 45619, [&] { return QVariant(ency->GetWorkspaceID()); }, 7},
      {"SetWorkspaceID", 45619, 45619, [&] { return QVariant(ency->SetWorkspaceID(3)); }, 103},
      {"GetWorkspaceTree", 45621, 45621, [&] { return QVariant(ency->GetWorkspaceTree()); }, "<Workspaces/>"},
      {"GetWorkspaceName", 45622, 45622, [&] { return QVariant(ency->GetWorkspaceName()); }, "Master"},
      {"IsWorkspaceReadOnly", 45622, 45635, [&] { return QVariant(ency->IsWorkspaceReadOnly()); }, true},
  };
  struct Mode {
    const char* name;
    bool switchOn;
    bool engineOn;
  };
  // Two switches have to agree: the program's own gWorkspacesOn and the engine's answer. Each is
  // turned off once while the other is on, and either one alone must make all five members raise.
  for (const Mode& mode : {Mode{"-WSOff", false, true}, Mode{"engine off", true, false}, Mode{"on", true, true}}) {
    state().gWorkspacesOn = mode.switchOn;
    engineHasWorkspaces = mode.engineOn;
    EXPECT_EQ(ency->IsEncyWorkspaceEnabled(), mode.switchOn && mode.engineOn) << mode.name;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + " " + c.member);
      if (mode.switchOn && mode.engineOn) {
        // Compared as text because the answers are of different types: 7 as a number, "Master" as
        // a string, true as a flag.
        EXPECT_EQ(c.call().toString(), c.answer.toString());
        continue;
      }
      try {
        c.call();
        ADD_FAILURE() << "no error";
      } catch (const qx::com::ComError& e) {
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.source(), QStringLiteral("QXModeler.Encyclopedia"));
        EXPECT_EQ(e.description(), LocalString(c.text));
        // Two empty texts would be equal, so the check above needs this one to mean anything.
        EXPECT_FALSE(e.description().isEmpty());
      }
    }
  }
}

TEST_F(EncyclopediaServicesTest, AChildWorkspaceIsCreatedAndBaselinedAndTheTreeShowsIt) {
  const qint32 top = ency->GetWorkspaceID();
  const qsizetype workspacesBefore = engineEncy().workspaces().size();
  qint32 newId = 0;

  state().gWorkspacesOn = false;
  // With workspaces off these two members return 1 instead of raising as the guarded ones do, and
  // newId keeps its 0.
  EXPECT_EQ(ency->CreateWorkspace(top, QStringLiteral("Off"), QStringLiteral("SAMPLE"), QString(), newId), 1);
  EXPECT_EQ(ency->BaselineWorkspace(top, true, QStringLiteral("SAMPLE")), 1);
  EXPECT_EQ(newId, 0);
  EXPECT_EQ(engineEncy().workspaces().size(), workspacesBefore) << "nothing was called";

  state().gWorkspacesOn = true;
  // The name is passed with spaces around it; the tree below must show it trimmed, as
  // Name="Child".
  ASSERT_EQ(ency->CreateWorkspace(top, QStringLiteral(" Child "), QStringLiteral("SAMPLE"), QStringLiteral("for a test"), newId), 0);
  ASSERT_GT(newId, 0);
  ASSERT_EQ(ency->BaselineWorkspace(newId, true, QStringLiteral("SAMPLE")), 0);
  const QString tree = ency->GetWorkspaceTree();
  EXPECT_TRUE(tree.contains(QStringLiteral("ID=\"%1\" Name=\"Child\"").arg(newId))) << tree.toStdString();
  EXPECT_TRUE(tree.contains(QStringLiteral("Baseline=\"1\""))) << tree.toStdString();
  EXPECT_EQ(engineEncy().workspace(newId)->baseline, 1);
  ASSERT_EQ(ency->BaselineWorkspace(newId, false, QStringLiteral("SAMPLE")), 0);
  EXPECT_EQ(engineEncy().workspace(newId)->baseline, 0) << "taken back";
  // Failure is reported through the return value, where 0 is success; no error is raised for an
  // unknown id.
  EXPECT_NE(ency->BaselineWorkspace(9999, true, QStringLiteral("SAMPLE")), 0) << "no such workspace";
}

namespace {
// Stands in for the engine's dialogs: it keeps the lines of the comparison for the test to read
// and cancels each question.
class ComparisonShown : public qx::engine::EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  void showComparison(const QString&, const QList<ComparisonLine>& shown) override { lines = shown; }
  QList<ComparisonLine> lines;
};
}  // namespace

TEST_F(EncyclopediaServicesTest, CompareWorkspaceComparesTheChosenWorkspacesAndReportsAMissingBackEnd) {
  const qint32 top = ency->GetWorkspaceID();
  qint32 child = 0;
  ASSERT_EQ(ency->CreateWorkspace(top, QStringLiteral("Child"), QStringLiteral("SAMPLE"), QString(), child), 0);
  // The id tells which diagram is compared. The name appears in the prompt, where {0} becomes
  // Context, and in the line the comparison reports.
  qint32 id = 42;
  QString name = QStringLiteral("Context");

  QString prompt;
  // The handler has to be queued before the call, because CompareWorkspace does not return until
  // its dialog is closed. The locals captured by reference are still alive at that point.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    prompt = d->findChild<QObject*>(QStringLiteral("prompt"))->property("text").toString();
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  EXPECT_FALSE(ency->CompareWorkspace(id, name));
  EXPECT_EQ(prompt, FormatLocalString(LocalString(40614), {name}));

  // One handler serves one dialog, so this is called again before each comparison that is to go
  // ahead.
  const auto chooseChild = [&] {
    qx::ui::onNextModalDialog([&](QDialog* d) {
      auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("workspaces"));
      const QList<QTreeWidgetItem*> items = tree->findItems(QStringLiteral("Child"), Qt::MatchExactly | Qt::MatchRecursive);
      // An expectation and not an assertion, so the lambda runs on to cmdOK and the dialog closes
      // even if the count is wrong. Otherwise the test would hang in it.
      EXPECT_EQ(items.size(), 1);
      for (QTreeWidgetItem* item : items) {
        // The tree keeps the workspace id in the item's user data; the visible text is the name.
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), child);
        item->setCheckState(0, Qt::Checked);
      }
      d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
  };
  // The comparison back end compares the diagram with its copy in the child: the same.
  auto shown = std::make_shared<ComparisonShown>();
  // Put in place for this one call and taken back right after it, before the results are checked.
  const auto previousDialogs = qx::engine::setEngineDialogs(shown);
  chooseChild();
  // The result is False although the comparison ran. That it ran is seen from the recorded line,
  // not from the return value.
  EXPECT_FALSE(ency->CompareWorkspace(id, name));
  qx::engine::setEngineDialogs(previousDialogs);
  ASSERT_EQ(shown->lines.size(), 1);
  EXPECT_TRUE(shown->lines[0].cells.value(0).contains(QStringLiteral("\"Context\""))) << shown->lines[0].cells.value(0).toStdString();
  EXPECT_TRUE(shown->lines[0].cells.value(0).contains(QStringLiteral("is the same as in \"Child\"")));

  // An installation without the back end: its creation error with the member's source.
  qx::com::unregisterClass("PartVisBackEnd.clsPartVis");
  // The dialog still appears when the back end is absent, since it is created after the choice.
  // Without a handler here the call would wait for the user.
  chooseChild();
  try {
    ency->CompareWorkspace(id, name);
    ADD_FAILURE() << "the comparison back end is not there";
  } catch (const qx::com::ComError& e) {
    // 429 is the familiar automation error for a component that cannot be created. Its source is
    // the program title, not the "QXModeler.Encyclopedia" of the workspace guards.
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.source(), LocalString(55024));
  }
  qx::com::registerClass<qx::engine::WorkspaceComparison>("PartVisBackEnd.clsPartVis");

  // Workspaces off: nothing is asked.
  state().gWorkspacesOn = false;
  EXPECT_FALSE(ency->CompareWorkspace(id, name));
  // Shows that the handlers queued above were all used, including the one before the failed
  // creation, and that none is left for a later dialog.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
}

// ---- change-request references ---------------------------------------------------------------

TEST_F(EncyclopediaServicesTest, IsCRRefPlainTextReadsTheRepositoryOncePerObject) {
  // Asks twice and counts the requests for the connection string, which stand for reads of the
  // repository. 1 means the second answer came from memory, 0 that both did. The answer is true
  // when both calls said true.
  auto askCount = [&](const qx::com::Ptr<Encyclopedia>& e, bool* answer) {
    const QStringList calls = engineCallsDuring([&] {
      *answer = e->IsCRRefPlainText();
      *answer = e->IsCRRefPlainText() && *answer;
    });
    return calls.filter(QStringLiteral("QXGetEncyConnectionString")).size();
  };
  ASSERT_TRUE(engineEncy().connection().exec(QStringLiteral("DELETE FROM QXProperties WHERE Name = ?"),
                                             {QStringLiteral("CRRefIsPlainText")}));
  // Starts as true so that the False below must come from the member.
  bool answer = true;
  EXPECT_EQ(askCount(ency, &answer), 1);
  EXPECT_FALSE(answer) << "no row";
  ASSERT_TRUE(engineEncy().setProperty(QStringLiteral("CRRefIsPlainText"), QStringLiteral("1")));
  // The row now says 1, but this object has already stored its answer, so it neither asks again
  // nor changes its mind.
  EXPECT_EQ(askCount(ency, &answer), 0) << "kept";
  EXPECT_FALSE(answer);

  // A second object shows that the answer is kept per object: it asks once for itself and sees the
  // new row.
  auto other = qx::com::makePtr<Encyclopedia>();
  other->InitEncyclopedia();
  EXPECT_EQ(askCount(other, &answer), 1);
  EXPECT_TRUE(answer) << "row \"1\"";
  other->CloseEncyclopedia();
}

TEST_F(EncyclopediaServicesTest, AConnectionThatCannotOpenAnswersFalseAndLogsNoCredentials) {
  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  state().gImfEngine = imf;
  // The folder is absent, so SQLite can neither open the file nor create it, and the connection
  // has to fail.
  const QString missing = qx::test::testRoot() + QStringLiteral("/no/such/folder/x.qxe");
  imf->answer(QStringLiteral("QXGetEncyConnectionString"), [&](QVariantList& a) {
    a[0] = QStringLiteral("2|Provider=SQLite;Data Source=%1;User ID=admin;Password=s3cr3tW0rd").arg(missing);
    return 0;
  });
  EXPECT_FALSE(ency->IsCRRefPlainText());
  // The second call must not try again: the failed attempt is kept like a proper answer, hence one
  // request in the check below.
  EXPECT_FALSE(ency->IsCRRefPlainText());
  EXPECT_EQ(imf->members().filter(QStringLiteral("QXGetEncyConnectionString")).size(), 1);
  EXPECT_FALSE(QFile::exists(missing));
  // The failure may be logged, but the password from the connection string must not appear in the
  // text.
  const QString log = readFile(logFileIn(installFolder()));
  EXPECT_FALSE(log.contains(QStringLiteral("s3cr3tW0rd")));
  EXPECT_EQ(ency->CRRef(), QString()) << "no toolbar";
  EXPECT_FALSE(ency->CRRefWarningOn());
}

// ---- location, properties, files ---------------------------------------------------------------

TEST_F(EncyclopediaServicesTest, TheLocationMembersSplitThePathTheEngineGives) {
  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  state().gImfEngine = imf;
  // Captured by reference in the answer; each round of the loop sets it before the members ask.
  QString path;
  imf->answer(QStringLiteral("QXGetEncyclopediaPath"), [&](QVariantList& a) {
    a[0] = path;
    return 0;
  });
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  };
  // A separator at the end is ignored for the split: "C:\Data\Ency\" gives name "Ency" and folder
  // "C:\Data\". The folder keeps its own closing separator, both kinds of slash count, and a path
  // without any gives the whole text for both.
  for (const Case& c : {Case{"C:\\Data\\Ency\\", "Ency", "C:\\Data\\"}, Case{"C:\\Data\\Ency.qxe", "Ency.qxe", "C:\\Data\\"},
                        Case{"Ency", "Ency", "Ency"}, Case{"/srv/models/Sample.qxe", "Sample.qxe", "/srv/models/"},
                        Case{"/srv/models/", "models", "/srv/"}}) {
    path = QString::fromUtf8(c.path);
    EXPECT_EQ(ency->FullName(), path);
    EXPECT_EQ(ency->name(), QString::fromUtf8(c.name)) << c.path;
    EXPECT_EQ(ency->Path(), QString::fromUtf8(c.folder)) << c.path;
  }
  // A number in place of a function makes the call return that result code, and FullName turns a
  // code other than 0 into an error.
  imf->answer(QStringLiteral("QXGetEncyclopediaPath"), 61);
  EXPECT_THROW(ency->FullName(), qx::com::ComError);

  QString audit = QStringLiteral("FIRST");
  imf->answer(QStringLiteral("QXGetCurrentAuditId"), [&](QVariantList& a) {
    // Imitates a fixed buffer with leftovers behind the terminating zero. AuditID has to cut at
    // the zero, so "FIRST" remains.
    a[0] = audit + QChar(0) + QStringLiteral("junk");
    return 0;
  });
  EXPECT_EQ(ency->AuditID(), QStringLiteral("FIRST"));
  audit = QStringLiteral("SECOND");
  EXPECT_EQ(ency->AuditID(), QStringLiteral("FIRST")) << "kept until the next open";
  // Opening again drops the kept id, so the engine is asked anew and "SECOND" arrives.
  ency->InitEncyclopedia();
  EXPECT_EQ(ency->AuditID(), QStringLiteral("SECOND"));
}

TEST_F(EncyclopediaServicesTest, PropertiesAndStoredFiles) {
  // An unknown property reads as empty text and raises nothing; below, a write without a name does
  // raise.
  EXPECT_EQ(ency->GetProperty(QStringLiteral("No Such Property")), QString());
  ency->SetProperty(QStringLiteral("Client Note"), QStringLiteral("kept"));
  // Written as "Client Note" and read as "client note": names are matched without regard to case.
  EXPECT_EQ(ency->GetProperty(QStringLiteral("client note")), QStringLiteral("kept"));
  try {
    ency->SetProperty(QString(), QStringLiteral("x"));
    ADD_FAILURE() << "a refused write raises";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), MemberErrorNumber(8204));
    EXPECT_EQ(e.description(), LocalString(181));
  }

  ency->WriteTextFile(QStringLiteral("notes\\today.txt"), QStringLiteral("line one\r\nline two"));
  // The name is found in another case, and the CR LF between the lines comes back unchanged.
  EXPECT_EQ(ency->ReadTextFile(QStringLiteral("NOTES\\today.txt")), QStringLiteral("line one\r\nline two"));
  // The folder may be given separately: "today.txt" in "notes" is the file written as
  // "notes\today.txt".
  EXPECT_TRUE(ency->FileExists(QStringLiteral("today.txt"), QStringLiteral("notes")));
  EXPECT_FALSE(ency->FileExists(QStringLiteral("other.txt")));
  // A missing file is an error when read, whereas FileExists simply answers False.
  EXPECT_THROW(ency->ReadTextFile(QStringLiteral("other.txt")), qx::com::ComError);
}

TEST_F(EncyclopediaServicesTest, StoredFileNamesNeverReachADiskPath) {
  const QDir root(qx::test::testRoot());
  ASSERT_TRUE(root.mkpath(QStringLiteral("work/a")));
  const QString before = QDir::currentPath();
  // The current folder is moved two levels below the test root, so a name that did climb out as a
  // disk path would still land where the test can look: "../x" at work/x, "a/../../b" at work/b.
  QDir::setCurrent(root.filePath(QStringLiteral("work/a")));
  for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/../../b"), QStringLiteral("..\\x")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_THROW(ency->WriteTextFile(name, QStringLiteral("escaped")), qx::com::ComError);
    EXPECT_THROW(ency->ReadTextFile(name), qx::com::ComError);
    EXPECT_FALSE(ency->FileExists(name));
    // The folder argument is a second way in for such a name, so it is tried there too.
    EXPECT_FALSE(ency->FileExists(QStringLiteral("x"), name));
  }
  // Goes back before the checks; they use root, which does not depend on the current folder.
  QDir::setCurrent(before);
  for (const QString& leaked : {QStringLiteral("work/x"), QStringLiteral("work/b"), QStringLiteral("x"), QStringLiteral("b")})
    EXPECT_FALSE(root.exists(leaked)) << leaked.toStdString();
}

TEST_F(EncyclopediaServicesTest, ChapterVisibilityIsTheServicesEnginesFlag) {
  auto services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
  state().gServicesEngine = services;
  // The flag comes back in the third argument. This answer depends on the chapter name and the
  // next one on the first argument, so each member must pass on what it was given.
  services->answer(QStringLiteral("IsChapterVisible"), [](QVariantList& a) { a[2] = a[1].toString() == u"Shown" ? 1 : 0; return 0; });
  // Answers -1 instead of 1: any value other than 0 has to count as visible.
  services->answer(QStringLiteral("IsObjChapterVisible"), [](QVariantList& a) { a[2] = a[0].toInt() == 5 ? -1 : 0; return 0; });
  EXPECT_TRUE(ency->IsChapterVisible(12, QStringLiteral("Shown")));
  EXPECT_FALSE(ency->IsChapterVisible(12, QStringLiteral("Hidden")));
  EXPECT_TRUE(ency->IsObjChapterVisible(5, QStringLiteral("Any")));
  EXPECT_FALSE(ency->IsObjChapterVisible(6, QStringLiteral("Any")));
}

// ---- conversions --------------------------------------------------------------------------------

// A conversion dialog: once shown it finishes on its own timer with the scripted result.
class FakeConversionDialog : public QObject, public ConversionDialog {
  Q_OBJECT
 public:
  // Static because the member under test has the dialog made for itself and the test holds no
  // pointer to it. These values outlast a test, so made and kinds are reset before use.
  static inline qint32 scriptedResult = 1;
  static inline QString scriptedMessage;
  static inline int made = 0;
  static inline QList<ConversionKind> kinds;
  // Stays 0 until the timer fires; the scripted results are 1 and -1, so 0 can stand for a
  // conversion that is still running.
  qint32 lResult = 0;
  QString strMessage;
  explicit FakeConversionDialog(ConversionKind kind) {
    ++made;
    kinds << kind;
  }
  void ShowConversion() override {
    // 60 ms is well beyond the 10 ms of the test's tick, so the tick falls into the wait. With
    // this as context the timer is dropped if the dialog is destroyed first.
    QTimer::singleShot(60, this, [this] {
      strMessage = scriptedMessage;
      lResult = scriptedResult;
    });
  }
  qint32 ConversionResult() override { return lResult; }
  QString ConversionMessage() override { return strMessage; }
  bool ConversionShown() override { return true; }
};

TEST_F(EncyclopediaServicesTest, AConversionServesEventsWhileItWaitsAndGivesTheDialogsResult) {
  // The maker is shared by the whole program, so the previous one is kept and put back at the end.
  const ConversionDialogMaker previous = setConversionDialogMaker(
      [](ConversionKind kind) { return std::make_shared<FakeConversionDialog>(kind); });
  FakeConversionDialog::made = 0;
  FakeConversionDialog::kinds.clear();

  struct Case {
    bool oracle;
    qint32 result;
    const char* message;
    bool expected;
  };
  for (const Case& c : {Case{false, 1, "", true}, Case{false, -1, "Step 3 failed", false}, Case{true, 1, "", true},
                        Case{true, -1, "Cancelled", false}}) {
    FakeConversionDialog::scriptedResult = c.result;
    FakeConversionDialog::scriptedMessage = QString::fromUtf8(c.message);
    // Filled from the timer, which can fire only if the waiting member lets events through. A wait
    // that blocked them would leave this list empty.
    QStringList served;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      served << QStringLiteral("tick");
      // Another automation call into this object while the member waits.
      served << qx::com::get(ency, "name").toString();
      tick.stop();
    });
    tick.start(10);
    // A value that none of the cases expects, which shows that the message is overwritten even
    // when the dialog's own is empty.
    QString message = QStringLiteral("before");
    const bool ok = c.oracle ? ency->ConvertToOracleEntityXml(0, message) : ency->ConvertToLibnet(0, message);
    EXPECT_EQ(ok, c.expected);
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(served, QStringList({"tick", "Sample.qxe"}));
  }
  EXPECT_EQ(FakeConversionDialog::made, 4);

  QString untouched = QStringLiteral("as it was");
  // A status other than 0 ends the call with False before any dialog is made, and the caller's
  // message is left alone.
  EXPECT_FALSE(ency->ConvertToLibnet(1, untouched));
  EXPECT_FALSE(ency->ConvertToOracleEntityXml(-2, untouched));
  EXPECT_EQ(untouched, QStringLiteral("as it was"));
  EXPECT_EQ(FakeConversionDialog::made, 4) << "no dialog for a status other than 0";
  // Records which kind each member asked for, in call order: the first two cases went to
  // ConvertToLibnet, the last two to ConvertToOracleEntityXml.
  EXPECT_EQ(FakeConversionDialog::kinds,
            QList<ConversionKind>({ConversionKind::LibNet, ConversionKind::LibNet, ConversionKind::OracleEntityXml,
                                   ConversionKind::OracleEntityXml}));
  setConversionDialogMaker(previous);
}

}  // namespace
}  // namespace qx::main::test

#include "test_encyclopedia_services.moc"
