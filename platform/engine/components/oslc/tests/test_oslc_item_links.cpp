// The consumer's links on repository items, with the real engines on a copy of the sample and
// the loopback provider: links made by a pick (one item, several with one pick), kept in the
// encyclopedia by item GUID, removed, found as incoming links, made from the recent list, seen
// by another consumer and after the encyclopedia is opened again, and shown by the hovers.
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/engine/components/oslc/OslcLinks.h"
#include "platform/engine/components/oslc/OslcPreview.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"
#include "platform/engine/imf/tests/ImfFixture.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QWidget>

#include <functional>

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
    dialogs->catalog = provider.catalogUrl().toString();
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

// The other session of TwoSessionsKeepEachOthersLinks, run by it in a process of its own on the
// same encyclopedia: it sees the first session's link and links another item.
TEST_F(OslcItemLinksTest, SecondSession) {
  const QString shared = qEnvironmentVariable("QX_OSLC_SHARED_ENCYCLOPEDIA");
  if (shared.isEmpty()) GTEST_SKIP() << "run by TwoSessionsKeepEachOthersLinks";
  ASSERT_TRUE(qx::engine::Login::instance()
                  .submit(QStringLiteral("SAMPLE"), qx::engine::test::kSamplePassword, QString())
                  .ok());
  QVariantList args{shared};
  ASSERT_EQ(qx::com::call(imf, "QXSetEncyclopediaPath", args).toInt(), 0);
  EXPECT_EQ(linked(ids[0]), QStringList({qEnvironmentVariable("QX_OSLC_FIRST_LINK")}));
  dialogs->choose = {2};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[1]}).toBool()) << typed(consumer).lastReason().toStdString();
  EXPECT_EQ(linked(ids[1]), QStringList({brake}));
}

// Two processes on one encyclopedia: each sees the other's links, and neither loses them when it
// changes links afterwards.
TEST_F(OslcItemLinksTest, TwoSessionsKeepEachOthersLinks) {
  dialogs->choose = {0};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[0]}).toBool());
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QX_OSLC_SHARED_ENCYCLOPEDIA"), ency);
  env.insert(QStringLiteral("QX_OSLC_FIRST_LINK"), engine);
  other.setProcessEnvironment(env);
  other.setProcessChannelMode(QProcess::MergedChannels);
  other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OslcItemLinksTest.SecondSession")});
  ASSERT_TRUE(other.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(other.readAll());
  ASSERT_EQ(other.exitCode(), 0) << output.toStdString();
  ASSERT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

  // The other session's link is seen here, and stays when this session links both items again.
  const QStringList theirs = linked(ids[1]);
  ASSERT_EQ(theirs.size(), 1);
  dialogs->choose = {1};
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[1]}).toBool());
  ASSERT_TRUE(call(consumer, "CreateAMOSLCLink", {0, ids[0]}).toBool());
  EXPECT_EQ(linked(ids[1]), QStringList({theirs[0], gearbox}));
  EXPECT_EQ(linked(ids[0]), QStringList({engine, gearbox}));
}

}  // namespace
}  // namespace qx::oslc
