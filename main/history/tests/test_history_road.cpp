// HistoryFilter in the program: created by ProgID through the program's own class
// registrations, over the real main window, services and IMF engines and a copy of the sample
// encyclopedia with two new workspaces side by side.
#include "main/history/HistoryFilterTemplate.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;
using qx::com::get;
using qx::com::put;

// Drives a history filter purely through late-bound calls, so its answers depend on what the open
// encyclopedia, the services engine and the IMF engine hold at that moment. The fixture opens a
// copy of the sample and publishes the encyclopedia and an application object in the global
// object-model state; releaseNeighbours empties that state again. One test sets conditions and
// reads back what the filter made of them. The other saves a new version of a diagram first, then
// compares the filter's XML with the store's rows and with the engine's raw answer to the same
// filter.
class HistoryRoadTest : public RealMainWindowTest {
 protected:
  // The sample has to be open before InitEncyclopedia runs on it. A failed ASSERT here leaves
  // SetUp early with ency still null; gtest then skips the test body, so the tests need no null
  // check of their own.
  void SetUp() override {
    RealMainWindowTest::SetUp();
    commandLineOptions().gWorkspacesOn = true;
    state().gAppRunning = true;
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    ASSERT_TRUE(qx::test::openSampleCopy("SampleHistory.qxe"));
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
  }
  // Drops the global references before the engine state is reset. The clock is put back here too,
  // because the query test fixes it and does not restore it itself; a later test would otherwise
  // run at that time.
  void releaseNeighbours() override {
    setCommandHandlers(nullptr);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    qx::engine::EngineState::instance().reset();
    qx::engine::setClockForTesting({});
  }
  QString attr(const qx::com::Ptr<qx::com::Object>& filter, const QString& name, const QString& attribute) {
    qx::xml::Document document = qx::xml::Document::create();
    if (!document.loadXML(get(filter, "xml").toString())) return QStringLiteral("<no document>");
    return document.selectSingleNode(QStringLiteral("//Filter[@Name='%1']").arg(name)).getAttribute(attribute);
  }

  qx::com::Ptr<Encyclopedia> ency;
};

TEST_F(HistoryRoadTest, AClientsFilterReadsTheOpenEncyclopediasWorkspacesTypesAndChangeRequest) {
  const qx::com::Ptr<qx::com::Object> filter = qx::com::createObject(QStringLiteral("QXModeler.HistoryFilter"));
  // With no condition set yet, the filter's XML is the template text, character for character.
  EXPECT_EQ(get(filter, "xml").toString(), WriteHistoryFilterTemplate());

  // Two workspaces made from the current one: a query between them runs from the current one.
  ASSERT_TRUE(ency->IsEncyWorkspaceEnabled());
  const qint32 parent = ency->GetWorkspaceID();
  qint32 first = 0, second = 0;
  ASSERT_EQ(ency->CreateWorkspace(parent, QStringLiteral("History A"), QStringLiteral("ALICE"), QString(), first), 0);
  ASSERT_EQ(ency->CreateWorkspace(parent, QStringLiteral("History B"), QStringLiteral("ALICE"), QString(), second), 0);
  // Neither of the two siblings lies below the other, so the ids given do not come back as From
  // and To. Their common parent becomes WhereFrom, the first id moves to WhereTo and the second to
  // WhereTo2.
  call(filter, "WhereSet", {2, QString::number(first), QString::number(second)});
  EXPECT_EQ(get(filter, "Where").toInt(), 2);
  EXPECT_EQ(get(filter, "WhereFrom").toString(), QString::number(parent)) << ency->GetWorkspaceTree().toStdString();
  EXPECT_EQ(get(filter, "WhereTo").toString(), QString::number(first));
  EXPECT_EQ(get(filter, "WhereTo2").toString(), QString::number(second));

  // A type by its name, as the IMF engine knows it.
  put(filter, "MajorType", "Symbol");
  QString typeName;
  qint32 typeId = 0;
  const qx::com::Ptr<IQXImf> imf = CreateIQXImf();
  // The name is asked of the engine rather than written into the test, so the check does not
  // depend on which symbol types exist. The class 2 used here is what "Symbol" reads back as
  // below.
  ASSERT_EQ(imf->QXGetSupportedTypeName(2, 1, typeName, 200), 0);
  ASSERT_EQ(imf->QXGetTypeId2(2, typeName, 65535, typeId), 0);
  // QVariant's toInt gives 0 for a value that is no number, so a type id of 0 would let the
  // MinorType check pass even if the filter had left the name unresolved.
  ASSERT_NE(typeId, 0) << typeName.toStdString();
  put(filter, "MinorType", typeName);
  EXPECT_EQ(get(filter, "MajorType").toInt(), 2);
  EXPECT_EQ(get(filter, "MinorType").toInt(), typeId) << typeName.toStdString();

  // The active change request of the services engine becomes the filter's.
  QVariant rc = 0;
  // Has to come before ContextSet: context 2 takes the change request that is active at the time
  // of the call and copies it into Why.
  call(state().gServicesEngine, "SetActiveCR", {QStringLiteral("CR-7"), qx::com::byRef(rc)});
  EXPECT_EQ(call(filter, "ContextSet", {2}).toString(), LocalString(649));
  EXPECT_EQ(get(filter, "Why").toString(), QStringLiteral("CR-7"));
  // Setting another change request by hand ends the link to the active one: Why becomes CR-8 and
  // the context falls from 2 back to 0, which the different message reports.
  EXPECT_EQ(call(filter, "WhySet", {"CR-8"}).toString(), LocalString(648));
  EXPECT_EQ(get(filter, "CONTEXT").toInt(), 0);
}

TEST_F(HistoryRoadTest, AClientsHistoryQueryAnswersFromTheRepository) {
  // Fixes the engine's time for the save below, so the stored version does not depend on the day
  // the test runs.
  qx::engine::setClockForTesting([] { return QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)); });
  qx::engine::ModelStore& store = qx::engine::EngineState::instance().encyclopedia()->store();
  const qint32 id = store.findNext(qx::engine::ItemFilter{qx::engine::kDiagramClass, 0, {}, 0}, 0);
  ASSERT_NE(id, 0);
  qx::engine::ItemRecord rec;
  ASSERT_TRUE(store.read(id, &rec));
  rec.item.name = QStringLiteral("History road");
  // The ampersand is there to follow the escaping. Both reads of this property further down expect
  // the entity text in the attribute value, even after the answer has been parsed.
  rec.properties.set(QStringLiteral("Description"), QStringLiteral("one & two"));
  ASSERT_TRUE(store.save(rec));
  // Read after the save, so the new version is among the rows. The list must not be empty, since
  // first() and last() are used on it below.
  const QList<qx::engine::HistoryEntry> rows = store.history(id);
  ASSERT_FALSE(rows.isEmpty());

  const qx::com::Ptr<qx::com::Object> filter = qx::com::createObject(QStringLiteral("QXModeler.HistoryFilter"));
  call(filter, "ContextSetSpecificID", {id});
  qx::xml::Document answer = qx::xml::Document::create();
  ASSERT_TRUE(answer.loadXML(call(filter, "GetHistoryAsXML", {false}).toString()));
  EXPECT_EQ(answer.documentElement().childNodes().length(), rows.size());
  EXPECT_EQ(answer.selectNodes(QStringLiteral("//Column")).length(), 0);
  // XPath counts from 1, so the first record of the answer is matched with the first row of the
  // store.
  EXPECT_EQ(answer.selectSingleNode(QStringLiteral("/*/*[1]/QXProperty[@QXPrpName='QXGUID']")).getAttribute(
                QStringLiteral("QXPrpValue")),
            rows.first().guid);

  // Record by record, every Column of the engine's own answer has become a QXProperty with its
  // Name and the first of its Value and InternalValue (the workspace column names its id
  // first); its other attributes are gone and the records keep theirs.
  {
    QVariant raw = QString(), rc = 0;
    // Sends the filter's own XML straight to the engine, which gives the answer before the filter
    // rewrites it. raw and rc are passed by reference and filled by the call.
    call(state().gServicesEngine, "QueryObjectHistory", {get(filter, "xml"), qx::com::byRef(raw), qx::com::byRef(rc)});
    qx::xml::Document engineAnswer = qx::xml::Document::create();
    ASSERT_TRUE(engineAnswer.loadXML(raw.toString()));
    const qx::xml::NodeList engineRecords = engineAnswer.documentElement().childNodes();
    const qx::xml::NodeList records = answer.documentElement().childNodes();
    ASSERT_EQ(records.length(), engineRecords.length());
    // Counts the columns that have both attributes with InternalValue in front. The check after
    // the loops needs at least one, or the rule about which of the two wins would go untested.
    int internalFirst = 0;
    for (qint32 i = 0; i < records.length(); ++i) {
      const qx::xml::NodeList columns = engineRecords.item(i).childNodes();
      const qx::xml::NodeList properties = records.item(i).childNodes();
      EXPECT_EQ(records.item(i).nodeName(), engineRecords.item(i).nodeName());
      EXPECT_EQ(records.item(i).attributes().length(), engineRecords.item(i).attributes().length());
      ASSERT_EQ(properties.length(), columns.length()) << i;
      for (qint32 j = 0; j < columns.length(); ++j) {
        const qx::xml::Node column = columns.item(j);
        QString value;
        const qx::xml::NamedNodeMap attributes = column.attributes();
        // Attribute order decides. A column with InternalValue="1" before Value="Main" gives "1"
        // and adds one to the count; with Value first it gives "Main" and adds nothing. With
        // neither attribute the expected value stays empty.
        for (qint32 k = 0; k < attributes.length(); ++k) {
          const qx::xml::Node a = attributes.item(k);
          if (a.nodeName() != QLatin1String("Value") && a.nodeName() != QLatin1String("InternalValue")) continue;
          value = a.nodeValue();
          internalFirst += a.nodeName() == QLatin1String("InternalValue") && column.hasAttribute(QStringLiteral("Value"));
          break;
        }
        const qx::xml::Node property = properties.item(j);
        EXPECT_EQ(property.nodeName(), QStringLiteral("QXProperty"));
        EXPECT_EQ(property.attributes().length(), 2);
        EXPECT_EQ(property.getAttribute(QStringLiteral("QXPrpName")), column.getAttribute(QStringLiteral("Name")));
        EXPECT_EQ(property.getAttribute(QStringLiteral("QXPrpValue")), value) << column.xml().toStdString();
      }
    }
    EXPECT_GT(internalFirst, 0);
  }

  // The stored name and properties of the newest version (the store lists the oldest first),
  // read by the property-history reader.
  const QString guid = rows.last().guid;
  const QString version = QString::number(rows.last().version);
  ASSERT_TRUE(answer.loadXML(call(filter, "GetHistoryRecordAsXML", {"", guid, version}).toString()));
  EXPECT_EQ(answer.documentElement().getAttribute(QStringLiteral("Name")), QStringLiteral("History road"));
  EXPECT_EQ(answer.documentElement().getAttribute(QStringLiteral("WorkspaceID")), QStringLiteral("0"));
  EXPECT_EQ(answer.selectSingleNode(QStringLiteral("//QXProperty[@QXPrpName='Description']"))
                .getAttribute(QStringLiteral("QXPrpValue")),
            QStringLiteral("one &amp; two"));

  // With properties: each record gains its workspace name and its stored properties, and the
  // log holds no failure.
  QTemporaryDir dir;
  const QString logFile = dir.filePath(QStringLiteral("HistoryAPI.log"));
  // The file is named before logging is switched on, and both before the query whose failures the
  // log is to show.
  put(filter, "LogFile", logFile);
  put(filter, "Logging", true);
  ASSERT_TRUE(answer.loadXML(call(filter, "GetHistoryAsXML", {true}).toString()));
  const qx::xml::Node newest = answer.documentElement().firstChild();
  ASSERT_FALSE(newest.isNull());
  const auto property = [&newest](const char* name) {
    const qx::xml::Node p = newest.selectSingleNode(QStringLiteral("QXProperty[@QXPrpName='%1']").arg(QLatin1String(name)));
    return p.isNull() ? QStringLiteral("<none>") : p.getAttribute(QStringLiteral("QXPrpValue"));
  };
  EXPECT_EQ(property("WorkspaceName"), ency->GetWorkspaceName()) << newest.xml().toStdString();
  EXPECT_EQ(property("Description"), QStringLiteral("one &amp; two")) << newest.xml().toStdString();
  // Behind the workspace name come all of the version's stored properties, in their order.
  const auto pick = [](const qx::xml::Node& p) {
    return p.getAttribute(QStringLiteral("QXPrpName")) + u'=' + p.getAttribute(QStringLiteral("QXPrpValue"));
  };
  // Fetches the same version once more on its own, using the workspace, guid and version that the
  // record itself names, as the reference for the comparison of the tail.
  qx::xml::Document stored = qx::xml::Document::create();
  ASSERT_TRUE(stored.loadXML(
      call(filter, "GetHistoryRecordAsXML", {property("Workspace"), property("QXGUID"), property("Version")}).toString()));
  QStringList expectedTail, tail;
  for (const qx::xml::Node& p : stored.documentElement().childNodes()) expectedTail << pick(p);
  // At least two properties are needed for the comparison to say anything about their order.
  ASSERT_GT(expectedTail.size(), 1);
  const qx::xml::NodeList all = newest.childNodes();
  ASSERT_GT(all.length(), expectedTail.size());
  // Compares from the end, as the record's own columns come first. With 10 children and 3 stored
  // properties the tail is 7 to 9, and the workspace name must stand at 10 - 3 - 1 = 6. The ASSERT
  // above keeps that index from going below 0.
  for (qint32 i = all.length() - expectedTail.size(); i < all.length(); ++i) tail << pick(all.item(i));
  EXPECT_EQ(tail, expectedTail);
  EXPECT_EQ(pick(all.item(all.length() - expectedTail.size() - 1)),
            QStringLiteral("WorkspaceName=") + ency->GetWorkspaceName());
  QFile log(logFile);
  // Opening for reading fails when the file does not exist, so this also shows that a log was
  // made; an empty search alone would not.
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_FALSE(log.readAll().contains(": (")) << logFile.toStdString();
}

}  // namespace
}  // namespace qx::main::test
