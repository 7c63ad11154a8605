// Asset definitions over the engine's own IMF and services engines and a fresh copy of the sample
// encyclopedia: names, the server address, the asset record, creating, finding and updating
// asset definitions (relations, properties, renaming), locks, GUID checks, failing saves and
// the read-only switch on every way out.
#include "main/objectmodel/AssetDefinitions.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/KestorAsset.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;
using qx::win::MessageBoxService;

// 36 characters, lower case, without braces. The naming test counts on the length, and the test of
// a GUID in another case on the lower-case letters.
const QString kGuid = QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff");
// The order must match expectedProperties: both sides are joined into one text and compared
// position by position.
const char* const kProperties[] = {"Full Name", "Kestor GUID", "Version", "Type", "Community", "Short Description",
                                   "REST URL", "WEB URL"};

// Application as far as these operations use it: its Encyclopedia.
class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

  // Reads the global state at each call, so it hands out the encyclopedia that SetUp stored there.
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(objectModelState().gEncyclopedia); }
};

// A definition that records which properties are read, in order.
class FakeDefinition : public qx::main::Definition {
  Q_OBJECT
 public:
  QStringList reads;
  QString GetProperty(const QString& name) override {
    reads << name;
    // The REST URL needs a real address because the server address is cut from it. The other
    // values repeat the property's name, so a value put in the wrong field shows up.
    return name == u"REST URL" ? QStringLiteral("file:///srv/assets/oslc/assets/") + kGuid : name + QStringLiteral(" value");
  }
};

// Puts the base fixture's encyclopedia, a services engine and a fake application into the
// program's global state, where the asset functions look for them, and takes them out again
// afterwards. The helpers check results in the engine's store, below the wrapper objects.
class AssetDefinitionsTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    // The base goes first because it supplies the encyclopedia stored below. TearDown runs the
    // other way round and drops the global references before the base cleans up.
    EncyclopediaTest::SetUp();
    state().gServicesEngine = NewServicesEngine();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<FakeApplication>();
    state().gAppRunning = true;
    // The tests count the recorded messages, so each one has to start from an empty list.
    MessageBoxService::reset();
  }
  void TearDown() override {
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    state().gServicesEngine.reset();
    state().gAppRunning = false;
    EncyclopediaTest::TearDown();
  }

  // The version also goes into the short description, so an update with a new version changes two
  // properties even when name and GUID stay the same.
  static qx::com::Ptr<qx::engine::KestorAsset> asset(const QString& name, const QString& guid, const QString& version = "1") {
    auto a = qx::com::makePtr<qx::engine::KestorAsset>();
    a->AssetName = name;
    a->AssetGUID = guid;
    a->AssetVersion = version;
    a->AssetType = QStringLiteral("Process");
    a->AssetCommunity = QStringLiteral("Sales");
    a->AssetShortDesc = QStringLiteral("Order handling, version ") + version;
    a->AssetRESTURL = QStringLiteral("file:///srv/assets/oslc/assets/") + guid;
    a->AssetWEBURL = QStringLiteral("file:///srv/assets/") + guid + QStringLiteral("/files");
    return a;
  }
  // The definition goes in and out. An empty variant leaves the function to find the asset by its
  // GUID or create it; a filled one offers the definition to update. Afterwards it holds the
  // definition that was used.
  static bool apply(const qx::com::Ptr<qx::engine::KestorAsset>& a, QVariant& definition) {
    return ApplyKestorAsset(qx::com::toVariant(a), definition);
  }
  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  static qx::engine::ItemRecord stored(qint32 id) {
    qx::engine::ItemRecord record;
    // A failed read marks the test as failed but does not stop it; the caller goes on with
    // whatever the record holds.
    EXPECT_TRUE(store().read(id, &record));
    return record;
  }
  static QString property(qint32 id, const QString& name) {
    QString value;
    // The result is not checked: the value stays empty unless the store fills it in, and the
    // comparison with the expected text then fails.
    store().propertyValue(stored(id), name, &value);
    return value;
  }
  // The eight properties of an asset definition, joined by "|".
  static QString assetProperties(qint32 id) {
    QStringList values;
    for (const char* p : kProperties) values << property(id, QString::fromLatin1(p));
    return values.join(u'|');
  }
  static QString expectedProperties(const qx::com::Ptr<qx::engine::KestorAsset>& a) {
    return QStringList{a->AssetName,      a->AssetGUID,      a->AssetVersion, a->AssetType,
                       a->AssetCommunity, a->AssetShortDesc, a->AssetRESTURL, a->AssetWEBURL}
        .join(u'|');
  }
  static qint32 assetDefinitionCount() { return qint32(store().find({qx::engine::kDefinitionClass, 1324, "", 0}).size()); }
  static void relate(qint32 assetId, qint32 itemId) {
    // ASSERT_EQ leaves only this helper when it fails, not the calling test, so a test that
    // depends on the relations counts them itself.
    QVariantList args{RELKESTORASSETCONT, assetId, itemId};
    ASSERT_EQ(ImfCall("QXAddRelation", args), 0);
  }
  // Walks the relations one at a time. The call gets the id found before (0 at the start) in the
  // first argument and writes the next one into the fourth; the first result other than 0 ends the
  // list.
  static QList<qint32> related(qint32 assetId) {
    QList<qint32> ids;
    qint32 previous = 0;
    for (;;) {
      QVariantList args{previous, RELKESTORASSETCONT, assetId, 0};
      if (ImfCall("QXFindRelatedId", args) != 0) break;
      previous = args[3].toInt();
      ids << previous;
    }
    return ids;
  }
  static qint32 idIn(const QVariant& definition) { return qx::com::get(definition, "ddId").toInt(); }
  // A wrapper opened read-only, as the views explorer hands asset definitions over.
  QVariant readOnlyDefinition(qint32 id) {
    // The switch is on just for this lookup and ends up off, whatever it was before. A test that
    // wants it on during the update has to set it after calling this helper.
    ency->setOpenObjectsAsReadOnly(true);
    qint32 lookup = id;
    const QVariant def = qx::com::toVariant(ency->GetDefinitionById(lookup));
    ency->setOpenObjectsAsReadOnly(false);
    return def;
  }
  qint32 createAsset(const qx::com::Ptr<qx::engine::KestorAsset>& a) {
    QVariant def;
    // A failure here does not stop the test, so callers that rely on the definition assert that
    // the id is above 0.
    EXPECT_TRUE(apply(a, def));
    return idIn(def);
  }
};

// The limit of 79 covers name, hyphen and GUID; surrounding quotes are not counted. 11 + 1 + 36 =
// 48 fits, while 60 + 1 + 36 = 97 does not, which leaves the name 79 - 1 - 36 = 42 characters. In
// the row cut at blanks, those 42 are 37 characters of text and five blanks, and the blanks are
// dropped before the hyphen.
TEST_F(AssetDefinitionsTest, NamesJoinNameAndGuidWithinSeventyNineCharacters) {
  const QString sixty = QStringLiteral("AssetNameOfSixtyCharactersThatRunsOnAndOnAndOnUntilItIsDone!");
  ASSERT_EQ(sixty.size(), 60);
  const struct {
    const char* what;
    QString name;
    QString guid;
    QString expected;
  } cases[] = {
      {"11 + 36", "OrderCycles", kGuid, "OrderCycles-" + kGuid},
      {"11 + 36 with characters that need quotes", "Order Cycle", kGuid, "\"Order Cycle-" + kGuid + "\""},
      {"60 + 36: cut to 42", sixty, kGuid, sixty.left(42) + "-" + kGuid},
      {"cut at blanks: trimmed", QStringLiteral("Order to cash for the northern region     and the rest"), kGuid,
       "\"Order to cash for the northern region-" + kGuid + "\""},
      {"a name already in quotes stays as it is", "\"Quoted.Name\"", kGuid, "\"Quoted.Name\"-" + kGuid},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildAssetDefinitionName(c.name, c.guid), c.expected) << c.what;
  EXPECT_EQ(BuildAssetDefinitionName(sixty, kGuid).size(), 79);
  // None of the names so far may bring up a message, cut ones included, so the single message
  // counted below belongs to the long GUID.
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());

  // A GUID of more than 78 characters leaves no room: the message, and the name unchanged.
  const QString longGuid(79, u'f');
  EXPECT_EQ(BuildAssetDefinitionName("Order Cycle", longGuid), "Order Cycle");
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded()[0].request.style, 64);
  EXPECT_TRUE(MessageBoxService::recorded()[0].request.title.endsWith(LocalString(55481)));
}

// The cut needs the whole "/oslc/assets" part: the plain "/assets" earlier in the first address
// does not end it. The last four rows give an empty text for different reasons: another path,
// nothing before the path, other letter case, and no address at all.
TEST_F(AssetDefinitionsTest, ServerAddressIsTheTextBeforeTheAssetsPath) {
  const struct {
    QString url;
    QString expected;
  } cases[] = {
      {"file:///srv/assets/oslc/assets/" + kGuid, "file:///srv/assets"},
      {"https://kestor.example.com/oslc/assets/x", "https://kestor.example.com"},
      {"https://kestor.example.com/web/assets/x", ""},
      {"/oslc/assets/" + kGuid, ""},
      {"https://kestor.example.com/OSLC/Assets/x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetKestorServerUrl(c.url), c.expected) << c.url.toStdString();
}

TEST_F(AssetDefinitionsTest, AssetRecordsAreFilledInOrderWithTheServerAddress) {
  auto def = qx::com::makePtr<FakeDefinition>();
  const qx::com::Ptr<qx::com::Object> record = MakeKestorAsset(qx::com::toVariant(def));
  ASSERT_TRUE(qobject_cast<qx::engine::KestorAsset*>(record.get()));
  // Comparing the whole list fixes the order and also that each property is read once, although
  // the REST URL fills two fields.
  EXPECT_EQ(def->reads, (QStringList{"Full Name", "Type", "Community", "Kestor GUID", "REST URL", "Short Description",
                                     "Version", "WEB URL"}));
  const struct {
    const char* field;
    QString value;
  } fields[] = {
      {"AssetName", "Full Name value"},       {"AssetType", "Type value"},
      {"AssetCommunity", "Community value"},  {"AssetGUID", "Kestor GUID value"},
      {"AssetShortDesc", "Short Description value"}, {"AssetVersion", "Version value"},
      {"AssetWEBURL", "WEB URL value"},       {"AssetRESTURL", "file:///srv/assets/oslc/assets/" + kGuid},
      {"AssetServerURL", "file:///srv/assets"},
  };
  for (const auto& f : fields) EXPECT_EQ(qx::com::get(record, QLatin1String(f.field)).toString(), f.value) << f.field;
}

TEST_F(AssetDefinitionsTest, ANewAssetCreatesAnAssetDefinitionThatTheLookupFinds) {
  // Runs with the read-only switch off and then on, to show that creating works either way and
  // leaves the switch alone. The second round has its own GUID, in braces and capitals, so its
  // first lookup still finds nothing.
  for (const bool readOnlyBefore : {false, true}) {
    SCOPED_TRACE(readOnlyBefore);
    const QString guid = readOnlyBefore ? QStringLiteral("{0E984725-C51C-4BF4-9960-E1C80E27ABA0}") : kGuid;
    // Starts at -1 so that the 0 expected below proves that a failed lookup writes the id.
    qint32 id = -1;
    EXPECT_FALSE(FindAssetDefinitionByGuid(guid, id)) << "the empty report";
    EXPECT_EQ(id, 0);

    ency->setOpenObjectsAsReadOnly(readOnlyBefore);
    const auto a = asset("Order to Cash", guid);
    QVariant def;
    EXPECT_TRUE(apply(a, def));
    EXPECT_EQ(ency->openObjectsAsReadOnly(), readOnlyBefore);
    const qint32 created = idIn(def);
    ASSERT_GT(created, 0);
    const qx::engine::ItemRecord record = stored(created);
    EXPECT_EQ(record.item.type, 1324);
    // The built name contains blanks and so comes back in quotes, which have to be taken off
    // before comparing.
    EXPECT_EQ(record.item.name, UnquoteName(BuildAssetDefinitionName("Order to Cash", guid))) << "stored without its quotes";
    EXPECT_EQ(assetProperties(created), expectedProperties(a));

    EXPECT_TRUE(FindAssetDefinitionByGuid(guid, id));
    EXPECT_EQ(id, created);
    EXPECT_EQ(ency->openObjectsAsReadOnly(), readOnlyBefore);
    // Back to off, so that the next round's first lookup does not inherit the switch.
    ency->setOpenObjectsAsReadOnly(false);
  }
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(AssetDefinitionsTest, MalformedGuidsFindNothingWithoutAReportAndAreNotApplied) {
  // Gives a lookup something it could wrongly find; in an empty encyclopedia the refusals below
  // would prove less.
  const qint32 known = createAsset(asset("Order to Cash", kGuid));
  ASSERT_GT(known, 0);
  qint32 id = -1;
  // The counter-check: a well-formed GUID does show up as a report run, so the empty call lists
  // below mean that no report was started.
  const QStringList reportRuns = engineCallsDuring([&] { EXPECT_TRUE(FindAssetDefinitionByGuid(kGuid, id)); })
                                     .filter(QStringLiteral("ExecuteReportStringEx"));
  EXPECT_EQ(reportRuns.size(), 1) << "a GUID runs the report";
  const qint32 count = assetDefinitionCount();
  // In order: text that would extend the report's query, a GUID without its last group, an opening
  // brace without its partner, a trailing blank, and no text.
  for (const QString& bad : {QStringLiteral("x\" Where \"Name\" like \"*"), QStringLiteral("6f9619ff-8b86-d011-b42d"),
                             QStringLiteral("{") + kGuid, kGuid + QStringLiteral(" "), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    MessageBoxService::reset();
    id = -1;
    const QStringList calls = engineCallsDuring([&] { EXPECT_FALSE(FindAssetDefinitionByGuid(bad, id)); });
    EXPECT_EQ(id, 0);
    // The filter is shorter than the one above, so it catches any call whose name contains
    // ExecuteReport.
    EXPECT_TRUE(calls.filter(QStringLiteral("ExecuteReport")).isEmpty()) << calls.join(u' ').toStdString();

    QVariant def;
    EXPECT_FALSE(apply(asset("Injected", bad), def));
    // A refused asset leaves the caller's variant empty, and the unchanged count shows that
    // nothing was created on the way.
    EXPECT_FALSE(def.isValid());
    EXPECT_EQ(assetDefinitionCount(), count);
    ASSERT_EQ(MessageBoxService::recorded().size(), 1);
    EXPECT_EQ(MessageBoxService::recorded()[0].request.text, FormatLocalString(LocalString(40697), {bad}));
    EXPECT_FALSE(ency->openObjectsAsReadOnly());
  }
}

TEST_F(AssetDefinitionsTest, UpdatingRemovesTheRelationsRewritesThePropertiesAndRenamesOnlyOnARealChange) {
  const qint32 id = createAsset(asset("Order to Cash", kGuid));
  ASSERT_GT(id, 0);
  const qint32 process = idOf("Process", "Order to Cash");
  const qint32 lane = idOf("Lane", "Sales");
  // An update is expected to clear the asset's relations, so there must be some first. Two of them
  // show that it does not stop after one.
  relate(id, process);
  relate(id, lane);
  ASSERT_EQ(related(id).size(), 2);
  const QString originalName = stored(id).item.name;
  const qint32 count = assetDefinitionCount();

  // Found by the report; the name differs only in case: kept.
  auto v2 = asset("ORDER TO CASH", kGuid, "2");
  // Empty on purpose, so the update has to find the definition by its GUID.
  QVariant def;
  EXPECT_TRUE(apply(v2, def));
  EXPECT_EQ(idIn(def), id);
  EXPECT_TRUE(related(id).isEmpty());
  EXPECT_EQ(assetProperties(id), expectedProperties(v2));
  EXPECT_EQ(stored(id).item.name, originalName);
  EXPECT_EQ(assetDefinitionCount(), count);
  EXPECT_TRUE(qx::com::get(def, "ReadOnly").toBool()) << "read-only again";
  EXPECT_FALSE(qx::com::get(def, "Locked").toBool()) << "its lock let go";

  // Handed over read-only, as the views explorer does; a new name: renamed.
  relate(id, process);
  QVariant given = readOnlyDefinition(id);
  auto v3 = asset("Quote to Cash", kGuid, "3");
  // The first update ran with the switch off. This one runs with it on, to show that the earlier
  // value comes back and not simply false.
  ency->setOpenObjectsAsReadOnly(true);
  EXPECT_TRUE(apply(v3, given));
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
  ency->setOpenObjectsAsReadOnly(false);
  EXPECT_EQ(idIn(given), id);
  EXPECT_TRUE(related(id).isEmpty());
  EXPECT_EQ(assetProperties(id), expectedProperties(v3));
  EXPECT_EQ(stored(id).item.name, "Quote to Cash-" + kGuid) << "renamed (the engine keeps names unquoted)";
  EXPECT_EQ(qx::com::get(given, "name").toString(), "Quote to Cash-" + kGuid) << "the wrapper reads what was saved";
  EXPECT_TRUE(qx::com::get(given, "ReadOnly").toBool());
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(AssetDefinitionsTest, ADefinitionLockedByAnotherSessionIsNotWritten) {
  const auto v1 = asset("Order to Cash", kGuid);
  const qint32 id = createAsset(v1);
  ASSERT_GT(id, 0);
  relate(id, idOf("Process", "Order to Cash"));
  // Opened before the other session takes its lock, so the wrapper dates from a time when the
  // definition was free.
  QVariant given = readOnlyDefinition(id);
  qx::engine::OpenOptions options;
  // A second session on the same encyclopedia under its own audit id. It lives to the end of the
  // test and so holds the lock through both attempts.
  options.auditId = QStringLiteral("OTHER");
  qx::engine::Error err;
  std::unique_ptr<qx::engine::Encyclopedia> other = qx::engine::Encyclopedia::open(sample, options, &err);
  ASSERT_TRUE(other) << err.message.toStdString();
  ASSERT_TRUE(other->store().lock(id, &err)) << err.message.toStdString();

  // Handed over: message 40677 once, nothing written.
  EXPECT_FALSE(apply(asset("Changed", kGuid, "2"), given));
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  const qx::win::MessageBoxRequest shown = MessageBoxService::recorded()[0].request;
  EXPECT_EQ(shown.text, FormatLocalString(LocalString(40677), {qx::com::get(given, "TypeName"), qx::com::get(given, "name"),
                                                               qx::com::get(given, "AuditID")}));
  EXPECT_EQ(shown.style, 64);
  EXPECT_EQ(shown.title, LocalString(55481));
  EXPECT_EQ(assetProperties(id), expectedProperties(v1));
  // The relation must survive as well: a lock noticed only when saving could come after the
  // relations were already removed.
  EXPECT_EQ(related(id).size(), 1);
  EXPECT_FALSE(ency->openObjectsAsReadOnly());

  // Found by the report: the lock refuses the update; its message, nothing written.
  MessageBoxService::reset();
  QVariant none;
  EXPECT_FALSE(apply(asset("Changed", kGuid, "2"), none));
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  // This way brings another message than 40677, so only the name of the session holding the lock
  // is looked for.
  EXPECT_TRUE(MessageBoxService::recorded()[0].request.text.contains("OTHER"));
  EXPECT_EQ(assetProperties(id), expectedProperties(v1));
  EXPECT_EQ(related(id).size(), 1);
  // Although the update failed, the variant now holds the definition that the lookup found, back
  // in read-only mode.
  EXPECT_TRUE(qx::com::get(none, "ReadOnly").toBool()) << "read-only again";
  EXPECT_FALSE(ency->openObjectsAsReadOnly());
}

// GUIDs are compared with their letter case. The definition handed over carries the lower-case
// GUID, so the upper-case asset neither updates it nor finds it by lookup; a new definition is
// created and replaces the given one in the variant.
TEST_F(AssetDefinitionsTest, AGuidDifferingOnlyInCaseGivesASecondDefinition) {
  const auto v1 = asset("Order to Cash", kGuid);
  const qint32 first = createAsset(v1);
  const qint32 count = assetDefinitionCount();
  QVariant given = readOnlyDefinition(first);
  // (Another name: the engine's names are unique ignoring case.)
  const auto upper = asset("Order to Cash, north", kGuid.toUpper());
  EXPECT_TRUE(apply(upper, given));
  const qint32 second = idIn(given);
  EXPECT_NE(second, first);
  EXPECT_EQ(assetDefinitionCount(), count + 1);
  EXPECT_EQ(assetProperties(first), expectedProperties(v1));
  EXPECT_EQ(assetProperties(second), expectedProperties(upper));
}

TEST_F(AssetDefinitionsTest, AFailingSaveReachesTheCallerOnCreateAndIsReportedOnUpdate) {
  // Create (the item's first save, or the save of its properties): the error goes to the
  // caller; the switch is as it was.
  for (const int skip : {0, 1}) {
    ency->setOpenObjectsAsReadOnly(true);
    qx::engine::FaultInjector::instance().failCall(QStringLiteral("QXSaveDefinition"), 76, skip);
    QVariant def;
    // The %1 becomes 0 or 1 as the last digit, so each round has a GUID of its own and cannot meet
    // anything the other left behind.
    EXPECT_THROW(apply(asset("Order to Cash", QStringLiteral("0e984725-c51c-4bf4-9960-e1c80e27aba%1").arg(skip)), def),
                 qx::com::ComError)
        << skip;
    EXPECT_TRUE(ency->openObjectsAsReadOnly()) << skip;
    ency->setOpenObjectsAsReadOnly(false);
    EXPECT_TRUE(MessageBoxService::recorded().isEmpty()) << skip;
    // Removes the fault before the next save, which has to succeed.
    qx::engine::FaultInjector::instance().clear();
  }

  // Update: the message, False, the definition read-only again and unlocked.
  const auto v1 = asset("Order to Cash", kGuid);
  const qint32 id = createAsset(v1);
  QVariant given = readOnlyDefinition(id);
  // Set after readOnlyDefinition, which leaves the switch off.
  ency->setOpenObjectsAsReadOnly(true);
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("QXSaveDefinition"), 76);
  EXPECT_FALSE(apply(asset("Changed", kGuid, "2"), given));
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
  ASSERT_EQ(MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(MessageBoxService::recorded()[0].request.title, ProductTitle());
  EXPECT_EQ(MessageBoxService::recorded()[0].request.style, 0);
  EXPECT_TRUE(qx::com::get(given, "ReadOnly").toBool());
  EXPECT_FALSE(qx::com::get(given, "Locked").toBool());
  // The properties read from the store are still those of version 1, so the failed save left
  // nothing of the new values behind.
  EXPECT_EQ(assetProperties(id), expectedProperties(v1));
}

}  // namespace
}  // namespace qx::main::test

#include "test_asset_definitions.moc"
