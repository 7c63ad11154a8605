// The OSLC consumer's discovery (a catalog and its three service providers) plus a query of
// 1,000 resources against the loopback provider, and the same requests made with a bare
// QNetworkAccessManager and parsed with libxml2 directly, in one run. The goal: the consumer
// at most 2 times the bare road (its safety rules, its RDF reader over the XML layer).
#include "bench/BenchSmoke.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using qx::oslc::OslcTestProvider;

// Elements are matched by these full namespace URIs, never by prefix, so each string has to agree
// to the last character, the closing # included.
const char* const kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const char* const kOslc = "http://open-services.net/ns/core#";
const char* const kRdfs = "http://www.w3.org/2000/01/rdf-schema#";

// Built on the first call and never deleted, so both roads talk to the same running provider. The
// number of resources added here has to stay equal to the expected count in the benchmark, which
// repeats the same scaled call.
OslcTestProvider& provider() {
  static OslcTestProvider* p = [] {
    auto* created = new OslcTestProvider;
    created->start();
    for (int i = 0; i < qx::bench::scaled(1000, 20); ++i)
      created->addResource(QStringLiteral("RM"), QStringLiteral("Requirement %1").arg(i));
    return created;
  }();
  return *p;
}

// Turns the asynchronous request into a blocking one by running a local event loop until the reply
// finishes.
QByteArray fetch(QNetworkAccessManager& nam, const QUrl& url) {
  QNetworkRequest request(url);
  request.setRawHeader("OSLC-Core-Version", "2.0");
  request.setRawHeader("Accept", "application/rdf+xml");
  QNetworkReply* reply = nam.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A quit that arrives before exec is lost, so the loop is entered only while the reply is still
  // running; otherwise it would wait for a signal that has already gone by.
  if (!reply->isFinished()) loop.exec();
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return body;
}

bool is(const xmlNode* n, const char* ns, const char* name) {
  return n->type == XML_ELEMENT_NODE && n->ns && std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Gives a null string when the attribute is absent. libxml2 hands out a copy of the value, which
// has to be freed here.
QString rdfAttribute(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(kRdf));
  const QString out = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
  xmlFree(v);
  return out;
}

// Visits a node before its children: siblings by the loop, children by recursion, so the stack
// grows with the nesting and not with the number of members. A null node, as from a document
// without a root, visits nothing.
template <class F>
void walk(const xmlNode* n, F&& f) {
  for (; n; n = n->next) {
    f(n);
    walk(n->children, f);
  }
}

// The caller owns the document and releases it with xmlFreeDoc. Dropping blank nodes leaves fewer
// nodes to walk.
xmlDocPtr parse(const QByteArray& body) {
  return xmlReadMemory(body.constData(), int(body.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
}

// The bare road: the catalog, each service provider, the RM query; members counted.
int bareDiscoveryAndQuery(QNetworkAccessManager& nam) {
  const QUrl catalog = provider().catalogUrl();
  xmlDocPtr doc = parse(fetch(nam, catalog));
  QList<QUrl> providers;
  walk(xmlDocGetRootElement(doc), [&](const xmlNode* n) {
    if (is(n, kOslc, "serviceProvider")) providers.append(catalog.resolved(QUrl(rdfAttribute(n, "resource"))));
  });
  xmlFreeDoc(doc);
  QUrl query;
  for (const QUrl& p : providers) {
    xmlDocPtr pd = parse(fetch(nam, p));
    // Domain and query base may come in either order within the document, so both are collected
    // over the whole walk and combined only afterwards.
    bool rm = false;
    QUrl base;
    walk(xmlDocGetRootElement(pd), [&](const xmlNode* n) {
      if (is(n, kOslc, "domain") && rdfAttribute(n, "resource") == u"http://open-services.net/ns/rm#") rm = true;
      if (is(n, kOslc, "queryBase")) base = p.resolved(QUrl(rdfAttribute(n, "resource")));
    });
    if (rm) query = base;
    xmlFreeDoc(pd);
  }
  xmlDocPtr qd = parse(fetch(nam, query));
  int members = 0;
  walk(xmlDocGetRootElement(qd), [&](const xmlNode* n) {
    if (is(n, kRdfs, "member")) ++members;
  });
  xmlFreeDoc(qd);
  return members;
}

// Returns the number of results, or -1 when discovery or the query fails or no service has the RM
// domain, so a failure can't pass for an empty result.
int consumerDiscoveryAndQuery(qx::oslc::HttpClient& http) {
  qx::oslc::Providers providers(http);
  QList<qx::oslc::OslcService> services;
  QString reason;
  if (!providers.discover(provider().catalogUrl().toString(), nullptr, &services, &reason)) return -1;
  for (const qx::oslc::OslcService& s : services) {
    if (s.domain != u"RM") continue;
    QList<qx::oslc::QueryResult> results;
    if (!providers.query(s.queries.value(0), {}, {}, &results, &reason)) return -1;
    return int(results.size());
  }
  return -1;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

void ConsumerAgainstBareRequests(benchmark::State& state) {
  const int expected = qx::bench::scaled(1000, 20);
  QNetworkAccessManager nam;
  qx::oslc::HttpClient http;
  // The fastest turn of each road is kept, which sheds turns slowed by other load. The two may
  // come from different turns: bare 10 and 12 ms with consumer 18 and 15 ms give 15 / 10 = 1.5.
  double bestBare = std::numeric_limits<double>::max();
  double bestConsumer = std::numeric_limits<double>::max();
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    const int bare = bareDiscoveryAndQuery(nam);
    bestBare = std::min(bestBare, seconds(t));
    t.restart();
    const int consumer = consumerDiscoveryAndQuery(http);
    bestConsumer = std::min(bestConsumer, seconds(t));
    // A road that stops early would look fast, so a wrong count ends the run before any counter is
    // set.
    if (bare != expected || consumer != expected) {
      state.SkipWithError("the two roads did not find every resource");
      return;
    }
  }
  state.counters["bare_ms"] = bestBare * 1000;
  state.counters["consumer_ms"] = bestConsumer * 1000;
  state.counters["ratio"] = bestConsumer / bestBare;
}

}  // namespace

BENCHMARK(ConsumerAgainstBareRequests)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(3.0));

int main(int argc, char** argv) {
  // Qt's networking and the event loop in fetch need the application object, so it is created
  // before the benchmarks run.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
