// libFuzzer target of what the lifecycle-link consumer reads from outside: provider answers
// (RDF/XML read into a graph, then as a compact representation, a query's members and a
// provider's services), the links of an item stored in the encyclopedia, and the providers'
// configuration file. The first byte chooses the reader, the rest is the text.
// Promises: a graph finds each of its resources by its id and names only resources it holds
// as types' subjects; a refused answer leaves an empty graph and a reason; services carry a
// known domain; a compact representation always has a title; links read from a stored file
// are only http or https ones and read back the same once written; a configuration that loads
// holds only http or https catalogs and reads back the same once saved.
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcLinks.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/engine/components/oslc/OslcRdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::oslc;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

const QString kGuid = QStringLiteral("{0F6B3C5E-1A2B-4C3D-8E9F-A0B1C2D3E4F5}");

void answers(const QByteArray& body) {
  const QUrl base(QStringLiteral("https://provider.example/oslc/catalog"));
  RdfGraph graph;
  QString reason;
  if (!graph.read(body, base, &reason)) {
    if (reason.isEmpty()) fail("a refused answer gives no reason");
    if (!graph.resources().isEmpty()) fail("a refused answer leaves resources");
    return;
  }
  for (const RdfResource& r : graph.resources())
    if (graph.find(r.id) != &r) fail("a resource of the graph is not found by its id:", r.id);
  for (const OslcService& s : providerServices(graph)) {
    if (!QStringList{"AM", "CM", "RM", "GC"}.contains(s.domain)) fail("a service of no known domain:", s.domain);
    for (const auto* list : {&s.queries, &s.factories})
      for (const OslcCapability& c : *list)
        if (c.url.isEmpty()) fail("a capability without an address");
  }
  QList<QueryResult> members;
  const qsizetype offered = queryMembers(graph, &members, Providers::kMaxResults);
  if (members.size() > Providers::kMaxResults || members.size() > offered) fail("a query kept more members than allowed or offered");
  for (const QueryResult& m : members)
    if (m.url.isEmpty() || m.title.isEmpty()) fail("a query member without address or title");
  HttpAnswer answer;
  answer.ok = true;
  answer.body = body;
  answer.url = base;
  CompactResource compact;
  if (readCompact(answer, &compact, &reason) && compact.title.isEmpty()) fail("a compact representation without title");
}

void storedLinks(const QString& text) {
  QList<ItemLink> links;
  QString reason;
  if (!parseItemLinks(text, &links, &reason)) {
    if (reason.isEmpty()) fail("stored links refused without a reason");
    return;
  }
  for (const ItemLink& l : links)
    if (!isFetchableUrl(QUrl(l.url))) fail("a stored link that may not be fetched:", l.url);
  QList<ItemLink> again;
  if (!parseItemLinks(itemLinksXml(kGuid, links), &again, &reason)) fail("written links do not read back:", reason);
  if (again.size() != links.size()) fail("written links read back otherwise");
  for (qsizetype i = 0; i < links.size(); ++i)
    if (again[i].url != links[i].url || again[i].title != links[i].title || again[i].domain != links[i].domain)
      fail("a written link reads back otherwise:", links[i].url);
}

void configuration(const QByteArray& bytes) {
  const QString path = Providers::configurationFile();
  if (path.isEmpty()) fail("no configuration folder");
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write", path);
  }
  HttpClient http;
  Providers providers(http);
  QString reason;
  if (!providers.load(&reason)) {
    if (reason.isEmpty()) fail("a configuration refused without a reason");
    return;
  }
  for (const ProviderEntry& e : providers.entries())
    if (!isFetchableUrl(QUrl(e.catalog))) fail("a configured catalog that may not be fetched:", e.catalog);
  if (!providers.save(&reason)) fail("a configuration read cannot be saved:", reason);
  Providers again(http);
  if (!again.load(&reason)) fail("a saved configuration does not load:", reason);
  if (again.entries().size() != providers.entries().size()) fail("a saved configuration reads back otherwise");
  for (qsizetype i = 0; i < providers.entries().size(); ++i) {
    const ProviderEntry &a = providers.entries()[i], &b = again.entries()[i];
    if (a.catalog != b.catalog || a.title != b.title || a.domains != b.domains)
      fail("a saved provider reads back otherwise:", a.catalog);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  switch (data[0] % 3) {
    case 0: answers(rest); break;
    case 1: storedLinks(QString::fromUtf8(rest)); break;
    default: configuration(rest); break;
  }
  return 0;
}
