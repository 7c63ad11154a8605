// The lifecycle-link consumer against the loopback OSLC provider: its members by name, the
// provider configuration and discovery, and the safe HTTP road (failures, limits, credentials).
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace qx::oslc {
namespace {

using qx::com::byRef;
using qx::com::call;

// Dialogs that run a script: the configuration form adds the catalogs given, credentials are
// answered as given (or refused), and every request is recorded.
struct ScriptedDialogs : OslcDialogs {
  // configure() replaces this list before it opens the form, so each call offers one catalog. The
  // test over all the members empties it, and then the form adds nothing.
  QStringList catalogsToAdd;
  // One answer for each catalog, in the order of catalogsToAdd; the text is empty when the catalog
  // was added.
  QStringList reasons;
  // While this is empty a request for credentials is refused, so a test switches between answering
  // and refusing by setting or clearing it.
  QString user;
  QString password;
  // Counts refused requests too and is not reset within a test, so the expected values are running
  // totals.
  int credentialAsks = 0;
  // Answers a pick; unset, the user cancels.
  std::function<bool(PickRequest&)> picker;
  // Holds each request as it was offered, including the selection the consumer had preset, not the
  // answer that the picker gave.
  QList<PickRequest> picks;
  bool pick(PickRequest& request) override {
    // Must come before the picker runs: the picker overwrites selected, and tests read the preset
    // selection from this copy.
    picks.append(request);
    return picker ? picker(request) : false;
  }
  bool askCredentials(CredentialRequest& request) override {
    // Counted before the refusal below, so a request that gets no answer still shows in the total.
    ++credentialAsks;
    if (user.isEmpty()) return false;
    request.user = user;
    request.password = password;
    return true;
  }
  // The form stands for a user who adds the catalogs one after another; a catalog that is refused
  // does not stop the next one.
  void configureProviders(ProviderForm& form) override {
    for (const QString& c : catalogsToAdd) reasons.append(form.addCatalog(c));
  }
};

// Gives each test a running loopback provider, scripted dialogs in place of the real ones and a
// new consumer made by its class name. Tests drive the consumer by member name through call(), and
// use typed() for what they need from the C++ class itself, such as limits, the session key and
// the last reason.
class OslcConsumerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(provider.start());
    auto owned = std::make_unique<ScriptedDialogs>();
    // Ownership goes to installDialogs on the next line, so script is only a borrowed pointer. It
    // must not be used once TearDown has installed nullptr.
    script = owned.get();
    installDialogs(std::move(owned));
    // Message boxes are recorded outside the fixture. Without the reset, a test that counts them,
    // such as the one expecting exactly two, would see those of earlier tests.
    qx::win::MessageBoxService::reset();
    consumer = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
    ASSERT_TRUE(consumer);
  }
  void TearDown() override { installDialogs(nullptr); }

  // The cast gives null for an object of another class, and the result is dereferenced at once, so
  // this may be used only after SetUp has made the consumer.
  ConsumerExport& typed() { return *qobject_cast<ConsumerExport*>(consumer.get()); }

  // Adds the catalog through the configuration form; the form's answer ("" when added).
  QString configure(const QString& catalog) {
    // The script must be set before the call: the form runs inside OpenOSLCConfigureForm, and the
    // answers are complete when it returns.
    script->catalogsToAdd = {catalog};
    script->reasons.clear();
    call(consumer, "OpenOSLCConfigureForm");
    // An empty text means success, so a form that was never opened needs a text of its own.
    // Otherwise value(0) would give an empty string and the test would take it for an added
    // catalog.
    return script->reasons.value(0, QStringLiteral("(not asked)"));
  }

  // Members are destroyed in reverse order, so the consumer is released while the provider still
  // exists.
  OslcTestProvider provider;
  ScriptedDialogs* script = nullptr;
  qx::com::Ptr<qx::com::Object> consumer;
};

TEST_F(OslcConsumerTest, ConfiguredProvidersAreDiscoveredKeptAndSeenByANewConsumer) {
  // The test needs to start with no provider configured; otherwise the later True would prove
  // nothing.
  EXPECT_FALSE(call(consumer, "CheckIfAnyProviderConfigured").toBool());
  ASSERT_EQ(configure(provider.catalogUrl().toString()), QString());

  // The global configuration row is False because no configuration was added to the provider here.
  // The test for the chosen configuration adds two and expects True for the same check.
  const std::pair<const char*, bool> presence[] = {
      {"CheckIfAmProviderPresent", true}, {"CheckIfCMProviderPresent", true}, {"CheckIfRMProviderPresent", true},
      {"CheckIfGCProviderPresent", false}, {"CheckIfAnyProviderConfigured", true}};
  for (const auto& [member, expected] : presence) EXPECT_EQ(call(consumer, member).toBool(), expected) << member;

  // Discovery read the catalog and the three service providers, with the OSLC headers.
  const QList<OslcTestProvider::Request> journal = provider.journal();
  // One catalog and three service providers make four requests. The assertion also guards
  // journal[0] below.
  ASSERT_EQ(journal.size(), 4);
  EXPECT_EQ(journal[0].path, QStringLiteral("/oslc/catalog"));
  for (const auto& r : journal) {
    EXPECT_EQ(r.oslcVersion, QByteArray("2.0"));
    EXPECT_EQ(r.accept, QByteArray("application/rdf+xml"));
  }

  // A new consumer reads the same configuration; the presence checks ask no provider.
  provider.clearJournal();
  // Made after the journal was cleared, so the empty journal at the end covers its creation and
  // the reading of the file as well as the checks.
  auto second = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
  call(second, "ReadproviderconfigurationFile");
  for (const auto& [member, expected] : presence) EXPECT_EQ(call(second, member).toBool(), expected) << member;
  EXPECT_TRUE(provider.journal().isEmpty());
}

TEST_F(OslcConsumerTest, AConfigurationThatIsNoRegularFileIsRefusedWithAReason) {
  // A FIFO would hold the consumer waiting for a writer; a device would never end.
  const QString path = qx::oslc::Providers::configurationFile();
  ASSERT_FALSE(path.isEmpty());
  QDir().mkpath(QFileInfo(path).absolutePath());
  qx::oslc::HttpClient http;
  // The first round puts a FIFO at the path, the second a symbolic link to a device. The link
  // shows that the kind of the target counts, not that of the link itself.
  for (const bool fifo : {true, false}) {
    // Both mkfifo and link fail when the name is taken, so what the round before left must go
    // first. Removing a symbolic link leaves its target alone.
    QFile::remove(path);
    if (fifo) ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else ASSERT_TRUE(QFile::link("/dev/zero", path));
    // A new object for each round, so that the empty entries below cannot depend on an earlier
    // load.
    qx::oslc::Providers providers(http);
    QString reason;
    // The load is called directly, not through the consumer, because its reason is needed word for
    // word.
    EXPECT_FALSE(providers.load(&reason));
    EXPECT_EQ(reason, path + " cannot be read: it is not a regular file.");
    EXPECT_TRUE(providers.entries().isEmpty());
  }
  // The last round leaves its link at the configuration path, where it would be found by whatever
  // loads the configuration next.
  QFile::remove(path);
}

TEST_F(OslcConsumerTest, DiscoveryFindsServicesByDomainAndTheirQueries) {
  HttpClient http;
  Providers providers(http);
  QString title;
  QString reason;
  QList<OslcService> services;
  // Discovery is called without the form, so the title and services it read can be checked as they
  // are.
  ASSERT_TRUE(providers.discover(provider.catalogUrl().toString(), &title, &services, &reason)) << reason.toStdString();
  EXPECT_EQ(title, QStringLiteral("Loopback lifecycle tools"));
  ASSERT_EQ(services.size(), 3);
  QStringList domains;
  for (const OslcService& s : services) {
    domains.append(s.domain);
    // These two sizes are assertions because the element at index 0 is read right after them.
    ASSERT_EQ(s.queries.size(), 1);
    ASSERT_EQ(s.factories.size(), 1);
    // Relative addresses are resolved against the provider's document.
    EXPECT_EQ(s.queries[0].url, provider.url(QStringLiteral("/oslc/query-") + s.domain.toLower()).toString());
    EXPECT_EQ(s.factories[0].url, provider.url(QStringLiteral("/oslc/create-") + s.domain.toLower()).toString());
  }
  // Sorted so that the comparison does not depend on the order in which the services were found.
  domains.sort();
  EXPECT_EQ(domains, QStringList({"AM", "CM", "RM"}));

  // The address of the new resource is kept so that the reference can be attached to this one
  // alone; the third query below then has exactly one match.
  const QString wanted = provider.addResource(QStringLiteral("RM"), QStringLiteral("Braking distance"));
  provider.addResource(QStringLiteral("RM"), QStringLiteral("Cabin noise"));
  provider.addReference(wanted, QStringLiteral("urn:qx:item:42"));
  // Refers to an element inside services, so the list must not change while rm is in use.
  const OslcService& rm = *std::find_if(services.begin(), services.end(), [](const OslcService& s) { return s.domain == u"RM"; });
  // The first row has neither a condition nor terms and gets both resources. The second finds
  // "Cabin noise" by a word of its title. The third finds "Braking distance" by the reference
  // added above, which its title does not show.
  const struct {
    QString where, terms;
    QStringList titles;
  } queries[] = {
      {{}, {}, {"Braking distance", "Cabin noise"}},
      {{}, QStringLiteral("noise"), {"Cabin noise"}},
      {QStringLiteral("dcterms:references=<urn:qx:item:42>"), {}, {"Braking distance"}},
  };
  for (const auto& q : queries) {
    QList<QueryResult> results;
    ASSERT_TRUE(providers.query(rm.queries[0], q.where, q.terms, &results, &reason)) << reason.toStdString();
    // Titles are collected and sorted because the order of the results is not part of what is
    // checked.
    QStringList titles;
    for (const QueryResult& r : results) titles.append(r.title);
    titles.sort();
    EXPECT_EQ(titles, q.titles) << q.where.toStdString() << q.terms.toStdString();
  }
}

// Each failure answers within the time-out with a reason, while the event loop keeps running.
TEST_F(OslcConsumerTest, FailuresGiveAReasonWithinTheTimeOutWhileTimersTick) {
  // Both servers live until the end of the test, since the table holds only their addresses and
  // the request count of the loop is read after all the cases.
  SilentServer silent;
  ScriptedServer loop(ScriptedServer::Mode::RedirectLoop);
  const QString down = closedLoopbackUrl().toString();
  // A row with an empty url uses the provider's own catalog with the failure given. A row with an
  // address leaves the provider working and fails because of that address.
  const struct {
    const char* name;
    OslcTestProvider::Failure failure;
    QString url;
    const char* reasonPart;
  } cases[] = {
      {"provider down", OslcTestProvider::Failure::None, down, "cannot be reached"},
      {"401 without credentials", OslcTestProvider::Failure::Unauthorized, {}, "name and password"},
      {"500", OslcTestProvider::Failure::ServerError, {}, "500"},
      {"malformed RDF", OslcTestProvider::Failure::Malformed, {}, "well-formed"},
      {"entity expansion", OslcTestProvider::Failure::EntityExpansion, {}, "answer of"},
      {"over the size limit", OslcTestProvider::Failure::Oversize, {}, "larger than 256 KB"},
      {"no answer", OslcTestProvider::Failure::None, silent.url().toString(), "did not answer within 1.5 seconds"},
      {"redirect loop", OslcTestProvider::Failure::None, loop.url().toString(), "redirects the request too often"},
      {"not http", OslcTestProvider::Failure::None, QStringLiteral("file:///etc/passwd"), "Only http and https"},
  };
  // The expected texts follow from these numbers: 1500 ms is reported as "1.5 seconds" and 256 *
  // 1024 bytes as "256 KB". Change both together.
  HttpLimits limits;
  limits.timeoutMs = 1500;
  limits.maxBytes = 256 * 1024;
  // Must be set before the first case. With other limits the silent server could take longer than
  // the bound allows, and the texts would not match.
  typed().setLimits(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in each round, also to None, so that the failure of the row before does not carry over.
    provider.setFailure(c.failure);
    int ticks = 0;
    QTimer ticker;
    // configure() returns only when the request has ended, so the ticks can grow only if events
    // are handled during the wait. A request that blocked the thread would leave the count at 0.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    // The failure comes back as the answer of the form, the same text that a user adding this
    // catalog would get.
    const QString reason = configure(c.url.isEmpty() ? provider.catalogUrl().toString() : c.url);
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(reason.contains(QLatin1String(c.reasonPart))) << reason.toStdString();
    // Bounded by the time-out (a silent server would keep it waiting for ever), with room for a
    // busy machine.
    EXPECT_LT(elapsed, limits.timeoutMs + 4000);
    // A case that fails at once may end before the first tick. After 300 ms six periods of the 50
    // ms timer have passed, so at least one tick can be demanded.
    if (elapsed > 300) {
      EXPECT_GT(ticks, 0);
    }
    // A catalog that failed is not kept. This also keeps the cases apart, as each one starts with
    // nothing configured.
    EXPECT_FALSE(call(consumer, "CheckIfAnyProviderConfigured").toBool());
  }
  EXPECT_EQ(script->credentialAsks, 1);  // the 401 asked once; the quiet answer gave nothing
  // The request and its ten redirects (a retried connection may add a few), not 50 or more.
  EXPECT_LE(loop.requests(), 25);
}

// A query answer of this many members (about 45 bytes each).
QByteArray queryAnswer(int members) {
  // The answer is well-formed RDF, so a refusal can come only from its size and not from its form.
  QByteArray doc =
      "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
      " xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\"><rdf:Description rdf:about=\"q\">\n";
  // Each line has 41 fixed bytes and the digits of its number: 42 bytes for member 0, 47 for
  // member 299999. With 300,000 members this comes to about 14 million bytes.
  for (int i = 0; i < members; ++i) doc += "<rdfs:member rdf:resource=\"http://h/r" + QByteArray::number(i) + "\"/>\n";
  return doc + "</rdf:Description></rdf:RDF>\n";
}

// Answers beyond the limit are refused with a reason, counted as they arrive: without a length
// the request stops at the limit and the provider is not read any further.
TEST(OslcHttpLimits, AnswersOverTheLimitAreRefusedWhetherOrNotTheyGiveALength) {
  // No fixture is needed: the queries go straight through Providers and HttpClient, without a
  // consumer or dialogs.
  ScriptedServer stream(ScriptedServer::Mode::Stream);
  stream.setStreamBytes(qint64(512) * 1024 * 1024);
  ScriptedServer huge(ScriptedServer::Mode::Slow);
  // Without a delay this mode just serves the body set below, so the refusal cannot be a time-out.
  huge.setDelayMs(0);
  huge.setBody(queryAnswer(300000));
  // A port of 0 would mean that the server is not listening, and the query would then fail for a
  // reason other than size.
  ASSERT_GT(huge.url().port(), 0);
  const struct {
    const char* name;
    QUrl url;
  } cases[] = {{"half a gigabyte without a length", stream.url()}, {"300,000 results in 13 MB", huge.url()}};
  // Keeps its default limits, which both answers must exceed. The last part of the test takes its
  // sizes from the same limits.
  HttpClient http;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<QueryResult> results;
    QString reason;
    Providers providers(http);
    // The capability is made by hand with only an address, since no discovery took place.
    EXPECT_FALSE(providers.query(OslcCapability{{}, c.url.toString(), {}}, {}, {}, &results, &reason));
    // What had arrived before the limit must not be passed on; a partial list would look like a
    // complete one.
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(reason.contains(QStringLiteral("larger than"))) << reason.toStdString();
  }
  // What the loopback connection holds besides: far less than the stream.
  EXPECT_LT(stream.streamed(), qint64(64) * 1024 * 1024);

  // Under the limit the whole answer is read.
  ScriptedServer small(ScriptedServer::Mode::Stream);
  // Derived from the limit, so the answer stays below it if the default changes.
  small.setStreamBytes(http.limits().maxBytes / 2);
  const HttpAnswer whole = http.get(small.url());
  EXPECT_TRUE(whole.ok) << whole.reason.toStdString();
  // The body is larger than the stream size set above, because the closing text checked next comes
  // on top of it.
  EXPECT_GT(whole.body.size(), http.limits().maxBytes / 2);
  // The closing tag is the last thing sent, so finding it at the end shows that nothing was cut
  // off.
  EXPECT_TRUE(whole.body.endsWith("</rdf:RDF>\n"));
}

// A list longer than the consumer keeps is cut, and the pick says so.
TEST_F(OslcConsumerTest, APickOfMoreResourcesThanAreKeptSaysThatTheListIsCut) {
  // 700 more than are kept, so the number offered and the number kept differ and the note can be
  // checked for both.
  const int offered = int(Providers::kMaxResults) + 700;
  for (int i = 0; i < offered; ++i) provider.addResource(QStringLiteral("RM"), QStringLiteral("Requirement %1").arg(i));
  ASSERT_EQ(configure(provider.catalogUrl().toString()), QString());
  QVariant context, error;
  // No picker is set, so the pick is cancelled and the call gives False. The request was recorded
  // before that, and that is what the test looks at.
  EXPECT_FALSE(call(consumer, "CreateRMOSLCLinkForMultipeSel", {1, 2, byRef(context), byRef(error)}).toBool());
  ASSERT_EQ(script->picks.size(), 1);
  // Only the list is cut. The note still gives the full number offered, so the consumer must have
  // counted past its own limit.
  EXPECT_EQ(script->picks[0].titles.size(), Providers::kMaxResults);
  // The note writes its numbers in the default locale, perhaps with group separators, so the
  // expected numbers must be formatted the same way.
  const QLocale locale;
  EXPECT_TRUE(script->picks[0].note.contains(locale.toString(offered))) << script->picks[0].note.toStdString();
  EXPECT_TRUE(script->picks[0].note.contains(locale.toString(Providers::kMaxResults)));
}

TEST_F(OslcConsumerTest, CredentialsAreKeptForTheSessionOnlyAndNeverWritten) {
  // An unusual text, so that finding it in a file below cannot be chance.
  const QString password = QStringLiteral("s3cret-Pa55-for-oslc");
  provider.setCredentials(QStringLiteral("ann"), password);
  script->user = QStringLiteral("ann");
  script->password = password;
  // The provider now demands the name and password, so an empty answer here means that the
  // credentials given by the script were used.
  ASSERT_EQ(configure(provider.catalogUrl().toString()), QString());
  // One question serves the whole discovery, although that takes several requests.
  EXPECT_EQ(script->credentialAsks, 1);
  EXPECT_TRUE(provider.journal().last().authorized);

  // Asked again only after the session is cleared.
  ASSERT_EQ(configure(provider.catalogUrl().toString()), QString());
  // The same catalog was configured again and answered with success, but the total stayed at 1:
  // the credentials of the session were used again.
  EXPECT_EQ(script->credentialAsks, 1);
  call(consumer, "ClearSessionInformation");
  // The script now refuses. If the consumer still had the old password, the next configure would
  // succeed without asking.
  script->user.clear();
  EXPECT_NE(configure(provider.catalogUrl().toString()), QString());
  // The second question shows that clearing the session dropped the credentials; the failure just
  // before shows that no other copy was used.
  EXPECT_EQ(script->credentialAsks, 2);

  // A wrong password is asked for again a few times, then the request fails with a reason.
  script->user = QStringLiteral("ann");
  script->password = QStringLiteral("wrong");
  EXPECT_TRUE(configure(provider.catalogUrl().toString()).contains(QStringLiteral("password")));
  // The total was 2 before this request, so 3 to 5 means that it asked between one and three
  // times. The upper bound keeps a wrong password from asking for ever.
  EXPECT_GE(script->credentialAsks, 3);
  EXPECT_LE(script->credentialAsks, 5);

  // Written before the search so that the recent list is among the files examined.
  call(consumer, "WriteRecentLinkList", {QDir::home().filePath(QStringLiteral("recent.xml"))});
  int files = 0;
  // Hidden files and subdirectories are included because settings are often kept there. Each file
  // found is opened and one that cannot be read ends the test, so the home directory must be one
  // that the test can read in full.
  for (QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    ++files;
    EXPECT_FALSE(content.contains(password.toUtf8())) << f.fileName().toStdString();
    // HTTP Basic sends the name and password joined by a colon and encoded in Base64. A stored
    // header would hold the password in that form, which the plain search above would miss.
    EXPECT_FALSE(content.contains((QByteArray("ann:") + password.toUtf8()).toBase64())) << f.fileName().toStdString();
  }
  EXPECT_GE(files, 2);  // the configuration and the recent list at least
}

TEST(OslcHttpRules, OnlyHttpAndHttpsAndBasicOnlyWhereItIsNotInTheClear) {
  // Basic is allowed over https to any host, and over plain http only to this machine, by address
  // or by name, because there the password does not cross a network. The same http address with
  // another host may be fetched, but without Basic.
  const struct {
    const char* url;
    bool fetchable;
    bool basic;
  } cases[] = {
      {"https://tools.example.com/oslc", true, true},
      {"http://tools.example.com/oslc", true, false},
      {"http://127.0.0.1:8080/oslc", true, true},
      {"http://localhost/oslc", true, true},
      {"http://[::1]:9/oslc", true, true},
      {"file:///etc/passwd", false, false},
      {"ftp://tools.example.com/x", false, false},
      {"http:///nohost", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isFetchableUrl(QUrl(QString::fromLatin1(c.url))), c.fetchable) << c.url;
    // The question of Basic arises only for an address that may be fetched, so the last column has
    // no effect in the three refused rows.
    if (c.fetchable) {
      EXPECT_EQ(mayUseBasic(QUrl(QString::fromLatin1(c.url))), c.basic) << c.url;
    }
  }
}

TEST_F(OslcConsumerTest, RecentListRoundTripsThroughItsFile) {
  const QString first = QDir::home().filePath(QStringLiteral("links/recent.xml"));
  // Opening a file for writing does not create its directory, so this must come first.
  QDir().mkpath(QFileInfo(first).absolutePath());
  QFile f(first);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<RecentLinks>"
          "<Link title=\"Braking distance\" domain=\"RM\" url=\"http://127.0.0.1:1/oslc/resource-rm-1\"/>"
          "<Link title=\"Local file\" domain=\"AM\" url=\"file:///etc/passwd\"/>"
          "<Link title=\"Defect 7\" domain=\"CM\" url=\"https://tools.example.com/cm/7\"/>"
          "</RecentLinks>");
  // Flushes the buffered text. The consumer opens the file by name and could otherwise find it
  // empty.
  f.close();
  EXPECT_TRUE(call(consumer, "ReadRecentLinkList", {first}).toBool());
  EXPECT_EQ(call(consumer, "GetRecentOSLCLinkCount").toInt(), 2);  // the file: link is dropped
  const QString second = QDir::home().filePath(QStringLiteral("links/again.xml"));
  // The second file is written from what the consumer kept, so it should hold the two links that
  // were left.
  call(consumer, "WriteRecentLinkList", {second});

  // A separate consumer has nothing in memory, so what it reports can come only from the second
  // file.
  auto other = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
  EXPECT_TRUE(call(other, "ReadRecentLinkList", {second}).toBool());
  ASSERT_EQ(call(other, "GetRecentOSLCLinkCount").toInt(), 2);
  QVariant title, domain;
  // Indexes start at 0. "Defect 7" was the third link in the first file and has moved up to index
  // 1 because the link before it was dropped.
  EXPECT_TRUE(call(other, "GetRecentOSLCTitleAtIndex", {1, byRef(title), byRef(domain)}).toBool());
  EXPECT_EQ(title.toString(), QStringLiteral("Defect 7"));
  EXPECT_EQ(domain.toString(), QStringLiteral("CM"));
  // With two links, index 2 is the first one outside the list.
  EXPECT_FALSE(call(other, "GetRecentOSLCTitleAtIndex", {2, byRef(title), byRef(domain)}).toBool());
  EXPECT_FALSE(call(other, "ReadRecentLinkList", {QStringLiteral("x")}).toBool());
}

// Answers a pick with the given indexes.
std::function<bool(PickRequest&)> choose(QList<int> indexes) {
  // The indexes are copied into the function, so it stays usable after choose() has returned. It
  // answers true even for an empty list: that is a confirmed choice of nothing, which differs from
  // an unset picker, where the user cancels.
  return [indexes](PickRequest& r) {
    r.selected = indexes;
    return true;
  };
}

// Reads the chosen change requests as a caller of the interface would, by count and then by index,
// so it also checks that the two agree.
QStringList crTexts(const qx::com::Ptr<qx::com::Object>& consumer) {
  QStringList out;
  const int count = call(consumer, "GetOSLCConfiguredCRCount").toInt();
  for (int i = 0; i < count; ++i) out.append(call(consumer, "GetOSLCCRAtIndex", {i}).toString());
  return out;
}

TEST_F(OslcConsumerTest, ChangeRequestsAreChosenAndKeptPerUserAndEncyclopedia) {
  // Filled in the order of the titles, so urls[3] belongs to "Mirror loose", which the provider
  // names CM-4.
  QStringList urls;
  for (const char* title : {"Brake fault", "Door squeak", "Slow start", "Mirror loose"})
    urls.append(provider.addResource(QStringLiteral("CM"), QString::fromLatin1(title)));
  // A resource of another domain; it must not turn up among the four titles offered below.
  provider.addResource(QStringLiteral("RM"), QStringLiteral("Not a change request"));
  ASSERT_EQ(configure(provider.catalogUrl().toString()), QString());
  // The choice is stored under this pair of encyclopedia and user. It must be set before anything
  // is chosen, or the later consumer with the same pair would not find the choice.
  typed().setSessionKey(QStringLiteral("/data/one.qxe"), QStringLiteral("ANN"));

  // Nothing chosen yet: no change request, and a text of at most one character for -1.
  EXPECT_EQ(call(consumer, "GetOSLCConfiguredCRCount").toInt(), 0);
  EXPECT_LE(call(consumer, "GetOSLCCRAtIndex", {-1}).toString().size(), 1);

  // Three chosen of the four offered (several at once), in the provider's order.
  script->picker = choose({0, 1, 3});
  ASSERT_TRUE(call(consumer, "ConfigureOSLCCM").toBool()) << typed().lastReason().toStdString();
  ASSERT_EQ(script->picks.size(), 1);
  EXPECT_TRUE(script->picks[0].multiple);
  EXPECT_EQ(script->picks[0].titles, QStringList({"CM-1: Brake fault", "CM-2: Door squeak", "CM-3: Slow start",
                                                  "CM-4: Mirror loose"}));
  // Indexes 0, 1 and 3 of the list offered; CM-3 at index 2 is left out and serves below as a text
  // that was offered but not chosen.
  const QStringList chosen = {"CM-1: Brake fault", "CM-2: Door squeak", "CM-4: Mirror loose"};
  EXPECT_EQ(crTexts(consumer), chosen);
  // The valid indexes are 0 to 2, so 3 is the first beyond the end.
  for (int outside : {-1, 3, 1000}) EXPECT_LE(call(consumer, "GetOSLCCRAtIndex", {outside}).toString().size(), 1) << outside;

  // The three texts for the engine: identifier, address, title.
  QVariant t1, t2, t3;
  // The text of the change request is the key, and chosen[2] is "CM-4: Mirror loose". The
  // identifier and the title come back separately, with the address between them.
  EXPECT_TRUE(call(consumer, "SetOSLCCMDefinitionURLForCR", {chosen[2], byRef(t1), byRef(t2), byRef(t3)}).toBool());
  EXPECT_EQ(t1.toString(), QStringLiteral("CM-4"));
  EXPECT_EQ(t2.toString(), urls[3]);
  EXPECT_EQ(t3.toString(), QStringLiteral("Mirror loose"));
  // CM-3 exists at the provider but was not chosen, so it is refused.
  EXPECT_FALSE(call(consumer, "SetOSLCCMDefinitionURLForCR", {"CM-3: Slow start", byRef(t1), byRef(t2), byRef(t3)}).toBool());
  // t2 held the address of CM-4 from the call before. It must be emptied, or a caller that ignores
  // the False would link to the wrong change request.
  EXPECT_EQ(t2.toString(), QString());

  // The choice is there for a new consumer of the same user and encyclopedia, not of another.
  auto again = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
  qobject_cast<ConsumerExport*>(again.get())->setSessionKey(QStringLiteral("/data/one.qxe"), QStringLiteral("ANN"));
  // This reading also loads the choice into the second consumer, which matters below when the
  // first one changes it.
  EXPECT_EQ(crTexts(again), chosen);
  auto other = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
  // The same user with another encyclopedia, so only the path keeps the two choices apart.
  qobject_cast<ConsumerExport*>(other.get())->setSessionKey(QStringLiteral("/data/two.qxe"), QStringLiteral("ANN"));
  EXPECT_EQ(crTexts(other), QStringList());

  // The next pick starts from the current choice; a cancel changes nothing; none chosen empties it.
  script->picker = nullptr;
  // Without a picker the request is still recorded and then cancelled, so the preset selection can
  // be checked on the next line.
  EXPECT_FALSE(call(consumer, "ConfigureOSLCCM").toBool());
  EXPECT_EQ(script->picks.last().selected, QList<int>({0, 1, 3}));
  EXPECT_EQ(crTexts(consumer), chosen);
  script->picker = choose({});
  // An empty choice that is confirmed counts as done and gives True, unlike the cancel above.
  EXPECT_TRUE(call(consumer, "ConfigureOSLCCM").toBool());
  EXPECT_EQ(call(consumer, "GetOSLCConfiguredCRCount").toInt(), 0);
  EXPECT_EQ(crTexts(again), chosen);  // a consumer made before reads its file only once a session
  // Ends the session of the second consumer but not its key: it reads the file for the same user
  // and encyclopedia again and finds the emptied choice.
  call(again, "ClearSessionInformation");
  EXPECT_EQ(crTexts(again), QStringList());
}

TEST_F(OslcConsumerTest, ChangeRequestsAndConfigurationsWithoutTheirProviderTellTheUser) {
  // No provider is configured in this test, so both commands must stop before they offer a pick.
  EXPECT_FALSE(call(consumer, "ConfigureOSLCCM").toBool());
  EXPECT_FALSE(call(consumer, "SelectGCContext").toBool());
  // One message for each of the two commands; the count relies on the reset in SetUp.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 2);
  EXPECT_TRUE(script->picks.isEmpty());
}

TEST_F(OslcConsumerTest, TheChosenConfigurationGoesWithEveryLaterRequest) {
  // The address returned is both the key that ties resources to the configuration and the value
  // expected in the request header later.
  const QString a = provider.addConfiguration(QStringLiteral("Baseline A"));
  const QString b = provider.addConfiguration(QStringLiteral("Stream B"));
  provider.addResource(QStringLiteral("AM"), QStringLiteral("A model"), a);
  provider.addResource(QStringLiteral("AM"), QStringLiteral("B model"), b);
  // Belongs to no configuration, so it is expected in every answer below, whichever context is
  // active.
  provider.addResource(QStringLiteral("AM"), QStringLiteral("Shared model"));
  ASSERT_EQ(configure(provider.catalogUrl().toString()), QString());
  EXPECT_TRUE(call(consumer, "CheckIfGCProviderPresent").toBool());
  // Queries through the consumer's own providers, since that is where the chosen configuration
  // must take effect; a separate Providers object would not show it.
  auto amTitles = [&] {
    QList<QueryResult> results;
    QString reason;
    EXPECT_TRUE(typed().providers().queryAll(QStringLiteral("AM"), &results, &reason)) << reason.toStdString();
    QStringList titles;
    for (const QueryResult& r : results) titles.append(r.title);
    titles.sort();
    return titles;
  };
  EXPECT_EQ(amTitles(), QStringList({"A model", "B model", "Shared model"}));

  // Cancelled, or nothing chosen: False, and nothing changes.
  for (auto picker : {std::function<bool(PickRequest&)>(), choose({})}) {
    // The first round has an unset function, which cancels; the second confirms an empty choice.
    // Both give False here, whereas the pick of change requests accepts an empty choice.
    script->picker = picker;
    EXPECT_FALSE(call(consumer, "SelectGCContext").toBool());
    EXPECT_FALSE(qx::com::get(consumer, "bGCEnabled").toBool());
    EXPECT_EQ(qx::com::get(consumer, "sConfigurationContextTitle").toString(), QString());
  }
  EXPECT_EQ(script->picks.last().titles, QStringList({"Baseline A", "Stream B"}));
  // Only one configuration can be active at a time, so the pick must not allow several.
  EXPECT_FALSE(script->picks.last().multiple);

  script->picker = choose({1});
  ASSERT_TRUE(call(consumer, "SelectGCContext").toBool()) << typed().lastReason().toStdString();
  EXPECT_TRUE(qx::com::get(consumer, "bGCEnabled").toBool());
  EXPECT_EQ(qx::com::get(consumer, "sConfigurationContextTitle").toString(), QStringLiteral("Stream B"));
  provider.clearJournal();
  // "A model" is gone because it belongs to the other configuration.
  EXPECT_EQ(amTitles(), QStringList({"B model", "Shared model"}));
  // Must be an assertion: last() may not be called on an empty list.
  ASSERT_FALSE(provider.journal().isEmpty());
  EXPECT_EQ(provider.journal().last().path, QStringLiteral("/oslc/query-am"));
  // The context is sent as the address of the configuration, not as its title.
  EXPECT_EQ(provider.journal().last().configurationContext, b.toUtf8());

  // Choosing again offers the current one; the list of configurations is asked outside any context.
  provider.clearJournal();
  script->picker = choose({0});
  ASSERT_TRUE(call(consumer, "SelectGCContext").toBool());
  // Index 1 is Stream B, the current context. The recorded request still shows it, although the
  // picker then answered with index 0.
  EXPECT_EQ(script->picks.last().selected, QList<int>({1}));
  // Nothing but SelectGCContext has sent a request since the journal was cleared, so this entry is
  // its own. It has no context although Stream B was still active when the list was asked for.
  EXPECT_EQ(provider.journal().last().configurationContext, QByteArray());
  EXPECT_EQ(amTitles(), QStringList({"A model", "Shared model"}));

  // A new session starts without a configuration.
  call(consumer, "ClearSessionInformation");
  EXPECT_FALSE(qx::com::get(consumer, "bGCEnabled").toBool());
  provider.clearJournal();
  // All three models again, as before the first choice: the context is gone from the requests and
  // not only from the property.
  EXPECT_EQ(amTitles(), QStringList({"A model", "B model", "Shared model"}));
  EXPECT_EQ(provider.journal().last().configurationContext, QByteArray());
}

// Every member of the consumer's interface answers by its exact name; the members that take an
// error text write a reason back into it, and the others tell the user.
TEST_F(OslcConsumerTest, EveryMemberAnswersByItsName) {
  // The functions in the table hold references to these three, so each call sees the values set at
  // the start of its round and writes back into them.
  QVariant a, b, c;
  const QString file = QDir::home().filePath(QStringLiteral("r.xml"));
  // The rows run in this order, which matters for the recent list: WriteRecentLinkList creates the
  // file that ReadRecentLinkList then reads. The calls are wrapped in functions so that they run
  // one by one in the loop and not while the table is built.
  const struct {
    const char* member;
    std::function<QVariant()> run;
  } members[] = {
      {"OpenOSLCConfigureForm", [&] { script->catalogsToAdd.clear(); return call(consumer, "OpenOSLCConfigureForm"); }},
      {"CheckIfAmProviderPresent", [&] { return call(consumer, "CheckIfAmProviderPresent"); }},
      {"CheckIfCMProviderPresent", [&] { return call(consumer, "CheckIfCMProviderPresent"); }},
      {"CheckIfRMProviderPresent", [&] { return call(consumer, "CheckIfRMProviderPresent"); }},
      {"CheckIfGCProviderPresent", [&] { return call(consumer, "CheckIfGCProviderPresent"); }},
      {"CheckIfAnyProviderConfigured", [&] { return call(consumer, "CheckIfAnyProviderConfigured"); }},
      {"bGCEnabled", [&] { return qx::com::get(consumer, "bGCEnabled"); }},
      {"sConfigurationContextTitle", [&] { return qx::com::get(consumer, "sConfigurationContextTitle"); }},
      {"ReadproviderconfigurationFile", [&] { return call(consumer, "ReadproviderconfigurationFile"); }},
      {"WriteRecentLinkList", [&] { return call(consumer, "WriteRecentLinkList", {file}); }},
      {"ReadRecentLinkList", [&] { return call(consumer, "ReadRecentLinkList", {file}); }},
      {"ClearSessionInformation", [&] { return call(consumer, "ClearSessionInformation"); }},
      {"GetRecentOSLCLinkCount", [&] { return call(consumer, "GetRecentOSLCLinkCount"); }},
      {"GetRecentOSLCTitleAtIndex", [&] { return call(consumer, "GetRecentOSLCTitleAtIndex", {0, byRef(a), byRef(b)}); }},
      {"ConfigureOSLCCM", [&] { return call(consumer, "ConfigureOSLCCM"); }},
      {"GetOSLCConfiguredCRCount", [&] { return call(consumer, "GetOSLCConfiguredCRCount"); }},
      {"GetOSLCCRAtIndex", [&] { return call(consumer, "GetOSLCCRAtIndex", {-1}); }},
      {"SetOSLCCMDefinitionURLForCR",
       [&] { return call(consumer, "SetOSLCCMDefinitionURLForCR", {"CR1", byRef(a), byRef(b), byRef(c)}); }},
      {"SelectGCContext", [&] { return call(consumer, "SelectGCContext"); }},
      {"CreateDiagramAMOSLCLink", [&] { return call(consumer, "CreateDiagramAMOSLCLink", {1}); }},
      {"CreateDiagramRMOSLCLink", [&] { return call(consumer, "CreateDiagramRMOSLCLink", {1}); }},
      {"CreateDiagramCMOSLCLink", [&] { return call(consumer, "CreateDiagramCMOSLCLink", {1}); }},
      {"ShowDiagramIncomingLinks", [&] { return call(consumer, "ShowDiagramIncomingLinks", {1}); }},
      {"CreateSymbolAMOSLCLink", [&] { return call(consumer, "CreateSymbolAMOSLCLink", {1, 2}); }},
      {"CreateSymbolCMOSLCLink", [&] { return call(consumer, "CreateSymbolCMOSLCLink", {1, 2}); }},
      {"CreateSymbolRMOSLCLink", [&] { return call(consumer, "CreateSymbolRMOSLCLink", {1, 2}); }},
      {"CreateSymbolAMOSLCLinkForMultipleSel",
       [&] { return call(consumer, "CreateSymbolAMOSLCLinkForMultipleSel", {1, 2, byRef(a), byRef(b)}); }},
      {"CreateSymbolCMOSLCLinkForMultipleSel",
       [&] { return call(consumer, "CreateSymbolCMOSLCLinkForMultipleSel", {1, 2, byRef(a), byRef(b)}); }},
      {"CreateSymbolRMOSLCLinkForMultipleSel",
       [&] { return call(consumer, "CreateSymbolRMOSLCLinkForMultipleSel", {1, 2, byRef(a), byRef(b)}); }},
      {"GetLinkName", [&] { return call(consumer, "GetLinkName", {a}); }},
      {"ShowSymbolIncomingLinks", [&] { return call(consumer, "ShowSymbolIncomingLinks", {1, 2}); }},
      {"ShowIncomingLinksOfSymbols", [&] { return call(consumer, "ShowIncomingLinksOfSymbols", {1, QVariantList{2, 3}}); }},
      {"ClearRecentLinks", [&] { return call(consumer, "ClearRecentLinks"); }},
      {"PerformOSLCUnlinkForSymbol", [&] { return call(consumer, "PerformOSLCUnlinkForSymbol", {1, 2}); }},
      {"PerformOSLCUnlinkForDiagram", [&] { return call(consumer, "PerformOSLCUnlinkForDiagram", {1}); }},
      {"CreateOSLCLinkFromRecent", [&] { return call(consumer, "CreateOSLCLinkFromRecent", {1, 0, byRef(b)}); }},
      {"CreateSymbolOSLC", [&] { return call(consumer, "CreateSymbolOSLC", {1, 2, 0, byRef(b)}); }},
      {"CreateAMOSLCLink", [&] { return call(consumer, "CreateAMOSLCLink", {3, 4}); }},
      {"CreateRMOSLCLink", [&] { return call(consumer, "CreateRMOSLCLink", {3, 4}); }},
      {"CreateCMOSLCLink", [&] { return call(consumer, "CreateCMOSLCLink", {3, 4}); }},
      {"CreateAMOSLCLinkForMultipeSel",
       [&] { return call(consumer, "CreateAMOSLCLinkForMultipeSel", {3, 4, byRef(a), byRef(b)}); }},
      {"CreateRMOSLCLinkForMultipeSel",
       [&] { return call(consumer, "CreateRMOSLCLinkForMultipeSel", {3, 4, byRef(a), byRef(b)}); }},
      {"CreateCMOSLCLinkForMultipeSel",
       [&] { return call(consumer, "CreateCMOSLCLinkForMultipeSel", {3, 4, byRef(a), byRef(b)}); }},
      {"CreateOSLCLinkFromRecentForDDID",
       [&] { return call(consumer, "CreateOSLCLinkFromRecentForDDID", {3, 4, 0, byRef(b)}); }},
      {"PerformOSLCUnlinkForExplorer", [&] { return call(consumer, "PerformOSLCUnlinkForExplorer", {5}); }},
      {"ShowIncomingLinks", [&] { return call(consumer, "ShowIncomingLinks", {1, 3}); }},
      {"ShowOSLCLink", [&] { return call(consumer, "ShowOSLCLink", {1, 2, 10, 20}); }},
      {"ShowOSLCLinkForIdentifer", [&] { return call(consumer, "ShowOSLCLinkForIdentifer", {5, 10, 20}); }},
      {"ShowOSLCLinkForExplorerIdentifier",
       [&] { return call(consumer, "ShowOSLCLinkForExplorerIdentifier", {5, 10, 20}); }},
      {"ShowOSLCLinkForCRObjectHistory",
       [&] { return call(consumer, "ShowOSLCLinkForCRObjectHistory", {"a", "b", "c", 10, 20}); }},
  };
  for (const auto& m : members) {
    // A known value before each call, so that a result left by the member before cannot be
    // mistaken for one of this member.
    a = b = c = QStringLiteral("unchanged");
    QVariant result;
    // The result is assigned inside the check, so a member that throws is reported by its name and
    // the loop goes on to the next.
    EXPECT_NO_THROW(result = m.run()) << m.member;
    const QString name = QString::fromLatin1(m.member);
    // Selects the six members for a multiple selection. "Sel" is enough because their names are
    // spelt in two ways, with "Multiple" and with "Multipe".
    if (name.startsWith(u"Create") && name != u"CreateOSLCLinkFromRecent" && name.contains(u"Sel")) {
      EXPECT_FALSE(result.toBool()) << m.member;
      EXPECT_FALSE(b.toString().isEmpty()) << m.member;      // the reason, written back
      EXPECT_FALSE(a.isValid()) << m.member;                 // no link context: the caller stops
    }
    if (name == u"SetOSLCCMDefinitionURLForCR") {
      // "CR1" was never chosen, so the identifier must be emptied and not left at "unchanged".
      EXPECT_EQ(a.toString(), QString());
    }
  }
  // Commands tell the user why nothing was done; hovers stay silent.
  QStringList told;
  // Gathers the messages of all the calls above, so the two checks below are about the whole run
  // and not about a single member.
  for (const auto& record : qx::win::MessageBoxService::recorded()) told.append(record.request.text);
  EXPECT_TRUE(told.join(u'\n').contains(QStringLiteral("engine is not available")));
  EXPECT_FALSE(told.join(u'\n').contains(QStringLiteral("ShowOSLCLink")));
}

}  // namespace
}  // namespace qx::oslc
