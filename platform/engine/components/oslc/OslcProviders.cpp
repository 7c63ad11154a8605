/*
 * Turns RDF answers of lifecycle providers into services, query results and compact
 * representations, and keeps the list of configured catalogs in an XML file. add() discovers a
 * catalog, caches its services in m_discovered and stores the domains found with the entry.
 * servicesOf() uses those stored domains to choose which catalogs to look into and discovers one
 * only when the cache lacks it; queryAll() runs the query capabilities that come back. Operation
 * objects nest on the one client: queryAll() holds its own while servicesOf(), discover() and
 * query() make theirs.
 */
#include "platform/engine/components/oslc/OslcProviders.h"

#include "platform/engine/components/oslc/OslcRdf.h"
#include "platform/win/Folders.h"
#include "platform/xml/Document.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace qx::oslc {
namespace {

constexpr int kUserConfigFolder = 26;  // the roaming application data of the user

// Falls back to the resource's id, so the result can be a URI or, for a blank node, something like
// "_:b1".
QString title(const RdfResource& r) {
  static const QString property = ns::dcterms + QStringLiteral("title");
  const QString t = r.literal(property);
  return t.isEmpty() ? r.id : t;
}

// addressProperty is the local name within the oslc namespace. A node the graph does not describe,
// or one without that link, gives an empty url, which is how readServices() knows to drop it.
OslcCapability capability(const RdfGraph& graph, const QString& id, const QString& addressProperty) {
  OslcCapability c;
  if (const RdfResource* r = graph.find(id)) {
    c.title = title(*r);
    c.url = r->link(ns::oslc + addressProperty);
    c.resourceTypes = r->linksOf(ns::oslc + QStringLiteral("resourceType"));
  }
  return c;
}

void readServices(const RdfGraph& graph, const RdfResource& provider, QList<OslcService>* services) {
  for (const QString& serviceId : provider.linksOf(ns::oslc + QStringLiteral("service"))) {
    const RdfResource* service = graph.find(serviceId);
    // A service that is only linked to, with no description in this graph, is passed over; no
    // request is made for it.
    if (!service) continue;
    OslcService s;
    s.domain = domainAbbreviation(service->link(ns::oslc + QStringLiteral("domain")));
    if (s.domain.isEmpty()) continue;
    s.provider = title(provider);
    for (const QString& q : service->linksOf(ns::oslc + QStringLiteral("queryCapability")))
      if (OslcCapability c = capability(graph, q, QStringLiteral("queryBase")); !c.url.isEmpty()) s.queries.append(c);
    for (const QString& f : service->linksOf(ns::oslc + QStringLiteral("creationFactory")))
      if (OslcCapability c = capability(graph, f, QStringLiteral("creation")); !c.url.isEmpty()) s.factories.append(c);
    // Appended even when both lists are empty, so add() still counts its domain.
    services->append(s);
  }
}

}  // namespace

QString domainAbbreviation(const QString& domainUri) {
  static const QList<std::pair<QString, QString>> domains = {
      {QStringLiteral("http://open-services.net/ns/am#"), QStringLiteral("AM")},
      {QStringLiteral("http://open-services.net/ns/cm#"), QStringLiteral("CM")},
      {QStringLiteral("http://open-services.net/ns/rm#"), QStringLiteral("RM")},
      {QStringLiteral("http://open-services.net/ns/config#"), QStringLiteral("GC")},
  };
  for (const auto& [uri, abbreviation] : domains)
    if (uri == domainUri) return abbreviation;
  return {};
}

QString Providers::configurationFile() {
  const QString folder = qx::win::specialFolderPath(kUserConfigFolder);
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(QStringLiteral("qxmodeler/OSLCProviders.xml"));
}

// The old entries go first, so a refused file leaves an empty list. m_discovered is not touched.
bool Providers::load(QString* reason) {
  m_entries.clear();
  const QString path = configurationFile();
  if (path.isEmpty() || !QFileInfo::exists(path)) return true;
  // Only a regular file is read: opening a FIFO would wait for a writer, a device never ends.
  if (!QFileInfo(path).isFile()) {
    if (reason) *reason = QStringLiteral("%1 cannot be read: it is not a regular file.").arg(path);
    return false;
  }
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.load(path)) {
    if (reason) *reason = QStringLiteral("%1 cannot be read: %2").arg(path, document.parseError().reason);
    return false;
  }
  for (const qx::xml::Node& p : document.selectNodes(QStringLiteral("/OSLCProviders/Provider"))) {
    ProviderEntry entry;
    entry.catalog = p.getAttribute(QStringLiteral("catalog"));
    entry.title = p.getAttribute(QStringLiteral("title"));
    for (const qx::xml::Node& d : p.selectNodes(QStringLiteral("Domain"))) entry.domains.append(d.text());
    // Entries whose catalog may not be fetched are dropped without a reason, and a later save()
    // writes the file without them.
    if (isFetchableUrl(QUrl(entry.catalog))) m_entries.append(entry);
  }
  return true;
}

// Writes the whole file anew from m_entries. An unknown folder is a failure here, while load()
// takes it as an empty configuration.
bool Providers::save(QString* reason) const {
  const QString path = configurationFile();
  if (path.isEmpty()) {
    if (reason) *reason = QStringLiteral("The user's configuration folder is unknown.");
    return false;
  }
  // The folder need not exist before the first save.
  QDir().mkpath(QFileInfo(path).absolutePath());
  qx::xml::Document document = qx::xml::Document::create();
  qx::xml::Node root = document.createElement(QStringLiteral("OSLCProviders"));
  document.appendChild(root);
  for (const ProviderEntry& entry : m_entries) {
    qx::xml::Node p = document.createElement(QStringLiteral("Provider"));
    p.setAttribute(QStringLiteral("catalog"), entry.catalog);
    p.setAttribute(QStringLiteral("title"), entry.title);
    for (const QString& d : entry.domains) {
      qx::xml::Node domain = document.createElement(QStringLiteral("Domain"));
      domain.setText(d);
      p.appendChild(domain);
    }
    root.appendChild(p);
  }
  return document.save(path, reason);
}

bool Providers::hasDomain(const QString& domain) const {
  for (const ProviderEntry& e : m_entries)
    if (e.domains.contains(domain)) return true;
  return false;
}

// reason must not be null, unlike in load() and save(); catalogTitle may be. Services are appended
// as providers are read, so after a failure the list can hold those of the earlier providers;
// callers here pass a fresh list and discard it then.
bool Providers::discover(const QString& catalog, QString* catalogTitle, QList<OslcService>* services, QString* reason) {
  const HttpClient::Operation operation(m_http);
  const HttpAnswer answer = m_http.get(QUrl(catalog));
  if (!answer.ok) {
    *reason = answer.reason;
    return false;
  }
  RdfGraph graph;
  if (!graph.read(answer.body, answer.url, reason)) return false;
  const QList<const RdfResource*> catalogs = graph.ofType(ns::oslc + QStringLiteral("ServiceProviderCatalog"));
  if (catalogs.isEmpty()) {
    *reason = QStringLiteral("%1 is no OSLC service provider catalog.").arg(catalog);
    return false;
  }
  // Only the first catalog of the answer is used, even if it describes several.
  if (catalogTitle) *catalogTitle = title(*catalogs.first());
  for (const QString& providerId : catalogs.first()->linksOf(ns::oslc + QStringLiteral("serviceProvider"))) {
    const RdfResource* inline_ = graph.find(providerId);
    // A provider described inside the catalog answer together with its services needs no request.
    // One that is merely named there, say with just a title, is fetched from its own address
    // below.
    if (inline_ && inline_->hasLink(ns::oslc + QStringLiteral("service"))) {
      readServices(graph, *inline_, services);
      continue;
    }
    const HttpAnswer providerAnswer = m_http.get(QUrl(providerId));
    if (!providerAnswer.ok) {
      *reason = providerAnswer.reason;
      return false;
    }
    // A separate graph, because read() replaces a graph's content and the loop still follows
    // pointers into the catalog's graph.
    RdfGraph providerGraph;
    if (!providerGraph.read(providerAnswer.body, providerAnswer.url, reason)) return false;
    services->append(providerServices(providerGraph));
  }
  return true;
}

// Returns an empty string on success, otherwise the reason. The list in memory is changed before
// save() runs, so a reason from save() comes with the entry already in place.
QString Providers::add(const QString& catalog) {
  QString title;
  QList<OslcService> services;
  QString reason;
  if (!isFetchableUrl(QUrl(catalog))) return QStringLiteral("Only http and https addresses can be used: %1").arg(catalog);
  if (!discover(catalog, &title, &services, &reason)) return reason;
  // Replaces an earlier result for this catalog, so adding it again also refreshes what
  // servicesOf() hands out.
  m_discovered.insert(catalog, services);
  ProviderEntry entry{catalog, title, {}};
  // Each domain is kept once, in order of first appearance: services of CM, RM, CM give "CM",
  // "RM".
  for (const OslcService& s : services)
    if (!entry.domains.contains(s.domain)) entry.domains.append(s.domain);
  if (entry.domains.isEmpty()) return QStringLiteral("%1 offers no service of a known domain.").arg(catalog);
  bool replaced = false;
  // A known catalog is replaced in its place, which keeps the order in which servicesOf() and
  // queryAll() go through the providers.
  for (ProviderEntry& e : m_entries)
    if (e.catalog == catalog) {
      e = entry;
      replaced = true;
    }
  if (!replaced) m_entries.append(entry);
  return save(&reason) ? QString() : reason;
}

QString Providers::remove(const QString& catalog) {
  const qsizetype before = m_entries.size();
  m_entries.removeIf([&](const ProviderEntry& e) { return e.catalog == catalog; });
  m_discovered.remove(catalog);
  // An unchanged size means that no entry matched, so nothing is written.
  if (m_entries.size() == before) return QStringLiteral("%1 is not configured.").arg(catalog);
  QString reason;
  return save(&reason) ? QString() : reason;
}

bool Providers::servicesOf(const QString& domain, QList<OslcService>* services, QString* reason) {
  const HttpClient::Operation operation(m_http);
  for (const ProviderEntry& e : m_entries) {
    // Decided by the domains stored with the entry, without a request. A domain the provider
    // starts to offer later is seen once the catalog is added again.
    if (!e.domains.contains(domain)) continue;
    auto known = m_discovered.constFind(e.catalog);
    if (known == m_discovered.constEnd()) {
      QList<OslcService> all;
      // A failed discovery is not cached, so the next call tries again. Services of catalogs
      // before this one may already be in the list.
      if (!discover(e.catalog, nullptr, &all, reason)) return false;
      known = m_discovered.insert(e.catalog, all);
    }
    for (const OslcService& s : *known)
      if (s.domain == domain) services->append(s);
  }
  return true;
}

bool Providers::query(const OslcCapability& capability, const QString& where, const QString& searchTerms,
                      QList<QueryResult>* results, QString* reason) {
  const HttpClient::Operation operation(m_http);
  QUrl url(capability.url);
  // Starts from the query the capability's address already has: "?project=7" stays and oslc.where
  // is added after it.
  QUrlQuery q(url);
  if (!where.isEmpty()) q.addQueryItem(QStringLiteral("oslc.where"), where);
  if (!searchTerms.isEmpty()) q.addQueryItem(QStringLiteral("oslc.searchTerms"), searchTerms);
  url.setQuery(q);
  const HttpAnswer answer = m_http.get(url);
  if (!answer.ok) {
    *reason = answer.reason;
    return false;
  }
  RdfGraph graph;
  if (!graph.read(answer.body, answer.url, reason)) return false;
  // m_offered adds up over calls until resetOffered(), and the limit applies to the whole list.
  // With 4990 results held and 30 members in the answer, 10 are appended and m_offered grows by
  // 30.
  m_offered += queryMembers(graph, results, kMaxResults);
  return true;
}

QList<OslcService> providerServices(const RdfGraph& graph) {
  QList<OslcService> services;
  for (const RdfResource* p : graph.ofType(ns::oslc + QStringLiteral("ServiceProvider")))
    readServices(graph, *p, &services);
  return services;
}

// limit bounds the size of results, including what was there before the call. A member listed
// twice is counted and kept twice.
qsizetype queryMembers(const RdfGraph& graph, QList<QueryResult>* results, qsizetype limit) {
  // The members are the objects of rdfs:member of any resource of the answer.
  // The property names are made once, not per resource and member.
  static const QString memberProperty = ns::rdfs + QStringLiteral("member");
  static const QString identifierProperty = ns::dcterms + QStringLiteral("identifier");
  qsizetype offered = 0;
  for (const RdfResource& r : graph.resources())
    for (const auto& [property, member] : r.links) {
      if (property != memberProperty) continue;
      // Counted before the limit is checked, so the return value covers the members that are not
      // kept.
      ++offered;
      if (results->size() >= limit) continue;
      const RdfResource* m = graph.find(member);
      // A member the answer does not describe is shown by its address, with no identifier.
      results->append(QueryResult{member, m ? title(*m) : member, m ? m->literal(identifierProperty) : QString()});
    }
  return offered;
}

// The first catalog or query that fails ends the run, and results then keeps what earlier queries
// appended. A full list does not end it: the remaining queries still run so that offered() counts
// their members.
bool Providers::queryAll(const QString& domain, QList<QueryResult>* results, QString* reason) {
  const HttpClient::Operation operation(m_http);
  resetOffered();
  QList<OslcService> services;
  if (!servicesOf(domain, &services, reason)) return false;
  for (const OslcService& s : services)
    for (const OslcCapability& q : s.queries)
      if (!query(q, {}, {}, results, reason)) return false;
  return true;
}

// answer.ok is not looked at, so the caller checks it first; reason must not be null. On failure
// compact is left as it was.
bool readCompact(const HttpAnswer& answer, CompactResource* compact, QString* reason) {
  RdfGraph graph;
  if (!graph.read(answer.body, answer.url, reason)) return false;
  const QList<const RdfResource*> found = graph.ofType(ns::oslc + QStringLiteral("Compact"));
  if (found.isEmpty()) {
    *reason = QStringLiteral("%1 gives no compact representation.").arg(answer.url.toDisplayString());
    return false;
  }
  const RdfResource& c = *found.first();
  compact->url = answer.url.toString();
  compact->title = c.literal(ns::dcterms + QStringLiteral("title"));
  compact->shortTitle = c.literal(ns::oslc + QStringLiteral("shortTitle"));
  compact->icon = c.link(ns::oslc + QStringLiteral("icon"));
  // The address stands in for a missing title, not the node's id as in title(), since that may be
  // a blank node's.
  if (compact->title.isEmpty()) compact->title = compact->url;
  return true;
}

}  // namespace qx::oslc
