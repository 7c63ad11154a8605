// The connection rules kept in the repository (MetaItem.GetXmlOfConnTuples) over the engine's own
// objects and the MetaData table of a copy of the sample encyclopedia, read and written through
// the ado layer as the program does.
#include "main/metamodel/tests/MetamodelFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/ConnectionRules.h"
#include "main/infrastructure/WrapperOf.h"

#include "platform/ado/Connection.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <utility>

namespace qx::main::test {
namespace {

using qx::com::Ptr;
using qx::engine::EngineState;

class RulesEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  Ptr<qx::com::Object> current;
  QString connect;
  QString ConnectString() override { return connect; }
  Q_INVOKABLE qx::com::ObjectRef GetCurrentDiagram() override { return qx::com::ObjectRef(current); }
};

class RulesApplication : public qx::main::Application {
  Q_OBJECT
 public:
  RulesApplication() : qx::main::Application(nullptr) {}

  Ptr<RulesEncyclopedia> ency = qx::com::makePtr<RulesEncyclopedia>();
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
};

// A diagram that is current: the rules of a diagram type may then be kept for the session.
class CurrentDiagram : public qx::com::Object {
  Q_OBJECT
};

// The status line, which can run a step of another user of the file while the rules are built
// (at the first progress text).
class StatusLineWithStep : public StatusLineHistory {
 public:
  std::function<void()> step;
  void SetText(qint32 panel, const QString& text) override {
    StatusLineHistory::SetText(panel, text);
    if (panel == 1 && step) std::exchange(step, nullptr)();
  }
};

class SampleRulesTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    setStatusBar(&status);
    qx::engine::resetEngineObjects();
    const QString sample = qx::test::testRoot() + QStringLiteral("/Rules.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    QFile(sample).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    state().gImfEngine = NewImfEngine();
    state().gServicesEngine = NewServicesEngine();
    state().gAppRunning = true;
    objectModelState().gConnTuplesCache.reset();
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
    app = qx::com::makePtr<RulesApplication>();
    app->ency->connect = EngineState::instance().encyclopedia()->connectionString();
    objectModelState().gApplication = app;
    objectModelState().gEncyclopedia = app->ency;
    model = qx::com::makePtr<MetaModel>();
    model->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
    model->InitMetaModel();
    app->ency->SetMetaModel(model);
  }

  void TearDown() override {
    objectModelState().gConnTuplesCache.reset();
    objectModelState().gConnTuplesPrefix.clear();
    if (app) app->ency->SetMetaModel(nullptr);
    model.reset();
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    EngineState::instance().closeEncyclopedia();
    state().gImfEngine.reset();
    state().gServicesEngine.reset();
    qx::engine::resetEngineObjects();
    MainTest::TearDown();
  }

  Ptr<MetaItem> diagramType(qint32 t) { return model->metaClass(1)->metaItem(t); }

  // Runs a statement on the table as a second user of the file would.
  void execute(const QString& sql) {
    auto connection = qx::com::makePtr<qx::ado::Connection>();
    const QString text = app->ency->connect;
    connection->setConnectionString(text.mid(text.indexOf(QLatin1Char('|')) + 1));
    connection->Open(QVariant(), QString(), QString(), -1);
    connection->Execute(sql);
    connection->Close();
  }

  QString stored(qint32 c, qint32 t, const char* column, const char* element) {
    return MetaItem::ReadConnTuplesFromMetaData(c, t, QString::fromLatin1(column), QString::fromLatin1(element));
  }

  Ptr<RulesApplication> app;
  Ptr<MetaModel> model;
  StatusLineWithStep status;
};

TEST_F(SampleRulesTest, AFirstCallBuildsShowsItsProgressAndStoresTheRules) {
  QString text = QStringLiteral("Rules ");
  ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(text));
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(text)) << text.toStdString();
  EXPECT_EQ(doc.documentElement().nodeName(), QStringLiteral("Connections"));
  EXPECT_EQ(doc.documentElement().getAttribute(QStringLiteral("dgmTypeNum")), QStringLiteral("1"));
  EXPECT_GT(doc.selectNodes(QStringLiteral("/Connections/Connections/Connection")).length(), 0) << text.toStdString();

  // One text per supported symbol type, "Rules N%" up to 100, then the status line cleared.
  const qint32 n = diagramType(1)->SupportedMetaItems()->Count();
  ASSERT_EQ(status.texts.size(), n + 1);
  for (qint32 i = 1; i <= n; ++i)
    EXPECT_EQ(status.texts[i - 1], QStringLiteral("Rules %1%").arg(qRound(100.0 * i / n)));
  EXPECT_EQ(status.texts.last(), QString());
  EXPECT_EQ(stored(1, 1, "ConnTuples", "Connections"), doc.documentElement().xml());
  // Without a current diagram nothing is kept for the session.
  EXPECT_TRUE(!objectModelState().gConnTuplesCache || objectModelState().gConnTuplesCache->Count() == 0);
}

// The built rules are, to the byte, the document element of one document that holds the type's
// attributes and a copy of each symbol type's rules that has any; the column holds that document.
TEST_F(SampleRulesTest, TheBuiltTextAndTheStoredColumnAreThoseOfOneDocument) {
  execute(QStringLiteral("DELETE FROM MetaData WHERE Class = 1 AND Type = 1"));
  QString text;
  ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(text));

  qx::xml::Document expected = qx::xml::Document::create();
  ASSERT_TRUE(expected.loadXML(QStringLiteral("<Connections/>")));
  expected.documentElement().setAttribute(QStringLiteral("dgmTypeNum"), QStringLiteral("1"));
  expected.documentElement().setAttribute(QStringLiteral("dgmTypeName"), diagramType(1)->TypeName());
  const Ptr<qx::main::QXCollection> supported = diagramType(1)->SupportedMetaItems();
  qsizetype withRules = 0;
  for (qint32 i = 1; i <= supported->Count(); ++i) {
    const MetaItem& symbol = qx::main::wrapperOf<MetaItem>(supported->Item(i));
    qx::xml::Document rules = qx::main::GetConnectionTuplesXML(static_cast<qint16>(symbol.TypeNumber()), QVariant());
    qx::xml::Node root = rules.documentElement();
    if (!root.hasChildNodes()) continue;
    root.setAttribute(QStringLiteral("symTypeName"), symbol.TypeName());
    expected.documentElement().appendChild(expected.importNode(root, true));
    ++withRules;
  }
  ASSERT_GT(withRules, 0);
  EXPECT_EQ(text, expected.documentElement().xml());

  QString column;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rawColumn"));
    db.setDatabaseName(qx::test::testRoot() + QStringLiteral("/Rules.qxe"));
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT ConnTuples FROM MetaData WHERE Class = 1 AND Type = 1")));
    ASSERT_TRUE(query.next());
    column = query.value(0).toString();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("rawColumn"));
  EXPECT_EQ(column, expected.xml());
}

TEST_F(SampleRulesTest, WithACurrentDiagramASecondCallIsAnsweredFromTheCache) {
  app->ency->current = qx::com::makePtr<CurrentDiagram>();
  QString first;
  ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(first));
  ASSERT_FALSE(first.isEmpty());
  // The database cannot be reached any more: the kept rules answer all the same.
  app->ency->connect = QStringLiteral("2|Provider=SQLite;Data Source=") + qx::test::testRoot() + QStringLiteral("/none/x.qxe");
  status.texts.clear();
  QString second;
  ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(second));
  EXPECT_EQ(second, first);
  EXPECT_TRUE(status.texts.isEmpty()) << "nothing was built";
}

TEST_F(SampleRulesTest, AnOlderRowIsTakenOverOnce) {
  execute(QStringLiteral("DELETE FROM MetaData WHERE Class = 1 AND Type = 2"));
  execute(QStringLiteral("INSERT INTO MetaData (Class, Type, ZWMetaItem) VALUES (1, 2, "
                         "'<ZW><Connections dgmTypeNum=\"2\"><Connections symTypeNum=\"9\"/></Connections>"
                         "<ConnTuples/></ZW>')"));
  QString text;
  ASSERT_TRUE(diagramType(2)->GetXmlOfConnTuples(text));
  EXPECT_EQ(text, QStringLiteral("<Connections dgmTypeNum=\"2\"><Connections symTypeNum=\"9\"/></Connections>"));
  EXPECT_TRUE(status.texts.isEmpty()) << "nothing was built";
  // Copied into ConnTuples; the older column loses its ConnTuples element only.
  EXPECT_EQ(stored(1, 2, "ConnTuples", "Connections"), text);
  EXPECT_TRUE(stored(1, 2, "ZWMetaItem", "ConnTuples").isEmpty());
  EXPECT_EQ(stored(1, 2, "ZWMetaItem", "Connections"), text);
  // Next time the new column answers.
  QString again;
  ASSERT_TRUE(diagramType(2)->GetXmlOfConnTuples(again));
  EXPECT_EQ(again, text);
}

TEST_F(SampleRulesTest, TextThatIsNoXmlFallsThroughToBuilding) {
  execute(QStringLiteral("DELETE FROM MetaData WHERE Class = 1 AND Type = 1"));
  execute(QStringLiteral("INSERT INTO MetaData (Class, Type, ConnTuples, ZWMetaItem) VALUES (1, 1, 'no xml', 'no <xml')"));
  QString text;
  ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(text));
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(text));
  EXPECT_EQ(doc.documentElement().getAttribute(QStringLiteral("dgmTypeNum")), QStringLiteral("1"));
  EXPECT_FALSE(status.texts.isEmpty()) << "built";
  EXPECT_EQ(stored(1, 1, "ConnTuples", "Connections"), doc.documentElement().xml());
}

// The row is written as it stands when the rules are stored, not as it stood when they were
// looked up: what another user of the file wrote in between stays.
TEST_F(SampleRulesTest, ARowChangedWhileTheRulesAreBuiltKeepsWhatWasWritten) {
  struct Case {
    const char* name;
    const char* before;  // the row when the look-up starts, or nullptr for none
    const char* during;  // the statement run while the rules are built
    const char* column;
    const char* element;  // found in column afterwards
  };
  const Case cases[] = {
      {"row made", nullptr, "INSERT INTO MetaData (Class, Type, ZWMetaItem) VALUES (1, 1, '<ZW><Kept/></ZW>')",
       "ZWMetaItem", "Kept"},
      {"column changed", "INSERT INTO MetaData (Class, Type, ConnTuples) VALUES (1, 1, 'no xml')",
       "UPDATE MetaData SET ConnTuples = '<R><New/></R>' WHERE Class = 1 AND Type = 1", "ConnTuples", "New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objectModelState().gConnTuplesCache.reset();
    execute(QStringLiteral("DELETE FROM MetaData WHERE Class = 1 AND Type = 1"));
    if (c.before) execute(QString::fromLatin1(c.before));
    status.step = [&] { execute(QString::fromLatin1(c.during)); };
    QString text;
    ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(text));
    EXPECT_FALSE(status.step) << "built";
    EXPECT_FALSE(stored(1, 1, c.column, c.element).isEmpty());
  }
}

TEST_F(SampleRulesTest, ADatabaseThatCannotBeOpenedStillGivesRules) {
  QString reachable;
  ASSERT_TRUE(diagramType(1)->GetXmlOfConnTuples(reachable));
  app->ency->connect = QStringLiteral("2|Provider=SQLite;Data Source=") + qx::test::testRoot() + QStringLiteral("/none/x.qxe");
  const Ptr<MetaModel> fresh = qx::com::makePtr<MetaModel>();
  fresh->SetParentEncyclopedia(qx::com::ObjectRef(app->ency));
  fresh->InitMetaModel();
  app->ency->SetMetaModel(fresh);
  model = fresh;
  QString text;
  EXPECT_TRUE(diagramType(1)->GetXmlOfConnTuples(text));
  EXPECT_EQ(text, reachable) << "built again, the same rules";
  // A symbol type too.
  QString line;
  EXPECT_TRUE(model->metaClass(2)->metaItem(35)->GetXmlOfConnTuples(line));
  EXPECT_TRUE(line.startsWith(QStringLiteral("<Connections symTypeNum=\"35\""))) << line.toStdString();
  // The failed open is not tried again for a while, but the table that can be reached answers at
  // once: the rules stored by the first look-up, nothing built.
  app->ency->connect = EngineState::instance().encyclopedia()->connectionString();
  status.texts.clear();
  QString again;
  EXPECT_TRUE(diagramType(1)->GetXmlOfConnTuples(again));
  EXPECT_EQ(again, reachable);
  EXPECT_TRUE(status.texts.isEmpty()) << "read from the table";
}

TEST_F(SampleRulesTest, ADefinitionTypeHasNoRules) {
  QString text = QStringLiteral("Prefix ");
  EXPECT_FALSE(model->metaClass(3)->metaItem(10)->GetXmlOfConnTuples(text));
  EXPECT_TRUE(text.isEmpty());
}

}  // namespace
}  // namespace qx::main::test

#include "test_metamodel_connrules.moc"
