#pragma once
// The configured OSLC providers and their discovery. The configuration lives in a file of the
// user's configuration folder (catalog addresses and the domains found there; never a
// credential). Discovery reads a catalog, its service providers and their services by
// oslc:domain, with the query capabilities and creation factories of each.
#include "platform/engine/components/oslc/OslcHttp.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::oslc {

class RdfGraph;

// The domains by their abbreviations "AM", "CM", "RM", "GC"; "" for another URI.
QString domainAbbreviation(const QString& domainUri);

struct OslcCapability {
  QString title;
  QString url;  // query base or creation address
  QStringList resourceTypes;
};

struct OslcService {
  QString domain;  // abbreviation
  QString provider;  // the service provider's title
  QList<OslcCapability> queries;
  QList<OslcCapability> factories;
};

struct ProviderEntry {
  QString catalog;
  QString title;
  QStringList domains;  // abbreviations found at the last discovery
};

struct QueryResult {
  QString url;
  QString title;
  QString identifier;  // dcterms:identifier, "" when the provider gives none
};

// A resource's compact representation (what a preview shows of it).
struct CompactResource {
  QString url;
  QString title;
  QString shortTitle;
  QString icon;  // an address, "" for none
};

class Providers {
 public:
  explicit Providers(HttpClient& http) : m_http(http) {}

  // The configuration file ("" when the user's folder is unknown).
  static QString configurationFile();
  // Reads the file; a missing file is an empty configuration. False with a reason when the
  // file cannot be read.
  bool load(QString* reason = nullptr);
  bool save(QString* reason = nullptr) const;

  const QList<ProviderEntry>& entries() const { return m_entries; }
  bool hasDomain(const QString& domain) const;

  // Reads the catalog and its service providers; false with a reason when that fails.
  bool discover(const QString& catalog, QString* title, QList<OslcService>* services, QString* reason);
  // Adds (or refreshes) a catalog after a successful discovery, and saves.
  QString add(const QString& catalog);
  QString remove(const QString& catalog);

  // The services of one domain over every configured catalog; false with a reason when a
  // catalog fails. Discovery is done once a session per catalog (forgetDiscovery starts again).
  bool servicesOf(const QString& domain, QList<OslcService>* services, QString* reason);
  void forgetDiscovery() { m_discovered.clear(); }
  // Every member of the domain's query capabilities, in the providers' order (at most
  // kMaxResults; offered() counts them all).
  bool queryAll(const QString& domain, QList<QueryResult>* results, QString* reason);
  // Runs a query capability (oslc.where and oslc.searchTerms as given, either may be empty).
  // The results never grow beyond kMaxResults; the members beyond are only counted.
  bool query(const OslcCapability& capability, const QString& where, const QString& searchTerms,
             QList<QueryResult>* results, QString* reason);
  static constexpr qsizetype kMaxResults = 5000;
  // The members the queries offered since the last resetOffered(), kept or not.
  qsizetype offered() const { return m_offered; }
  void resetOffered() { m_offered = 0; }

 private:
  HttpClient& m_http;
  QList<ProviderEntry> m_entries;
  QHash<QString, QList<OslcService>> m_discovered;  // by catalog
  qsizetype m_offered = 0;
};

// What provider answers hold: the services of every service provider of a graph, and the
// members of a query answer (appended to results while it holds fewer than limit; the count
// of every member offered is returned).
QList<OslcService> providerServices(const RdfGraph& graph);
qsizetype queryMembers(const RdfGraph& graph, QList<QueryResult>* results, qsizetype limit);

// The accepted media type of compact representations.
inline constexpr const char* kCompactMediaType = "application/x-oslc-compact+xml";
// Reads a compact representation; false with a reason when the answer holds none.
bool readCompact(const HttpAnswer& answer, CompactResource* compact, QString* reason);

}  // namespace qx::oslc
