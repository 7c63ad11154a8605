// The browsers' export, publishing, import and retrieval over the engine's own objects and a
// copy of the sample: a scripted dialog seam answers the dialogs, a scripted qxdesign binding the
// display-mode questions, an asset store in the test's folder takes the assets; the plain import
// tables go through a recording encyclopedia that scripts the XML import's answers.
#include "main/objectmodel/AssetImport.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/AssetPublishing.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/AssetDefinitions.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/components/KestorAssetStore.h"
#include "platform/engine/components/KestorDialogs.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/win/MessageBox.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;
using qx::engine::ImportDialogRequest;
using qx::engine::PublishDialogRequest;
using qx::win::MessageBoxService;

// The XML import as the encyclopedia offers it, scripted: per file the answer and the ids it
// brings; each call recorded with the shared component's "Import_Flags" (0: none shared).
class RecordingEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // Each entry reads "member file flags", such as "Kestor a.xml 1". The file is named without its
  // folder, and failing, raising and idsOf are looked up by that same bare name, so a test must
  // not script "b.xml" by its full path.
  QStringList calls;
  QStringList failing;
  QStringList raising;
  QMap<QString, QList<qint32>> idsOf;
  bool failAll = false;
  QString lastPath;
  // The order matters to the tests. The call is recorded before it can raise, so a raising file
  // still shows in calls. The ids are added before the answer is given, so a file listed in
  // failing delivers its ids and then answers false.
  bool call(const char* member, const QString& path, QVariant& ids) {
    lastPath = path;
    // The flags are read at the moment of the call, because the caller changes them between passes
    // and clears the component at the end. Without a shared component, or with one that is no
    // ParamBag, the cast gives null and 0 is recorded.
    const qx::com::Ptr<qx::com::Object> shared = GetKestorImportComponent();
    const auto* bag = qobject_cast<qx::engine::ParamBag*>(shared.get());
    calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(member), QFileInfo(path).fileName())
                 .arg(bag ? bag->option(QStringLiteral("Import_Flags")).toInt() : 0);
    if (raising.contains(QFileInfo(path).fileName())) qx::com::raiseError(5);
    // A file without an entry in idsOf leaves ids untouched. For the others ids must already hold
    // an object with an Add method, which is the caller's part to provide.
    for (qint32 id : idsOf.value(QFileInfo(path).fileName())) qx::com::call(ids, "Add", {id});
    return !failAll && !failing.contains(QFileInfo(path).fileName());
  }
  Q_INVOKABLE bool SetXMLExWithKestor(QString& path, qint32&, bool&, bool&, bool&, QVariant& ids) override {
    return call("Kestor", path, ids);
  }
  Q_INVOKABLE bool SetXMLExForBPMN(QString& path, qint32&, bool&, bool&, bool&, QVariant& ids) override {
    return call("BPMN", path, ids);
  }
};

class TransferApplication : public qx::main::Application {
  Q_OBJECT
 public:
  TransferApplication() : qx::main::Application(nullptr) {}

  // Tests swap this reference to choose who receives the import: the fixture's encyclopedia on the
  // engine, or a RecordingEncyclopedia that only notes the calls.
  qx::com::ObjectRef ency;
  QStringList status;
  int refreshes = 0;
  qx::com::ObjectRef encyclopedia() override { return ency; }
  Q_INVOKABLE void WriteStatusLineEx(qint32 panel, QString& text, qint32, qint32) override {
    // Kept as "panel:text", so "1:" stands for panel 1 being emptied. The tests look for it as the
    // last entry to see that no progress text stays behind. The text is filled in last, so a
    // percent sign in it is not taken for a placeholder.
    status << QStringLiteral("%1:%2").arg(panel).arg(text);
  }
  Q_INVOKABLE void BrowserRefresh() override { ++refreshes; }
};

class ScriptedDialogs : public qx::engine::KestorDialogs {
 public:
  // With no function set the dialog answers false, which is a cancel. The counter is raised first,
  // so a cancelled dialog still counts as shown; the display-mode test relies on that to see that
  // the export got as far as the dialog.
  std::function<bool(PublishDialogRequest&)> onPublish;
  std::function<bool(ImportDialogRequest&)> onImport;
  int publishes = 0, imports = 0;
  bool publish(PublishDialogRequest& r) override {
    ++publishes;
    return onPublish ? onPublish(r) : false;
  }
  bool import(ImportDialogRequest& r) override {
    ++imports;
    return onImport ? onImport(r) : false;
  }
};

// An asset definition as the export reads it for a republish.
class AssetDefinitionStandIn : public Definition {
  Q_OBJECT
 public:
  // Any property other than "Full Name" answers a null string, so an export given this definition
  // sees an old asset name and nothing else.
  QString GetProperty(const QString& name) override { return name == u"Full Name" ? QStringLiteral("Old") : QString(); }
};

class DisplayModeIndex : public QxdesignCalls {
 public:
  // These defaults describe an index that is present and needs no rebuild, which gives no warning.
  // Tests that compare the complete list of message texts depend on this, as a warning would be an
  // extra entry.
  qint16 present = 1, rebuild = 0;
  qint16 IsThereADisplayModeIndex() override { return present; }
  qint16 IsCompleteDisplayModeReIndexNeeded() override { return rebuild; }
};

class AssetTransferTest : public EncyclopediaTest {
 protected:
  // The base class goes first because it provides ency, which is then put both into the global
  // state and into the application. The message box record is emptied last, so a test sees just
  // the messages of its own calls.
  void SetUp() override {
    EncyclopediaTest::SetUp();
    state().gServicesEngine = NewServicesEngine();
    objectModelState().gEncyclopedia = ency;
    app->ency = qx::com::ObjectRef(ency);
    objectModelState().gApplication = app;
    state().gAppRunning = true;
    startupSettings().gIncludeJPEGinKestor = false;
    qx::engine::setKestorDialogs(dialogs);
    setQxdesignCalls(displayMode);
    work = qx::test::testRoot() + QStringLiteral("/transfer/");
    // The asset store lies inside this folder, so emptying it also empties the store. Tests that
    // expect exactly one asset, or none, would otherwise find those of an earlier test.
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    WriteIni(QStringLiteral("QX Kestor"), QStringLiteral("AssetStoreFolder"), work + QStringLiteral("store"));
    MessageBoxService::reset();
  }
  // The globals are released before the base class takes down what they refer to. The shared
  // import component is cleared as well, so that one left by a failed test cannot change the flags
  // recorded in the next.
  void TearDown() override {
    SetKestorImportComponent({});
    qx::engine::setKestorDialogs(nullptr);
    setQxdesignCalls(nullptr);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    state().gServicesEngine.reset();
    state().gAppRunning = false;
    EncyclopediaTest::TearDown();
  }

  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  // The first diagrams of the sample, of one type (business-process diagrams are type 1) or any.
  static QList<qx::engine::ItemRecord> diagrams(int count, qint32 type = 0) {
    QList<qx::engine::ItemRecord> out;
    // The id serves as the cursor: the search starts after 0, continues after the last hit and
    // ends when findNext answers 0. The count is tested first, so no search is made once enough
    // are found. The list can be shorter than asked for if the sample has too few.
    for (qint32 id = 0; out.size() < count && (id = store().findNext({1, type, QString(), 0}, id)) != 0;) {
      qx::engine::ItemRecord r;
      EXPECT_TRUE(store().read(id, &r));
      out << r;
    }
    return out;
  }
  // A definition of the sample.
  static qint32 someDefinition() { return store().findNext({3, 0, QString(), 0}, 0); }
  static qx::com::ObjectRef selectionOf(const QList<qx::engine::ItemRecord>& items) {
    auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
    for (const auto& r : items)
      sel->Add(r.item.name, r.item.ddId, r.item.itemClass, r.item.type, QStringLiteral("k%1").arg(r.item.ddId));
    // The keys are "k" followed by the dictionary id, so id 12 gets "k12". They are distinct as
    // long as no item is listed twice.
    return qx::com::ObjectRef(sel);
  }
  static QStringList messageTexts() {
    QStringList out;
    for (const auto& r : MessageBoxService::recorded()) out << r.request.text;
    return out;
  }
  // Expected messages are built from the string id and its values, so the tests compare which
  // message appeared and do not repeat its wording.
  static QString text(qint32 id, const QVariantList& values = {}) {
    return values.isEmpty() ? LocalString(id) : FormatLocalString(LocalString(id), values);
  }
  // Walks the relations with a cursor: args[3] receives the next related id, which goes back in as
  // args[0], until the call answers something other than 0. The result is sorted, so callers have
  // to sort their expected ids too.
  static QList<qint32> related(qint32 assetId) {
    QList<qint32> ids;
    for (qint32 previous = 0;;) {
      QVariantList args{previous, RELKESTORASSETCONT, assetId, 0};
      if (ImfCall("QXFindRelatedId", args) != 0) break;
      previous = args[3].toInt();
      ids << previous;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Sorted ascending, so last() is the highest id. The tests take that one as the definition just
  // created, which holds as long as new items get higher ids than existing ones.
  static QList<qint32> assetDefinitions() {
    QList<qint32> ids;
    for (qint32 id : store().find({qx::engine::kDefinitionClass, kAssetDefinitionType, "", 0})) ids << id;
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // A dialog answer: the chosen positions and the rest of the choices.
  static std::function<bool(PublishDialogRequest&)> choose(QList<qsizetype> chosen, QString target, bool toKestor,
                                                           QString assetName = QString(), bool single = true) {
    // Captures by value, because the returned function runs later, inside the dialog, when the
    // arguments of choose are gone.
    return [=](PublishDialogRequest& r) {
      r.chosen = chosen;
      r.targetPath = target;
      r.singleFile = single;
      r.toKestor = toKestor;
      // The test is for a null name, not an empty one. The default argument is null and means "to
      // the store, but no asset given"; a name made of blanks still passes as an asset.
      if (toKestor && !assetName.isNull()) {
        r.hasAsset = true;
        r.asset.name = assetName;
        r.asset.type = QStringLiteral("Process");
      }
      return true;
    };
  }
  // The result starts as true, so a false can only come from PublishToKestor writing it. The
  // definition is a parameter of its own, which gives the call a variable to work on even when the
  // test passes none.
  bool publish(const qx::com::ObjectRef& selection, bool bpmn = false, QVariant definition = QVariant()) {
    bool result = true;
    PublishToKestor(selection, result, definition, bpmn);
    return result;
  }

  qx::com::Ptr<TransferApplication> app = qx::com::makePtr<TransferApplication>();
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<DisplayModeIndex> displayMode = std::make_shared<DisplayModeIndex>();
  QString work;
};

// ---- the dialog component ----------------------------------------------------------------------

TEST_F(AssetTransferTest, TheDialogComponentAsksThroughTheSeamAndCancelsWhenQuiet) {
  // The answers come back in the argument lists themselves. For publishing, position 1 is the
  // single-file choice, 2 the target path, 4 the chosen items and 6 the asset; for importing, 0 is
  // the files, 1 the collision choice and 4 the work folder, which also goes in as the proposal.
  const auto two = diagrams(2);
  const qx::com::Ptr<qx::com::Object> component = qx::com::createObject(QString::fromLatin1(kEncyDialogsClassId));
  QVariantList publishArgs{qx::com::toVariant(selectionOf(two)), false, QString(), false, qx::com::nothing(), false,
                           qx::com::nothing()};
  QVariantList importArgs{QStringList(), 1, false, qx::com::nothing(), QString()};

  qx::engine::setKestorDialogs(nullptr);
  EXPECT_FALSE(qx::com::call(component, "PublishDialog", publishArgs).toBool()) << "quiet: cancelled";
  EXPECT_FALSE(qx::com::call(component, "ImportBPMNDialog", importArgs).toBool());
  qx::engine::setKestorDialogs(dialogs);

  // The BPMN form answers one file whatever the dialog said; the chosen items and the asset come back.
  dialogs->onPublish = [](PublishDialogRequest& r) {
    EXPECT_EQ(r.items.size(), 2);
    r.chosen = {1};
    r.singleFile = false;
    r.targetPath = QStringLiteral("/srv/assets/out");
    r.toKestor = true;
    r.hasAsset = true;
    r.asset.name = QStringLiteral("Orders");
    return true;
  };
  ASSERT_TRUE(qx::com::call(component, "PublishBPMNDialog", publishArgs).toBool());
  EXPECT_TRUE(publishArgs[1].toBool());
  EXPECT_EQ(publishArgs[2].toString(), "/srv/assets/out");
  EXPECT_EQ(qx::com::get(publishArgs[4], "Count").toInt(), 1);
  // The dialog's positions count from 0 while the collection counts from 1. Position 1 is
  // therefore the second diagram, two[1], and it is Item 1 of a collection that holds just that
  // one.
  EXPECT_EQ(qx::com::get(qx::com::call(publishArgs[4], "Item", {1}), "Id").toInt(), two[1].item.ddId);
  EXPECT_EQ(qx::com::get(publishArgs[6], "AssetName").toString(), "Orders");

  dialogs->onImport = [](ImportDialogRequest& r) {
    EXPECT_TRUE(r.bpmn);
    EXPECT_EQ(r.workFolder, "/srv/assets/bpmn");
    r.files = QStringList{QStringLiteral("/srv/assets/a.zip")};
    r.collision = 0;
    r.workFolder = QStringLiteral("/srv/assets/other");
    return true;
  };
  importArgs[4] = QStringLiteral("/srv/assets/bpmn");
  ASSERT_TRUE(qx::com::call(component, "ImportBPMNDialog", importArgs).toBool());
  EXPECT_EQ(importArgs[0].toStringList(), QStringList{"/srv/assets/a.zip"});
  EXPECT_EQ(importArgs[1].toInt(), 0);
  EXPECT_EQ(importArgs[4].toString(), "/srv/assets/other");
}

// ---- publishing -----------------------------------------------------------------------------

TEST_F(AssetTransferTest, TheReadLockIsTakenForTwoOrMoreItemsAndGivenBackOnEveryWayOut) {
  const auto two = diagrams(2);
  // Stops here if the sample gives fewer, since a shorter selection would not reach the two-item
  // rule and the cases below would mislead.
  ASSERT_EQ(two.size(), 2);
  const struct {
    const char* what;
    int items;
    std::function<bool(PublishDialogRequest&)> answer;
    bool locked;
  } cases[] = {
      {"one item, cancelled", 1, nullptr, false},
      {"two items, cancelled", 2, nullptr, true},
      {"two items, publishing without an asset", 2, choose({0, 1}, work, true), true},
      {"two items, the dialog fails", 2, [](PublishDialogRequest&) -> bool { qx::com::raiseError(5); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool lockedInDialog = false;
    // The lock is looked at from inside the dialog, the one moment when it must be held; after
    // publish returns it is already released. A case without an answer cancels.
    dialogs->onPublish = [&](PublishDialogRequest& r) {
      lockedInDialog = ency->IsOpeningReadOnly();
      return c.answer ? c.answer(r) : false;
    };
    // All the cases end in false: a cancel, a publish to the store without an asset, and an error
    // raised by the dialog, which arrives here as a result and not as an exception.
    EXPECT_FALSE(publish(selectionOf(two.mid(0, c.items))));
    EXPECT_EQ(lockedInDialog, c.locked);
    EXPECT_FALSE(ency->IsOpeningReadOnly()) << "released";
  }
  EXPECT_EQ(QDir(work).entryList({"~tmp*"}, QDir::Dirs), QStringList());
}

TEST_F(AssetTransferTest, ADiagramOpenInAWindowStopsTheExportBeforeTheDialog) {
  const auto two = diagrams(2);
  qx::engine::Error err;
  // The second item of the selection is the one opened, so a check that looked at the first item
  // alone would let the export through.
  const qint32 handle = EngineState::instance().openDiagram(two[1].item.ddId, false, 4711, &err);
  ASSERT_NE(handle, 0) << err.message.toStdString();
  EXPECT_FALSE(publish(selectionOf(two)));
  // Closed before the expectations, so the diagram does not stay open in the shared engine for the
  // tests that follow.
  EngineState::instance().closeDiagram(handle);
  EXPECT_EQ(dialogs->publishes, 0);
  EXPECT_EQ(messageTexts(), QStringList{text(418)});
  EXPECT_FALSE(ency->IsOpeningReadOnly());
}

TEST_F(AssetTransferTest, TheDisplayModeWarningsAreShownAtMostOnceAndNotForRepublishOrBpmn) {
  const auto one = diagrams(1);
  QVariant someDefinition = qx::com::toVariant(qx::com::makePtr<AssetDefinitionStandIn>());
  const struct {
    const char* what;
    qint16 present, rebuild;
    bool bpmn, republish;
    QStringList expected;
  } cases[] = {
      {"no index", 0, 1, false, false, {text(44315)}},
      {"a rebuild needed", 1, 1, false, false, {text(44316)}},
      {"all well", 1, 0, false, false, {}},
      {"BPMN", 0, 1, true, false, {}},
      {"republish", 0, 1, false, true, {}},
  };
  // The first case has no index and also asks for a rebuild, yet expects text 44315 alone: the
  // missing index takes precedence. The BPMN and republish cases use the same values, so their
  // silence comes from the kind of export and not from a good index.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    displayMode->present = c.present;
    displayMode->rebuild = c.rebuild;
    const int before = dialogs->publishes;
    bool bpmn = c.bpmn;
    publish(selectionOf(one), bpmn, c.republish ? someDefinition : QVariant());
    EXPECT_EQ(messageTexts(), c.expected);
    EXPECT_EQ(dialogs->publishes, before + 1) << "the export goes on";
    QVariant none;
    ImportFromKestor(c.republish ? someDefinition : none, bpmn);
    // The record is not emptied between export and import, so the expected list is doubled: "no
    // index" ends with 44315 twice, once from each, and the silent cases stay empty.
    EXPECT_EQ(messageTexts(), c.expected + c.expected) << "the import warns alike";
  }
}

TEST_F(AssetTransferTest, PlainExportsNameTheFileOrSayExported) {
  const auto two = diagrams(2);
  const struct {
    const char* what;
    bool single;
    QString target;
    QString expected;
  } cases[] = {
      {"one file", true, work + "out.xml", text(148, {work + "out.xml"})},
      {"one file per item", false, work + "each", text(149)},
      {"a folder that does not exist", true, work + "missing/out.xml", text(150, {work + "missing/out.xml"})},
      {"per item into a folder that does not exist", false, work + "missing/each", text(151)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    dialogs->onPublish = choose({0, 1}, c.target, false, QString(), c.single);
    // Success is derived from the target: the two cases whose path contains "missing" must fail.
    // Each outcome has its own message, with the path for a single file and without one for a file
    // per item.
    EXPECT_EQ(publish(selectionOf(two)), !c.target.contains("missing"));
    EXPECT_EQ(messageTexts(), QStringList{c.expected});
  }
  EXPECT_TRUE(QFile::exists(work + "out.xml"));
  // With one file per item the target serves as the start of the names, so "each" leads to two
  // different files for the two diagrams.
  EXPECT_EQ(QDir(work).entryList({"each*.xml"}).size(), 2);
}

TEST_F(AssetTransferTest, BpmnExportsWriteTheArchiveAtTheTargetAndDeleteTheXml) {
  const auto two = diagrams(2, 1);
  // This folder is for the third case. Cutting "a.b/process3" at its last dot would give "a.xml"
  // beside the folder instead of "a.b/process3.xml", which is why the loop also checks that no
  // a.xml appears.
  QDir().mkpath(work + "a.b");
  const struct {
    const char* what;
    QString target;
    QString xml;
  } cases[] = {
      {"with an extension", work + "process.zip", work + "process.xml"},
      {"without one", work + "process2", work + "process2.xml"},
      {"a dot in a folder name only", work + "a.b/process3", work + "a.b/process3.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    dialogs->onPublish = [&](PublishDialogRequest& r) {
      EXPECT_TRUE(r.bpmn);
      // Answers with one file per item on purpose: the message expected below is still 148, the
      // one for a single file.
      choose({0, 1}, c.target, false, QString(), false)(r);
      return true;
    };
    EXPECT_TRUE(publish(selectionOf(two), true));
    EXPECT_EQ(messageTexts(), QStringList{text(148, {c.target})}) << "one file, the archive";
    EXPECT_TRUE(QFileInfo(c.target).isFile());
    EXPECT_FALSE(QFile::exists(c.xml));
    EXPECT_FALSE(QFile::exists(work + "a.xml"));
  }
  EXPECT_EQ(QDir(work).entryList({"~tmp*"}, QDir::Dirs), QStringList());
}

// (Pictures need the running program to draw: the road on the main window looks at them.)
TEST_F(AssetTransferTest, PublishingTwoDiagramsStoresTheXmlAndRelatesTheAssetDefinition) {
  const auto two = diagrams(2);
  const QString name = QStringLiteral("Order/Cycle");
  dialogs->onPublish = choose({0, 1}, work, true, name);
  // Taken before the export, so that the size shows exactly one new definition and last() can be
  // read as its id.
  const QList<qint32> before = assetDefinitions();
  ASSERT_TRUE(publish(selectionOf(two)));
  EXPECT_EQ(messageTexts(), QStringList{text(731, {name})});
  const QList<qint32> after = assetDefinitions();
  ASSERT_EQ(after.size(), before.size() + 1);
  const qint32 assetId = after.last();
  QList<qint32> expected{two[0].item.ddId, two[1].item.ddId};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(related(assetId), expected);

  const auto assets = qx::engine::KestorAssetStore::configured().list();
  ASSERT_EQ(assets.size(), 1);
  EXPECT_EQ(assets[0].name, name);
  // The slash cannot stay in a file name, so "Order/Cycle" is stored as "Order_1Cycle.xml", while
  // the asset itself keeps the name as typed.
  EXPECT_EQ(assets[0].files, QStringList{"Order_1Cycle.xml"}) << "the name cleaned; no pictures without the setting";
  // Starts at the first appearance of text 730, so status lines written earlier do not matter.
  // From there on the sequence must be exact and end with the emptied panel.
  EXPECT_EQ(app->status.mid(app->status.indexOf("1:" + text(730))), (QStringList{"1:" + text(730), "1:" + text(732), "1:"}));
  EXPECT_EQ(QDir(work).entryList({"~tmp*"}, QDir::Dirs), QStringList()) << "no asset folder left";
}

TEST_F(AssetTransferTest, AnAssetNameThatLeavesNoFileNamePublishesNothing) {
  const auto one = diagrams(1);
  // The asset's file is named after the asset, and these names give nothing usable for that. The
  // refusal has to come with message 803 and before anything reaches the store.
  for (const QString name : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("   ")}) {
    SCOPED_TRACE(name.toStdString());
    MessageBoxService::reset();
    dialogs->onPublish = choose({0}, work, true, name);
    EXPECT_FALSE(publish(selectionOf(one)));
    EXPECT_EQ(messageTexts(), QStringList{text(803)});
  }
  EXPECT_EQ(qx::engine::KestorAssetStore::configured().list().size(), 0);
  EXPECT_EQ(QDir(work).entryList({"~tmp*"}, QDir::Dirs), QStringList());
}

// ---- import ---------------------------------------------------------------------------------

class PlainImportTest : public AssetTransferTest {
 protected:
  void SetUp() override {
    AssetTransferTest::SetUp();
    // Must follow the base SetUp, which puts the fixture's encyclopedia here. The global
    // gEncyclopedia keeps the fixture's one; just the application's answer changes.
    app->ency = qx::com::ObjectRef(recording);
  }
  // The files exist but are empty. That is enough, because the recording encyclopedia never opens
  // them.
  QStringList files(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) {
      out << work + QLatin1String(n);
      QFile f(out.last());
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    return out;
  }
  // Keeps the order of the collection, so these tests also check the order in which ids were
  // added. The variant must hold a Collection.
  static QList<qint32> idsIn(const QVariant& ids) {
    QList<qint32> out;
    for (const QVariant& v : qx::com::toPtr<qx::com::Collection>(ids)->items()) out << v.toInt();
    return out;
  }
  qx::com::Ptr<RecordingEncyclopedia> recording = qx::com::makePtr<RecordingEncyclopedia>();
};

TEST_F(PlainImportTest, OneFileIsOneImportWithoutASharedComponent) {
  const QStringList list = files({"one.xml"});
  dialogs->onImport = [&](ImportDialogRequest& r) {
    r.files = list;
    return true;
  };
  QVariant none;
  bool bpmn = false;
  ImportFromKestor(none, bpmn);
  EXPECT_EQ(recording->calls, QStringList{"Kestor one.xml 0"});
  EXPECT_EQ(messageTexts(), QStringList{text(144, {list[0]})});
  EXPECT_EQ(app->refreshes, 1);
  EXPECT_EQ(app->status.first(), "1:" + text(750));
  EXPECT_EQ(app->status.last(), "1:");
}

TEST_F(PlainImportTest, SeveralFilesGoInTwoPassesThroughOneComponent) {
  const QStringList list = files({"a.xml", "b.xml", "c.xml"});
  // Traced for the case where all succeed: a.xml brings 5 and 7, b.xml brings a second 7 that is
  // dropped along with 0 and -2, and c.xml brings 9, which leaves 5, 7, 9. The second pass
  // delivers the same ids again and adds nothing.
  recording->idsOf = {{"a.xml", {5, 7}}, {"b.xml", {7, 0, -2}}, {"c.xml", {9}}};
  const struct {
    const char* what;
    QStringList failing;
    QStringList calls;
    bool result;
    QList<qint32> ids;
  } cases[] = {
      {"all imported", {}, {"Kestor a.xml 1", "Kestor b.xml 1", "Kestor c.xml 1", "Kestor a.xml 2", "Kestor b.xml 2", "Kestor c.xml 2"}, true, {5, 7, 9}},
      {"the second fails in the first pass only", {"b.xml"}, {"Kestor a.xml 1", "Kestor b.xml 1", "Kestor a.xml 2", "Kestor b.xml 2"}, false, {5, 7}},
  };
  // The number recorded after the file is the pass, 1 or 2. When b.xml fails, c.xml is asked in
  // neither pass, but the second pass still runs for the files before it, and the overall answer
  // is false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recording->calls.clear();
    recording->failing = c.failing;
    QStringList paths = list;
    QVariant ids;
    bool bpmn = false;
    EXPECT_EQ(ImportXmlFiles(paths, 1, true, true, false, ids, bpmn), c.result);
    EXPECT_EQ(recording->calls, c.calls);
    EXPECT_EQ(idsIn(ids), c.ids);
    EXPECT_FALSE(GetKestorImportComponent()) << "cleared";
  }
  MessageBoxService::reset();
  bool bpmn = false;
  recording->failing.clear();
  recording->calls.clear();
  dialogs->onImport = [&](ImportDialogRequest& r) {
    r.files = list;
    return true;
  };
  QVariant none;
  ImportFromKestor(none, bpmn);
  // Three files in two passes make six calls. The message for several files, 145, names none of
  // them, unlike 144 for a single one.
  EXPECT_EQ(recording->calls.size(), 6);
  EXPECT_EQ(messageTexts(), QStringList{text(145)});
}

TEST_F(PlainImportTest, BpmnFilesGoInOnePassAndErrorsClearTheComponent) {
  QStringList paths = files({"a.xml", "b.xml"});
  QVariant ids;
  bool bpmn = true;
  EXPECT_TRUE(ImportXmlFiles(paths, 1, true, true, false, ids, bpmn));
  // The 0 shows that no component is shared for BPMN, whereas plain files in the same number would
  // have recorded 1 and 2.
  EXPECT_EQ(recording->calls, (QStringList{"BPMN a.xml 0", "BPMN b.xml 0"}));

  recording->calls.clear();
  recording->raising = {"b.xml"};
  bpmn = false;
  // Taken here because the successful import above may already have refreshed the browser; what
  // counts is that the failing one adds nothing.
  const int refreshes = app->refreshes;
  EXPECT_FALSE(ImportXmlFiles(paths, 1, true, true, false, ids, bpmn));
  EXPECT_FALSE(GetKestorImportComponent());
  EXPECT_EQ(app->refreshes, refreshes) << "no refresh after a failure";
}

TEST_F(PlainImportTest, XmlFileNamesEndInXmlInAnyCase) {
  const struct {
    QString name;
    bool xml;
  } cases[] = {{"a.xml", true}, {"A.XML", true}, {"b.Xml", true}, {".xml", true}, {"a.xmlx", false}, {"xml", false}, {"a.bpmn", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsXmlFileName(c.name), c.xml) << c.name.toStdString();

  auto source = qx::com::makePtr<qx::com::Collection>();
  // Of 3, 0, -1, 3, 8 the zero, the negative and the repeated 3 are left out, so 3 and 8 remain in
  // their order. Each is keyed by its number as text, which the check for "8" shows.
  for (qint32 v : {3, 0, -1, 3, 8}) source->Add(v);
  QVariant target = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
  AppendImportedIds(qx::com::toVariant(source), target);
  EXPECT_EQ(idsIn(target), (QList<qint32>{3, 8}));
  EXPECT_TRUE(qx::com::toPtr<qx::com::Collection>(target)->containsKey("8"));
}

TEST_F(PlainImportTest, AnErrorClearsTheStatusPanelAndReachesTheCaller) {
  dialogs->onImport = [&](ImportDialogRequest& r) {
    r.files = QStringList{work + "x.xml"};
    r.fromKestor = false;
    return true;
  };
  // No file utilities: making the temporary folder fails.
  qx::com::unregisterClass(QStringLiteral("QXUtils.QX_File_Utils"));
  QVariant none;
  bool bpmn = false;
  bool raised = false;
  // ImportXmlFiles turns a raised error into false, but ImportFromKestor lets it pass to its
  // caller. It is caught here so that the status panel can still be checked afterwards.
  try {
    ImportFromKestor(none, bpmn);
  } catch (const qx::com::ComError&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(app->status.last(), "1:");
}

// ---- BPMN and assets on the engine ----------------------------------------------------------

TEST_F(AssetTransferTest, ABpmnArchiveComesBackAndItsIntermediateFileIsDeletedEitherWay) {
  const auto two = diagrams(2, 1);
  const QString archive = work + "round.zip";
  dialogs->onPublish = choose({0, 1}, archive, false);
  bool bpmn = true;
  ASSERT_TRUE(publish(selectionOf(two), bpmn));
  QDir().mkpath(work + "bpmnwork");

  // Both rounds read the same archive, so the successful import must leave it in place for the
  // failing one.
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failing" : "imported");
    MessageBoxService::reset();
    // A new recorder for each round, so that one call is expected each time and lastPath belongs
    // to this round.
    auto recording = qx::com::makePtr<RecordingEncyclopedia>();
    app->ency = qx::com::ObjectRef(recording);
    recording->failAll = fail;
    dialogs->onImport = [&](ImportDialogRequest& r) {
      EXPECT_TRUE(r.bpmn);
      r.files = QStringList{archive};
      r.workFolder = work + "bpmnwork";
      return true;
    };
    QVariant none;
    ImportFromKestor(none, bpmn);
    ASSERT_EQ(recording->calls.size(), 1);
    EXPECT_TRUE(recording->calls[0].startsWith("BPMN "));
    // The file the user chose is named, never the intermediate XML file.
    EXPECT_EQ(messageTexts(), QStringList{fail ? text(146, {archive}) : text(144, {archive})});
    EXPECT_FALSE(QFile::exists(recording->lastPath)) << "the intermediate file is deleted";
    // The folder chosen in the dialog is kept in the startup settings; the test checks that it is
    // taken over whether or not the import succeeds.
    EXPECT_EQ(startupSettings().gBPMNTempFolder, work + "bpmnwork");
    const QStringList left = QDir(work + "bpmnwork").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList()) << left.join(",").toStdString();
  }
}

TEST_F(AssetTransferTest, AFailedBpmnConversionLeavesTheWorkFolderAlone) {
  // An archive that is no archive: the conversion fails, and its working folder, which the file
  // list then names, is no file to delete.
  const QString archive = work + "broken.zip";
  QFile broken(archive);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a zip archive");
  broken.close();
  const QString folder = work + "bpmnwork";
  QDir().mkpath(folder);
  // A witness file: if the cleanup took the work folder for an intermediate file and removed it
  // with its contents, this one would be gone.
  QFile kept(folder + "/kept.txt");
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  dialogs->onImport = [&](ImportDialogRequest& r) {
    r.files = QStringList{archive};
    r.workFolder = folder;
    return true;
  };
  QVariant none;
  bool bpmn = true;
  ImportFromKestor(none, bpmn);
  // Looks for the conversion message among all those shown, since other messages may come with it.
  EXPECT_TRUE(messageTexts().contains(text(147))) << messageTexts().join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(folder + "/kept.txt"));
  EXPECT_TRUE(QFile::exists(archive));
  EXPECT_EQ(app->status.last(), "1:");
}

TEST_F(AssetTransferTest, AnAssetImportReplacesTheRelationsOfItsDefinition) {
  const auto two = diagrams(2);
  dialogs->onPublish = choose({0, 1}, work, true, "Orders");
  ASSERT_TRUE(publish(selectionOf(two)));
  const qint32 assetId = assetDefinitions().last();
  const qsizetype definitionsBefore = assetDefinitions().size();
  // An old relation to some other item goes.
  QVariantList args{RELKESTORASSETCONT, assetId, someDefinition()};
  ASSERT_EQ(ImfCall("QXAddRelation", args), 0);

  QDir().mkpath(work + "retrieve");
  dialogs->onImport = [&](ImportDialogRequest& r) {
    EXPECT_TRUE(r.hasAsset) << "the definition's asset is offered";
    r.fromKestor = true;
    // For an import from the store the file list carries the folder to retrieve into, not a file
    // to read.
    r.files = QStringList{work + "retrieve"};
    return true;
  };
  MessageBoxService::reset();
  QVariant definition = qx::com::toVariant(lookup(assetId));
  bool bpmn = false;
  ImportFromKestor(definition, bpmn);
  EXPECT_EQ(messageTexts(), QStringList{text(738, {"Orders"})});
  EXPECT_EQ(assetDefinitions().last(), assetId) << "the same asset definition, no new one";
  EXPECT_EQ(assetDefinitions().size(), definitionsBefore);
  QList<qint32> expected{two[0].item.ddId, two[1].item.ddId};
  std::sort(expected.begin(), expected.end());
  // Exactly the two published diagrams: the relation added by hand is gone, and those of the
  // asset's content are there again.
  EXPECT_EQ(related(assetId), expected);
  EXPECT_EQ(QDir(work + "retrieve").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "no folder left";
}

TEST_F(AssetTransferTest, AnAssetWithoutXmlStillUpdatesItsDefinition) {
  const auto two = diagrams(2, 1);
  // A BPMN asset holds BPMN files only.
  dialogs->onPublish = choose({0, 1}, work, true, "Flows");
  bool bpmn = true;
  ASSERT_TRUE(publish(selectionOf(two), bpmn));
  const qint32 assetId = assetDefinitions().last();
  EXPECT_EQ(related(assetId).size(), two.size());
  QVariantList args{RELKESTORASSETCONT, assetId, someDefinition()};
  ASSERT_EQ(ImfCall("QXAddRelation", args), 0);
  // The store was emptied in SetUp and one asset published since, so the first entry is "Flows".
  const auto entry = qx::engine::KestorAssetStore::configured().list().first();
  for (const QString& f : entry.files) EXPECT_FALSE(IsXmlFileName(f)) << f.toStdString();

  QDir().mkpath(work + "retrieve");
  dialogs->onImport = [&](ImportDialogRequest& r) {
    r.fromKestor = true;
    r.files = QStringList{work + "retrieve"};
    return true;
  };
  MessageBoxService::reset();
  QVariant definition = qx::com::toVariant(lookup(assetId));
  // The asset was published as BPMN but is fetched as a plain import. It holds no XML to import,
  // and still the success message must come and the old relations must go.
  bpmn = false;
  ImportFromKestor(definition, bpmn);
  EXPECT_EQ(messageTexts(), QStringList{text(738, {"Flows"})});
  // (The fixture's diagram wrappers are stand-ins that the removal cannot read; a definition's
  // relation shows the removal.)
  EXPECT_FALSE(related(assetId).contains(someDefinition())) << "old relations removed";
  EXPECT_EQ(assetDefinitions().last(), assetId);
}

}  // namespace
}  // namespace qx::main::test

#include "test_asset_transfer.moc"
