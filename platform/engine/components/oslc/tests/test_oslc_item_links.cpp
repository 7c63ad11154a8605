// The consumer's links on repository items, with the real engines on a copy of the sample and
// the loopback provider: links made by a pick (one item, several with one pick), kept in the
// encyclopedia by item GUID, removed, found as incoming links, made from the recent list, seen
// by another consumer and after the encyclopedia is opened again, made by two processes at the
// same time and found by a process started after them, and shown by the hovers.
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/engine/components/oslc/OslcLinks.h"
#include "platform/engine/components/oslc/OslcPreview.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"
#include "platform/engine/imf/tests/ImfFixture.h"
#include "platform/win/MessageBox.h"
#include "testsupport/ChildCase.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcessEnvironment>
#include <QWidget>

#include <functional>
#include <utility>

namespace qx::oslc {
namespace {

using qx::com::byRef;
using qx::com::call;

bool waitFor(const std::function<bool()>& condition, int limitMs = 5000) {
  QDeadlineTimer limit(limitMs);
  while (!condition()) {
    if (limit.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The configuration form adds the test's catalog; picks choose the scripted indexes.
struct PickingDialogs : OslcDialogs {
  QString catalog;
  QList<int> choose;    // the indexes a pick answers; empty: the user cancels
  QList<PickRequest> picks;
  bool askCredentials(CredentialRequest&) override { return false; }
  void configureProviders(ProviderForm& form) override { form.addCatalog(catalog); }
  bool pick(PickRequest& request) override {
    picks.append(request);
    if (choose.isEmpty()) return false;
    request.selected = choose;
    return true;
  }
};

class OslcItemLinksTest : public qx::engine::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(provider.start());
    engine = provider.addResource(QStringLiteral("AM"), QStringLiteral("Engine model"));
    gearbox = provider.addResource(QStringLiteral("AM"), QStringLiteral("Gearbox model"));
    brake = provider.addResource(QStringLiteral("AM"), QStringLiteral("Brake <b>model</b>"));
    auto owned = std::make_unique<PickingDialogs>();
    dialogs = owned.get();
    // A session started by another case uses that case's provider.
    dialogs->catalog = qEnvironmentVariableIsEmpty("QX_OSLC_SHARED_CATALOG")
                           ? provider.catalogUrl().toString()
                           : qEnvironmentVariable("QX_OSLC_SHARED_CATALOG");
    installDialogs(std::move(owned));
    qx::win::MessageBoxService::reset();
    consumer = newConsumer();
    call(consumer, "OpenOSLCConfigureForm");
    ASSERT_TRUE(call(consumer, "CheckIfAmProviderPresent").toBool());
    ids = {idOf(qx::engine::kDefinitionClass, QStringLiteral("Receive Order")),
           idOf(qx::engine::kDefinitionClass, QStringLiteral("Confirm Order")),
           idOf(qx::engine::kDefinitionClass, QStringLiteral("Reserve Stock"))};
    for (qint32 id : ids) ASSERT_GT(id, 0);
  }
  void TearDown() override {
    consumer.reset();
    installDialogs(nullptr);
    EngineTest::TearDown();
  }

  static qx::com::Ptr<qx::com::Object> newConsumer() { return qx::com::createObject("QXOSLCConsumer.ConsumerExport"); }
  static ConsumerExport& typed(const qx::com::Ptr<qx::com::Object>& c) { return *qobject_cast<ConsumerExport*>(c.get()); }

  // The addresses linked to a definition, as the encyclopedia keeps them.
  QStringList linked(qint32 id) {
    QString reason;
    const QString guid = itemGuid(id, &reason);
    EXPECT_FALSE(guid.isEmpty()) << reason.toStdString();
    QList<ItemLink> links;
    EXPECT_TRUE(readItemLinks(guid, &links, &reason)) << reason.toStdString();
    QStringList urls;
    for (const ItemLink& l : links) urls.append(l.url);
    return urls;
  }

  OslcTestProvider provider;
  PickingDialogs* dialogs = nullptr;
  qx::com::Ptr<qx::com::Object> consumer;
  QString engine, gearbox, brake;
  QList<qint32> ids;
};

// The engine gives a stored item's GUID through the GUID system field of its definition.
TEST_F(OslcItemLinksTest, AnItemsGuidComesFromTheEngineByItsId) {
  QString reason;
  EXPECT_EQ(itemGuid(ids[0], &reason), resolve(QStringLiteral("@guid:Receive Order")).toString());
  EXPECT_EQ(itemGuid(987654, &reason), QString());
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(linkFileName(QStringLiteral("..\\x")), QString());  // never a name made of something else
}

TEST_F(OslcItemLinksTest, APickLinksAnExplorerItemAndTheHoverShowsTheTitles) {
  dialogs->choose = {0, 2};
  EXPECT_TRUE(call(consumer, "CreateAMOSLCLink", {7, ids[0]}).toBool()) << typed(consumer).lastReason().toStdString();
  ASSERT_EQ(dialogs->picks.size(), 1);
  EXPECT_EQ(dialogs->picks[0].titles, QStringList({"AM-1: Engine model", "AM-2: Gearbox model", "AM-3: Brake <b>model</b>"}));
  EXPECT_EQ(linked(ids[0]), QStringList({engine, brake}));
  EXPECT_TRUE(linked(ids[1]).isEmpty());
  // The resources linked lead the recent list.
  ASSERT_EQ(call(consumer, "GetRecentOSLCLinkCount").toInt(), 2);
  QVariant title, domain;
  EXPECT_TRUE(call(consumer, "GetRecentOSLCTitleAtIndex", {0, byRef(title), byRef(domain)}).toBool());
  EXPECT_EQ(title.toString(), QStringLiteral("Engine model"));
  EXPECT_EQ(domain.toString(), QStringLiteral("AM"));

  // Linking again keeps each resource once; a cancelled pick links nothing and says nothing.
  dialogs->choose = {0};
  EXPECT_TRUE(call(consumer, "CreateAMOSLCLink", {7, ids[0]}).toBool());
  EXPECT_EQ(linked(ids[0]), QStringList({engine, brake}));
  dialogs->choose = {};
  EXPECT_FALSE(call(consumer, "CreateAMOSLCLink", {7, ids[1]}).toBool());
  EXPECT_TRUE(linked(ids[1]).isEmpty());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  // The hovers: the linked item's titles as plain text at the point; nothing for the other.
  const QPoint at(300, 200);
  QCursor::setPos(at);
  EXPECT_FALSE(call(consumer, "ShowOSLCLinkForExplorerIdentifier", {ids[1], at.x(), at.y()}).toBool());
  ASSERT_TRUE(call(consumer, "ShowOSLCLinkForExplorerIdentifier", {ids[0], at.x(), at.y()}).toBool());
  QWidget* window = nullptr;
  ASSERT_TRUE(waitFor([&] { return (window = typed(consumer).previews().window()) && window->isVisible(); }));
  QStringList titles;
  for (QLabel* l : window->findChildren<QLabel*>(QStringLiteral("title"))) {
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    titles.append(l->text());
  }
  EXPECT_EQ(titles, QStringList({"Engine model", "Brake <b>model</b>"}));
  EXPECT_TRUE(call(consumer, "ShowOSLCLinkForIdentifer", {ids[0], at.x(), at.y()}).toBool());
}

// The first call of a multiple selection asks; the link context carries the choice to the others.
TEST_F(OslcItemLinksTest, OnePickLinksSeveralItemsThroughTheLinkContext) {
  dialogs->choose = {1};
  QVariant context, error;
  for (qint32 id : ids)
    EXPECT_TRUE(call(consumer, "CreateAMOSLCLinkForMultipeSel", {0, id, byRef(context), byRef(error)}).toBool())
        << error.toString().toStdString();
  EXPECT_EQ(dialogs->picks.size(), 1);
  EXPECT_EQ(call(consumer, "GetLinkName", {context}).toString(), QStringLiteral("Gearbox model"));
  for (qint32 id : ids) EXPECT_EQ(linked(id), QStringList({gearbox}));

  // An item the engine does not know fails with a reason and keeps the context.
  EXPECT_FALSE(call(consumer, "CreateAMOSLCLinkForMultipeSel", {0, 987654, byRef(context), byRef(error)}).toBool());
  EXPECT_FALSE(error.toString().isEmpty());
  EXPECT_FALSE(context.toStringList().isEmpty());

  // A cancel leaves the context empty and no reason: the caller stops.
  dialogs->choose = {};
  QVariant none, noError;
  EXPECT_FALSE(call(consumer, "CreateAMOSLCLinkForMultipeSel", {0, ids[0], byRef(none), byRef(noError)}).toBool());
  EXPECT_TRUE(none.toStringList().isEmpty());
  EXPECT_TRUE(noError.toString().isEmpty());
  // A domain whose providers offer nothing gives its reason at the first call.
  dialogs->choose = {0};
  EXPECT_FALSE(call(consumer, "CreateRMOSLCLinkForMultipeSel", {0, ids[0], byRef(none), byRef(noError)}).toBool());
  EXPECT_TRUE(none.toStringList().isEmpty());
  EXPECT_FALSE(noError.toString().isEmpty());
}

TEST_F(OslcItemLinksTest, UnlinkRemovesThePickedLinksAndIncomingLinksAreFound) {
  dialogs->choose = {0, 1, 2};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[0]}).toBool());
  dialogs->choose = {1};
  EXPECT_TRUE(call(consumer, "PerformOSLCUnlinkForExplorer", {ids[0]}).toBool());
  EXPECT_EQ(linked(ids[0]), QStringList({engine, brake}));
  // An item without links says so.
  EXPECT_FALSE(call(consumer, "PerformOSLCUnlinkForExplorer", {ids[1]}).toBool());
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 1);

  // Incoming: the resources of the providers that name the item's URN.
  QString reason;
  const QString urn = itemUrn(itemGuid(ids[2], &reason));
  EXPECT_TRUE(urn.startsWith(QStringLiteral("urn:uuid:")));
  call(consumer, "ShowIncomingLinks", {0, ids[2]});
  EXPECT_TRUE(typed(consumer).lastIncoming().isEmpty());
  provider.addReference(gearbox, urn);
  call(consumer, "ShowIncomingLinks", {0, ids[2]});
  ASSERT_EQ(typed(consumer).lastIncoming().size(), 1);
  EXPECT_EQ(typed(consumer).lastIncoming()[0].url, gearbox);
}

TEST_F(OslcItemLinksTest, RecentLinksRoundTripAndLinkAnotherItem) {
  dialogs->choose = {2};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[0]}).toBool());
  const QString file = qx::test::testRoot() + QStringLiteral("/RecentLinks.xml");
  call(consumer, "WriteRecentLinkList", {file});

  auto second = newConsumer();
  EXPECT_TRUE(call(second, "ReadRecentLinkList", {file}).toBool());
  ASSERT_EQ(call(second, "GetRecentOSLCLinkCount").toInt(), 1);
  QVariant error;
  EXPECT_TRUE(call(second, "CreateOSLCLinkFromRecentForDDID", {0, ids[1], 0, byRef(error)}).toBool())
      << error.toString().toStdString();
  EXPECT_EQ(linked(ids[1]), QStringList({brake}));
  EXPECT_FALSE(call(second, "CreateOSLCLinkFromRecentForDDID", {0, ids[1], 5, byRef(error)}).toBool());
  EXPECT_FALSE(error.toString().isEmpty());
}

// Each item has its own stored file, read again before every change: two consumers linking two
// items keep both, and the links are there after the encyclopedia is opened again.
TEST_F(OslcItemLinksTest, TwoConsumersKeepBothAndLinksSurviveAReopen) {
  auto second = newConsumer();
  call(second, "ReadproviderconfigurationFile");
  dialogs->choose = {0};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[0]}).toBool());
  dialogs->choose = {1};
  ASSERT_TRUE(call(second, "CreateAMOSLCLink", {0, ids[1]}).toBool());
  dialogs->choose = {2};
  ASSERT_TRUE(call(second, "CreateAMOSLCLink", {0, ids[0]}).toBool());

  QVariantList args{ency};
  ASSERT_EQ(qx::com::call(imf, "QXSetEncyclopediaPath", args).toInt(), 0);
  EXPECT_EQ(linked(ids[0]), QStringList({engine, brake}));
  EXPECT_EQ(linked(ids[1]), QStringList({gearbox}));
}

// Sessions in processes of their own on the encyclopedia of the case that starts them, with its
// provider (child cases, run only by that case). Each reads what it does from its environment:
//   QX_OSLC_SHARED_ENCYCLOPEDIA  the encyclopedia to open; QX_OSLC_SHARED_CATALOG the provider
//   QX_OSLC_ITEMS                definition ids, "," between them
//   QX_OSLC_PICKS                the resource picked in each pass over the items, "," between them
//   QX_OSLC_CONTEXT              "1": one pick per pass links all the items (link context)
//   QX_OSLC_EXPECT               "id=url url;…": the links each item must have at the start
//   QX_OSLC_UNLINK               a definition id whose first link the session removes
const char* const kShared = "QX_OSLC_SHARED_ENCYCLOPEDIA";

bool openSharedEncyclopedia(const qx::com::Ptr<qx::com::Object>& imf) {
  if (!qx::engine::Login::instance()
           .submit(QStringLiteral("SAMPLE"), qx::engine::test::kSamplePassword, QString())
           .ok())
    return false;
  QVariantList args{qEnvironmentVariable(kShared)};
  return qx::com::call(imf, "QXSetEncyclopediaPath", args).toInt() == 0;
}

QList<qint32> idsOf(const QString& text) {
  QList<qint32> ids;
  for (const QString& id : text.split(u',', Qt::SkipEmptyParts)) ids.append(id.toInt());
  return ids;
}

QString joined(const QList<qint32>& ids) {
  QStringList texts;
  for (qint32 id : ids) texts.append(QString::number(id));
  return texts.join(u',');
}

// Links its items; after its first link it says "linked" and goes on when told to: the rest of
// two such sessions runs at the same time.
TEST_F(OslcItemLinksTest, DISABLED_LinkingSession) {
  ASSERT_TRUE(openSharedEncyclopedia(imf));
  const QList<qint32> items = idsOf(qEnvironmentVariable("QX_OSLC_ITEMS"));
  const bool byContext = qEnvironmentVariable("QX_OSLC_CONTEXT") == u"1";
  bool first = true;
  for (qint32 pick : idsOf(qEnvironmentVariable("QX_OSLC_PICKS"))) {
    dialogs->choose = {pick};
    QVariant context;
    for (qint32 id : items) {
      if (byContext) {
        QVariant error;
        ASSERT_TRUE(call(consumer, "CreateAMOSLCLinkForMultipeSel", {0, id, byRef(context), byRef(error)}).toBool())
            << error.toString().toStdString();
      } else {
        ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, id}).toBool()) << typed(consumer).lastReason().toStdString();
      }
      if (std::exchange(first, false)) {
        qx::test::ChildCase::reply("linked");
        QByteArray go;
        ASSERT_TRUE(qx::test::ChildCase::receive(&go));
      }
    }
  }
  qx::test::ChildCase::reply("done");
}

// Finds the links the earlier sessions left, shows them, and removes one.
TEST_F(OslcItemLinksTest, DISABLED_RestartedSession) {
  ASSERT_TRUE(openSharedEncyclopedia(imf));
  for (const QString& entry : qEnvironmentVariable("QX_OSLC_EXPECT").split(u';', Qt::SkipEmptyParts)) {
    const qint32 id = entry.section(u'=', 0, 0).toInt();
    SCOPED_TRACE(id);
    EXPECT_EQ(linked(id), entry.section(u'=', 1).split(u' ', Qt::SkipEmptyParts));
    EXPECT_TRUE(call(consumer, "ShowOSLCLinkForExplorerIdentifier", {id, 10, 10}).toBool());
  }
  dialogs->choose = {0};
  ASSERT_TRUE(call(consumer, "PerformOSLCUnlinkForExplorer", {qEnvironmentVariable("QX_OSLC_UNLINK").toInt()}).toBool())
      << typed(consumer).lastReason().toStdString();
  qx::test::ChildCase::reply(HasFailure() ? "failed" : "done");
}

// Two processes link items at the same time against this case's provider, one item at a time
// and several through one pick: every link of both is kept. A new process, started after they
// have ended, finds them all, as does this session, and changes them without losing any.
TEST_F(OslcItemLinksTest, TwoSessionsLinkAtOnceAndANewProcessFindsTheirLinks) {
  QList<qint32> definitions;
  for (qint32 id = 0; definitions.size() < 8;) {
    id = store().findNext(qx::engine::ItemFilter{qx::engine::kDefinitionClass, 0, QString(), 0}, id);
    ASSERT_GT(id, 0) << "the sample has fewer than 8 definitions";
    QString reason;
    if (!itemGuid(id, &reason).isEmpty()) definitions.append(id);
  }
  const QList<qint32> mine = definitions.mid(0, 4), theirs = definitions.mid(4, 4);
  auto environment = [&](const QMap<QString, QString>& vars) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kShared), ency);
    env.insert(QStringLiteral("QX_OSLC_SHARED_CATALOG"), provider.catalogUrl().toString());
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) env.insert(it.key(), it.value());
    return env;
  };
  {
    qx::test::ChildCase a(QStringLiteral("OslcItemLinksTest.DISABLED_LinkingSession"),
                          environment({{QStringLiteral("QX_OSLC_ITEMS"), joined(mine)},
                                       {QStringLiteral("QX_OSLC_PICKS"), QStringLiteral("0,2")}}));
    qx::test::ChildCase b(QStringLiteral("OslcItemLinksTest.DISABLED_LinkingSession"),
                          environment({{QStringLiteral("QX_OSLC_ITEMS"), joined(theirs)},
                                       {QStringLiteral("QX_OSLC_PICKS"), QStringLiteral("1,2")},
                                       {QStringLiteral("QX_OSLC_CONTEXT"), QStringLiteral("1")}}));
    ASSERT_TRUE(a.started() && b.started());
    ASSERT_EQ(a.answer("linked"), QByteArray("linked")) << a.errors().toStdString();
    ASSERT_EQ(b.answer("linked"), QByteArray("linked")) << b.errors().toStdString();
    ASSERT_TRUE(a.send("go") && b.send("go"));
    EXPECT_EQ(a.answer("done"), QByteArray("done")) << a.errors().toStdString();
    EXPECT_EQ(b.answer("done"), QByteArray("done")) << b.errors().toStdString();
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
  }
  ASSERT_FALSE(HasFailure());
  for (qint32 id : mine) EXPECT_EQ(linked(id), QStringList({engine, brake}));
  for (qint32 id : theirs) EXPECT_EQ(linked(id), QStringList({gearbox, brake}));
  // This session, open all along, adds to an item the others linked.
  dialogs->choose = {0};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, theirs[0]}).toBool());

  QStringList expect;
  for (qint32 id : mine) expect.append(QStringLiteral("%1=%2 %3").arg(id).arg(engine, brake));
  expect.append(QStringLiteral("%1=%2 %3 %4").arg(theirs[0]).arg(gearbox, brake, engine));
  for (qint32 id : theirs.mid(1)) expect.append(QStringLiteral("%1=%2 %3").arg(id).arg(gearbox, brake));
  qx::test::ChildCase restarted(QStringLiteral("OslcItemLinksTest.DISABLED_RestartedSession"),
                                environment({{QStringLiteral("QX_OSLC_EXPECT"), expect.join(u';')},
                                             {QStringLiteral("QX_OSLC_UNLINK"), QString::number(mine[0])}}));
  ASSERT_TRUE(restarted.started());
  EXPECT_EQ(restarted.answer("done"), QByteArray("done")) << restarted.errors().toStdString();
  EXPECT_EQ(restarted.finish(), 0);
  EXPECT_EQ(linked(mine[0]), QStringList({brake}));
  EXPECT_EQ(linked(theirs[0]), QStringList({gearbox, brake, engine}));
}

}  // namespace
}  // namespace qx::oslc
